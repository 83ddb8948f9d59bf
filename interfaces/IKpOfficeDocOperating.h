// IKpOfficeDocOperating: the Office document shown under a presentation's
// transparent slides: PowerPoint show navigation and end, embedding the
// handwriting into the document, and the mouse mode.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpOfficeDocOperating : IUnknown {
    virtual HRESULT ShowPptPrevious() = 0;
    // S_FALSE when the show had already gone past its last slide.
    virtual HRESULT ShowPptNext() = 0;
    virtual HRESULT PptEnd(LONG embed) = 0;
    virtual HRESULT DocEmbed() = 0;
    virtual HRESULT PutMouseMode(LONG mouseMode) = 0;
    virtual HRESULT OfficeToolbarShow(int32_t* type, LONG* show) = 0;
    virtual HRESULT GetMouseMode(LONG* mouseMode) = 0;
};
KP_DECLARE_IID(IKpOfficeDocOperating, "57E84880-FFD3-4F09-8B7B-393B9FBE52BC")
