// IKpHideShortCut: what the canvas tells picture and media items that keep
// a frame mark and (media) a window of their own: their bounds in canvas
// coordinates, the red frame mark, and the window that takes the mouse.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpHideShortCut : IUnknown {
    // The rectangle's corners become the item's bound points.
    virtual HRESULT SetBounds(float x, float y, float width, float height) = 0;
    // Shows or hides the red frame mark; S_FALSE when it does not change.
    virtual HRESULT SetFrame(VARIANT_BOOL shown) = 0;
    virtual HRESULT SetMouseTarget(LONG window) = 0;
};
KP_DECLARE_IID(IKpHideShortCut, "95FB52FF-885A-4957-8C05-7BBED4B98913")
