// The solids' elements: the members each class stores, their writing and
// reading, and the conversions of the elements older documents stored the
// same solids under.
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <cmath>

namespace kp::solids {

// A null element is left alone. The names come from the class's StoredForm and ReadSolidMembers
// walks the same lists, so a member added to a form is both written and read without a change in
// either function.
void WriteSolidMembers(const kp::xml::Document& document, const kp::xml::Element& element, SaveFileOption,
                       const SolidStoredForm& form) {
    if (element.isNull()) return;
    for (const SolidStoredForm::Colour& c : form.colours)
        kp::plane::WriteColorChild(document, element, c.name, c.value);
    for (const SolidStoredForm::Point& p : form.points)
        kp::plane::WritePointChild(document, element, p.name, p.value);
    // The -1 here and the 0.5 of the ratio below are the numbers ReadSolidMembers falls back on;
    // change them only on both sides together.
    for (const SolidStoredForm::Int& i : form.ints)
        KpHelperXml::SetAttrInt(element, i.name, *i.field, -1);
    if (form.ratio) KpHelperXml::SetAttrDouble(element, "ArtObj_Scale", *form.ratio, 0.5);
}

// The form is const, yet reading changes the solid: its ints and its ratio are pointers into the
// solid's own fields.
void ReadSolidMembers(const kp::xml::Document& document, const kp::xml::Element& element, LoadFileOption,
                      const SolidStoredForm& form) {
    if (element.isNull()) return;
    for (const SolidStoredForm::Colour& c : form.colours)
        kp::plane::ReadColorChild(document, element, c.name, c.value);
    for (const SolidStoredForm::Point& p : form.points)
        kp::plane::ReadPointChild(document, element, p.name, p.value);
    // Each listed int is overwritten, whatever the solid held before; -1 is passed as the
    // fallback, not the field's current value.
    for (const SolidStoredForm::Int& i : form.ints)
        *i.field = kp::plane::ReadInt(element, i.name, -1);
    if (form.ratio) {
        double ratio = KpHelperXml::GetAttrDouble(element, "ArtObj_Scale", 0.5);
        // An infinity or a NaN would spread into whatever is computed from the ratio, so the field
        // only ever receives a finite number here.
        if (!std::isfinite(ratio)) {
            qCWarning(kp::numerion::mathLog) << "solid ratio that is no number; 0.5 is taken";
            ratio = 0.5;
        }
        *form.ratio = ratio;
    }
}

// Styles 0 to 3 pass unchanged and everything else becomes 3: both -1 and 4 give 3.
int32_t OlderLineMode(int32_t dashStyle) { return dashStyle >= 0 && dashStyle <= 3 ? dashStyle : 3; }

namespace {

// The point lists of an older element, mapped by the item matrix.
struct OlderPoints {
    QList<QPointF> adjusters, help, origin;
};

QPointF Mid(const QPointF& a, const QPointF& b) { return (a + b) / 2.0; }
double D(const QPointF& a, const QPointF& b) { return KpHelperGeometry::Distance(a, b); }
// The distance of r from the line through p and q.
double DLine(const QPointF& r, const QPointF& p, const QPointF& q) { return KpHelperGeometry::PointLineDistance(p, q, r); }
// Where the segments pq and rs cross; (0, 0) when they do not.
QPointF Crossing(const QPointF& p, const QPointF& q, const QPointF& r, const QPointF& s) {
    QPointF c;
    if (!KpHelperGeometry::SegmentIntersection(p, q, r, s, &c)) return QPointF(0, 0);
    return c;
}
// Truncated toward zero. The distances come from float sines and roots and
// fall a hair short of whole values (20 as 19.99998): a thousandth is added
// first so that such a value keeps its whole part.
int32_t I(double v) { return kp::plane::TruncClamp(v + (v < 0 ? -1e-3 : 1e-3)); }
// The side of a base drawn as the polygon of `help`: the edge ending at
// point k = n/2 rounded up.
double Side(const QList<QPointF>& help) {
    // Two points give k = 1 and the edge 0-1, four give k = 2 and the edge 1-2, five give k = 3
    // and the edge 2-3. At least two points are needed, since with one help[1] would lie past the
    // end; the rows that call this ask for two.
    const qsizetype k = (help.size() + 1) / 2;
    return D(help[k - 1], help[k]);
}

using Plan = OlderSolidPlan;
// One older element name with the points it needs and the function that turns them into a plan. A
// count of 0 means the attribute is not read at all, so the plan must not touch that list.
struct OlderRow {
    const char16_t* name;
    // Points the row reads from "Adjusters", "AdjustersHelp" and "ptOrigin".
    qsizetype adjusters, help, origin;
    // Indexes its lists without checks and relies on PlanOlderSolid having compared their sizes
    // with the counts above. A plan that reads a further point needs its count raised as well.
    void (*plan)(const OlderPoints& p, Plan& out);
};

const OlderRow kOlderRows[] = {
    {u"KpThreeDCylinder", 5, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         // The diagonals 0-2 and 1-3 meet in the centre of the outline. With corners (0,0),
         // (0,40), (30,40), (30,0) that is (15,20).
         const QPointF c = Crossing(P[0], P[2], P[1], P[3]);
         // Half the height below the centre, as y grows downward: the corners above give (15,40),
         // the middle of the lower edge, with radius 15 and height 40. The rotation centre stays
         // at c, so the two points differ here.
         p.reference = QPointF(c.x(), c.y() + D(P[0], P[1]) / 2);
         p.puts = {{u"a", I(D(P[0], P[3]) / 2), false}, {u"h", I(D(P[0], P[1])), false},
                   {u"b", I(DLine(P[4], P[0], P[3])), true}};
         p.rotated = true, p.centre = c;
     }},
    {u"KpThreeDTaper", 4, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         // Points 0 and 2 are the ends of the base, so their midpoint is the base centre, and the
         // height and b are measured as distances from the line through them.
         p.reference = Mid(P[0], P[2]);
         p.puts = {{u"a", I(D(P[0], P[2]) / 2), false}, {u"h", I(DLine(P[1], P[0], P[2])), false},
                   {u"b", I(DLine(P[3], P[0], P[2])), true}};
         p.rotated = true, p.centre = p.reference;
     }},
    {u"KpThreeDFrustumTaper", 5, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         p.reference = Mid(P[0], P[3]);
         // Edge 1-2 is the upper surface and edge 0-3 the lower one; each is a diameter and is
         // halved to a radius.
         p.puts = {{u"a0", I(D(P[1], P[2]) / 2), false}, {u"b0", I(D(P[0], P[3]) / 2), false},
                   {u"h", I(DLine(P[1], P[0], P[3])), false}, {u"a1", I(DLine(P[4], P[0], P[3])), true}};
         p.rotated = true, p.centre = p.reference;
     }},
    {u"KpThreeDPyramid", 0, 2, 1,
     [](const OlderPoints& o, Plan& p) {
         const QPointF O = o.origin[0];
         // The base has one side length, which serves as both a and b.
         const int32_t side = I(Side(o.help));
         p.reference = O;
         p.puts = {{u"a", side, false}, {u"b", side, false}, {u"h", I(D(o.help.last(), O)), false}};
         p.rotated = true, p.centre = O;
     }},
    {u"KpThreeDCuboid", 0, 8, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& H = o.help;
         const QPointF c = Crossing(H[0], H[2], H[1], H[3]);
         p.reference = c;
         // The distance from corner 0 to corner 4 counts double for the depth: 20 between them
         // gives b = 40. The angle is not measured but set to -45.
         p.puts = {{u"a", I(D(H[0], H[3])), false}, {u"b", I(2 * D(H[0], H[4])), false},
                   {u"h", I(D(H[0], H[1])), false}, {u"angle", -45, false}};
         p.rotated = true, p.centre = c;
     }},
    {u"KpThreeDPrism", 2, 2, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         const int32_t side = I(Side(o.help));
         p.reference = P[0];
         p.puts = {{u"a", side, false}, {u"b", side, false}, {u"h", I(D(P[0], P[1])), false}};
         p.rotated = true, p.centre = P[0];
     }},
    {u"KpThreeDSquare", 4, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         const QPointF c = Crossing(P[0], P[2], P[1], P[3]);
         p.reference = c;
         // A single edge is enough, as this plan puts no b and no h; the angle is fixed as for the
         // cuboid.
         p.puts = {{u"a", I(D(P[0], P[3])), false}, {u"angle", -45, false}};
         p.rotated = true, p.centre = c;
     }},
    {u"KpThreeDFrustumPyramid", 0, 2, 2,
     [](const OlderPoints& o, Plan& p) {
         const int32_t side = I(Side(o.help));
         p.reference = o.origin[0];
         // The height is the distance between the two origin points, and the first of them is also
         // the reference and the rotation centre. No ratio of the two surfaces is put.
         p.puts = {{u"a", side, false}, {u"b", side, false}, {u"h", I(D(o.origin[0], o.origin[1])), false}};
         p.rotated = true, p.centre = o.origin[0];
     }},
    {u"KpThreeDSphere", 2, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         p.reference = Mid(P[0], P[1]);
         // The two points span a diameter, and b becomes a third of the radius: 60 apart gives r =
         // 30 and b = 10. Neither this plan nor the next sets rotated or centre, which keep the
         // values of a fresh plan.
         p.puts = {{u"r", I(D(P[0], P[1]) / 2), false}, {u"b", I(D(P[0], P[1]) / 6), false}};
     }},
    {u"KpThreeDCrossPlanes", 6, 0, 0,
     [](const OlderPoints& o, Plan& p) {
         const auto& P = o.adjusters;
         p.reference = P[0];
         // Here the points themselves are handed over, not distances measured between them.
         p.points = {{u"h", P[3]}, {u"a", P[1]}, {u"b", P[5]}};
     }},
};

} // namespace

