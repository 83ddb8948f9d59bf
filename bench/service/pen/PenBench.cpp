// Mapping throughput and the dispatcher's cost per report, with a count of
// heap allocations made while reports are processed (it must stay 0).
#include "bench/support/Reference.h"
#include "service/pen/Pub.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <time.h>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocs{0};
std::atomic<bool> g_counting{false};
} // namespace

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A sink that only counts what it is handed.
class CountingSink final : public IPubInjection, public IPubAppLink, public IPubBoardEvents, public IPubKeys {
public:
    uint64_t calls = 0;
    void SimulateMouseDown(int, int, int, int) override { ++calls; }
    void SimulateMouseUp(int, int, int, int) override { ++calls; }
    void SimulateMouseMove(int, int, int) override { ++calls; }
    void SimulateMouseDClick(int, int, int, int) override { ++calls; }
    void SimulateMouseRight(int, int, int, int) override { ++calls; }
    void SimulateMouseWheel(int) override { ++calls; }
    void SimulateShortcutKey(int, int) override { ++calls; }
    int IsAppAlive() override { return 1; }
    void ConnectedChanged(int) override {}
    void SwitchToPen(int, int, int, int) override { ++calls; }
    void EnterSpecialStatus(int, int) override { ++calls; }
    void SendPenSignal(int, int, int, int, int, int, int) override { ++calls; }
    void Start(int) override {}
    int IsPqAppRunning() override { return 0; }
    void SetPenNoSignal(int, int, int, int, int, int) override {}
    void FreeShareMemory() override {}
    void BoardConnected(int) override {}
    void BoardDisconnectd(int) override {}
    void GetCalibratePoint(int, int, int) override {}
    void GetOriginData(int, int, int) override {}
    void GetTestPoint(int, int, int, int, int, int, int, int, int, int, int, int, int) override {}
    void PenLeftBoard(int) override {}
    void QuitCalibrate(int) override {}
    void RefreshMenu() override {}
    void ProcessKeyPress(int, int, int, int, int, int, int, int, int) override { ++calls; }
    void DoKeyPress(int, int) override {}
};

void tiltedPoints(POINT* p) {
    const int lo = 2048, mid = 32768, hi = 63488;
    const int xs[9] = {mid, lo, mid, hi, hi, hi, mid, lo, lo};
    const int ys[9] = {mid, lo, lo, lo, mid, hi, hi, hi, mid};
    const double a = 2.0 * M_PI / 180.0;
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        p[i] = POINT{0, 0};
    for (int i = 0; i < 9; ++i) {
        const double dx = (xs[i] - mid) * 0.9, dy = (ys[i] - mid) * 0.9;
        p[i] = POINT{static_cast<LONG>(33000 + dx * std::cos(a) - dy * std::sin(a)),
                     static_cast<LONG>(32000 + dx * std::sin(a) + dy * std::cos(a))};
    }
}

// A pen layer with a counting sink and 8 calibrated boards (connections
// 10 to 17) of one family; `clock` null: the suite's real clock.
struct EightBoardRig {
    CountingSink sink;
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    Pub pub;

    EightBoardRig(int family, const kp::win::MonotonicClock* clock) {
        PubDeps d;
        d.injection = &sink;
        d.app = &sink;
        d.events = &sink;
        d.keys = &sink;
        d.clock = clock;
        d.screens = &screens;
        d.sleeps = clock == nullptr;
        pub.setDeps(d);
        pub.settings().pressHoldRight = 0;
        pub.FreshScreenInfo();
        pub.PubInit();
        POINT p[KP_CAL_POINTS];
        tiltedPoints(p);
        for (int b = 0; b < 8; ++b) {
            CONNECTINFO c{};
            c.comNo = 10 + b;
            c.boardType = family;
            c.FlashUsedTimes = -1;
            pub.BoardConnected(c, HOTKEYINFO{}, FREQINFO{});
            pub.pool().SetCalInfo(b, KP_CAL_POINTS, p);
        }
    }
};

void BM_MapBoardPoint(benchmark::State& state) {
    CConnectPool pool;
    CONNECTINFO c{};
    c.comNo = 1;
    c.boardType = static_cast<int>(state.range(0));
    pool.AddToPool(c, HOTKEYINFO{}, FREQINFO{});
    POINT p[KP_CAL_POINTS];
    tiltedPoints(p);
    p[15] = POINT{17000, 3000};
    p[16] = POINT{49000, 3000};
    pool.SetCalInfo(0, KP_CAL_POINTS, p);
    const CALIBRATEINFO cal = pool.CalInfo[0];
    uint32_t seed = 12345;
    int64_t sum = 0;
    g_allocs = 0;
    g_counting = true;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        POINT out{};
        PubMapPoint(cal, c.boardType, 0, int(seed >> 16), int(seed & 0xFFFF), &out);
        sum += out.x + out.y;
    }
    g_counting = false;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_point"] =
        benchmark::Counter(double(g_allocs.load()) / double(state.iterations()));
}
BENCHMARK(BM_MapBoardPoint)->Arg(1)->ArgName("family")->Arg(3);

