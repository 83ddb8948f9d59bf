// Command id <-> name lookups of the frame's command table, and the pen
// router of the main-frame object handing board pen moves to the canvas
// under each pen (ten pens, each moving at 200 Hz, interleaved): the goal is
// well under 5 us per move, so a board's full rate costs a fraction of a
// millisecond per second.
#include "bench/support/BenchApp.h"
#include "tests/frame/FrameTestKit.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/ShellwardState.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

kp::frame::CommandNameTable& table() {
    static kp::frame::CommandNameTable* t = [] {
        auto* x = new kp::frame::CommandNameTable;
        x->load(QStringLiteral(KP_FRAME_COMMANDS));
        return x;
    }();
    return *t;
}

void BM_CommandIdByName(benchmark::State& state) {
    const QStringList names = {u"ID_SYSTEM_SETUP"_qs, u"IDR_LANG_MANAGER"_qs, u"ID_TABS_EFFECTS"_qs, u"ID_NOT_THERE"_qs};
    size_t i = 0;
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table().GetValue(names[static_cast<qsizetype>(i++ & 3)], &id));
    }
    state.counters["commands"] = table().count();
}
BENCHMARK(BM_CommandIdByName);

void BM_CommandNameById(benchmark::State& state) {
    const int32_t ids[] = {35307, 13027, 38445, 1};
    size_t i = 0;
    QString name;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table().GetKey(ids[i++ & 3], &name));
    }
}
BENCHMARK(BM_CommandNameById);

void BM_PenMoveRouting(benchmark::State& state) {
    kpbench::EnsureApp<QCoreApplication>("bench_frame");
    const kpbench::ScopedDataRoot root;
    kptest::TestFrameWindow window(kp::frame::FrameWindowKind::Standard);
    std::vector<kptest::RecordingCanvas*> canvases;
    for (int i = 0; i < 2; ++i) canvases.push_back(window.addCanvas(QRect(i * 1000, 0, 1000, 1000), 0x70 + i));
    kp::frame::state().frameWindow = &window;
    kp::ComPtr<CKpMainFrame> frame = CKpMainFrame::create();
    constexpr int kPens = CKpMainFrame::kPenSlots;
    for (int pen = 0; pen < kPens; ++pen)
        frame->MessageRouting(1326, QStringLiteral("%1;%2;100;512").arg(pen).arg(pen * 180 + 10));
    // The moves as a board reports them, prepared beforehand.
    std::vector<QString> moves;
    for (int step = 0; step < 64; ++step)
        for (int pen = 0; pen < kPens; ++pen)
            moves.push_back(QStringLiteral("%1;%2;%3;%4").arg(pen).arg(pen * 180 + 10 + step).arg(100 + step).arg(400 + step));
    size_t i = 0;
    int64_t routed = 0;
    for (auto _ : state) {
        frame->MessageRouting(1328, moves[i]);
        if (++i == moves.size()) {
            i = 0;
            state.PauseTiming();
            for (auto* c : canvases) {
                routed += c->received.size();
                c->received.clear();
            }
            state.ResumeTiming();
        }
    }
    for (auto* c : canvases) routed += c->received.size();
    state.SetItemsProcessed(state.iterations());
    // Every move (and the ten downs) reached a canvas.
    state.counters["routed"] = static_cast<double>(routed);
    kp::frame::state().frameWindow = nullptr;
    frame.reset();
}
BENCHMARK(BM_PenMoveRouting);

} // namespace
