/*
 * Keeps an arc as a start angle, an end angle and a radius, and works out the end points, handle
 * positions, bounds and two region shapes from them. An angle setter or a handle drag checks the
 * new value, writes the field, moves the points that depend on it and copies them to the handles.
 * Shapes are not rebuilt at that moment: IsGeometryChanged compares the item with the state of its
 * last call, and UpdateFillRegions followed by PreparePickRegions makes and registers new paths.
 * The angle and radius setters and the XML load also refresh the bounds, once the points are
 * right.
 */
#include "plugins/mathematics/plane/KpMath2DArcSector.h"

#include "art/Art2D.h"
#include "art/ArtMath.h"
#include "helpers/KpHelperXml.h"

#include <cmath>
#include <cstdlib>

using kp::plane::RawPoint;
using kp::plane::SetRawPoint;
using kp::plane::TruncClamp;


namespace {
// Stops at eleven decimals, a shade under pi. PointAt truncates, so the digits matter where a
// coordinate lies next to a whole number: 30 degrees at radius 100 gives y = -49, because the
// product stays just below 50.
constexpr double kArcPi = 3.14159265358;
// Shared by the middle handle's drag and ClampStoredGeometry, so a radius reached by dragging is
// not cut when it is read back.
constexpr double kLargestRadius = 100000.0;

// The number of one-degree steps in a span: the sign and the fraction are dropped and a full turn
// is the limit, so 180.7 gives 180 and 400 gives 360. A span below one degree gives 0, which the
// callers handle as an empty arc.
int32_t wholeDegrees(double span) { return TruncClamp(std::min(std::fabs(span), 360.0)); }
} // namespace

CKpMath2DArcSector::CKpMath2DArcSector() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Arc, fan");
    InitArt();
}

// A virtual call in a destructor resolves to this class's own version, so the values are given
// back here while the fields still exist.
CKpMath2DArcSector::~CKpMath2DArcSector() { releaseObject(); }

const kp::DispatchTable<CKpMath2DArcSector>& CKpMath2DArcSector::dispatchTable() {
    using T = CKpMath2DArcSector;
    // Built by the lambda on the first call and shared by later ones. The ids come from the enum's
    // order, from 5201 for linewidth to 5209 for r, so an id inserted in the middle renumbers
    // those after it.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispType, u"Type", &T::get_Type, &T::put_Type)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispAngle1, u"angle1", &T::get_angle1, &T::put_angle1)
            .property(DispAngle2, u"angle2", &T::get_angle2, &T::put_angle2)
            .property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispR, u"r", &T::get_r, &T::put_r);
        return t;
    }();
    return table;
}

// Degrees run counter-clockwise while canvas y grows downward, hence the minus on the sine: 90
// degrees at radius 100 is (0, -100). Truncation pulls a coordinate towards the centre by less
// than one unit.
QPoint CKpMath2DArcSector::PointAt(double degrees, double radius) {
    const double a = degrees * kArcPi / 180.0;
    return QPoint(TruncClamp(radius * std::cos(a)), TruncClamp(-radius * std::sin(a)));
}

