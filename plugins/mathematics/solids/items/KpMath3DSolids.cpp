/*
 * Describes ten solids as tables of properties and answers questions about them by type name and
 * dispid. The first half holds the tables and the lookups, captions, categories and line style
 * lists drawn from them. The second half gives each class its accessors, which turn a dispid into
 * a pointer to a member, or into the handle move that would bring a value about. The two halves
 * are tied only by the numbers: a dispid moved in a table has to be moved in that class's
 * accessors too, and the compiler does not notice when it is not.
 */
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"

#include "interfaces/IKpApplication.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/shell/KpMathElementProxy.h"

#include <cstdlib>

// The solids' constructors: where they are compiled the kinds register.
CKpMath3DColumn::CKpMath3DColumn() = default;
CKpMath3DCone::CKpMath3DCone() = default;
CKpMath3DFrustumofCone::CKpMath3DFrustumofCone() = default;
CKpMath3DPyramid::CKpMath3DPyramid() = default;
CKpMath3DPrism::CKpMath3DPrism() = default;
CKpMath3DCube::CKpMath3DCube() = default;
CKpMath3DFrustumofPrism::CKpMath3DFrustumofPrism() = default;
CKpMath3DSphere::CKpMath3DSphere() = default;
CKpMath3DHalfSphere::CKpMath3DHalfSphere() = default;
CKpMath3DIntersectantPlane::CKpMath3DIntersectantPlane() = default;


