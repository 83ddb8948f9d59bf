/*
 * Tests a stroke for one gesture after another and stops at the first that fits. Gesture is reset
 * at the start, so a stroke that no test accepts reports None. The scribble and loop tests read
 * the points as written; only the arrow test works on a simplified copy, through m_shapes.
 */
#include "ink/recognition/KpGestureRecognizer.h"

#include "helpers/KpHelperGeometry.h"
#include "ink/recognition/KpInkHelperGeometry.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(gestureLog, "kp.ink.gesture")

constexpr float kPi = 3.1415927f;
// An eighth of a turn to either side, so right and left each accept a quarter of the circle.
constexpr float kArrowTolerance = kPi / 4.0f;
constexpr float kSimplifyTolerance = 4.0f;

bool allFinite(const std::vector<KpInkPoint>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const KpInkPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

QPointF pointF(const KpInkPoint& p) { return QPointF(p.x, p.y); }

} // namespace

void KpGestureRecognizer::Recognize(const std::vector<KpInkPoint>& points) {
    Gesture = None;
    if (points.empty()) return;
    if (!allFinite(points)) {
        qCWarning(gestureLog) << "stroke with a non-finite coordinate is no gesture";
        return;
    }
    const QRectF box = KpHelperGeometry::InkBoundingBox(points);
    if (box.width() * box.height() <= double(TapArea)) {
        Gesture = Tap;
        return;
    }
    if (IsScribble(points)) {
        Gesture = Scribble;
        return;
    }
    if (IsLasso(points)) {
        Gesture = Select;
        return;
    }
    const std::vector<KpInkPoint> simplified =
        KpHelperGeometry::Simplify(points, 0, int(points.size()) - 1, kSimplifyTolerance);
    // m_shapes outlives the call, so values left by an earlier stroke must not satisfy the size
    // check below.
    m_shapes.Params.clear();
    if (!m_shapes.RecognizeArrowSegment(simplified) || m_shapes.Params.size() < 4) return;
    const QPointF tail(m_shapes.Param(0), m_shapes.Param(1)), tip(m_shapes.Param(2), m_shapes.Param(3));
    if (!(KpHelperGeometry::Distance(tail, tip) > ArrowLength)) return;
    const float angle =
        KpHelperGeometry::PointAngle(float(tail.x()), float(tail.y()), float(tip.x()), float(tip.y()), true);
    // Right lies where the angle wraps, so it is tested at both ends: shafts 10 degrees to either
    // side give about 0.17 and 6.11. A vertical shaft fits neither direction and stays None.
    if (angle <= kArrowTolerance || std::fabs(angle - 2.0f * kPi) <= kArrowTolerance) Gesture = NextSlide;
    else if (std::fabs(angle - kPi) <= kArrowTolerance) Gesture = PreviousSlide;
}

bool KpGestureRecognizer::IsScribble(const std::vector<KpInkPoint>& points) const {
    if (points.size() < 2) return false;
    const QRectF box = KpHelperGeometry::InkBoundingBox(points);
    const float side = float(std::max(box.width(), box.height()));
    // Points that all coincide have no extent to divide by.
    if (!(side > 0.0f)) return false;
    // A square loop has a ratio of 4.0 and stays just below the limit, so it can still be a lasso.
    return KpHelperGeometry::PathLength(points, 0, int(points.size()) - 1) / side > ScribbleRatio;
}

bool KpGestureRecognizer::IsLasso(const std::vector<KpInkPoint>& points) const {
    const size_t n = points.size();
    if (n <= 3) return false;
    // The middle point belongs to neither half, so the two segments beside
    // it (which always meet there) are not counted as a crossing.
    const std::vector<KpInkPoint> a(points.begin(), points.begin() + std::ptrdiff_t(n / 2));
    const std::vector<KpInkPoint> b(points.begin() + std::ptrdiff_t(n / 2 + 1), points.end());
    std::vector<KpInkPoint> crossings;
    if (!KpHelperGeometry::PolylineCrossings(a, b, nullptr, &crossings) || crossings.size() != 1) return false;
    const QPointF cross = pointF(crossings.front());
    const float d1 = KpHelperGeometry::Distance(pointF(points.front()), cross);
    const float d2 = KpHelperGeometry::Distance(pointF(points.back()), cross);
    // Ends 60 and 30 from the crossing pass; 60 and 10 fail, as they differ by 50.
    return d1 < LassoEndDistance && d2 < LassoEndDistance && std::fabs(d1 - d2) < LassoEndDifference;
}
