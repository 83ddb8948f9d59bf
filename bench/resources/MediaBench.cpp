// The video item's speed goals on a real clip made by ffmpeg: from opening
// the file to its first decoded frame under 200 ms, and while a video is
// opened, played, paused and written into the lesson the event loop never
// stalls longer than a frame (16 ms): the item waits on the player's
// signals, never by blocking.
#include "canvas/items/ATLCanvasWindow.h"
#include "canvas/window/KpCanvasWidget.h"
#include "platform/xml/KpXml.h"
#include "resources/media/KpItemVideo.h"
#include "tests/resources/MediaClip.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_stowery_media";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

struct Clip {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clip.mp4"));
    bool made = kpmedia::makeClip(path, {QSize(640, 360), 5, 25});
};

Clip& clip() {
    static Clip c;
    return c;
}

struct Canvas {
    kp::ComPtr<CATLCanvasWindow> control = CATLCanvasWindow::create();
    Canvas() {
        control->put_CanvasWnd(0x7B01);
        control->canvas()->resize(1024, 768);
        control->canvas()->show();
    }
    ~Canvas() { control->put_CanvasWnd(0); }
};

kp::ComPtr<CKpItemVideo> openVideo(QString* dataFolder = nullptr) {
    kp::ComPtr<CKpItemVideo> item = CKpItemVideo::create();
    if (dataFolder) item->SetDataFolder(*dataFolder);
    item->put_CanvasWnd(0x7B01);
    item->Initialization(20, 20, 640, 360);
    item->SetType(KpMediaType_Video);
    item->OpenFileName(clip().path);
    return item;
}

void BM_OpenToFirstFrame(benchmark::State& state) {
    app();
    if (!clip().made) {
        state.SkipWithError("no ffmpeg clip");
        return;
    }
    Canvas canvas;
    for (auto _ : state) {
        kp::ComPtr<CKpItemVideo> item = openVideo();
        if (item->SnapshotImage().isNull()) state.SkipWithError("no frame");
        state.PauseTiming();
        item.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The longest gap between two turns of the event loop, in milliseconds,
// while opening, playing for a second, pausing and writing the item.
void BM_LongestEventLoopStall(benchmark::State& state) {
    app();
    if (!clip().made) {
        state.SkipWithError("no ffmpeg clip");
        return;
    }
    Canvas canvas;
    QString data = clip().dir.filePath(QStringLiteral("data"));
    // The media plug-in loads once per process: not part of any opening after it.
    openVideo().reset();
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        double worst = 0;
        QTimer tick;
        tick.setInterval(0);
        const char* phase = "open";
        const char* worstPhase = "";
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double gap = double(since.nsecsElapsed()) / 1e6;
            if (gap > worst) worst = gap, worstPhase = phase;
            since.restart();
        });
        tick.start();
        since.restart();
        kp::ComPtr<CKpItemVideo> item = openVideo(&data);
        phase = "select and play";
        item->put_StateType(StateSelect);
        item->Play();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        phase = "pause";
        item->Pause(VARIANT_TRUE);
        phase = "write";
        kp::xml::Document d = kp::xml::Document::fromXml(QStringLiteral("<KpMediaVideo/>"));
        static_cast<IKpStorage*>(item.get())->ToXmlElement(d, d.documentElement(), saveBaseInformation);
        QCoreApplication::processEvents();
        tick.stop();
        if (worst > longest) state.SetLabel(worstPhase);
        longest = std::max(longest, worst);
        item.reset();
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_LongestEventLoopStall)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
