#include "ink/recognition/KpShapeFit.h"

#include "helpers/KpHelperGeometry.h"
#include "ink/recognition/KpMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

bool validRange(const std::vector<KpInkPoint>& points, int i, int j) {
    return i >= 0 && j >= i && size_t(j) < points.size();
}

bool finite(const KpEllipseFit& e) {
    return std::isfinite(e.angle) && std::isfinite(e.cx) && std::isfinite(e.cy) && std::isfinite(e.a) &&
           std::isfinite(e.b);
}

} // namespace

bool ConicToEllipse(const double conic[6], KpEllipseFit& out) {
    const double A = conic[0], B = conic[1], C = conic[2], D = conic[3], E = conic[4], F = conic[5];
    const double theta = 0.5 * std::atan2(B, A - C);
    KpMatrix q(2, 2);
    q(0, 0) = A;
    q(0, 1) = q(1, 0) = B / 2;
    q(1, 1) = C;
    // The centre is where the gradient vanishes: (-2 Q)^-1 (D, E).
    KpMatrix de(2, 1);
    de(0, 0) = D;
    de(1, 0) = E;
    const KpMatrix centre = q.Times(-2.0).Inverse().Times(de);
    const double x = centre(0, 0), y = centre(1, 0);
    const double w = 1.0 / (x * x * A + x * y * B + y * y * C - F);
    const double c = std::cos(theta), s = std::sin(theta);
    const double p = (A * c * c + B * s * c + C * s * s) * w;
    const double r = (A * s * s - B * s * c + C * c * c) * w;
    if (!(std::fabs(p) > 1e-6) || !(std::fabs(r) > 1e-6)) return false;
    KpEllipseFit e;
    e.angle = float(theta);
    e.cx = float(x);
    e.cy = float(y);
    e.a = float(1.0 / std::sqrt(p));
    e.b = float(1.0 / std::sqrt(r));
    // A singular Q (a parabola) gives a non-finite centre, a hyperbola a
    // negative p or r: neither is an ellipse.
    if (!finite(e)) return false;
    out = e;
    return true;
}

bool FitEllipseDirect(const std::vector<KpInkPoint>& points, int i, int j, int repeats, KpEllipseFit& out) {
    if (!validRange(points, i, j) || repeats < 0) return false;
    // The fit is worked in coordinates centred on the points' mean and scaled
    // to unit spread: the fitted ellipse is the same (the fit commutes with
    // moving and scaling), but the scatter's entries stay of one size, so
    // that the identity term below and the rounding stay negligible far from
    // the origin.
    double mx = 0.0, my = 0.0;
    const int count = j - i + 1;
    for (int k = i; k <= j; ++k) {
        mx += points[size_t(k)].x;
        my += points[size_t(k)].y;
    }
    mx /= count;
    my /= count;
    double spread = 0.0;
    for (int k = i; k <= j; ++k) {
        const double dx = points[size_t(k)].x - mx, dy = points[size_t(k)].y - my;
        spread += dx * dx + dy * dy;
    }
    spread = std::sqrt(spread / count);
    if (!(spread > 1e-9) || !std::isfinite(spread)) return false;

    const int rowsCount = 2 * repeats + count;
    KpMatrix design(rowsCount, 6);
    int row = 0;
    auto addRow = [&](int k) {
        const double x = (points[size_t(k)].x - mx) / spread, y = (points[size_t(k)].y - my) / spread;
        double* r = design.Row(row++);
        r[0] = x * x;
        r[1] = x * y;
        r[2] = y * y;
        r[3] = x;
        r[4] = y;
        r[5] = 1.0;
    };
    for (int n = 0; n < repeats; ++n) addRow(i);
    for (int k = i + 1; k <= j; ++k) addRow(k);
    for (int n = 0; n < repeats + 1; ++n) addRow(j);

    KpMatrix scatter = design.Transpose().Times(design);
    // Points exactly on a conic make the scatter singular, and the cleanest
    // strokes would fail the factorisation; a small multiple of the identity
    // keeps it positive definite.
    double largest = 0.0;
    for (int k = 0; k < 6; ++k) largest = std::max(largest, scatter(k, k));
    for (int k = 0; k < 6; ++k) scatter(k, k) += 1e-12 * largest;

    KpMatrix lower(6, 6);
    if (!CholeskyLower(scatter, lower)) return false;
    const KpMatrix inverse = lower.Inverse();
    KpMatrix constraint(6, 6);
    constraint(0, 2) = -2.0;
    constraint(1, 1) = 1.0;
    constraint(2, 0) = -2.0;
    KpMatrix m = inverse.Times(constraint).Times(inverse.Transpose());
    std::vector<double> values;
    KpMatrix vectors(6, 6);
    JacobiEigen(m, values, vectors, 50);
    KpMatrix solutions = inverse.Transpose().Times(vectors);
    for (int c = 0; c < 6; ++c) {
        double norm = 0.0;
        for (int r = 0; r < 6; ++r) norm += solutions(r, c) * solutions(r, c);
        norm = std::sqrt(norm);
        for (int r = 0; r < 6; ++r) solutions(r, c) /= norm;
    }
    int chosen = 0;
    for (int c = 0; c < 6; ++c)
        if (values[size_t(c)] < 0.0 && std::fabs(values[size_t(c)]) > 1e-19) chosen = c;
    double conic[6];
    for (int r = 0; r < 6; ++r) conic[r] = solutions(r, chosen);
    KpEllipseFit e;
    if (!ConicToEllipse(conic, e)) return false;
    e.cx = float(mx + e.cx * spread);
    e.cy = float(my + e.cy * spread);
    e.a = float(e.a * spread);
    e.b = float(e.b * spread);
    if (!finite(e)) return false;
    // The conversion's smallest accepted 1/a² and 1/b² hold for canvas
    // pixels: semi-axes of 1,000 pixels or more are refused as they are when
    // the conic is worked in canvas coordinates.
    if (!(1.0 / (double(e.a) * e.a) > 1e-6) || !(1.0 / (double(e.b) * e.b) > 1e-6)) return false;
    out = e;
    return true;
}

