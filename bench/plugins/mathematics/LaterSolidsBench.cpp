// The later solids: a tetrahedron rebuilt after a corner drag (goal under
// 1 ms), a property-bag save of 100 solids (goal under 10 ms in all) and a
// 14-sided frustum rebuilt at every handle move of a drag (goal under 2 ms a
// move).
#include "bench/support/Reference.h"
#include "plugins/mathematics/solids/items/KpMath3DLaterSolids.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Items are made by their registered type name and held through the item interface, then turned
// back into their class so that the benchmarks can drive its fields and methods directly. The
// setup happens ahead of the timed loops, which only move a handle or save.
template <class T>
kp::ComPtr<IKpPrimitiveItem> make() {
    kp::ComPtr<IKpPrimitiveItem> item;
    kp::numerion::CreateMathItem(QString::fromUtf16(T::kTypeName), kp::iidOf<IKpPrimitiveItem>(), item.putVoid());
    return item;
}
// The cast is unchecked, so T must be the class the item was made with. The caller keeps its
// ComPtr for as long as it uses the raw pointer.
template <class T>
T* objectOf(IKpPrimitiveItem* item) {
    void* object = nullptr;
    item->GetCOMObj(&object);
    return static_cast<T*>(object);
}

void BM_TetrahedronCornerDrag(benchmark::State& state) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DTetrahedral>();
    auto* t = objectOf<CKpMath3DTetrahedral>(item.get());
    t->put_linemode(1);
    int32_t step = 0;
    for (auto _ : state) {
        // Alternates between 137 and 143, so each step differs from the last and the corner really
        // moves.
        t->setControlEvent(0, 140 + (step++ % 2 ? 3 : -3), 0);
        if (t->IsGeometryChanged()) t->UpdateFillRegions();
        benchmark::DoNotOptimize(t->m_fillRegions[4].m_shape);
    }
}
BENCHMARK(BM_TetrahedronCornerDrag)->Unit(benchmark::kMicrosecond);

void BM_PropertyBagSaveOf100Solids(benchmark::State& state) {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 100; ++i) items.push_back(make<CKpMath3DMultiSurfacePrism>());
    for (auto _ : state) {
        // One round saves all 100 solids, each into a new bag, so the reported time is for the
        // hundred together.
        for (const auto& item : items) {
            kp::solids::SolidPropertyBag bag;
            objectOf<CKpMath3DMultiSurfacePrism>(item.get())->SavePropertyBag(&bag, true);
            benchmark::DoNotOptimize(bag.size());
        }
    }
}
BENCHMARK(BM_PropertyBagSaveOf100Solids)->Unit(benchmark::kMicrosecond);

void BM_FrustumOf14SidesHandleMove(benchmark::State& state) {
    kp::ComPtr<IKpPrimitiveItem> item = make<CKpMath3DMultiSurfaceFrustumofPrism>();
    auto* f = objectOf<CKpMath3DMultiSurfaceFrustumofPrism>(item.get());
    f->put_sideNum(14);
    f->m_solid.m_rect = QRectF(0, 0, 600, 500);
    f->UpdateFillRegions();
    f->m_solid.m_creating = false;
    f->UpdateFillRegions();
    int32_t step = 0;
    for (auto _ : state) {
        int32_t x = 0, y = 0;
        f->getControlEvent(1, &x, &y);
        // Moves relative to the handle's present place, 4 back and then 4 forward, so a long run
        // does not drift away.
        f->setControlEvent(1, x + (step++ % 2 ? 4 : -4), y);
        benchmark::DoNotOptimize(f->m_fillRegions[16].m_shape);
    }
    kpbench::reference(state, "under 2 ms a handle move");
}
BENCHMARK(BM_FrustumOf14SidesHandleMove)->Unit(benchmark::kMicrosecond);

} // namespace
