/*
 * Keeps, draws, edits and stores a line segment with optional parallel, perpendicular, dot, tick
 * and text decorations. Its eight points are relative to the item's origin, which creation puts at
 * the segment's midpoint; dragging an end later leaves that origin where it is. Pointer creation
 * runs CreateStart, CreateDrag, CreateEnd, and property creation puts p0 and then p1; both finish
 * in the second press of mouseDown, which recentres the ends and places the auxiliary lines. Later
 * edits go through setControlEvent, and the absolute handle lists are then derived again from the
 * points. Display flags decide the handle numbering, the shapes built and the names drawn.
 */
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpApplication.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

using kp::plane::RoundHalfAway;
using kp::plane::TruncClamp;


namespace {

// Integer division drops the half towards zero: x values 0 and -3 give -1, not -2. Code that needs
// the exact centre, such as the text placement in drawObject, divides by 2.0 instead.
QPoint midpoint(const QPoint& a, const QPoint& b) { return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); }
float distance(const QPoint& a, const QPoint& b) { return std::hypot(float(a.x() - b.x()), float(a.y() - b.y())); }
QPoint rounded(float x, float y) { return QPoint(RoundHalfAway(x), RoundHalfAway(y)); }
QFont textFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}
// Indexed by Pt, so the order must follow the enum. Saving and loading share this table; changing
// a spelling, Pointp32 included, would stop files written earlier from matching.
const char* const kPointElements[] = {"ArtObj_Point1",   "ArtObj_Point2", "ArtObj_Point3",  "ArtObj_Point31",
                                      "ArtObj_Pointp32", "ArtObj_Point4", "ArtObj_Point41", "ArtObj_Point42"};
const char* const kColorElements[] = {"ArtObj_Color1", "ArtObj_Color2", "ArtObj_Color3", "ArtObj_Color4"};
// Attribute names for the five captions. Some strings also occur in kPointElements, but there they
// name child elements, so the two sets do not collide.
const char* const kNameAttributes[] = {"ArtObj_Point1", "ArtObj_Point2", "ArtObj_Point3", "ArtObj_Point4",
                                       "ArtObj_Point5"};

// The angle of the perpendicular bisector's direction, in single precision
// as the stored files were made (vertical segments give an infinite slope).
float bisectorAngle(const QPoint& a, const QPoint& b) {
    // Both branches give minus the segment's slope, whichever end lies further left. For a =
    // (0,0), b = (10,10), s is -1, atan gives -45 degrees and the result is 135 degrees, at right
    // angles to the segment. Equal points would give 0/0, so callers must rule them out first.
    const float s = a.x() < b.x() ? float(a.y() - b.y()) / float(b.x() - a.x())
                                  : float(b.y() - a.y()) / float(a.x() - b.x());
    return float(kp::kPi / 2) - std::atan(s);
}

} // namespace

CKpMath2DGeoSegment::CKpMath2DGeoSegment() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Geometric line segments");
    InitArt();
}

// Inside a destructor the virtual call binds to this class's releaseObject, not to an override in
// a derived class.
CKpMath2DGeoSegment::~CKpMath2DGeoSegment() { releaseObject(); }

const kp::DispatchTable<CKpMath2DGeoSegment>& CKpMath2DGeoSegment::dispatchTable() {
    using T = CKpMath2DGeoSegment;
    // Built once, on the first call, and shared by all instances. The p0 and p1 setters are
    // separate functions because they drive creation; the auxiliary points share one template that
    // needs the index and the dispatch id, so both must name the same point.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispP0, u"p0", &T::get_p0, &T::put_p0)
            .property(DispP1, u"p1", &T::get_p1, &T::put_p1)
            .property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispWidth, u"width", &T::get_width, &T::put_width)
            .property(DispType, u"Type", &T::get_Type, &T::put_Type)
            .property(DispP3, u"p3", &T::getPoint<P3>, &T::putPoint<P3, DispP3>)
            .property(DispP31, u"p31", &T::getPoint<P31>, &T::putPoint<P31, DispP31>)
            .property(DispP32, u"p32", &T::getPoint<P32>, &T::putPoint<P32, DispP32>)
            .property(DispP4, u"p4", &T::getPoint<P4>, &T::putPoint<P4, DispP4>)
            .property(DispP41, u"p41", &T::getPoint<P41>, &T::putPoint<P41, DispP41>)
            .property(DispP42, u"p42", &T::getPoint<P42>, &T::putPoint<P42, DispP42>)
            .property(DispDetail, u"detail", &T::get_detail, &T::put_detail);
        return t;
    }();
    return table;
}

