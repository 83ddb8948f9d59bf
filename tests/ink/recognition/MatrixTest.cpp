// The matrices and the fits: LU and QR on a known system, inverses of a
// singular matrix, Cholesky, Jacobi eigenvalues, the direct ellipse fit on
// exact and noisy ellipses, the conic conversion of a parabola, the arc fit
// and the fit error's axes and rotation sense.
#include "ink/recognition/KpMatrix.h"
#include "ink/recognition/KpShapeFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;

KpMatrix matrixOf(int rows, int cols, std::vector<double> values) { return KpMatrix(std::move(values), rows, cols); }

// Points of the ellipse (semi-axes a along angle, b across) every `step`
// radians from t0 to t1, with uniform noise of the given size.
std::vector<KpInkPoint> ellipsePoints(double cx, double cy, double a, double b, double angle, double t0, double t1,
                                      int count, double noise = 0.0, unsigned seed = 1) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<KpInkPoint> out;
    for (int k = 0; k < count; ++k) {
        const double t = t0 + (t1 - t0) * k / (count - 1);
        const double x = a * std::cos(t), y = b * std::sin(t);
        out.emplace_back(float(cx + x * std::cos(angle) - y * std::sin(angle) + jitter(gen)),
                         float(cy + x * std::sin(angle) + y * std::cos(angle) + jitter(gen)), k, 0.5f);
    }
    return out;
}

// The angle of the major axis within a half turn.
double majorAngle(const KpEllipseFit& e) {
    double angle = e.a >= e.b ? e.angle : e.angle + kPi / 2;
    angle = std::fmod(angle, kPi);
    if (angle < 0) angle += kPi;
    return angle;
}

TEST(MatrixTest, LuAndQrSolveAKnownSystem) {
    // x = (1, -2, 3)
    const KpMatrix a = matrixOf(3, 3, {2, 1, -1, -3, -1, 2, -2, 1, 2});
    const KpMatrix b = matrixOf(3, 1, {2 * 1 + 1 * -2 - 1 * 3, -3 * 1 - 1 * -2 + 2 * 3, -2 * 1 + 1 * -2 + 2 * 3});
    const KpMatrix lu = KpLUDecomposition(a).Solve(b);
    const KpMatrix qr = KpQRDecomposition(a).Solve(b);
    const double expected[3] = {1, -2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lu(i, 0), expected[i], 1e-12);
        EXPECT_NEAR(qr(i, 0), expected[i], 1e-12);
    }
    // Partial pivoting picked the row of -3 first: one swap, then another.
    EXPECT_EQ(KpLUDecomposition(a).Pivot()[0], 1);
    // The product gives the right-hand side back; Inverse times A is I.
    const KpMatrix back = a.Times(a.Solve(b));
    const KpMatrix identity = a.Inverse().Times(a);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(back(i, 0), b(i, 0), 1e-12);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(identity(i, j), i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST(MatrixTest, QrGivesTheLeastSquaresLine) {
    // y = 2 x + 1 through four points with symmetric errors.
    const KpMatrix a = matrixOf(4, 2, {0, 1, 1, 1, 2, 1, 3, 1});
    const KpMatrix b = matrixOf(4, 1, {1.5, 2.5, 4.5, 7.5});
    const KpMatrix x = a.Solve(b);
    ASSERT_EQ(x.Rows(), 2);
    EXPECT_NEAR(x(0, 0), 2.0, 1e-12);
    EXPECT_NEAR(x(1, 0), 1.0, 1e-12);
}

TEST(MatrixTest, SubMatricesTransposeAndIdentity) {
    const KpMatrix a = matrixOf(2, 3, {1, 2, 3, 4, 5, 6});
    const KpMatrix t = a.Transpose();
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t(2, 1), 6);
    const KpMatrix sub = a.GetMatrix(0, 1, 1, 2);
    EXPECT_EQ(sub.Cols(), 2);
    EXPECT_EQ(sub(1, 0), 5);
    const KpMatrix rows = a.GetMatrix(std::vector<int>{1, 0}, 0, 0);
    EXPECT_EQ(rows(0, 0), 4);
    EXPECT_EQ(rows(1, 0), 1);
    EXPECT_EQ(KpMatrix::Identity(2, 3)(1, 1), 1);
    EXPECT_EQ(KpMatrix::Identity(2, 3)(1, 2), 0);
    EXPECT_EQ(a.Times(2.0)(1, 2), 12);
    EXPECT_TRUE(std::isnan(a.Times(a)(0, 0))); // 2x3 by 2x3 does not multiply
}

