// The paths the plots are built from: the axes record by record with their
// tick labels, the sampled curves with their joining rules, and the bounds
// that keep extreme input from making a rebuild unbounded.
#include "plugins/mathematics/plots/KpPlotGeometry.h"

#include "art/ArtMath.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kp::numerion::plots;

namespace {

struct PathDeleter {
    void operator()(ArtVpath* p) const { std::free(p); }
};
using Path = std::unique_ptr<ArtVpath, PathDeleter>;

std::vector<ArtVpath> records(const Path& p) {
    std::vector<ArtVpath> out;
    for (const ArtVpath* r = p.get();; ++r) {
        out.push_back(*r);
        if (r->code == ART_END) break;
    }
    return out;
}

void expectRecord(const ArtVpath& r, ArtPathcode code, double x, double y, const char* what) {
    EXPECT_EQ(r.code, code) << what;
    EXPECT_DOUBLE_EQ(r.x, x) << what;
    EXPECT_DOUBLE_EQ(r.y, y) << what;
}

int subPaths(const std::vector<ArtVpath>& rs) {
    int n = 0;
    for (const ArtVpath& r : rs)
        n += r.code == ART_MOVETO;
    return n;
}

Path functionCurve(const QString& fx, int32_t w = 150, int32_t h = 150, double scale = 15) {
    const std::vector<char16_t> buffer = EvaluationBuffer(fx);
    return Path(BuildFunctionCurve(buffer.data(), w, h, scale));
}

} // namespace

TEST(PlotAxes, TheNewFunctionPlotsAxesRecordByRecord) {
    std::vector<TickLabel> xl, yl;
    Path p(BuildAxesPath(AxesInput{}, xl, yl));
    const auto rs = records(p);
    ASSERT_EQ(rs.size(), 10u + 42u + 42u + 1u);
    expectRecord(rs[0], ART_MOVETO, -150, 0, "x axis");
    expectRecord(rs[1], ART_LINETO, 150, 0, "x axis");
    expectRecord(rs[2], ART_MOVETO, 0, -150, "y axis");
    expectRecord(rs[3], ART_LINETO, 0, 150, "y axis");
    // Integer divisions truncate: 150 / 20 = 7, 150 / 25 = 6, 150 / -25 = -6.
    expectRecord(rs[4], ART_MOVETO, 143, 6, "x arrow");
    expectRecord(rs[5], ART_LINETO, 151, 0, "x arrow");
    expectRecord(rs[6], ART_LINETO, 143, -6, "x arrow");
    expectRecord(rs[7], ART_MOVETO, -6, -143, "y arrow");
    expectRecord(rs[8], ART_LINETO, 0, -151, "y arrow");
    expectRecord(rs[9], ART_LINETO, 6, -143, "y arrow");
    for (int i = -10; i <= 10; ++i) {
        const size_t k = 10 + 2 * size_t(i + 10);
        expectRecord(rs[k], ART_MOVETO, 15.0 * i, 0, "x tick");
        expectRecord(rs[k + 1], ART_LINETO, 15.0 * i, -2, "x tick");
        expectRecord(rs[k + 42], ART_MOVETO, 0, 15.0 * i, "y tick");
        expectRecord(rs[k + 43], ART_LINETO, 2, 15.0 * i, "y tick");
    }
    EXPECT_EQ(rs.back().code, ART_END);
}

TEST(PlotAxes, TickLabelsAroundTheCentre) {
    std::vector<TickLabel> xl, yl;
    AxesInput in;
    in.cx = 100;
    in.cy = 50;
    Path p(BuildAxesPath(in, xl, yl));
    ASSERT_EQ(xl.size(), 21u);
    ASSERT_EQ(yl.size(), 20u);
    EXPECT_EQ(xl[0].text, "-10");
    EXPECT_EQ(xl[0].x, -150 + 100 - 5);
    EXPECT_EQ(xl[10].text, "0");
    EXPECT_EQ(xl[10].x, 100 - 6);
    EXPECT_EQ(xl[10].y, 52);
    EXPECT_EQ(xl[20].text, "10");
    // Upward ticks (screen y above the centre) read positive.
    EXPECT_EQ(yl[0].text, "10");
    EXPECT_EQ(yl[0].y, 50 - 150);
    EXPECT_EQ(yl[0].x, 102);
    EXPECT_EQ(yl[19].text, "-10");
    for (const TickLabel& l : yl)
        EXPECT_NE(l.text, "0");
}

