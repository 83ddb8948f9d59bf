// The young-pupil command road: 10,000 ids through the filter, the
// preparation and the dispatch table to a frame that only counts.
// Goal: within 5 ms.
#include "frame/young/YoungCommandRouting.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {
class CountingFrame : public kp::young::YoungCommandTarget {
public:
    long runs = 0;
    kp::young::YoungFilterState filterState() override { return {}; }
    bool inDesktopState() override { return false; }
    void returnToWritePanel() override {}
    bool runQuickPen(kp::young::QuickPen) override { return ++runs > 0; }
    bool hasPresentation() override { return true; }
    void runFamily(kp::young::YoungFamily, int32_t) override { ++runs; }
    void postToFrame(uint32_t, uintptr_t, intptr_t) override { ++runs; }
};
} // namespace

static void BM_YoungRoute10000Ids(benchmark::State& state) {
    // The log line of each id outside the table is not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("kp.frame.young.routing.info=false"));
    CountingFrame frame;
    for (auto _ : state) {
        // Ids across the whole space, most of them in the table's late rows.
        for (int32_t i = 0; i < 10000; ++i) benchmark::DoNotOptimize(kp::young::RouteYoungCommand(frame, 35300 + (i * 7) % 22000));
    }
    state.counters["routed"] = double(frame.runs) / double(state.iterations());
}
BENCHMARK(BM_YoungRoute10000Ids)->Unit(benchmark::kMillisecond);