namespace kp::solids {

namespace {

using V = SolidValue;
using W = SolidWrite;

// Opens each of the tables, which is why LineField can answer 5201 and 5202 for all the classes.
// The macro ends without a comma, so its user has to write one.
#define KP_LINE_ROWS                                                                                                 \
    {5201, u"linewidth", V::Int, "Width", nullptr, W::Direct, true, false},                                          \
        {5202, u"linemode", V::Int, "Line style", nullptr, W::Direct, false, false}

// Rows marked W::Handle are those HandleOf has a move for; colours and points are marked W::Copy,
// and the remaining ints, flags and ratios W::Direct. A row changed to W::Handle needs a branch in
// HandleOf.
const SolidProperty kCylinder[] = {
    KP_LINE_ROWS,
    {5203, u"a", V::Int, "Radius", nullptr, W::Handle, true, false},
    {5204, u"b", V::Int, "Visual angle", nullptr, W::Handle, true, false},
    {5205, u"h", V::Int, "Height", nullptr, W::Handle, true, false},
    {5206, u"color", V::Colour, "Cylinder's fill color", nullptr, W::Copy, false, false},
    {5207, u"IsFill", V::Flag, "Filled", nullptr, W::Direct, false, false},
    {5208, u"color1", V::Colour, "Fill color of upper surface", nullptr, W::Copy, false, false},
    {5209, u"isfill1", V::Flag, "Filled", nullptr, W::Direct, false, false},
};
// Numbered like the cylinder, so both classes share the accessors of KP_ELLIPSE_SOLID; renumbering
// one table breaks that sharing.
const SolidProperty kCone[] = {
    KP_LINE_ROWS,
    {5203, u"a", V::Int, "Radius", nullptr, W::Handle, true, false},
    {5204, u"b", V::Int, "Visual angle", nullptr, W::Handle, true, false},
    {5205, u"h", V::Int, "Height", nullptr, W::Handle, true, false},
    {5206, u"color", V::Colour, "Fill color", nullptr, W::Copy, false, false},
    {5207, u"IsFill", V::Flag, "Filled", nullptr, W::Direct, false, false},
    {5208, u"color1", V::Colour, "Fill color", nullptr, W::Copy, false, true},
    {5209, u"isfill1", V::Flag, "Filled", nullptr, W::Direct, false, true},
};
// A second radius pushes the later rows up by one against the cylinder: the first colour is 5207
// here and 5206 there.
const SolidProperty kFrustumOfCone[] = {
    KP_LINE_ROWS,
    {5203, u"a0", V::Int, "Radius of upper surface", nullptr, W::Handle, true, false},
    {5204, u"b0", V::Int, "Radius of lower surface", nullptr, W::Handle, true, false},
    {5205, u"a1", V::Int, "Visual angle", nullptr, W::Handle, true, false},
    {5206, u"h", V::Int, "Height", nullptr, W::Handle, true, false},
    {5207, u"color", V::Colour, "Cylinder's fill color", nullptr, W::Copy, false, false},
    {5208, u"IsFill", V::Flag, "Filled", nullptr, W::Direct, false, false},
    {5209, u"color1", V::Colour, "Fill color of upper surface", nullptr, W::Copy, false, false},
    {5210, u"isfill1", V::Flag, "Filled", nullptr, W::Direct, false, false},
};
// Prism and frustum of a prism start with these same rows, which lets one macro, KP_BOX_SOLID,
// supply the accessors of all three classes. Only the height goes through a handle.
#define KP_PYRAMID_ROWS                                                                                              \
    KP_LINE_ROWS, {5203, u"a", V::Int, "Length", nullptr, W::Direct, true, false},                                   \
        {5204, u"b", V::Int, "Width", nullptr, W::Direct, true, false},                                              \
        {5205, u"h", V::Int, "Height", nullptr, W::Handle, true, false},                                             \
        {5206, u"angle", V::Int, "Rotate angle", nullptr, W::Direct, true, false},                                   \
        {5207, u"color", V::Colour, "Fill color", nullptr, W::Copy, false, false},                                   \
        {5208, u"IsFill", V::Flag, "Filled", nullptr, W::Direct, false, false}
// Takes the colour's dispid and the flag's dispid, then the two names. The callers pass
// neighbouring numbers, the colour first, and the accessors count on that alternation.
#define KP_FACE_ROWS(c, f, cn, fn)                                                                                   \
    {c, cn, V::Colour, "Fill color", nullptr, W::Copy, false, true}, {f, fn, V::Flag, "Filled", nullptr, W::Direct, false, true}
// Five further faces take 5209 to 5218 in pairs, so the next free number is 5219, which the
// frustum of a prism uses for its ratio.
#define KP_PRISM_ROWS                                                                                                \
    KP_PYRAMID_ROWS, KP_FACE_ROWS(5209, 5210, u"color1", u"isfill1"), KP_FACE_ROWS(5211, 5212, u"color2", u"isfill2"), \
        KP_FACE_ROWS(5213, 5214, u"color3", u"isfill3"), KP_FACE_ROWS(5215, 5216, u"color4", u"isfill4"),             \
        KP_FACE_ROWS(5217, 5218, u"color5", u"isfill5")
const SolidProperty kPyramid[] = {KP_PYRAMID_ROWS};
const SolidProperty kPrism[] = {KP_PRISM_ROWS};
const SolidProperty kFrustumOfPrism[] = {
    KP_PRISM_ROWS, {5219, u"Scale", V::Ratio, "The ratio of two surfaces", nullptr, W::Direct, true, false}};
// Without width and height rows the numbers after the length fall by two against the prism: the
// angle is 5204 instead of 5206, and the paired faces start at 5207 instead of 5209.
const SolidProperty kCube[] = {
    KP_LINE_ROWS,
    {5203, u"a", V::Int, "Length", nullptr, W::Direct, true, false},
    {5204, u"angle", V::Int, "Rotate angle", nullptr, W::Direct, true, false},
    {5205, u"color", V::Colour, "Fill color", nullptr, W::Copy, false, false},
    {5206, u"IsFill", V::Flag, "Filled", nullptr, W::Direct, false, false},
    KP_FACE_ROWS(5207, 5208, u"color1", u"isfill1"),
    KP_FACE_ROWS(5209, 5210, u"color2", u"isfill2"),
    KP_FACE_ROWS(5211, 5212, u"color3", u"isfill3"),
    KP_FACE_ROWS(5213, 5214, u"color4", u"isfill4"),
    KP_FACE_ROWS(5215, 5216, u"color5", u"isfill5"),
};
// Uses four numbers from first on: 5205 gives c1 5205, fill1 5206, c2 5207 and fill2 5208. The
// digit is kept apart from the caption, and SolidCaption joins them.
#define KP_TWO_FACE_ROWS(first)                                                                                      \
    {first, u"c1", V::Colour, "Color", "1", W::Copy, false, false},                                                  \
        {first + 1, u"fill1", V::Flag, "Filled", "1", W::Direct, false, false},                                      \
        {first + 2, u"c2", V::Colour, "Color", "2", W::Copy, false, false},                                          \
        {first + 3, u"fill2", V::Flag, "Filled", "2", W::Direct, false, false}
const SolidProperty kSphere[] = {
    KP_LINE_ROWS,
    {5203, u"r", V::Int, "Radius", nullptr, W::Handle, true, false},
    {5204, u"b", V::Int, "Section circle radius", nullptr, W::Handle, true, false},
    KP_TWO_FACE_ROWS(5205),
};
// The height sits between r and b, so b is 5205 here but 5204 in the sphere, and the faces start
// one number later.
const SolidProperty kHalfSphere[] = {
    KP_LINE_ROWS,
    {5203, u"r", V::Int, "Radius", nullptr, W::Handle, true, false},
    {5204, u"h", V::Int, "Height", nullptr, W::Handle, true, false},
    {5205, u"b", V::Int, "Section circle radius", nullptr, W::Handle, true, false},
    KP_TWO_FACE_ROWS(5206),
};
// The dimensions are points, so this table has no int rows beyond the line rows, and no handle
// rows.
const SolidProperty kPlanes[] = {
    KP_LINE_ROWS,
    {5203, u"a", V::Point, "Surface position", "1", W::Copy, true, false},
    {5204, u"b", V::Point, "Surface position", "2", W::Copy, true, false},
    {5205, u"h", V::Point, "Height", nullptr, W::Copy, true, false},
    KP_TWO_FACE_ROWS(5206),
};

// The type names are the keys FindSolidClass compares, exactly and with regard to case. Each row
// points at its property table, so a new solid needs a table, a row here and a set of accessors
// below.
const SolidClass kClasses[] = {
    {u"KpMath3DColumn", 39925, 3, false, kCylinder},
    {u"KpMath3DCone", 39923, 3, false, kCone},
    {u"KpMath3DFrustumofCone", 39926, 4, false, kFrustumOfCone},
    {u"KpMath3DPyramid", 39924, 4, false, kPyramid},
    {u"KpMath3DPrism", 39927, 4, false, kPrism},
    {u"KpMath3DCube", 39930, 2, true, kCube},
    {u"KpMath3DFrustumofPrism", 39928, 4, false, kFrustumOfPrism},
    {u"KpMath3DSphere", 39921, 2, true, kSphere},
    {u"KpMath3DHalfSphere", 39922, 3, true, kHalfSphere},
    {u"KpMath3DIntersectantPlane", 39929, 3, false, kPlanes},
};

// The stored texts of the four line styles and the captions the list shows.
const char* const kLineModeTexts[] = {"实心", "长点划", "点", "点划"};
// Index for index the same styles as the stored texts above. LineModeStrings hands the index out
// as the cookie, so the order of both lists is the value of the property.
const char* const kLineModeCaptions[] = {"Solid", "Dash", "Dot", "Dash dot"};

} // namespace

// The span views a static table, so it and pointers into it stay valid for the whole run.
std::span<const SolidClass> SolidClasses() { return kClasses; }

// Returns null for an unknown name, and callers have to test for it.
const SolidClass* FindSolidClass(QStringView typeName) {
    for (const SolidClass& c : kClasses)
        if (typeName == QStringView(c.typeName)) return &c;
    return nullptr;
}

// A linear search, which is enough for tables of at most nineteen rows; null means that the class
// has no such property.
const SolidProperty* FindSolidProperty(const SolidClass& c, DISPID dispid) {
    for (const SolidProperty& p : c.properties)
        if (p.dispid == dispid) return &p;
    return nullptr;
}

QString SolidCaption(const SolidProperty& p) {
    QString caption = QString::fromUtf8(p.caption);
    // The digit follows without a space: "Color" and "1" give "Color1".
    if (p.digit) caption += QString::fromUtf8(p.digit);
    return caption;
}

bool SolidExtendHatch() {
    IKpApplication* app = kp::plane::HostApplication();
    if (!app) return false;
    QString value;
    // Without a host, or with any answer other than S_OK, the option counts as off. Once a text is
    // there, only "0" switches it off.
    if (app->QueryFunFromConf(QStringLiteral("BO_MathMatics_ExtendHatch"), &value) != S_OK) return false;
    return value.compare(QLatin1String("0"), Qt::CaseInsensitive) != 0;
}

// The category is the negated thousands of the dispid: 5201 gives -5. Dispids outside 1000 to
// 11999 fail and leave *category unchanged, while a number inside the range that the class does
// not list still succeeds.
HRESULT SolidCategory(const SolidClass& c, DISPID dispid, PROPCAT* category) {
    if (!category) return E_POINTER;
    if (dispid < 1000 || dispid > 11999) return E_FAIL;
    *category = -(dispid / 1000);
    const SolidProperty* row = FindSolidProperty(c, dispid);
    if (!row || !row->extendHatch) return S_OK;
    IKpApplication* app = kp::plane::HostApplication();
    if (!app) return S_OK;
    QString value;
    const HRESULT hr = app->QueryFunFromConf(QStringLiteral("BO_MathMatics_ExtendHatch"), &value);
    // Only rows with extendHatch set come this far. S_FALSE or the text "0" moves them to category
    // 0; a failing query leaves the category computed above, as does a missing host.
    if (hr == S_FALSE || (hr == S_OK && value.compare(QLatin1String("0"), Qt::CaseInsensitive) == 0)) *category = 0;
    return S_OK;
}

QString LineModeText(int32_t mode) {
    // The check keeps the index inside the four texts; a mode such as -1 gives a null string.
    if (mode < 0 || mode > 3) return {};
    return QString::fromUtf8(kLineModeTexts[mode]);
}

// Fills two parallel lists for the line style, the one property here with a list of choices.
// LineModeValue later turns the chosen cookie back into the value.
HRESULT LineModeStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) {
    if (!strings || !cookies) return E_POINTER;
    if (dispid != 5202) return E_NOTIMPL;
    // Both lists are emptied first, so a caller that passes used ones does not get the entries
    // twice.
    strings->elems.clear();
    cookies->elems.clear();
    for (DWORD i = 0; i < 4; ++i) {
        strings->elems << QString::fromUtf8(kLineModeCaptions[i]);
        cookies->elems << i;
    }
    return S_OK;
}

