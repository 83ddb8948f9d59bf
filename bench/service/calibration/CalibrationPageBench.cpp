// Cost of one repaint of the calibration page at 1920 x 1080 (the flash
// timer repaints every 50 ms; goal: well under 5 ms), in the middle of a
// calibration with points taken, the hotkey guidance picture and the
// progress frame on screen; and of one report on the test page.
#include "bench/support/BenchApp.h"
#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationState.h"
#include "service/calibration/HotKeyTest.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Shared by both benchmarks. `pub` holds a pointer to `screens` through `PubDeps`, so `screens`
// must stay declared before it: members are destroyed in reverse order and `pub` has to go first.
struct Scene {
    QTemporaryDir root;
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    std::unique_ptr<Pub> pub;
    int seq = -1;

    Scene() {
        kpbench::EnsureApp<QApplication>();
        g_nDebugLevel = 0;
        const QByteArray b = root.path().toLocal8Bit();
        // Zeroing the whole buffer first supplies the terminator that `memcpy` leaves out; the
        // path must therefore be shorter than the buffer.
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
        QFile::copy(QStringLiteral(KP_SHIPPED_LANG), root.path() + "/lang.dat");
        PubDeps d;
        d.screens = &screens;
        d.sleeps = false;
        pub = std::make_unique<Pub>(d);
        pub->FreshScreenInfo();
        kp::calibration::SetCalPub(pub.get());
        CONNECTINFO c{};
        c.comNo = 2, c.boardType = 1, c.CalibratePoints = 3, c.CalibrateOffset = 300, c.CalibrateJump = 2000;
        c.FlashUsedTimes = -1;
        HOTKEYINFO h{};
        h.expressKey = 2, h.CheckKey = 1, h.nHasLeftKey = 6, h.nHasRightKey = 6;
        pub->BoardConnected(c, h, FREQINFO{});
        // The lookup uses the same number as `c.comNo` above, so the two must be changed together.
        seq = pub->GetSeq(2);
        gui_seqNo = seq;
        g_strForceKey.hotkeyFlag = 1;
    }
};

Scene& scene() {
    // Built on the first call and kept until exit, so the globals set in the constructor are ready
    // for whichever benchmark runs first.
    static Scene s;
    return s;
}

void BM_CalibratePageRepaint(benchmark::State& state) {
    Scene& s = scene();
    Calibrate page;
    page.resize(1920, 1080);
    if (!page.OnInitDialog()) {
        state.SkipWithError("the page did not open");
        return;
    }
    // Forty clicks, four at each of ten positions. x climbs from 3000 to 57000 and y alternates
    // between 3000 and 33000; n = 3 gives (21000, 33000).
    for (int n = 0; n < 10; ++n)
        for (int i = 0; i < 4; ++i)
            page.OnWBClicked(3000 + n * 6000, 3000 + (n % 2) * 30000);
    page.OnWBClicked(50000, 50000);
    // Allocated once outside the loop, so the timing covers drawing and not the image's
    // allocation.
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page.FlashCalibrate();
        page.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    (void)s;
}
BENCHMARK(BM_CalibratePageRepaint)->Unit(benchmark::kMillisecond);

void BM_TestPageReport(benchmark::State& state) {
    // Called only for its set-up, which has to precede the page.
    scene();
    HotKeyTest page;
    page.ResetPage();
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Two coordinates move with every report, so successive reports differ: i = 1 gives 1001
        // and 101, i = 5000 gives 1000 and 1700.
        page.drawAdjustPointImage(2, 1, 1, 1000 + i % 5000, 2000, 100 + i % 1700, 300, 1, 500, 0, 0, 0);
        benchmark::DoNotOptimize(page.pageImage().constBits());
    }
}
BENCHMARK(BM_TestPageReport)->Unit(benchmark::kMicrosecond);

} // namespace