// Finds the row by name, reads and maps the lists it needs, then lets the row fill the plan. On
// each false return *plan is untouched, so the caller can keep the solid's creation values.
bool PlanOlderSolid(QStringView name, const kp::xml::Element& element, const QTransform& matrix, OlderSolidPlan* plan) {
    if (!plan) return false;
    const OlderRow* row = nullptr;
    for (const OlderRow& r : kOlderRows)
        if (name == QStringView(r.name)) row = &r;
    if (!row) {
        qCWarning(kp::numerion::mathLog) << "no solid is converted from an element named" << name;
        return false;
    }
    OlderPoints points;
    // Ties each attribute to the list it fills and to the count the row asks for, so that one loop
    // can check all three.
    const struct {
        const char* attribute;
        QList<QPointF>* list;
        qsizetype needed;
    } lists[] = {{"Adjusters", &points.adjusters, row->adjusters},
                 {"AdjustersHelp", &points.help, row->help},
                 {"ptOrigin", &points.origin, row->origin}};
    for (const auto& l : lists) {
        if (l.needed == 0) continue;
        KpHelperXml::GetAttrPointList(element, l.attribute, *l.list);
        // Guards the unchecked indexing in the plans. More points than needed are accepted, and
        // Side and the pyramid's height do depend on the full length of the list.
        if (l.list->size() < l.needed) {
            qCWarning(kp::numerion::mathLog) << "older solid" << name << "holds" << l.list->size() << "points in"
                                             << l.attribute << "where" << l.needed
                                             << "are read; it keeps its creation values";
            return false;
        }
        // The points are mapped before anything is measured, so a scale in the matrix goes into
        // the lengths: under a scale of 2 an edge of 10 is planned as 20. The whole list is
        // tested, not just the points needed.
        for (QPointF& p : *l.list) {
            p = matrix.map(p);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                qCWarning(kp::numerion::mathLog) << "older solid" << name << "with points that are no numbers; it"
                                                 << "keeps its creation values";
                return false;
            }
        }
    }
    *plan = OlderSolidPlan{};
    // The plan was reset just before, so nothing from an earlier use remains in members this row
    // does not set.
    row->plan(points, *plan);
    return true;
}

} // namespace kp::solids

