// The page property dialog's opening (goals): with twelve 6000 x 4000
// pictures (seven presets, five custom) it shows within 150 ms with the
// loading icons and the thumbnails come later; twenty animation tabs of
// fourteen movies each are built within 300 ms.
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "frame/young/YoungMovies.h"
#include "tests/frame/young/dialogs/PageBackgroundKit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

using namespace kp::young;

namespace {

PageBgKit& bigPictures() {
    static PageBgKit* kit = [] {
        auto* k = new PageBgKit;
        CustomPictures custom;
        for (int i = 0; i < 12; ++i) {
            const QString path = i < 7 ? k->env.backgroundFolder + QStringLiteral("big%1.jpg").arg(i)
                                       : k->path(QStringLiteral("mine/big%1.jpg").arg(i));
            PageBgKit::picture(path, {6000, 4000}, QColor::fromHsv(i * 30, 200, 200), "JPG");
            if (i >= 7) custom[size_t(i - 7)] = path;
        }
        SaveCustomPictures(k->env.settingsPath(), custom);
        return k;
    }();
    return *kit;
}

PageBgKit& twentyTabs() {
    static PageBgKit* kit = [] {
        auto* k = new PageBgKit;
        for (int t = 0; t < 20; ++t)
            for (int m = 0; m < 14; ++m)
                PageBgKit::write(k->env.backgroundFlashFolder + QStringLiteral("T%1/m%2.swf").arg(t).arg(m),
                                 QByteArray::fromHex("4657530a1a0000002800c800c80000000c0100"));
        return k;
    }();
    return *kit;
}

} // namespace

// Opening and showing the dialog; the loader keeps running (and is stopped
// outside the timing).
static void BM_OpenWithTwelveLargePictures(benchmark::State& state) {
    PageBgKit& kit = bigPictures();
    double loadMs = 0;
    for (auto _ : state) {
        auto dlg = std::make_unique<CPagePropertyDlgNew>(kit.env);
        dlg->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QDeadlineTimer deadline(60000);
        while (!dlg->imageTab()->imagePage()->loaded() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        loadMs += double(t.elapsed());
        dlg.reset();
        state.ResumeTiming();
    }
    state.counters["thumbnails_ms_after_open"] = loadMs / double(state.iterations());
}
BENCHMARK(BM_OpenWithTwelveLargePictures)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_TwentyAnimationTabs(benchmark::State& state) {
    PageBgKit& kit = twentyTabs();
    for (auto _ : state) {
        auto dlg = std::make_unique<CPagePropertyDlgNew>(kit.env);
        benchmark::DoNotOptimize(dlg->flashTab()->pageCount());
        state.PauseTiming();
        if (dlg->flashTab()->pageCount() != 20) state.SkipWithError("not twenty tabs");
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwentyAnimationTabs)->Unit(benchmark::kMillisecond)->Iterations(10);


// The same dialog shown, with the frame's movie describer: the first page's
// fourteen players open (each movie's header read and its still asked of
// ffmpeg, on the user-interface thread).
static void BM_FirstAnimationPageShownWithDescriber(benchmark::State& state) {
    PageBgKit& kit = twentyTabs();
    kp::young::InstallMovieDescriber();
    for (auto _ : state) {
        auto dlg = std::make_unique<CPagePropertyDlgNew>(kit.env);
        dlg->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstAnimationPageShownWithDescriber)->Unit(benchmark::kMillisecond)->Iterations(3);