bool CKpMath2DGeoSegment::initObject() {
    CArtInnerObj::initObject();
    // Only empty slots are filled, so a repeated call reuses the existing points and colours and
    // just resets their values.
    for (IPoint*& p : m_pt)
        if (!p) p = CreatePointValue();
    for (IColor*& c : m_colors) {
        if (!c) c = CreateColorValue();
        if (c) c->setr(0), c->setg(0), c->setb(0), c->seta(255);
    }
    setPt(P1, QPoint(50, 50));
    setPt(P2, QPoint(-50, -50));
    // At first the parallel line coincides with the segment and the perpendicular has no length:
    // with ends (50,50) and (-50,-50) its three points are all (0,0). placeAuxiliaryLines spreads
    // them out when creation ends.
    setPt(P3, pt(P1));
    setPt(P31, pt(P2));
    const QPoint mid = midpoint(pt(P1), pt(P2));
    for (int i : {P32, P4, P41, P42})
        setPt(i, mid);
    m_width = 1;
    m_style = 0;
    const QString names[5] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                              QStringLiteral("E")};
    for (int i = 0; i < 5; ++i)
        m_names[i] = names[i];
    m_drawP1 = m_drawP2 = m_drawP3 = m_drawPx = m_drawCz = m_drawZd = m_drawCd = 0;
    m_unit = 2;
    m_prec = 1;
    m_designVisible = m_endMarks = 0;
    m_fillRegions.assign(6, FillRegion{});
    InitFillRegions();
    // Maps region to colour: segment, parallel, perpendicular and dot have their own, and the two
    // end marks (regions 4 and 5) reuse the segment's. The regions hold the same pointers as
    // m_colors, not separate colours.
    const int colourOf[6] = {0, 1, 2, 3, 0, 0};
    for (size_t i = 0; i < 6; ++i) {
        m_fillRegions[i].m_color = m_colors[colourOf[i]];
        // The dot is a filled shape sized from m_width in UpdateFillRegions, so it gets no outline
        // of its own.
        m_fillRegions[i].m_outlineWidth = i == 3 ? 0 : m_width;
        m_fillRegions[i].m_conditional = i > 0;
    }
    // Makes the next IsGeometryChanged report a change, whatever the cache still holds.
    m_built = false;
    rewriteHandles();
    UpdateBoundPoints();
    return true;
}

void CKpMath2DGeoSegment::releaseObject() {
    for (IPoint*& p : m_pt) {
        ValueManager().ReleaseValue(p);
        p = nullptr;
    }
    // The regions refer to the colour objects too, so their data is released before the pointers
    // here are dropped. Nulling both arrays lets initObject create fresh values.
    ReleaseFillData();
    for (IColor*& c : m_colors)
        c = nullptr;
}

// Two handles for the ends plus three for each auxiliary line shown: 2, 5 or 8. The count changes
// with the display flags, so the handle lists must be resized after a flag changes.
int32_t CKpMath2DGeoSegment::getControlCount() {
    const bool px = shown(m_drawPx), cz = shown(m_drawCz);
    return px && cz ? 8 : (px || cz) ? 5 : 2;
}

// Returns an index into m_pt, or -1 for a handle that does not exist now. Numbers shift with the
// flags: handle 2 is P3 when the parallel line is shown, but P4 when only the perpendicular is;
// with both shown, P4 starts at 5. The additions rely on P3, P31, P32 and P4, P41, P42 being
// consecutive in the enum.
int CKpMath2DGeoSegment::handlePoint(int32_t handle) {
    const int32_t count = getControlCount();
    if (handle < 0 || handle >= count) return -1;
    if (handle < 2) return handle == 0 ? P1 : P2;
    const bool parallelFirst = shown(m_drawPx);
    if (handle <= 4) {
        const int base = parallelFirst ? P3 : P4;
        return base + (handle - 2);
    }
    return P4 + (handle - 5);
}

void CKpMath2DGeoSegment::getControlEvent(int32_t handle, int32_t* x, int32_t* y) {
    if (handle == HandleCenter) {
        Discipline::getControlEvent(handle, x, y);
        return;
    }
    const int i = handlePoint(handle);
    // An unknown handle leaves the caller's variables untouched.
    if (i < 0) return;
    const QPoint p = pt(i);
    if (x) *x = p.x();
    if (y) *y = p.y();
}

