/*
 * Keeps a triangle as three vertices relative to the item's origin and derives outline, interior
 * and two circles from them as fill regions. IsGeometryChanged notices a new vertex, line width or
 * line mode; UpdateFillRegions then rebuilds the shapes, and PreparePickRegions has to follow
 * because its slots hold pointers to them. The fill flag and the circle choice do not touch the
 * shapes: drawObject only switches regions with them. The handles are a second copy of the
 * vertices in canvas coordinates, so code that moves a vertex must refresh them too. Loading
 * accepts the item's own XML form and an older one.
 */
#include "plugins/mathematics/plane/KpMath2DTriangle.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_vpath.h>

#include <cmath>
#include <cstdlib>

using kp::plane::TruncClamp;


namespace {
const char* const kVertexElements[3] = {"ArtObj_Point0", "ArtObj_Point1", "ArtObj_Point2"};
constexpr double kTiny = 1e-7;
} // namespace

namespace kp::plane {

// The two circles are judged separately, and a degenerate triangle leaves its flag false with
// centre and radius at zero. For (0,0), (0,-120), (120,0) the area is 7200, the circumscribed
// circle has centre (60,-60) and radius about 84.85, and the inscribed one has centre
// (35.15,-35.15) and radius about 35.15.
TriangleCircles CirclesOf(const QPoint (&v)[3]) {
    TriangleCircles out;
    const double x1 = v[0].x(), y1 = v[0].y(), x2 = v[1].x(), y2 = v[1].y(), x3 = v[2].x(), y3 = v[2].y();
    // Side a joins vertices 0 and 1, b joins 1 and 2, c joins 2 and 0. The weights of the
    // inscribed centre below depend on this naming.
    const double a = std::hypot(x1 - x2, y1 - y2), b = std::hypot(x2 - x3, y2 - y3), c = std::hypot(x3 - x1, y3 - y1);
    const double P = a + b + c;
    // The area from the cross product of two sides, which is exact for the
    // whole-number vertices: Heron's product of the half perimeter's
    // differences loses its digits for nearly collinear vertices (it can come
    // out far from zero, or below it).
    const double A = std::fabs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / 2;
    // The denominators of the circumcentre are four times the signed area, with opposite signs:
    // -28800 and 28800 for an area of 7200. The sign follows the winding of the vertices, which is
    // why the tests use the absolute value and either winding gives the same centre.
    const double m = 2 * (y2 - y1) * (x3 - x1) - 2 * (y3 - y1) * (x2 - x1);
    const double n = 2 * (x2 - x1) * (y3 - y1) - 2 * (y2 - y1) * (x3 - x1);
    if (std::fabs(a * b * c) >= kTiny && std::fabs(A) >= kTiny && std::fabs(m) >= kTiny && std::fabs(n) >= kTiny) {
        const double cx = ((y2 - y1) * (y3 * y3 - y1 * y1 + x3 * x3 - x1 * x1) - (y2 * y2 - y1 * y1 + x2 * x2 - x1 * x1) * (y3 - y1)) / m;
        const double cy = ((x2 - x1) * (y3 * y3 + x3 * x3 - x1 * x1 - y1 * y1) - (x3 - x1) * (x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1)) / n;
        const double R = a * b * c / (4 * A);
        if (std::isfinite(cx) && std::isfinite(cy) && std::isfinite(R)) {
            out.circumExists = true;
            out.circumCentre = QPointF(cx, cy);
            out.circumRadius = R;
        }
    }
    // Three vertices on one line have an area of 0 and leave here, before anything is divided by
    // the perimeter. The circumscribed result set above, if there is one, is kept.
    if (std::fabs(P) < kTiny || std::fabs(A) < kTiny) return out;
    const double r = 2 * A / P;
    if (std::fabs(r) < kTiny || !std::isfinite(r)) return out;
    out.inExists = true;
    // Each vertex is weighted by the length of the side opposite to it: b for vertex 0, c for
    // vertex 1, a for vertex 2.
    out.inCentre = QPointF((b * x1 + c * x2 + a * x3) / P, (b * y1 + c * y2 + a * y3) / P);
    out.inRadius = r;
    return out;
}

} // namespace kp::plane

