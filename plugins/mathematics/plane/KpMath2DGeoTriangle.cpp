/*
 * Keeps a triangle as three point objects and draws it with its side lengths and angles, measured
 * after the item matrix is applied. Drags come in through setControlEvent, changes of kind, unit
 * or precision through putShaped and ApplyShapeRule; both paths finish by laying the handles over
 * the new vertices. UpdateFillRegions turns the vertices into two shapes, record 0 of
 * m_fillRegions for the outline and record 1 for the surface, and drawObject sets their state and
 * adds the labels. Points and colours are created in initObject and given up in releaseObject, so
 * the other methods rely on initObject having run.
 */
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <cmath>
#include <cstdlib>

using kp::plane::TruncClamp;


namespace {
const char* const kVertexElements[3] = {"ArtObj_Point0", "ArtObj_Point1", "ArtObj_Point2"};
constexpr double kPi = 3.141592653589793;
constexpr double kThird = 1.0471975511965976; // pi / 3
// The vertex each handle sits on: handle 0 the apex, 1 the second base
// vertex, 2 the base vertex.
constexpr int kHandleVertex[3] = {1, 2, 0};
double degrees(double radians) { return radians * 180 / kPi; }
double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
} // namespace

// The type name is set before InitArt runs, so that it is in place for whatever the set-up does
// with it.
CKpMath2DGeoTriangle::CKpMath2DGeoTriangle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Geometric triangle");
    InitArt();
}

// Inside a destructor the virtual call resolves to this class's own releaseObject, so the points
// and colours go while the members still exist.
CKpMath2DGeoTriangle::~CKpMath2DGeoTriangle() { releaseObject(); }

const kp::DispatchTable<CKpMath2DGeoTriangle>& CKpMath2DGeoTriangle::dispatchTable() {
    using T = CKpMath2DGeoTriangle;
    // Built on the first call and shared by all triangles afterwards; the language makes the
    // initialisation of a local static safe when threads meet here. The accessors are bound by
    // member pointer, so a renamed or retyped getter must be changed here too.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispDisplayDistant, u"displaydistant", &T::get_displaydistant, &T::put_displaydistant)
            .property(DispDisplayAngle, u"displayangle", &T::get_displayangle, &T::put_displayangle)
            .property(DispP1, u"p1", &T::get_p1, &T::put_p1)
            .property(DispP2, u"p2", &T::get_p2, &T::put_p2)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispIType, u"itype", &T::get_itype, &T::put_itype)
            .property(DispBUnit, u"bunit", &T::get_bunit, &T::put_bunit)
            .property(DispJUnit, u"junit", &T::get_junit, &T::put_junit)
            .property(DispBPrec, u"bprec", &T::get_bprec, &T::put_bprec)
            .property(DispJPrec, u"jprec", &T::get_jprec, &T::put_jprec)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor);
        return t;
    }();
    return table;
}