HRESULT LineModeValue(DWORD cookie, KpVariant* value) {
    if (!value) return E_POINTER;
    // The cookie is unsigned, so one comparison covers the range 0 to 3.
    if (cookie > 3) return E_INVALIDARG;
    *value = KpVariant(int32_t(cookie));
    return S_OK;
}

// Only colours and points are objects. For other properties, and for unknown dispids, the call
// fails with *value already set to null.
HRESULT SolidValueObject(const SolidClass& c, DISPID dispid, IUnknown** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    const SolidProperty* row = FindSolidProperty(c, dispid);
    if (!row || (row->type != SolidValue::Colour && row->type != SolidValue::Point)) return E_FAIL;
    return kp::plane::FreshValue(row->type == SolidValue::Colour ? kp::numerion::kValueColor : kp::numerion::kValuePoint,
                                 value);
}

QString SolidName(uint32_t toolId) { return kp::numerion::MathCaption(int32_t(toolId), kp::numerion::MathCaptionLanguage()); }

} // namespace kp::solids

// --- the fields of each class --------------------------------------------------------------------
namespace {
// The common tail of the IntField chains. Null for any other dispid means that the class has no
// int under that number, so callers must test before they write.
template <class Core>
int32_t* LineField(Core& s, DISPID d) {
    return d == 5201 ? &s.m_width : d == 5202 ? &s.m_mode : nullptr;
}
// The straight solids' faces: colour k at first + 2k, its flag one after.
IColor* FaceColour(kp::solids::KpStraightSolid& s, DISPID d, DISPID first, int faces) {
    const int k = (d - first) / 2;
    return d >= first && (d - first) % 2 == 0 && k < faces ? s.m_color[k] : nullptr;
}
int32_t* FaceFlag(kp::solids::KpStraightSolid& s, DISPID d, DISPID first, int faces) {
    const int k = (d - first - 1) / 2;
    return d > first && (d - first - 1) % 2 == 0 && k < faces ? &s.m_fill[k] : nullptr;
}
} // namespace

