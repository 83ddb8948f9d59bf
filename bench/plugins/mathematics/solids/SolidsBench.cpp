// One drag step of each solid (the handle rule, the region paths rebuilt and
// every record painted into a 1920 x 1080 ARGB picture; goal under 2 ms),
// and the path build alone.
#include "bench/support/Reference.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>

using namespace kp::solids;

namespace {

// Kinds 0 to 2 have their own case and any other number gives the frustum. A new kind needs a case
// here and an Arg on both benchmarks below, or its number would silently measure the frustum.
std::unique_ptr<KpStraightSolidArt<KpSolidFrame>> make(int kind) {
    std::unique_ptr<KpStraightSolidArt<KpSolidFrame>> s;
    switch (kind) {
    case 0: s = std::make_unique<KpSolidPyramid<>>(); break;
    case 1: s = std::make_unique<KpSolidPrism<>>(); break;
    case 2: s = std::make_unique<KpSolidCube<>>(); break;
    default: s = std::make_unique<KpSolidFrustumOfPrism<>>(); break;
    }
    // Sets the solid up before the handle events change it. The centre then goes to (960, 640),
    // the same numbers the drag step subtracts to get handle positions relative to the centre;
    // change them together.
    s->initObject();
    s->setControlEvent(CArtInnerObj::HandleCenter, 960, 640);
    s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    s->m_solid.m_mode = 1;
    s->m_solid.m_fill[0] = 1;
    return s;
}

void BM_StraightDragStep(benchmark::State& state) {
    auto s = make(int(state.range(0)));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int32_t step = 0;
    for (auto _ : state) {
        // Moves the handle 3 pixels left on even steps and 3 right on odd ones, from wherever it
        // now stands. With the handle at x = 1060 the event gets 97, then 100, so the solid
        // changes in each pass without drifting away.
        const int32_t x = s->m_controlX[0] - 960 + (step++ % 2 ? 3 : -3);
        s->setControlEvent(0, x, s->m_controlY[0] - 640);
        s->Paint(&painter);
    }
    kpbench::reference(state, "under 2 ms a drag step");
}
BENCHMARK(BM_StraightDragStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_StraightPathBuild(benchmark::State& state) {
    auto s = make(int(state.range(0)));
    for (auto _ : state) {
        // Called directly, with no handle event or painting, so only the building of the paths is
        // timed.
        s->UpdateFillRegions();
        benchmark::DoNotOptimize(s->m_fillRegions[0].m_shape);
    }
}
BENCHMARK(BM_StraightPathBuild)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

#include "plugins/mathematics/solids/KpSolidRound.h"

namespace {

// The round counterpart of make, with the same rule: a number without a case gives the
// intersecting planes, kind 5.
std::unique_ptr<KpRoundSolidArt<KpSolidFrame>> makeRound(int kind) {
    std::unique_ptr<KpRoundSolidArt<KpSolidFrame>> s;
    switch (kind) {
    case 0: s = std::make_unique<KpSolidCylinder<>>(); break;
    case 1: s = std::make_unique<KpSolidCone<>>(); break;
    case 2: s = std::make_unique<KpSolidFrustumOfCone<>>(); break;
    case 3: s = std::make_unique<KpSolidSphere<>>(); break;
    case 4: s = std::make_unique<KpSolidHalfSphere<>>(); break;
    default: s = std::make_unique<KpSolidIntersectingPlanes<>>(); break;
    }
    s->initObject();
    s->setControlEvent(CArtInnerObj::HandleCenter, 960, 640);
    s->m_solid.m_isFill = s->m_solid.m_fill1 = 1;
    // Only the half sphere has its handle 2 moved, to 20 pixels above the centre. This comes after
    // the centre is placed, since the position is relative to it.
    if (kind == 4) s->setControlEvent(2, 0, -20);
    return s;
}

// One drag step: the first handle moved a pixel back and forth (every
// round kind takes it), the paths rebuilt (the half sphere's dome walk and
// the hidden ellipse's dashes included) and painted.
void BM_RoundDragStep(benchmark::State& state) {
    auto s = makeRound(int(state.range(0)));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t d = step++ % 2 ? 1 : -1;
        // The offset alternates between -1 and 1, so two passes bring the handle back. The half
        // sphere's handle moves in y as well as x; the other kinds move along x alone.
        s->setControlEvent(0, s->m_controlX[0] - 960 + d, s->m_controlY[0] - 640 + (state.range(0) == 4 ? d : 0));
        s->Paint(&painter);
    }
    kpbench::reference(state, "under 2 ms a drag step");
}
// Covers kinds 0 to 5, the six that makeRound can build; the range here and on the path build must
// grow with its switch.
BENCHMARK(BM_RoundDragStep)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_RoundPathBuild(benchmark::State& state) {
    auto s = makeRound(int(state.range(0)));
    for (auto _ : state) {
        s->UpdateFillRegions();
        benchmark::DoNotOptimize(s->m_fillRegions[0].m_shape);
    }
}
BENCHMARK(BM_RoundPathBuild)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
