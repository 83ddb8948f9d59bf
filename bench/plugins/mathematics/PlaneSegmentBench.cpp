// A slide of a thousand geometric segments with every auxiliary line shown,
// painted at 1920 x 1080: a repaint with unchanged shapes (goal: under
// 16 ms) against a repaint that rebuilds every path (goal: at least 5 times
// slower than the unchanged one).
#include "plugins/mathematics/plane/KpMath2DGeoSegment.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

namespace {

std::vector<kp::ComPtr<CKpMath2DGeoSegment>> slide() {
    std::vector<kp::ComPtr<CKpMath2DGeoSegment>> items;
    for (int i = 0; i < 1000; ++i) {
        kp::ComPtr<CKpMath2DGeoSegment> g = CKpMath2DGeoSegment::create();
        const float x = float((i % 40) * 48), y = float((i / 40) * 43 + 40);
        g->CreateStart(x, y, 0, 1, 1);
        g->CreateDrag(x + 40, y + 12, 0, 1, 1);
        g->CreateEnd(x + 40, y + 12, 0, 1, 1);
        g->m_drawPx = g->m_drawCz = g->m_drawZd = g->m_endMarks = 1;
        items.push_back(g);
    }
    return items;
}

void paintAll(QPainter& painter, std::vector<kp::ComPtr<CKpMath2DGeoSegment>>& items, bool rebuild) {
    for (auto& g : items) {
        // A shape change of one pixel and back makes the next paint rebuild.
        if (rebuild) g->m_width = g->m_width == 1 ? 2 : 1;
        static_cast<IKpPrimitiveItem*>(g.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
    }
}

void BM_RepaintGeoSegments(benchmark::State& state) {
    const bool rebuild = state.range(0) != 0;
    auto items = slide();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintAll(painter, items, false);
    for (auto _ : state)
        paintAll(painter, items, rebuild);
}
BENCHMARK(BM_RepaintGeoSegments)->Arg(0)->Arg(1)->ArgName("rebuild")->Unit(benchmark::kMillisecond);

} // namespace
