// IKpCreatingPainter: the painter through which an item shows itself on the
// canvas while it is created or changed. Window handles are the canvas
// window's 32-bit handle.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;

struct IKpCreatingPainter : IUnknown {
    // Paints the item into the active slide's content picture.
    virtual HRESULT LocalPaint(IKpPrimitiveItem* item) = 0;
    // Paints that area straight onto the canvas window, with the items being drawn.
    virtual HRESULT PaintScreen(IKpPrimitiveItem* item, LONG canvasWnd, float x, float y, float width,
                                float height) = 0;
    // Asks the active slide to redraw that area.
    virtual HRESULT UpdateScreen(LONG canvasWnd, float x, float y, float width, float height) = 0;
    virtual HRESULT SetContextImage(LONG* bitmapContext) = 0;
};
KP_DECLARE_IID(IKpCreatingPainter, "2D6520FE-3398-4BF1-AA44-B49DF0A9832E")