// For a kind of value the class does not have at all: every dispid gives null, the same answer the
// other accessors give for a number they do not know.
#define KP_NO_FIELD(Class, Type, Name)                                                                               \
    Type Class::Name(DISPID) { return nullptr; }

// Cylinder and cone: a (handle 0, x), b (handle 1, y, above 5), h (handle 2, y = -h).
#define KP_ELLIPSE_SOLID(Class)                                                                                      \
    int32_t* Class::IntField(DISPID d) {                                                                             \
        auto& s = core();                                                                                            \
        return d == 5203 ? &s.m_a : d == 5204 ? &s.m_b : d == 5205 ? &s.m_h : LineField(s, d);                       \
    }                                                                                                                \
    int32_t* Class::FlagField(DISPID d) { return d == 5207 ? &core().m_isFill : d == 5209 ? &core().m_isfill1 : nullptr; } \
    IColor* Class::ColourField(DISPID d) { return d == 5206 ? core().m_color : d == 5208 ? core().m_color1 : nullptr; } \
    KP_NO_FIELD(Class, IPoint*, PointField)                                                                          \
    KP_NO_FIELD(Class, double*, RatioField)                                                                          \
    Class::HandleMove Class::HandleOf(DISPID d, int32_t v) {                                                         \
        if (d == 5203) return {0, v, 0, v > 0};                                                                      \
        if (d == 5204) return {1, 0, v, v > 5};                                                                      \
        return {2, 0, -v, v > 0};                                                                                    \
    }