// Sets the starting triangle: base from (0, 0) to (240, 0) and apex at (120, -120), above the base
// because y grows downwards. The steps depend on each other: colours must exist before the fill
// records take their pointers, and the vertices and kind must stand before rewriteHandles counts
// and places the handles.
bool CKpMath2DGeoTriangle::initObject() {
    CArtInnerObj::initObject();
    // Only null entries are created, so a repeated call goes on with the points and colours it
    // already has instead of dropping them.
    for (IPoint*& p : m_v)
        if (!p) p = CreatePointValue();
    if (!m_fillColor) m_fillColor = CreateColorValue();
    if (!m_lineColor) m_lineColor = CreateColorValue();
    kp::plane::SetArgb(m_fillColor, 0x8F0000FFu);
    kp::plane::SetArgb(m_lineColor, 0xFF000000u);
    setVertex(0, QPoint(0, 0));
    setVertex(1, QPoint(120, -120));
    setVertex(2, QPoint(240, 0));
    m_lineWidth = 1;
    m_lineMode = 0;
    m_fill = 0;
    m_showSides = m_showAngles = 1;
    m_circleDisplay = 0;
    m_sideUnit = QStringLiteral("cm");
    m_sidePrec = m_anglePrec = 1;
    m_angleUnit = 0;
    m_kind = Arbitrary;
    // The empty Built carries width -1, which differs from the width 1 set above, so the first
    // IsGeometryChanged after this reports a change and the shapes get built.
    m_cache = Built{};
    // Record 0 is the outline and record 1 the surface. UpdateFillRegions, PreparePickRegions,
    // drawObject and the XML methods address them by these indices.
    m_fillRegions.assign(2, FillRegion{});
    InitFillRegions();
    // The line colour lives in the outline's record only.
    m_fillRegions[0].m_color = m_lineColor;
    m_fillRegions[0].m_outlineWidth = m_lineWidth;
    m_fillRegions[1].m_color = m_fillColor;
    m_fillRegions[1].m_outlineWidth = 0;
    m_fillRegions[1].m_conditional = true;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DGeoTriangle::releaseObject() {
    for (IPoint*& p : m_v) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    // The fill records hold the same colour pointers as the two members, so the members are only
    // cleared after the records have been released, not released a second time.
    ReleaseFillData();
    m_fillColor = m_lineColor = nullptr;
}

// The number of draggable handles follows from the kind: an equilateral triangle has one, on
// vertex 1; isosceles and right ones have two, on vertices 1 and 2; an arbitrary one also has the
// third, on vertex 0.
int32_t CKpMath2DGeoTriangle::getControlCount() {
    if (m_kind == Equilateral) return 1;
    if (m_kind == Arbitrary) return 3;
    return 2;
}

// Brings the handle lists in step with the kind and the vertices. Must run after any change to
// either, or the lists keep the length and places of the former triangle.
void CKpMath2DGeoTriangle::rewriteHandles() {
    const qsizetype count = getControlCount();
    // All four lists get the same length, since one handle index addresses each of them; only the
    // control lists are filled below.
    for (QList<int32_t>* list : {&m_controlX, &m_controlY, &m_screenX, &m_screenY})
        if (list->size() != count) list->resize(count, 0);
    for (qsizetype n = 0; n < count; ++n) {
        const QPoint p = vertex(kHandleVertex[n]);
        // Vertices are stored relative to the item's origin, handles with it added: vertex (120,
        // -120) under origin (50, 200) gives a handle at (170, 80). The sum is made in double so
        // that it cannot overflow an int before it is clamped.
        m_controlX[n] = TruncClamp(p.x() + double(m_originX));
        m_controlY[n] = TruncClamp(p.y() + double(m_originY));
    }
}

// Moves the vertex under the handle, then the others as the kind demands. x and y are taken in
// vertex coordinates, without the origin. A handle that matches no case moves nothing but still
// has the handles rewritten, which ItemFromXmlElement makes use of.
void CKpMath2DGeoTriangle::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    // Taken before any vertex moves, so that the cases below compute from the triangle as it was
    // when the drag step began.
    const QPoint v0 = vertex(0), v1 = vertex(1), v2 = vertex(2);
    if (handle == 2 && m_kind >= Arbitrary && m_kind <= Right) {
        setVertex(0, QPoint(x, y));
    } else if (handle == 0 || handle == 1) {
        switch (m_kind) {
        case Arbitrary: setVertex(handle == 0 ? 1 : 2, QPoint(x, y)); break;
        case Equilateral:
            if (handle == 0) {
                setVertex(1, QPoint(x, y));
                // Vertex 2 is vertex 1 turned by 60 degrees about vertex 0
                // (clockwise on the screen); a vertex 1 on vertex 0 gives no
                // direction, and vertex 2 stays.
                const double dx = double(x) - v0.x(), dy = double(y) - v0.y();
                const double e = std::hypot(dx, dy);
                if (e > 0) {
                    // atan covers only the right half plane, hence the half turn for negative dx.
                    // With dx zero the quotient is infinite and atan gives a quarter turn.
                    // Example: vertex 0 at (0, 0), handle dragged to (120, -208): theta is about
                    // -60 degrees, plus 60 gives almost 0, e is about 240.1, and vertex 2 lands on
                    // (240, 0).
                    double theta = std::atan(dy / dx);
                    if (dx < 0) theta += kPi;
                    theta += kThird;
                    setVertex(2, QPoint(TruncClamp(v0.x() + std::trunc(std::cos(theta) * e + 0.5)),
                                        TruncClamp(std::trunc(std::sin(theta) * e + 0.5) + v0.y())));
                }
            }
            break;
        // The base is taken to start at x = 0, so the apex stands at half the x of vertex 2.
        // Dragging the apex to x = 100 puts vertex 2 at x = 200; dragging vertex 2 to x = 241 puts
        // the apex at 120 by integer division. The doubling is done in double to stay clear of int
        // overflow.
        case Isosceles:
            if (handle == 0) {
                setVertex(1, QPoint(x, y));
                setVertex(2, QPoint(TruncClamp(2.0 * x), v2.y()));
            } else {
                setVertex(2, QPoint(x, v2.y()));
                setVertex(1, QPoint(x / 2, v1.y()));
            }
            break;
        // The right angle stays at vertex 0 because vertex 1 may slide only along x = 0 and vertex
        // 2 only along y = 0; the other coordinate of the drag is dropped.
        case Right:
            if (handle == 0) setVertex(1, QPoint(0, y));
            else setVertex(2, QPoint(x, 0));
            break;
        default: break;
        }
    }
    rewriteHandles();
}