bool FitArcEllipse(const std::vector<KpInkPoint>& points, int i, int j, KpEllipseFit& out) {
    if (!validRange(points, i, j) || j - i + 1 < 4) return false;
    // Normal equations of y² + A x² + B x + C y + D = 0, unknowns (C, A, B, D)
    // over the basis (y, x², x, 1), right-hand side -y².
    double n[4][5] = {};
    for (int k = i; k <= j; ++k) {
        const double x = points[size_t(k)].x, y = points[size_t(k)].y;
        const double basis[4] = {y, x * x, x, 1.0};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) n[r][c] += basis[r] * basis[c];
            n[r][4] -= basis[r] * y * y;
        }
    }
    // Gauss-Jordan elimination without row exchanges.
    for (int r = 0; r < 4; ++r) {
        const double pivot = n[r][r];
        if (!(std::fabs(pivot) >= 1e-6)) return false;
        for (int c = 0; c < 5; ++c) n[r][c] /= pivot;
        for (int o = 0; o < 4; ++o) {
            if (o == r) continue;
            const double f = n[o][r];
            for (int c = 0; c < 5; ++c) n[o][c] -= f * n[r][c];
        }
    }
    const double C = n[0][4], A = n[1][4], B = n[2][4], D = n[3][4];
    const double u = B * B / (4 * A) + C * C / 4 - D;
    if (!(u >= 0.0) || !(A >= 0.0)) return false;
    KpEllipseFit e;
    e.cx = float(-B / (2 * A));
    e.cy = float(-C / 2);
    e.b = float(std::sqrt(u));
    e.a = float(std::sqrt(u) / std::sqrt(A));
    if (!finite(e)) return false;
    out = e;
    return true;
}

float FitError(float angle, float cx, float cy, float a, float b, const std::vector<KpInkPoint>& points, int i,
               int j) {
    if (!validRange(points, i, j)) return 0.0f;
    double sum = 0.0;
    for (int k = i; k <= j; ++k) {
        float x = points[size_t(k)].x, y = points[size_t(k)].y;
        if (std::fabs(double(angle)) > 1e-6) KpHelperGeometry::RotatePoint(x, y, -angle, cx, cy);
        const double u = (double(x) - cx) / a, v = (double(y) - cy) / b;
        const double r = u * u + v * v - 1.0;
        sum += r * r;
    }
    return float(std::sqrt(sum) / (j - i + 1));
}
