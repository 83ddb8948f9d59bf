// A slide of 500 labelled figures, 250 circles showing their radius and 250
// measured triangles showing their sides and angles, painted at 1920 x 1080
// with the paths and each figure's painting kept from the last paints
// (goal: under 16 ms); and a page of 40 such figures, larger, painted whole
// at 1600 x 1000 (goal: under 16 ms).
#include "bench/support/BenchApp.h"
#include "bench/support/BestOf.h"
#include "bench/support/Reference.h"
#include "plugins/mathematics/plane/KpMath2DCircle.h"
#include "plugins/mathematics/plane/KpMath2DGeoTriangle.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// The labels need fonts: a GUI application on the offscreen platform.
void ensureGuiApp() { kpbench::EnsureApp<QGuiApplication>("bench_numerion"); }

struct Slide {
    std::vector<kp::ComPtr<CKpMath2DCircle>> circles;
    std::vector<kp::ComPtr<CKpMath2DGeoTriangle>> triangles;
};

// `count` figures in rows of `columns`, `scale` times the size of the
// 500-figure slide's (cells of 76 x 52 pixels there).
Slide slide(int count = 500, int columns = 25, float scale = 1) {
    Slide s;
    for (int i = 0; i < count; ++i) {
        const float x = float(i % columns) * 76 * scale + 10, y = float(i / columns) * 52 * scale + 10;
        if (i % 2 == 0) {
            kp::ComPtr<CKpMath2DCircle> c = CKpMath2DCircle::create();
            c->CreateStart(x, y, 0, 1, 1);
            c->CreateDrag(x + 44 * scale, y + 44 * scale, 0, 1, 1);
            c->CreateEnd(x + 44 * scale, y + 44 * scale, 0, 1, 1);
            c->put_display(VARIANT_TRUE);
            c->put_prec(2);
            s.circles.push_back(c);
        } else {
            kp::ComPtr<CKpMath2DGeoTriangle> t = CKpMath2DGeoTriangle::create();
            t->CreateStart(x, y, 0, 1, 1);
            t->CreateDrag(x + 70 * scale, y + 48 * scale, 0, 1, 1);
            t->CreateEnd(x + 70 * scale, y + 48 * scale, 0, 1, 1);
            s.triangles.push_back(t);
        }
    }
    return s;
}

void paintAll(QPainter& painter, Slide& s) {
    for (auto& c : s.circles)
        static_cast<IKpPrimitiveItem*>(c.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
    for (auto& t : s.triangles)
        static_cast<IKpPrimitiveItem*>(t.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
}

void BM_RepaintLabelledFigures(benchmark::State& state) {
    ensureGuiApp();
    Slide s = slide();
    if (state.range(0) == 0) {
        for (auto& c : s.circles) c->put_display(VARIANT_FALSE);
        for (auto& t : s.triangles) t->put_displayangle(VARIANT_FALSE), t->put_displaydistant(VARIANT_FALSE);
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintAll(painter, s); // the paths are built here
    paintAll(painter, s); // and each figure's painting is kept here
    for (auto _ : state)
        paintAll(painter, s);
    kpbench::reference(state, "under 16 ms a repaint");
}
BENCHMARK(BM_RepaintLabelledFigures)->Arg(1)->Arg(0)->ArgName("labels")->Unit(benchmark::kMillisecond);

// The full page of 40 labelled figures at 1600 x 1000, the page cleared first.
void BM_RepaintPageOf40Figures(benchmark::State& state) {
    ensureGuiApp();
    Slide s = slide(40, 8, 2.5f);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAll(painter, s); // the paths are built here
    // The baseline: the same page of 20 circles and 20 triangles with a
    // label each drawn by QPainter alone.
    const double plain = kpbench::bestOf([&] {
        image.fill(Qt::white);
        for (int i = 0; i < 40; ++i) {
            const QPointF at(float(i % 8) * 190 + 10, float(i / 8) * 130 + 10);
            if (i % 2 == 0) painter.drawEllipse(QRectF(at, QSizeF(110, 110)));
            else painter.drawPolygon(QPolygonF({at, at + QPointF(175, 120), at + QPointF(0, 120)}));
            painter.drawText(at + QPointF(20, 60), QStringLiteral("r = 55.00"));
        }
    });
    const double ours = kpbench::fastestIteration(state, [&] {
        image.fill(Qt::white);
        paintAll(painter, s);
    });
    state.counters["x_qpainter"] = ours / plain;
    kpbench::reference(state, "under 16 ms a repaint");
}
BENCHMARK(BM_RepaintPageOf40Figures)->Unit(benchmark::kMillisecond);

} // namespace
