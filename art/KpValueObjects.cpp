/*
 * Implements the value objects behind one common pattern: property access, an XML form, comparison
 * and copying. Properties work on the art value class that the object inherits, or on plain floats
 * in the rectangle. Comparison asks the other object for the same interface and reads it through
 * its getters, so it depends on the interface and not on the class. Copying creates a new object,
 * fills it directly and passes its reference to the caller. The object map at the end ties each
 * class to its class id for the server exports.
 */
#include "art/KpValueObjects.h"

#include "helpers/KpHelperXml.h"
#include "platform/com/KpModule.h"

#include <cmath>

using namespace KpHelperXml;

namespace {

// An absolute tolerance, not a relative one. Neighbouring floats from 16 upwards lie more than
// this apart, so there only identical values count as near; it helps small values only.
constexpr float kTolerance = 0.000001f;

// A NaN on either side makes the comparison false, so such a value is not near even to itself.
bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// Hands a freshly made object out as IUnknown with its one reference.
template <class T>
HRESULT handOut(T* object, IUnknown** copy) {
    *copy = static_cast<IUnknown*>(static_cast<typename T::MainInterface*>(object));
    // No reference is added here: the one the object was created with now belongs to the caller,
    // who must release it. The cast goes through MainInterface to name one definite path to
    // IUnknown.
    return S_OK;
}

// The "COLOR" number list; fewer numbers than the colour needs leave it unchanged.
bool readColorList(const kp::xml::Element& e, int needed, QList<int32_t>& values) {
    // The callers pass an empty list, so its size afterwards tells whether the element held enough
    // numbers. Numbers beyond those needed are ignored.
    GetAttrIntList(e, QStringLiteral("COLOR"), values);
    return values.size() >= needed;
}

} // namespace

// ---- CKpColor ----------------------------------------------------------------

CKpColor::CKpColor() { initObject(); }

// The getters refuse a null pointer before touching the value; the setters take any byte and
// cannot fail.
HRESULT CKpColor::get_Red(unsigned char* v) { if (!v) return E_POINTER; *v = getr(); return S_OK; }
HRESULT CKpColor::put_Red(unsigned char v) { setr(v); return S_OK; }
HRESULT CKpColor::get_Green(unsigned char* v) { if (!v) return E_POINTER; *v = getg(); return S_OK; }
HRESULT CKpColor::put_Green(unsigned char v) { setg(v); return S_OK; }
HRESULT CKpColor::get_Blue(unsigned char* v) { if (!v) return E_POINTER; *v = getb(); return S_OK; }
HRESULT CKpColor::put_Blue(unsigned char v) { setb(v); return S_OK; }
HRESULT CKpColor::get_Alpha(unsigned char* v) { if (!v) return E_POINTER; *v = geta(); return S_OK; }
HRESULT CKpColor::put_Alpha(unsigned char v) { seta(v); return S_OK; }

HRESULT CKpColor::valueToXml(const kp::xml::Element& e) {
    // Alpha comes first, and valueFromXml relies on that order. The RGB colour uses the same
    // attribute name without alpha, so the lists are not interchangeable: 255,10,20,30 read there
    // would give red 255, green 10, blue 20.
    SetAttrIntList(e, QStringLiteral("COLOR"), {geta(), getr(), getg(), getb()});
    return S_OK;
}

HRESULT CKpColor::valueFromXml(const kp::xml::Element& e) {
    QList<int32_t> v;
    // The components are set together or not at all, so a short list does not leave a half-changed
    // colour.
    if (readColorList(e, 4, v)) {
        seta(v[0]);
        setr(v[1]);
        setg(v[2]);
        setb(v[3]);
    }
    return S_OK;
}

// An object without IKpColor counts as different. As E_FAIL is the answer for that case too, the
// return code alone cannot tell it from equality. The flag pointer may be null.
HRESULT CKpColor::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    auto o = kp::query<IKpColor>(other);
    if (!o) {
        if (equal) *equal = VARIANT_FALSE;
        return E_FAIL;
    }
    unsigned char r = 0, g = 0, b = 0, a = 0;
    o->get_Red(&r);
    o->get_Green(&g);
    o->get_Blue(&b);
    o->get_Alpha(&a);
    const bool same = a == geta() && r == getr() && g == getg() && b == getb();
    if (equal) *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    // Equal colours answer E_FAIL, different ones S_OK; callers read the flag.
    return same ? E_FAIL : S_OK;
}

