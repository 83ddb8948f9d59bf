// Item editing commands over a selection of 500 items on the real document
// model: turning, moving and restacking them, with 500 and with 5,000 items
// on the slide. Items are found through the item lists' NetID index, so a
// turn or a move costs in proportion to the items it names; restacking
// rebuilds the shown list from the first place that changes.
#include "canvas/commands/KpCommandItemsChangePos.h"
#include "canvas/commands/KpCommandItemsTransform.h"
#include "tests/canvas/document/DocumentTestKit.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSelected = 500;

struct Slide {
    DocumentFixture f;
    kp::commands::ItemList selected;

    explicit Slide(int items) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
        const int every = items / kSelected;
        for (int i = 0; i < items; ++i) {
            kp::ComPtr<CKpProbeItem> probe = CKpProbeItem::create();
            auto* item = static_cast<IKpPrimitiveItem*>(probe.get());
            item->Initialization(float(i % 100) * 10, float(i / 100) * 10, 8, 8);
            item->put_NetID(1700000000000000000ull + uint64_t(i) * 7);
            list->InsertItemAt(item, -1, CKpPrimitiveItems::List::All);
            list->InsertItemAt(item, -1, CKpPrimitiveItems::List::Shown);
            if (i % every == 0 && int(selected.size()) < kSelected) selected.emplace_back(item);
        }
    }
    ~Slide() { f.slides()->activeSlide()->itemList()->Clearup(VARIANT_TRUE); }

    template <class C>
    kp::ComPtr<C> make() {
        C* raw = nullptr;
        C::Create(f.ip(), &raw);
        return kp::ComPtr<C>::adopt(raw);
    }
};

// One turn of the selection and its undo.
void BM_RotateSelection(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    auto rotate = slide.make<CKpCommandItemsRotate>();
    rotate->SetParameters({}, slide.selected, 500, 500, 0.25f);
    for (auto _ : state) {
        rotate->DoExecute();
        rotate->DoUndo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kSelected);
}
BENCHMARK(BM_RotateSelection)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One move of the selection and its undo.
void BM_TranslateSelection(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    auto move = slide.make<CKpCommandItemsTranslate>();
    move->SetParameters({}, slide.selected, 15, -5);
    for (auto _ : state) {
        move->DoExecute();
        move->DoUndo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kSelected);
}
BENCHMARK(BM_TranslateSelection)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The selection brought to the top (the places worked out and the shown
// list rebuilt), then put back.
void BM_StackingOrderRebuild(benchmark::State& state) {
    Slide slide(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto top = slide.make<CKpCommandItemsChangePos>();
        top->SetParameters(ZOrderBringForward, slide.selected);
        state.ResumeTiming();
        top->DoExecute();
        top->DoUndo();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_StackingOrderRebuild)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

