#include "ink/strokes/KpBrushGeometry.h"

#include "ink/recognition/KpInkHelperGeometry.h"

#include <algorithm>
#include <cmath>

namespace kp::ink {

namespace {

constexpr double kPi = 3.141592653589793;

double usableRadius(float r) { return std::isfinite(r) && r > 0.0f ? double(r) : 0.0; }

// Qt measures arc angles in degrees counter-clockwise on screen (y down);
// the angles here are those of (cos a, sin a) in the item's own y-down
// coordinates, hence the sign change.
void addCircle(QPainterPath& path, double cx, double cy, double r) {
    if (r <= 0.0) return;
    path.addEllipse(QPointF(cx, cy), r, r);
}

void subdivide(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double flatness,
               int depth, std::vector<QPointF>& out) {
    const QPointF chord = p3 - p0;
    const double len = std::hypot(chord.x(), chord.y());
    auto distance = [&](const QPointF& p) {
        if (len <= 1e-12) return std::hypot(p.x() - p0.x(), p.y() - p0.y());
        return std::fabs((p.x() - p0.x()) * chord.y() - (p.y() - p0.y()) * chord.x()) / len;
    };
    const double d = std::max(distance(p1), distance(p2));
    if (depth >= 16 || !(d > flatness)) {
        out.push_back(p3);
        return;
    }
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, m = (ab + bc) / 2;
    subdivide(p0, a, ab, m, flatness, depth + 1, out);
    subdivide(m, bc, c, p3, flatness, depth + 1, out);
}

} // namespace

void AddTwoCircleOutline(float x1, float y1, float r1f, float x2, float y2, float r2f, QPainterPath& path) {
    const double r1 = usableRadius(r1f), r2 = usableRadius(r2f);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    float touching[8];
    if (!KpHelperGeometry::CircleOuterTangents(x1, y1, float(r1), x2, y2, float(r2), touching)) {
        if (r1 >= r2) addCircle(path, x1, y1, r1);
        else addCircle(path, x2, y2, r2);
        return;
    }
    // The outer tangents touch both circles at theta +- phi, measured from
    // the direction from the first centre to the second: phi is the angle of
    // the second tangent's normal (read on the larger circle) from theta.
    const double theta = std::atan2(dy, dx);
    const bool onFirst = r1 >= r2;
    const double nx = onFirst ? touching[4] - x1 : touching[6] - x2, ny = onFirst ? touching[5] - y1 : touching[7] - y2;
    const double phi = std::fabs(std::remainder(std::atan2(ny, nx) - theta, 2 * kPi));
    const double deg = 180.0 / kPi;
    const double a1 = theta + phi;  // tangent point on the first circle, one side
    const QRectF box1(x1 - r1, y1 - r1, 2 * r1, 2 * r1), box2(x2 - r2, y2 - r2, 2 * r2, 2 * r2);
    path.moveTo(x1 + r1 * std::cos(a1), y1 + r1 * std::sin(a1));
    // Round the back of the first disc: from theta + phi to theta - phi + 2 pi.
    path.arcTo(box1, -a1 * deg, -(2 * kPi - 2 * phi) * deg);
    // Across the tangent to the second disc and round its front.
    const double b1 = theta - phi;
    path.lineTo(x2 + r2 * std::cos(b1), y2 + r2 * std::sin(b1));
    path.arcTo(box2, -b1 * deg, -(2 * phi) * deg);
    path.closeSubpath();
}

std::vector<QPointF> FlattenCubic(const KpInkPoint* c, double flatness) {
    std::vector<QPointF> out;
    const QPointF p0(c[0].x, c[0].y), p1(c[1].x, c[1].y), p2(c[2].x, c[2].y), p3(c[3].x, c[3].y);
    out.push_back(p0);
    subdivide(p0, p1, p2, p3, flatness > 0 ? flatness : 1.0, 0, out);
    return out;
}

QRectF PieceBounds(const std::vector<KpInkPoint>& points, float grow) {
    if (points.empty()) return QRectF();
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const KpInkPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    QRectF r(minX, minY, std::max(2.0f, maxX - minX), std::max(2.0f, maxY - minY));
    const double g = std::isfinite(grow) ? double(grow) : 0.0;
    return r.adjusted(-g, -g, g, g);
}

} // namespace kp::ink