// A move names the handle, its x and y, and whether the value is accepted. A radius of 30 gives
// {0, 30, 0, true}; for b, 5 is refused and 6 accepted; a height of 40 gives y = -40, upward from
// the base. The height is also the answer to any other dispid, so HandleOf is to be asked only
// about rows marked W::Handle.
KP_ELLIPSE_SOLID(CKpMath3DColumn)
KP_ELLIPSE_SOLID(CKpMath3DCone)

int32_t* CKpMath3DFrustumofCone::IntField(DISPID d) {
    auto& s = core();
    // The order follows the table: upper radius, lower radius, visual angle, height. The line rows
    // are left to LineField.
    return d == 5203 ? &s.m_a0 : d == 5204 ? &s.m_b0 : d == 5205 ? &s.m_a1 : d == 5206 ? &s.m_h : LineField(s, d);
}
int32_t* CKpMath3DFrustumofCone::FlagField(DISPID d) {
    return d == 5208 ? &core().m_isFill : d == 5210 ? &core().m_isfill1 : nullptr;
}
IColor* CKpMath3DFrustumofCone::ColourField(DISPID d) {
    return d == 5207 ? core().m_color : d == 5209 ? core().m_color1 : nullptr;
}
KP_NO_FIELD(CKpMath3DFrustumofCone, IPoint*, PointField)
KP_NO_FIELD(CKpMath3DFrustumofCone, double*, RatioField)
CKpMath3DFrustumofCone::HandleMove CKpMath3DFrustumofCone::HandleOf(DISPID d, int32_t v) {
    // The two radii lie along x on handles 0 and 1, the visual angle along y on handle 2. The
    // lower radius is accepted from 6 up, the other values from 1 up. As above, the last line
    // answers every remaining dispid.
    if (d == 5203) return {0, v, 0, v > 0};
    if (d == 5204) return {1, v, 0, v > 5};
    if (d == 5205) return {2, 0, v, v > 0};
    return {3, 0, -v, v > 0};
}