// Puts the item in its default state, a half circle of radius 100. Values that already exist are
// reused, so a repeated call resets them instead of replacing them.
bool CKpMath2DArcSector::initObject() {
    CArtInnerObj::initObject();
    for (IPoint** p : {&m_start, &m_middle, &m_end})
        if (!*p) *p = CreatePointValue();
    // The centre answer is bound to no art part: it reads (0, 0) wherever the item is.
    if (!m_centerAnswer)
        m_centerAnswer = static_cast<IPoint*>(ValueManager().CreateValue(nullptr, kp::numerion::kValuePoint));
    if (!m_color) m_color = CreateColorValue();
    m_lineWidth = 1;
    m_lineMode = 0;
    // These literals equal PointAt for 0, 90 and 180 degrees at radius 100. They have to agree
    // with the angles and radius set below, as nothing recomputes them here.
    SetRawPoint(m_start, 100, 0);
    SetRawPoint(m_middle, 0, -100);
    SetRawPoint(m_end, -100, 0);
    SetRawPoint(m_centerAnswer, 0, 0);
    if (m_color) m_color->setr(0), m_color->setg(0), m_color->setb(255), m_color->seta(143);
    m_fill = 0;
    m_angle1 = 0;
    m_angle2 = 180;
    m_radius = 100;
    m_type = 0;
    m_fillRegions.assign(2, FillRegion{});
    InitFillRegions();
    // Both regions hold the same colour object as m_color, so a colour change reaches outline and
    // fill together. releaseObject depends on this sharing.
    m_fillRegions[0].m_color = m_color;
    m_fillRegions[0].m_outlineWidth = m_lineWidth;
    m_fillRegions[1].m_color = m_color;
    m_fillRegions[1].m_outlineWidth = 0;
    // The fill region is shown on condition: m_filled starts false and drawObject copies m_fill
    // into it.
    m_fillRegions[1].m_conditional = true;
    m_fillRegions[1].m_filled = false;
    // Makes the next IsGeometryChanged report a change even if the defaults equal the state it
    // last saw.
    m_built = false;
    // The handles are copies of the points, so this has to follow the SetRawPoint calls above.
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DArcSector::releaseObject() {
    for (IPoint** p : {&m_start, &m_middle, &m_end, &m_centerAnswer}) {
        ValueManager().ReleaseValue(*p);
        *p = nullptr;
    }
    // The colour is both regions' colour: the fill data gives it back.
    bool inRegions = false;
    // Looked up before ReleaseFillData, while the regions still hold their colours. Releasing a
    // shared m_color below as well would give back one object twice; with no regions the colour
    // has no other owner and is released here.
    for (const FillRegion& r : m_fillRegions)
        inRegions = inRegions || r.m_color == m_color;
    ReleaseFillData();
    if (!inRegions) ValueManager().ReleaseValue(m_color);
    m_color = nullptr;
}

// Turns the centre-relative points into handle positions by adding the item origin: start (100, 0)
// with origin (200, 150) gives (300, 150). The array order is the handle numbering that
// setControlEvent uses, so points must be updated before this runs.
void CKpMath2DArcSector::rewriteHandles() {
    m_controlX.resize(3, 0);
    m_controlY.resize(3, 0);
    const QPoint points[3] = {startPoint(), middlePoint(), endPoint()};
    for (int i = 0; i < 3; ++i) {
        m_controlX[i] = TruncClamp(points[i].x() + double(m_originX));
        m_controlY[i] = TruncClamp(points[i].y() + double(m_originY));
    }
}

// Used after an end has moved: angles 0 and 180 put the middle at 90 degrees. A drag of the middle
// handle itself does not come here, so the handle then stays where it was dropped until an end
// moves again.
void CKpMath2DArcSector::placeMiddleAtBisector() {
    SetRawPoint(m_middle, PointAt((m_angle1 + m_angle2) / 2, m_radius));
}

// The end handles keep at least 10 degrees between them, the middle handle
// stays 5 degrees inside the arc and the radius at least 5; a drag that
// breaks a rule leaves the arc as it was.
void CKpMath2DArcSector::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    // For the centre, x and y are the new origin itself; for the numbered handles they are offsets
    // from the origin. The points are relative to the origin and need no change, and the early
    // return leaves the handle arrays as they are.
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    if (handle == 0) {
        const double a = CalAngle(x, y);
        // With the end at 180 the start may go up to 170. The pointer's direction alone counts
        // here; its distance from the centre does not alter the radius.
        if (a <= m_angle2 - 10) {
            m_angle1 = a;
            SetRawPoint(m_start, PointAt(m_angle1, m_radius));
            placeMiddleAtBisector();
        }
    } else if (handle == 1) {
        // Widened to 64 bits before multiplying, since an int32_t square overflows from 46341
        // upwards.
        const double d = std::sqrt(double(int64_t(x) * x + int64_t(y) * y));
        const double a = CalAngle(x, y);
        // For an arc from 0 to 180 the pointer must lie between 5 and 175 degrees. Dropping it at
        // (30, -40) gives radius 50 and moves the ends to (50, 0) and (-50, 0), with both angles
        // unchanged.
        if (a >= m_angle1 + 5 && a <= m_angle2 - 5 && d >= 5) {
            m_radius = std::min(d, kLargestRadius);
            SetRawPoint(m_middle, x, y);
            SetRawPoint(m_start, PointAt(m_angle1, m_radius));
            SetRawPoint(m_end, PointAt(m_angle2, m_radius));
        }
    } else if (handle == 2) {
        const double a = CalAngle(x, y);
        if (a >= m_angle1 + 10) {
            m_angle2 = a;
            SetRawPoint(m_end, PointAt(m_angle2, m_radius));
            placeMiddleAtBisector();
        }
    }
    // Reached after a refused drag and for handle codes that no branch takes as well, which makes
    // a call with such a code a plain refresh of the handles. Bounds are left to the caller, as in
    // put_r.
    rewriteHandles();
}