// Unlike a drag, this starts from the base: vertex 0 stays, vertex 2 keeps its x, and the apex is
// derived from them. An arbitrary triangle keeps its vertices and only has its handles and bounds
// refreshed.
void CKpMath2DGeoTriangle::ApplyShapeRule() {
    const QPoint v0 = vertex(0), v2 = vertex(2);
    switch (m_kind) {
    // The base is levelled to the height of vertex 0 and the apex set above its middle. With
    // vertices 0 and 2 at x = 0 and 240, L is 240 and the apex comes to x = 120 and y about 207.8
    // above the base. L is an absolute value, so the apex is above the base even when vertex 2
    // lies left of vertex 0.
    case Equilateral: {
        setVertex(2, QPoint(v2.x(), v0.y()));
        const double L = std::fabs(double(v2.x()) - v0.x());
        setVertex(1, QPoint(TruncClamp(std::cos(kPi / 3) * L + std::min(v0.x(), v2.x())),
                            TruncClamp(v0.y() - L * std::sin(kPi / 3))));
        break;
    }
    case Isosceles: {
        setVertex(2, QPoint(v2.x(), v0.y()));
        const int lo = std::min(v0.x(), v2.x()), hi = std::max(v0.x(), v2.x());
        // The difference is taken in 64 bits because two ints far apart can differ by more than an
        // int holds. For x = -100 and 141 the apex gets -100 + 241 / 2 = 20; its height is left
        // alone.
        setVertex(1, QPoint(TruncClamp(double(lo) + double((int64_t(hi) - lo) / 2)), vertex(1).y()));
        break;
    }
    case Right:
        setVertex(1, QPoint(v0.x(), vertex(1).y()));
        setVertex(2, QPoint(v2.x(), v0.y()));
        break;
    default: break;
    }
    rewriteHandles();
    UpdateBoundPoints();
}

// The box of the three vertices, widened by 45 at the left and right and 25 above and below,
// without origin or matrix. The starting triangle gives (-45, -145) to (285, 25).
KpArtRect CKpMath2DGeoTriangle::getMinRect() {
    int l = vertex(0).x(), t = vertex(0).y(), r = l, b = t;
    for (int i = 1; i < 3; ++i) {
        const QPoint p = vertex(i);
        l = std::min(l, p.x()), t = std::min(t, p.y()), r = std::max(r, p.x()), b = std::max(b, p.y());
    }
    return KpArtRect{TruncClamp(l - 45.0), TruncClamp(t - 25.0), TruncClamp(r + 45.0), TruncClamp(b + 25.0)};
}

// Asking also stores the present state, so a second call without a change in between answers
// false. Colours and the fill flag are left out of the comparison, as the shapes built by
// UpdateFillRegions do not depend on them.
bool CKpMath2DGeoTriangle::IsGeometryChanged() {
    const Built now{m_lineWidth, m_lineMode, m_kind, {vertex(0), vertex(1), vertex(2)}};
    const bool changed = !(now == m_cache);
    m_cache = now;
    return changed;
}

void CKpMath2DGeoTriangle::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.size() < 2) return;
    CArt2D& art = *GetArt();
    const QPoint v[3] = {vertex(0), vertex(1), vertex(2)};
    // The outline is derived from this path, and the path itself then becomes the surface record's
    // shape, so it must not be freed here.
    ArtVpath* polygon = kp::plane::TrianglePath(v);
    // A width of zero or less still gives an outline one unit wide.
    const int32_t w1 = std::max(m_lineWidth, 1);
    m_fillRegions[0].m_shape = kp::plane::ClosedOutline(art, polygon, w1, m_lineMode);
    m_fillRegions[1].m_shape = polygon;
}

