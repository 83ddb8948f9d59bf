// IKpTranslateWnd: the floating, click-through picture of dragged items that
// follows the pen above the canvas.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpTranslateWnd : IUnknown {
    // Makes the window (1 x 1 at the screen origin) and shows (non-zero) or hides (0) it.
    virtual HRESULT ShowWnd(int32_t cmdShow) = 0;
    // Moves and sizes the window in screen pixels; the last two arguments are not used.
    virtual HRESULT MoveWnd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t reserved1,
                            int32_t reserved2) = 0;
    virtual HRESULT Reserved() = 0;
};
KP_DECLARE_IID(IKpTranslateWnd, "3C9E4A71-8D25-4F0B-B6E2-91A7C5D0F348")
