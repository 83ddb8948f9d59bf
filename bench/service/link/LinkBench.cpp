// Pen messages (1427) posted from one process to a window of another: how
// many a second, and how long each takes from PostMessage to the window
// procedure (50th and 99th percentile, microseconds).
#include "bench/support/BenchApp.h"
#include "platform/win/KpWindowMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace kp::win;

namespace {

constexpr UINT kPen = 1427;
constexpr UINT kStats = WM_USER + 20; // wParam 50 or 99: that percentile in ns; 0 clears
constexpr UINT kQuit = WM_USER + 21;

// The monotonic clock is common to the processes of one machine, so a time taken by the sender can
// be subtracted from one taken in the receiver.
int64_t nowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Body of the child process: it owns the window, collects one latency per pen message and answers
// percentile queries until told to quit.
int runReceiver() {
    int argc = 1;
    char name[] = "receiver";
    char* argv[] = {name, nullptr};
    QCoreApplication a(argc, argv);
    std::vector<int64_t> lat;
    // Room for 4,194,304 samples up front, so that up to this number no push_back reallocates and
    // disturbs the latencies. clear() keeps the capacity.
    lat.reserve(1 << 22);
    HWND w = CreateMessageWindow(QStringLiteral("KpBenchReceiver"), QStringLiteral("Bench Receiver"),
                                 [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kPen) {
            // lParam carries the sender's nowNs() from just before the post.
            lat.push_back(nowNs() - int64_t(lp));
            return 0;
        }
        if (msg == kStats) {
            if (wp == 0 || lat.empty()) {
                lat.clear();
                return 0;
            }
            // nth_element reorders its input, so it works on a copy. With 1000 samples, wParam 99
            // picks index 990; with a single sample the index is 0. The cap at size - 1 keeps a
            // wParam of 100 in range.
            std::vector<int64_t> s = lat;
            const size_t k = std::min(s.size() - 1, s.size() * size_t(wp) / 100);
            std::nth_element(s.begin(), s.begin() + long(k), s.end());
            return LRESULT(s[k]);
        }
        if (msg == kQuit)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return 0;
    });
    // Ends the child after two minutes even if no quit message arrives, for instance when the
    // parent has died.
    QTimer::singleShot(120000, &a, &QCoreApplication::quit);
    a.exec();
    DestroyWindow(w);
    shutdownMessageBus();
    return 0;
}

// Runs during static initialisation, before main. In the child it never returns: _exit ends the
// process there, so no benchmark starts in it. In the parent it merely yields false.
const bool g_receiver = [] {
    if (qEnvironmentVariable("KP_LINK_BENCH_ROLE") == QLatin1String("receiver"))
        ::_exit(runReceiver());
    return false;
}();

struct Receiver {
    // Declared before the process, so it is destroyed after it and the directory outlives the
    // child's QProcess.
    QTemporaryDir root;
    QProcess proc;
    HWND hwnd = nullptr;
    Receiver() {
        // Must be set before systemEnvironment() is copied below, so that the child inherits the
        // same root and both sides meet there.
        qputenv("KP_DATA_ROOT", root.path().toLocal8Bit());
        shutdownMessageBus(); // look for windows below this root
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KP_LINK_BENCH_ROLE"), QStringLiteral("receiver"));
        proc.setProcessEnvironment(env);
        proc.setProgram(QCoreApplication::applicationFilePath());
        proc.start();
        proc.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        // The child needs time to create its window, so the search repeats for up to five seconds.
        // On a timeout hwnd stays null, which the benchmark checks.
        while (!hwnd && t.elapsed() < 5000) {
            hwnd = FindWindow(QString(), QStringLiteral("Bench Receiver"));
            if (!hwnd)
                QThread::msleep(10);
        }
    }
    ~Receiver() {
        PostMessage(hwnd, kQuit, 0, 0);
        if (!proc.waitForFinished(3000))
            proc.kill();
    }
};

void BM_PostedPenMessagesBetweenProcesses(benchmark::State& state) {
    kpbench::EnsureApp<QCoreApplication>("bench_service_link");
    Receiver r;
    if (!r.hwnd) {
        state.SkipWithError("receiver window not found");
        return;
    }
    const int batch = int(state.range(0));
    SendMessage(r.hwnd, kStats, 0, 0);
    int64_t failed = 0;
    for (auto _ : state) {
        // i fills the low word and 1 * 3 + 2 = 5 the high word: i = 7 gives 327687. The batch must
        // stay below 65536, or i would spill into the high word.
        for (int i = 0; i < batch; ++i)
            if (!PostMessage(r.hwnd, kPen, WPARAM((1 * 3 + 2) * 65536 + i), LPARAM(nowNs())))
                ++failed;
        // Everything posted before arrives before this answer.
        SendMessage(r.hwnd, kStats, 99, 0);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["p50_us"] = double(SendMessage(r.hwnd, kStats, 50, 0)) / 1000.0;
    state.counters["p99_us"] = double(SendMessage(r.hwnd, kStats, 99, 0)) / 1000.0;
    state.counters["not_delivered"] = double(failed);
}
// Wall time is used because much of the work happens in the receiver, whose processor time this
// process's clock does not count.
BENCHMARK(BM_PostedPenMessagesBetweenProcesses)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