void CKpMath2DGeoSegment::resizeHandleLists() {
    const qsizetype count = getControlCount();
    for (QList<int32_t>* list : {&m_controlX, &m_controlY, &m_screenX, &m_screenY})
        if (list->size() != count) list->resize(count, 0);
}

// Turns the centre-relative points into absolute handle positions by adding the origin. It must
// run after a change to points, origin or flags, or the lists show the old state. The screen lists
// are only resized here.
void CKpMath2DGeoSegment::rewriteHandles() {
    resizeHandleLists();
    for (int32_t n = 0; n < getControlCount(); ++n) {
        const QPoint p = pt(handlePoint(n));
        m_controlX[n] = TruncClamp(p.x() + double(m_originX));
        m_controlY[n] = TruncClamp(p.y() + double(m_originY));
    }
}

// Coordinates are absolute for HandleCenter but relative to the origin for the other handles. The
// centre case returns before the lists and bounds are refreshed, so its caller has to do that, as
// CreateEnd does.
void CKpMath2DGeoSegment::setControlEvent(int32_t handle, int32_t x, int32_t y) {
    if (handle == HandleCenter) {
        m_originX = float(x);
        m_originY = float(y);
        return;
    }
    const int i = handlePoint(handle);
    const QPoint a = pt(P1), b = pt(P2);
    if (i == P1 || i == P2) {
        // Measured before the end moves. The two halves of a line are kept apart because dragging
        // one auxiliary end can make them unequal.
        const float d3 = distance(pt(P3), pt(P32)), d31 = distance(pt(P31), pt(P32));
        const float d4 = distance(pt(P4), pt(P42)), d41 = distance(pt(P41), pt(P42));
        setPt(i, QPoint(x, y));
        const QPoint na = pt(P1), nb = pt(P2);
        const float len = distance(na, nb);
        // Coinciding end points give no direction: the auxiliary points stay.
        if (len > 0) {
            const float dx = float(nb.x() - na.x()) / len, dy = float(nb.y() - na.y()) / len;
            // The parallel line turns about its own middle point and keeps its length. With P1 =
            // (-50,0), P3 = (-50,80), P31 = (50,80) and P32 = (0,80), dragging P2 from (50,0) to
            // (0,50) gives P3 = (-35,45) and P31 = (35,115).
            const QPoint c = pt(P32);
            setPt(P3, rounded(c.x() - d3 * dx, c.y() - d3 * dy));
            setPt(P31, rounded(c.x() + d31 * dx, c.y() + d31 * dy));
            // The perpendicular is put back on the segment's midpoint, so an earlier shift made by
            // dragging P42 is lost here, whereas a shifted P32 is kept.
            const QPoint foot = midpoint(na, nb);
            setPt(P42, foot);
            // r(d) = (d.y, -d.x), the left normal on the screen.
            setPt(P4, rounded(foot.x() + d4 * dy, foot.y() - d4 * dx));
            setPt(P41, rounded(foot.x() - d41 * dy, foot.y() + d41 * dx));
        }
    } else if (i == P3 || i == P31 || i == P4 || i == P41) {
        const bool parallel = i == P3 || i == P31;
        // The opposite end is the anchor: the dragged end slides along the line through it and
        // cannot change the line's direction.
        const QPoint other = pt(i == P3 ? P31 : i == P31 ? P3 : i == P4 ? P41 : P4);
        const QPoint now = pt(i);
        // The slope of the dragged line: the segment's or its perpendicular's.
        const int run = parallel ? b.x() - a.x() : b.y() - a.y();
        const int rise = parallel ? b.y() - a.y() : -(b.x() - a.x());
        QPoint next = now;
        // A vertical line has no finite slope, so x is kept and only y follows the pointer. For
        // the perpendicular this is the case of a horizontal segment.
        if (run == 0) {
            next = QPoint(now.x(), y);
        } else {
            const float k = float(rise) / float(run);
            // Flat lines follow the pointer's x and steep ones its y, so a small pointer move is
            // not magnified. From anchor (0,80), slope 0.5 and x = 40 give (40,100); slope 4 and y
            // = 100 give (5,100).
            if (std::fabs(k) < 2) next = rounded(float(x), other.y() + k * float(x - other.x()));
            else next = rounded(other.x() + float(y - other.y()) / k, float(y));
        }
        setPt(i, next);
    } else if (i == P32 || i == P42) {
        // The offset is taken before the middle point moves; both ends then shift by it, so length
        // and direction stay the same.
        const QPoint offset = QPoint(x, y) - pt(i);
        setPt(i, QPoint(x, y));
        const int first = i == P32 ? P3 : P4, second = i == P32 ? P31 : P41;
        setPt(first, pt(first) + offset);
        setPt(second, pt(second) + offset);
    }
    rewriteHandles();
    UpdateBoundPoints();
}