// Samples once per degree from the start angle and stops short of the end angle: 0 to 180 gives
// 180 points, the last at 179 degrees. UpdateFillRegions builds its paths from these points.
QPolygonF CKpMath2DArcSector::ArcPoints() const {
    const int32_t n = wholeDegrees(m_angle2 - m_angle1);
    QPolygonF points;
    points.reserve(n);
    for (int32_t i = 0; i < n; ++i)
        points.append(QPointF(PointAt(m_angle1 + i, m_radius)));
    return points;
}

KpArtRect CKpMath2DArcSector::getMinRect() {
    const int32_t n = wholeDegrees(m_angle2 - m_angle1);
    const int32_t r = TruncClamp(m_radius);
    // Starts with the box inside out. A sample's coordinates lie between -r and r, so the first
    // one replaces all four seeds.
    int32_t left = r, top = r, right = -r, bottom = -r;
    for (int32_t i = 0; i < 2 * n; ++i) {
        const QPoint p = PointAt(m_angle1 + i / 2.0, m_radius);
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    // A sector also reaches the centre. From 10 to 80 degrees at radius 100 the samples alone
    // would put the left edge at 18 instead of 0.
    if (m_type == 2) {
        left = std::min(left, 0), top = std::min(top, 0);
        right = std::max(right, 0), bottom = std::max(bottom, 0);
    }
    // An empty span leaves the start point as the only sample.
    if (n == 0) {
        // Without this the inside-out seeds would be returned, with left greater than right.
        const QPoint p = startPoint();
        left = right = p.x();
        top = bottom = p.y();
    }
    return KpArtRect{left - 5, top - 5, right + 5, bottom + 5};
}

// The arc path: kind 1 closes the points shifted by half a pixel, kind 2
// runs through the centre; any other kind (the -1 of a missing stored kind
// among them) is drawn and measured as an open arc.
void CKpMath2DArcSector::UpdateFillRegions() {
    // The old shapes go first, so an early return below leaves the regions without a shape rather
    // than with a stale one. Pick slots hold pointers to these shapes and need PreparePickRegions
    // after a rebuild.
    ClearFillRegionBuffers();
    if (m_fillRegions.size() < 2) return;
    const QPolygonF samples = ArcPoints();
    if (samples.isEmpty()) return;
    std::vector<QPointF> nodes;
    nodes.reserve(size_t(samples.size()) + 3);
    if (m_type == 1) {
        for (const QPointF& p : samples)
            nodes.push_back(p + QPointF(0.5, 0.5));
        // Repeats the first node so that the chord is drawn as the path's last segment.
        nodes.push_back(nodes.front());
    } else if (m_type == 2) {
        nodes.push_back(QPointF(0, 0));
        nodes.insert(nodes.end(), samples.begin(), samples.end());
        nodes.push_back(QPointF(0, 0));
    } else {
        nodes.assign(samples.begin(), samples.end());
    }
    CArt2D& art = *GetArt();
    // The path is built twice because region 1 keeps its own, while the one handed to OutlineOf is
    // not kept here.
    m_fillRegions[1].m_shape = kp::plane::PolylinePath(nodes.data(), int(nodes.size()));
    m_fillRegions[0].m_shape = kp::plane::OutlineOf(art, kp::plane::PolylinePath(nodes.data(), int(nodes.size())),
                                                    m_lineWidth, m_lineMode);
}

// Asking has a side effect: the present state becomes the reference, so a second call without a
// change in between returns false and whoever gets true must do the rebuild. m_fill is left out
// because drawObject applies it without new shapes.
bool CKpMath2DArcSector::IsGeometryChanged() {
    const Built now{startPoint(), middlePoint(), endPoint(), m_lineWidth, m_lineMode, m_type, m_angle1, m_angle2, m_radius};
    const bool changed = !m_built || !(now == m_cache);
    m_built = true;
    m_cache = now;
    return changed;
}

// Registers shape and colour of both regions for picking. The pointers are those of the last
// UpdateFillRegions, so the order of the two calls matters.
void CKpMath2DArcSector::PreparePickRegions() {
    Discipline::PreparePickRegions();
    for (size_t i = 0; i < m_fillRegions.size() && i < 2; ++i)
        m_pickSlots[i] = FillPickSlot{m_fillRegions[i].m_shape, m_fillRegions[i].m_color};
}

bool CKpMath2DArcSector::drawObject(int32_t, int32_t, KpArtRect*) {
    // The paint step draws nothing itself; it hands the current fill flag to the region.
    if (m_fillRegions.size() > 1) m_fillRegions[1].m_filled = m_fill != 0;
    return true;
}

void CKpMath2DArcSector::serialize(KpArchive& ar) {
    for (IInnerObject* v : {static_cast<IInnerObject*>(m_color), static_cast<IInnerObject*>(m_start),
                            static_cast<IInnerObject*>(m_middle), static_cast<IInnerObject*>(m_end)})
        if (v) v->serialize(ar);
    if (ar.IsStoring()) {
        // The marker announces that the type follows. The reader tells the two record forms apart
        // by this first integer, so the order of writes here is fixed by the reads below.
        ar.writeI32(kArchiveMarker);
        ar.writeI32(m_type);
        ar.writeI32(m_lineWidth);
        ar.writeI32(m_lineMode);
        ar.writeDouble(m_radius);
        ar.writeI32(m_fill);
        ar.writeDouble(m_angle1);
        ar.writeDouble(m_angle2);
        // The fill flag stands in the record twice, before and after the angles. The reader
        // consumes both and keeps the second; dropping either side's copy would shift what follows
        // in the archive.
        ar.writeI32(m_fill);
        return;
    }
    const int32_t first = ar.readI32();
    // Without the marker the first integer already is the width: a leading 3 means width 3 and the
    // item's present type stays. With it, type and width are the next two integers.
    int32_t type = m_type, width = first;
    if (first == kArchiveMarker) {
        type = ar.readI32();
        width = ar.readI32();
    }
    const int32_t mode = ar.readI32();
    const double radius = ar.readDouble();
    int32_t fill = ar.readI32();
    const double angle1 = ar.readDouble(), angle2 = ar.readDouble();
    fill = ar.readI32();
    // The numbers are gathered in locals up to this point, so a record that ends early leaves
    // these fields as they were.
    if (!ar.ok()) return;
    m_type = type, m_lineWidth = width, m_lineMode = mode, m_radius = radius, m_fill = fill;
    m_angle1 = angle1, m_angle2 = angle2;
    ClampStoredGeometry();
}

// Puts stored angles and radius into the drawable range and reports whether it had to. Values that
// are not finite become 0, 180 and 100. A stored pair of 350 and 20 turns into 350 and 351. The
// three points are not recomputed here.
bool CKpMath2DArcSector::ClampStoredGeometry() {
    const double a1 = m_angle1, a2 = m_angle2, r = m_radius;
    if (!std::isfinite(m_angle1)) m_angle1 = 0;
    if (!std::isfinite(m_angle2)) m_angle2 = 180;
    if (!std::isfinite(m_radius)) m_radius = 100;
    // The start stops at 359 to leave one degree below 360 for the end. This also keeps the lower
    // limit of the next clamp from passing its upper one, which std::clamp requires.
    m_angle1 = std::clamp(m_angle1, 0.0, 359.0);
    m_angle2 = std::clamp(m_angle2, m_angle1 + 1, 360.0);
    m_radius = std::clamp(m_radius, 0.0, kLargestRadius);
    // Written as a negated equality so that a NaN, which equals nothing, counts as changed.
    const bool changed = !(a1 == m_angle1 && a2 == m_angle2 && r == m_radius);
    if (changed)
        qCWarning(kp::numerion::mathLog) << "arc and sector with angles" << a1 << a2 << "and radius" << r
                                         << "read as" << m_angle1 << m_angle2 << m_radius;
    return changed;
}

HRESULT CKpMath2DArcSector::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_color);
    kp::plane::WritePointChild(d, e, "ArtObj_Point0", m_start);
    kp::plane::WritePointChild(d, e, "ArtObj_Point1", m_middle);
    kp::plane::WritePointChild(d, e, "ArtObj_Point2", m_end);
    // The defaults passed here, -1 for integers and 0 for doubles, are the same ones
    // ItemFromXmlElement reads with; change them in both places together.
    SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
    SetAttrInt(e, "ArtObj_Type", m_type, -1);
    SetAttrInt(e, "ArtObj_Mode", m_lineMode, -1);
    SetAttrInt(e, "ArtObj_Fill", m_fill, -1);
    SetAttrDouble(e, "ArtObj_Angle1", m_angle1, 0);
    SetAttrDouble(e, "ArtObj_Angle2", m_angle2, 0);
    SetAttrDouble(e, "ArtObj_Mr", m_radius, 0);
    return S_OK;
}

