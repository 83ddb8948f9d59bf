#include "ink/recognition/KpInkHelperGeometry.h"

#include "ink/strokes/KpInkGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kp::ink {

namespace {
// The stamp as the unsigned number the input module passed.
double unsignedTime(int32_t t) { return double(uint32_t(t)); }

int32_t truncatedTime(double t) {
    if (!std::isfinite(t)) return 0;
    // Whole turns of the 32-bit counter wrap, as the integer arithmetic does.
    const double wrapped = std::fmod(std::trunc(t), 4294967296.0);
    return int32_t(uint32_t(int64_t(wrapped < 0 ? wrapped + 4294967296.0 : wrapped)));
}
} // namespace

KpInkPoint Interpolate(const KpInkPoint& a, const KpInkPoint& b, float t) {
    const double difference = double(uint32_t(b.time) - uint32_t(a.time));
    return KpInkPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                      truncatedTime(unsignedTime(a.time) + double(t) * difference),
                      a.pressure + t * (b.pressure - a.pressure));
}

KpInkPoint SetLength(KpInkPoint a, float length) {
    const float len = Length(a);
    if (len > 1e-6f) {
        a.x = a.x / len * length;
        a.y = a.y / len * length;
    }
    return a;
}

} // namespace kp::ink

namespace KpHelperGeometry {

namespace {

QPointF at(const std::vector<KpInkPoint>& points, int k) { return QPointF(points[size_t(k)].x, points[size_t(k)].y); }

bool validRange(const std::vector<KpInkPoint>& points, int i, int j) {
    return i >= 0 && j >= i && size_t(j) < points.size();
}

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = 3.141592653589793 / 180.0;

} // namespace

float PathLength(const std::vector<KpInkPoint>& points, int i, int j) {
    if (!validRange(points, i, j)) return 0.0f;
    float length = 0.0f;
    for (int k = i; k < j; ++k) length += Distance(at(points, k), at(points, k + 1));
    return length;
}

float ChordToPathRatio(const std::vector<KpInkPoint>& points, int i, int j) {
    if (!validRange(points, i, j)) return 0.0f;
    return Distance(at(points, i), at(points, j)) / PathLength(points, i, j);
}

float SubtendedAngle(float cx, float cy, const std::vector<KpInkPoint>& points, int i, int j) {
    if (!validRange(points, i, j)) return 0.0f;
    float sum = 0.0f;
    for (int k = i; k < j; ++k) {
        const KpInkPoint& p = points[size_t(k)];
        const KpInkPoint& q = points[size_t(k + 1)];
        sum += kp::ink::VertexAngle(cx, cy, p.x, p.y, q.x, q.y);
    }
    return sum;
}

void FarthestFromChord(const std::vector<KpInkPoint>& points, int i, int j, float& distance, int& index) {
    distance = -10.0f;
    index = i;
    if (!validRange(points, i, j)) return;
    const QPointF a = at(points, i), b = at(points, j);
    for (int k = i; k <= j; ++k) {
        const float d = PointLineDistance(a, b, at(points, k));
        if (d > distance) {
            distance = d;
            index = k;
        }
    }
}

bool SnapAngle(float angle, float step, float tolerance, bool degrees, float& snapped) {
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(angle)) return false;
    const double turns = (degrees ? 360.0 : kTwoPi) / double(step) + 0.5;
    // A step so small that the multiples cannot be walked is refused.
    if (turns > 1.0e7) return false;
    const int last = int(turns);
    for (int k = 0; k <= last; ++k) {
        const float candidate = float(k) * step;
        if (std::fabs(angle - candidate) < tolerance) {
            snapped = candidate;
            return true;
        }
    }
    return false;
}

bool DirectionsAgree(float a1, float a2, float tolerance, bool degrees) {
    double r1 = a1, r2 = a2, tol = tolerance;
    if (degrees) {
        r1 *= kDegree;
        r2 *= kDegree;
        tol *= kDegree;
    }
    const double distance = std::hypot(std::cos(r1) - std::cos(r2), std::sin(r1) - std::sin(r2));
    return distance <= 2.0 - 2.0 * std::cos(tol);
}