// Gives the auxiliary lines their starting places from the finished ends: the parallel 80 units
// lower, the perpendicular as long as the segment and centred on it. With coinciding ends the
// perpendicular is not placed, because it would have no direction.
void CKpMath2DGeoSegment::placeAuxiliaryLines() {
    const QPoint a = pt(P1), b = pt(P2);
    setPt(P3, a + QPoint(0, 80));
    setPt(P31, b + QPoint(0, 80));
    setPt(P32, midpoint(pt(P3), pt(P31)));
    const float h = distance(a, b) / 2;
    if (h > 0) {
        const QPoint foot = midpoint(a, b);
        setPt(P42, foot);
        const float angle = bisectorAngle(a, b);
        const float cx = h * std::cos(angle), cy = h * std::sin(angle);
        // Puts P4 on the same side that setControlEvent uses, so a later drag of an end does not
        // swap P4 and P41. For P1 = (-50,0), P2 = (50,0) the angle is 90 degrees and P4 becomes
        // (0,-50); with the ends exchanged it is (0,50).
        const float sign = a.x() < b.x() ? -1.0f : 1.0f;
        setPt(P4, rounded(foot.x() + sign * cx, foot.y() + sign * cy));
        setPt(P41, rounded(foot.x() - sign * cx, foot.y() - sign * cy));
    }
    // Never above the top of the canvas.
    const int32_t top = -TruncClamp(m_originY);
    if (pt(P4).y() < top) setPt(P4, QPoint(pt(P4).x(), top));
}

bool CKpMath2DGeoSegment::mouseMove(KpArtPoint point, uint32_t) {
    if (m_finished) return true;
    setPt(P2, QPoint(point.x, point.y));
    return true;
}

// The first press puts both ends at the point. The second ignores its argument and closes the
// segment using P2 as the last move left it.
bool CKpMath2DGeoSegment::mouseDown(KpArtPoint point, uint32_t) {
    if (m_finished) return true;
    if (m_presses == 0) {
        setPt(P1, QPoint(point.x, point.y));
        setPt(P2, QPoint(point.x, point.y));
    } else {
        // Ends go to absolute coordinates, then become relative to their midpoint, which turns
        // into the new origin. With origin (100,100), P1 = (0,0) and P2 = (60,20), the midpoint is
        // (130,110), so the ends become (-30,-10) and (30,10). The old origin must be read before
        // setControlEvent replaces it.
        const QPoint o(TruncClamp(m_originX), TruncClamp(m_originY));
        const QPoint a = pt(P1) + o, b = pt(P2) + o;
        const QPoint c = midpoint(a, b);
        setPt(P1, a - c);
        setPt(P2, b - c);
        setControlEvent(HandleCenter, c.x(), c.y());
        placeAuxiliaryLines();
    }
    ++m_presses;
    return true;
}

