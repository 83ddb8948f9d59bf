// The item toolbars in the real standard frame over a picture placed with
// the picture tool: from the show-toolbar command on the selection until the
// picture bar stands under the picture (goal under 5 ms), and one step of
// its transparency slider down to the picture (goal under 2 ms, so a drag
// keeps up at 60 Hz).
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QApplication>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest/QTest>
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

namespace {

// The constructor does the whole setup, and each early return leaves ok false, so a caller must
// test ok before it uses the frame. Members are destroyed in reverse order: the frame goes first,
// then the dialogs it points to, then the folder with the picture file.
struct PictureFrame {
    QTemporaryDir dir;
    kptest::ScriptedFrameDialogs dialogs; // outlives the frame
    std::unique_ptr<kp::frame::CKpMFCMainFrame> frame;
    bool ok = false;
    PictureFrame() {
        kptest::ensureWidgetApp("bench_frame_window");
        const QString picture = dir.filePath(QStringLiteral("tree.png"));
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        image.save(picture);
        frame = std::make_unique<kp::frame::CKpMFCMainFrame>();
        if (!frame->create()) return;
        frame->window()->resize(1200, 800);
        frame->window()->show();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        // The lambda holds its own copy of the path, because the local string ends with the
        // constructor while the dialogs live on.
        dialogs.pictureFile = [picture] { return picture; };
        frame->setDialogs(&dialogs);
        frame->OnFrameCommand(37210);
        QWidget* canvas = frame->currentCanvasWidget();
        if (!canvas) return;
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        kp::ComPtr<IKpSlides> slides;
        kp::ComPtr<IKpSlide> slide;
        kp::ComPtr<IKpPrimitiveItems> items;
        ULONG count = 0;
        IKpPresentation* lesson = frame->currentPresentation();
        // The chain stops at the first failure, so no null pointer is followed. A count of exactly
        // 1 means that the click placed one item; 0 or 2 leaves ok false.
        ok = lesson && SUCCEEDED(lesson->get_Slides(slides.put())) && slides &&
             SUCCEEDED(slides->get_ActiveSlide(slide.put())) && slide && SUCCEEDED(slide->get_PrimitiveItems(items.put())) &&
             items && SUCCEEDED(items->get_Count(&count)) && count == 1;
    }
};

} // namespace

static void BM_ShowToolbarUntilThePictureBarStands(benchmark::State& state) {
    PictureFrame setup;
    if (!setup.ok) {
        state.SkipWithError("no picture placed (the picture server is missing?)");
        return;
    }
    for (auto _ : state) {
        // No events are processed between the command and the check, so the bar must be visible by
        // the time the command returns.
        setup.frame->OnFrameCommand(36837);
        QToolBar* bar = setup.frame->toolBar(kp::frame::kPictureToolBar);
        if (!bar || !bar->isVisible()) {
            state.SkipWithError("the picture bar did not show");
            break;
        }
        state.PauseTiming();
        // Hidden again outside the timing, so that the next pass starts without a visible bar
        // instead of finding the last one still up.
        bar->hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowToolbarUntilThePictureBarStands)->Unit(benchmark::kMicrosecond);

static void BM_TransparencySliderStep(benchmark::State& state) {
    PictureFrame setup;
    if (!setup.ok) {
        state.SkipWithError("no picture placed (the picture server is missing?)");
        return;
    }
    setup.frame->OnFrameCommand(36837);
    QToolBar* bar = setup.frame->toolBar(kp::frame::kPictureToolBar);
    auto* slider = bar ? bar->findChild<QSlider*>(QStringLiteral("Control37202")) : nullptr;
    if (!slider) {
        state.SkipWithError("the picture bar has no slider");
        return;
    }
    int value = 255;
    for (auto _ : state) {
        // Runs 254, 253 and so on down to 40, then jumps back to 255. Two passes in a row never
        // ask for the same value, which matters because a QSlider emits valueChanged only on a
        // change.
        value = value > 40 ? value - 1 : 255;
        slider->setValue(value);
    }
}
BENCHMARK(BM_TransparencySliderStep)->Unit(benchmark::kMicrosecond);
