// The video painted into the page on a real 1080p30 clip made by ffmpeg,
// played by Qt Multimedia into a video sink feeding the frame queue: the
// time from a decoded frame to its paint on the user-interface thread and
// the longest stall of the event loop (goal: both under 16 ms), and the
// resident memory after 3,000 frames against that after 300 (goal: within
// 10 MB; the queue holds one frame, never a backlog). The same clip played
// into the sink with no queue taking its frames (second argument 0) gives
// the player's own growth, which the queue's is to be read against.
#include "resources/media/KpVideoFrameQueue.h"
#include "tests/resources/MediaClip.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_stowery_video_frames";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

struct Clip {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("hd.mp4"));
    bool made = kpmedia::makeClip(path, {QSize(1920, 1080), 10, 30, false, QStringLiteral("libx264"),
                                         QStringLiteral("ultrafast"), 120000});
};

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

void BM_FrameToPaintAndMemory(benchmark::State& state) {
    app();
    static Clip clip;
    if (!clip.made) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const int frames = int(state.range(0));
    const bool queued = state.range(1) != 0;
    for (auto _ : state) {
        QImage page(1280, 720, QImage::Format_RGB32);
        QTransform turned;
        turned.translate(640, 360).rotate(15).translate(-640, -360);
        std::atomic<qint64> pushedAt{0};
        QElapsedTimer clock;
        clock.start();
        double worstLatency = 0.0, latencySum = 0.0;
        int painted = 0;
        kp::stowery::CKpVideoFrameQueue queue([&](const QImage& frame) {
            const double latency = (clock.nsecsElapsed() - pushedAt.load()) / 1e6;
            worstLatency = std::max(worstLatency, latency);
            latencySum += latency;
            ++painted;
            QPainter painter(&page);
            kp::stowery::PaintVideoFrame(&painter, turned, QRectF(160, 90, 960, 540), frame);
        });
        // The item shows its frames at its size: the queue brings them down on the decoder's thread.
        queue.SetDisplaySize(QSize(960, 540));
        QVideoSink sink;
        std::atomic<int> decoded{0};
        std::atomic<int> onUiThread{0}; // frames the sink sent from the user-interface thread
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &queue, [&](const QVideoFrame& frame) {
            pushedAt = clock.nsecsElapsed();
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onUiThread;
            if (queued) queue.push(frame);
            ++decoded;
        }, Qt::DirectConnection);
        QMediaPlayer player;
        player.setVideoSink(&sink);
        player.setLoops(QMediaPlayer::Infinite);
        player.setSource(QUrl::fromLocalFile(clip.path));
        player.play();
        double worstStall = 0.0, memoryAt300 = 0.0, memoryAtEnd = 0.0;
        qint64 lastTick = clock.nsecsElapsed();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstStall = std::max(worstStall, (now - lastTick) / 1e6);
            lastTick = now;
        });
        ticker.start();
        QElapsedTimer limit;
        limit.start();
        while (decoded < frames && limit.elapsed() < frames * 40 + 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (memoryAt300 == 0.0 && decoded >= 300) memoryAt300 = residentMegabytes();
        }
        memoryAtEnd = residentMegabytes();
        player.stop();
        state.counters["frames"] = decoded.load();
        state.counters["sent_on_ui_thread"] = onUiThread.load();
        state.counters["painted"] = painted;
        state.counters["mean_latency_ms"] = painted ? latencySum / painted : 0.0;
        state.counters["worst_latency_ms"] = worstLatency;
        state.counters["worst_stall_ms"] = worstStall;
        state.counters["rss_growth_mb"] = memoryAt300 > 0.0 ? memoryAtEnd - memoryAt300 : 0.0;
    }
}
BENCHMARK(BM_FrameToPaintAndMemory)
    ->Args({300, 1})
    ->Args({3000, 1})
    ->Args({3000, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The user-interface thread's part alone: one full-HD frame painted turned
// into a 960 x 540 box, as it comes (arg 0) and brought down to the box's
// size beforehand on the decoder's thread (arg 1).
void BM_PaintTurnedFrame(benchmark::State& state) {
    app();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); x += 8) frame.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    if (state.range(0) == 1) frame = frame.scaled(960, 540, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage page(1280, 720, QImage::Format_RGB32);
    QTransform turned;
    turned.translate(640, 360).rotate(15).translate(-640, -360);
    for (auto _ : state) {
        QPainter painter(&page);
        kp::stowery::PaintVideoFrame(&painter, turned, QRectF(160, 90, 960, 540), frame);
    }
}
BENCHMARK(BM_PaintTurnedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