// --- the members each class stores ------------------------------------------------------------
namespace {
using Form = kp::solids::SolidStoredForm;
constexpr const char* kColourNames[6] = {"ArtObj_Color0", "ArtObj_Color1", "ArtObj_Color2",
                                         "ArtObj_Color3", "ArtObj_Color4", "ArtObj_Color5"};
// The first fill has no digit here, while RoundFaceForm names its first fill ArtObj_Fill0. Stored
// documents carry these names, so the two must not be unified.
constexpr const char* kFillNames[6] = {"ArtObj_Fill", "ArtObj_Fill1", "ArtObj_Fill2",
                                       "ArtObj_Fill3", "ArtObj_Fill4", "ArtObj_Fill5"};

void addInts(Form& f, std::initializer_list<Form::Int> ints) {
    for (const Form::Int& i : ints)
        f.ints.append(i);
}
// Cylinder, cone, frustum of a cone: two colours and two fills, then the
// dimensions the caller appends.
template <class Core>
Form TwoFaceForm(Core& s) {
    // The int entries hold addresses inside s, so a form must not be used after its solid is gone.
    Form f;
    f.colours = {{"ArtObj_Color0", s.m_color}, {"ArtObj_Color1", s.m_color1}};
    f.ints = {{"ArtObj_Width", &s.m_width}, {"ArtObj_Mode", &s.m_mode}, {"ArtObj_Fill", &s.m_isFill},
              {"ArtObj_Fill1", &s.m_isfill1}};
    return f;
}
// Sphere, half sphere, planes: c1 / fill1 and c2 / fill2 as index 0 and 1.
Form RoundFaceForm(kp::solids::KpRoundSolid& s) {
    Form f;
    f.colours = {{"ArtObj_Color0", s.m_c1}, {"ArtObj_Color1", s.m_c2}};
    f.ints = {{"ArtObj_Width", &s.m_width}, {"ArtObj_Mode", &s.m_mode}, {"ArtObj_Fill0", &s.m_fill1},
              {"ArtObj_Fill1", &s.m_fill2}};
    return f;
}
// Prism, cube, frustum of a prism: six colours and six fills.
Form BoxForm(kp::solids::KpStraightSolid& s) {
    Form f;
    for (int i = 0; i < 6; ++i)
        f.colours.append({kColourNames[i], s.m_color[i]});
    f.ints = {{"ArtObj_Width", &s.m_width}, {"ArtObj_Mode", &s.m_mode}};
    for (int i = 0; i < 6; ++i)
        f.ints.append({kFillNames[i], &s.m_fill[i]});
    return f;
}
} // namespace

