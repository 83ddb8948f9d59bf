// The operations of the video item's interface that a test's stand-in video
// does not use: each answers E_NOTIMPL. A fake video class derives from this
// between its item base and the users of IKpItemVideo.
#pragma once

#include "interfaces/IKpItemVideo.h"

template <class Base>
class KpVideoStub : public Base {
public:
    HRESULT get_ShowFilename(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFileName(QString*) override { return E_NOTIMPL; }
    // Nothing is stored through the pointer, so a caller has to go by the result and not by the
    // variable it passed in.
    HRESULT GetGdiplusImage(QImage**) override { return E_NOTIMPL; }
    HRESULT Play() override { return E_NOTIMPL; }
    HRESULT Pause(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT DecreaseSpeed() override { return E_NOTIMPL; }
    HRESULT IncreaseSpeed() override { return E_NOTIMPL; }
    HRESULT SetPosition(double) override { return E_NOTIMPL; }
    HRESULT GetPosition(double*) override { return E_NOTIMPL; }
    HRESULT GetLength(double*) override { return E_NOTIMPL; }
    HRESULT SetVolume(LONG) override { return E_NOTIMPL; }
    HRESULT GetVolume(LONG*) override { return E_NOTIMPL; }
    HRESULT SetMute(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetMute(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStartMarker(double) override { return E_NOTIMPL; }
    HRESULT SetEndMarker(double) override { return E_NOTIMPL; }
    HRESULT GetStartMarker(double*) override { return E_NOTIMPL; }
    HRESULT GetEndMarker(double*) override { return E_NOTIMPL; }
    HRESULT CleanStartMarker() override { return E_NOTIMPL; }
    HRESULT CleanEndMarker() override { return E_NOTIMPL; }
    HRESULT GetType(KpMediaType*) override { return E_NOTIMPL; }
    HRESULT GetState(LONG*) override { return E_NOTIMPL; }
    HRESULT S4to3() override { return E_NOTIMPL; }
    HRESULT S16to9() override { return E_NOTIMPL; }
    HRESULT Soriginal() override { return E_NOTIMPL; }
    HRESULT TakePhoto(const QString&, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
};
