// A 1600 x 1200 frame as a capture device hands it (24-bit rows padded to
// four bytes, bottom-up) through the test source on the camera item's
// capture thread into the item's picture, against one
// QImage::convertToFormat of the same rows to the same format. Goal: the
// item's path within 1.5 times the conversion, with no allocation per
// frame: the rows are converted and put upright in one pass, in bands on
// the layer's few helper threads, into the item's one picture in place
// ("pictures" counts the pictures the frames went into: 1). The item's path
// is timed on the capture thread itself.
#include "bench/support/BenchApp.h"
#include "platform/capture/KpTestFrameSource.h"
#include "plugins/camera/KpVisualizerNew.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <set>

namespace {

QGuiApplication* app() { return kpbench::EnsureApp<QGuiApplication>(); }

QImage bottomUpRows() {
    return kp::capture::TestFrameSource::GeneratedPicture(QSize(1600, 1200), 3).mirrored(false, true);
}

void BM_ConvertToFormatOnly(benchmark::State& state) {
    app();
    const QImage rows = bottomUpRows();
    const QImage view(rows.constBits(), rows.width(), rows.height(), rows.bytesPerLine(), QImage::Format_RGB888);
    for (auto _ : state) {
        QImage picture = view.convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel("the yardstick");
}
BENCHMARK(BM_ConvertToFormatOnly)->Unit(benchmark::kMillisecond);

void BM_FrameImageOnly(benchmark::State& state) {
    app();
    const QImage rows = bottomUpRows();
    const kp::capture::FrameBuffer frame{rows.constBits(), rows.sizeInBytes(), rows.width(), rows.height(),
                                         rows.bytesPerLine(), kp::capture::PixelLayout::Rgb24, true};
    for (auto _ : state) {
        QImage picture = kp::capture::FrameImage(frame);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel("the layer's conversion alone");
}
BENCHMARK(BM_FrameImageOnly)->Unit(benchmark::kMillisecond);

void BM_FrameToTheItemsPicture(benchmark::State& state) {
    app();
    kp::capture::SetFrameSourceFactory([] {
        return std::make_unique<kp::capture::TestFrameSource>(kp::capture::TestFrameSource::ParseDevices("Desk:1600x1200"));
    });
    kp::oculane::SetWarningSink([](const QString&, const QString&) {});
    kp::ComPtr<CKpVisualizerNew> camera = CKpVisualizerNew::create();
    static_cast<IKpPrimitiveItem*>(camera.get())->Initialization(0, 0, 800, 600);
    if (FAILED(camera->StartCapture())) {
        state.SkipWithError("the test source does not start");
        return;
    }
    const QImage rows = bottomUpRows();
    const kp::capture::FrameBuffer frame{rows.constBits(), rows.sizeInBytes(), rows.width(), rows.height(),
                                         rows.bytesPerLine(), kp::capture::PixelLayout::Rgb24, true};
    std::set<const uchar*> pictures;
    for (auto _ : state) {
        // Timed on the capture thread, where a device hands its frames over:
        // the benchmark's own hop onto that thread is not part of the path.
        double seconds = 0;
        camera->RunOnCaptureThread([&](kp::capture::FrameSource* source) {
            const auto start = std::chrono::steady_clock::now();
            static_cast<kp::capture::TestFrameSource*>(source)->Deliver(frame);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        state.SetIterationTime(seconds);
        pictures.insert(camera->Picture().constBits());
    }
    state.counters["pictures"] = double(pictures.size());
    camera->StopCapture();
    kp::capture::SetFrameSourceFactory({});
    state.SetLabel("goal: within 1.5 x the yardstick");
}
BENCHMARK(BM_FrameToTheItemsPicture)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

