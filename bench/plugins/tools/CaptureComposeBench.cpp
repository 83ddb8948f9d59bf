// Composing a free-form capture of a 1920 x 1080 screen from an outline of
// 5,000 points drawn by hand (a wavy loop round most of the screen, closed as
// the capture closes it): the closed areas, the spline bounds, the masked
// picture. Goal: under 300 ms.
#include "plugins/tools/capture/KpCapturePicture.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <cmath>

namespace {

QImage screenshot() {
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int y = 0; y < 1080; y += 40)
        for (int x = 0; x < 1920; x += 40) painter.fillRect(x, y, 40, 40, QColor((x * 7) % 256, (y * 3) % 256, 128));
    return image;
}

QList<QPoint> wavyLoop(int count) {
    QList<QPoint> points;
    points.reserve(count + 2);
    for (int i = 0; i < count; ++i) {
        const double t = 2 * M_PI * i / count;
        const double wobble = 25 * std::sin(t * 37);
        points << QPoint(int(960 + (800 + wobble) * std::cos(t)), int(540 + (450 + wobble) * std::sin(t)));
    }
    points << points.first() << points.first() + QPoint(1, 1);
    return points;
}

void BM_ComposeFreeFormCapture(benchmark::State& state) {
    const QImage screen = screenshot();
    const QList<QPoint> outline = wavyLoop(int(state.range(0)));
    for (auto _ : state) {
        const QImage picture = kp::gizmark::ComposeFreeFormCapture(screen, outline);
        if (picture.isNull()) state.SkipWithError("no picture composed");
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ComposeFreeFormCapture)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
