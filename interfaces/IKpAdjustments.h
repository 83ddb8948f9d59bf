// IKpAdjustments: the adjustment handles by which an item's own geometry is
// edited (a corner radius, an arc's end, a control point).
#pragma once

#include "platform/com/KpUnknown.h"

struct IKpAdjustments : IUnknown {
    virtual HRESULT GetAdjusterCount(int32_t* count) = 0;
    // -1 when no handle is at the point.
    virtual HRESULT FindAdjuster(float x, float y, int32_t* index) = 0;
    virtual HRESULT BeginAdjust(int32_t index, float x, float y, int32_t update) = 0;
    virtual HRESULT Adjust(int32_t index, float x, float y, int32_t update) = 0;
    virtual HRESULT EndAdjust(int32_t index, float x, float y, int32_t update) = 0;

    // The names the canvas's drag handling and the adjust command use.
    HRESULT HitTestAdjuster(float x, float y, int32_t* index) { return FindAdjuster(x, y, index); }
    HRESULT MoveAdjuster(int32_t index, float x, float y, int32_t update) { return Adjust(index, x, y, update); }
};
KP_DECLARE_IID(IKpAdjustments, "E060C092-3427-49C9-B079-657EC405271B")