HRESULT CKpMath2DGeoSegment::CreateStart(float x, float y, uint64_t flags, float pressure, LONG reserved) {
    Discipline::CreateStart(x, y, flags, pressure, reserved);
    // The origin moves to the pressed point first, so the press is handed on relative to it, and
    // both state fields are reset before mouseDown reads them.
    setControlEvent(HandleCenter, TruncClamp(x), TruncClamp(y));
    m_finished = 0;
    m_presses = 0;
    mouseDown(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    return S_OK;
}

HRESULT CKpMath2DGeoSegment::CreateDrag(float x, float y, uint64_t, float, LONG) {
    UpdateBoundPoints();
    mouseMove(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    UpdateBoundPoints();
    Refresh();
    return S_OK;
}

HRESULT CKpMath2DGeoSegment::CreateEnd(float x, float y, uint64_t, float, LONG) {
    UpdateBoundPoints();
    rewriteHandles();
    // Forces mouseDown into its closing branch.
    m_presses = 1;
    const QPoint d = pt(P2) - pt(P1);
    // A drag shorter than 20 along both axes, such as (15,12), is replaced by the default diagonal
    // centred on the pressed point; (25,0) is kept.
    if (std::max(std::abs(d.x()), std::abs(d.y())) < 20) {
        setPt(P1, QPoint(50, 50));
        setPt(P2, QPoint(-50, -50));
    }
    mouseDown(KpArtPoint{TruncClamp(x) - TruncClamp(m_originX), TruncClamp(y) - TruncClamp(m_originY)}, 0);
    rewriteHandles();
    UpdateBoundPoints();
    // Set only after mouseDown, which does nothing once the segment is finished.
    m_finished = 1;
    Refresh();
    return S_OK;
}

// Rebuilds the outlines in centre-relative coordinates. The old shapes are cleared first, so a
// part that is switched off is left without one. Widths of regions 1 and 2 are refreshed here;
// those of 0, 4 and 5 are set where m_width changes.
void CKpMath2DGeoSegment::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.size() < 6) return;
    CArt2D& art = *GetArt();
    auto line = [&](int from, int to) {
        return kp::plane::OutlineOf(art, kp::plane::LinePath(pt(from), pt(to)), m_width, m_style);
    };
    m_fillRegions[0].m_shape = line(P1, P2);
    if (shown(m_drawPx)) {
        m_fillRegions[1].m_shape = line(P3, P31);
        m_fillRegions[1].m_outlineWidth = m_width;
    }
    if (shown(m_drawCz)) {
        m_fillRegions[2].m_shape = line(P4, P41);
        m_fillRegions[2].m_outlineWidth = m_width;
    }
    const QPoint a = pt(P1), b = pt(P2);
    if (shown(m_drawZd)) {
        const QPoint mid = midpoint(a, b);
        m_fillRegions[3].m_shape = kp::plane::RoundDot(art, QPointF(mid), m_width + 1, m_matrix);
    }
    // Each mark is a tick across the segment, 8 units to either side of the end. Equal ends are
    // skipped because bisectorAngle has no direction for them.
    if (shown(m_endMarks) && a != b) {
        const float angle = bisectorAngle(a, b);
        const QPointF across(8 * std::cos(angle), 8 * std::sin(angle));
        for (int k = 0; k < 2; ++k) {
            const QPointF at = k == 0 ? QPointF(a) : QPointF(b);
            m_fillRegions[size_t(4 + k)].m_shape =
                kp::plane::OutlineOf(art, kp::plane::LinePath(at + across, at - across), m_width, m_style);
        }
    }
}

// Also stores the current state, so a second call without changes returns false. Origin and matrix
// translation are left out, since the shapes do not depend on them. A new value that affects
// UpdateFillRegions must be added to Built, or its change goes unnoticed.
bool CKpMath2DGeoSegment::IsGeometryChanged() {
    Built now;
    for (int i = 0; i < PointCount; ++i)
        now.p[i] = pt(i);
    now.width = m_width, now.style = m_style, now.marks = m_endMarks, now.px = m_drawPx, now.cz = m_drawCz,
    now.zd = m_drawZd;
    now.linear = QTransform(m_matrix.m11(), m_matrix.m12(), m_matrix.m21(), m_matrix.m22(), 0, 0);
    const bool changed = !m_built || !(now == m_cache);
    m_built = true;
    m_cache = now;
    return changed;
}

void CKpMath2DGeoSegment::PreparePickRegions() {
    Discipline::PreparePickRegions();
    // The end marks, regions 4 and 5, get no slot here.
    for (size_t i = 0; i < 4 && i < m_fillRegions.size(); ++i)
        m_pickSlots[i] = FillPickSlot{m_fillRegions[i].m_shape, m_fillRegions[i].m_color};
}

