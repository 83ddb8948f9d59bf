// From creating the standard frame window to its first paint (bars, panes,
// status bar and the first document's slide area). There is no fixed wait
// of a start-up picture in this road; the counter "splash_wait_ms" says so.
#include "frame/window/KpMFCMainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>


static void BM_FrameCreationToFirstPaint(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    for (auto _ : state) {
        auto frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
        if (!frame->create()) {
            state.SkipWithError("the frame could not be created");
            break;
        }
        QElapsedTimer guard;
        guard.start();
        while (!frame->window()->painted() && guard.elapsed() < 5000) QCoreApplication::processEvents();
        if (!frame->window()->painted()) {
            state.SkipWithError("no paint within 5 s");
            break;
        }
        state.PauseTiming();
        frame.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["splash_wait_ms"] = 0;
}
BENCHMARK(BM_FrameCreationToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
