/*
 * Holds a coordinate pair and carries it through XML, comparison and cloning. Coordinates are
 * neither rounded nor range-checked when set, so only the comparison allows for small differences.
 */
#include "canvas/items/KpCanvasPoint.h"

#include "helpers/KpHelperXml.h"

#include <cmath>

HRESULT CKpCanvasPoint::get_X(float* v) { if (!v) return E_POINTER; *v = m_x; return S_OK; }
HRESULT CKpCanvasPoint::put_X(float v) { m_x = v; return S_OK; }
HRESULT CKpCanvasPoint::get_Y(float* v) { if (!v) return E_POINTER; *v = m_y; return S_OK; }
HRESULT CKpCanvasPoint::put_Y(float v) { m_y = v; return S_OK; }

HRESULT CKpCanvasPoint::valueToXml(const kp::xml::Element& e) {
    // The closing 0 has to match the fallback in valueFromXml, or a point at zero might not
    // survive a round trip.
    KpHelperXml::SetAttrFloat(e, "X", m_x, 0.0f);
    KpHelperXml::SetAttrFloat(e, "Y", m_y, 0.0f);
    return S_OK;
}

HRESULT CKpCanvasPoint::valueFromXml(const kp::xml::Element& e) {
    m_x = KpHelperXml::GetAttrFloat(e, "X", 0.0f);
    m_y = KpHelperXml::GetAttrFloat(e, "Y", 0.0f);
    return S_OK;
}

HRESULT CKpCanvasPoint::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    if (!equal) return E_POINTER;
    *equal = VARIANT_FALSE;
    auto o = kp::query<IKpPoint>(other);
    if (!o) return S_OK;
    float x = 0, y = 0;
    o->get_X(&x);
    o->get_Y(&y);
    // The tolerance is absolute and per axis: 1.0 and 1.0000005 match, 1.0 and 1.00001 do not.
    // Above 16, neighbouring floats lie further apart than this, so only identical values match. A
    // NaN equals nothing, itself included.
    if (std::fabs(x - m_x) <= 1e-6f && std::fabs(y - m_y) <= 1e-6f) *equal = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpCanvasPoint::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpCanvasPoint* p = nullptr;
    const HRESULT hr = CreateCanvasPoint(&p);
    if (FAILED(hr)) return hr;
    p->m_x = m_x;
    p->m_y = m_y;
    *copy = static_cast<IKpPoint*>(p);
    return S_OK;
}

HRESULT CreateCanvasPoint(CKpCanvasPoint** out) {
    if (!out) return E_INVALIDARG;
    return CKpCanvasPoint::createObject(out);
}
