/*
 * Works out bounds, rotations, directions, distances and crossings from the values passed in,
 * without keeping state. The functions build on each other: a transformed rectangle is the
 * bounding box of its mapped corners, the distance to a line comes from two direction angles, and
 * the polyline search runs the segment test on each pair of segments. Near-zero lengths, rotation
 * angles and determinants are caught with a tolerance of 1e-6 before they can spoil a result.
 */
#include "helpers/KpHelperGeometry.h"

#include <algorithm>
#include <cmath>

namespace KpHelperGeometry {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kTwoPi = 6.2831855f;

LONG truncate(float v) {
    if (!(v == v)) return 0; // NaN
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return LONG(v);
}
} // namespace

QRectF RectToRectF(const RECT& r) {
    return QRectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top));
}

RECT RectFToRect(const QRectF& r) {
    const float x = float(r.x()), y = float(r.y());
    // The far edges are summed before truncation: x 0.6 with width 0.6 gives left 0 and right 1,
    // where truncating the width alone would give 0.
    return RECT{truncate(x), truncate(y), truncate(x + float(r.width())), truncate(y + float(r.height()))};
}

QRectF RectFromPoints(const QPointF& a, const QPointF& b) {
    const float ax = float(a.x()), ay = float(a.y()), bx = float(b.x()), by = float(b.y());
    return QRectF(std::min(ax, bx), std::min(ay, by), std::fabs(ax - bx), std::fabs(ay - by));
}

void RectCorners(const QRectF& rect, QList<QPointF>& corners) {
    const float x = float(rect.x()), y = float(rect.y());
    const float r = x + float(rect.width()), b = y + float(rect.height());
    corners.clear();
    corners << QPointF(r, b) << QPointF(r, y) << QPointF(x, y) << QPointF(x, b);
}

QRectF BoundingRect(const QList<QPointF>& points) {
    if (points.isEmpty()) return QRectF(0, 0, 0, 0);
    // Coordinates are expected within these start values, plus or minus 1000000, so that the first
    // point replaces them.
    float minX = 1000000.0f, minY = 1000000.0f, maxX = -1000000.0f, maxY = -1000000.0f;
    for (const QPointF& p : points) {
        const float x = float(p.x()), y = float(p.y());
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The minimum size grows right and down from the smallest corner: the single point (5, 5)
    // gives (5, 5, 2, 2).
    return QRectF(minX, minY, std::max(maxX - minX, 2.0f), std::max(maxY - minY, 2.0f));
}

QRectF TransformRect(const QRectF& rect, const QTransform& matrix) {
    QList<QPointF> corners;
    RectCorners(rect, corners);
    // All four corners are needed because a rotation can make any of them the outermost: a 10 by 4
    // rectangle turned a quarter comes out 4 by 10.
    for (QPointF& p : corners) {
        const QPointF m = matrix.map(p);
        p = QPointF(float(m.x()), float(m.y()));
    }
    return BoundingRect(corners);
}

void RotatePoint(float& x, float& y, float angle, float cx, float cy) {
    if (std::fabs(angle) <= 1e-6f) return;
    const float c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before x is overwritten, since the new y depends on the old x. (1, 0)
    // turned by pi/2 about the origin becomes (0, 1).
    const float dx = x - cx, dy = y - cy;
    x = cx + c * dx - s * dy;
    y = cy + c * dy + s * dx;
}

float PointAngle(float x1, float y1, float x2, float y2, bool flipY) {
    if (flipY) {
        y1 = -y1;
        y2 = -y2;
    }
    // A vertical direction has no finite slope, so it is answered before the division.
    if (x2 == x1) {
        if (y2 > y1) return kHalfPi;
        if (y2 < y1) return kThreeHalfPi;
        return 0.0f;
    }
    // atan only covers -pi/2 to pi/2, so the signs choose the quadrant. From (0, 0) to (-1, -1)
    // the slope gives 0.785, and adding pi makes 3.927; to (1, -1) it gives -0.785, and adding
    // 2*pi makes 5.498.
    const float a = std::atan((y2 - y1) / (x2 - x1));
    if (a > 0) return y2 > y1 ? a : a + kPi;
    if (a == 0) return x2 < x1 ? kPi : 0.0f;
    return y2 < y1 ? a + kTwoPi : a + kPi;
}

bool SegmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4,
                         QPointF* out) {
    return SegmentIntersection(p1, p2, p3, p4, out, nullptr);
}

bool SegmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4,
                         QPointF* out, float* tOut) {
    const float x1 = float(p1.x()), y1 = float(p1.y()), x2 = float(p2.x()), y2 = float(p2.y());
    const float x3 = float(p3.x()), y3 = float(p3.y()), x4 = float(p4.x()), y4 = float(p4.y());
    // Determinant of p1 + t(p2 - p1) = p3 + u(p4 - p3). For (0,0)-(4,0) and (1,-1)-(1,1) it is -8,
    // t is 0.25 and u is 0.5, so they cross at (1, 0). Segments on the same line also give 0 and
    // count as not crossing.
    const float d = (y3 - y4) * (x2 - x1) - (y2 - y1) * (x3 - x4);
    if (std::fabs(d) < 1e-6f) return false;
    const float t = ((y3 - y4) * (x3 - x1) - (x3 - x4) * (y3 - y1)) / d;
    if (out) *out = QPointF(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
    if (tOut) *tOut = t;
    const float u = -((y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1)) / d;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool PolylineIntersections(const QList<QPointF>& first, const QList<QPointF>& second, QList<float>& params,
                           QList<QPointF>& points) {
    for (qsizetype i = 0; i + 1 < first.size(); ++i) {
        QList<float> segmentParams;
        QList<QPointF> segmentPoints;
        for (qsizetype j = 0; j + 1 < second.size(); ++j) {
            QPointF at;
            float t = 0;
            if (!SegmentIntersection(first[i], first[i + 1], second[j], second[j + 1], &at, &t)) continue;
            // The whole part names the segment, the fraction the place on it: t 0.25 on segment 2
            // gives 2.25.
            const float param = float(i) + t;
            qsizetype k = 0;
            while (k < segmentParams.size() && !(segmentParams[k] > param)) ++k;
            segmentParams.insert(k, param);
            segmentPoints.insert(k, at);
        }
        // Neither list is emptied first, so pass empty ones if the answer is to speak for these
        // two polylines alone.
        params += segmentParams;
        points += segmentPoints;
    }
    return !params.isEmpty();
}

float Distance(const QPointF& a, const QPointF& b) {
    const float dx = float(a.x()) - float(b.x()), dy = float(a.y()) - float(b.y());
    return std::sqrt(dx * dx + dy * dy);
}

float PointLineDistance(const QPointF& a, const QPointF& b, const QPointF& p) {
    const float ap = Distance(a, p);
    if (Distance(a, b) <= 1e-6f) return ap;
    if (ap <= 1e-6f || Distance(b, p) <= 1e-6f) return 0.0f;
    const float ax = float(a.x()), ay = float(a.y());
    // The height over the line is ap times the sine of the angle at a: for a (0, 0), b (4, 0) and
    // p (3, 3) that is 4.243 * 0.707 = 3. A wrap by 2*pi does not change the sine, and fabs drops
    // the side.
    const float angle = PointAngle(ax, ay, float(p.x()), float(p.y()), true) -
                        PointAngle(ax, ay, float(b.x()), float(b.y()), true);
    return std::fabs(ap * std::sin(angle));
}

} // namespace KpHelperGeometry
