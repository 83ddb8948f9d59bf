// Deleting and cloning a selection on a slide of N items through the item
// range's operations (the commands, undo and redo), per item of the range:
// the hide and show steps find items by NetID and the item list keeps its
// NetID index current without rebuilding it, so the time per item should
// stay flat as the selection grows, and a selection of a fixed size should
// cost about the same on a larger slide.
#include "tests/canvas/document/DocumentTestKit.h"

#include <benchmark/benchmark.h>

namespace {

struct Slide : DocumentFixture {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    explicit Slide(int count) {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < count; ++i) items.push_back(addProbe(float(i % 40) * 25, float(i / 40) * 15));
    }
    kp::ComPtr<IKpPrimitiveItemRange> all() { return every(1); }
    // Every step-th item, from the first.
    kp::ComPtr<IKpPrimitiveItemRange> every(size_t step) {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ip()->GetCommandItemRange(range.put());
        for (size_t i = 0; i < items.size(); i += step) range->AddPrimitiveItem(VARIANT_TRUE, items[i].get());
        return range;
    }
};

void BM_DeleteUndoRedo(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    kp::ComPtr<IKpPrimitiveItemRange> range = slide.all();
    for (auto _ : state) {
        range->Delete();
        slide.ip()->UndoCommand();
        slide.ip()->RedoCommand();
        slide.ip()->UndoCommand();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeleteUndoRedo)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CloneUndo(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    kp::ComPtr<IKpPrimitiveItemRange> range = slide.all();
    for (auto _ : state) {
        kp::ComPtr<IKpPrimitiveItemRange> cloned;
        range->Clone(0, 0, cloned.put());
        slide.ip()->UndoCommand();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloneUndo)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 100 items spread over a slide of N items.
void BM_DeleteHundredOfSlide(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    kp::ComPtr<IKpPrimitiveItemRange> range = slide.every(size_t(state.range(0) / 100));
    for (auto _ : state) {
        range->Delete();
        slide.ip()->UndoCommand();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DeleteHundredOfSlide)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CloneHundredOfSlide(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    kp::ComPtr<IKpPrimitiveItemRange> range = slide.every(size_t(state.range(0) / 100));
    for (auto _ : state) {
        kp::ComPtr<IKpPrimitiveItemRange> cloned;
        range->Clone(0, 0, cloned.put());
        slide.ip()->UndoCommand();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CloneHundredOfSlide)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
