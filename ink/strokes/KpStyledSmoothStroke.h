// CKpStyledSmoothStroke<T, I, Own...>: the smoothed strokes whose dual
// interface carries the dash style and the two caps (smooth, highlighter
// and texture strokes); the three properties go to the render property
// through the property-change protocol.
#pragma once

#include "ink/strokes/KpSmoothStrokeProxy.h"

template <class T, class I, class... Own>
class CKpStyledSmoothStroke : public CKpSmoothStrokeProxy<T, I, Own...> {
public:
    using Base = CKpSmoothStrokeProxy<T, I, Own...>;
    // Read from storage, the outline is fitted when first needed.
    static constexpr bool kFitWhenShown = true;
    using Base::m_dashStyle;
    using Base::m_endCap;
    using Base::m_startCap;

    HRESULT get_DashStyle(int32_t* style) override { return this->give(style, m_dashStyle); }
    HRESULT put_DashStyle(int32_t style) override {
        if (style == m_dashStyle) return S_FALSE;
        return this->changeProperty(kp::DISPID_StrokeDashStyle, [&] { this->SetDashStyle(style); });
    }
    HRESULT get_StartCap(int32_t* cap) override { return this->give(cap, m_startCap); }
    HRESULT put_StartCap(int32_t cap) override {
        if (cap == m_startCap) return S_FALSE;
        return this->changeProperty(kp::DISPID_StrokeStartCap, [&] { this->SetStartCap(cap); }, true);
    }
    HRESULT get_EndCap(int32_t* cap) override { return this->give(cap, m_endCap); }
    HRESULT put_EndCap(int32_t cap) override {
        if (cap == m_endCap) return S_FALSE;
        return this->changeProperty(kp::DISPID_StrokeEndCap, [&] { this->SetEndCap(cap); }, true);
    }

    static kp::DispatchTable<T>& AddStyleProperties(kp::DispatchTable<T>& t) {
        return Base::AddStrokeProperties(t)
            .property(kp::DISPID_StrokeDashStyle, u"DashStyle", &T::get_DashStyle, &T::put_DashStyle)
            .property(kp::DISPID_StrokeStartCap, u"StartCap", &T::get_StartCap, &T::put_StartCap)
            .property(kp::DISPID_StrokeEndCap, u"EndCap", &T::get_EndCap, &T::put_EndCap);
    }
    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table = [] {
            kp::DispatchTable<T> t;
            T::AddStyleProperties(t);
            return t;
        }();
        return table;
    }
};
