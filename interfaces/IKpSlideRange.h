// IKpSlideRange: a short-lived list of slides on which one operation acts
// together (clipboard, delete, colour, background file, position). The range
// holds no reference to its slides; they must outlive it.
#pragma once

#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpSlide.h"
#include "platform/com/KpDispatchTypes.h"

struct IKpSlideRange : IDispatch {
    // E_FAIL for a null slide.
    virtual HRESULT Add(IKpSlide* slide) = 0;
    virtual HRESULT Copy() = 0;
    virtual HRESULT Cut() = 0;
    virtual HRESULT Delete() = 0;
    // One reference for the caller; E_FAIL for an index outside the range.
    virtual HRESULT GetSlideFromRange(LONG index, IKpSlide** slide) = 0;
    virtual HRESULT ChangeBackFile(const QString& path) = 0;
    // Colour text "%d,%d,%d,%d," of alpha, red, green and blue.
    virtual HRESULT ChangeColor(const QString& color) = 0;
    virtual HRESULT ChangePos(LONG currentPos, LONG targetPos, IKpSlide** slide) = 0;
    virtual HRESULT Count(LONG* count) = 0;
};
KP_DECLARE_IID(IKpSlideRange, "D8641752-10EC-48DC-B7B7-E973021FF455")

// The frame that marks a lecture page's rectangle on the canvas: an item of
// the slide (not in its item list) with the shared item properties only.
struct IKpSlideRangeItem : IKpItemProperties {};
KP_DECLARE_IID(IKpSlideRangeItem, "229424B2-C4D5-411E-8E7D-D48B72666369")
