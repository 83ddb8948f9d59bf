// The video painted into the page on a real 1080p30 clip made by ffmpeg,
// played by the product's player (MakeMediaBackend: Qt Multimedia on its
// ffmpeg backend) into its video sink feeding the frame queue, the item
// turned by 15 degrees: the time from a decoded frame reaching the queue to
// the end of its paint on the user-interface thread and the longest stall of
// the event loop (goal: both under 16 ms), and memory after 3,000 frames
// against that after 300 (goal: within 10 MB; the queue holds one frame,
// never a backlog). Memory is read three ways: the pictures the queue itself
// holds (queue_held_*), the bytes the process holds from the allocator
// (heap_*) and its resident size (rss_*), split into anonymous memory, pages
// of files (program and library code) and shared memory (rss_anon_*,
// rss_file_*, rss_shmem_*). The resident size also counts free memory the
// allocator keeps (heap_free_*): each of the player's decoding threads has an
// arena of its own (with QT_MEDIA_BACKEND=gstreamer, Qt's other backend, the
// clip's first restart left about 8 MB free in them, a one-off);
// rss_growth_600_to_end_mb is the growth after the first 600 frames. The same
// clip played into the sink with no queue taking its frames (second argument
// 0) gives the player's own growth, which the process's is read against. A
// third argument 0 leaves the queue without the page's place, so each frame
// is drawn turned on the user-interface thread, as before the queue turned
// them ahead.
// worst_worker_ms is the queue worker's part of the latency (arrival to the
// frame being ready), worst_wait_and_paint_ms the rest. load1_* is the
// machine's one-minute load at the start and the end.
#include "resources/media/KpMediaBackend.h"
#include "resources/media/KpVideoFrameQueue.h"
#include "tests/resources/MediaClip.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include <malloc.h>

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
    // 110 s (3,300 frames): the product's player (Qt's ffmpeg backend) does
    // not start a clip again by itself, so the clip holds all the frames.
    bool made = kpmedia::makeClip(path, {QSize(1920, 1080), 110, 30, false, QStringLiteral("libx264"),
                                         QStringLiteral("ultrafast"), 240000});
};

double loadAverage() {
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly)) return 0.0;
    return loadavg.readAll().split(' ').value(0).toDouble();
}

qint64 steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// The process's resident size, as the system counts it: in all and its
// anonymous, file-backed and shared parts (kB lines of /proc/self/status).
struct Resident {
    double all = 0.0, anonymous = 0.0, files = 0.0, shared = 0.0;
};
Resident residentMegabytes() {
    Resident resident;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return resident;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        const double mb = megabytes(fields.at(1).toDouble() * 1024.0);
        if (fields.at(0) == "VmRSS:") resident.all = mb;
        else if (fields.at(0) == "RssAnon:") resident.anonymous = mb;
        else if (fields.at(0) == "RssFile:") resident.files = mb;
        else if (fields.at(0) == "RssShmem:") resident.shared = mb;
    }
    return resident;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    const auto at = values.begin() + std::ptrdiff_t(std::min(values.size() - 1, size_t(share * double(values.size()))));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

struct MemoryReading {
    Resident resident;
    // The bytes the program holds from the allocator (small blocks and mapped
    // large ones), and the free bytes the allocator keeps in its arenas: the
    // first count no free memory, the resident size counts both.
    double heap = 0.0, heapFree = 0.0, queue = 0.0;
    bool taken() const { return resident.all > 0.0; }
    static MemoryReading now(const kp::stowery::CKpVideoFrameQueue& queue) {
        const struct mallinfo2 heap = mallinfo2();
        return {residentMegabytes(), megabytes(double(heap.uordblks + heap.hblkhd)), megabytes(double(heap.fordblks)),
                megabytes(double(queue.heldBytes()))};
    }
};