TEST(PlotAxes, RadianModeLabels) {
    std::vector<TickLabel> xl, yl;
    AxesInput in;
    in.radian = true;
    in.xStep = kHalfPi;
    in.yStep = 2; // the stored step
    Path p(BuildAxesPath(in, xl, yl));
    QStringList texts;
    for (const TickLabel& l : xl)
        texts << l.text;
    EXPECT_EQ(texts, QStringList({"-3π", "-5π/2", "-2π", "-3π/2", "-π", "-1π/2", "0", "π/2", "π", "3π/2", "2π",
                                  "5π/2", "3π"}));
    const float sx = float(15 * kHalfPi);
    EXPECT_EQ(xl[7].x, int(double(sx) - 5) - 2); // 2 further left
    EXPECT_EQ(xl[6].x, -6);                      // the 0 keeps its place
    // y ticks every 2 units: 150 / 30 = 5 per side, labels in the stored step.
    ASSERT_EQ(yl.size(), 10u);
    EXPECT_EQ(yl[0].text, "10");
    EXPECT_EQ(yl[0].y, -150);
}

TEST(PlotAxes, ExtremeSizesAndSpacingsStayBounded) {
    struct Case {
        int32_t w;
        double scale, step;
    } cases[] = {{INT32_MAX, 15, 1}, {INT32_MIN, 15, 1}, {150, 0, 1}, {150, 15, 0}, {150, 1e-30, 1},
                 {150, std::nan(""), 1}};
    for (const Case& c : cases) {
        std::vector<TickLabel> xl, yl;
        AxesInput in;
        in.halfWidth = in.halfHeight = c.w;
        in.scale = c.scale;
        in.xStep = in.yStep = c.step;
        Path p(BuildAxesPath(in, xl, yl));
        ASSERT_TRUE(p);
        EXPECT_LE(xl.size(), size_t(2 * kMaxTicksPerSide + 1)) << c.w << " " << c.scale;
        EXPECT_LE(records(p).size(), size_t(10 + 4 * (2 * kMaxTicksPerSide + 1) + 1));
        for (const ArtVpath& r : records(p))
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    }
}

TEST(PlotCurves, FunctionSamplingKeepsAndJoins) {
    // x^2 at scale 15: y = x^2 / 15 stays inside 150 while |x| < 47.4.
    const auto rs = records(functionCurve("x^(2)"));
    ASSERT_GT(rs.size(), 3u);
    EXPECT_EQ(rs[0].code, ART_MOVETO);
    EXPECT_DOUBLE_EQ(rs[0].x, -47);
    EXPECT_NEAR(rs[0].y, -(47.0 * 47.0 / 15.0), 1e-9);
    for (size_t i = 1; i + 1 < rs.size(); ++i) {
        EXPECT_EQ(rs[i].code, ART_LINETO) << i;
        EXPECT_DOUBLE_EQ(rs[i].x, rs[i - 1].x + 1);
    }
    EXPECT_DOUBLE_EQ(rs[rs.size() - 2].x, 47);
    EXPECT_EQ(rs.size(), 95u + 1u);
    EXPECT_EQ(rs.back().code, ART_END);
}

TEST(PlotCurves, TangentBreaksAtEachPole) {
    // Poles at x = (k + 1/2) pi, times the scale 15: within 150 pixels six
    // poles, so seven pieces.
    const auto rs = records(functionCurve("tg(x)"));
    int longPieces = 0, run = 0;
    for (const ArtVpath& r : rs) {
        if (r.code != ART_LINETO) {
            longPieces += run >= 10;
            run = 0;
        }
        ++run;
    }
    EXPECT_EQ(longPieces, 7);
    EXPECT_GE(subPaths(rs), 7);
    for (size_t i = 1; i + 1 < rs.size(); ++i)
        if (rs[i].code == ART_LINETO) {
            EXPECT_LT(std::fabs(rs[i].y - rs[i - 1].y), 20.0);
            EXPECT_LT(std::fabs(rs[i].x - rs[i - 1].x), 5.0);
        }
}

TEST(PlotCurves, EdgeExpressions) {
    // Every value beyond the height: only the end record.
    auto high = records(functionCurve("x^(2)+20"));
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(high[0].code, ART_END);
    // An empty expression is 0 everywhere: along the x axis, one piece.
    auto flat = records(functionCurve(""));
    EXPECT_EQ(flat.size(), 2u * 150u - 4u + 1u);
    EXPECT_EQ(subPaths(flat), 1);
    for (size_t i = 0; i + 1 < flat.size(); ++i)
        EXPECT_DOUBLE_EQ(flat[i].y, 0.0);
    // A function plot wider than the bounded extent samples only that.
    auto wide = records(functionCurve("0", INT32_MAX));
    EXPECT_LE(wide.size(), size_t(2 * kMaxHalfExtent + 1));
}

