/*
 * Builds, draws, picks and stores one arc that is kept as a path in item space. CreateNewArc, the
 * pen drag and loading all end in RebuildArc, which turns a rectangle and the stored angles into
 * m_arcPath, so the angles must be set before it runs. It does not touch m_boundPoints or
 * m_center, which its callers keep in step with the rectangle. Painting, bounds and picking map
 * the path through m_matrix at the moment of use, so a changed matrix needs no rebuild. A filled
 * paint also leaves m_fillAreas behind, which the two picking methods consult later.
 */
#include "plugins/mathematics/plane/KpMath2DNewArc.h"

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperXml.h"
#include "ink/strokes/KpFillAreaSingleStroke.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/framework/KpValueManager.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>


namespace kp::plane {

QPainterPath ArcPath(const QRectF& rect, double start, double sweep) {
    QPainterPath path;
    // An empty path is the answer for unusable input; RebuildArc logs it, and painting and picking
    // test for it.
    if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) ||
        !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return path;
    // A sweep beyond one turn draws the whole ellipse once.
    sweep = std::clamp(sweep, -360.0, 360.0);
    // The remainder keeps its sign, so 450 becomes 90 and -450 becomes -90; the arc begins at the
    // same point either way.
    start = std::fmod(start, 360.0);
    // Angles run clockwise on screen here and counter-clockwise in the path.
    path.arcMoveTo(rect, -start);
    // With start 0 and sweep -90 this is arcTo(rect, 0, 90): from the rightmost point of the
    // ellipse up to its top. The move before it matters, because arcTo joins the current position
    // to the arc's start with a line, which would otherwise come from (0, 0).
    path.arcTo(rect, -start, -sweep);
    return path;
}

namespace {

// Appends the points after p0 up to and including p3. The caller must already have p0 in `out`;
// that way the shared point of two halves is written once.
void flattenCubic(QPolygonF& out, const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                  double flatness, int depth) {
    // Flat when both control points lie within the flatness of the chord.
    const double dx = p3.x() - p0.x(), dy = p3.y() - p0.y();
    const double chord = std::hypot(dx, dy);
    auto offChord = [&](const QPointF& c) {
        // When the ends coincide there is no chord direction to measure against, so the distance
        // from p0 is taken instead. A closed loop is then still divided rather than collapsed to a
        // point.
        if (chord <= 1e-12) return std::hypot(c.x() - p0.x(), c.y() - p0.y());
        // The cross product divided by the chord length is the distance to the chord's line. For
        // p0 (0, 0), p3 (10, 0) and c (5, 3) it is |5*0 - 3*10| / 10 = 3.
        return std::fabs((c.x() - p0.x()) * dy - (c.y() - p0.y()) * dx) / chord;
    };
    // The depth limit ends the recursion even if the flatness is never met, for example when it is
    // zero or a coordinate is not a number. One curve yields at most 2^16 points.
    if (depth >= 16 || std::max(offChord(p1), offChord(p2)) <= flatness) {
        out.append(p3);
        return;
    }
    // Halving the control polygon repeatedly splits the cubic at its middle. The point m lies on
    // the curve and becomes the end of the first half and the start of the second.
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF d = (a + b) / 2, e = (b + c) / 2, m = (d + e) / 2;
    // The first half must go before the second, since the points are appended in path order.
    flattenCubic(out, p0, a, d, m, flatness, depth + 1);
    flattenCubic(out, m, e, c, p3, flatness, depth + 1);
}

} // namespace

QPolygonF FlattenPath(const QPainterPath& path, double flatness) {
    QPolygonF out;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // QPainterPath stores a cubic as three elements: the first control point marked as a
        // curve, then the second control point and the end as data. All three are consumed here,
        // hence the extra step of 2.
        if (e.isCurveTo() && i + 2 < count && !out.isEmpty()) {
            // This has to be a copy: flattenCubic takes its points by reference and appends to
            // `out`, which may move the storage that last() refers to.
            const QPointF p0 = out.last();
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            flattenCubic(out, p0, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y), flatness, 0);
            i += 2;
        } else if (out.isEmpty() || out.last() != QPointF(e.x, e.y)) {
            // A move is treated like a line, so the result is one running polyline. An element
            // that repeats the last point is skipped, which avoids a step of zero length here.
            out.append(QPointF(e.x, e.y));
        }
    }
    return out;
}

