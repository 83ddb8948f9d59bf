// The desktop clock repaints every second: one repaint of the large analog
// face (720 x 720, its face drawn once and its hands each time) should stay
// under 5 ms; the face itself is drawn only when the size changes.
#include "bench/support/BenchApp.h"
#include "plugins/desktop/clock/KpClockWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

namespace {

void BM_LargeAnalogClockRepaint(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    const QImage skin = kp::tramble::ClockSkin(720);
    QImage target(720, 720, QImage::Format_ARGB32_Premultiplied);
    int s = 0;
    for (auto _ : state) {
        QPainter p(&target);
        kp::tramble::PaintAnalogClock(p, 720, skin, 10, 8, s++ % 60);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LargeAnalogClockRepaint)->Unit(benchmark::kMillisecond);

void BM_LargeClockFace(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    for (auto _ : state) benchmark::DoNotOptimize(kp::tramble::ClockSkin(720));
}
BENCHMARK(BM_LargeClockFace)->Unit(benchmark::kMillisecond);

} // namespace
