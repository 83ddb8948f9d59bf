// One frame of an item effect drawn over the canvas must take well under the
// 33 ms a frame has at 30 frames a second (goal: 10 ms): the snapshot of a
// range as large as a 1920 x 1080 page, drawn into a surface of that size as
// the canvas draws it, for each kind's frame (a fly in half way, a turn by
// 6 degrees, a fade in half way). The surface is an opaque 32-bit picture,
// as the backing store of the opaque canvas window on a 24-bit X display is.
#include "bench/support/BenchApp.h"
#include "canvas/lesson/KpEffectPlayer.h"
#include "canvas/lesson/KpEffectWindow.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage snapshot() {
    // Anti-aliased shapes over transparency, as items paint into a snapshot.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9, 200, 220, 200));
        painter.drawEllipse(QRectF(i * 45.0, (i % 7) * 140.0, 300, 200));
    }
    return image;
}

void BM_EffectFrame(benchmark::State& state, const QString& kind) {
    kpbench::EnsureApp<QGuiApplication>();
    const QImage picture = snapshot();
    QImage surface(1920, 1080, QImage::Format_RGB32);
    surface.fill(Qt::white);
    kp::ComPtr<CKpItemEffect> effect = CKpItemEffect::create();
    effect->m_name = kind;
    effect->m_flyInDistance = 1920;
    const QRectF box(0, 0, 1920, 1080);
    kp::lesson::EffectFrame frame;
    const int n = 60;
    const int i = kind == kp::lesson::kEffectRotate ? 1 : n / 2;
    kp::lesson::FrameOf(*effect, box, i, n, &frame);
    for (auto _ : state) {
        QPainter painter(&surface);
        CKpEffectWnd::PaintFrame(&painter, frame.transform, frame.alphaFlag ? frame.opacity : 1.0, frame.rect, picture);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_EffectFrame, FlyIn, kp::lesson::kEffectFlyIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EffectFrame, Rotate, kp::lesson::kEffectRotate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EffectFrame, FadeIn, kp::lesson::kEffectFadeIn)->Unit(benchmark::kMillisecond);
