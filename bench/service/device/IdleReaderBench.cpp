// Processor time that connected but silent serial boards cost: 1 and 8
// boards of each serial family on pseudo-terminals, their reader threads
// running as in the service, nothing sent. Each run measures one idle
// second; the counters are the share of one core used by the whole process
// (cpu_pct) and the threads' context switches per second (wakeups_per_s).
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/HLEMCOM.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A pool of eight slots that accepts every board and ignores its pens.
class IdleHost final : public kp::device::IBoardHost {
public:
    int BoardConnected(const CONNECTINFO&, const HOTKEYINFO&, const FREQINFO&) override { return -1; }
    void BoardDisconnected(int) override {}
    void ProcessCursorData(int, int, int, int, int, int, int, int, int) override {}
    void ProcessPentrayData(int, int, int) override {}
    void ProcessButtonData(int, int) override {}
    void PenLeftBoard(int, int, int, int) override {}
    void SetMouseRate(int) override {}
    int ConnectedCount() override { return 8; }
    // Board numbers start at 1 and slots at 0: board 8 is slot 7, and 0 or 9 gives -1.
    int GetSeq(int comNo) override { return comNo >= 1 && comNo <= 8 ? comNo - 1 : -1; }
    CONNECTINFO* SlotConnectInfo(int seq) override { return seq >= 0 && seq < 8 ? &con[seq] : nullptr; }
    FREQINFO* SlotFreqInfo(int seq) override { return seq >= 0 && seq < 8 ? &freq[seq] : nullptr; }

    // The reader threads are started with pointers into this array, so the host must outlive them.
    CONNECTINFO con[8] = {};
    FREQINFO freq[8] = {};
};

// Owns both ends of one pseudo-terminal. -1 marks an end that was not opened, which the destructor
// skips. The master stays open though nothing is written to it, because closing it would hang up
// the slave. A copy would close the same descriptors twice, hence the `unique_ptr` in
// `idleBoards`.
struct PtyPair {
    int master = -1, slave = -1;
    char name[256] = {};
    PtyPair() {
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode turns off echo, line buffering and character translation, as on a plain serial
        // line.
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    ~PtyPair() {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
};

// Sums the processor time of all threads in the process, the benchmark's own included.
double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Voluntary and forced context switches of every thread of the process.
long contextSwitches() {
    long total = 0;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        // A thread may end between the listing and this open; it is then left out of the sum.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The text matches both the voluntary and the nonvoluntary line of the status file, so the
        // two are added.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return total;
}

void idleBoards(benchmark::State& state, int (*threadFn)(CONNECTINFO*)) {
    const int boards = int(state.range(0));
    g_nDebugLevel = 0;
    IdleHost host;
    kp::device::setBoardHost(&host);
    std::vector<std::unique_ptr<PtyPair>> ptys;
    for (int i = 0; i < boards; ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        CONNECTINFO& c = host.con[i];
        c = CONNECTINFO{};
        // Must match GetSeq(), which maps board i + 1 back to slot i.
        c.comNo = i + 1;
        c.baudrate = 57600;
        kp::device::setDeviceName(&c, ptys.back()->name);
        if (kp::device::startReaderThread(&c, threadFn) != 0) {
            state.SkipWithError("reader thread did not start");
            return;
        }
    }
    // Measuring starts only once every reader has reached state 2; the further 300 ms keeps
    // remaining start-up work out of the figures.
    for (int i = 0; i < boards; ++i)
        while (kp::device::runState(&host.con[i]) != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    double cpu = 0, wall = 0;
    long switches = 0;
    for (auto _ : state) {
        // The readings are nested: switches are read first and last, processor time inside them,
        // the clock innermost. Walking /proc is itself costly and so falls outside the processor
        // time measured.
        const long s0 = contextSwitches();
        const double c0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto t1 = std::chrono::steady_clock::now();
        cpu += processCpuSeconds() - c0;
        switches += contextSwitches() - s0;
        wall += std::chrono::duration<double>(t1 - t0).count();
    }
    // All readers are told to stop before the first join, so they wind down together rather than
    // one after another.
    for (int i = 0; i < boards; ++i)
        kp::device::setRunState(&host.con[i], 1);
    for (int i = 0; i < boards; ++i)
        VOS_JoinThread(VOS_THREADID(host.con[i].hThread), 5000);
    // Only after the joins, since the readers may use the host until they end, and it is a local
    // object.
    kp::device::setBoardHost(nullptr);
    // Totals over all iterations: 0.004 s of processor time in 2 s gives 0.2. Several busy threads
    // could push it above 100.
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["wakeups_per_s"] = double(switches) / wall;
}

void BM_IdleEMBoards(benchmark::State& s) { idleBoards(s, EMCOM_ThreadFn); }
void BM_IdleZelkBoards(benchmark::State& s) { idleBoards(s, EMCOM_ZelkThreadFn); }
void BM_IdleHLBoards(benchmark::State& s) { idleBoards(s, HLEMCOM_ThreadFn); }

} // namespace

// 8 is the largest usable argument, as `IdleHost` has eight slots. The iteration count is fixed
// because each one sleeps a full second, and real time is used because the sleeping thread
// consumes almost no processor time.
BENCHMARK(BM_IdleEMBoards)->Arg(1)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleZelkBoards)->Arg(1)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleHLBoards)->Arg(1)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
