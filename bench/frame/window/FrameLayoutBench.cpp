// The frame's layout commands: a subject switch until the frame bar is made
// again with the subject's buttons, and one side swap of the frame bar, the
// side bars, the side panel's tabs and the main bar (goal: each under 50 ms).
#include "frame/window/KpMFCMainFrame.h"

#include <QApplication>
#include <QCursor>
#include <QStatusBar>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

namespace {
std::unique_ptr<kp::frame::CKpMFCMainFrame> frameInFrameState(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    auto frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
    if (!frame->create()) {
        state.SkipWithError("the frame could not be created");
        return nullptr;
    }
    frame->window()->show();
    frame->switchUIStateByIndex(kp::frame::UIStateToIndex(35336)); // the frame state
    QCoreApplication::processEvents();
    return frame;
}
} // namespace

static void BM_SubjectSwitchUntilTheFrameBarIsRebuilt(benchmark::State& state) {
    auto frame = frameInFrameState(state);
    if (!frame) return;
    bool physics = false;
    for (auto _ : state) {
        physics = !physics;
        frame->OnFrameCommand(physics ? 12208 : 12207);
        QCoreApplication::processEvents(); // the posted rebuild
    }
    if (frame->selectedSubjectToolbar() != (physics ? 13053 : 13052)) state.SkipWithError("the subject did not change");
}
BENCHMARK(BM_SubjectSwitchUntilTheFrameBarIsRebuilt)->Unit(benchmark::kMillisecond);

static void BM_SideSwap(benchmark::State& state) {
    auto frame = frameInFrameState(state);
    if (!frame) return;
    const QRect area = frame->window()->frameGeometry();
    int64_t i = 0;
    for (auto _ : state) {
        frame->SwapFrameSides(QPoint(++i % 2 ? area.right() - 5 : area.left() + 5, area.center().y()));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SideSwap)->Unit(benchmark::kMillisecond);