// 8 boards with 10 pen slots each (pen ids 1..9 report; slot 0 is never used
// by boards), 200 reports a second per pen: the reports are fed round robin
// with the clock stepping 5 ms per round, and every board ends its gesture
// after 200 reports of each pen, as readers do. With 9 pens on every board
// the 29 multi-touch ids run out and the pens beyond them are refused early;
// with 3 pens on every board all 24 pens are served.
void BM_DispatchReport(benchmark::State& state) {
    kp::win::ManualClock clock(1000ull * 1000000ull);
    EightBoardRig rig(static_cast<int>(state.range(0)), &clock);
    Pub& pub = rig.pub;
    CountingSink& sink = rig.sink;
    const int pens = static_cast<int>(state.range(1));
    int step = 0;
    g_allocs = 0;
    g_counting = true;
    for (auto _ : state) {
        const int board = step % 8;
        const int pen = 1 + (step / 8) % pens;
        const int i = (step / (8 * pens)) % 200;
        pub.ProcessCursorData(10 + board, pen, 1, 8000 + 6000 * (pen - 1) + 20 * i, 8000 + 7000 * board + 10 * i,
                              300, 0, 0, 0);
        if (i == 199 && pen == pens)
            pub.PenLeftBoard(10 + board, 0, 0, 0);
        if (board == 7 && pen == pens)
            clock.advanceMilliseconds(5);
        ++step;
    }
    g_counting = false;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_report"] =
        benchmark::Counter(double(g_allocs.load()) / double(state.iterations()));
    state.counters["outputs_per_report"] =
        benchmark::Counter(double(sink.calls) / double(state.iterations()));
    // Seconds of one core per second that 8 x 10 x 200 = 16000 reports take.
    state.counters["core_s_per_s_at_16000"] = benchmark::Counter(
        double(state.iterations()) / 16000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchReport)->ArgsProduct({{0, 1}, {3, 9}})->ArgNames({"family", "pens"});

// 8 boards at 200 reports a second each, every board on a reader thread of
// its own as in the service, all drawing at once for one second through the
// dispatcher: the CPU the process spends per report and the reports lost
// (that never passed the dispatcher). The reference: no report lost, and the
// 1,600 reports a second within 2 % of one core (12.5 us a report), the share
// the frame's own road for a class's pens is held to. Beside it, measured in
// the same run: the same eight threads with the same sleeps and no report
// (what a thread's wake-up per report costs this machine), and the
// dispatcher's own share, the difference.
void BM_EightBoardsAt200HzAtOnce(benchmark::State& state) {
    EightBoardRig rig(1, nullptr);
    Pub& pub = rig.pub;
    auto cpuNs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    // Eight reader threads at 200 reports a second for one second; the
    // process's CPU time they took.
    auto readAtOnce = [&](bool dispatch) {
        const int64_t cpuStart = cpuNs();
        std::vector<std::thread> readers;
        for (int b = 0; b < 8; ++b) {
            readers.emplace_back([&pub, b, dispatch] {
                auto next = std::chrono::steady_clock::now();
                for (int i = 0; i < 200; ++i) {
                    const int stroke = i / 50, k = i % 50;
                    if (dispatch) {
                        pub.ProcessCursorData(10 + b, 1, k < 46 ? 1 : 3, 8000 + 10000 * stroke + 150 * k,
                                              8000 + 7000 * b, 300, 1, 0, 0);
                        if (k == 49)
                            pub.PenLeftBoard(10 + b, 0, 0, 0);
                    }
                    next += std::chrono::milliseconds(5);
                    std::this_thread::sleep_until(next);
                }
            });
        }
        for (auto& t : readers)
            t.join();
        return cpuNs() - cpuStart;
    };
    int64_t sent = 0, cpu = 0, bare = 0;
    const uint64_t handledBefore = pub.handledReports();
    for (auto _ : state) {
        cpu += readAtOnce(true);
        sent += 8 * 200;
        state.PauseTiming();
        bare += readAtOnce(false);
        state.ResumeTiming();
    }
    const double handled = double(pub.handledReports() - handledBefore);
    state.counters["reports"] = benchmark::Counter(double(sent));
    state.counters["lost_percent"] = benchmark::Counter(100.0 * (double(sent) - handled) / double(sent));
    state.counters["cpu_us_per_report"] = benchmark::Counter(double(cpu) / 1000.0 / double(sent));
    state.counters["bare_wake_us_per_report"] = benchmark::Counter(double(bare) / 1000.0 / double(sent));
    state.counters["dispatch_us_per_report"] = benchmark::Counter(double(cpu - bare) / 1000.0 / double(sent));
    kpbench::reference(state, "lost_percent 0, cpu_us_per_report under 12.5");
}
BENCHMARK(BM_EightBoardsAt200HzAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
