// The plots' rebuilds: a function plot 4000 pixels wide and a parametric
// plot over [-10 pi, 10 pi] at scale 50 (31 416 evaluations), each against a
// plain sampling of the same functions with std::sin / std::cos into the
// same path with the same keep and join rules. Goals: the plots' sampling
// within 4x of the plain one; each whole rebuild (axes, labels, stroke)
// under 16 ms.
#include "plugins/mathematics/plots/KpMathPlots.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace kp::numerion::plots;

// Half the plot's width and height in pixels, as the curve builder and the plot item take them;
// the 4000-pixel plot comes from 2 x 2000.
constexpr int32_t kWide = 2000;
constexpr double kFunctionScale = 15;
constexpr double kParamScale = 50;

void BM_FunctionSamplingPlot(benchmark::State& state) {
    // The expression is prepared once, outside the loop, so the timing covers evaluating it at the
    // samples and writing the path. The vector must outlive the loop, as the builder reads through
    // its raw pointer.
    const std::vector<char16_t> buffer = EvaluationBuffer(QStringLiteral("3*sin(x/3)"));
    for (auto _ : state) {
        ArtVpath* p = BuildFunctionCurve(buffer.data(), kWide, kWide, kFunctionScale);
        benchmark::DoNotOptimize(p);
        // The finished path is a plain block owned by the caller, so each pass frees its own. All
        // four sampling benchmarks pay for this free inside the timed loop, which keeps them
        // comparable.
        std::free(p);
    }
}
BENCHMARK(BM_FunctionSamplingPlot)->Unit(benchmark::kMicrosecond);

void BM_FunctionSamplingPlain(benchmark::State& state) {
    for (auto _ : state) {
        CurveWriter out(2 * int64_t(kWide) + 2);
        // Runs from -1998 to 1997, which is 3996 samples at most and fits the 4002 records asked
        // for above.
        for (int32_t x = 2 - kWide; x <= kWide - 3; ++x) {
            // The pixel x is divided by the scale to get the function's argument, and the result
            // is scaled back to pixels: x = 45 gives 45 * sin(1), about 37.9. The height stays
            // within 45, so the range test below drops nothing for this function.
            const double y = kFunctionScale * 3 * std::sin(x / kFunctionScale / 3);
            if (!std::isfinite(y) || !(std::fabs(y) < kWide)) continue;
            out.add(double(x), -y, 5.0, 20.0);
        }
        ArtVpath* p = out.finish();
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_FunctionSamplingPlain)->Unit(benchmark::kMicrosecond);

void BM_ParametricSamplingPlot(benchmark::State& state) {
    const std::vector<char16_t> x = EvaluationBuffer(QStringLiteral("8*cos(t)")),
                                y = EvaluationBuffer(QStringLiteral("4*sin(t)"));
    for (auto _ : state) {
        ArtVpath* p = BuildParametricCurve(x.data(), y.data(), 1000, 1000, kParamScale, -kTenPi, kTenPi);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_ParametricSamplingPlot)->Unit(benchmark::kMicrosecond);

void BM_ParametricSamplingPlain(benchmark::State& state) {
    const int64_t n = ParametricRecordCount(-kTenPi, kTenPi, kParamScale);
    for (auto _ : state) {
        CurveWriter out(n);
        const double start = kParamScale * -kTenPi, end = kParamScale * kTenPi;
        // Stops one short of the n records the writer was made for, whatever the parameter range
        // says.
        for (int64_t i = 0; out.count() < n - 1; ++i) {
            // The parameter is stepped in scaled units: 0.2 at scale 50 is 0.004 in t, so 20 pi
            // takes about 15 708 points, or 31 416 evaluations for the two functions. Multiplying
            // by the index instead of adding up steps keeps rounding errors from piling up.
            const double b = start + 0.2 * double(i);
            if (!(b < end)) break;
            const double px = kParamScale * 8 * std::cos(b / kParamScale);
            const double py = kParamScale * 4 * std::sin(b / kParamScale);
            // Written as negated comparisons so that a NaN is skipped too. Here the ellipse
            // reaches only 400 by 200 pixels, so every point is kept.
            if (!(std::fabs(py) < 1000) || !(std::fabs(px) < 1000)) continue;
            out.add(px, -py, 20.0, 20.0);
        }
        ArtVpath* p = out.finish();
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_ParametricSamplingPlain)->Unit(benchmark::kMicrosecond);

void BM_FunctionPlotRebuild(benchmark::State& state) {
    auto item = CKpMathToolCoordinateFunct::create();
    item->m_halfWidth = kWide;
    item->m_halfHeight = kWide;
    for (auto _ : state) {
        // Raised again in each pass because a rebuild is what is being timed; a pass where
        // IsGeometryChanged answers false would measure next to nothing.
        item->m_changed = true;
        if (item->IsGeometryChanged()) item->UpdateFillRegions();
        benchmark::DoNotOptimize(item->m_fillRegions[1].m_shape);
    }
    state.counters["xLabels"] = double(item->m_xLabels.size());
}
BENCHMARK(BM_FunctionPlotRebuild)->Unit(benchmark::kMillisecond);

void BM_ParametricPlotRebuild(benchmark::State& state) {
    auto item = CKpMathToolCoordinateParam::create();
    // The same half size, scale and parameter range as the parametric sampling benchmarks.
    item->m_halfWidth = item->m_halfHeight = 1000;
    item->m_scale = float(kParamScale);
    item->m_minT = -kTenPi;
    item->m_maxT = kTenPi;
    for (auto _ : state) {
        item->m_changed = true;
        if (item->IsGeometryChanged()) item->UpdateFillRegions();
        benchmark::DoNotOptimize(item->m_fillRegions[1].m_shape);
    }
}
BENCHMARK(BM_ParametricPlotRebuild)->Unit(benchmark::kMillisecond);

} // namespace