// The origin is added before mapping because the points are relative to it; scaling in the item
// matrix therefore changes the result.
double CKpMath2DGeoSegment::ScreenLength() const {
    const QPointF o(m_originX, m_originY);
    const QPointF a = m_matrix.map(QPointF(pt(P1)) + o), b = m_matrix.map(QPointF(pt(P2)) + o);
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QString CKpMath2DGeoSegment::LengthLabel() const {
    const kp::plane::DeviceMetrics m = kp::plane::CurrentDeviceMetrics();
    const int unit = std::clamp(m_unit, -8, 8);
    // m_unit is a power of ten below the metre: 2 gives 1000 / 100 = 10 mm per unit. On a screen
    // of 1920 pixels over 480 mm that is 40 pixels per unit, so 200 pixels read as 5. The exponent
    // is limited to -8..8 for the sum only; UnitText gets the raw value.
    const double pixelsPerUnit = (1000.0 / std::pow(10.0, unit)) * m.horzRes / m.horzSizeMm;
    return kp::plane::MeasureLabel(ScreenLength() / pixelsPerUnit, m_prec, kp::plane::UnitText(m_unit));
}

bool CKpMath2DGeoSegment::drawObject(int32_t, int32_t, KpArtRect*) {
    if (m_fillRegions.size() < 6) return false;
    // These switches are set before the painter check, so they follow the flags even when no text
    // can be drawn.
    m_fillRegions[1].m_filled = shown(m_drawPx);
    m_fillRegions[2].m_filled = shown(m_drawCz);
    m_fillRegions[3].m_filled = shown(m_drawZd);
    m_fillRegions[4].m_filled = m_fillRegions[5].m_filled = shown(m_endMarks);
    QPainter* painter = GetArtGraphics();
    if (!painter || !kp::plane::CanDrawText()) return true;
    painter->save();
    // The item matrix applies first, then the transform already on the painter. There must be no
    // return between save and restore, or this transform would leak into later drawing.
    painter->setWorldTransform(m_matrix * painter->worldTransform());
    const QFont font = textFont();
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(0xFFFF0000u));
    const QFontMetricsF metrics(font);
    const QPointF origin(m_originX, m_originY);
    auto text = [&](const QPointF& at, const QString& s) {
        if (s.isEmpty()) return;
        const QRectF box = metrics.boundingRect(s);
        painter->drawText(QRectF(at + origin, box.size()), Qt::AlignLeft | Qt::AlignTop, s);
    };
    const QPoint a = pt(P1), b = pt(P2);
    const QPointF mid((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
    if (shown(m_drawCd)) text(mid - QPointF(0, 16), LengthLabel());
    // Names need their own flag and that of the line they belong to; the length text needs only
    // m_drawCd.
    if (shown(m_drawP2) && shown(m_drawPx)) {
        text(pt(P3), m_names[1]);
        text(pt(P31), m_names[2]);
    }
    if (shown(m_drawP3) && shown(m_drawCz)) {
        text(pt(P4), m_names[3]);
        text(pt(P41), m_names[4]);
    }
    if (shown(m_drawP1) && shown(m_drawZd)) text(mid, m_names[0]);
    painter->restore();
    return true;
}

KpArtRect CKpMath2DGeoSegment::getMinRect() {
    QList<QPoint> points{pt(P1), pt(P2)};
    if (shown(m_drawPx)) points << pt(P3) << pt(P31);
    if (shown(m_drawCz)) points << pt(P4) << pt(P41);
    int l = points[0].x(), t = points[0].y(), r = l, btm = t;
    for (const QPoint& p : points) {
        l = std::min(l, p.x()), t = std::min(t, p.y()), r = std::max(r, p.x()), btm = std::max(btm, p.y());
    }
    // The margin of 10 exceeds the 8-unit reach of the end marks, which are not among the points
    // collected above.
    KpArtRect rect{l - 10, t - 10, r + 10, btm + 10};
    if (shown(m_drawCd)) {
        const QString label = kp::plane::MeasureLabel(ScreenLength(), m_prec, QStringLiteral("厘米"));
        const QPoint a = pt(P1), b = pt(P2);
        const QRectF box(QPointF((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0 - 16), kp::plane::TextBox(label, 12));
        // Rounding goes outwards on every side, so a fractional edge of the text box is not cut
        // off.
        rect.left = std::min(rect.left, TruncClamp(std::floor(box.left())));
        rect.top = std::min(rect.top, TruncClamp(std::floor(box.top())));
        rect.right = std::max(rect.right, TruncClamp(std::ceil(box.right())));
        rect.bottom = std::max(rect.bottom, TruncClamp(std::ceil(box.bottom())));
    }
    return rect;
}

// The archive has no field names, so order is the format: style, width, five names, eleven flags,
// then points and colours. A new entry in flags also needs the two counts of 11 below changed, and
// it alters the layout of stored data.
void CKpMath2DGeoSegment::serialize(KpArchive& ar) {
    int32_t* flags[] = {&m_drawPx, &m_drawCz, &m_drawZd, &m_drawP1, &m_drawP2, &m_drawP3,
                        &m_drawCd, &m_unit,   &m_prec,   &m_designVisible, &m_endMarks};
    if (ar.IsStoring()) {
        ar.writeI32(m_style);
        ar.writeI32(m_width);
        for (const QString& n : m_names)
            ar.writeString(n);
        for (int32_t* f : flags)
            ar.writeI32(*f);
    } else {
        const int32_t style = ar.readI32(), width = ar.readI32();
        QString names[5];
        for (QString& n : names)
            n = ar.readString();
        int32_t values[11];
        for (int32_t& v : values)
            v = ar.readI32();
        // Values are read into locals first, so a failed read leaves style, width, names and flags
        // as they were and does not go on to the points.
        if (!ar.ok()) return;
        m_style = style, m_width = width;
        for (int i = 0; i < 5; ++i)
            m_names[i] = names[i];
        for (int i = 0; i < 11; ++i)
            *flags[i] = values[i];
    }
    for (IPoint* p : m_pt)
        if (p) p->serialize(ar);
    for (IColor* c : m_colors)
        if (c) c->serialize(ar);
}

HRESULT CKpMath2DGeoSegment::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                              SaveFileOption o) {
    Discipline::ItemToXmlElement(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    for (int i = 0; i < PointCount; ++i)
        kp::plane::WritePointChild(d, e, kPointElements[i], m_pt[i]);
    for (int i = 0; i < 4; ++i)
        kp::plane::WriteColorChild(d, e, kColorElements[i], m_colors[i]);
    SetAttrInt(e, "ArtObj_Style", m_style, -1);
    SetAttrInt(e, "ArtObj_Width", m_width, -1);
    for (int i = 0; i < 5; ++i)
        SetAttrString(e, kNameAttributes[i], m_names[i], QString());
    const std::pair<const char*, int32_t> flags[] = {
        {"ArtObj_Drawpx", m_drawPx}, {"ArtObj_Drawcz", m_drawCz}, {"ArtObj_Drawzd", m_drawZd},
        {"ArtObj_Drawp1", m_drawP1}, {"ArtObj_Drawp2", m_drawP2}, {"ArtObj_Drawp3", m_drawP3},
        {"ArtObj_Drawcd", m_drawCd}, {"ArtObj_Unit", m_unit},     {"ArtObj_Prec", m_prec},
        {"ArtObj_Designvisible", m_designVisible}, {"ArtObj_Displaykabian", m_endMarks}};
    for (const auto& [name, value] : flags)
        SetAttrInt(e, name, value, -1);
    return S_OK;
}

HRESULT CKpMath2DGeoSegment::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e,
                                                LoadFileOption o) {
    // S_FALSE from the base ends loading early but is reported as success.
    if (Discipline::ItemFromXmlElement(d, e, o) == S_FALSE) return S_OK;
    if (e.isNull()) return S_OK;
    for (int i = 0; i < PointCount; ++i)
        kp::plane::ReadPointChild(d, e, kPointElements[i], m_pt[i]);
    for (int i = 0; i < 4; ++i)
        kp::plane::ReadColorChild(d, e, kColorElements[i], m_colors[i]);
    m_style = kp::plane::ReadInt(e, "ArtObj_Style", -1);
    m_width = kp::plane::ReadInt(e, "ArtObj_Width", -1);
    // Only these regions take their width here: 1 and 2 get it in UpdateFillRegions, and the dot
    // keeps 0.
    for (int i : {0, 4, 5})
        m_fillRegions[size_t(i)].m_outlineWidth = m_width;
    for (int i = 0; i < 5; ++i)
        KpHelperXml::GetAttrString(e, kNameAttributes[i], m_names[i], QString());
    m_drawPx = kp::plane::ReadInt(e, "ArtObj_Drawpx", -1);
    m_drawCz = kp::plane::ReadInt(e, "ArtObj_Drawcz", -1);
    m_drawZd = kp::plane::ReadInt(e, "ArtObj_Drawzd", -1);
    m_drawP1 = kp::plane::ReadInt(e, "ArtObj_Drawp1", -1);
    m_drawP2 = kp::plane::ReadInt(e, "ArtObj_Drawp2", -1);
    m_drawP3 = kp::plane::ReadInt(e, "ArtObj_Drawp3", -1);
    m_drawCd = kp::plane::ReadInt(e, "ArtObj_Drawcd", -1);
    if (m_controlX.size() != getControlCount()) {
        resizeHandleLists();
        for (qsizetype i = 0; i < m_controlX.size(); ++i) {
            char x[40], y[40];
            kp::numerion::ControlAttributeNames(int(i), x, y);
            m_controlX[i] = kp::plane::ReadInt(e, x, -1);
            m_controlY[i] = kp::plane::ReadInt(e, y, -1);
        }
    }
    m_unit = kp::plane::ReadInt(e, "ArtObj_Unit", -1);
    m_prec = kp::plane::ReadInt(e, "ArtObj_Prec", -1);
    m_designVisible = kp::plane::ReadInt(e, "ArtObj_Designvisible", -1);
    m_endMarks = kp::plane::ReadInt(e, "ArtObj_Displaykabian", -1);
    // Handles depend on the loaded points and on the parallel and perpendicular flags, so this has
    // to come after both.
    rewriteHandles();
    UpdateBoundPoints();
    return S_OK;
}

HRESULT CKpMath2DGeoSegment::GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant* param) {
    if (module) *module = 17;
    if (branch) *branch = 51;
    if (param) *param = KpVariant(QString());
    return S_OK;
}

HRESULT CKpMath2DGeoSegment::MapPropertyToPage(DISPID dispid, CLSID* page) {
    if (!page) return E_POINTER;
    // Only the detail property has its own page; other ids go to the base class.
    if (dispid == DispDetail) {
        *page = kp::numerion::kGeoSegmentPropertyPage;
        return S_OK;
    }
    return Discipline::MapPropertyToPage(dispid, page);
}

// Starts creation through properties and must come before put_p1. The point becomes the origin and
// P1 goes to (0,0), with one press counted so that put_p1 can close the segment. A value that
// yields no point leaves the geometry alone but still reopens creation.
HRESULT CKpMath2DGeoSegment::put_p0(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP0, true, [&] {
        float x = 0, y = 0;
        if (kp::plane::PointOf(v, &x, &y)) {
            m_originX = x;
            m_originY = y;
            setPt(P1, QPoint(0, 0));
        }
        m_finished = 0;
        m_presses = 1;
        return S_OK;
    });
}

