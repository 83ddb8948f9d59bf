// IKpItemProperties: the automation properties every item has (position,
// rotation, scale, visibility, lock-in, infinite clone). Every item's own
// dual interface derives from it.
#pragma once

#include "platform/com/KpDispatchTypes.h"

namespace kp {
// Each number serves as the key of the property's entry in the dispatch table, as the id passed to
// RequestEdit and NotifyChanged, and, for the first five, as the selector by which putPosition
// picks the field and the transform.
constexpr DISPID DISPID_RectLeft = 4000;
constexpr DISPID DISPID_RectTop = 4001;
constexpr DISPID DISPID_RotateAngle = 4002;
constexpr DISPID DISPID_XScale = 4003;
constexpr DISPID DISPID_YScale = 4004;
constexpr DISPID DISPID_Visible = 6000;
constexpr DISPID DISPID_LockIn = 6001;
constexpr DISPID DISPID_InfiniteClone = 6002;
} // namespace kp

struct IKpItemProperties : IDispatch {
    virtual HRESULT get_RectLeft(float* value) = 0;
    // Setters take the new absolute value, not a step: with the left edge at 100, putting 130
    // moves the item by 30.
    virtual HRESULT put_RectLeft(float value) = 0;
    virtual HRESULT get_RectTop(float* value) = 0;
    virtual HRESULT put_RectTop(float value) = 0;
    virtual HRESULT get_RotateAngle(float* value) = 0;
    virtual HRESULT put_RotateAngle(float value) = 0;
    virtual HRESULT get_XScale(float* value) = 0;
    virtual HRESULT put_XScale(float value) = 0;
    virtual HRESULT get_YScale(float* value) = 0;
    virtual HRESULT put_YScale(float value) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
    // Any non-zero value counts as true. The implementation answers S_FALSE for an unchanged flag
    // but E_FAIL for an unchanged position, angle or scale.
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_LockIn(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_LockIn(VARIANT_BOOL value) = 0;
    virtual HRESULT get_InfiniteClone(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_InfiniteClone(VARIANT_BOOL value) = 0;
};
KP_DECLARE_IID(IKpItemProperties, "AF309AA8-186A-410E-9384-0DED2BB2EABF")
