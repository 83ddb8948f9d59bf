// Least-squares fits of the shape recogniser over ink points i..j: the
// direct ellipse fit (any orientation), its conversion from a conic, the
// axis-parallel arc fit, and the mean algebraic error of points against an
// ellipse. Computed in doubles, given as floats; every routine reports
// failure by its result.
#pragma once

#include "helpers/KpInkPoint.h"

#include <vector>

// An ellipse: the angle of the axis a (radians, in canvas coordinates with y
// downwards), the centre and the semi-axes.
struct KpEllipseFit {
    float angle = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// Direct least-squares ellipse fit over points i..j, point i weighted
// `repeats` times and point j repeats + 2 times, worked in coordinates
// centred on the points and scaled to unit spread. A multiple of the
// identity of 1e-12 of the scatter's largest diagonal entry keeps points
// lying exactly on a conic from making the scatter singular. Semi-axes of
// 1,000 pixels or more are refused.
bool FitEllipseDirect(const std::vector<KpInkPoint>& points, int i, int j, int repeats, KpEllipseFit& out);
// The ellipse of A x² + B xy + C y² + D x + E y + F = 0; false when it is
// not an ellipse (a parabola or hyperbola, a degenerate or non-finite one).
bool ConicToEllipse(const double conic[6], KpEllipseFit& out);
// The axis-parallel ellipse y² + A x² + B x + C y + D = 0 fitted over points
// i..j (angle 0); false for fewer than 4 points, a zero pivot, or no real
// ellipse.
bool FitArcEllipse(const std::vector<KpInkPoint>& points, int i, int j, KpEllipseFit& out);
// sqrt(sum of r²) / count with r = ((x - cx)/a)² + ((y - cy)/b)² - 1, each
// point first turned by -angle about the centre into the ellipse's own axes.
float FitError(float angle, float cx, float cy, float a, float b, const std::vector<KpInkPoint>& points, int i,
               int j);
