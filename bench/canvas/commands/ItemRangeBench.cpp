// Deleting and cloning a selection on a slide of N items through the item
// range's operations (the commands, undo and redo), per item of the range:
// the hide and show steps find items by NetID, so the time per item should
// stay flat as the slide grows.
#include "tests/canvas/document/DocumentTestKit.h"

#include <benchmark/benchmark.h>

namespace {

struct Slide : DocumentFixture {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    explicit Slide(int count) {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < count; ++i) items.push_back(addProbe(float(i % 40) * 25, float(i / 40) * 15));
    }
    kp::ComPtr<IKpPrimitiveItemRange> all() {
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ip()->GetCommandItemRange(range.put());
        for (auto& item : items) range->AddPrimitiveItem(VARIANT_TRUE, item.get());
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

} // namespace
