// Slide painting: a full-screen repaint of 500 strokes through the cache and
// without it, one pan frame (two strips), a mi-grid over a 3840 x 2160 area,
// a 16 x 16 repaint among 10 and among 10,000 items, and one full-screen
// frame of each background animation over 500 strokes (what its timer costs
// at every frame).
#include "tests/canvas/document/DocumentTestKit.h"
#include "canvas/paint/KpSlideCache.h"

#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

struct Scene {
    DocumentFixture f;
    CKpSlide* slide = nullptr;
    QImage window{1024, 768, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(int strokes, float itemSize = 0) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        slide = f.slides()->activeSlide();
        slide->cache().SetClientSize(QSize(1024, 768));
        QRandomGenerator rng(7);
        for (int i = 0; i < strokes; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(0, 0);
            auto* probe = static_cast<CKpProbeItem*>(item.get());
            float x = float(rng.bounded(1000)), y = float(rng.bounded(740));
            if (itemSize > 0) {
                // Keep the small repaint's spot (around 503, 301) free: the
                // repaint there draws no item, whatever the slide holds.
                while (QRectF(x, y, itemSize, itemSize).intersects(QRectF(480, 280, 60, 60)))
                    x = float(rng.bounded(1000)), y = float(rng.bounded(740));
                item->Initialization(x, y, itemSize, itemSize);
                continue;
            }
            // A hand-drawn stroke of 40 points.
            QList<QPointF> points;
            QPointF p(x, y);
            for (int k = 0; k < 40; ++k) {
                p += QPointF(rng.bounded(7) - 3, rng.bounded(7) - 3);
                points << p;
            }
            probe->setPolylineOutline(points);
        }
        QPainter g(&window);
        slide->cache().Draw(&g, QRectF(0, 0, 1024, 768)); // first paint builds the cache
    }
};

void BM_FullRepaintThroughCache(benchmark::State& state) {
    Scene s(500);
    QPainter g(&s.window);
    for (auto _ : state) s.slide->cache().Draw(&g, QRectF(0, 0, 1024, 768));
}
BENCHMARK(BM_FullRepaintThroughCache)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintUncached(benchmark::State& state) {
    Scene s(500);
    QPainter g(&s.window);
    for (auto _ : state) {
        s.slide->put_NeedUpdateRect(VARIANT_TRUE);
        s.slide->cache().Draw(&g, QRectF(0, 0, 1024, 768));
    }
}
BENCHMARK(BM_FullRepaintUncached)->Unit(benchmark::kMicrosecond);

// One pan frame moving the page by (d, -2d/3): two strips rendered.
void BM_PanFrame(benchmark::State& state) {
    Scene s(500);
    const float d = float(state.range(0));
    s.slide->cache().SetPanMode(true);
    QPainter g(&s.window);
    s.slide->put_NeedUpdateRect(VARIANT_TRUE);
    s.slide->cache().Draw(&g, QRectF(0, 0, 1024, 768)); // the pan's first full render
    for (auto _ : state) {
        s.slide->cache().SetPanOffset(d, -2 * d / 3);
        s.slide->put_NeedUpdateRect(VARIANT_TRUE);
        s.slide->cache().Draw(&g, QRectF(0, 0, 1024, 768));
    }
    state.counters["strip_px"] = 1024.0 * (2 * d / 3) + d * (768 - 2 * d / 3);
}
BENCHMARK(BM_PanFrame)->Arg(15)->Arg(30)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_MiGrid4K(benchmark::State& state) {
    KpSlideBackTextureLine set(1024, 768);
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) set.Draw(QTransform(), 5, 0xFFFFFFFFu, 1, 1, &g, QRectF(0, 0, 3840, 2160));
}
BENCHMARK(BM_MiGrid4K)->Unit(benchmark::kMillisecond);

// A 16 x 16 repaint (a new stroke's segment) on a bare spot among n items of 12 x 12.
void BM_SmallRepaint(benchmark::State& state) {
    Scene s(int(state.range(0)), 12);
    QPainter g(&s.window);
    const QRectF area(503, 301, 16, 16);
    for (auto _ : state) {
        s.slide->cache().InvalidateSlideRect(area, true);
        s.slide->cache().Draw(&g, area);
    }
}
BENCHMARK(BM_SmallRepaint)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AnimatedFrame(benchmark::State& state) {
    static const char* const kinds[] = {"Fish", "Butterflies", "Bubbles", "Snow", "Rain", "Stars"};
    const QString movie = QString::fromLatin1(kinds[state.range(0)]) + QStringLiteral(".swf");
    state.SetLabel(movie.toStdString());
    Scene s(500);
    s.slide->SetFlashFile(movie);
    QPainter g(&s.window);
    double seconds = 0;
    s.slide->cache().DrawLive(&g, QRectF(0, 0, 1024, 768), seconds); // the layers go apart once
    for (auto _ : state) {
        seconds += 1.0 / 12;
        s.slide->cache().DrawLive(&g, QRectF(0, 0, 1024, 768), seconds);
    }
}
BENCHMARK(BM_AnimatedFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