void RotatePointCosSin(float cosine, float sine, float& x, float& y, float cx, float cy) {
    if (std::fabs(double(cosine) - 1.0) <= 1e-6 && std::fabs(double(sine)) <= 1e-6) return;
    const float dx = x - cx, dy = y - cy;
    x = cx + cosine * dx - sine * dy;
    y = cy + sine * dx + cosine * dy;
}

QPointF PointToward(const QPointF& p, const QPointF& q, float d) {
    const float len = Distance(p, q);
    if (!(len > 1e-6f)) return p;
    const float px = float(p.x()), py = float(p.y());
    return QPointF(px + (float(q.x()) - px) / len * d, py + (float(q.y()) - py) / len * d);
}

namespace {
// The unit vector of (dx, dy) scaled to |d|; zero for a null direction.
std::pair<float, float> offsetAlong(float d, float dx, float dy) {
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 1e-6f)) return {0.0f, 0.0f};
    const float s = std::fabs(d) / len;
    return {dx * s, dy * s};
}
} // namespace

void PointsAlongDirection(float d, float dx, float dy, const QPointF& c, QPointF& p1, QPointF& p2) {
    const auto [ox, oy] = offsetAlong(d, dx, dy);
    const float cx = float(c.x()), cy = float(c.y());
    QPointF a(cx + ox, cy + oy), b(cx - ox, cy - oy);
    const bool aFirst = std::fabs(dx) > 1e-6f ? a.x() >= cx : a.y() >= cy;
    p1 = aFirst ? a : b;
    p2 = aFirst ? b : a;
}

void PointsOnLine(float d, float nx, float ny, const QPointF& c, QPointF& p1, QPointF& p2) {
    // The line runs along (ny, -nx).
    const auto [ox, oy] = offsetAlong(d, ny, -nx);
    const float cx = float(c.x()), cy = float(c.y());
    QPointF a(cx + ox, cy + oy), b(cx - ox, cy - oy);
    const bool aFirst = std::fabs(nx) > 1e-6f ? a.y() <= b.y() : a.x() <= b.x();
    p1 = aFirst ? a : b;
    p2 = aFirst ? b : a;
}

int SweepIsReversed(float sweep, float cx, float cy, const std::vector<KpInkPoint>& points, int i, int j) {
    if (!validRange(points, i, j)) return 0;
    const double a0 = PointAngle(cx, cy, points[size_t(i)].x, points[size_t(i)].y, true);
    const double a1 = PointAngle(cx, cy, points[size_t(j)].x, points[size_t(j)].y, true);
    auto gap = [&](double a) { return std::hypot(std::cos(a1) - std::cos(a), std::sin(a1) - std::sin(a)); };
    const double forward = gap(a0 + sweep), backward = gap(a0 - sweep);
    if (std::fabs(forward - backward) > 1e-3) return forward < backward ? 2 : 0;
    // A sweep of a half turn ends on the same direction either way, so the
    // comparison is decided by rounding alone and a half circle could come
    // out the other way round. The turning of the run itself decides then:
    // counter-clockwise on the screen is a negative turn with y downwards.
    double turn = 0.0;
    for (int k = i; k < j; ++k) {
        const double ux = points[size_t(k)].x - cx, uy = points[size_t(k)].y - cy;
        const double vx = points[size_t(k + 1)].x - cx, vy = points[size_t(k + 1)].y - cy;
        turn += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    }
    return turn < 0.0 ? 2 : 0;
}

QRectF InkBoundingBox(const std::vector<KpInkPoint>& points) {
    QList<QPointF> xy;
    xy.reserve(qsizetype(points.size()));
    for (const KpInkPoint& p : points) xy.append(QPointF(p.x, p.y));
    return BoundingRect(xy);
}

RECT RectFromOriginSize(int x, int y, int width, int height) {
    return RECT{LONG(x), LONG(y), LONG(int64_t(x) + width), LONG(int64_t(y) + height)};
}

std::vector<int32_t> SimplifyIndices(const std::vector<KpInkPoint>& points, int i, int j, float tolerance) {
    if (!validRange(points, i, j)) return {};
    // Splitting the first pair that fails, then testing its left half again,
    // keeps the same indices as splitting every pair recursively, left
    // first; an explicit stack keeps long strokes off the call stack and
    // appends the indices in ascending order without inserting.
    std::vector<int32_t> kept{i};
    std::vector<std::pair<int, int>> pending{{i, j}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        float distance;
        int index;
        FarthestFromChord(points, a, b, distance, index);
        if (distance > tolerance && index > a && index < b) {
            pending.emplace_back(index, b);
            pending.emplace_back(a, index);
        } else {
            kept.push_back(b);
        }
    }
    return kept;
}