// Sets *copy to null before creating anything, so a failed creation leaves the caller with null
// and not an old pointer. The other clone methods that make a copy keep the same order.
HRESULT CKpColor::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpColor* c = nullptr;
    HRESULT hr = CKpColor::createObject(&c);
    if (FAILED(hr)) return hr;
    c->seta(geta());
    c->setr(getr());
    c->setg(getg());
    c->setb(getb());
    return handOut(c, copy);
}

// ---- CKpRGBColor -------------------------------------------------------------

CKpRGBColor::CKpRGBColor() { initObject(); }

HRESULT CKpRGBColor::get_Red(unsigned char* v) { if (!v) return E_POINTER; *v = getr(); return S_OK; }
HRESULT CKpRGBColor::put_Red(unsigned char v) { setr(v); return S_OK; }
HRESULT CKpRGBColor::get_Green(unsigned char* v) { if (!v) return E_POINTER; *v = getg(); return S_OK; }
HRESULT CKpRGBColor::put_Green(unsigned char v) { setg(v); return S_OK; }
HRESULT CKpRGBColor::get_Blue(unsigned char* v) { if (!v) return E_POINTER; *v = getb(); return S_OK; }
HRESULT CKpRGBColor::put_Blue(unsigned char v) { setb(v); return S_OK; }

HRESULT CKpRGBColor::valueToXml(const kp::xml::Element& e) {
    // Three numbers, red first; valueFromXml asks for at least three and reads them in this order.
    SetAttrIntList(e, QStringLiteral("COLOR"), {getr(), getg(), getb()});
    return S_OK;
}

HRESULT CKpRGBColor::valueFromXml(const kp::xml::Element& e) {
    QList<int32_t> v;
    if (readColorList(e, 3, v)) {
        setr(v[0]);
        setg(v[1]);
        setb(v[2]);
    }
    return S_OK;
}

HRESULT CKpRGBColor::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    auto o = kp::query<IKpRGBColor>(other);
    // The flag is cleared before the interface test, so a foreign object reads as different
    // without a separate branch.
    if (equal) *equal = VARIANT_FALSE;
    if (!o) return E_FAIL;
    unsigned char r = 0, g = 0, b = 0;
    o->get_Red(&r);
    o->get_Green(&g);
    o->get_Blue(&b);
    if (equal) *equal = r == getr() && g == getg() && b == getb() ? VARIANT_TRUE : VARIANT_FALSE;
    // E_FAIL is returned on every path here, equal or not, so the result is carried by the flag
    // alone.
    return E_FAIL;
}

HRESULT CKpRGBColor::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpRGBColor* c = nullptr;
    HRESULT hr = CKpRGBColor::createObject(&c);
    if (FAILED(hr)) return hr;
    c->setr(getr());
    c->setg(getg());
    c->setb(getb());
    return handOut(c, copy);
}

// ---- CKpPoint, CKpSize ---------------------------------------------------------

CKpPoint::CKpPoint() { initObject(); }

HRESULT CKpPoint::get_X(float* v) { if (!v) return E_POINTER; *v = float(getx()); return S_OK; }
// The fraction is lost on storing: 2.9 becomes 2 and -2.9 becomes -2, and the getter then gives
// 2.0 or -2.0.
HRESULT CKpPoint::put_X(float v) { setx(kp::art::truncToInt(v)); return S_OK; }
HRESULT CKpPoint::get_Y(float* v) { if (!v) return E_POINTER; *v = float(gety()); return S_OK; }
HRESULT CKpPoint::put_Y(float v) { sety(kp::art::truncToInt(v)); return S_OK; }