TEST(PlotCurves, PolarSpiralIsCutAtTheSmallerHalfSize) {
    const std::vector<char16_t> buffer = EvaluationBuffer("x");
    Path p(BuildPolarCurve(buffer.data(), 150, 90, 15, 720));
    const auto rs = records(p);
    ASSERT_GT(rs.size(), 2u);
    EXPECT_EQ(rs[0].code, ART_MOVETO);
    double largest = 0;
    for (size_t i = 0; i + 1 < rs.size(); ++i)
        largest = std::max(largest, std::hypot(rs[i].x, rs[i].y));
    // r = b (the parameter in pixels) below 90: b = 0, 0.5, ..., 89.5.
    EXPECT_NEAR(largest, 89.5, 1e-9);
    EXPECT_EQ(rs.size(), 180u + 1u);
    EXPECT_EQ(subPaths(rs), 1);
    // The last point lies at angle 89.5 / 15 radians.
    const ArtVpath& last = rs[rs.size() - 2];
    EXPECT_NEAR(last.x, 89.5 * std::cos(89.5 / 15), 1e-9);
    EXPECT_NEAR(last.y, -89.5 * std::sin(89.5 / 15), 1e-9);
}

TEST(PlotCurves, ParametricRanges) {
    const std::vector<char16_t> x = EvaluationBuffer("8*cos(t)"), y = EvaluationBuffer("4*sin(t)");
    EXPECT_EQ(ParametricRecordCount(1.0, 1.0, 15), 2);
    auto empty = records(Path(BuildParametricCurve(x.data(), y.data(), 150, 150, 15, 1.0, 1.0)));
    ASSERT_EQ(empty.size(), 1u);
    // Minimum above maximum: no curve, no negative count.
    EXPECT_EQ(ParametricRecordCount(3.0, 1.0, 15), 2);
    EXPECT_EQ(records(Path(BuildParametricCurve(x.data(), y.data(), 150, 150, 15, 3.0, 1.0))).size(), 1u);
    // The ellipse over [0, 2 pi]: N - 1 points at most, one closed piece.
    const int64_t n = ParametricRecordCount(0, 6.283185307179586, 15);
    EXPECT_EQ(n, 473);
    auto ellipse = records(Path(BuildParametricCurve(x.data(), y.data(), 150, 150, 15, 0, 6.283185307179586)));
    EXPECT_EQ(int64_t(ellipse.size()), n); // N - 1 points and the end
    EXPECT_EQ(subPaths(ellipse), 1);
    EXPECT_NEAR(ellipse[0].x, 8 * 15, 1e-9);
}

TEST(PlotCurves, BadExpressionsNeverCrashOrLeaveTheBuffer) {
    // 78 characters fit the 80 units; longer texts get a longer buffer.
    for (int length : {78, 79, 10000}) {
        QString text = length % 2 ? QStringLiteral("x") : QStringLiteral("x+0.00");
        while (text.size() < length)
            text += QStringLiteral("+0");
        ASSERT_EQ(text.size(), length);
        const std::vector<char16_t> buffer = EvaluationBuffer(text);
        EXPECT_EQ(buffer.size(), size_t(std::max(80, length + 2)) + 1);
        EXPECT_EQ(buffer[size_t(length)], u'#');
        EXPECT_EQ(buffer[size_t(length) + 1], u'$');
        EXPECT_EQ(buffer.back(), 0);
        auto rs = records(functionCurve(text));
        EXPECT_EQ(rs.size(), 2u * 150u - 4u + 1u) << length; // y = x everywhere inside
    }
    QString nested = QStringLiteral("x");
    for (int i = 0; i < 25; ++i)
        nested = QStringLiteral("(") + nested + QStringLiteral(")");
    const QStringList bad = {"$", "#", "x$+1", "x#*3", "foo(x)", nested, "ln(x)", "tg(x)*1e308", "1/0", "((("};
    for (const QString& text : bad) {
        auto rs = records(functionCurve(text));
        for (const ArtVpath& r : rs)
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << text.toStdString();
        const std::vector<char16_t> b = EvaluationBuffer(text);
        auto polar = records(Path(BuildPolarCurve(b.data(), 150, 150, 15, 720)));
        for (const ArtVpath& r : polar)
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << text.toStdString();
    }
    // Unknown names and deep brackets read as errors: their points lie on the axis.
    const std::vector<char16_t> deep = EvaluationBuffer(nested);
    fxyt(1.0, deep.data(), 15);
    EXPECT_EQ(fxytLastError(), 1);
}
