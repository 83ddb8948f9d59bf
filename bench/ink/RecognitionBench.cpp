// Shape recognition costs: recognising one 2,000-point stroke (a noisy
// circle, which runs every test up to the circle's fit, and a wavy line
// that no test accepts, so it ends as a polyline), and the direct ellipse
// fit over 500 points. Goals: a stroke under 5 ms, the fit under 1 ms.
#include "ink/recognition/KpShapeFit.h"
#include "ink/recognition/KpShapeRecognizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<KpInkPoint> noisyCircle(int count, double radius) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<KpInkPoint> out;
    for (int k = 0; k < count; ++k) {
        const double t = 2 * 3.141592653589793 * k / (count - 1);
        out.emplace_back(float(500 + radius * std::cos(t) + jitter(gen)), float(400 + radius * std::sin(t) + jitter(gen)),
                         k, 0.5f);
    }
    return out;
}

std::vector<KpInkPoint> wave(int count) {
    std::vector<KpInkPoint> out;
    for (int k = 0; k < count; ++k)
        out.emplace_back(float(20 + k * 0.9), float(500 + 120 * std::sin(k * 0.01) + 6 * std::sin(k * 0.3)), k, 0.5f);
    return out;
}

void BM_RecognizeCircleStroke(benchmark::State& state) {
    const std::vector<KpInkPoint> stroke = noisyCircle(int(state.range(0)), 318.0);
    KpShapeRecognizer recognizer;
    for (auto _ : state) {
        recognizer.RecognizePoints(stroke);
        benchmark::DoNotOptimize(recognizer.Type);
    }
    if (recognizer.Type != KpShapeRecognizer::Circle) state.SkipWithError("the circle was not recognised");
}
BENCHMARK(BM_RecognizeCircleStroke)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RecognizeWavyStroke(benchmark::State& state) {
    const std::vector<KpInkPoint> stroke = wave(int(state.range(0)));
    KpShapeRecognizer recognizer;
    for (auto _ : state) {
        recognizer.RecognizePoints(stroke);
        benchmark::DoNotOptimize(recognizer.Type);
    }
}
BENCHMARK(BM_RecognizeWavyStroke)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FitEllipseDirect(benchmark::State& state) {
    const std::vector<KpInkPoint> points = noisyCircle(int(state.range(0)), 120.0);
    KpEllipseFit e;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FitEllipseDirect(points, 0, int(points.size()) - 1, 4, e));
    }
}
BENCHMARK(BM_FitEllipseDirect)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
