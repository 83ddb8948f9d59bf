// IKpPixelDelete: the pixel eraser facet of ink strokes (and of groups,
// which pass every call to their children).
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPixelDelete : IUnknown {
    virtual HRESULT PixelDelete(IUnknown* eraser) = 0;
    virtual HRESULT UndoPixelDelete() = 0;
    virtual HRESULT RedoPixelDelete() = 0;
    virtual HRESULT IsPixelDeletable(VARIANT_BOOL* deletable) = 0;
    virtual HRESULT BindEraser(IUnknown* eraser) = 0;
    virtual HRESULT HasEraser(IUnknown* eraser, VARIANT_BOOL* has) = 0;
    virtual HRESULT RebuildClipRegion() = 0;
};
KP_DECLARE_IID(IKpPixelDelete, "E060C182-3427-49C9-B079-657EC405271B")