CKpMath2DTriangle::CKpMath2DTriangle() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Arbitrary triangle");
    InitArt();
}

CKpMath2DTriangle::~CKpMath2DTriangle() { releaseObject(); }

const kp::DispatchTable<CKpMath2DTriangle>& CKpMath2DTriangle::dispatchTable() {
    using T = CKpMath2DTriangle;
    // Built once, on the first call, and shared by all triangles. The names given here are those
    // scripts use, and the ids must stay the ones the put methods pass on when a property changes.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispP1, u"p1", &T::get_p1, &T::put_p1)
            .property(DispP2, u"p2", &T::get_p2, &T::put_p2)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor)
            .property(DispCircle, u"circle", &T::get_circle, &T::put_circle);
        return t;
    }();
    return table;
}

bool CKpMath2DTriangle::initObject() {
    CArtInnerObj::initObject();
    // Values that already exist are kept and only reset, so a second call does not create new
    // points or colours.
    for (IPoint*& p : m_v)
        if (!p) p = CreatePointValue();
    if (!m_fillColor) m_fillColor = CreateColorValue();
    if (!m_lineColor) m_lineColor = CreateColorValue();
    kp::plane::SetArgb(m_fillColor, 0x8F0000FFu);
    kp::plane::SetArgb(m_lineColor, 0xFF000000u);
    setVertex(0, QPoint(0, 0));
    setVertex(1, QPoint(0, -120));
    setVertex(2, QPoint(120, 0));
    m_lineWidth = 1;
    m_lineMode = 0;
    m_fill = 0;
    m_circle = 0;
    // The empty cache has line width -1, which differs from the width of 1 set above, so the next
    // IsGeometryChanged answers true and the shapes get built.
    m_cache = Built{};
    m_fillRegions.assign(RegionCount, FillRegion{});
    InitFillRegions();
    for (size_t i = 0; i < RegionCount; ++i) {
        // The regions hold the same colour objects as the members, not copies, so changing a
        // colour's value needs no update here. The interior has the fill colour and no outline;
        // the other regions share the line colour.
        m_fillRegions[i].m_color = i == Interior ? m_fillColor : m_lineColor;
        m_fillRegions[i].m_outlineWidth = i == Interior ? 0 : 1;
    }
    m_fillRegions[Interior].m_conditional = true;
    m_fillRegions[WidthPath].m_conditional = true;
    // Neither circle shows until `circle` asks for one.
    m_fillRegions[Circumcircle].m_active = m_fillRegions[Incircle].m_active = false;
    // Comes after the vertices are set, because handles and bounds are computed from them.
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DTriangle::releaseObject() {
    for (IPoint*& p : m_v) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    // The regions still refer to the two colours, so the members are cleared only after the fill
    // data has been released.
    ReleaseFillData();
    m_fillColor = m_lineColor = nullptr;
}

// A handle is its vertex plus the item's origin: with the origin at (100,50), vertex (0,-120) has
// its handle at (100,-70). The sum is made in double and clamped, so far-off values cannot
// overflow the integer.
void CKpMath2DTriangle::rewriteHandles() {
    m_controlX.resize(3, 0);
    m_controlY.resize(3, 0);
    for (int i = 0; i < 3; ++i) {
        const QPoint p = vertex(i);
        m_controlX[i] = TruncClamp(p.x() + double(m_originX));
        m_controlY[i] = TruncClamp(p.y() + double(m_originY));
    }
}

// The meaning of x and y depends on the handle. For the centre they are the new origin; for
// handles 0 to 2 they are the vertex relative to the origin; for the rotation centre they are
// ignored and the call just recomputes the handles. Moving the centre leaves the stored handles as
// they are. Other handle numbers do nothing.
void CKpMath2DTriangle::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == HandleRotateCenter) {
        rewriteHandles();
        return;
    }
    if (handle < 0 || handle > 2) return;
    m_controlX.resize(3, 0);
    m_controlY.resize(3, 0);
    m_controlX[handle] = TruncClamp(x + double(m_originX));
    m_controlY[handle] = TruncClamp(y + double(m_originY));
    setVertex(handle, QPoint(x, y));
}

