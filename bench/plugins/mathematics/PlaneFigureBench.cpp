// The filled figures. A regular polygon of a hundred sides with both circles shown, dragged by
// its first vertex: each step moves the handle and rebuilds and repaints
// every path (goal: under 1 ms per step).
#include "plugins/mathematics/plane/KpMath2DPolygonItems.h"
#include "plugins/mathematics/plane/KpMath2DPolyline.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

void BM_DragHundredSidedPolygon(benchmark::State& state) {
    kp::ComPtr<CKpMath2DPolygon> polygon = CKpMath2DPolygon::create();
    polygon->m_sides = 100;
    polygon->m_circle = 3;
    polygon->m_originX = polygon->m_originY = 300;
    QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    auto* item = static_cast<IKpPrimitiveItem*>(polygon.get());
    item->PerformItemPaint(&painter, 0, 0, 600, 600);
    IKpAdjustments* adjust = polygon->Adjustments();
    adjust->BeginAdjust(0, 400, 300, 0);
    int step = 0;
    for (auto _ : state) {
        // Round the centre in one-degree steps of the handle.
        const double a = (step++ % 360) * 3.141592653589793 / 180.0;
        const QPoint to(int(200 * std::cos(a)), int(200 * std::sin(a)));
        const QPoint now = polygon->first();
        adjust->Adjust(0, float(to.x() - now.x()), float(to.y() - now.y()), 0);
        item->PerformItemPaint(&painter, 0, 0, 600, 600);
    }
    adjust->EndAdjust(0, 0, 0, 0);
    benchmark::DoNotOptimize(polygon->m_fillRegions[2].m_shape);
}
BENCHMARK(BM_DragHundredSidedPolygon)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A polyline of ten thousand vertices painted with its paths kept from the
// paint before (goal: under 16 ms).
void BM_PaintLongPolyline(benchmark::State& state) {
    kp::ComPtr<CKpMath2DPolyline> polyline = CKpMath2DPolyline::create();
    QString text;
    // A spiral round the middle of the page, one vertex every few pixels.
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 0.02, r = 20 + i * 0.045;
        text += QStringLiteral("%1 %2 ").arg(800 + r * std::cos(a), 0, 'f', 1).arg(500 + r * std::sin(a), 0, 'f', 1);
    }
    polyline->put_vecvertex(text);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    auto* item = static_cast<IKpPrimitiveItem*>(polyline.get());
    item->PerformItemPaint(&painter, 0, 0, 1600, 1000);
    for (auto _ : state)
        item->PerformItemPaint(&painter, 0, 0, 1600, 1000);
    benchmark::DoNotOptimize(polyline->m_fillRegions[0].m_shape);
}
BENCHMARK(BM_PaintLongPolyline)->Unit(benchmark::kMillisecond);

} // namespace