void ArrowHeadLines(const QPointF& tip, const QPointF& aim, double length, QPointF* left, QPointF* right) {
    const double dx = aim.x() - tip.x(), dy = aim.y() - tip.y();
    const double d = std::hypot(dx, dy);
    // If tip and aim coincide the direction is zero, so both head lines shrink to the tip instead
    // of dividing by zero.
    const double ux = d > 0 ? dx / d : 0, uy = d > 0 ? dy / d : 0;
    // For tip (0, 0), aim (10, 0) and length 10 the ends are about (7.07, 7.07) for left and
    // (7.07, -7.07) for right.
    const double c = std::cos(kp::kPi / 4), s = std::sin(kp::kPi / 4);
    *left = tip + length * QPointF(ux * c - uy * s, ux * s + uy * c);
    *right = tip + length * QPointF(ux * c + uy * s, -ux * s + uy * c);
}

} // namespace kp::plane

namespace {

// Packs the channels as alpha, red, green, blue from the highest byte down: opaque blue gives
// 0xFF0000FF. A null colour reads as 0, which is fully transparent black.
uint32_t argbOf(IKpColor* color) {
    if (!color) return 0;
    unsigned char r = 0, g = 0, b = 0, a = 0;
    color->get_Red(&r);
    color->get_Green(&g);
    color->get_Blue(&b);
    color->get_Alpha(&a);
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Writes into the existing object, so whoever holds a reference to that colour sees the change
// too.
void setArgb(IKpColor* color, uint32_t argb) {
    if (!color) return;
    color->put_Alpha((argb >> 24) & 0xFF);
    color->put_Red((argb >> 16) & 0xFF);
    color->put_Green((argb >> 8) & 0xFF);
    color->put_Blue(argb & 0xFF);
}

// If the value manager gives no object the result is null; setArgb skips it and argbOf later reads
// it as 0.
kp::ComPtr<IKpColor> newColor(uint32_t argb) {
    kp::ComPtr<IKpColor> color;
    ValueManager().CreateValueInterface(color.putVoid(), kp::numerion::kValueColor);
    setArgb(color.get(), argb);
    return color;
}

// The fill colour taken when the stored attribute is absent is opaque white, not the blue of a new
// item. Saving and loading must use the same default, or a colour equal to one of them could come
// back changed.
constexpr uint32_t kStoredFillDefault = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The rectangle of the bound points, at least 2 wide and high.
QRectF pointsBound(const QList<QPointF>& points) {
    // Setting width or height keeps the left and top edges, so a zero-width bound at x = 50 grows
    // to 50..52.
    QRectF r = KpHelperGeometry::BoundingRect(points);
    if (r.width() < 2) r.setWidth(2);
    if (r.height() < 2) r.setHeight(2);
    return r;
}

// The bounding rectangle of these corners gives the rectangle back; CreateDrag and loading depend
// on that to recover it from m_boundPoints.
QList<QPointF> cornersOf(const QRectF& r) {
    return {QPointF(r.right(), r.bottom()), QPointF(r.right(), r.top()), QPointF(r.left(), r.top()),
            QPointF(r.left(), r.bottom())};
}

} // namespace

CKpMath2DNewArc::CKpMath2DNewArc() {
    kp::numerion::TouchMathKindRegistration<CKpMath2DNewArc>();
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Arc, fan");
    // The setters and the loader change the channels of these two objects instead of replacing
    // them, so both have to be created here.
    m_fillColor = newColor(0xFF0000FFu);
    m_lineColor = newColor(kBlack);
}

CKpMath2DNewArc::~CKpMath2DNewArc() = default;

const kp::DispatchTable<CKpMath2DNewArc>& CKpMath2DNewArc::dispatchTable() {
    using T = CKpMath2DNewArc;
    // The table is built once, on the first call, and shared by all items of this class.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispKindType, u"KindType", &T::get_KindType, &T::put_KindType)
            .property(DispLineMode, u"linemode", &T::get_linemode, &T::put_linemode)
            .property(DispIsFill, u"IsFill", &T::get_IsFill, &T::put_IsFill)
            .property(DispFillColor, u"FillColor", &T::get_FillColor, &T::put_FillColor)
            .property(DispArrowNum, u"ArrowNum", &T::get_ArrowNum, &T::put_ArrowNum)
            .property(DispLineColor, u"lineColor", &T::get_lineColor, &T::put_lineColor)
            .property(DispLineWidth, u"linewidth", &T::get_linewidth, &T::put_linewidth)
            .method(DispCreateNewArc, u"CreateNewArc", &T::CreateNewArc);
        return t;
    }();
    return table;
}

