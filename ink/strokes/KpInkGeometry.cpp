/*
 * Supplies stateless vector arithmetic, Bezier evaluation, nearest-point search and vertex angles.
 * Sums and scalings carry time and pressure along, so BezierPointAt blends those as well, while
 * the nearest-point search works on x and y alone and builds the full point only for its final
 * parameter.
 */
#include "ink/strokes/KpInkGeometry.h"

#include <cmath>
#include <limits>

namespace kp::ink {

KpInkPoint Sub(const KpInkPoint& a, const KpInkPoint& b) {
    return KpInkPoint(a.x - b.x, a.y - b.y, a.time - b.time, a.pressure - b.pressure);
}
KpInkPoint Add(const KpInkPoint& a, const KpInkPoint& b) {
    return KpInkPoint(a.x + b.x, a.y + b.y, a.time + b.time, a.pressure + b.pressure);
}
KpInkPoint Scale(const KpInkPoint& a, float f) {
    // The stamp counts as the unsigned number the input module passed; the
    // scaled value is truncated and wraps like the counter.
    const double time = double(float(uint32_t(a.time)) * f);
    // Converting a non-finite or huge double to an integer is undefined, so such values give 0.
    // Going through int64 and uint32 makes the rest wrap at 32 bits. A stamp of 3000000000, stored
    // as a negative int, scales by 0.5 to 1500000000.
    const int32_t t = std::isfinite(time) && std::fabs(time) < 9.0e18 ? int32_t(uint32_t(int64_t(time))) : 0;
    return KpInkPoint(a.x * f, a.y * f, t, a.pressure * f);
}
KpInkPoint Negate(const KpInkPoint& a) { return KpInkPoint(-a.x, -a.y, a.time, a.pressure); }
float Dot(const KpInkPoint& a, const KpInkPoint& b) { return a.x * b.x + a.y * b.y; }
float Length(const KpInkPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
KpInkPoint Normalize(KpInkPoint a) {
    const float len = Length(a);
    if (len > 1e-6f) {
        a.x /= len;
        a.y /= len;
    }
    return a;
}
float Distance(const KpInkPoint& a, const KpInkPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

KpInkPoint BezierPointAt(const KpInkPoint* control, int degree, float t) {
    KpInkPoint work[4];
    // The limit of 3 keeps the loops inside the four work entries.
    const int n = degree < 0 ? 0 : (degree > 3 ? 3 : degree);
    for (int i = 0; i <= n; ++i) work[i] = control[i];
    // Each level can overwrite work[i] in place, because work[i + 1] still holds the previous
    // level. For x values 0, 0, 3, 3 at t = 0.5 the levels give 0, 1.5, 3, then 0.75, 2.25, then
    // 1.5.
    for (int level = 1; level <= n; ++level)
        for (int i = 0; i <= n - level; ++i)
            work[i] = Add(Scale(work[i], 1.0f - t), Scale(work[i + 1], t));
    return work[0];
}

namespace {

// One Newton step towards the parameter where (B(t) - p) . B'(t) = 0.
float newtonStep(const KpInkPoint& p, const KpInkPoint* c, float t) {
    // d and dd are the control points of the first and second derivative. The denominator below is
    // the derivative of (B(t) - p) . B'(t).
    InkXY d[3], dd[2];
    for (int j = 0; j < 3; ++j) d[j] = ScaleXY(SubXY(XYOf(c[j + 1]), XYOf(c[j])), 3.0f);
    for (int j = 0; j < 2; ++j) dd[j] = ScaleXY(SubXY(d[j + 1], d[j]), 2.0f);
    const InkXY q = SubXY(BezierXYAt(c, 3, t), XYOf(p));
    const InkXY q1 = BezierXYAt(d, 2, t);
    const InkXY q2 = BezierXYAt(dd, 1, t);
    const float den = DotXY(q1, q1) + DotXY(q, q2);
    // Returning t unchanged avoids dividing by almost zero and also ends the caller's loop, which
    // stops on a tiny step.
    if (std::fabs(den) <= 1e-12f) return t;
    return t - DotXY(q, q1) / den;
}

float distanceXY(const InkXY& a, const KpInkPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// The curve is sampled at 33 parameters for a start near the global
// minimum, which a few Newton steps then refine within 0 .. 1.
NearestOnBezier NearestPointOnBezier(const KpInkPoint& p, const KpInkPoint* control) {
    constexpr int kSamples = 32;
    float bestT = 0.0f;
    float bestD = std::numeric_limits<float>::max();
    for (int i = 0; i <= kSamples; ++i) {
        const float t = float(i) / kSamples;
        const float d = distanceXY(BezierXYAt(control, 3, t), p);
        // The strict comparison keeps the smallest parameter when samples tie.
        if (d < bestD) {
            bestD = d;
            bestT = t;
        }
    }
    float t = bestT;
    // Newton steps only find a nearby stationary point, hence the sampled start. A step past an
    // end is clamped, 1.2 to 1 for instance, so points beyond the curve can settle on its end.
    for (int i = 0; i < 6; ++i) {
        float next = newtonStep(p, control, t);
        if (!std::isfinite(next)) break;
        next = next < 0.0f ? 0.0f : (next > 1.0f ? 1.0f : next);
        if (std::fabs(next - t) < 1e-7f) {
            t = next;
            break;
        }
        t = next;
    }
    // Keep the refined parameter only when it is not worse than the sample.
    if (distanceXY(BezierXYAt(control, 3, t), p) > bestD) t = bestT;
    return NearestOnBezier{BezierPointAt(control, 3, t), t};
}

float VertexAngle(float ax, float ay, float bx, float by, float cx, float cy) {
    const float ab = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    const float ac = std::sqrt((cx - ax) * (cx - ax) + (cy - ay) * (cy - ay));
    const float bc = std::sqrt((cx - bx) * (cx - bx) + (cy - by) * (cy - by));
    // A zero side would divide by zero below; callers must expect not a number here.
    if (ab == 0.0f || ac == 0.0f) return std::numeric_limits<float>::quiet_NaN();
    // With A (0, 0), B (3, 0) and C (0, 4) this is (9 + 16 - 25) / 24 = 0, a right angle.
    const float cosine = (ab * ab + ac * ac - bc * bc) / (2.0f * ab * ac);
    if (!(cosine == cosine)) return cosine;
    // Rounding can push the cosine just outside -1 .. 1, where acos has no value.
    if (cosine >= 1.0f) return 0.0f;
    if (cosine <= -1.0f) return 3.1415927f;
    return std::acos(cosine);
}

} // namespace kp::ink
