// IKpItemPropertiesImpl<T, I>: the item's dual interface I (which derives
// from IKpItemProperties): the position, rotation and scale properties with
// the property-change sequence, the behaviour flags, and dispatch by DISPID.
//
// T supplies the change protocol (CKpComItemCompactControl): RequestEdit,
// NotifyChanged, FireItemChanged and FireQueryCenter, and its dispatch table
// (T::dispatchTable(), which holds AddItemProperties' entries and the item
// class's own).
#pragma once

#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/KpComItemBase.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpVariant.h"

#include <cmath>

// Turns property writes into canvas operations, so that a script setting a number moves, turns or
// scales the item just as a transform call would. The values live in the item's CKpComItemBase<T>
// part, reached by casting this to T, so T must derive from both that base and this template. The
// five geometry setters run through putPosition and the three flag setters through putFlag. Both
// ask RequestEdit before they touch anything, then store, mark the item for saving, notify and
// refresh. While m_freezeEvents is set, RequestEdit and NotifyChanged are skipped, but the change
// itself still happens.
template <class T, class I>
class IKpItemPropertiesImpl : public kp::DispatchImpl<T, I> {
    static_assert(std::is_base_of_v<IKpItemProperties, I>, "an item's dual interface derives from IKpItemProperties");

public:
    HRESULT get_RectLeft(float* v) override {
        if (!v) return E_POINTER;
        // m_rectLeft is only a copy of the bounding box's edge, so it is renewed before each read;
        // otherwise a move made through another path would give a stale value.
        refreshPosition();
        *v = base().m_rectLeft;
        return S_OK;
    }
    HRESULT put_RectLeft(float v) override { return putPosition(kp::DISPID_RectLeft, v); }
    HRESULT get_RectTop(float* v) override {
        if (!v) return E_POINTER;
        refreshPosition();
        *v = base().m_rectTop;
        return S_OK;
    }
    HRESULT put_RectTop(float v) override { return putPosition(kp::DISPID_RectTop, v); }
    // Angle and scales cannot be read back from the bounding box, so their getters return the
    // stored field without a refresh.
    HRESULT get_RotateAngle(float* v) override { return give(v, base().m_rotateAngle); }
    HRESULT put_RotateAngle(float v) override { return putPosition(kp::DISPID_RotateAngle, v); }
    HRESULT get_XScale(float* v) override { return give(v, base().m_xScale); }
    HRESULT put_XScale(float v) override { return putPosition(kp::DISPID_XScale, v); }
    HRESULT get_YScale(float* v) override { return give(v, base().m_yScale); }
    HRESULT put_YScale(float v) override { return putPosition(kp::DISPID_YScale, v); }
    HRESULT get_Visible(VARIANT_BOOL* v) override { return give(v, base().m_visible); }
    // The field goes in by reference: putFlag both compares with it and writes it.
    HRESULT put_Visible(VARIANT_BOOL v) override { return putFlag(kp::DISPID_Visible, base().m_visible, v); }
    HRESULT get_LockIn(VARIANT_BOOL* v) override { return give(v, base().m_lockIn); }
    HRESULT put_LockIn(VARIANT_BOOL v) override { return putFlag(kp::DISPID_LockIn, base().m_lockIn, v); }
    HRESULT get_InfiniteClone(VARIANT_BOOL* v) override { return give(v, base().m_infiniteClone); }
    HRESULT put_InfiniteClone(VARIANT_BOOL v) override {
        return putFlag(kp::DISPID_InfiniteClone, base().m_infiniteClone, v);
    }

public:
    // The shared properties in a dispatch table; item classes add their own after them.
    static kp::DispatchTable<T>& AddItemProperties(kp::DispatchTable<T>& table) {
        // Position, angle and scales are changed on the canvas, not in a
        // property browser: hidden in the type information.
        return table.property(kp::DISPID_RectLeft, u"RectLeft", &T::get_RectLeft, &T::put_RectLeft)
            .flags(FUNCFLAG_FHIDDEN)
            .property(kp::DISPID_RectTop, u"RectTop", &T::get_RectTop, &T::put_RectTop)
            .flags(FUNCFLAG_FHIDDEN)
            .property(kp::DISPID_RotateAngle, u"RotateAngle", &T::get_RotateAngle, &T::put_RotateAngle)
            .flags(FUNCFLAG_FHIDDEN)
            .property(kp::DISPID_XScale, u"XScale", &T::get_XScale, &T::put_XScale)
            .flags(FUNCFLAG_FHIDDEN)
            .property(kp::DISPID_YScale, u"YScale", &T::get_YScale, &T::put_YScale)
            .flags(FUNCFLAG_FHIDDEN)
            .property(kp::DISPID_Visible, u"Visible", &T::get_Visible, &T::put_Visible)
            .property(kp::DISPID_LockIn, u"LockIn", &T::get_LockIn, &T::put_LockIn)
            .property(kp::DISPID_InfiniteClone, u"InfiniteClone", &T::get_InfiniteClone, &T::put_InfiniteClone);
    }
    // Built once per T, on the first call. An item class with members of its own declares its own
    // dispatchTable, which hides this one, and has to call AddItemProperties there to keep the
    // shared entries.
    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table = [] {
            kp::DispatchTable<T> t;
            AddItemProperties(t);
            return t;
        }();
        return table;
    }

