// Mapping throughput and the dispatcher's cost per report, with a count of
// heap allocations made while reports are processed (it must stay 0), and
// eight boards on pseudo-terminals read by their real reader threads into
// the dispatcher (the terminals and frames of the device tests).
#include "bench/support/Reference.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/DeviceTestSupport.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <time.h>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <new>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

int64_t processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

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

// The pen layer as the board readers' host in the service, that can also
// take the reports without handing them on (the same readers' cost without
// the dispatcher), and that knows each reader's thread by its first report.
class ReaderHost final : public kp::device::IBoardHost {
public:
    explicit ReaderHost(Pub& pub) : m_pub(pub) {
        for (auto& t : tid)
            t.store(0);
    }
    std::atomic<bool> dispatch{true};
    std::atomic<uint64_t> reports{0};
    std::atomic<pid_t> tid[8];

    int BoardConnected(const CONNECTINFO& c, const HOTKEYINFO& h, const FREQINFO& f) override {
        return m_pub.BoardConnected(c, h, f);
    }
    void BoardDisconnected(int comNo) override { m_pub.BoardDisconnected(comNo); }
    void ProcessCursorData(int comNo, int penId, int penType, int x, int y, int p1, int p2, int p3,
                           int p4) override {
        const int b = comNo - 10;
        if (b >= 0 && b < 8 && tid[b].load(std::memory_order_relaxed) == 0)
            tid[b].store(pid_t(::syscall(SYS_gettid)));
        reports.fetch_add(1, std::memory_order_relaxed);
        if (dispatch.load(std::memory_order_relaxed))
            m_pub.ProcessCursorData(comNo, penId, penType, x, y, p1, p2, p3, p4);
    }
    void ProcessPentrayData(int comNo, int pen, int code) override { m_pub.ProcessPentrayData(comNo, pen, code); }
    void ProcessButtonData(int comNo, int key) override { m_pub.ProcessButtonData(comNo, key); }
    void PenLeftBoard(int comNo, int penId, int leftType, int position) override {
        if (dispatch.load(std::memory_order_relaxed))
            m_pub.PenLeftBoard(comNo, penId, leftType, position);
    }
    void SetMouseRate(int rate) override { m_pub.SetMouseRate(rate); }
    int ConnectedCount() override { return m_pub.ConnectedCount(); }
    int GetSeq(int comNo) override { return m_pub.GetSeq(comNo); }
    CONNECTINFO* SlotConnectInfo(int seq) override { return m_pub.SlotConnectInfo(seq); }
    FREQINFO* SlotFreqInfo(int seq) override { return m_pub.SlotFreqInfo(seq); }

private:
    Pub& m_pub;
};

// Processor time (ns) and context switches (voluntary and forced) of one
// thread of this process.
struct ThreadUse {
    int64_t cpuNs = 0;
    int64_t switches = 0;
};
ThreadUse threadUse(pid_t tid) {
    ThreadUse u;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
    if (FILE* f = std::fopen(path, "r")) {
        long long ns = 0;
        if (std::fscanf(f, "%lld", &ns) == 1)
            u.cpuNs = ns;
        std::fclose(f);
    }
    std::snprintf(path, sizeof path, "/proc/self/task/%d/status", int(tid));
    if (FILE* f = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long long n = 0;
            if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &n) == 1 ||
                std::sscanf(line, "nonvoluntary_ctxt_switches: %lld", &n) == 1)
                u.switches += n;
        }
        std::fclose(f);
    }
    return u;
}

