// The engine's cost per frame for the largest transfer the receive buffer
// takes (100 packets, 6400 bytes) and for the standard frame, with 0, 1, 4
// and 10 fingers, after a given number of frames already processed (the cost
// must not grow with them).
#include "tests/service/ir/IRFrameSynth.h"

#include "service/device/ir/IRTouchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

using irsynth::Finger;
using irsynth::Frame;

namespace {

// Swallows the engine's output and counts only the cursor records; RunFrames hands that count to
// DoNotOptimize at the end.
struct NullOutput final : irtouch::IRTouchOutput {
    long records = 0;
    void ProcessCursorData(int, int, int, int, int) override { ++records; }
    void PenLeftBoard(int) override {}
};

// Gives the first n points of a fixed list. Each prefix is filled once into a static slot, so
// later calls return the same vector by reference. n must stay within 0 to 10: there are 11 slots
// and 10 points, and slot 0 stays empty to stand for no finger.
const std::vector<Finger>& fingers(int n) {
    static const std::vector<Finger> all{{200, 400}, {750, 200}, {400, 100}, {650, 480}, {850, 560},
                                         {120, 250}, {900, 100}, {300, 520}, {560, 60},  {460, 300}};
    static std::vector<Finger> some[11];
    if (some[n].empty() && n > 0)
        some[n].assign(all.begin(), all.begin() + n);
    return some[n];
}

void RunFrames(benchmark::State& state, const Frame& frame) {
    const int touches = int(state.range(0));
    const int seen = int(state.range(1));
    auto engine = std::make_unique<irtouch::IRTouchEngine>();
    NullOutput out;
    engine->SetOutput(&out);
    frame.Configure(*engine);
    engine->bulk.ClearSwitchPending();
    // Both scans are built once before any timing, so the cost of synthesising a frame does not
    // enter the measurement.
    const auto quiet = frame.Scan({});
    const auto touched = frame.Scan(fingers(touches));
    // Each scan goes in as one transfer and is drained before the next is put, so one call stands
    // for one frame.
    auto feed = [&](const std::vector<uint8_t>& t) {
        engine->bulk.PutOneBulkData(int(t.size()), t.data());
        engine->Drain();
    };
    // Frames without a finger come first, as the baseline has to be acquired before touches are
    // fed; the setting checked below tells whether it was.
    for (int i = 0; i < 31; ++i)
        feed(quiet);
    if (engine->base.settings[irtouch::kGetBaseOK] != 1) {
        state.SkipWithError("baseline not acquired");
        return;
    }
    // These frames run outside the timed loop. Comparing seen = 0 with seen = 10000 therefore
    // shows whether the engine's history changes the cost of a frame.
    for (int i = 0; i < seen; ++i)
        feed(touched);
    for (auto _ : state)
        feed(touched);
    state.SetItemsProcessed(state.iterations());
    state.counters["packets"] = frame.packets();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(out.records);
}

void BM_IRFrame100Packets(benchmark::State& state) {
    // Static, because the library may call this function several times and the frame need be built
    // only once.
    static const Frame frame(5, 2); // 40 receivers, 3120 light paths: 100 packets
    RunFrames(state, frame);
}

void BM_IRFrameStandard(benchmark::State& state) {
    static const Frame frame;
    RunFrames(state, frame);
}

} // namespace

BENCHMARK(BM_IRFrame100Packets)->ArgsProduct({{0, 1, 4, 10}, {0, 10000}})->ArgNames({"touches", "seen"});
BENCHMARK(BM_IRFrameStandard)->ArgsProduct({{0, 1, 2, 4, 10}, {0}})->ArgNames({"touches", "seen"});