protected:
    CKpComItemBase<T>& base() { return *static_cast<T*>(this); }
    T& item() { return *static_cast<T*>(this); }
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        // The null test comes before the write, so a failed getter leaves nothing half done.
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    // The box is computed in double and narrowed to float here, which is why putPosition compares
    // with a tolerance and not for equality.
    void refreshPosition() {
        QRectF box;
        base().GetBoundRect(&box);
        base().m_rectLeft = float(box.x());
        base().m_rectTop = float(box.y());
    }

    // The change sequence of the position and size properties.
    HRESULT putPosition(DISPID id, float value) {
        // This must come first: a NaN makes every later comparison false, so it would pass the
        // unchanged test and end up in the field and the transform.
        if (!std::isfinite(value)) return E_INVALIDARG;
        auto& b = base();
        // The distance to move is the new value minus the old one, so the old edge has to be the
        // item's present one.
        if (id == kp::DISPID_RectLeft || id == kp::DISPID_RectTop) refreshPosition();
        // Any id other than the first four falls through to m_yScale, so only the five geometry
        // ids may be passed. A sixth property needs its own branch here and its own case in the
        // switch.
        float& field = id == kp::DISPID_RectLeft  ? b.m_rectLeft
                       : id == kp::DISPID_RectTop ? b.m_rectTop
                       : id == kp::DISPID_RotateAngle ? b.m_rotateAngle
                       : id == kp::DISPID_XScale      ? b.m_xScale
                                                      : b.m_yScale;
        // A copy, not the reference: differences and factors below stay right even if the
        // transform call changes the field.
        const float old = field;
        if (std::fabs(double(value) - double(old)) <= 1e-6) return E_FAIL;
        // A scale of 0 cannot be scaled from: the factor would be infinite.
        if ((id == kp::DISPID_XScale || id == kp::DISPID_YScale) && std::fabs(old) <= 1e-6) return E_FAIL;
        // The last point at which the change can be refused; up to here the item's geometry is
        // untouched.
        if (!b.m_freezeEvents && !item().RequestEdit(id)) return E_FAIL;

        // An item that does not offer IKpTransform still takes the value: the field is stored and
        // announced, without any geometry change.
        kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(static_cast<I*>(this));
        if (transform) {
            QRectF box;
            b.GetBoundRect(&box);
            switch (id) {
            case kp::DISPID_RectLeft: transform->Translate(value - old, 0, 1); break;
            case kp::DISPID_RectTop: transform->Translate(0, value - old, 1); break;
            case kp::DISPID_RotateAngle: {
                // The default pivot is the middle of the box: x 100 with width 40 gives 120. Sinks
                // may move it through the query, so Rotate has to come after FireQueryCenter. The
                // angle passed is the difference: from 30 to 45 turns by 15.
                float cx = float(box.x() + box.width() / 2), cy = float(box.y() + box.height() / 2);
                item().FireQueryCenter(kp::DISPID_OnQueryRotateCenter, cx, cy);
                transform->Rotate(cx, cy, value - old, 1);
                break;
            }
            default: {
                // Scaling starts from the top left corner unless a sink moves the centre. The
                // factor is relative to the present scale: going from 2 to 3 passes 1.5, and the
                // other axis gets 1.
                float cx = float(box.x()), cy = float(box.y());
                item().FireQueryCenter(kp::DISPID_OnQueryScaleCenter, cx, cy);
                if (id == kp::DISPID_XScale) transform->Scale(cx, cy, value / old, 1, 1);
                else transform->Scale(cx, cy, 1, value / old, 1);
                break;
            }
            }
        }
        // Stored after the transform and before the notifications, so a listener that reads the
        // property back finds the new value.
        field = value;
        b.m_requiresSave = true;
        if (!b.m_freezeEvents) item().NotifyChanged(id);
        // Fired even while events are frozen; m_freezeEvents covers only the RequestEdit and
        // NotifyChanged pair.
        item().FireItemChanged();
        kp::ComPtr<IKpPrimitiveItem> primitive = kp::query<IKpPrimitiveItem>(static_cast<I*>(this));
        if (primitive) primitive->Refresh();
        return S_OK;
    }

    // The change sequence of the behaviour flags.
    HRESULT putFlag(DISPID id, VARIANT_BOOL& field, VARIANT_BOOL value) {
        // VARIANT_TRUE is -1, so a caller's plain 1 would differ from a stored true. Normalized, 1
        // becomes -1 and a repeated true is recognised as no change.
        const VARIANT_BOOL normalized = value ? VARIANT_TRUE : VARIANT_FALSE;
        // Leaves before the edit request, so setting the same flag again neither asks, notifies
        // nor marks the item for saving.
        if (normalized == field) return S_FALSE;
        auto& b = base();
        if (!b.m_freezeEvents && !item().RequestEdit(id)) return E_FAIL;
        field = normalized;
        b.m_requiresSave = true;
        // Unlike putPosition, this sequence makes no FireItemChanged call; a flag does not alter
        // the item's geometry.
        if (!b.m_freezeEvents) item().NotifyChanged(id);
        kp::ComPtr<IKpPrimitiveItem> primitive = kp::query<IKpPrimitiveItem>(static_cast<I*>(this));
        if (primitive) primitive->Refresh();
        return S_OK;
    }

};

