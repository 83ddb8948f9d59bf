#include "ink/strokes/KpSmoothStroke.h"

CKpSmoothStroke::CKpSmoothStroke() {
    m_typeName = QStringLiteral("KpSmoothStroke");
    m_name = kp::ink::LoadInkString(kp::ink::kStringSmoothPen);
}

HRESULT CKpSmoothStroke::get_DashStyle(int32_t* style) { return give(style, m_dashStyle); }
HRESULT CKpSmoothStroke::put_DashStyle(int32_t style) {
    if (style == m_dashStyle) return S_FALSE;
    return changeProperty(kp::DISPID_StrokeDashStyle, [&] { SetDashStyle(style); });
}
HRESULT CKpSmoothStroke::get_StartCap(int32_t* cap) { return give(cap, m_startCap); }
HRESULT CKpSmoothStroke::put_StartCap(int32_t cap) {
    if (cap == m_startCap) return S_FALSE;
    return changeProperty(kp::DISPID_StrokeStartCap, [&] { SetStartCap(cap); }, true);
}
HRESULT CKpSmoothStroke::get_EndCap(int32_t* cap) { return give(cap, m_endCap); }
HRESULT CKpSmoothStroke::put_EndCap(int32_t cap) {
    if (cap == m_endCap) return S_FALSE;
    return changeProperty(kp::DISPID_StrokeEndCap, [&] { SetEndCap(cap); }, true);
}

const kp::DispatchTable<CKpSmoothStroke>& CKpSmoothStroke::dispatchTable() {
    static const kp::DispatchTable<CKpSmoothStroke> table = [] {
        kp::DispatchTable<CKpSmoothStroke> t;
        AddStrokeProperties(t)
            .property(kp::DISPID_StrokeDashStyle, u"DashStyle", &CKpSmoothStroke::get_DashStyle,
                      &CKpSmoothStroke::put_DashStyle)
            .property(kp::DISPID_StrokeStartCap, u"StartCap", &CKpSmoothStroke::get_StartCap,
                      &CKpSmoothStroke::put_StartCap)
            .property(kp::DISPID_StrokeEndCap, u"EndCap", &CKpSmoothStroke::get_EndCap, &CKpSmoothStroke::put_EndCap);
        return t;
    }();
    return table;
}
