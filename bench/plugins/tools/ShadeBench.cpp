// The spotlight while the light turns and scales at 1920 x 1080: per mouse
// move the light's transform, its new region and the shade's shape (the
// screen minus the light) with the window's mask set and repainted. Each must
// stay under a frame (16 ms).
#include "bench/support/BenchApp.h"
#include "plugins/tools/shades/KpShadeModels.h"
#include "plugins/tools/shades/KpShadeWindows.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>

namespace {

QApplication* shadeApp() { return kpbench::EnsureApp<QApplication>(); }

class NoHost : public kp::gizmark::KpShadeHost {
public:
    void onShadeCommand(int32_t) override {}
    bool topmostChecked() const override { return false; }
};

void BM_SpotlightTurnAndMaskPerMove(benchmark::State& state) {
    shadeApp();
    using namespace kp::gizmark;
    KpSpotlightModel model(QSize(1920, 1080), QSize(1920, 1080));
    model.command(ID_SPOT_STAR);
    NoHost host;
    KpSpotlightWindow window(model, host, nullptr);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    const QPointF c = model.pivot();
    const QRect light = model.light().boundingRect();
    double radius = light.width() / 2.0 + 5, angle = 0;
    window.pointerPress(QPoint(int(c.x() + radius), int(c.y())));
    for (auto _ : state) {
        angle += M_PI / 90; // two degrees a move, slightly larger each time
        radius *= angle < M_PI ? 1.002 : 0.998;
        if (angle > 2 * M_PI) angle = 0;
        window.pointerMove(QPoint(int(c.x() + radius * std::cos(angle)), int(c.y() + radius * std::sin(angle))));
        benchmark::DoNotOptimize(window.mask().rectCount());
        QCoreApplication::processEvents(); // the shade repaints
    }
    state.counters["rects"] = model.light().rectCount();
}
BENCHMARK(BM_SpotlightTurnAndMaskPerMove)->Unit(benchmark::kMillisecond);

} // namespace