HRESULT CKpMath2DGeoSegment::put_p1(IKpPoint* v) {
    return kp::numerion::NotifiedPut(*this, DispP1, true, [&] {
        float x = 0, y = 0;
        if (kp::plane::PointOf(v, &x, &y))
            setPt(P2, QPoint(TruncClamp(double(x) - m_originX), TruncClamp(double(y) - m_originY)));
        // Acts as the closing press; its argument is ignored there. It takes effect only because
        // put_p0 cleared m_finished and set m_presses to 1.
        mouseDown(KpArtPoint{0, 0}, 0);
        m_finished = 1;
        rewriteHandles();
        UpdateBoundPoints();
        m_intelligent = true;
        if (IKpApplication* app = kp::plane::HostApplication()) {
            QString value;
            // A failed query turns the length text off and "1" turns it on; another value, or no
            // host application, leaves the flag as it was.
            if (app->QueryFunFromConf(QStringLiteral("BO_MathMatics_GeoTriagle"), &value) != S_OK)
                m_drawCd = 0;
            else if (value.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
                m_drawCd = 1;
        }
        return S_OK;
    });
}

HRESULT CKpMath2DGeoSegment::put_width(int32_t v) {
    // Setting the current width again is answered with E_FAIL, without a notification.
    if (v == m_width) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispWidth, true, [&] {
        m_width = v;
        for (int i : {0, 4, 5})
            m_fillRegions[size_t(i)].m_outlineWidth = v;
        return S_OK;
    });
}

// Stores the coordinates without subtracting the origin, unlike put_p1, so they must already be
// centre-relative. Only this one point moves; the rest of its line is not adjusted.
HRESULT CKpMath2DGeoSegment::putCanvasPoint(DISPID id, IPoint* target, IKpPoint* value) {
    return kp::numerion::NotifiedPut(*this, id, true, [&] {
        float x = 0, y = 0;
        if (target && kp::plane::PointOf(value, &x, &y)) {
            target->setx(TruncClamp(x));
            target->sety(TruncClamp(y));
        }
        return S_OK;
    });
}
