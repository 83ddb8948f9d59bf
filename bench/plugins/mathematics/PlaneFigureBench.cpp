// A slide of 500 labelled figures, 250 circles showing their radius and 250
// measured triangles showing their sides and angles, painted at 1920 x 1080
// with the paths kept from the last paint and the labels formatted anew
// (goal: under 16 ms).
#include "bench/support/BenchApp.h"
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

Slide slide() {
    Slide s;
    for (int i = 0; i < 500; ++i) {
        const float x = float((i % 25) * 76 + 10), y = float((i / 25) * 52 + 10);
        if (i % 2 == 0) {
            kp::ComPtr<CKpMath2DCircle> c = CKpMath2DCircle::create();
            c->CreateStart(x, y, 0, 1, 1);
            c->CreateDrag(x + 44, y + 44, 0, 1, 1);
            c->CreateEnd(x + 44, y + 44, 0, 1, 1);
            c->put_display(VARIANT_TRUE);
            c->put_prec(2);
            s.circles.push_back(c);
        } else {
            kp::ComPtr<CKpMath2DGeoTriangle> t = CKpMath2DGeoTriangle::create();
            t->CreateStart(x, y, 0, 1, 1);
            t->CreateDrag(x + 70, y + 48, 0, 1, 1);
            t->CreateEnd(x + 70, y + 48, 0, 1, 1);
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
    for (auto _ : state)
        paintAll(painter, s);
}
BENCHMARK(BM_RepaintLabelledFigures)->Arg(1)->Arg(0)->ArgName("labels")->Unit(benchmark::kMillisecond);

} // namespace
