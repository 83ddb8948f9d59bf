/*
 * Does the arithmetic of pen points, keeps a stroke's Qt pen in step with its settings, and turns
 * arriving points into a curve. BeginPoints resets the shared state and picks the mode, AddPoint
 * extends the stroke, and EndPoints fits the last piece and leaves the whole curve in m_outline.
 * Between them m_splitIndex marks the raw point where the unconfirmed tail starts, and m_lengths
 * runs parallel to the points with the distance travelled so far. The steps must come in that
 * order, because EndPoints empties m_lengths and BeginPoints gives it its first entry.
 */
#include "resources/text/KpHwInputStroke.h"

#include "interfaces/KpRenderPropertyDrawing.h"
#include "ink/strokes/KpCurveFit.h"
#include "ink/strokes/KpInkGeometry.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cfloat>
#include <cmath>

// --- TevInputPoint -------------------------------------------------------------------------

namespace {
// The tick count is read as unsigned, so a negative int32 stands for a large time: -2 is
// 4294967294, and half of it is 2147483647. The product has to fit in 32 unsigned bits, since
// converting a double outside that range is undefined.
int32_t scaledTime(int32_t time, float factor) {
    return int32_t(uint32_t(double(uint32_t(time)) * double(factor)));
}
} // namespace

TevInputPoint TevInputPoint::operator-(const TevInputPoint& o) const {
    // Times are subtracted as unsigned because signed overflow is undefined. A tick count that
    // wraps between two samples still gives the right gap: -2147483648 minus 2147483647 comes out
    // as 1.
    return TevInputPoint(x - o.x, y - o.y, int32_t(uint32_t(time) - uint32_t(o.time)), pressure - o.pressure);
}
TevInputPoint TevInputPoint::operator+(const TevInputPoint& o) const {
    return TevInputPoint(x + o.x, y + o.y, int32_t(uint32_t(time) + uint32_t(o.time)), pressure + o.pressure);
}
TevInputPoint TevInputPoint::operator*(float f) const {
    return TevInputPoint(x * f, y * f, scaledTime(time, f), pressure * f);
}
TevInputPoint TevInputPoint::operator/(float d) const {
    return TevInputPoint(x / d, y / d, int32_t(uint32_t(double(uint32_t(time)) / double(d))), pressure / d);
}
float TevInputPoint::Dot(const TevInputPoint& o) const { return x * o.x + y * o.y; }
float TevInputPoint::Length() const { return std::sqrt(x * x + y * y); }
TevInputPoint& TevInputPoint::Normalize() { return SetLength(1.0f); }
TevInputPoint& TevInputPoint::SetLength(float length) {
    const float l = Length();
    // A vector this short has no usable direction, and dividing by its length would blow up the
    // coordinates.
    if (l > 1e-6f) {
        x = x * length / l;
        y = y * length / l;
    }
    return *this;
}
TevInputPoint TevInputPoint::Lerp(const TevInputPoint& a, const TevInputPoint& b, float t) {
    // A float cannot hold every 32-bit tick count, so the times are blended in double. Ticks 100
    // and 103 at t = 0.5 give 101.5, cut to 101.
    const double ta = double(uint32_t(a.time)), tb = double(uint32_t(b.time));
    return TevInputPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, int32_t(uint32_t(ta + (tb - ta) * double(t))),
                         a.pressure + (b.pressure - a.pressure) * t);
}

// --- TevRenderProperty ---------------------------------------------------------------------

namespace {
QColor argb(uint32_t v) { return QColor::fromRgba(QRgb(v)); }
} // namespace

TevRenderProperty::TevRenderProperty() {
    m_pen = std::make_unique<QPen>();
    applyPenColor();
    m_pen->setWidthF(m_width);
    kp::applyDashStyle(*m_pen, m_dashStyle);
    kp::applyCaps(*m_pen, m_startCap, m_endCap);
    m_pen->setJoinStyle(Qt::RoundJoin);
    m_fillBrush = std::make_unique<QBrush>(argb(m_fillColor));
}

TevRenderProperty::~TevRenderProperty() = default;