Form CKpMath3DColumn::StoredForm() {
    Form f = TwoFaceForm(core());
    // Mw, Mh and Mz carry the radius, the visual angle and the height; the cone below uses the
    // same three names.
    addInts(f, {{"ArtObj_Mw", &core().m_a}, {"ArtObj_Mh", &core().m_b}, {"ArtObj_Mz", &core().m_h}});
    return f;
}
Form CKpMath3DCone::StoredForm() {
    Form f = TwoFaceForm(core());
    addInts(f, {{"ArtObj_Mw", &core().m_a}, {"ArtObj_Mh", &core().m_b}, {"ArtObj_Mz", &core().m_h}});
    return f;
}
Form CKpMath3DFrustumofCone::StoredForm() {
    Form f = TwoFaceForm(core());
    // Both radii are widths here, Mw for the upper and Mw1 for the lower surface, which leaves Mh
    // for the visual angle.
    addInts(f, {{"ArtObj_Mw", &core().m_a0},
                   {"ArtObj_Mw1", &core().m_b0},
                   {"ArtObj_Mh", &core().m_a1},
                   {"ArtObj_Mz", &core().m_h}});
    return f;
}
Form CKpMath3DPyramid::StoredForm() {
    auto& s = core();
    Form f;
    // One colour and one fill stand for the whole pyramid, and the colour's name has no digit,
    // unlike those of BoxForm.
    f.colours = {{"ArtObj_Color", s.m_color[0]}};
    f.ints = {{"ArtObj_Width", &s.m_width}, {"ArtObj_Mode", &s.m_mode}, {"ArtObj_Fill", &s.m_fill[0]},
              {"ArtObj_Mw", &s.m_mw},       {"ArtObj_Mh", &s.m_mh},     {"ArtObj_Mz", &s.m_mz},
              {"ArtObj_Angle", &s.m_angle}};
    return f;
}
Form CKpMath3DPrism::StoredForm() {
    Form f = BoxForm(core());
    addInts(f, {{"ArtObj_Mw", &core().m_mw},
                   {"ArtObj_Mh", &core().m_mh},
                   {"ArtObj_Mz", &core().m_mz},
                   {"ArtObj_Angle", &core().m_angle}});
    return f;
}
Form CKpMath3DCube::StoredForm() {
    Form f = BoxForm(core());
    // One edge length describes the cube, so neither Mh nor Mz is stored.
    addInts(f, {{"ArtObj_Mw", &core().m_mw}, {"ArtObj_Angle", &core().m_angle}});
    return f;
}
Form CKpMath3DFrustumofPrism::StoredForm() {
    Form f = BoxForm(core());
    addInts(f, {{"ArtObj_Mw", &core().m_mw},
                   {"ArtObj_Mh", &core().m_mh},
                   {"ArtObj_Mz", &core().m_mz},
                   {"ArtObj_Angle", &core().m_angle}});
    // Setting this pointer is what makes ArtObj_Scale be written and read; the other forms leave
    // it unset.
    f.ratio = &core().m_scale;
    return f;
}
Form CKpMath3DSphere::StoredForm() {
    Form f = RoundFaceForm(core());
    addInts(f, {{"ArtObj_Mr", &core().m_r}, {"ArtObj_Mb", &core().m_b}});
    return f;
}
Form CKpMath3DHalfSphere::StoredForm() {
    Form f = RoundFaceForm(core());
    // Mh is the height here, while in the cylinder and the cone the height is Mz.
    addInts(f, {{"ArtObj_Mr", &core().m_r}, {"ArtObj_Mb", &core().m_b}, {"ArtObj_Mh", &core().m_h}});
    return f;
}
Form CKpMath3DIntersectantPlane::StoredForm() {
    Form f = RoundFaceForm(core());
    // Three points take the place of the dimensions, so nothing is added to the ints of
    // RoundFaceForm.
    f.points = {{"ArtObj_PointA", core().m_pa}, {"ArtObj_PointB", core().m_pb}, {"ArtObj_PointH", core().m_ph}};
    return f;
}
