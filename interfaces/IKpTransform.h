// IKpTransform: moving, scaling, rotating and mirroring an item. Angles are
// radians; `update` non-zero asks the item to repaint the area it changed.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"

struct IKpTransform : IUnknown {
    virtual HRESULT BeginTransform(TransformType kind, LONG reserved) = 0;
    virtual HRESULT EndTransform(TransformType kind, LONG reserved) = 0;
    virtual HRESULT Translate(float dx, float dy, int32_t update) = 0;
    virtual HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) = 0;
    virtual HRESULT Rotate(float cx, float cy, float angle, int32_t update) = 0;
    // inPlace VARIANT_TRUE mirrors about the item's own centre line; any other
    // value about the line x = xRef (horizontal) or y = yRef (vertical).
    virtual HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) = 0;
    // True for items whose content must be recorded with a transform (the
    // mathematics shapes).
    virtual HRESULT GetTransformFlag(VARIANT_BOOL* flag) = 0;

    // The name the command code knows the flag by.
    HRESULT NeedContentRecord(VARIANT_BOOL* flag) { return GetTransformFlag(flag); }
};
KP_DECLARE_IID(IKpTransform, "DB5DAE58-B2DE-4EA1-9658-83D1F035405D")