namespace {
// Shared by the point and the size, whose interfaces both offer X and Y. Going through Itf keeps
// the template independent of the value class, which names its fields differently in the two
// objects.
template <class Obj, class Itf>
HRESULT xyToXml(Obj* o, const kp::xml::Element& e) {
    float x = 0, y = 0;
    static_cast<Itf*>(o)->get_X(&x);
    static_cast<Itf*>(o)->get_Y(&y);
    // The default of 0 is named here and in xyFromXml; the two must change together, or a value
    // equal to the default may not read back.
    SetAttrFloat(e, QStringLiteral("X"), x, 0.0f);
    SetAttrFloat(e, QStringLiteral("Y"), y, 0.0f);
    return S_OK;
}
template <class Obj, class Itf>
HRESULT xyFromXml(Obj* o, const kp::xml::Element& e) {
    // Loading goes through the setters, so a fraction in the XML is truncated like any other
    // input.
    static_cast<Itf*>(o)->put_X(GetAttrFloat(e, QStringLiteral("X"), 0.0f));
    static_cast<Itf*>(o)->put_Y(GetAttrFloat(e, QStringLiteral("Y"), 0.0f));
    return S_OK;
}
// Works like the RGB comparison: the flag holds the answer and the return value is E_FAIL
// throughout. Both sides are read as floats through the same getters, so they are rounded alike
// before near compares them.
template <class Obj, class Itf>
HRESULT xyIsEqual(Obj* self, IUnknown* other, VARIANT_BOOL* equal) {
    auto o = kp::query<Itf>(other);
    if (equal) *equal = VARIANT_FALSE;
    if (!o) return E_FAIL;
    float ox = 0, oy = 0, x = 0, y = 0;
    o->get_X(&ox);
    o->get_Y(&oy);
    static_cast<Itf*>(self)->get_X(&x);
    static_cast<Itf*>(self)->get_Y(&y);
    if (equal) *equal = near(x, ox) && near(y, oy) ? VARIANT_TRUE : VARIANT_FALSE;
    return E_FAIL;
}
} // namespace

HRESULT CKpPoint::valueToXml(const kp::xml::Element& e) { return xyToXml<CKpPoint, IKpPoint>(this, e); }
HRESULT CKpPoint::valueFromXml(const kp::xml::Element& e) { return xyFromXml<CKpPoint, IKpPoint>(this, e); }
HRESULT CKpPoint::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    return xyIsEqual<CKpPoint, IKpPoint>(this, other, equal);
}

HRESULT CKpPoint::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpPoint* c = nullptr;
    HRESULT hr = CKpPoint::createObject(&c);
    if (FAILED(hr)) return hr;
    // Copies the stored integers themselves, not the float properties, because a float cannot hold
    // every integer above 16777216 exactly.
    c->setx(getx());
    c->sety(gety());
    return handOut(c, copy);
}

CKpSize::CKpSize() { initObject(); }

// The X and Y of the interface are the width-like cx and height-like cy of the value class; the
// conversions are those of the point.
HRESULT CKpSize::get_X(float* v) { if (!v) return E_POINTER; *v = float(getcx()); return S_OK; }
HRESULT CKpSize::put_X(float v) { setcx(kp::art::truncToInt(v)); return S_OK; }
HRESULT CKpSize::get_Y(float* v) { if (!v) return E_POINTER; *v = float(getcy()); return S_OK; }
HRESULT CKpSize::put_Y(float v) { setcy(kp::art::truncToInt(v)); return S_OK; }

HRESULT CKpSize::valueToXml(const kp::xml::Element& e) { return xyToXml<CKpSize, IKpSize>(this, e); }
HRESULT CKpSize::valueFromXml(const kp::xml::Element& e) { return xyFromXml<CKpSize, IKpSize>(this, e); }
HRESULT CKpSize::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    return xyIsEqual<CKpSize, IKpSize>(this, other, equal);
}

HRESULT CKpSize::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpSize* c = nullptr;
    HRESULT hr = CKpSize::createObject(&c);
    if (FAILED(hr)) return hr;
    // Taken from the value class directly, for the same exactness as in the point.
    c->setcx(getcx());
    c->setcy(getcy());
    return handOut(c, copy);
}

// ---- CKpRect -------------------------------------------------------------------

HRESULT CKpRect::get_Left(float* v) { if (!v) return E_POINTER; *v = m_left; return S_OK; }
// The edges are stored as given: no truncation, and no check that left stays below right or top
// below bottom.
HRESULT CKpRect::put_Left(float v) { m_left = v; return S_OK; }
HRESULT CKpRect::get_Top(float* v) { if (!v) return E_POINTER; *v = m_top; return S_OK; }
HRESULT CKpRect::put_Top(float v) { m_top = v; return S_OK; }
HRESULT CKpRect::get_Right(float* v) { if (!v) return E_POINTER; *v = m_right; return S_OK; }
HRESULT CKpRect::put_Right(float v) { m_right = v; return S_OK; }
HRESULT CKpRect::get_Bottom(float* v) { if (!v) return E_POINTER; *v = m_bottom; return S_OK; }
HRESULT CKpRect::put_Bottom(float v) { m_bottom = v; return S_OK; }

