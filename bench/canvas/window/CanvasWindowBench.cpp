// From a mouse move on the canvas to the stroke's pixels: the move is routed
// to the pen, the strip it dirtied is repainted (and only that strip), with
// 10 and with 10,000 strokes already on the slide. The two should cost about
// the same: the repaint touches only the strokes under the strip.
#include "ink/strokes/KpInkModules.h"
#include "canvas/window/ThumbnailBoard.h"
#include "renderproperty/KpRenderProperty.h"
#include "tests/canvas/window/CanvasTestKit.h"

#include <QPointingDevice>

#include <benchmark/benchmark.h>

namespace {

HRESULT renderPropertyInProcess(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> p = CKpRenderProperty::create();
    *out = p ? static_cast<IKpRenderProperty*>(p.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// A canvas control whose presentation makes the strokes server's smooth
// strokes in process.
struct BenchControl {
    kp::ComPtr<CATLCanvasWindow> control;
    kp::ComPtr<CKpModuleSmooth> ink = CKpModuleSmooth::create();
    BenchControl() {
        kptest::widgetApp();
        CKpSlide::SetScreenSize(1024, 768);
        control = CATLCanvasWindow::create();
        presentation()->AddItemBuilder(static_cast<IKpItemBuilder*>(ink.get()));
    }
    CKpPresentation* presentation() const { return control->presentation(); }
    // A stroke from (x, y) through `points` points `step` apart on the active slide.
    void addStroke(float x, float y, int points, float step, float wave) {
        kp::ComPtr<IKpPrimitiveItem> stroke;
        presentation()->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put());
        auto creator = kp::query<IKpCreator>(stroke.get());
        creator->CreateStart(x, y, 0, 0.5f, 0);
        for (int k = 1; k < points; ++k) creator->CreateDrag(x + k * step, y + (k % 3) * wave, k, 0.5f, 0);
        creator->CreateEnd(x + points * step, y, points, 0.5f, 0);
        presentation()->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, stroke.get(), 0);
    }
};

void BM_MouseMoveToPixels(benchmark::State& state) {
    BenchControl bench;
    bench.presentation()->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    bench.control->UseModules(&kptest::loadCanvasModule, &renderPropertyInProcess);
    // Short strokes spread over the whole page, in rows.
    const int strokes = int(state.range(0));
    for (int i = 0; i < strokes; ++i) bench.addStroke(float((i * 37) % 1000), float((i * 53) % 740), 6, 4, 4);
    CKpCanvasWidget* canvas = bench.control->canvas();
    canvas->resize(1024, 768);
    canvas->show();
    QCoreApplication::processEvents();
    QTest::mousePress(canvas, Qt::LeftButton, {}, {100, 100});
    QCoreApplication::processEvents();
    int x = 100;
    for (auto _ : state) {
        x = x >= 900 ? 100 : x + 3;
        QTest::mouseMove(canvas, {x, 100 + (x % 7)});
        // What the event loop would deliver now, the dirtied strip's paint
        // among it (nothing may pile up in the queue between moves).
        QCoreApplication::sendPostedEvents();
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {x, 100});
    state.counters["strokes"] = strokes;
    delete canvas;
}
BENCHMARK(BM_MouseMoveToPixels)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The thumbnail board with 200 slides, each holding a few strokes: one whole
// repaint of a board that shows every slide (a wide pane).
void BM_ThumbnailBoardRepaint200(benchmark::State& state) {
    BenchControl bench;
    CKpPresentation* presentation = bench.presentation();
    for (int s = 0; s < 200; ++s) {
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        presentation->slides()->SlideChangeShow(s, nullptr);
        for (int i = 0; i < 3; ++i) bench.addStroke(100, 100 + i * 200.0f, 20, 40, 30);
    }
    CThumbnailBoard board;
    board.resize(170 * 10, 132 * 20 + 20);  // 10 columns x 20 rows: all 200 shown
    board.setPresentation(presentation);
    board.show();
    QCoreApplication::processEvents();
    for (auto _ : state) board.repaint();
    state.counters["slides"] = 200;
}
BENCHMARK(BM_ThumbnailBoardRepaint200)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One step of a two-finger zoom on a stroke, from the touch event to the
// repainted pixels, with 10 and with 10,000 strokes elsewhere on the slide:
// the step repaints only what the zoomed stroke sweeps, so both should cost
// about the same.
void BM_PinchStepToPixels(benchmark::State& state) {
    BenchControl bench;
    bench.presentation()->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    bench.control->UseModules(&kptest::loadCanvasModule, &renderPropertyInProcess);
    const int strokes = int(state.range(0));
    for (int i = 0; i < strokes; ++i) bench.addStroke(float((i * 37) % 1000), float(300 + (i * 53) % 440), 6, 4, 4);
    bench.addStroke(450, 150, 20, 5, 3); // the one under the fingers, on top
    CKpCanvasWidget* canvas = bench.control->canvas();
    canvas->resize(1024, 768);
    canvas->show();
    QCoreApplication::processEvents();
    static QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(canvas, screen).press(0, {480, 150}).press(1, {520, 150});
    // Spread and close again by a pixel a step: the stroke stays about its size.
    int spread = 20, direction = 1;
    for (auto _ : state) {
        if (spread >= 40 || spread <= 16) direction = -direction;
        spread += direction;
        QTest::touchEvent(canvas, screen).move(0, {500 - spread, 150}).move(1, {500 + spread, 150});
        QCoreApplication::sendPostedEvents();
    }
    QTest::touchEvent(canvas, screen).release(0, {500 - spread, 150}).release(1, {500 + spread, 150});
    state.counters["strokes"] = strokes;
    delete canvas;
}
BENCHMARK(BM_PinchStepToPixels)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