// Slot 0 is pointed at the surface shape, so that it stands for the whole triangle and not for the
// thin outline. The base runs first, so that the entry made here is the one that stays.
void CKpMath2DGeoTriangle::PreparePickRegions() {
    Discipline::PreparePickRegions();
    if (m_fillRegions.size() > 1) m_pickSlots[0] = FillPickSlot{m_fillRegions[1].m_shape, m_fillColor};
}

// The region number is ignored here and in the setter below: one flag, m_fill, serves the whole
// figure.
int32_t CKpMath2DGeoTriangle::GetRegionFillState(int32_t) { return kp::plane::TakeFillFlag(m_fill); }

void CKpMath2DGeoTriangle::SetRegionFillState(int32_t, int32_t state) { m_fill = state; }

void CKpMath2DGeoTriangle::Mapped(QPointF (&out)[3]) const {
    const QPointF origin(m_originX, m_originY);
    for (int i = 0; i < 3; ++i)
        out[i] = m_matrix.map(QPointF(vertex(i)) + origin);
}

// AngleOpposite is given the two sides that meet at the vertex, then the side across from it.
// Where the kind fixes a relation, the remaining angles are derived from it so that they add up to
// 180. For the starting triangle laid out as isosceles under a plain matrix, a[0] is 45, a[1] is
// 180 - 90 = 90 and a[2] is 45.
void CKpMath2DGeoTriangle::Angles(double (&a)[3]) const {
    QPointF V[3];
    Mapped(V);
    const double d01 = distance(V[0], V[1]), d02 = distance(V[0], V[2]), d12 = distance(V[1], V[2]);
    using kp::plane::AngleOpposite;
    switch (m_kind) {
    case Equilateral: a[0] = a[1] = a[2] = 60; break;
    case Isosceles:
        a[0] = degrees(AngleOpposite(d02, d01, d12));
        a[1] = 180 - 2 * a[0];
        a[2] = a[0];
        break;
    case Right:
        a[0] = 90;
        a[1] = degrees(AngleOpposite(d12, d01, d02));
        a[2] = 180 - a[0] - a[1];
        break;
    default:
        a[0] = degrees(AngleOpposite(d02, d01, d12));
        a[1] = degrees(AngleOpposite(d12, d01, d02));
        a[2] = degrees(AngleOpposite(d02, d12, d01));
        break;
    }
}

// Sides that are equal by kind share one text, because whole-pixel vertices make them differ
// slightly. An equilateral triangle at (0, 0), (120, -207), (240, 0) has a slanting side of about
// 239.27 and a base of 240, yet all three labels read the same.
QStringList CKpMath2DGeoTriangle::SideLabels() const {
    QPointF V[3];
    Mapped(V);
    auto label = [&](double length) { return kp::plane::MeasureLabel(length, m_sidePrec, m_sideUnit); };
    const QString s01 = label(distance(V[0], V[1]));
    const QString s12 = m_kind == Equilateral || m_kind == Isosceles ? s01 : label(distance(V[1], V[2]));
    const QString s02 = m_kind == Equilateral ? s12 : label(distance(V[0], V[2]));
    return {s01, s12, s02};
}

QStringList CKpMath2DGeoTriangle::AngleLabels() const {
    double a[3];
    Angles(a);
    QStringList out;
    for (double degreesValue : a) {
        if (m_angleUnit == 0) {
            out << kp::plane::MeasureLabel(degreesValue, m_anglePrec, QStringLiteral("°"));
        } else {
            // Unit texts exist for degrees and radians only.
            const QString unit = m_angleUnit == 1 ? QStringLiteral("Radian") : QString();
            // The angles arrive in degrees; 60 becomes about 1.047. Any unit other than 0 is shown
            // in radians, with the unit text left empty when it is not 1.
            out << kp::plane::MeasureLabel(degreesValue / 180 * kPi, m_anglePrec, unit);
        }
    }
    return out;
}

// Built from the four scaling and turning elements, so turning the item leaves the size unchanged.
// A plain matrix gives 6 times the root of 2, about 8.49; doubling the scale gives about 16.97.
double CKpMath2DGeoTriangle::LabelPixelSize() const {
    const QTransform& m = m_matrix;
    return 12 * 0.5 * std::sqrt(m.m11() * m.m11() + m.m21() * m.m21() + m.m12() * m.m12() + m.m22() * m.m22());
}