// --- properties ---------------------------------------------------------------------------

HRESULT CKpMath2DNewArc::giveColor(IKpColor* color, IKpColor** out) {
    if (!out) return E_POINTER;
    *out = color;
    // The caller receives the item's own colour object with a reference to release. A null colour
    // is handed out as null with S_OK.
    if (color) color->AddRef();
    return S_OK;
}

// Every accepted call changes, notifies and refreshes, even with the value
// the item has.
HRESULT CKpMath2DNewArc::putInt(DISPID id, int32_t& stored, int32_t value) {
    // `stored` is the member behind the property. No range is enforced, so the readers cope with
    // odd values: an unknown line mode keeps the last pen style, a negative width counts as 0, and
    // a kind outside 0..2 draws the bare arc without chord, fill or heads.
    return kp::numerion::NotifiedPut(*this, id, true, [&] {
        stored = value;
        return S_OK;
    });
}

HRESULT CKpMath2DNewArc::put_IsFill(VARIANT_BOOL v) {
    return kp::numerion::NotifiedPut(*this, DispIsFill, true, [&] {
        // Any non-zero input is stored as VARIANT_TRUE, so the member holds just the two standard
        // values.
        m_isFill = v ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKpMath2DNewArc::putColor(DISPID id, IKpColor* target, IKpColor* value) {
    return kp::numerion::NotifiedPut(*this, id, false, [&] {
        // The channels are copied, so later changes to the caller's object do not reach the item.
        // A null value leaves the colour alone and still answers S_OK.
        if (value && target) setArgb(target, argbOf(value));
        return S_OK;
    });
}

// --- property browsing ---------------------------------------------------------------------

namespace {
using T = CKpMath2DNewArc;
constexpr kp::plane::PropertyLabel kLabels[] = {
    {T::DispKindType, "Arc type"},    {T::DispLineMode, "Line style"}, {T::DispIsFill, "Filled"},
    {T::DispFillColor, "Fill color"}, {T::DispArrowNum, "Arrow Types"}, {T::DispLineColor, "Color"},
    {T::DispLineWidth, "Width"}};
constexpr kp::plane::PropertyValueName kValueNames[] = {
    {T::DispKindType, 0, "Arc"},      {T::DispKindType, 1, "Chord"},          {T::DispKindType, 2, "Sector"},
    KP_PLANE_LINE_STYLE_NAMES(T::DispLineMode),
    {T::DispArrowNum, 0, "No Arrow"}, {T::DispArrowNum, 1, "Single Arrow"}, {T::DispArrowNum, 2, "Double Arrow"},
};
} // namespace

HRESULT CKpMath2DNewArc::GetPropertyDisplayName(DISPID id, QString* name) {
    return kp::plane::PropertyDisplayName(kLabels, id, name);
}

HRESULT CKpMath2DNewArc::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
    return kp::plane::PredefinedStrings(kValueNames, id, strings, cookies);
}

HRESULT CKpMath2DNewArc::GetPredefinedValue(DISPID id, DWORD cookie, KpVariant* value) {
    return kp::plane::PredefinedValue(kValueNames, id, cookie, value);
}

HRESULT CKpMath2DNewArc::CreatePropertyValue(DISPID id, IUnknown** value) {
    // Cleared before the id is checked, so a refused property leaves null in the caller's pointer.
    if (value) *value = nullptr;
    if (id != DispFillColor && id != DispLineColor) return E_FAIL;
    return kp::plane::FreshValue(kp::numerion::kValueColor, value);
}

// --- geometry ----------------------------------------------------------------------------------

void CKpMath2DNewArc::RebuildArc(const QRectF& rect) {
    // Farther out than any canvas reaches, a rectangle is refused.
    constexpr double kFarthest = 1e7;
    // Written as a negated "within" test because comparisons with NaN are false; a rectangle that
    // is not a number therefore counts as too far as well.
    const bool far = !(std::fabs(rect.left()) <= kFarthest && std::fabs(rect.right()) <= kFarthest &&
                       std::fabs(rect.top()) <= kFarthest && std::fabs(rect.bottom()) <= kFarthest);
    // A refused rectangle replaces the former arc with an empty path, so the old shape does not
    // linger.
    m_arcPath = far ? QPainterPath() : kp::plane::ArcPath(rect, m_startAngle, m_sweepAngle);
    if (m_arcPath.isEmpty())
        qCWarning(kp::numerion::mathLog) << "arc with a rectangle or angles that are no numbers; nothing is drawn";
}

HRESULT CKpMath2DNewArc::CreateNewArc(float x, float y, float width, float height, float start, float sweep) {
    // The angles go in first, since RebuildArc reads them from the members.
    m_startAngle = start;
    m_sweepAngle = sweep;
    const QRectF rect(x, y, width, height);
    RebuildArc(rect);
    m_boundPoints = cornersOf(rect);
    m_center = QPointF(double(x) + double(width) / 2, double(y) + double(height) / 2);
    return S_OK;
}

QPainterPath CKpMath2DNewArc::ClosedOutline(bool closeSubpath) const {
    QPainterPath path = m_arcPath;
    if (path.isEmpty()) return path;
    const QPointF first = path.elementAt(0);
    if (m_kind == 1) {
        // The path stands at the arc's end, so one line back to its first point is the chord.
        path.lineTo(first);
    } else if (m_kind == 2) {
        // The sector runs from the arc's end to the centre and then back to the start.
        path.lineTo(m_center);
        path.lineTo(first);
    }
    if (closeSubpath) path.closeSubpath();
    return path;
}

// The path point tests widen: the arc with the chord or the two sector lines.
QPainterPath CKpMath2DNewArc::pickOutline() const {
    QPainterPath path = m_arcPath;
    if (path.isEmpty()) return path;
    // Both ends are taken before anything is added, because the moves below change
    // currentPosition(). The straight lines form their own subpath beginning at the arc's start,
    // so the arc itself stays as it is.
    const QPointF first = path.elementAt(0), last = path.currentPosition();
    if (m_kind == 1) {
        path.moveTo(first);
        path.lineTo(last);
    } else if (m_kind == 2) {
        path.moveTo(first);
        path.lineTo(m_center);
        path.lineTo(last);
    }
    return path;
}

// Not const, since it updates m_penStyle; that member is what lets an unknown line mode fall back
// to the last known style.
QPen CKpMath2DNewArc::LinePen() {
    switch (m_lineMode) {
    case 0: m_penStyle = Qt::SolidLine; break;
    case 1: m_penStyle = Qt::DashLine; break;
    case 2: m_penStyle = Qt::DotLine; break;
    case 3: m_penStyle = Qt::DashDotLine; break;
    default: break; // keeps the style it had
    }
    QPen pen(QColor::fromRgba(argbOf(m_lineColor.get())));
    // A negative width becomes 0, which Qt draws as a cosmetic line one pixel wide.
    pen.setWidthF(std::max(0, m_lineWidth));
    pen.setStyle(m_penStyle);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// --- painting --------------------------------------------------------------------------------

HRESULT CKpMath2DNewArc::PerformItemPaint(QPainter* graphics, float, float, float, float) {
    // A hidden item answers S_FALSE before the painter is looked at, so a null painter is no error
    // in that case. The area arguments are ignored and the whole item is drawn.
    if (!m_visible) return S_FALSE;
    if (!graphics) return E_POINTER;
    paint(graphics);
    return S_OK;
}

// Unlike PerformItemPaint this does not ask m_visible, so a hidden item still gets a thumbnail.
HRESULT CKpMath2DNewArc::PaintThumbnailImage(QPainter* graphics, float, float, float, float) {
    if (!graphics) return E_POINTER;
    paint(graphics);
    return S_OK;
}

// The lines are drawn through the item matrix as placed paths, so that
// their width stays in canvas pixels whatever the item's zoom.
void CKpMath2DNewArc::paint(QPainter* graphics) {
    QMutexLocker lock(&m_lock);
    if (m_arcPath.isEmpty() || !graphics->isActive()) return;
    graphics->save();
    graphics->setRenderHint(QPainter::Antialiasing, true);
    const QPen pen = LinePen();
    graphics->setPen(pen);
    graphics->setBrush(Qt::NoBrush);
    const QTransform& m = m_matrix;
    graphics->drawPath(m.map(m_arcPath));
    const QPointF first = m_arcPath.elementAt(0), last = m_arcPath.currentPosition();
    if (m_kind == 1) {
        graphics->drawLine(m.map(last), m.map(first));
    } else if (m_kind == 2) {
        graphics->drawLine(m.map(m_center), m.map(first));
        graphics->drawLine(m.map(m_center), m.map(last));
    }
    if ((m_kind == 1 || m_kind == 2) && m_isFill) {
        if (!m.isInvertible()) {
            qCWarning(kp::numerion::mathLog) << "arc item matrix cannot be inverted; its fill is left out";
        } else {
            // The outline stays in item space and the matrix is passed beside it. The object is
            // kept as a member after the paint because HitTest and PickByRegion ask it about the
            // filled area.
            m_fillAreas = std::make_unique<KpFillAreaSingleStroke>(ClosedOutline(true), &m);
            m_fillAreas->Fill(*graphics, QBrush(QColor::fromRgba(argbOf(m_fillColor.get()))));
        }
    }
    // The heads come back in canvas space already and must not be mapped again. They are drawn
    // solid even when the arc is dashed.
    const QList<QLineF> heads = HeadLines();
    if (!heads.isEmpty()) {
        QPen head = pen;
        head.setStyle(Qt::SolidLine);
        graphics->setPen(head);
        graphics->drawLines(heads);
    }
    graphics->restore();
}

QList<QLineF> CKpMath2DNewArc::HeadLines() {
    QList<QLineF> lines;
    // Any non-zero number puts a head at the arc's end; only 2 adds the one at the start.
    if (m_kind != 0 || m_arrows == 0) return lines;
    // The points are mapped before the heads are built, so the head length stays in canvas pixels
    // at every zoom.
    const QPolygonF flat = m_matrix.map(FlatArc());
    if (flat.size() < 2) return lines;
    const double length = LinePen().widthF() + 10;
    auto head = [&](const QPointF& tip, const QPointF& aim) {
        QPointF left, right;
        kp::plane::ArrowHeadLines(tip, aim, length, &left, &right);
        lines << QLineF(tip, left) << QLineF(tip, right);
    };
    // The aim is the neighbouring flattened point, so the head follows the local direction of the
    // arc; this is why at least two points are required above.
    head(flat.last(), flat[flat.size() - 2]);
    if (m_arrows == 2) head(flat.first(), flat[1]);
    return lines;
}

// --- bounds and picking ------------------------------------------------------------------------

HRESULT CKpMath2DNewArc::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    QMutexLocker lock(&m_lock);
    *result = QRectF();
    if (m_arcPath.isEmpty()) return S_OK;
    QPainterPath path = m_arcPath;
    // Only the sector needs extra points, as its centre may lie outside the arc's box. A chord
    // joins two points of the arc and cannot enlarge it.
    if (m_kind == 2) {
        path.lineTo(m_center);
        path.lineTo(m_arcPath.currentPosition());
    }
    const QPainterPath placed = m_matrix.map(path);
    QRectF r = placed.boundingRect();
    // Added after mapping because the pen width is in canvas pixels: width 2 grows each side by 1
    // whatever the zoom.
    const double half = std::max(0, m_lineWidth) / 2.0;
    r.adjust(-half, -half, half, half);
    // A box that is still almost without extent is placed at the arc's mapped end point.
    if (r.width() <= kp::kEmptyExtent || r.height() <= kp::kEmptyExtent)
        r.moveTopLeft(m_matrix.map(m_arcPath.currentPosition()));
    r.adjust(-m_marginX, -m_marginY, m_marginX, m_marginY);
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        r = QRectF();
    *result = r;
    return S_OK;
}

QRectF CKpMath2DNewArc::itemBounds() {
    QRectF r;
    GetBoundRect(&r);
    return r;
}

HRESULT CKpMath2DNewArc::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (!std::isfinite(x) || !std::isfinite(y) || m_arcPath.isEmpty()) return S_OK;
    const QPointF point(x, y);
    const QRectF b = itemBounds();
    // A cheap rejection before the costly stroking. The edges count as inside, and the negated
    // form also refuses a bound that is not a number.
    if (!(x >= b.left() && x <= b.right() && y >= b.top() && y <= b.bottom())) return S_OK;
    const QPainterPath placed = m_matrix.map(pickOutline());
    float renderWidth = 0;
    if (auto render = facet<IKpRenderProperty>()) render->GetWidth(&renderWidth);
    QPen band = LinePen();
    band.setCapStyle(Qt::RoundCap);
    // The band that counts as a hit is at least 10 pixels wide, so a thin line can be hit up to
    // about 5 pixels to either side. The width compared is that of the render property, not
    // m_lineWidth.
    if (renderWidth >= 10) {
        band.setWidthF(renderWidth);
    } else {
        band.setColor(Qt::black);
        band.setWidthF(10);
    }
    QPainterPathStroker stroker(band);
    stroker.setCurveThreshold(0.25);
    if (stroker.createStroke(placed).contains(point)) {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // The inside counts only through the areas of a filled paint, so before the first one just the
    // lines can be hit.
    if (m_isFill && m_fillAreas && m_fillAreas->ContainsPoint(point)) *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpMath2DNewArc::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    // Regions clear of the item's bounds are dismissed before any stroke is built.
    if (m_arcPath.isEmpty() || !region->intersects(itemBounds())) return S_OK;
    // The stroke has the pen's own width here, without the widening HitTest applies, so a region
    // must overlap the line as drawn or the fill.
    QPainterPathStroker stroker(LinePen());
    stroker.setCurveThreshold(0.25);
    if (!stroker.createStroke(m_matrix.map(pickOutline())).intersected(*region).isEmpty() ||
        (m_isFill && m_fillAreas && m_fillAreas->IntersectsRegion(*region)))
        *picked = VARIANT_TRUE;
    return S_OK;
}

// --- creation by pen ------------------------------------------------------------------------------

void CKpMath2DNewArc::notifyRepaint(const QRectF& area, bool withItem) {
    if (!m_defaultCreatingPainter) return;
    if (withItem)
        m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), m_canvasWnd, float(area.x()),
                                              float(area.y()), float(area.width()), float(area.height()));
    else
        m_defaultCreatingPainter->UpdateScreen(m_canvasWnd, float(area.x()), float(area.y()), float(area.width()),
                                               float(area.height()));
}