void BM_FrameToPaintAndMemory(benchmark::State& state) {
    app();
    static Clip clip;
    if (!clip.made) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const int frames = int(state.range(0));
    const bool queued = state.range(1) != 0;
    const bool turnedAhead = state.range(2) != 0;
    for (auto _ : state) {
        state.counters["load1_start"] = loadAverage();
        QImage page(1280, 720, QImage::Format_RGB32);
        QTransform turned;
        turned.translate(640, 360).rotate(15).translate(-640, -360);
        double worstLatency = 0.0, latencySum = 0.0, worstWorker = 0.0, worstWait = 0.0;
        std::vector<double> latencies, stalls;
        latencies.reserve(size_t(frames));
        stalls.reserve(size_t(frames) * 40);
        int painted = 0, copied = 0;
        kp::stowery::CKpVideoFrameQueue* frameQueue = nullptr;
        kp::stowery::CKpVideoFrameQueue queue([&](const QImage& frame) {
            // As the item paints: the queue turns the next frames for this paint's place.
            std::optional<kp::stowery::VideoFramePlacement> placed;
            {
                QPainter painter(&page);
                kp::stowery::PaintVideoFrame(&painter, turned, QRectF(160, 90, 960, 540), frame,
                                             &frameQueue->latestTurned(), &placed);
            }
            if (!frameQueue->latestTurned().picture.isNull()) ++copied;
            if (turnedAhead) frameQueue->SetPlacement(placed);
            // From the frame reaching the queue to the end of its paint; the
            // worker's part, and the wait for this thread with the paint.
            const qint64 now = steadyNow();
            const double latency = (now - frameQueue->latestArrival()) / 1e6;
            worstLatency = std::max(worstLatency, latency);
            worstWorker = std::max(worstWorker, (frameQueue->latestReady() - frameQueue->latestArrival()) / 1e6);
            worstWait = std::max(worstWait, (now - frameQueue->latestReady()) / 1e6);
            latencySum += latency;
            latencies.push_back(latency);
            ++painted;
        });
        frameQueue = &queue;
        // The item shows its frames at its size: the queue brings them down on its worker.
        queue.SetDisplaySize(QSize(960, 540));
        // The product's player, as the item has it.
        const std::unique_ptr<kp::stowery::IKpMediaBackend> player =
            kp::stowery::MakeMediaBackend(kp::stowery::MediaKind::Video);
        QVideoSink& sink = *player->videoSink();
        std::atomic<int> decoded{0};
        std::atomic<int> onUiThread{0}; // frames the sink sent from the user-interface thread
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &queue, [&](const QVideoFrame& frame) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onUiThread;
            if (queued) queue.push(frame);
            ++decoded;
        }, Qt::DirectConnection);
        if (!player->open(clip.path)) {
            state.SkipWithError("the player could not open the clip");
            return;
        }
        player->run();
        // The event loop runs as the application's does (it sleeps between
        // events); a 1 ms timer shows how long it was kept from them.
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        double worstStall = 0.0;
        MemoryReading at300, at600, atEnd;
        qint64 lastTick = clock.nsecsElapsed();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstStall = std::max(worstStall, (now - lastTick) / 1e6);
            stalls.push_back((now - lastTick) / 1e6);
            if (!at300.taken() && decoded >= 300) {
                at300 = MemoryReading::now(queue);
            } else if (!at600.taken() && decoded >= 600 && frames > 600) {
                at600 = MemoryReading::now(queue);
            } else if (decoded >= frames || clock.elapsed() > frames * 40 + 10000) {
                atEnd = MemoryReading::now(queue);
                loop.quit();
            }
            // The readings are no stall of the video's.
            lastTick = clock.nsecsElapsed();
        });
        ticker.start();
        loop.exec();
        ticker.stop();
        player->stop();
        state.counters["frames"] = decoded.load();
        state.counters["sent_on_ui_thread"] = onUiThread.load();
        state.counters["painted"] = painted;
        state.counters["painted_as_copy"] = copied;
        state.counters["mean_latency_ms"] = painted ? latencySum / painted : 0.0;
        state.counters["worst_latency_ms"] = worstLatency;
        state.counters["worst_worker_ms"] = worstWorker;
        state.counters["worst_wait_and_paint_ms"] = worstWait;
        state.counters["worst_stall_ms"] = worstStall;
        // How rare the misses are: the 99.9th percentile and the count over 16 ms.
        state.counters["p999_latency_ms"] = percentile(latencies, 0.999);
        state.counters["latencies_over_16ms"] = double(std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms > 16.0; }));
        state.counters["p999_stall_ms"] = percentile(stalls, 0.999);
        state.counters["stalls_over_16ms"] = double(std::count_if(stalls.begin(), stalls.end(), [](double ms) { return ms > 16.0; }));
        const bool read = at300.taken() && atEnd.taken();
        state.counters["rss_at_300_mb"] = at300.resident.all;
        state.counters["rss_at_end_mb"] = atEnd.resident.all;
        state.counters["rss_growth_mb"] = read ? atEnd.resident.all - at300.resident.all : 0.0;
        state.counters["rss_anon_growth_mb"] = read ? atEnd.resident.anonymous - at300.resident.anonymous : 0.0;
        state.counters["rss_file_growth_mb"] = read ? atEnd.resident.files - at300.resident.files : 0.0;
        state.counters["rss_shmem_growth_mb"] = read ? atEnd.resident.shared - at300.resident.shared : 0.0;
        state.counters["rss_growth_600_to_end_mb"] =
            read && at600.taken() ? atEnd.resident.all - at600.resident.all : 0.0;
        state.counters["heap_at_300_mb"] = at300.heap;
        state.counters["heap_growth_mb"] = read ? atEnd.heap - at300.heap : 0.0;
        state.counters["heap_free_growth_mb"] = read ? atEnd.heapFree - at300.heapFree : 0.0;
        state.counters["queue_held_at_300_mb"] = at300.queue;
        state.counters["queue_held_growth_mb"] = read ? atEnd.queue - at300.queue : 0.0;
        state.counters["load1_end"] = loadAverage();
    }
}
BENCHMARK(BM_FrameToPaintAndMemory)
    ->Args({300, 1, 1})
    ->Args({3000, 1, 1})
    ->Args({3000, 1, 0})
    ->Args({3000, 0, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The user-interface thread's part alone: one full-HD frame painted turned
// into a 960 x 540 box, as it comes (arg 0), brought down to the box's size
// beforehand on the queue's worker (arg 1), and turned there too, so that
// only a copy is left for this thread (arg 2).
void BM_PaintTurnedFrame(benchmark::State& state) {
    app();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); x += 8) frame.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    if (state.range(0) >= 1) frame = frame.scaled(960, 540, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage page(1280, 720, QImage::Format_RGB32);
    QTransform turned;
    turned.translate(640, 360).rotate(15).translate(-640, -360);
    kp::stowery::TurnedVideoFrame ready;
    if (state.range(0) == 2) {
        std::optional<kp::stowery::VideoFramePlacement> placed;
        QPainter painter(&page);
        kp::stowery::PaintVideoFrame(&painter, turned, QRectF(160, 90, 960, 540), frame, nullptr, &placed);
        if (placed) ready = kp::stowery::TurnVideoFrame(frame, *placed);
        if (ready.picture.isNull()) state.SkipWithError("the frame could not be turned ahead");
    }
    for (auto _ : state) {
        QPainter painter(&page);
        kp::stowery::PaintVideoFrame(&painter, turned, QRectF(160, 90, 960, 540), frame, &ready);
    }
}
BENCHMARK(BM_PaintTurnedFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The queue's worker's added part: a 960 x 540 frame turned for its place.
void BM_TurnFrameAhead(benchmark::State& state) {
    app();
    QImage frame(960, 540, QImage::Format_RGB32);
    frame.fill(qRgb(40, 120, 200));
    QTransform turned;
    turned.translate(640, 360).rotate(15).translate(-640, -360);
    const kp::stowery::VideoFramePlacement placement{turned, QRectF(160, 90, 960, 540), false};
    QImage reuse;
    for (auto _ : state) {
        kp::stowery::TurnedVideoFrame ready = kp::stowery::TurnVideoFrame(frame, placement, std::move(reuse));
        reuse = std::move(ready.picture);
    }
}
BENCHMARK(BM_TurnFrameAhead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