// Eight boards on their terminals draw for one second at 200 reports a
// second each: strokes of 46 reports down and 4 in range above the board, one
// after the other, each board on a thread of its own (its cost is the
// board's, not the service's), their report times spread over the period as
// independent boards' are; then 200 ms for the readers' stroke ends.
void drawOnEightBoards(std::vector<std::unique_ptr<devtest::Pty>>& ptys) {
    std::vector<std::thread> boards;
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    for (int b = 0; b < 8; ++b) {
        boards.emplace_back([&ptys, b, start] {
            auto next = start + std::chrono::microseconds(625 * b);
            for (int i = 0; i < 200; ++i) {
                std::this_thread::sleep_until(next);
                const int stroke = i / 50, k = i % 50;
                ptys[size_t(b)]->write(devtest::penFrame(0x11, 8000 + 10000 * stroke + 150 * k, 8000 + 7000 * b,
                                                          k < 46 ? 21000 : 23500));
                next += std::chrono::milliseconds(5);
            }
        });
    }
    for (auto& t : boards)
        t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The least a reader woken by its port once a report costs this machine:
// eight threads that sleep on their terminals until bytes come and read
// them, nothing else, under the same drawing. Their processor time and
// context switches.
ThreadUse portWakesAlone() {
    std::vector<std::unique_ptr<devtest::Pty>> ptys;
    std::vector<int> fds;
    for (int b = 0; b < 8; ++b) {
        ptys.push_back(std::make_unique<devtest::Pty>());
        fds.push_back(::open(ptys.back()->path(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    }
    std::atomic<int64_t> cpu{0}, switches{0};
    std::atomic<bool> run{true};
    std::vector<std::thread> readers;
    for (int b = 0; b < 8; ++b) {
        readers.emplace_back([&, fd = fds[size_t(b)]] {
            timespec c0{}, c1{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            rusage r0{}, r1{};
            getrusage(RUSAGE_THREAD, &r0);
            uint8_t buf[1500];
            while (run.load() && fd >= 0) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::read(fd, buf, sizeof buf) < 0 && errno != EAGAIN)
                    break;
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            getrusage(RUSAGE_THREAD, &r1);
            cpu += (int64_t(c1.tv_sec) - c0.tv_sec) * 1000000000 + (c1.tv_nsec - c0.tv_nsec);
            switches += (r1.ru_nvcsw - r0.ru_nvcsw) + (r1.ru_nivcsw - r0.ru_nivcsw);
        });
    }
    drawOnEightBoards(ptys);
    run = false;
    for (auto& t : readers)
        t.join();
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
    return ThreadUse{cpu.load(), switches.load()};
}

// 8 EM boards at 200 reports a second each on pseudo-terminals, every board
// read by its own real reader thread as in the service (EMCOM_ThreadFn: its
// waits on the port, frame cutting, decoding), all drawing at once for one
// second through the dispatcher: the readers' processor time per report and
// the reports lost (that never passed the dispatcher). The reference: no
// report lost, and the 1,600 reports a second within 2 % of one core
// (12.5 us a report), the share the frame's own road for a class's pens is
// held to. Beside it, measured in the same run: the same readers woken by
// the same frames whose reports are not handed to the dispatcher (bare), the
// dispatcher's share (the difference), the readers' wake-ups (context
// switches) per report, and what one wake-up a report costs this machine at
// the least: eight threads that only sleep on their terminals and read
// (port_wake), and eight that only sleep until each report's time
// (sleep_wake).
void BM_EightBoardsAt200HzAtOnce(benchmark::State& state) {
    g_nDebugLevel = 0;
    EightBoardRig rig(1, nullptr);
    Pub& pub = rig.pub;
    ReaderHost host(pub);
    kp::device::setBoardHost(&host);
    std::vector<std::unique_ptr<devtest::Pty>> ptys;
    std::vector<CONNECTINFO*> records;
    for (int b = 0; b < 8; ++b) {
        ptys.push_back(std::make_unique<devtest::Pty>());
        const int seq = pub.GetSeq(10 + b);
        CONNECTINFO* slot = seq >= 0 ? pub.SlotConnectInfo(seq) : nullptr;
        if (!ptys.back()->ok() || !slot) {
            state.SkipWithError("no terminal or slot for a board");
            kp::device::setBoardHost(nullptr);
            return;
        }
        // What the scan fills in for a board of this family.
        kp::device::setDeviceName(slot, ptys.back()->path());
        slot->connectType = CONNECT_SERIAL;
        slot->firmwareType[1] = 37;
        EMCOM_SetFREQInfo(slot, pub.SlotFreqInfo(seq));
        slot->nStatus = 0;
        if (kp::device::startReaderThread(slot, EMCOM_ThreadFn) != 0) {
            state.SkipWithError("reader thread did not start");
            kp::device::setBoardHost(nullptr);
            return;
        }
        records.push_back(slot);
    }
    for (CONNECTINFO* slot : records)
        for (int i = 0; i < 5000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The readers' processor time and context switches over one drawing.
    auto measured = [&](bool dispatch) {
        host.dispatch = dispatch;
        ThreadUse before[8], total;
        for (int b = 0; b < 8; ++b)
            before[b] = threadUse(host.tid[b].load());
        drawOnEightBoards(ptys);
        for (int b = 0; b < 8; ++b) {
            const ThreadUse after = threadUse(host.tid[b].load());
            total.cpuNs += after.cpuNs - before[b].cpuNs;
            total.switches += after.switches - before[b].switches;
        }
        return total;
    };
    // Eight threads that only sleep until each report's time.
    auto sleepers = [] {
        const int64_t cpuStart = processCpuNs();
        std::vector<std::thread> threads;
        for (int b = 0; b < 8; ++b) {
            threads.emplace_back([] {
                auto next = std::chrono::steady_clock::now();
                for (int i = 0; i < 200; ++i) {
                    next += std::chrono::milliseconds(5);
                    std::this_thread::sleep_until(next);
                }
            });
        }
        for (auto& t : threads)
            t.join();
        return processCpuNs() - cpuStart;
    };
    // One drawing first, so that every reader's thread is known.
    drawOnEightBoards(ptys);
    bool known = true;
    for (auto& t : host.tid)
        known = known && t.load() != 0;
    if (!known)
        state.SkipWithError("a reader took no report");

    int64_t sent = 0, cpu = 0, bare = 0, sleep = 0, switches = 0;
    ThreadUse port;
    const uint64_t handledBefore = pub.handledReports();
    for (auto _ : state) {
        if (!known)
            break;
        const ThreadUse used = measured(true);
        cpu += used.cpuNs;
        switches += used.switches;
        sent += 8 * 200;
        state.PauseTiming();
        bare += measured(false).cpuNs;
        const ThreadUse alone = portWakesAlone();
        port.cpuNs += alone.cpuNs;
        port.switches += alone.switches;
        sleep += sleepers();
        state.ResumeTiming();
    }
    const double handled = double(pub.handledReports() - handledBefore);
    for (CONNECTINFO* slot : records)
        kp::device::setRunState(slot, 1);
    for (CONNECTINFO* slot : records)
        VOS_JoinThread(VOS_THREADID(slot->hThread), 5000);
    kp::device::setBoardHost(nullptr);
    if (sent == 0)
        return;
    const double n = double(sent);
    state.counters["reports"] = benchmark::Counter(n);
    state.counters["lost_percent"] = benchmark::Counter(100.0 * (n - handled) / n);
    state.counters["cpu_us_per_report"] = benchmark::Counter(double(cpu) / 1000.0 / n);
    state.counters["bare_wake_us_per_report"] = benchmark::Counter(double(bare) / 1000.0 / n);
    state.counters["dispatch_us_per_report"] = benchmark::Counter(double(cpu - bare) / 1000.0 / n);
    state.counters["wakes_per_report"] = benchmark::Counter(double(switches) / n);
    state.counters["port_wake_us_per_report"] = benchmark::Counter(double(port.cpuNs) / 1000.0 / n);
    state.counters["port_wakes_per_report"] = benchmark::Counter(double(port.switches) / n);
    state.counters["sleep_wake_us_per_report"] = benchmark::Counter(double(sleep) / 1000.0 / n);
    kpbench::reference(state, "lost_percent 0, cpu_us_per_report under 12.5");
}
BENCHMARK(BM_EightBoardsAt200HzAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