HRESULT CKpMath2DNewArc::CreateStart(float x, float y, uint64_t time, float pressure, LONG reserved) {
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    m_createOrigin = QPointF(x, y);
    // Treating the press as a first drag gives an arc at once: both distances are 0, so the
    // rectangle is m_clickSize (100 by default) in each direction.
    return CreateDrag(x, y, time, pressure, reserved);
}

HRESULT CKpMath2DNewArc::CreateDrag(float x, float y, uint64_t, float, LONG) {
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    double px = x, py = y;
    // Each axis is judged alone. From origin (50, 50) with the pen at (50.5, 80), x becomes 150.5
    // and y stays 80, giving a rectangle 100.5 by 30.
    if (std::fabs(m_createOrigin.x() - px) <= 1) px += m_clickSize;
    if (std::fabs(m_createOrigin.y() - py) <= 1) py += m_clickSize;
    // Normalising lets the pen move left or up from the origin and still gives a positive width
    // and height.
    const QRectF rect = QRectF(m_createOrigin, QPointF(px, py)).normalized();
    // Read before m_boundPoints is overwritten, so that the repaint area also covers the previous
    // arc and erases it while the pen moves.
    const QRectF before = m_boundPoints.isEmpty() ? QRectF() : KpHelperGeometry::BoundingRect(m_boundPoints);
    RebuildArc(rect);
    m_boundPoints = cornersOf(rect);
    m_center = rect.center();
    QRectF area = rect;
    if (before.width() > kp::kEmptyExtent && before.height() > kp::kEmptyExtent) area = area.united(before);
    area.adjust(-m_createMargin, -m_createMargin, m_createMargin, m_createMargin);
    notifyRepaint(area, true);
    return S_OK;
}