// Pyramid, prism and frustum of prism: a, b, h (the height rule), angle, faces.
#define KP_BOX_SOLID(Class, Faces, Ratio)                                                                            \
    int32_t* Class::IntField(DISPID d) {                                                                             \
        auto& s = core();                                                                                            \
        return d == 5203 ? &s.m_mw : d == 5204 ? &s.m_mh : d == 5205 ? &s.m_mz : d == 5206 ? &s.m_angle : LineField(s, d); \
    }                                                                                                                \
    int32_t* Class::FlagField(DISPID d) { return d == 5208 ? &core().m_fill[0] : FaceFlag(core(), d, 5209, Faces); } \
    IColor* Class::ColourField(DISPID d) { return d == 5207 ? core().m_color[0] : FaceColour(core(), d, 5209, Faces); } \
    KP_NO_FIELD(Class, IPoint*, PointField)                                                                          \
    double* Class::RatioField(DISPID d) { return Ratio && d == 5219 ? &core().m_scale : nullptr; }                   \
    Class::HandleMove Class::HandleOf(DISPID, int32_t v) { return {2, 0, -v, v > 0}; }
// Faces is 0 here, so the face lookups always end in null, and Ratio is false, so RatioField does
// too. The expression naming m_scale is compiled all the same, so the core must have that member
// for each class the macro serves.
KP_BOX_SOLID(CKpMath3DPyramid, 0, false)
KP_BOX_SOLID(CKpMath3DPrism, 5, false)
KP_BOX_SOLID(CKpMath3DFrustumofPrism, 5, true)

int32_t* CKpMath3DCube::IntField(DISPID d) {
    auto& s = core();
    // The angle is 5204 here while the prism has its width under that number, so the accessors of
    // KP_BOX_SOLID cannot be used for the cube.
    return d == 5203 ? &s.m_mw : d == 5204 ? &s.m_angle : LineField(s, d);
}
int32_t* CKpMath3DCube::FlagField(DISPID d) { return d == 5206 ? &core().m_fill[0] : FaceFlag(core(), d, 5207, 5); }
IColor* CKpMath3DCube::ColourField(DISPID d) { return d == 5205 ? core().m_color[0] : FaceColour(core(), d, 5207, 5); }
KP_NO_FIELD(CKpMath3DCube, IPoint*, PointField)
KP_NO_FIELD(CKpMath3DCube, double*, RatioField)
CKpMath3DCube::HandleMove CKpMath3DCube::HandleOf(DISPID, int32_t) { return {}; }

// Sphere and half sphere: r, b (and h), two faces from `first`.
int32_t* CKpMath3DSphere::IntField(DISPID d) {
    auto& s = core();
    // These accessors follow kSphere, where KP_TWO_FACE_ROWS starts at 5205: colours at 5205 and
    // 5207, flags at 5206 and 5208.
    return d == 5203 ? &s.m_r : d == 5204 ? &s.m_b : LineField(s, d);
}
int32_t* CKpMath3DSphere::FlagField(DISPID d) { return d == 5206 ? &core().m_fill1 : d == 5208 ? &core().m_fill2 : nullptr; }
IColor* CKpMath3DSphere::ColourField(DISPID d) { return d == 5205 ? core().m_c1 : d == 5207 ? core().m_c2 : nullptr; }
KP_NO_FIELD(CKpMath3DSphere, IPoint*, PointField)
KP_NO_FIELD(CKpMath3DSphere, double*, RatioField)
CKpMath3DSphere::HandleMove CKpMath3DSphere::HandleOf(DISPID d, int32_t v) {
    auto& s = core();
    // The radius must stay above the section circle's b: with b = 10, a radius of 10 is refused
    // and 11 accepted.
    if (d == 5203) return {0, v, 0, v > 0 && v > s.m_b};
    // The other side of the same rule, with a lower bound of its own: at r = 30, b may run from 3
    // to 29.
    return {1, 0, v, v > 2 && v < s.m_r};
}

