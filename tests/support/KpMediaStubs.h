// The operations of the video, Flash and table items' interfaces that a
// test's stand-in item does not use: each answers E_NOTIMPL. A fake derives
// from KpVideoStubs<its item base> (or the Flash or table ones) and
// overrides what the test looks at.
#pragma once

#include "interfaces/IGridlowTable.h"
#include "interfaces/IKpItemFlash.h"
#include "interfaces/IKpItemVideo.h"

namespace kptest {

template <class Base>
class KpVideoStubs : public Base {
public:
    HRESULT put_ShowFilename(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_ShowFilename(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OpenFileName(const QString&) override { return E_NOTIMPL; }
    HRESULT GetFileName(QString*) override { return E_NOTIMPL; }
    HRESULT GetGdiplusImage(QImage**) override { return E_NOTIMPL; }
    HRESULT Play() override { return E_NOTIMPL; }
    HRESULT Pause(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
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
    HRESULT SetType(KpMediaType) override { return E_NOTIMPL; }
    HRESULT GetType(KpMediaType*) override { return E_NOTIMPL; }
    HRESULT GetState(LONG*) override { return E_NOTIMPL; }
    HRESULT S4to3() override { return E_NOTIMPL; }
    HRESULT S16to9() override { return E_NOTIMPL; }
    HRESULT Soriginal() override { return E_NOTIMPL; }
    HRESULT TakePhoto(const QString&, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
};

template <class Base>
class KpFlashStubs : public Base {
public:
    HRESULT OpenFileName(const QString&) override { return E_NOTIMPL; }
    HRESULT GetFileName(QString*) override { return E_NOTIMPL; }
    HRESULT GetGdiplusImage(QImage**) override { return E_NOTIMPL; }
    HRESULT Play() override { return E_NOTIMPL; }
    HRESULT Forward() override { return E_NOTIMPL; }
    HRESULT Back() override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
};

template <class Base>
class KpTableStubs : public Base {
public:
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT Reserved25() override { return E_NOTIMPL; }
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT Reserved27() override { return E_NOTIMPL; }
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT AddRow() override { return E_NOTIMPL; }
    HRESULT AddColumn() override { return E_NOTIMPL; }
    HRESULT DeleteRow() override { return E_NOTIMPL; }
    HRESULT DeleteColumn() override { return E_NOTIMPL; }
    HRESULT MergeCells() override { return E_NOTIMPL; }
    HRESULT SplitCell() override { return E_NOTIMPL; }
};

} // namespace kptest
