// Tick-to-entry latency of the playback engine: a lesson of overlapping
// commands on its 100 ms tick, each iteration one tick that starts the
// entry falling due (the command's own replay does nothing, so the figure
// is the engine's). Also the timeline of a batch of that size.
#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsPlayback.h"

#include <benchmark/benchmark.h>

using namespace kp::playback;

namespace {

class QuietCommand : public IKpCommandImpl<QuietCommand> {
public:
    static constexpr const char16_t* kName = u"Item_Create";
    static constexpr KpSlideQuery kSlideQuery = KpSlideQuery::FirstID;
    static constexpr KpItemQuery kItemQuery = KpItemQuery::LaterIDs;
    static constexpr KpSaveQuery kSaveQuery = KpSaveQuery::Slide;
    void DoExecute() override {}
    void DoNetExecute() override {}
    void DoUndo() override {}
    void DoRedo() override {}
    HRESULT LocalPlayBack(LONG*, IKpCommandsPlayer*) override { return S_OK; }
};

// Entries 100 ms apart, each lasting 10 s: every one overlaps the next hundred.
QList<kp::ComPtr<IKpCommand>> overlapping(int count) {
    QList<kp::ComPtr<IKpCommand>> list;
    for (int i = 0; i < count; ++i) {
        QuietCommand* c = nullptr;
        QuietCommand::Create(nullptr, &c);
        c->put_StartTime(uint64_t(i) * 100 * kNsPerMs + 1);
        c->put_EndTime(uint64_t(i) * 100 * kNsPerMs + 10000 * kNsPerMs);
        list.append(kp::ComPtr<IKpCommand>::adopt(static_cast<IKpCommand*>(c)));
    }
    return list;
}

void BM_TickToEntry(benchmark::State& state) {
    const int count = int(state.range(0));
    kp::win::ManualClock clock(1000000000000ull);
    KpManualPlaybackTimer timer(clock);
    CKpCommandsPlayback engine;
    engine.SetClockAndTimer(&clock, &timer);
    const QList<kp::ComPtr<IKpCommand>> lesson = overlapping(count);
    int64_t started = 0;
    for (auto _ : state) {
        if (engine.State() == stateStopped) {
            state.PauseTiming();
            engine.PlayLesson(lesson, 1, nullptr);
            state.ResumeTiming();
        }
        const int before = engine.Completed();
        timer.fire();
        started += engine.Completed() - before;
    }
    engine.SetClockAndTimer(nullptr, nullptr);
    state.counters["entries_per_tick"] = benchmark::Counter(double(started) / double(state.iterations()));
}
BENCHMARK(BM_TickToEntry)->Arg(200)->Arg(2000);

void BM_BatchTimeline(benchmark::State& state) {
    std::vector<KpRecordedTimes> times;
    for (int i = 0; i < state.range(0); ++i)
        times.push_back({uint64_t(i) * 100 * kNsPerMs, uint64_t(i) * 100 * kNsPerMs + 10000 * kNsPerMs});
    for (auto _ : state) {
        std::vector<KpTimelineEntry> t = BuildBatchTimeline(times, true, 5000000000ull);
        CapPauses(t);
        SortAndLink(t);
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(BM_BatchTimeline)->Arg(200)->Arg(2000);

} // namespace
