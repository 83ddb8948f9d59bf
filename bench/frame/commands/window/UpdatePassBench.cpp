// One idle update of the standard frame: every command action through the
// update-UI dispatcher (items, ruling lines, interface states, render-property
// controls, the builder's stored states), then paging, undo and the tool
// checks. It runs every 250 ms and whenever a menu opens, so it must stay a
// small part of that interval. The counter "actions" counts the actions of the window.
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QApplication>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

static void BM_IdleUpdateOfEveryCommandAction(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_update");
    kp::frame::CKpMFCMainFrame frame;
    if (!frame.create() || !frame.currentPresentation()) {
        state.SkipWithError("the frame could not be created");
        return;
    }
    // A lesson of 20 pages, the tenth shown.
    kp::ComPtr<IKpSlides> slides;
    frame.currentPresentation()->get_Slides(slides.put());
    for (int i = 0; i < 19 && slides; ++i) slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    if (slides) slides->SlideChangeShow(9, nullptr);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const auto actions = frame.window()->findChildren<QAction*>();
    for (auto _ : state) frame.idleUpdate();
    state.counters["actions"] = double(actions.size());
}
BENCHMARK(BM_IdleUpdateOfEveryCommandAction)->Unit(benchmark::kMicrosecond);