// The alpha comes from m_drawTransparency alone; whatever stands in the top byte of m_drawColor is
// masked off.
void TevRenderProperty::applyPenColor() {
    if (!m_pen) return;
    m_pen->setColor(argb((uint32_t(m_drawTransparency & 0xFF) << 24) | (m_drawColor & 0x00FFFFFFu)));
}

void TevRenderProperty::SetWidth(float width) {
    m_width = width;
    if (m_pen) m_pen->setWidthF(width);
}

// A top byte in rgb is dropped, so a caller cannot change the opacity through the colour.
void TevRenderProperty::SetColor(uint32_t rgb) {
    m_penKind = 0;
    m_drawColor = (uint32_t(m_drawTransparency & 0xFF) << 24) | (rgb & 0x00FFFFFFu);
    if (m_pen) m_pen->setColor(argb(m_drawColor));
}

void TevRenderProperty::SetDashStyle(int32_t style) {
    m_dashStyle = style;
    if (m_pen) kp::applyDashStyle(*m_pen, style);
}

void TevRenderProperty::SetCaps(int32_t startCap, int32_t endCap) {
    m_startCap = startCap;
    m_endCap = endCap;
    if (m_pen) kp::applyCaps(*m_pen, startCap, endCap);
}

// --- TevInputStroke ------------------------------------------------------------------------

namespace kp::stowery {
void AppendBezierGroups(QPainterPath& path, const TevInputStroke::Points& c) {
    for (size_t i = 0; i + 3 < c.size(); i += 4) {
        // A group that starts where the last one ended carries on the same subpath, so the pen
        // joins the two pieces; a moveTo there would give each piece its own caps. An empty path
        // reports (0, 0) as its position, hence the first test.
        if (path.isEmpty() || path.currentPosition() != QPointF(c[i].x, c[i].y)) path.moveTo(c[i].x, c[i].y);
        path.cubicTo(c[i + 1].x, c[i + 1].y, c[i + 2].x, c[i + 2].y, c[i + 3].x, c[i + 3].y);
    }
}
} // namespace kp::stowery

using kp::stowery::AppendBezierGroups;

namespace {
// No canvas reaches this far; a point beyond it (or not a number) is a
// broken sample, and fitting through it would only spread the damage.
constexpr float kFarthest = 1e7f;
bool usable(const KpInkPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest;
}
} // namespace

// The outline keeps QPainterPath's own fill rule, odd-even (alternate).
TevInputStroke::TevInputStroke(ITevInputStrokeOwner* owner) : m_owner(owner) {}

TevInputStroke::~TevInputStroke() = default;

void TevInputStroke::PenDown(int, const TevInputPoint& point) { BeginPoints(m_points, point, true); }
void TevInputStroke::PenUp(int, const TevInputPoint& point) { EndPoints(m_points, point, true); }
void TevInputStroke::PenMove(int, const TevInputPoint&, const TevInputPoint& point) { AddPoint(m_points, point, true); }

// Clears what an earlier stroke left and stores the first point with length 0, so that
// m_lengths[i] is the distance travelled up to points[i].
void TevInputStroke::BeginPoints(Points& points, const TevInputPoint& point, bool) {
    m_lengths.clear();
    m_splitIndex = 0;
    m_continuity = 0;
    m_outline = QPainterPath();
    m_confirmed.clear();
    m_tail.clear();
    points.clear();
    points.push_back(point.ink());
    m_lengths.push_back(0.0f);
    // The mode is chosen once per stroke: a pen changed while the stroke is under way takes effect
    // in the mode at the next BeginPoints.
    m_mode = (m_renderProperty.GetFillTransparency() == 255 && m_renderProperty.GetStartCap() == 2 &&
              m_renderProperty.GetEndCap() == 2 && m_renderProperty.GetDashStyle() == 0)
                 ? 0
                 : 1;
}

void TevInputStroke::AddPoint(Points& points, const TevInputPoint& point, bool repaint) {
    if (m_mode == 0) AddPointIncremental(points, point, repaint);
    else AddPointFullRedraw(points, point, repaint);
}

