// The action pane rebuilt for an item with 200 click actions must take less
// than 20 ms: the rows of every action's description, read from a real item
// of a real lesson, on the offscreen platform.
#include "frame/library/panes/PaneAction.h"
#include "tests/canvas/lesson/LessonTestKit.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ActionPaneRebuild200(benchmark::State& state) {
    kptest::LessonFixture lesson;
    kp::ComPtr<IKpPrimitiveItem> button = lesson.placeButton(10, 10);
    kp::ComPtr<IKpActionSettings> settings = kp::query<IKpActionSettings>(button.get());
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        settings->AddAction(0, lesson.setting(i % 2 ? CKpActionSetting::kHyperlink : CKpActionSetting::kGotoSlide).get());
    kp::panes::CPaneAction pane;
    kp::panes::PaneHost host;
    host.presentation = [&lesson] { return lesson.ip(); };
    host.language = [] { return uint16_t(1033); };
    pane.setHost(host);
    pane.resize(300, 600);
    pane.show();
    if (pane.SetActionItem(button.get()) != S_OK || pane.rowCount() != count + 1) {
        state.SkipWithError("the pane does not show the item's actions");
        return;
    }
    for (auto _ : state) {
        pane.RebuildRows();
        benchmark::DoNotOptimize(pane.rowCount());
    }
}
BENCHMARK(BM_ActionPaneRebuild200)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

