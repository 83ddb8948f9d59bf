// IKpSlideAreaRedraw: answered by a creating painter that reaches the slides
// (the canvas's). The slide holding `item` paints that area again from its
// items, in its picture as well as on the window. For an item whose look
// changed with nothing the slide sees (a state that shows or hides part of
// it): IKpCreatingPainter::UpdateScreen shows the slide's picture as it was
// made before the change.
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpPrimitiveItem;

struct IKpSlideAreaRedraw : IUnknown {
    virtual HRESULT RedrawItemArea(IKpPrimitiveItem* item, float x, float y, float width, float height) = 0;
};
KP_DECLARE_IID(IKpSlideAreaRedraw, "2E744838-9B48-4BC0-98D2-B389DDAE3563")