std::vector<KpInkPoint> Simplify(const std::vector<KpInkPoint>& points, int i, int j, float tolerance) {
    std::vector<KpInkPoint> out;
    for (int32_t k : SimplifyIndices(points, i, j, tolerance)) out.push_back(points[size_t(k)]);
    return out;
}

bool CircleOuterTangents(float x1, float y1, float r1, float x2, float y2, float r2, float out[8]) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(r1) || !std::isfinite(x2) ||
        !std::isfinite(y2) || !std::isfinite(r2) || r1 < 0.0f || r2 < 0.0f)
        return false;
    if (r2 > r1) {
        // Computed with the larger circle first, then given back so that the
        // first circle's points still come first. Equal radii need no swap.
        float swapped[8];
        if (!CircleOuterTangents(x2, y2, r2, x1, y1, r1, swapped)) return false;
        for (int pair = 0; pair < 4; ++pair) {
            out[2 * pair] = swapped[2 * (3 - pair)];
            out[2 * pair + 1] = swapped[2 * (3 - pair) + 1];
        }
        return true;
    }
    const float d = Distance(QPointF(x1, y1), QPointF(x2, y2));
    if (d <= 1e-6f || r1 - d >= r2) return false;
    const float ux = (x2 - x1) / d, uy = (y2 - y1) / d;
    const float cosine = (r1 - r2) / d;
    const float sine = -std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    float w1x = ux, w1y = uy, w2x = ux, w2y = uy;
    RotatePointCosSin(cosine, sine, w1x, w1y, 0.0f, 0.0f);
    RotatePointCosSin(cosine, -sine, w2x, w2y, 0.0f, 0.0f);
    const float result[8] = {x1 + r1 * w1x, y1 + r1 * w1y, x2 + r2 * w1x, y2 + r2 * w1y,
                             x1 + r1 * w2x, y1 + r1 * w2y, x2 + r2 * w2x, y2 + r2 * w2y};
    std::copy(result, result + 8, out);
    return true;
}

bool PolylineCrossings(const std::vector<KpInkPoint>& a, const std::vector<KpInkPoint>& b,
                       std::vector<float>* positions, std::vector<KpInkPoint>* points) {
    std::vector<float> pos;
    std::vector<KpInkPoint> pts;
    for (size_t k = 0; k + 1 < a.size(); ++k) {
        const QPointF a0(a[k].x, a[k].y), a1(a[k + 1].x, a[k + 1].y);
        const float length = Distance(a0, a1);
        const size_t segmentStart = pos.size();
        for (size_t m = 0; m + 1 < b.size(); ++m) {
            QPointF cross;
            if (!SegmentIntersection(a0, a1, QPointF(b[m].x, b[m].y), QPointF(b[m + 1].x, b[m + 1].y), &cross))
                continue;
            const float s = length > 0.0f ? std::clamp(Distance(a0, cross) / length, 0.0f, 1.0f) : 0.0f;
            const KpInkPoint at = kp::ink::Interpolate(a[k], a[k + 1], s);
            // A crossing through a shared end of two segments (mouse strokes
            // on whole pixels meet there often) is one crossing, not two.
            const bool seen = std::any_of(pts.begin(), pts.end(), [&](const KpInkPoint& p) {
                return std::fabs(p.x - at.x) < 1e-3f && std::fabs(p.y - at.y) < 1e-3f;
            });
            if (seen) continue;
            // Within one segment of a the crossings are kept in ascending order.
            size_t place = segmentStart;
            while (place < pos.size() && !(pos[place] > float(k) + s)) ++place;
            pos.insert(pos.begin() + std::ptrdiff_t(place), float(k) + s);
            pts.insert(pts.begin() + std::ptrdiff_t(place), at);
        }
    }
    const bool any = !pos.empty();
    if (positions) *positions = std::move(pos);
    if (points) *points = std::move(pts);
    return any;
}

} // namespace KpHelperGeometry