// The box of the vertices with 20 units added on each side: the default triangle gives (-20,-140)
// to (140,20). The circumscribed circle widens it when shown (choices 1 and 3). The inscribed
// circle never needs this, as it lies inside the triangle.
KpArtRect CKpMath2DTriangle::getMinRect() {
    int l = vertex(0).x(), t = vertex(0).y(), r = l, b = t;
    for (int i = 1; i < 3; ++i) {
        const QPoint p = vertex(i);
        l = std::min(l, p.x()), t = std::min(t, p.y()), r = std::max(r, p.x()), b = std::max(b, p.y());
    }
    KpArtRect rect{TruncClamp(l - 20.0), TruncClamp(t - 20.0), TruncClamp(r + 20.0), TruncClamp(b + 20.0)};
    if ((m_circle == 1 || m_circle == 3) && m_fillRegions.size() == RegionCount) {
        // The pick slots point at the shapes: they follow a rebuild.
        if (IsGeometryChanged()) {
            // IsGeometryChanged has just stored the new state and will not report this change
            // again, so the rebuild must happen here or it would be lost.
            UpdateFillRegions();
            PreparePickRegions();
        }
        const ArtVpath* circle = m_fillRegions[Circumcircle].m_shape;
        if (circle && circle->code != ART_END) {
            ArtIRect box{};
            art_vpath_bbox_irect(circle, &box);
            rect.left = std::min(rect.left, box.x0 - 20);
            rect.top = std::min(rect.top, box.y0 - 20);
            rect.right = std::max(rect.right, box.x1 + 20);
            rect.bottom = std::max(rect.bottom, box.y1 + 20);
        }
    }
    return rect;
}

// Asking also records: a true answer is given once per change, and whoever receives it has to
// rebuild the shapes. Fill and circle choice are absent from the comparison because both circles
// and the interior are built whether or not they show.
bool CKpMath2DTriangle::IsGeometryChanged() {
    const Built now{m_lineWidth, m_lineMode, {vertex(0), vertex(1), vertex(2)}};
    const bool changed = !(now == m_cache);
    m_cache = now;
    return changed;
}

void CKpMath2DTriangle::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.size() < RegionCount) return;
    CArt2D& art = *GetArt();
    const int32_t w1 = std::max(m_lineWidth, 1);
    const QPoint v[3] = {vertex(0), vertex(1), vertex(2)};
    // The polygon serves twice, as the source of the outline and afterwards as the shape of the
    // interior, so it must not be freed between the two.
    ArtVpath* polygon = kp::plane::TrianglePath(v);
    m_fillRegions[Outline].m_shape = kp::plane::ClosedOutline(art, polygon, w1, m_lineMode, &m_fillRegions[WidthPath].m_shape);
    m_fillRegions[Interior].m_shape = polygon;
    const kp::plane::TriangleCircles c = kp::plane::CirclesOf(v);
    auto circle = [&](const QPointF& centre, double radius) {
        // Centre and radius are cut to whole numbers: the default inscribed circle becomes centre
        // (35,-35) with radius 35. OutlineOf frees the ellipse once its outline exists.
        return kp::plane::OutlineOf(art,
                                    art.Ellipse(TruncClamp(centre.x()), TruncClamp(centre.y()), TruncClamp(radius),
                                                TruncClamp(radius), 0.2),
                                    m_lineWidth, m_lineMode);
    };
    // A circle far larger than any board is left out.
    if (c.circumExists && c.circumRadius < kp::plane::kLargestRadius)
        m_fillRegions[Circumcircle].m_shape = circle(c.circumCentre, c.circumRadius);
    if (c.inExists && c.inRadius < kp::plane::kLargestRadius)
        m_fillRegions[Incircle].m_shape = circle(c.inCentre, c.inRadius);
}

