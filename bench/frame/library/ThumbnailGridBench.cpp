// The thumbnail grid. Goals: the placeholders of a 512-cell page are painted
// within 16 ms; a whole page of 512 pictures drawn from a warm cache is at
// least ten times faster than from a cold one (thumbnails made and stored);
// a page flip while the worker is inside a still extraction answers within
// 50 ms.
#include "bench/support/Reference.h"
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace kp::frame;

namespace {

// 32 columns by 16 rows of 80 by 98 cells: 512 cells.
const QSize kPageClient(32 * 80 + 6, 16 * 98 + 18);

// Runs the event loop in slices of up to 5 ms until the grid is idle. The default limit is ten
// minutes, because a cold page has to make all its thumbnails first. False means the limit passed
// while the grid was still busy.
bool drawn(CThumbnailWnd& grid, int ms = 600000) {
    QElapsedTimer t;
    t.start();
    while (grid.busy()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

// Only eight pictures are encoded, and their bytes are written under 512 names, which keeps the
// set-up short while every file is still a full JPEG. File 9 gets jpegs[1] and is called p009.jpg;
// the three digits make name order equal number order.
struct PictureFolder {
    kptest::TempRoot root;
    QString folder;
    PictureFolder() {
        folder = root.file("grid");
        QDir().mkpath(folder);
        QList<QByteArray> jpegs;
        for (int i = 0; i < 8; ++i) {
            QImage image = kptest::halves(800, 600);
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            jpegs << kptest::encoded(image, "jpeg");
        }
        for (int i = 0; i < 512; ++i) kptest::writeFile(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 3, 10, QChar('0')), jpegs[i % 8]);
    }
};

// Built on the first call and shared by the page benchmarks, so its thumbnail cache is shared as
// well. Each benchmark must therefore bring the cache into the state it needs and not rely on the
// order of the runs.
PictureFolder& pictures() {
    static PictureFolder f;
    return f;
}

} // namespace

static void BM_GridPlaceholders512(benchmark::State& state) {
    PictureFolder& f = pictures();
    CThumbnailWnd grid;
    // Set before ShowFolder, so that the page is filled with pictures switched off and the loop
    // times placeholders only.
    grid.drawThumbnails = false;
    grid.resize(kPageClient);
    grid.ShowFolder(f.folder, QString());
    if (grid.filledSlots() != 512) state.SkipWithError("not 512 cells");
    for (auto _ : state) grid.Redraw();
}
BENCHMARK(BM_GridPlaceholders512)->Unit(benchmark::kMillisecond);

static void BM_GridPageColdCache(benchmark::State& state) {
    PictureFolder& f = pictures();
    CThumbnailWnd grid;
    grid.resize(kPageClient);
    for (auto _ : state) {
        // The cache has to go before ShowFolder in each iteration; otherwise the page could be
        // served from thumbnails stored earlier. The deletion is part of the measured time.
        CResItemDataBase::DeleteFolderCache(f.folder);
        grid.ShowFolder(f.folder, QString());
        if (!drawn(grid) || grid.drawnCells() != 512) state.SkipWithError("page not drawn");
    }
}
BENCHMARK(BM_GridPageColdCache)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_GridPageWarmCache(benchmark::State& state) {
    PictureFolder& f = pictures();
    CThumbnailWnd grid;
    grid.resize(kPageClient);
    // An untimed first showing fills the cache, so this benchmark also works when it is run alone.
    grid.ShowFolder(f.folder, QString());
    drawn(grid);
    for (auto _ : state) {
        grid.Refresh();
        if (!drawn(grid) || grid.drawnCells() != 512) state.SkipWithError("page not drawn");
    }
}
BENCHMARK(BM_GridPageWarmCache)->Unit(benchmark::kMillisecond);

// The worker waits inside an extraction that ends only when it is cancelled.
static void BM_GridPageFlipWhileBusy(benchmark::State& state) {
    kptest::TempRoot root;
    const QString folder = root.file("videos");
    QDir().mkpath(folder);
    // The one-byte content is enough because the launcher below never opens the files. With cells
    // of 80 by 98 a 500 by 300 window holds at most 6 x 3 = 18, so 40 files need more than one
    // page.
    for (int i = 0; i < 40; ++i) kptest::writeFile(QStringLiteral("%1/v%2.mp4").arg(folder).arg(i), "x");
    CThumbnailWnd grid;
    grid.setStillProgram(QStringLiteral("/usr/bin/ffmpeg"));
    std::atomic<int> started{0};
    // Stands in for running a program: it counts the call, then blocks until cancel is set,
    // looking about once a millisecond. It returns false because no still is ever written. The
    // counter is atomic since the worker raises it while the benchmark thread reads it.
    grid.setStillLauncher([&started](const QString&, const QStringList&, const std::atomic<bool>& cancel) {
        ++started;
        while (!cancel.load()) QThread::msleep(1);
        return false;
    });
    grid.resize(500, 300);
    grid.ShowFolder(folder, QString());
    double worst = 0;
    for (auto _ : state) {
        // Waiting for the worker to enter an extraction is not part of a page flip, so the clock
        // stands still until then.
        state.PauseTiming();
        const int before = started.load();
        while (started.load() == before) QThread::msleep(1); // inside an extraction
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Going back and forth between the first two pages means the 50 flips never run out of
        // pages.
        if (grid.currentPage() == 0) grid.NextPage();
        else grid.PreviousPage();
        worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["worst_ms"] = worst;
    kpbench::reference(state, "under 50 ms a page flip, worst_ms too");
}
BENCHMARK(BM_GridPageFlipWhileBusy)->Unit(benchmark::kMillisecond)->Iterations(50);