TEST(MatrixTest, TheInverseOfASingularMatrixIsNotFinite) {
    const KpMatrix singular = matrixOf(2, 2, {1, 2, 2, 4});
    const KpMatrix inverse = singular.Inverse();
    bool finite = true;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) finite = finite && std::isfinite(inverse(i, j));
    EXPECT_FALSE(finite);
    // The conic x² + 2xy + y² + x + y = 0 is a parabola: its quadratic part is
    // singular, so no centre, and the ellipse built from it is refused.
    const double parabola[6] = {1, 2, 1, 1, 1, 0};
    KpEllipseFit e;
    e.a = 7.0f;
    EXPECT_FALSE(ConicToEllipse(parabola, e));
    EXPECT_EQ(e.a, 7.0f);
    // A hyperbola x² - y² - 1 = 0 has a centre but no real axes both ways.
    const double hyperbola[6] = {1, 0, -1, 0, 0, -1};
    EXPECT_FALSE(ConicToEllipse(hyperbola, e));
    // The circle (x - 3)² + (y + 1)² = 4.
    const double circle[6] = {1, 0, 1, -6, 2, 6};
    ASSERT_TRUE(ConicToEllipse(circle, e));
    EXPECT_NEAR(e.cx, 3.0, 1e-5);
    EXPECT_NEAR(e.cy, -1.0, 1e-5);
    EXPECT_NEAR(e.a, 2.0, 1e-5);
    EXPECT_NEAR(e.b, 2.0, 1e-5);
}

TEST(MatrixTest, CholeskyFactorsAndRefusesAnIndefiniteMatrix) {
    const KpMatrix a = matrixOf(3, 3, {4, 12, -16, 12, 37, -43, -16, -43, 98});
    KpMatrix l(3, 3);
    ASSERT_TRUE(CholeskyLower(a, l));
    const double expected[9] = {2, 0, 0, 6, 1, 0, -8, 5, 3};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(l(i / 3, i % 3), expected[i], 1e-12);
    KpMatrix untouched(1, 1, 5.0);
    EXPECT_FALSE(CholeskyLower(matrixOf(2, 2, {1, 2, 2, 1}), untouched));
    EXPECT_FALSE(CholeskyLower(matrixOf(2, 2, {1, 1, 1, 1}), untouched)); // singular
    EXPECT_EQ(untouched(0, 0), 5.0);
}