// Compares the new point with the direction in which the confirmed curve ends, given by its last
// two controls. With the limit 0.5 an angle up to 90 degrees counts as a corner: for an end at
// (10, 0) and a control at (0, 0), the point (5, 1) turns back at about 11 degrees, while (20, 0)
// goes straight on at 180. Before the first confirmed stretch there is no end to compare with.
bool TevInputStroke::turnedBack(const KpInkPoint& p) const {
    if (m_confirmed.size() < 2) return false;
    const KpInkPoint& e = m_confirmed[m_confirmed.size() - 1];
    const KpInkPoint& h = m_confirmed[m_confirmed.size() - 2];
    const float angle = kp::ink::VertexAngle(e.x, e.y, h.x, h.y, p.x, p.y);
    // A point on the end itself gives no angle: no corner.
    return angle == angle && double(angle) <= double(m_turnLimit) * 3.14159265358979;
}

// Fits the points from m_splitIndex on. The continuity flag is set after a stretch confirmed by
// its length, and clear at the start of a stroke or after a corner.
void TevInputStroke::fitTail(const Points& points) {
    kp::ink::FitPiece(points, m_splitIndex, m_tail, m_confirmed, m_continuity != 0, m_fitTolerance);
}

void TevInputStroke::rebuildOutline(bool withConfirmed) {
    m_outline = QPainterPath();
    if (withConfirmed) AppendBezierGroups(m_outline, m_confirmed);
    AppendBezierGroups(m_outline, m_tail);
}

void TevInputStroke::showRect(const QRectF& r) {
    if (m_owner) m_owner->RepaintStrokeRect(this, float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}

void TevInputStroke::confirm(Points& points, bool continuity, bool repaint) {
    m_confirmed.insert(m_confirmed.end(), m_tail.begin(), m_tail.end());
    QRectF oldRect;
    if (repaint) {
        // The outline still holds the old tail: the owner paints it into
        // the canvas image once, so it need not be drawn again.
        if (m_owner) m_owner->RepaintStroke(this);
        oldRect = GetBounds();
    }
    // The new point is already in the list, while the old tail ended one point earlier. With 8
    // points the split becomes 6, so the new tail runs from point 6 to point 7 and leaves no gap
    // after the confirmed curve.
    m_splitIndex = int(points.size()) - 2;
    m_continuity = continuity ? 1 : 0;
    fitTail(points);
    if (repaint) {
        rebuildOutline(false);
        // The old tail's place is shown as well, because its ink has just left the outline and now
        // has to come from the canvas image.
        showRect(oldRect.united(GetBounds()));
    }
}

void TevInputStroke::AddPointIncremental(Points& points, const TevInputPoint& point, bool repaint) {
    if (points.empty()) return;
    const KpInkPoint p = point.ink();
    // The negated test below also drops a distance that is not a number, which a plain d <= 1e-6
    // would let through.
    const float d = kp::ink::Distance(points.back(), p);
    // Too close, or a broken sample: dropped.
    if (!(d > 1e-6f) || !usable(p)) return;
    points.push_back(p);
    m_lengths.push_back(m_lengths.back() + d);
    // Length is tested before the corner, so a point that meets both conditions keeps the curve
    // continuous. With the split at length 12 and a total of 43, 31 pixels have been travelled and
    // the tail is confirmed.
    if (m_lengths.back() - m_lengths[size_t(m_splitIndex)] >= m_pieceLength) {
        confirm(points, true, repaint);
        return;
    }
    if (turnedBack(p)) {
        confirm(points, false, repaint);
        return;
    }
    fitTail(points);
    if (repaint) {
        rebuildOutline(false);
        showRect(GetBounds());
    }
}

// Follows the same splitting rules as AddPointIncremental, but nothing is handed to the owner for
// keeping: the outline is rebuilt from the confirmed pieces and the tail at each accepted point.
void TevInputStroke::AddPointFullRedraw(Points& points, const TevInputPoint& point, bool repaint) {
    if (points.empty()) return;
    const KpInkPoint p = point.ink();
    const float d = kp::ink::Distance(points.back(), p);
    if (!(d > 1e-6f) || !usable(p)) return;
    points.push_back(p);
    m_lengths.push_back(m_lengths.back() + d);
    const float travelled = m_lengths.back() - m_lengths[size_t(m_splitIndex)];
    if (travelled < m_pieceLength && turnedBack(p)) {
        m_confirmed.insert(m_confirmed.end(), m_tail.begin(), m_tail.end());
        m_splitIndex = int(points.size()) - 2;
        m_continuity = 0;
    } else if (travelled >= m_pieceLength) {
        m_confirmed.insert(m_confirmed.end(), m_tail.begin(), m_tail.end());
        m_splitIndex = int(points.size()) - 2;
        m_continuity = 1;
    }
    fitTail(points);
    if (repaint) {
        rebuildOutline(true);
        showRect(GetBounds());
    }
}

void TevInputStroke::EndPoints(Points& points, const TevInputPoint& point, bool repaint) {
    if (points.empty()) {
        // An end without a beginning starts the stroke there.
        BeginPoints(points, point, repaint);
    }
    KpInkPoint p = point.ink();
    if (!usable(p)) {
        // A pen-up off the numbers ends where the pen last was.
        p.x = points.back().x;
        p.y = points.back().y;
    }
    // A pen-up on the spot of the pen-down gives the fitter no direction, so a tap at (100, 50)
    // ends at (101, 51).
    if (points.size() == 1 && kp::ink::Distance(points.front(), p) <= 1e-6f) {
        // A tap leaves a short segment.
        p.x += 1.0f;
        p.y += 1.0f;
    }
    const float d = kp::ink::Distance(points.back(), p);
    points.push_back(p);
    // The last point is stored even when it repeats the one before it, and a length that is not a
    // number counts as 0, so the running total stays finite.
    m_lengths.push_back((m_lengths.empty() ? 0.0f : m_lengths.back()) + (std::isfinite(d) ? d : 0.0f));
    if (m_splitIndex > int(points.size()) - 1) m_splitIndex = int(points.size()) - 1;
    fitTail(points);
    m_confirmed.insert(m_confirmed.end(), m_tail.begin(), m_tail.end());
    // In either mode the finished outline holds the whole curve, not just the tail.
    m_outline = QPainterPath();
    AppendBezierGroups(m_outline, m_confirmed);
    if (repaint && m_lengths.back() <= 5.0f) showRect(GetBounds());
    // Only the fitting state goes; the raw points and the outline stay. BeginPoints has to run
    // before the next AddPoint, which reads m_lengths.back().
    m_lengths.clear();
    m_confirmed.clear();
    m_tail.clear();
}

void TevInputStroke::Draw(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Works on a copy, so the narrowing does not add up over repeated draws: a pen of width 2
    // draws at 1.1 each time.
    QPen pen = m_renderProperty.Pen() ? *m_renderProperty.Pen() : QPen(Qt::black, m_renderProperty.GetWidth());
    // The lines are drawn 0.55 times as wide as the pen.
    pen.setWidthF(pen.widthF() * m_widthScale);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_outline);
    painter.restore();
}