// The side and angle labels are all the paint step draws itself: which are
// shown and their texts (their places and size follow the corners and the
// item matrix, which the base's key holds).
bool CKpMath2DGeoTriangle::AddPaintKey(kp::numerion::PaintKey& key) {
    const int32_t shown[] = {m_showSides, m_showAngles};
    // The flags go in first, so that a picture with only side texts and one with only angle texts
    // cannot share a key. Texts that are hidden are left out and cause no repaint.
    key.add(shown);
    for (int i = 0; i < 3; ++i)
        key.add(vertex(i));
    if (m_showSides)
        for (const QString& text : SideLabels())
            key.add(text);
    if (m_showAngles)
        for (const QString& text : AngleLabels())
            key.add(text);
    return true;
}

bool CKpMath2DGeoTriangle::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < 2) return false;
    // The records' state is set before the painter is looked at, so it is right even when there is
    // no painter or no label to draw.
    m_fillRegions[0].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    m_fillRegions[1].m_filled = m_fill != 0;
    QPainter* painter = GetArtGraphics();
    if (!painter || (!m_showSides && !m_showAngles)) return true;
    // The texts stand upright at their canvas places: the painter is at the
    // painting's own transform here, without the item matrix.
    const double size = LabelPixelSize();
    QPointF V[3];
    Mapped(V);
    if (m_showSides) {
        const QStringList sides = SideLabels();
        const QPointF origin(m_originX, m_originY);
        // The pairs must stay in the order in which SideLabels returns its texts, since both are
        // read with the same index.
        const int ends[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        for (int i = 0; i < 3; ++i) {
            const QPoint a = vertex(ends[i][0]), b = vertex(ends[i][1]);
            const QPointF mid((a.x() + b.x()) * 0.5 + origin.x(), (a.y() + b.y()) * 0.5 + origin.y());
            kp::plane::DrawRedLabel(painter, m_matrix.map(mid), sides[i], size);
        }
    }
    if (m_showAngles) {
        const QStringList angles = AngleLabels();
        for (int i = 0; i < 3; ++i)
            kp::plane::DrawRedLabel(painter, V[i], angles[i], size);
    }
    return true;
}

// The sequence of reads and writes is the format: fill colour, three points, eight numbers, the
// side unit, the angle unit, the kind. Storing and loading must change together.
void CKpMath2DGeoTriangle::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    for (IPoint* p : m_v)
        if (p) p->serialize(ar);
    int32_t* const before[] = {&m_lineWidth, &m_lineMode, &m_fill, &m_showSides, &m_showAngles, &m_circleDisplay,
                               &m_sidePrec, &m_anglePrec};
    if (ar.IsStoring()) {
        for (int32_t* v : before)
            ar.writeI32(*v);
        ar.writeString(m_sideUnit);
        ar.writeI32(m_angleUnit);
        ar.writeI32(m_kind);
        return;
    }
    // Read into locals first and copied only when the archive is still good, so that one which
    // ends early does not leave these members half old and half new.
    int32_t values[8];
    for (int32_t& v : values)
        v = ar.readI32();
    const QString unit = ar.readString();
    const int32_t angleUnit = ar.readI32(), kind = ar.readI32();
    if (!ar.ok()) return;
    for (int i = 0; i < 8; ++i)
        *before[i] = values[i];
    m_sideUnit = unit;
    m_angleUnit = angleUnit;
    m_kind = kind;
}

// The defaults passed here are the same as those in ItemFromXmlElement; change one only with the
// other.
HRESULT CKpMath2DGeoTriangle::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                               SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    if (!m_fillRegions.empty() && m_fillRegions[0].m_color)
        kp::plane::WriteColorChild(d, e, "ArtObj_Color1", m_fillRegions[0].m_color);
    for (int i = 0; i < 3; ++i)
        kp::plane::WritePointChild(d, e, kVertexElements[i], m_v[i]);
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrInt(e, "ArtObj_Type", m_kind, -1);
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    SetAttrBoolDefault(e, "ArtObj_Display", m_showSides != 0, true);
    SetAttrBoolDefault(e, "ArtObj_DisplayAngle", m_showAngles != 0, true);
    SetAttrInt(e, "ArtObj_DisplayCircle", m_circleDisplay, 1);
    SetAttrInt(e, "ArtObj_Prec", m_sidePrec, 1);
    SetAttrInt(e, "ArtObj_Prec1", m_anglePrec, 1);
    SetAttrString(e, "ArtObj_Unit", m_sideUnit, QString());
    SetAttrInt(e, "ArtObj_Unit1", m_angleUnit, 1);
    return S_OK;
}