TEST(MatrixTest, JacobiGivesTheEigenvaluesOfAKnownSymmetricMatrix) {
    // Eigenvalues 2 - sqrt(2), 2, 2 + sqrt(2).
    KpMatrix a = matrixOf(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
    const KpMatrix original = a;
    std::vector<double> values;
    KpMatrix vectors(3, 3);
    JacobiEigen(a, values, vectors, 50);
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 2 - std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(sorted[1], 2.0, 1e-10);
    EXPECT_NEAR(sorted[2], 2 + std::sqrt(2.0), 1e-10);
    // Each column of vectors is an eigenvector of its value.
    const KpMatrix av = original.Times(vectors);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(av(r, c), values[size_t(c)] * vectors(r, c), 1e-10);
}

struct EllipseCase {
    const char* name;
    double cx, cy, a, b, angle, noise;
};

class DirectFitTest : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(DirectFitTest, RecoversTheEllipse) {
    const EllipseCase& c = GetParam();
    const std::vector<KpInkPoint> points = ellipsePoints(c.cx, c.cy, c.a, c.b, c.angle, 0, 2 * kPi, 60, c.noise);
    KpEllipseFit e;
    ASSERT_TRUE(FitEllipseDirect(points, 0, int(points.size()) - 1, 4, e));
    const double tolerance = 0.01 + 3 * c.noise;
    EXPECT_NEAR(e.cx, c.cx, tolerance);
    EXPECT_NEAR(e.cy, c.cy, tolerance);
    EXPECT_NEAR(std::max(e.a, e.b), std::max(c.a, c.b), tolerance);
    EXPECT_NEAR(std::min(e.a, e.b), std::min(c.a, c.b), tolerance);
    const double expectedMajor = c.a >= c.b ? c.angle : c.angle + kPi / 2;
    if (c.a != c.b) EXPECT_NEAR(majorAngle(e), std::fmod(expectedMajor + kPi, kPi), 0.01);
    EXPECT_LT(FitError(e.angle, e.cx, e.cy, e.a, e.b, points, 0, int(points.size()) - 1), 0.01 + c.noise);
}

INSTANTIATE_TEST_SUITE_P(
    Ellipses, DirectFitTest,
    ::testing::Values(EllipseCase{"exactCircleAtOrigin", 0, 0, 50, 50, 0, 0},
                      EllipseCase{"exactCircleFarOut", 900, 700, 50, 50, 0, 0},
                      EllipseCase{"exactTurnedEllipse", 400, 300, 80, 40, kPi / 6, 0},
                      EllipseCase{"noisyTurnedEllipse", 400, 300, 80, 40, -kPi / 5, 0.3},
                      EllipseCase{"axisParallelEllipse", 200, 200, 30, 90, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeFitTest, DirectFitOfPointsExactlyOnAConic) {
    // Five points fix one conic, so the scatter is singular but for rounding;
    // the factorisation must still go through for these cleanest strokes.
    for (int count : {5, 6, 9}) {
        for (double turn : {0.0, 0.3, 1.1}) {
            const std::vector<KpInkPoint> points =
                ellipsePoints(300, 250, 50, 50, turn, 0, 2 * kPi * (count - 1) / count, count);
            KpEllipseFit e;
            ASSERT_TRUE(FitEllipseDirect(points, 0, count - 1, 4, e)) << count << " " << turn;
            EXPECT_NEAR(e.cx, 300, 0.01);
            EXPECT_NEAR(e.cy, 250, 0.01);
            EXPECT_NEAR(e.a, 50, 0.01);
            EXPECT_NEAR(e.b, 50, 0.01);
        }
    }
}

TEST(ShapeFitTest, DirectFitRefusesSemiAxesOfAThousandPixels) {
    KpEllipseFit e;
    const std::vector<KpInkPoint> large = ellipsePoints(0, 0, 1100, 500, 0, 0, 2 * kPi, 60);
    EXPECT_FALSE(FitEllipseDirect(large, 0, 59, 4, e));
    const std::vector<KpInkPoint> wide = ellipsePoints(0, 0, 990, 500, 0, 0, 2 * kPi, 60);
    ASSERT_TRUE(FitEllipseDirect(wide, 0, 59, 4, e));
    EXPECT_NEAR(std::max(e.a, e.b), 990, 0.1);
}

TEST(ShapeFitTest, DirectFitNeedsPointsOfSomeSpread) {
    KpEllipseFit e;
    const std::vector<KpInkPoint> same(10, KpInkPoint(5, 5, 0, 0.5f));
    EXPECT_FALSE(FitEllipseDirect(same, 0, 9, 4, e));
    EXPECT_FALSE(FitEllipseDirect(same, 3, 2, 4, e));
    EXPECT_FALSE(FitEllipseDirect({}, 0, 0, 4, e));
}

TEST(ShapeFitTest, ArcFitOfAHalfEllipseAndItsFailures) {
    const std::vector<KpInkPoint> half = ellipsePoints(300, 200, 60, 40, 0, 0, kPi, 30);
    KpEllipseFit e;
    ASSERT_TRUE(FitArcEllipse(half, 0, 29, e));
    EXPECT_NEAR(e.cx, 300, 1e-2);
    EXPECT_NEAR(e.cy, 200, 1e-2);
    EXPECT_NEAR(e.a, 60, 1e-2);
    EXPECT_NEAR(e.b, 40, 1e-2);
    EXPECT_EQ(e.angle, 0.0f);
    EXPECT_FALSE(FitArcEllipse(half, 0, 2, e)); // three points
    std::vector<KpInkPoint> line;
    for (int k = 0; k < 10; ++k) line.emplace_back(float(10 * k), 50.0f, k, 0.5f);
    EXPECT_FALSE(FitArcEllipse(line, 0, 9, e)); // zero pivot
}

TEST(ShapeFitTest, FitErrorTurnsThePointsBackByTheAngle) {
    const double angle = kPi / 6;
    const std::vector<KpInkPoint> points = ellipsePoints(100, 100, 80, 40, angle, 0, 2 * kPi, 40);
    EXPECT_LT(FitError(float(angle), 100, 100, 80, 40, points, 0, 39), 1e-4);
    // Turning the wrong way, or swapping the axes, leaves a large error.
    EXPECT_GT(FitError(float(-angle), 100, 100, 80, 40, points, 0, 39), 0.05);
    EXPECT_GT(FitError(float(angle), 100, 100, 40, 80, points, 0, 39), 0.05);
    // With angle 0 the points are not turned at all.
    const std::vector<KpInkPoint> level = ellipsePoints(100, 100, 80, 40, 0, 0, 2 * kPi, 40);
    EXPECT_LT(FitError(0.0f, 100, 100, 80, 40, level, 0, 39), 1e-4);
    EXPECT_LT(FitError(1e-7f, 100, 100, 80, 40, level, 0, 39), 1e-4);
}

} // namespace
