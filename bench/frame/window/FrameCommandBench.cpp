// The frame's command road and its recent-file list: finding the handler
// family of a command id, one command through the gate and the dispatcher,
// and one recorded use of a lesson (reload, move to the front, store).
#include "frame/KpRecentFiles.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QApplication>
#include <QTemporaryDir>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>


// Every id a command bar can send, once each per iteration.
static void BM_CommandFamilyOfEveryId(benchmark::State& state) {
    int64_t handled = 0;
    for (auto _ : state) {
        for (int32_t id = 12001; id <= 57373; ++id)
            handled += kp::frame::commandFamilyOf(id) != kp::frame::CommandFamily::None;
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations() * (57373 - 12001 + 1));
}
BENCHMARK(BM_CommandFamilyOfEveryId);

// "Next slide" through the gate, the pre-handler and the table to a handler.
static void BM_OneCommandThroughTheGate(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    using kp::frame::CommandFamily;
    int64_t reached = 0;
    kp::frame::CKpMFCMainFrame frame;
    frame.commandHandlers().set(CommandFamily::Slide, [&](kp::frame::CKpMFCMainFrame&, int32_t) { ++reached; });
    for (auto _ : state) benchmark::DoNotOptimize(frame.OnFrameCommand(36505));
    if (reached != int64_t(state.iterations())) state.SkipWithError("the command did not reach its handler");
}
BENCHMARK(BM_OneCommandThroughTheGate);

// One opened lesson recorded in RecentUseFile.xml.
static void BM_RecentFileUse(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("RecentUseFile.xml"));
    int i = 0;
    for (auto _ : state) {
        const QStringList list =
            kp::frame::withRecentFile(kp::frame::readRecentFiles(file), QStringLiteral("/lessons/%1.tev").arg(i++ % 7));
        benchmark::DoNotOptimize(kp::frame::writeRecentFiles(file, list));
    }
}
BENCHMARK(BM_RecentFileUse);