HRESULT CKpMath2DNewArc::CreateEnd(float, float, uint64_t, float, LONG) {
    // The geometry is already final from the last drag; this only asks for a plain refresh without
    // handing over the item.
    notifyRepaint(itemBounds(), false);
    return S_OK;
}

// --- storage --------------------------------------------------------------------------------------

HRESULT CKpMath2DNewArc::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    SaveItemAttributes(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    // The last argument of each call is the default and must match the one in ItemFromXmlElement,
    // because loading assumes it for an absent attribute.
    SetAttrFloat(e, "StartAngle", m_startAngle, 0.0f);
    SetAttrFloat(e, "SweepAngle", m_sweepAngle, -90.0f);
    SetAttrInt(e, "KindType", m_kind, 0);
    SetAttrFloat(e, "CenterPtX", float(m_center.x()), 0.0f);
    SetAttrFloat(e, "CenterPtY", float(m_center.y()), 0.0f);
    SetAttrInt(e, "LineMode", m_lineMode, 0);
    SetAttrVariantBool(e, "IsFill", m_isFill, VARIANT_TRUE);
    SetAttrColor(e, "FillColor", argbOf(m_fillColor.get()), kStoredFillDefault);
    SetAttrInt(e, "ArrowNum", m_arrows, 0);
    SetAttrColor(e, "LineColor", argbOf(m_lineColor.get()), kBlack);
    SetAttrInt(e, "LineWidth", m_lineWidth, 2);
    return S_OK;
}

