/*
 * Keeps a colour as four separate bytes and moves it between callers, XML and other colour
 * objects. Getters refuse a null pointer with E_POINTER, and setters take any byte, as the type
 * already limits the range to 0-255. The XML form is a single COLOR list, whose order of alpha,
 * red, green, blue must be the same in writing and reading.
 */
#include "canvas/items/KpCanvasColor.h"

#include "helpers/KpHelperXml.h"

HRESULT CKpCanvasColor::get_Red(unsigned char* v) { if (!v) return E_POINTER; *v = m_red; return S_OK; }
HRESULT CKpCanvasColor::put_Red(unsigned char v) { m_red = v; return S_OK; }
HRESULT CKpCanvasColor::get_Green(unsigned char* v) { if (!v) return E_POINTER; *v = m_green; return S_OK; }
HRESULT CKpCanvasColor::put_Green(unsigned char v) { m_green = v; return S_OK; }
HRESULT CKpCanvasColor::get_Blue(unsigned char* v) { if (!v) return E_POINTER; *v = m_blue; return S_OK; }
HRESULT CKpCanvasColor::put_Blue(unsigned char v) { m_blue = v; return S_OK; }
HRESULT CKpCanvasColor::get_Alpha(unsigned char* v) { if (!v) return E_POINTER; *v = m_alpha; return S_OK; }
HRESULT CKpCanvasColor::put_Alpha(unsigned char v) { m_alpha = v; return S_OK; }

// Each cast keeps the low eight bits after the shift: 0x80FF4000 gives alpha 128, red 255, green
// 64 and blue 0.
void CKpCanvasColor::setArgb(uint32_t argb) {
    m_alpha = uint8_t(argb >> 24);
    m_red = uint8_t(argb >> 16);
    m_green = uint8_t(argb >> 8);
    m_blue = uint8_t(argb);
}

HRESULT CKpCanvasColor::valueToXml(const kp::xml::Element& e) {
    KpHelperXml::SetAttrIntList(e, "COLOR", {m_alpha, m_red, m_green, m_blue});
    return S_OK;
}

HRESULT CKpCanvasColor::valueFromXml(const kp::xml::Element& e) {
    QList<int32_t> v;
    KpHelperXml::GetAttrIntList(e, "COLOR", v);
    // A list with fewer than four numbers leaves the present colour untouched and still returns
    // S_OK; numbers after the fourth are ignored.
    if (v.size() >= 4) {
        m_alpha = uint8_t(v[0]);
        m_red = uint8_t(v[1]);
        m_green = uint8_t(v[2]);
        m_blue = uint8_t(v[3]);
    }
    return S_OK;
}

HRESULT CKpCanvasColor::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    if (!equal) return E_POINTER;
    *equal = VARIANT_FALSE;
    auto o = kp::query<IKpColor>(other);
    // An object that offers no IKpColor counts as unequal, not as an error.
    if (!o) return S_OK;
    unsigned char a = 0, r = 0, g = 0, b = 0;
    o->get_Alpha(&a);
    o->get_Red(&r);
    o->get_Green(&g);
    o->get_Blue(&b);
    if (a == m_alpha && r == m_red && g == m_green && b == m_blue) *equal = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpCanvasColor::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpCanvasColor* c = nullptr;
    const HRESULT hr = CreateCanvasColor(&c);
    if (FAILED(hr)) return hr;
    c->m_alpha = m_alpha;
    c->m_red = m_red;
    c->m_green = m_green;
    c->m_blue = m_blue;
    *copy = static_cast<IKpColor*>(c);
    return S_OK;
}

HRESULT CreateCanvasColor(CKpCanvasColor** out) {
    if (!out) return E_INVALIDARG;
    return CKpCanvasColor::createObject(out);
}