HRESULT CKpMath2DGeoTriangle::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                 LoadFileOption o) {
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
    if (!m_fillRegions.empty()) kp::plane::ReadColorChild(d, e, "ArtObj_Color1", m_fillRegions[0].m_color);
    for (int i = 0; i < 3; ++i)
        kp::plane::ReadPointChild(d, e, kVertexElements[i], m_v[i]);
    m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
    // The bounds passed for the kind are the first and last enumerators, so a kind added after
    // Right has to be let in here as well.
    m_kind = kp::plane::ReadChoice(e, "ArtObj_Type", -1, Arbitrary, Right, Arbitrary);
    m_lineMode = kp::plane::ReadChoice(e, "ArtObj_Mode", -1, 0, 3, 0);
    m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
    bool sides = true, angles = true;
    GetAttrBoolDefault(e, "ArtObj_Display", sides, true);
    GetAttrBoolDefault(e, "ArtObj_DisplayAngle", angles, true);
    m_showSides = sides ? 1 : 0;
    m_showAngles = angles ? 1 : 0;
    m_circleDisplay = kp::plane::ReadInt(e, "ArtObj_DisplayCircle", 1);
    m_sidePrec = kp::plane::ReadInt(e, "ArtObj_Prec", 1);
    m_anglePrec = kp::plane::ReadInt(e, "ArtObj_Prec1", 1);
    GetAttrString(e, "ArtObj_Unit", m_sideUnit, QString());
    m_angleUnit = kp::plane::ReadChoice(e, "ArtObj_Unit1", 1, 0, 1, 0);
    if (!m_fillRegions.empty()) m_fillRegions[0].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    // Passes through setControlEvent to reach rewriteHandles, which fits the handle lists to the
    // kind and vertices just read. The bounds are renewed after that.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// Shared by the kind, the angle unit and both precisions. An unchanged value is refused with
// E_FAIL and no notification goes out. The value must be stored before ApplyShapeRule runs,
// because that method switches on m_kind.
HRESULT CKpMath2DGeoTriangle::putShaped(DISPID id, int32_t& stored, int32_t value) {
    if (value == stored) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, id, true, [&] {
        stored = value;
        ApplyShapeRule();
        return S_OK;
    });
}

HRESULT CKpMath2DGeoTriangle::get_lineColor(IKpColor** v) {
    if (!v) return E_POINTER;
    return m_fillRegions.empty() ? S_OK : GetSharedColor(m_fillRegions[0].m_color, v);
}

// Works on the pointer in the outline record, not on m_lineColor, as the outline is coloured from
// that record; without records a null colour is handed on.
HRESULT CKpMath2DGeoTriangle::put_lineColor(IKpColor* v) {
    return PutSharedColor(DispLineColor, m_fillRegions.empty() ? nullptr : m_fillRegions[0].m_color, v);
}

// Only vertex 0 passes true for the flag that lets the figure move with it. The callback refreshes
// the handles but does not apply the kind's rule.
HRESULT CKpMath2DGeoTriangle::putVertex(DISPID id, int i, IKpPoint* v) {
    return kp::plane::PutShapePoint(*this, id, m_v[i], v, i == 0, [this] { rewriteHandles(); });
}

std::span<const kp::plane::FigureProperty> CKpMath2DGeoTriangle::BrowsedProperties() {
    using C = kp::plane::FigureChoices;
    using V = kp::plane::FigureValue;
    // Static, because the returned span only points at the entries and must stay valid after the
    // call.
    static const kp::plane::FigureProperty table[] = {
        {DispLineWidth, "Width"},
        {DispLineMode, "Line style", C::LineStyles},
        {DispDisplayDistant, "Display the side length"},
        {DispDisplayAngle, "Show angle"},
        {DispP1, "Control point1", C::None, V::Point},
        {DispP2, "Control point2", C::None, V::Point},
        {DispColor, "Fill color", C::None, V::Colour},
        {DispIsFill, "Filled"},
        {DispIType, "Triangle type", C::TriangleKinds},
        {DispBUnit, "Side units", C::LengthUnits},
        {DispJUnit, "Angle units", C::AngleUnits},
        {DispBPrec, "Side precision", C::Precisions},
        {DispJPrec, "Angle display accuracy", C::Precisions},
        {DispP0, nullptr, C::None, V::Point},
        {DispLineColor, nullptr, C::None, V::Colour},
    };
    return table;
}
