// Speed of the expression evaluator (one call per plot sample) and of the
// point-in-path test on a large polygon.
#include "art/Art2D.h"
#include "art/ArtFxyt.h"
#include "art/ArtMath.h"

#include <libart_lgpl/art_misc.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 10^6 evaluations per iteration of the plot expression "3*sin(x/3)" and of a
// longer polynomial; the items read per microsecond tell the parsing cost.
void BM_FxytMillion(benchmark::State& state, const char16_t* text) {
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 1000000; ++i) sum += fxyt(double(i % 2000 - 1000), text, 50.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK_CAPTURE(BM_FxytMillion, sine, u"3*sin(x/3)#$")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FxytMillion, polynomial, u"2*x*x*x-3*x*x+(x-1)/(x+2)+0.5#$")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FxytMillion, nested, u"ln(ch(x/10)+e^(sin[x])*{2+x*x})#$")->Unit(benchmark::kMillisecond);

// One plot: 10,000 samples of the default expression, evaluated four ways.
// The difference to BM_Plot10kArithmeticOnly is the cost of the text: fxyt
// (the text compared with the thread's recent texts, then its compiled steps
// replayed), the compiled steps alone, and the one-pass reader that read the
// whole text on every sample before texts were compiled.
constexpr const char16_t* kPlotText = u"3*sin(x/3)#$";

void BM_FxytPlot10k(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (int x = -5000; x < 5000; ++x) sum += fxyt(double(x), kPlotText, 50.0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FxytPlot10k)->Unit(benchmark::kMicrosecond);

void BM_Plot10kCompiledSteps(benchmark::State& state) {
    const kp::art::FxytProgram program = kp::art::FxytProgram::compile(kPlotText);
    for (auto _ : state) {
        double sum = 0;
        int error = 0;
        for (int x = -5000; x < 5000; ++x) sum += program.run(double(x), 50.0, error);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Plot10kCompiledSteps)->Unit(benchmark::kMicrosecond);

void BM_Plot10kReaderPerSample(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        int error = 0;
        for (int x = -5000; x < 5000; ++x) sum += kp::art::fxytRead(double(x), kPlotText, 50.0, error);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Plot10kReaderPerSample)->Unit(benchmark::kMicrosecond);

// The same arithmetic written out, with the argument kept opaque so that the
// loop is not folded: the floor no evaluator can go below.
void BM_Plot10kArithmeticOnly(benchmark::State& state) {
    double three = 3, scale = 50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(three);
        benchmark::DoNotOptimize(scale);
        double sum = 0;
        for (int x = -5000; x < 5000; ++x) sum += scale * (three * std::sin(double(x) / scale / three));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Plot10kArithmeticOnly)->Unit(benchmark::kMicrosecond);

// A 1,000-vertex star polygon, sorted once; the test point moves over its box.
void BM_PointInPath1000(benchmark::State& state) {
    CArt2D art;
    art.InitArt2D(nullptr, nullptr, 1000, 1000, 0);
    std::vector<KpArtPoint> pts;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2 * M_PI * i / 1000.0;
        const double r = i % 2 ? 450 : 300;
        pts.push_back({int(500 + r * std::cos(a)), int(500 + r * std::sin(a))});
    }
    ArtVpath* path = art.Polygon(pts.data(), int(pts.size()));
    ArtSvpWrapper* w = art.VPToSVP(path);
    int i = 0;
    for (auto _ : state) {
        const double x = 50 + (i * 37) % 900, y = 50 + (i * 91) % 900;
        benchmark::DoNotOptimize(art.ptInSVP(w, x, y));
        ++i;
    }
    art.Delete(w);
    art_free(path);
}
BENCHMARK(BM_PointInPath1000);

} // namespace

namespace {
// Parsing alone: an expression without functions.
void BM_FxytArithmetic(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fxyt(v, u"3*x/3+1#$", 50.0));
        v += 1;
    }
}
BENCHMARK(BM_FxytArithmetic);
void BM_Sine(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(3 * std::sin(v / 150) * 50);
        v += 1;
    }
}
BENCHMARK(BM_Sine);
} // namespace
