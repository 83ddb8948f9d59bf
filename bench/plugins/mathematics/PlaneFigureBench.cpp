// A regular polygon of a hundred sides with both circles shown, dragged by
// its first vertex: each step moves the handle and rebuilds and repaints
// every path (goal: under 1 ms per step).
#include "plugins/mathematics/plane/KpMath2DPolygonItems.h"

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