// The stored points, angles and radius are taken as they are, but for
// angles and a radius outside what the item can draw.
HRESULT CKpMath2DArcSector::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    // S_FALSE from the base class ends the load early, with the arc's own fields untouched, and is
    // reported as S_OK.
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_color);
    kp::plane::ReadPointChild(d, e, "ArtObj_Point0", m_start);
    kp::plane::ReadPointChild(d, e, "ArtObj_Point1", m_middle);
    kp::plane::ReadPointChild(d, e, "ArtObj_Point2", m_end);
    m_lineWidth = kp::plane::ReadInt(e, "ArtObj_Width", -1);
    m_type = kp::plane::ReadInt(e, "ArtObj_Type", -1);
    m_lineMode = kp::plane::ReadInt(e, "ArtObj_Mode", -1);
    // A missing attribute reads as -1, and since the flag is tested against 0, that counts as
    // filled.
    m_fill = kp::plane::ReadInt(e, "ArtObj_Fill", -1);
    m_angle1 = GetAttrDouble(e, "ArtObj_Angle1", 0.0);
    m_angle2 = GetAttrDouble(e, "ArtObj_Angle2", 0.0);
    m_radius = GetAttrDouble(e, "ArtObj_Mr", 0.0);
    // Also catches missing angles: both read as 0 and become 0 and 1 degree.
    ClampStoredGeometry();
    // Called for the rewriteHandles at its end; no branch there takes this code, so the zeros are
    // not used as a position.
    setControlEvent(HandleRotateCenter, 0, 0);
    UpdateBoundPoints();
    return S_OK;
}

