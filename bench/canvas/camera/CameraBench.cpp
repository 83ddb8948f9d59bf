// The document camera's frame path: the bytes of a 1600 x 1200 frame (24-bit,
// bottom-up, as a capture device hands them) read into the item's current
// frame and the repaint asked for (goal: under 5 ms), the item painted into
// a 1920 x 1080 slide picture with the frame stretched into its rectangle
// (goal: under 16 ms), and one text recognition of the generated frame
// under the default languages.
#include "bench/support/BenchApp.h"
#include "canvas/camera/KpVisualizer.h"
#include "helpers/ocr/KpOcrHelper.h"
#include "platform/capture/KpTestFrameSource.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QGuiApplication* app() { return kpbench::EnsureApp<QGuiApplication>(); }

QImage bottomUpFrame() {
    return kp::capture::TestFrameSource::GeneratedPicture(QSize(1600, 1200), 3).mirrored(false, true);
}

kp::capture::FrameBuffer bufferOf(const QImage& picture) {
    return {picture.constBits(), picture.sizeInBytes(), picture.width(), picture.height(), picture.bytesPerLine(),
            kp::capture::PixelLayout::Rgb24, true};
}

void BM_FrameHandedToTheItem(benchmark::State& state) {
    app();
    const QImage picture = bottomUpFrame();
    const kp::capture::FrameBuffer buffer = bufferOf(picture);
    kp::ComPtr<CKpVisualizer> camera = CKpVisualizer::create();
    camera->Initialization(100, 100, 800, 600);
    for (auto _ : state) camera->TakeFrame(kp::capture::FrameImage(buffer));
    state.SetLabel("goal: under 5 ms");
}
BENCHMARK(BM_FrameHandedToTheItem)->Unit(benchmark::kMillisecond);

void BM_FramePaintedIntoTheSlide(benchmark::State& state) {
    app();
    const QImage picture = bottomUpFrame();
    kp::ComPtr<CKpVisualizer> camera = CKpVisualizer::create();
    camera->Initialization(100, 100, float(state.range(0)), float(state.range(0)) * 0.75f);
    camera->TakeFrame(kp::capture::FrameImage(bufferOf(picture)));
    QImage slide(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&slide);
        painter.setRenderHint(QPainter::Antialiasing);
        static_cast<IKpPrimitiveItem*>(camera.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
    }
    state.SetLabel("goal: under 16 ms");
}
BENCHMARK(BM_FramePaintedIntoTheSlide)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_OneRecognition(benchmark::State& state) {
    app();
    const QImage frame = kp::capture::TestFrameSource::GeneratedPicture(QSize(1600, 1200), 3);
    kp::ocr::COcrHelper helper;
    for (auto _ : state) {
        std::shared_ptr<kp::ocr::Engine> engine;
        if (FAILED(helper.Start(QString::fromLatin1(kp::ocr::kDefaultLanguages), QString(), &engine, nullptr))) {
            state.SkipWithError("no language data");
            return;
        }
        benchmark::DoNotOptimize(engine->Recognize(frame));
    }
}
BENCHMARK(BM_OneRecognition)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
