// A class of 40 peers on loopback sockets: strokes of 16 kB published every
// 25 ms through the 100 ms tick, with every peer reading and with peer 0
// stalled (it never reads and is dropped once its queue is full). Reports the
// latency from publishing to a reading peer's arrival (p50, p95) and the
// process's CPU while publishing (the writers, and the 39 or 40 readers of
// the peers' ends, which run in this process too), and the writers' own CPU:
// the publisher's tick thread and the writer threads of peers it handed over
// (`tick_cpu_percent_of_a_core` the tick thread's share). The first stroke is
// published on the publisher's first instant, so every fourth one waits
// nearly a whole tick: the p95 is the tick, less how far the publishing
// thread's sleeps drift, plus the delivery; `delivery_p95_ms` is the
// delivery alone, from the tick that sent a stroke to its arrival, and
// `publish_lag_ms` how late, on the mean, the strokes that fall on a tick
// (every fourth) were published against their 100 ms steps.
// The reference: a stroke reaches the readers within the 100 ms tick it
// waits for (p95 under 100 ms), the stalled peer holding up nobody else
// (the same figures with and without it).
#include "bench/support/Reference.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "tests/canvas/network/SocketPeerSink.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <time.h>

namespace {

int64_t processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// CPU time (ns) the threads of this process named `name` have used so far,
// from the scheduler's own count of each.
int64_t threadsCpuNs(const QByteArray& name) {
    int64_t sum = 0;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
        QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (sched.open(QIODevice::ReadOnly)) sum += sched.readAll().split(' ').value(0).toLongLong();
    }
    return sum;
}

void BM_FortyPeers(benchmark::State& state) {
    constexpr int kPeers = 40;
    constexpr int kStrokes = 40;
    const bool stalled = state.range(0) != 0;
    std::vector<double> latencies, deliveries;
    int64_t cpu = 0, writersCpu = 0, tickCpu = 0, wall = 0;
    double lag = 0;
    int lagged = 0;
    int dropped = 0;
    for (auto _ : state) {
        std::vector<kp::ComPtr<kptest::SocketPeerSink>> peers;
        QList<kp::ComPtr<IDispatch>> sinks;
        for (int i = 0; i < kPeers; ++i) {
            peers.push_back(kptest::SocketPeerSink::create());
            if (!peers.back()->open(!(stalled && i == 0))) {
                state.SkipWithError("no loopback socket");
                return;
            }
            sinks << kp::ComPtr<IDispatch>(static_cast<IDispatch*>(peers.back().get()));
        }
        std::vector<kptest::PeerClock::time_point> published(kStrokes);
        // The publisher's ticks fall every 100 ms from its making, a few
        // microseconds after this.
        const auto ticksFrom = kptest::PeerClock::now();
        {
            CKpNetworkPublisher publisher(100, 256 * 1024);
            publisher.StartTimer();
            const auto start = kptest::PeerClock::now();
            const int64_t cpuStart = processCpuNs();
            for (int s = 0; s < kStrokes; ++s) {
                published[size_t(s)] = kptest::PeerClock::now();
                publisher.Append(KpPublishEntry{QStringLiteral("Item_Create"), sinks, {}, kptest::strokeRecord(s)});
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (!publisher.WaitIdle(10000)) state.SkipWithError("the strokes were not all sent");
            for (int s = 4; s < kStrokes; s += 4, ++lagged)
                lag += std::chrono::duration<double, std::milli>(published[size_t(s)] - published[0]).count() - 25.0 * s;
            cpu += processCpuNs() - cpuStart;
            // The tick thread and the writers start with the first entry: all
            // they used is this run's.
            const int64_t tick = threadsCpuNs("kp-net-tick");
            tickCpu += tick;
            writersCpu += tick + threadsCpuNs("kp-net-writer");
            wall += std::chrono::duration_cast<std::chrono::nanoseconds>(kptest::PeerClock::now() - start).count();
            dropped += int(publisher.TakeDroppedSinks().size());
            peers[0]->hangUp();
        }
        for (int i = stalled ? 1 : 0; i < kPeers; ++i) {
            peers[size_t(i)]->waitForArrivals(kStrokes, std::chrono::seconds(3));
            for (const auto& [number, at] : peers[size_t(i)]->arrivals())
                if (number >= 0 && number < kStrokes) {
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(at - published[size_t(number)]).count());
                    deliveries.push_back(std::fmod(std::chrono::duration<double, std::milli>(at - ticksFrom).count(), 100.0));
                }
        }
        for (auto& p : peers) p->close();
    }
    const auto at = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[size_t(q * double(v.size() - 1))];
    };
    state.counters["latency_p50_ms"] = at(latencies, 0.50);
    state.counters["latency_p95_ms"] = at(latencies, 0.95);
    state.counters["delivery_p95_ms"] = at(deliveries, 0.95);
    state.counters["publish_lag_ms"] = lagged ? lag / lagged : 0.0;
    state.counters["cpu_percent_of_a_core"] = 100.0 * double(cpu) / double(std::max<int64_t>(wall, 1));
    state.counters["writers_cpu_percent_of_a_core"] = 100.0 * double(writersCpu) / double(std::max<int64_t>(wall, 1));
    state.counters["tick_cpu_percent_of_a_core"] = 100.0 * double(tickCpu) / double(std::max<int64_t>(wall, 1));
    state.counters["peers_dropped"] = dropped;
    kpbench::reference(state, stalled ? "latency_p95_ms under 100, as with stalled:0" : "latency_p95_ms under 100 (one tick)");
}
BENCHMARK(BM_FortyPeers)->Arg(0)->Arg(1)->ArgName("stalled")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