// --- property browsing ---------------------------------------------------------------------

namespace {
using T = CKpMath2DArcSector;
constexpr kp::plane::PropertyLabel kLabels[] = {
    {T::DispLineWidth, "Width"},       {T::DispLineMode, "Line style"},    {T::DispColor, "Fill color"},
    {T::DispType, "Arc type"},         {T::DispIsFill, "Filled"},          {T::DispAngle1, "Rotate angle1"},
    {T::DispAngle2, "Rotate angle2"}, {T::DispP0, "Control point"}};
// The type numbers are those that UpdateFillRegions and getMinRect branch on.
constexpr kp::plane::PropertyValueName kValueNames[] = {
    KP_PLANE_LINE_STYLE_NAMES(T::DispLineMode),
    {T::DispType, 0, "Arc"},
    {T::DispType, 1, "Chord"},
    {T::DispType, 2, "Sector"},
};
} // namespace

HRESULT CKpMath2DArcSector::GetPropertyDisplayName(DISPID id, QString* name) {
    return kp::plane::PropertyDisplayName(kLabels, id, name);
}

HRESULT CKpMath2DArcSector::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
    return kp::plane::PredefinedStrings(kValueNames, id, strings, cookies);
}

HRESULT CKpMath2DArcSector::GetPredefinedValue(DISPID id, DWORD cookie, KpVariant* value) {
    return kp::plane::PredefinedValue(kValueNames, id, cookie, value);
}

