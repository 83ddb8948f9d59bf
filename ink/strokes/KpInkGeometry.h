// Vector arithmetic on ink points and the curve routines the strokes build
// on: Bezier evaluation (de Casteljau), the nearest point on a cubic piece,
// the angle at a vertex and segment crossings. Difference, sum and scaling
// act on x, y, time and pressure alike; only x and y are read by the
// geometry.
#pragma once

#include "helpers/KpInkPoint.h"

#include <QList>

namespace kp::ink {

KpInkPoint Sub(const KpInkPoint& a, const KpInkPoint& b);
KpInkPoint Add(const KpInkPoint& a, const KpInkPoint& b);
// A scaled time is taken as unsigned and truncated to an integer.
KpInkPoint Scale(const KpInkPoint& a, float factor);
// x and y negated, time and pressure kept.
KpInkPoint Negate(const KpInkPoint& a);
float Dot(const KpInkPoint& a, const KpInkPoint& b);
float Length(const KpInkPoint& a);
// x and y scaled to length 1 when their length exceeds 1e-6, else unchanged.
KpInkPoint Normalize(KpInkPoint a);
float Distance(const KpInkPoint& a, const KpInkPoint& b);

// The point of the Bezier curve of that degree (degree + 1 control points) at t.
KpInkPoint BezierPointAt(const KpInkPoint* control, int degree, float t);

// Only x and y of a point, for the geometry that reads nothing else: the
// same steps on x and y as the routines above, so the same values, without
// the time and pressure.
struct InkXY {
    float x = 0.0f, y = 0.0f;
};
inline InkXY XYOf(const KpInkPoint& p) { return {p.x, p.y}; }
inline InkXY SubXY(const InkXY& a, const InkXY& b) { return {a.x - b.x, a.y - b.y}; }
inline InkXY ScaleXY(const InkXY& a, float f) { return {a.x * f, a.y * f}; }
inline float DotXY(const InkXY& a, const InkXY& b) { return a.x * b.x + a.y * b.y; }
// x and y of BezierPointAt(control, degree, t).
template <class Point>
inline InkXY BezierXYAt(const Point* control, int degree, float t) {
    InkXY work[4];
    const int n = degree < 0 ? 0 : (degree > 3 ? 3 : degree);
    for (int i = 0; i <= n; ++i) work[i] = {control[i].x, control[i].y};
    const float s = 1.0f - t;
    for (int level = 1; level <= n; ++level)
        for (int i = 0; i <= n - level; ++i)
            work[i] = {work[i].x * s + work[i + 1].x * t, work[i].y * s + work[i + 1].y * t};
    return work[0];
}

// The point of the cubic piece nearest to p, with its parameter in 0 .. 1.
struct NearestOnBezier {
    KpInkPoint point;
    float t = 0.0f;
};
NearestOnBezier NearestPointOnBezier(const KpInkPoint& p, const KpInkPoint* control);

// The angle at A between the rays to B and to C (law of cosines): 0 when the
// cosine is at least 1, pi when it is at most -1, not a number when A
// coincides with B or C.
float VertexAngle(float ax, float ay, float bx, float by, float cx, float cy);

} // namespace kp::ink
