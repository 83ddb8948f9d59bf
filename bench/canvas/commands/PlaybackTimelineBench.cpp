// Building the timeline of a playback: a batch (its timeline, pause cap,
// sort and links) and a lesson, each of commands 100 ms apart that last
// 10 s, so that every command overlaps the hundred after it and each link
// has many candidates. The figure should grow as n log n with the count.
#include "canvas/commands/KpPlaybackTimeline.h"

#include <benchmark/benchmark.h>

using namespace kp::playback;

namespace {

std::vector<KpRecordedTimes> overlappingTimes(int64_t count) {
    std::vector<KpRecordedTimes> times;
    times.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        times.push_back({uint64_t(i) * 100 * kNsPerMs + 1, uint64_t(i) * 100 * kNsPerMs + 10000 * kNsPerMs});
    return times;
}

void BM_BuildBatchTimeline(benchmark::State& state) {
    const std::vector<KpRecordedTimes> times = overlappingTimes(state.range(0));
    for (auto _ : state) {
        std::vector<KpTimelineEntry> t = BuildBatchTimeline(times, state.range(1) != 0, 5000000000ull);
        CapPauses(t);
        SortAndLink(t);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildBatchTimeline)
    ->ArgsProduct({{200, 2000, 20000}, {0, 1}})
    ->ArgNames({"commands", "unbatched"})
    ->Unit(benchmark::kMicrosecond);

void BM_BuildLessonTimeline(benchmark::State& state) {
    const std::vector<KpRecordedTimes> times = overlappingTimes(state.range(0));
    for (auto _ : state) {
        KpLessonTimeline lesson = BuildLessonTimeline(times, 1, 5000000000ull);
        benchmark::DoNotOptimize(lesson.entries.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildLessonTimeline)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