int32_t* CKpMath3DHalfSphere::IntField(DISPID d) {
    auto& s = core();
    // Follows the order of kHalfSphere, height before b, unlike the sphere.
    return d == 5203 ? &s.m_r : d == 5204 ? &s.m_h : d == 5205 ? &s.m_b : LineField(s, d);
}
int32_t* CKpMath3DHalfSphere::FlagField(DISPID d) {
    return d == 5207 ? &core().m_fill1 : d == 5209 ? &core().m_fill2 : nullptr;
}
IColor* CKpMath3DHalfSphere::ColourField(DISPID d) { return d == 5206 ? core().m_c1 : d == 5208 ? core().m_c2 : nullptr; }
KP_NO_FIELD(CKpMath3DHalfSphere, IPoint*, PointField)
KP_NO_FIELD(CKpMath3DHalfSphere, double*, RatioField)
CKpMath3DHalfSphere::HandleMove CKpMath3DHalfSphere::HandleOf(DISPID d, int32_t v) {
    auto& s = core();
    // Widened to 64 bits because the sums below could overflow in 32 bits, for instance a large
    // value added to h.
    const int64_t r = s.m_r, h = s.m_h, b = s.m_b, value = v;
    // The radius has to exceed both h + b and the size of h, which may be negative. With h = 10
    // and b = 5, 15 is refused and 16 accepted; with h = -10 and b = 5, the second condition
    // decides and 11 is the least.
    if (d == 5203) return {0, 0, -v, value > 0 && value > h + b && value > std::llabs(h)};
    // The height may point either way but must stay inside the radius: at r = 30 it runs from -29
    // to 29.
    if (d == 5204) return {2, 0, -v, std::llabs(value) < r};
    // The handle of b sits above the section, so its y combines both lengths. With r = 30 and h =
    // 10, b = 15 puts it at -25, while b = 20 would reach the radius and is refused.
    const int64_t y = -(h + value);
    const bool taken = value > 0 && h + value < r && y >= INT32_MIN && y <= INT32_MAX;
    // The narrowing to 32 bits happens only after the range test; a refused move carries y = 0, so
    // the flag must be read before the position is used.
    return {1, 0, taken ? int32_t(y) : 0, taken};
}

// Only the line width and the line style are ints here; the positions are reached through
// PointField.
int32_t* CKpMath3DIntersectantPlane::IntField(DISPID d) { return LineField(core(), d); }
int32_t* CKpMath3DIntersectantPlane::FlagField(DISPID d) {
    return d == 5207 ? &core().m_fill1 : d == 5209 ? &core().m_fill2 : nullptr;
}
IColor* CKpMath3DIntersectantPlane::ColourField(DISPID d) {
    return d == 5206 ? core().m_c1 : d == 5208 ? core().m_c2 : nullptr;
}
IPoint* CKpMath3DIntersectantPlane::PointField(DISPID d) {
    // These are the three members StoredForm saves as points. The table marks them W::Copy, so no
    // handle move exists for them and HandleOf returns an empty one.
    return d == 5203 ? core().m_pa : d == 5204 ? core().m_pb : d == 5205 ? core().m_ph : nullptr;
}
KP_NO_FIELD(CKpMath3DIntersectantPlane, double*, RatioField)
CKpMath3DIntersectantPlane::HandleMove CKpMath3DIntersectantPlane::HandleOf(DISPID, int32_t) { return {}; }