// Clears the output first, so an id that is neither the colour nor the point leaves a null pointer
// beside E_FAIL.
HRESULT CKpMath2DArcSector::CreatePropertyValue(DISPID id, IUnknown** value) {
    if (value) *value = nullptr;
    if (id == DispColor) return kp::plane::FreshValue(kp::numerion::kValueColor, value);
    if (id == DispP0) return kp::plane::FreshValue(kp::numerion::kValuePoint, value);
    return E_FAIL;
}

// --- properties ------------------------------------------------------------------------------

HRESULT CKpMath2DArcSector::put_linewidth(int32_t v) {
    // An unchanged value is answered with E_FAIL before NotifiedPut is entered, so it runs no
    // notification. The other setters here that go through NotifiedPut begin the same way.
    if (v == m_lineWidth) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispLineWidth, true, [&] {
        m_lineWidth = v;
        m_built = false;
        return S_OK;
    });
}

HRESULT CKpMath2DArcSector::put_IsFill(VARIANT_BOOL v) {
    // Compared as truth values: VARIANT_TRUE is -1 while the field is set to 1, so comparing the
    // numbers would take an equal state for a change.
    if ((v != 0) == (m_fill != 0)) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispIsFill, true, [&] {
        m_fill = v != 0;
        return S_OK;
    });
}

HRESULT CKpMath2DArcSector::put_angle1(double v) {
    if (v == m_angle1) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispAngle1, true, [&] {
        // A value outside the range, or a NaN, leaves the arc alone but still returns S_OK. With
        // the end at 180, 179 is taken and 179.5 is ignored; this gap of one degree is narrower
        // than the ten degrees a drag keeps.
        if (v >= 0 && v <= 360 && v <= m_angle2 - 1) {
            m_angle1 = v;
            SetRawPoint(m_start, PointAt(m_angle1, m_radius));
            placeMiddleAtBisector();
            rewriteHandles();
            UpdateBoundPoints();
        }
        return S_OK;
    });
}

HRESULT CKpMath2DArcSector::put_angle2(double v) {
    if (v == m_angle2) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispAngle2, true, [&] {
        // The same rule seen from the end: it stays at least one degree above the start. The field
        // is written first because PointAt and the bisector both read it.
        if (v >= 0 && v <= 360 && v >= m_angle1 + 1) {
            m_angle2 = v;
            SetRawPoint(m_end, PointAt(m_angle2, m_radius));
            placeMiddleAtBisector();
            rewriteHandles();
            UpdateBoundPoints();
        }
        return S_OK;
    });
}

// Changes the radius through the middle handle, so the drag's limits apply and a value below 5 has
// no effect. The handle takes whole units, so the result can differ a little: middle (70, -70)
// with v = 50 moves to (35, -35), radius about 49.5.
HRESULT CKpMath2DArcSector::put_r(double v) {
    if (v == m_radius) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispR, true, [&] {
        if (std::isfinite(v)) {
            // The middle handle moved to distance v in its own direction.
            const QPoint m = middlePoint();
            const double d = std::hypot(m.x(), m.y());
            // Measured in canvas coordinates and used in the same ones, so y needs no sign change
            // here. A middle point on the centre has no direction and takes angle 0.
            const double a = d > 0 ? std::atan2(double(m.y()), double(m.x())) : 0.0;
            setControlEvent(1, TruncClamp(v * std::cos(a)), TruncClamp(v * std::sin(a)));
            UpdateBoundPoints();
        }
        return S_OK;
    });
}

HRESULT CKpMath2DArcSector::get_p0(IKpPoint** v) {
    // Written anew before it is handed out, so the answer is (0, 0) whatever was stored in the
    // object before.
    SetRawPoint(m_centerAnswer, 0, 0);
    return kp::plane::GivePoint(m_centerAnswer, v);
}