HRESULT CKpRect::valueToXml(const kp::xml::Element& e) {
    SetAttrFloat(e, QStringLiteral("L"), m_left, 0.0f);
    SetAttrFloat(e, QStringLiteral("R"), m_right, 0.0f);
    SetAttrFloat(e, QStringLiteral("T"), m_top, 0.0f);
    // Written without a default because the reader keeps the old bottom when "B" is absent. Were a
    // bottom of 0 left out, a fresh rectangle, which starts at 10, would read back as 10.
    e.setAttributeFloat(QStringLiteral("B"), m_bottom);
    return S_OK;
}

HRESULT CKpRect::valueFromXml(const kp::xml::Element& e) {
    // An absent "L", "R" or "T" resets that edge to 0, not to the initial value. A fresh rectangle
    // loaded from an element with only R = 20 becomes left 0, top 0, right 20, bottom 10.
    m_left = GetAttrFloat(e, QStringLiteral("L"), 0.0f);
    m_right = GetAttrFloat(e, QStringLiteral("R"), 0.0f);
    m_top = GetAttrFloat(e, QStringLiteral("T"), 0.0f);
    if (e.hasAttribute(QStringLiteral("B"))) m_bottom = GetAttrFloat(e, QStringLiteral("B"), 0.0f);
    return S_OK;
}

HRESULT CKpRect::valueIsEqual(IUnknown* other, VARIANT_BOOL* equal) {
    auto o = kp::query<IKpRect>(other);
    if (equal) *equal = VARIANT_FALSE;
    if (!o) return E_FAIL;
    float l = 0, t = 0, r = 0, b = 0;
    o->get_Left(&l);
    o->get_Top(&t);
    o->get_Right(&r);
    o->get_Bottom(&b);
    // All four edges must be near; a small difference in each is not added up.
    const bool same = near(l, m_left) && near(r, m_right) && near(t, m_top) && near(b, m_bottom);
    if (equal) *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return E_FAIL;
}

HRESULT CKpRect::valueClone(IUnknown** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpRect* c = nullptr;
    HRESULT hr = CKpRect::createObject(&c);
    if (FAILED(hr)) return hr;
    // The members are reached directly, as both objects are of this class, so the edges are copied
    // without passing through the properties.
    c->m_left = m_left;
    c->m_top = m_top;
    c->m_right = m_right;
    c->m_bottom = m_bottom;
    return handOut(c, copy);
}

// ---- CKpFont -------------------------------------------------------------------

CKpFont::CKpFont() { initObject(); }

HRESULT CKpFont::valueToXml(const kp::xml::Element&) { return E_FAIL; }
HRESULT CKpFont::valueFromXml(const kp::xml::Element&) { return E_FAIL; }
// The flag is left as it was, so a caller must set it beforehand if it reads it after the failure.
HRESULT CKpFont::valueIsEqual(IUnknown*, VARIANT_BOOL*) { return E_FAIL; }
// Unlike the other clone methods, this one does not set the output pointer to null; the caller has
// to go by the return code.
HRESULT CKpFont::valueClone(IUnknown**) { return E_FAIL; }

// ---- object map ------------------------------------------------------------------

const kp::ObjectMap& vectrel::objects() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the server exports, which are given this function. C++ guarantees that threads
    // calling at the same time build it once.
    static const kp::ObjectMap map(u"Vectrel", {
        kp::classEntry<CKpColor>(CLSID_KpColor, u"KpColor", false),
        kp::classEntry<CKpRGBColor>(CLSID_KpRGBColor, u"KpRGBColor", false),
        kp::classEntry<CKpPoint>(CLSID_KpPoint, u"KpPoint", false),
        kp::classEntry<CKpSize>(CLSID_KpSize, u"KpSize", false),
        kp::classEntry<CKpRect>(CLSID_KpRect, u"KpRect", false),
        kp::classEntry<CKpFont>(CLSID_KpFont, u"KpFont", false),
    });
    return map;
}
