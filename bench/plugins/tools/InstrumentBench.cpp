// The instruments while they turn and draw, at 1920 x 1080: one repaint and
// shape update of the big 30/60 set square (721 x 721) per turning move, and
// one rubber-band overlay update per drawing move. Each must stay under a
// frame (16 ms).
#include "bench/support/BenchApp.h"
#include "plugins/tools/instruments/KpInstrumentModel.h"
#include "plugins/tools/instruments/KpInstrumentWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBitmap>
#include <QRegion>

#include <cmath>

namespace {

QApplication* app() { return kpbench::EnsureApp<QApplication>(); }

void BM_BigSetSquareTurnRepaintAndShape(benchmark::State& state) {
    app();
    kp::gizmark::KpInstrumentModel square(kp::gizmark::InstrumentShape::Triangle3060, QSize(1920, 1080));
    square.setSize(QStringLiteral("Big"));
    const QPointF c = square.centre();
    const QPointF h = square.handle().boundingRect().center();
    const double radius = std::hypot(h.x() - c.x(), h.y() - c.y()) + 200;
    double angle = std::atan2(h.y() - c.y(), h.x() - c.x());
    square.press(h.toPoint());
    for (auto _ : state) {
        angle += M_PI / 180; // one degree a move
        square.move(QPoint(int(c.x() + radius * std::cos(angle)), int(c.y() + radius * std::sin(angle))));
        const QImage picture = square.render();
        const QRegion shape(QBitmap::fromImage(picture.createAlphaMask()));
        benchmark::DoNotOptimize(shape.rectCount());
    }
    state.counters["side"] = square.side();
}
BENCHMARK(BM_BigSetSquareTurnRepaintAndShape)->Unit(benchmark::kMillisecond);

void BM_RubberBandUpdatePerMove(benchmark::State& state) {
    app();
    kp::gizmark::KpRubberBand& band = kp::gizmark::KpRubberBand::instance();
    int x = 200;
    for (auto _ : state) {
        x = x >= 1700 ? 200 : x + 7;
        band.showLine(QPoint(200, 500), QPoint(x, 500 + x / 10), QColor(0x7D, 0x7D, 0x7D));
        QCoreApplication::processEvents(); // the overlay paints
    }
    band.clear();
}
BENCHMARK(BM_RubberBandUpdatePerMove)->Unit(benchmark::kMillisecond);

} // namespace
