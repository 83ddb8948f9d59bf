// The operations of the picture item's interface that a test's stand-in
// picture does not use: each answers E_NOTIMPL. A fake picture class
// derives from this between its item base and IKpItemPic's users.
#pragma once

#include "interfaces/IKpItemPic.h"

template <class Base>
class KpPictureStub : public Base {
public:
    HRESULT get_DrawTransparency(int32_t*) override { return E_NOTIMPL; }
    HRESULT put_DrawTransparency(int32_t) override { return E_NOTIMPL; }
    HRESULT GetFileName(QString*) override { return E_NOTIMPL; }
    HRESULT GetGdiplusImage(QImage**) override { return E_NOTIMPL; }
    HRESULT GetFrameCount(LONG*) override { return E_NOTIMPL; }
    HRESULT SetTransColor(uint32_t) override { return E_NOTIMPL; }
    HRESULT UnsetTransColor() override { return E_NOTIMPL; }
    HRESULT StartMouseTransColor(int32_t) override { return E_NOTIMPL; }
};
