// The multi-IR signal test's repaint, the line test's window and the light
// test's view and analysis.
//
// One repaint of the multi-IR signal view for a frame of 50 receivers that
// scan 200 senders each, ten times a second while a test runs: the copy of
// the signal tables under their lock, the judgement of the 10,000 pairs and
// the three pictures. The goal is well under 10 ms a repaint.
#include "service/device/ir/IRBoardTests.h"
#include "service/diagnostics/lighttest/LightAnalysis.h"
#include "service/diagnostics/multiir/MultiIRJudge.h"
#include "service/diagnostics/multiir/MultiIRViews.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>

#include <cstdio>

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

MULTIIRINFO frame(int receivers, int senders) {
    MULTIIRINFO m{};
    m.totalrecvnum = receivers;
    m.totalsendnum = receivers * senders;
    for (int r = 0; r < receivers; ++r) {
        m.count[r] = senders;
        m.startid[r] = r * senders;
        m.endid[r] = m.startid[r] + senders - 1;
    }
    m.totalsendnum2 = receivers / 2 * senders;
    m.bottomrecvnum = m.rightrecvnum = m.toprecvnum = receivers / 4;
    m.leftrecvnum = receivers - 3 * (receivers / 4);
    return m;
}

void BM_MultiIRRepaint(benchmark::State& state) {
    const int receivers = int(state.range(0)), senders = int(state.range(1));
    const MULTIIRINFO m = frame(receivers, senders);
    // The tables, filled with values from 300 to 4200 (some pairs faulty).
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(300, 4200);
    std::vector<std::vector<int32_t>> cur(static_cast<size_t>(receivers)), base(static_cast<size_t>(receivers));
    for (int r = 0; r < receivers; ++r)
        for (int k = 0; k < senders; ++k) {
            cur[size_t(r)].push_back(value(rng));
            base[size_t(r)].push_back(value(rng));
        }
    const multiir::RangeReader read = [&](int r, int, int n, int32_t* c, int32_t* b) {
        std::copy_n(cur[size_t(r)].begin(), n, c);
        std::copy_n(base[size_t(r)].begin(), n, b);
    };
    const multiir::Thresholds t;
    for (auto _ : state) {
        const multiir::Snapshot s = multiir::TakeSnapshot(m, read);
        const multiir::Judgement j = multiir::Judge(m, s, t);
        const multiir::Pictures p = multiir::DrawPictures(m, s, j, t, 1, 0, 1920);
        if (state.range(2)) {
            const QImage saved = multiir::ComposeSaveImage(m, p, 1, 0, 1920);
            benchmark::DoNotOptimize(saved.constBits());
        }
        benchmark::DoNotOptimize(p.first.constBits());
    }
    state.counters["pairs"] = double(receivers) * senders;
}
// The last argument: whether the picture to be saved is composed too.
BENCHMARK(BM_MultiIRRepaint)->Args({50, 200, 0})->Args({50, 200, 1})->Args({20, 60, 1})->Unit(benchmark::kMillisecond);

// The same copy through the device layer's tables (one lock a receiver).
void BM_MultiIRTableCopy(benchmark::State& state) {
    const MULTIIRINFO m = frame(50, 200);
    IRMult_ClearTables();
    IRMultTestState st;
    for (int r = 0; r < 50; ++r)
        for (int first = m.startid[r]; first <= m.endid[r]; first += 27) {
            uint8_t b[64] = {5, 4, 1, 1, uint8_t(r), uint8_t(first & 0xff)};
            b[7] = uint8_t(std::min(m.endid[r], first + 26) & 0xff);
            IRMult_TakeTestReport(b, &st);
        }
    for (auto _ : state) benchmark::DoNotOptimize(multiir::TakeSnapshot(m, multiir::DeviceTables()).cur.size());
}
BENCHMARK(BM_MultiIRTableCopy)->Unit(benchmark::kMicrosecond);

// The line test's window taking the board's reports: 8 points a report,
// 200 reports a second for 60 s (12,000 reports), each finger lifting every
// 2 s. Time per report on the window's thread (goal under 1 ms) and the
// process's resident memory at the end.
void BM_LineTestReports(benchmark::State& state) {
    g_nMainScreenX = 1920, g_nMainScreenY = 1080;
    for (auto _ : state) {
        CalResultWin win;
        win.resize(1920, 1080);
        win.startPlay();
        QByteArray b(64, 0);
        b[3] = 1;
        b[4] = 8;
        for (int n = 0; n < 12000; ++n) {
            for (int k = 0; k < 8; ++k) {
                const int x = 2000 + (n % 400) * 70 + k * 100, y = 3000 + k * 3500 + (n % 37) * 10;
                b[5 + 7 * k] = char(k);
                b[7 + 7 * k] = char(n % 400 == 399 ? 4 : 7);
                b[8 + 7 * k] = char(x & 0xff), b[9 + 7 * k] = char(x >> 8);
                b[10 + 7 * k] = char(y & 0xff), b[11 + 7 * k] = char(y >> 8);
            }
            win.DataGeted(b);
        }
        benchmark::DoNotOptimize(win.received());
    }
    state.SetItemsProcessed(state.iterations() * 12000);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    state.counters["rss_MiB"] = double(resident) * 4096 / (1024.0 * 1024.0);
}
BENCHMARK(BM_LineTestReports)->Unit(benchmark::kMillisecond)->Iterations(1);

// The light test: one repaint of the view's pictures with a complete sweep
// of 1030 steps (goal under 5 ms) and the analysis of that sweep (under 20 ms).
std::vector<int> lightSweep() {
    std::vector<int> v(1030);
    for (int i = 0; i < 1030; ++i) v[size_t(i)] = std::max(100, 3000 - 10 * std::abs(i - 515));
    return v;
}

void BM_LightViewRepaint(benchmark::State& state) {
    const std::vector<int> v = lightSweep();
    const lighttest::Limits lim;
    const lighttest::Analysis a = lighttest::FindMaxHalfMaxValueAngel(v, lim);
    for (auto _ : state) {
        const lighttest::Pictures p = lighttest::DrawLightPictures(v, 1030, 0, lim, &a, true, "2024-03-05", "");
        benchmark::DoNotOptimize(p.total.constBits());
    }
}
BENCHMARK(BM_LightViewRepaint)->Unit(benchmark::kMillisecond);

void BM_LightAnalysis(benchmark::State& state) {
    const std::vector<int> v = lightSweep();
    for (auto _ : state) benchmark::DoNotOptimize(lighttest::FindMaxHalfMaxValueAngel(v, {}).centreStep);
}
BENCHMARK(BM_LightAnalysis)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
