// IKpPickOperation: whether a point or an area of the canvas picks an item.
#pragma once

#include "platform/com/KpUnknown.h"

class QPainterPath;

struct IKpPickOperation : IUnknown {
    // The region is an area in canvas coordinates.
    virtual HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) = 0;
    virtual HRESULT HitTest(float x, float y, VARIANT_BOOL* result) = 0;
};
KP_DECLARE_IID(IKpPickOperation, "078C1E2F-FB00-4391-93A8-BCDBF83710C6")
