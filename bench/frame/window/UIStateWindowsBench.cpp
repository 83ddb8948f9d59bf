// The windows of the standard frame's states: one 200 ms tick with every bar
// rule on (the toggle style and OrvaneMode, in the desktop state) and 30
// floating bars on the frame (goal: under 2 ms), and a state switch until
// the last bar it shows is on the screen (goal: under 50 ms).
#include "frame/EditionBuilders.h"
#include "frame/ShellwardState.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "bench/support/BenchApp.h"
#include "bench/support/Reference.h"

#include <QApplication>
#include <QToolBar>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

namespace {

struct StateFrame {
    kpbench::ScopedDataRoot root;
    std::unique_ptr<CUIBuilder> builder;
    std::unique_ptr<kp::frame::CKpMFCMainFrame> frame;
    ~StateFrame() {
        frame.reset();
        kp::frame::state().builder = nullptr;
    }
};

std::unique_ptr<StateFrame> frameWithEveryRule(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    auto made = std::make_unique<StateFrame>();
    made->builder = std::make_unique<CMultiSubjectsBuilder>(QStringLiteral("M"), 0);
    made->builder->orvaneMode = true;
    made->builder->toggleMainToolbarStyle = true;
    kp::frame::state().builder = made->builder.get();
    made->frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
    if (!made->frame->create()) {
        state.SkipWithError("the frame could not be created");
        return nullptr;
    }
    made->frame->window()->show();
    // Floating bars up to 30 on the frame.
    int floating = 0;
    for (QToolBar* bar : made->frame->window()->findChildren<QToolBar*>())
        floating += bar->isWindow();
    for (int id = 13900; floating < 30; ++id, ++floating) {
        auto* bar = new QToolBar(made->frame->window());
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bar->setObjectName(QStringLiteral("BenchBar%1").arg(id));
        bar->addAction(QStringLiteral("A"));
        bar->move(40 * floating, 30);
        bar->show();
        made->frame->adoptToolBar(id, bar);
    }
    QCoreApplication::processEvents();
    return made;
}

} // namespace

static void BM_WatchTickWithEveryBarRuleAndThirtyBars(benchmark::State& state) {
    auto made = frameWithEveryRule(state);
    if (!made) return;
    kp::frame::CKpMFCMainFrame& frame = *made->frame;
    frame.SetUIState(kp::frame::ID_UISTATE_DESKTOP, false);
    QCoreApplication::processEvents();
    QToolBar* desktopBar = frame.toolBar(kp::frame::IDR_DESKTOP_MODE_BAR);
    int64_t i = 0;
    for (auto _ : state) {
        // Every fourth tick finds the desktop mode bar off the screen.
        if (desktopBar && ++i % 4 == 0) desktopBar->move(-5000, -5000);
        frame.KeepBarsInPlace();
        frame.WatchMinimiseRestore();
    }
    frame.SetUIState(kp::frame::ID_UISTATE_WINDOW, false);
    kpbench::reference(state, "under 2 ms a tick");
}
BENCHMARK(BM_WatchTickWithEveryBarRuleAndThirtyBars)->Unit(benchmark::kMicrosecond);

// Everything the 200 ms tick runs: the bar rules, the tray kept in front,
// the playback bar and the Office bars (with the lesson's own Office
// document object), the minimise rule. The reference: under 3 ms a tick.
static void BM_WholeWatchTick(benchmark::State& state) {
    auto made = frameWithEveryRule(state);
    if (!made) return;
    kp::frame::CKpMFCMainFrame& frame = *made->frame;
    frame.SetUIState(kp::frame::ID_UISTATE_WINDOW, true);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        frame.KeepBarsInPlace();
        frame.KeepTrayInFront();
        frame.UpdatePlaybackToolbar();
        frame.UpdateOfficeDocumentToolbars();
        frame.WatchMinimiseRestore();
    }
    kpbench::reference(state, "under 3 ms a tick");
}
BENCHMARK(BM_WholeWatchTick)->Unit(benchmark::kMicrosecond);

static void BM_StateSwitchUntilTheLastBarShows(benchmark::State& state) {
    auto made = frameWithEveryRule(state);
    if (!made) return;
    kp::frame::CKpMFCMainFrame& frame = *made->frame;
    made->builder->toggleMainToolbarStyle = false; // the category bar is the frame state's bar
    QToolBar* category = frame.toolBar(kp::frame::IDR_MAIN_TOOLBAR);
    if (!category) {
        state.SkipWithError("the frame has no category bar");
        return;
    }
    bool frameState = false;
    for (auto _ : state) {
        frameState = !frameState;
        frame.SetUIState(frameState ? kp::frame::ID_UISTATE_FRAME : kp::frame::ID_UISTATE_WINDOW, false);
        QCoreApplication::processEvents();
        if (category->isVisible() != frameState) state.SkipWithError("the state's bars did not follow");
    }
}
BENCHMARK(BM_StateSwitchUntilTheLastBarShows)->Unit(benchmark::kMillisecond);