void CKpMath2DTriangle::PreparePickRegions() {
    // The base class fills the slots first; the first two are then replaced. They point straight
    // at the region shapes and are stale after the next UpdateFillRegions.
    Discipline::PreparePickRegions();
    if (m_fillRegions.size() < RegionCount) return;
    m_pickSlots[0] = FillPickSlot{m_fillRegions[Outline].m_shape, m_lineColor};
    m_pickSlots[1] = FillPickSlot{m_fillRegions[Interior].m_shape, m_fillColor};
}

// Region 1 is Interior, the only one whose fill can be switched. The others always answer 1, and
// setting their state is ignored.
int32_t CKpMath2DTriangle::GetRegionFillState(int32_t region) { return region == 1 ? kp::plane::TakeFillFlag(m_fill) : 1; }

void CKpMath2DTriangle::SetRegionFillState(int32_t region, int32_t state) {
    if (region == 1) m_fill = state;
}

// Only sets the regions' switches from the current properties; no shape is built here. A circle
// choice outside 0 to 3 leaves both circle flags as they last were.
bool CKpMath2DTriangle::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < RegionCount) return false;
    m_fillRegions[Outline].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    m_fillRegions[Interior].m_filled = m_fill != 0;
    m_fillRegions[WidthPath].m_filled = false;
    switch (m_circle) {
    case 0: m_fillRegions[Circumcircle].m_active = m_fillRegions[Incircle].m_active = false; break;
    case 1: m_fillRegions[Circumcircle].m_active = true, m_fillRegions[Incircle].m_active = false; break;
    case 2: m_fillRegions[Circumcircle].m_active = false, m_fillRegions[Incircle].m_active = true; break;
    case 3: m_fillRegions[Circumcircle].m_active = m_fillRegions[Incircle].m_active = true; break;
    default: break;
    }
    return true;
}

// The order is the format: fill colour, vertices 0 to 2, then width, mode and fill as 32-bit
// integers. Reading must follow exactly the same sequence.
void CKpMath2DTriangle::serialize(KpArchive& ar) {
    if (m_fillColor) m_fillColor->serialize(ar);
    for (IPoint* p : m_v)
        if (p) p->serialize(ar);
    if (ar.IsStoring()) {
        for (int32_t v : {m_lineWidth, m_lineMode, m_fill})
            ar.writeI32(v);
        return;
    }
    int32_t v[3];
    for (int32_t& x : v)
        x = ar.readI32();
    // The integers go through a local array so that a failed read leaves the three members
    // unchanged.
    if (!ar.ok()) return;
    m_lineWidth = v[0], m_lineMode = v[1], m_fill = v[2];
}

HRESULT CKpMath2DTriangle::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_fillColor);
    for (int i = 0; i < 3; ++i)
        kp::plane::WritePointChild(d, e, kVertexElements[i], m_v[i]);
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    SetAttrInt(e, "ArtObj_DisplayCircle", m_circle, -1);
    SetAttrColor(e, "LineColor", kp::plane::ArgbOf(m_lineColor), 0xFF000000u);
    return S_OK;
}

