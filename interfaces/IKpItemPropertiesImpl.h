// IKpItemPropertiesImpl<T, I>: the item's dual interface I (which derives
// from IKpItemProperties): the position, rotation and scale properties with
// the property-change sequence, the behaviour flags, and dispatch by DISPID.
//
// T supplies the change protocol (CKpComItemCompactControl): RequestEdit,
// NotifyChanged, FireItemChanged and FireQueryCenter.
#pragma once

#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpTransform.h"
#include "interfaces/KpComItemBase.h"
#include "platform/com/KpVariant.h"

#include <cmath>

template <class T, class I>
class IKpItemPropertiesImpl : public I {
    static_assert(std::is_base_of_v<IKpItemProperties, I>, "an item's dual interface derives from IKpItemProperties");

public:
    HRESULT get_RectLeft(float* v) override {
        if (!v) return E_POINTER;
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
    HRESULT get_RotateAngle(float* v) override { return give(v, base().m_rotateAngle); }
    HRESULT put_RotateAngle(float v) override { return putPosition(kp::DISPID_RotateAngle, v); }
    HRESULT get_XScale(float* v) override { return give(v, base().m_xScale); }
    HRESULT put_XScale(float v) override { return putPosition(kp::DISPID_XScale, v); }
    HRESULT get_YScale(float* v) override { return give(v, base().m_yScale); }
    HRESULT put_YScale(float v) override { return putPosition(kp::DISPID_YScale, v); }
    HRESULT get_Visible(VARIANT_BOOL* v) override { return give(v, base().m_visible); }
    HRESULT put_Visible(VARIANT_BOOL v) override { return putFlag(kp::DISPID_Visible, base().m_visible, v); }
    HRESULT get_LockIn(VARIANT_BOOL* v) override { return give(v, base().m_lockIn); }
    HRESULT put_LockIn(VARIANT_BOOL v) override { return putFlag(kp::DISPID_LockIn, base().m_lockIn, v); }
    HRESULT get_InfiniteClone(VARIANT_BOOL* v) override { return give(v, base().m_infiniteClone); }
    HRESULT put_InfiniteClone(VARIANT_BOOL v) override {
        return putFlag(kp::DISPID_InfiniteClone, base().m_infiniteClone, v);
    }

    // --- IDispatch -----------------------------------------------------------------------
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const IID&, const QString* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = i == 0 ? dispidOfName(names[i]) : DISPID_UNKNOWN;
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, KpVariant* result, EXCEPINFO*,
                   UINT* argErr) override {
        const bool isGet = (flags & DISPATCH_PROPERTYGET) || ((flags & DISPATCH_METHOD) && (!params || params->cArgs == 0));
        const bool isPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        const int kind = propertyKind(id);
        if (kind == 0) return InvokeItemProperty(id, flags, params, result);
        if (isPut) {
            if (!params || params->cArgs != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
            KpVariant value;
            if (FAILED(params->rgvarg[0].changeType(kind == 1 ? VT_R4 : VT_BOOL, &value))) {
                if (argErr) *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            return kind == 1 ? putFloatById(id, value.r4()) : putBoolById(id, value.boolVal());
        }
        if (!isGet) return DISP_E_MEMBERNOTFOUND;
        if (!result) return S_OK;
        if (kind == 1) {
            float v = 0;
            const HRESULT hr = getFloatById(id, &v);
            *result = KpVariant(v);
            return hr;
        }
        VARIANT_BOOL b = VARIANT_FALSE;
        const HRESULT hr = getBoolById(id, &b);
        *result = KpVariant::fromBool(b);
        return hr;
    }

protected:
    // Dispatch of the item class's own properties (DISPIDs beyond the shared ones).
    virtual HRESULT InvokeItemProperty(DISPID, WORD, DISPPARAMS*, KpVariant*) { return DISP_E_MEMBERNOTFOUND; }
    // Names of the item class's own properties.
    virtual DISPID ItemPropertyDispid(const QString&) { return DISPID_UNKNOWN; }

    CKpComItemBase<T>& base() { return *static_cast<T*>(this); }
    T& item() { return *static_cast<T*>(this); }
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    void refreshPosition() {
        QRectF box;
        base().GetBoundRect(&box);
        base().m_rectLeft = float(box.x());
        base().m_rectTop = float(box.y());
    }

    // The change sequence of the position and size properties.
    HRESULT putPosition(DISPID id, float value) {
        if (!std::isfinite(value)) return E_INVALIDARG;
        auto& b = base();
        if (id == kp::DISPID_RectLeft || id == kp::DISPID_RectTop) refreshPosition();
        float& field = id == kp::DISPID_RectLeft  ? b.m_rectLeft
                       : id == kp::DISPID_RectTop ? b.m_rectTop
                       : id == kp::DISPID_RotateAngle ? b.m_rotateAngle
                       : id == kp::DISPID_XScale      ? b.m_xScale
                                                      : b.m_yScale;
        const float old = field;
        if (std::fabs(double(value) - double(old)) <= 1e-6) return E_FAIL;
        // A scale of 0 cannot be scaled from: the factor would be infinite.
        if ((id == kp::DISPID_XScale || id == kp::DISPID_YScale) && std::fabs(old) <= 1e-6) return E_FAIL;
        if (!b.m_freezeEvents && !item().RequestEdit(id)) return E_FAIL;

        kp::ComPtr<IKpTransform> transform = kp::query<IKpTransform>(static_cast<I*>(this));
        if (transform) {
            QRectF box;
            b.GetBoundRect(&box);
            switch (id) {
            case kp::DISPID_RectLeft: transform->Translate(value - old, 0, 1); break;
            case kp::DISPID_RectTop: transform->Translate(0, value - old, 1); break;
            case kp::DISPID_RotateAngle: {
                float cx = float(box.x() + box.width() / 2), cy = float(box.y() + box.height() / 2);
                item().FireQueryCenter(kp::DISPID_OnQueryRotateCenter, cx, cy);
                transform->Rotate(cx, cy, value - old, 1);
                break;
            }
            default: {
                float cx = float(box.x()), cy = float(box.y());
                item().FireQueryCenter(kp::DISPID_OnQueryScaleCenter, cx, cy);
                if (id == kp::DISPID_XScale) transform->Scale(cx, cy, value / old, 1, 1);
                else transform->Scale(cx, cy, 1, value / old, 1);
                break;
            }
            }
        }
        field = value;
        b.m_requiresSave = true;
        if (!b.m_freezeEvents) item().NotifyChanged(id);
        item().FireItemChanged();
        kp::ComPtr<IKpPrimitiveItem> primitive = kp::query<IKpPrimitiveItem>(static_cast<I*>(this));
        if (primitive) primitive->Refresh();
        return S_OK;
    }

    // The change sequence of the behaviour flags.
    HRESULT putFlag(DISPID id, VARIANT_BOOL& field, VARIANT_BOOL value) {
        const VARIANT_BOOL normalized = value ? VARIANT_TRUE : VARIANT_FALSE;
        if (normalized == field) return S_FALSE;
        auto& b = base();
        if (!b.m_freezeEvents && !item().RequestEdit(id)) return E_FAIL;
        field = normalized;
        b.m_requiresSave = true;
        if (!b.m_freezeEvents) item().NotifyChanged(id);
        kp::ComPtr<IKpPrimitiveItem> primitive = kp::query<IKpPrimitiveItem>(static_cast<I*>(this));
        if (primitive) primitive->Refresh();
        return S_OK;
    }

    // 1: a float property, 2: a flag, 0: none of the shared ones.
    static int propertyKind(DISPID id) {
        if (id >= kp::DISPID_RectLeft && id <= kp::DISPID_YScale) return 1;
        if (id >= kp::DISPID_Visible && id <= kp::DISPID_InfiniteClone) return 2;
        return 0;
    }
    DISPID dispidOfName(const QString& name) {
        static const struct {
            const char* name;
            DISPID id;
        } names[] = {{"RectLeft", kp::DISPID_RectLeft},   {"RectTop", kp::DISPID_RectTop},
                     {"RotateAngle", kp::DISPID_RotateAngle}, {"XScale", kp::DISPID_XScale},
                     {"YScale", kp::DISPID_YScale},       {"Visible", kp::DISPID_Visible},
                     {"LockIn", kp::DISPID_LockIn},       {"InfiniteClone", kp::DISPID_InfiniteClone}};
        for (const auto& n : names)
            if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.id;
        return ItemPropertyDispid(name);
    }
    HRESULT getFloatById(DISPID id, float* v) {
        switch (id) {
        case kp::DISPID_RectLeft: return get_RectLeft(v);
        case kp::DISPID_RectTop: return get_RectTop(v);
        case kp::DISPID_RotateAngle: return get_RotateAngle(v);
        case kp::DISPID_XScale: return get_XScale(v);
        default: return get_YScale(v);
        }
    }
    HRESULT putFloatById(DISPID id, float v) {
        switch (id) {
        case kp::DISPID_RectLeft: return put_RectLeft(v);
        case kp::DISPID_RectTop: return put_RectTop(v);
        case kp::DISPID_RotateAngle: return put_RotateAngle(v);
        case kp::DISPID_XScale: return put_XScale(v);
        default: return put_YScale(v);
        }
    }
    HRESULT getBoolById(DISPID id, VARIANT_BOOL* v) {
        switch (id) {
        case kp::DISPID_Visible: return get_Visible(v);
        case kp::DISPID_LockIn: return get_LockIn(v);
        default: return get_InfiniteClone(v);
        }
    }
    HRESULT putBoolById(DISPID id, VARIANT_BOOL v) {
        switch (id) {
        case kp::DISPID_Visible: return put_Visible(v);
        case kp::DISPID_LockIn: return put_LockIn(v);
        default: return put_InfiniteClone(v);
        }
    }
};

template <class T, class I>
struct kp::IidTraits<IKpItemPropertiesImpl<T, I>> : kp::IidTraits<I> {};
