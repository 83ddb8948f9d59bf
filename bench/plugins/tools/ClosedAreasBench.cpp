// The closed-area analysis of a free-form outline: a hand-drawn spiral of
// 2,000 points (under 50 ms) and of 20,000 points (under 2 s), each closed
// as the free-form capture closes it.
#include "plugins/tools/capture/KpClosedAreas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QList<QPoint> spiral(int count) {
    QList<QPoint> points;
    points.reserve(count + 2);
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.05;
        const double r = 40 + 0.05 * i;
        points << QPoint(int(960 + r * std::cos(t)), int(540 + r * std::sin(t)));
    }
    points << points.first() << points.first() + QPoint(1, 1);
    return points;
}

void BM_ClosedAreas(benchmark::State& state) {
    const QList<QPoint> outline = spiral(int(state.range(0)));
    for (auto _ : state) {
        const kp::gizmark::KpClosedAreas areas(outline);
        benchmark::DoNotOptimize(areas.areas().size());
    }
}
BENCHMARK(BM_ClosedAreas)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
