// The compasses and the protractor while they draw, at 1920 x 1080: one
// swing move of the compasses with the repaint of their picture and the
// update of their shape (the three parts and the preview's pixels), under a
// frame (16 ms); one sweep move of the middle protractor with its preview
// picture and shape, under 8 ms.
#include "bench/support/BenchApp.h"
#include "plugins/tools/instruments/KpCompassesModel.h"
#include "plugins/tools/instruments/KpInstrumentModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegion>

#include <cmath>

namespace {

void ensureApp() { kpbench::EnsureApp<QApplication>(); }

QPoint around(QPointF c, double radius, double angle) {
    return QPoint(int(c.x() + radius * std::cos(angle)), int(c.y() + radius * std::sin(angle)));
}

void BM_CompassesSwingRepaintAndShape(benchmark::State& state) {
    ensureApp();
    kp::gizmark::KpCompassesModel compasses(QSize(1920, 1080));
    const QPointF needle = compasses.needleTip();
    const QPointF grip = compasses.grip(kp::gizmark::KpCompassesModel::LeftLower).boundingRect().center();
    const double radius = std::hypot(grip.x() - needle.x(), grip.y() - needle.y());
    double angle = std::atan2(grip.y() - needle.y(), grip.x() - needle.x());
    compasses.press(grip.toPoint());
    for (auto _ : state) {
        angle += M_PI / 180; // one degree a move
        compasses.move(around(needle, radius, angle));
        const QImage picture = compasses.render();
        const QRegion shape = compasses.inputShape(picture);
        benchmark::DoNotOptimize(shape.rectCount());
        benchmark::DoNotOptimize(compasses.paintedBounds());
    }
}
BENCHMARK(BM_CompassesSwingRepaintAndShape)->Unit(benchmark::kMillisecond);

void BM_ProtractorSweepPreview(benchmark::State& state) {
    ensureApp();
    kp::gizmark::KpInstrumentModel protractor(kp::gizmark::InstrumentShape::Protractor, QSize(1920, 1080));
    const QPointF c = protractor.centre();
    const double radius = protractor.radius() - 10;
    double angle = -M_PI / 2;
    protractor.press(around(c, radius, angle));
    for (auto _ : state) {
        angle += M_PI / 180;
        protractor.move(around(c, radius, angle));
        const QImage picture = protractor.render();
        const QRegion shape = protractor.inputShape(picture);
        benchmark::DoNotOptimize(shape.rectCount());
    }
}
BENCHMARK(BM_ProtractorSweepPreview)->Unit(benchmark::kMillisecond);

} // namespace