HRESULT CKpMath2DNewArc::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    LoadItemAttributes(d, e, o);
    if (e.isNull()) return S_OK;
    using namespace KpHelperXml;
    // The angles have to be read before RebuildArc below, which builds the path from them.
    m_startAngle = GetAttrFloat(e, "StartAngle", 0.0f);
    m_sweepAngle = GetAttrFloat(e, "SweepAngle", -90.0f);
    m_kind = kp::plane::ReadInt(e, "KindType", 0);
    m_center = QPointF(GetAttrFloat(e, "CenterPtX", 0.0f), GetAttrFloat(e, "CenterPtY", 0.0f));
    m_lineMode = kp::plane::ReadInt(e, "LineMode", 0);
    m_isFill = GetAttrVariantBool(e, "IsFill", VARIANT_TRUE);
    setArgb(m_fillColor.get(), GetAttrColor(e, "FillColor", kStoredFillDefault));
    m_arrows = kp::plane::ReadInt(e, "ArrowNum", 0);
    setArgb(m_lineColor.get(), GetAttrColor(e, "LineColor", kBlack));
    m_lineWidth = kp::plane::ReadInt(e, "LineWidth", 2);
    if (m_boundPoints.isEmpty()) qCWarning(kp::numerion::mathLog) << "arc without bound points; it takes a 2 px square";
    // The minimum extent of 2 keeps an arc with flat or absent bounds from collapsing to nothing.
    const QRectF rect = pointsBound(m_boundPoints);
    RebuildArc(rect);
    const QString name = e.tagName();
    // The tag name tells the formats apart: the item's own element is complete at this point,
    // while the older ones take their centre from the rectangle and their kind and arrows from the
    // name.
    if (name == QString::fromUtf16(kTypeName)) return S_OK;
    // An older canvas arc or sector.
    m_center = rect.center();
    if (name == QLatin1String("KpArc")) {
        m_arrows = 0, m_isFill = VARIANT_FALSE, m_kind = 0;
    } else if (name == QLatin1String("KpArcSingleArrow")) {
        m_arrows = 1, m_isFill = VARIANT_FALSE, m_kind = 0;
    } else if (name == QLatin1String("KpArcDualArrow")) {
        m_arrows = 2, m_isFill = VARIANT_FALSE, m_kind = 0;
    } else if (name == QLatin1String("KpSector")) {
        m_arrows = 0, m_kind = 2;
        // An older sector without the attribute counts as filled; this replaces the IsFill value
        // read above.
        m_isFill = GetAttrBoolDefault(e, "NeedFill", true) ? VARIANT_TRUE : VARIANT_FALSE;
    }
    if (!e.firstChildElement("RenderProperty").isNull()) {
        // The colours are unpacked to plain integers for the call and then written back into the
        // item's own colour objects.
        uint32_t line = argbOf(m_lineColor.get()), fill = argbOf(m_fillColor.get());
        kp::plane::ReadOlderLine(facet<IKpRenderProperty>().get(), &m_lineWidth, &line, &m_lineMode, &fill);
        setArgb(m_lineColor.get(), line);
        setArgb(m_fillColor.get(), fill);
    }
    return S_OK;
}