HRESULT CKpMath2DTriangle::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    if (e.isNull()) return Discipline::ItemFromXmlElement(d, e, o);
    using namespace KpHelperXml;
    // The tag tells the two forms apart: the item's own type name means the current one, any other
    // tag is read as the older triangle.
    if (e.tagName() == QString::fromUtf16(kTypeName)) {
        if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
        kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_fillColor);
        for (int i = 0; i < 3; ++i)
            kp::plane::ReadPointChild(d, e, kVertexElements[i], m_v[i]);
        m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
        m_lineMode = kp::plane::ReadChoice(e, "ArtObj_Mode", -1, 0, 3, 0);
        m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
        m_circle = kp::plane::ReadChoice(e, "ArtObj_DisplayCircle", 0, 0, 3, 0);
        uint32_t line = 0xFF000000u;
        GetAttrColor(e, "LineColor", line, 0xFF000000u);
        kp::plane::SetArgb(m_lineColor, line);
    } else {
        // The older canvas triangle: its first three adjusters on the canvas,
        // the first two swapped. The item matrix is taken into the vertices.
        LoadItemAttributes(d, e, o);
        if (int32_t(o) & loadBaseInformation) {
            QList<QPointF> points;
            KpHelperXml::GetAttrPointList(e, "Adjusters", points);
            if (points.size() >= 3) {
                const QPointF origin(m_originX, m_originY);
                // Vertex 0 comes from the second adjuster, vertex 1 from the first and vertex 2
                // from the third. Each is mapped to the canvas by the item matrix and then made
                // relative to the origin.
                const int source[3] = {1, 0, 2};
                QPoint v[3];
                for (int i = 0; i < 3; ++i) {
                    const QPointF p = m_matrix.map(points[source[i]]) - origin;
                    // Rounded: the stored matrix has six decimals.
                    v[i] = QPoint(kp::plane::RoundHalfAway(p.x()), kp::plane::RoundHalfAway(p.y()));
                }
                // The mapped vertices already contain the matrix; left in place, it would be
                // applied to them a second time. It may be reset only after all three points are
                // mapped.
                m_matrix = QTransform();
                for (int i = 0; i < 3; ++i)
                    setVertex(i, v[i]);
            } else {
                qCWarning(kp::numerion::mathLog) << "older triangle without three adjuster points; its default vertices stay";
            }
            bool fill = false;
            GetAttrBoolDefault(e, "NeedFill", fill, false);
            m_fill = fill ? 1 : 0;
            kp::plane::ReadOlderLine(e, this->template facet<IKpRenderProperty>().get(), &m_lineWidth, m_fillColor,
                                         m_lineColor, &m_lineMode);
        }
    }
    m_fillRegions[Outline].m_outlineWidth = kp::plane::OutlinePen(m_lineWidth);
    // The coordinates do not matter for this handle: the call recomputes the handles from the
    // vertices just loaded.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DTriangle::MapPropertyToCategory(DISPID dispid, PROPCAT* category) {
    if (!category) return E_POINTER;
    if (dispid == DispCircle) {
        *category = kp::plane::ExtendHatchCategory();
        return S_OK;
    }
    return Discipline::MapPropertyToCategory(dispid, category);
}

HRESULT CKpMath2DTriangle::putVertex(DISPID id, int i, IKpPoint* v) {
    // The flag marks vertex 0, which carries the whole triangle along. The callback lets the
    // shared code refresh this item's handles.
    return kp::plane::PutShapePoint(*this, id, m_v[i], v, i == 0, [this] { rewriteHandles(); });
}

std::span<const kp::plane::FigureProperty> CKpMath2DTriangle::BrowsedProperties() {
    using C = kp::plane::FigureChoices;
    using V = kp::plane::FigureValue;
    // Static, because the returned span only refers to the table.
    static const kp::plane::FigureProperty table[] = {
        {DispLineWidth, "Width"},
        {DispLineMode, "Line style", C::LineStyles},
        {DispP0, "Control point1", C::None, V::Point},
        {DispP1, "Control point2", C::None, V::Point},
        {DispP2, "Control point3", C::None, V::Point},
        {DispColor, "Fill color", C::None, V::Colour},
        {DispIsFill, "Filled"},
        {DispLineColor, "Color", C::None, V::Colour},
        {DispCircle, "Inscribed circle and circumcircle", C::TriangleCircles},
    };
    return table;
}
