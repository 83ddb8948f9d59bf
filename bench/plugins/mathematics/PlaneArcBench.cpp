// The arc items on a busy slide: the point test of 200 arc tool items for
// one mouse move (goal: under 2 ms), and the arc and sector item's path and
// bounds rebuilt for a full-turn span at each handle drag step (goal: under
// 1 ms).
#include "plugins/mathematics/plane/KpMath2DArcSector.h"
#include "plugins/mathematics/plane/KpMath2DNewArc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 200 arcs (every fourth a filled sector, painted once so that its fill
// areas exist) in a grid over 1920 x 1080; one pass tests a point against all.
void BM_HitTest200ArcToolItems(benchmark::State& state) {
    std::vector<kp::ComPtr<CKpMath2DNewArc>> arcs;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int i = 0; i < 200; ++i) {
        kp::ComPtr<CKpMath2DNewArc> arc = CKpMath2DNewArc::create();
        arc->CreateNewArc(float((i % 20) * 96), float((i / 20) * 108), 90, 100, float(i % 360), -270);
        if (i % 4 == 0) {
            arc->m_kind = 2;
            arc->m_isFill = VARIANT_TRUE;
        }
        static_cast<IKpPrimitiveItem*>(arc.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
        arcs.push_back(arc);
    }
    int hits = 0;
    float x = 0;
    for (auto _ : state) {
        x = x > 1900 ? 0 : x + 7;
        for (auto& arc : arcs) {
            VARIANT_BOOL hit = VARIANT_FALSE;
            arc->HitTest(x, 540, &hit);
            hits += hit != VARIANT_FALSE;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTest200ArcToolItems)->Unit(benchmark::kMicrosecond);

// A drag of the end handle of a 0 to 360 degree sector: each step rebuilds
// the region paths and the bound points.
void BM_SectorFullTurnDragStep(benchmark::State& state) {
    kp::ComPtr<CKpMath2DArcSector> sector = CKpMath2DArcSector::create();
    sector->m_type = 2;
    sector->m_angle2 = 360;
    int step = 0;
    for (auto _ : state) {
        sector->m_radius = 100 + (step++ % 50);
        sector->UpdateFillRegions();
        sector->UpdateBoundPoints();
        benchmark::DoNotOptimize(sector->m_fillRegions[0].m_shape);
    }
}
BENCHMARK(BM_SectorFullTurnDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
