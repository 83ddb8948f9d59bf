// One drag step of each solid (the handle rule, the region paths rebuilt and
// every record painted into a 1920 x 1080 ARGB picture; goal under 2 ms),
// and the path build alone.
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>

using namespace kp::solids;

namespace {

std::unique_ptr<KpStraightSolidArt<KpSolidFrame>> make(int kind) {
    std::unique_ptr<KpStraightSolidArt<KpSolidFrame>> s;
    switch (kind) {
    case 0: s = std::make_unique<KpSolidPyramid<>>(); break;
    case 1: s = std::make_unique<KpSolidPrism<>>(); break;
    case 2: s = std::make_unique<KpSolidCube<>>(); break;
    default: s = std::make_unique<KpSolidFrustumOfPrism<>>(); break;
    }
    s->initObject();
    s->setControlEvent(CArtInnerObj::HandleCenter, 960, 640);
    s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    s->m_solid.m_mode = 1;
    s->m_solid.m_fill[0] = 1;
    return s;
}

void BM_StraightDragStep(benchmark::State& state) {
    auto s = make(int(state.range(0)));
    QImage image(1920, 1080, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t x = s->m_controlX[0] - 960 + (step++ % 2 ? 3 : -3);
        s->setControlEvent(0, x, s->m_controlY[0] - 640);
        s->Paint(&painter);
    }
}
BENCHMARK(BM_StraightDragStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_StraightPathBuild(benchmark::State& state) {
    auto s = make(int(state.range(0)));
    for (auto _ : state) {
        s->UpdateFillRegions();
        benchmark::DoNotOptimize(s->m_fillRegions[0].m_shape);
    }
}
BENCHMARK(BM_StraightPathBuild)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