QRectF TevInputStroke::GetBounds(QRectF* out) {
    // Without a fitted curve the raw points are joined by straight lines. They are stored in
    // m_outline itself, so Draw paints them too until the outline is next rebuilt.
    if (m_outline.elementCount() == 0 && !m_points.empty()) {
        m_outline.moveTo(m_points.front().x, m_points.front().y);
        for (size_t i = 1; i < m_points.size(); ++i) m_outline.lineTo(m_points[i].x, m_points[i].y);
    }
    QRectF r;
    if (m_outline.elementCount() > 0) {
        QPainterPathStroker stroker;
        const QPen* pen = m_renderProperty.Pen();
        // Measures with the full pen width, although Draw uses a narrower line, so the result
        // covers the ink.
        stroker.setWidth(pen ? pen->widthF() : m_renderProperty.GetWidth());
        stroker.setCapStyle(pen ? pen->capStyle() : Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        r = stroker.createStroke(m_outline).boundingRect();
        // A path the stroker cannot widen (one point) still has its place.
        if (r.isNull()) r = m_outline.boundingRect();
        if (r.width() <= double(FLT_EPSILON) || r.height() <= double(FLT_EPSILON)) {
            const QPointF last = m_outline.elementAt(m_outline.elementCount() - 1);
            r.moveTo(last);
        }
    }
    // The margin also gives an empty stroke a size: a null rectangle becomes 6 by 6 around the
    // origin.
    r.adjust(-3.0, -3.0, 3.0, 3.0);
    if (out) *out = r;
    return r;
}
