// From a mouse move on the canvas to the stroke's pixels: the move is routed
// to the pen, the strip it dirtied is repainted (and only that strip), with
// 10 and with 10,000 strokes already on the slide. The two should cost about
// the same: the repaint touches only the strokes under the strip.
#include "ink/strokes/KpInkModules.h"
#include "canvas/window/ThumbnailBoard.h"
#include "renderproperty/KpRenderProperty.h"
#include "tests/canvas/window/CanvasTestKit.h"

#include <benchmark/benchmark.h>

namespace {

HRESULT renderPropertyInProcess(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> p = CKpRenderProperty::create();
    *out = p ? static_cast<IKpRenderProperty*>(p.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

void BM_MouseMoveToPixels(benchmark::State& state) {
    kptest::widgetApp();
    CKpSlide::SetScreenSize(1024, 768);
    kp::ComPtr<CATLCanvasWindow> control = CATLCanvasWindow::create();
    kp::ComPtr<CKpModuleSmooth> ink = CKpModuleSmooth::create();
    CKpPresentation* presentation = control->presentation();
    presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(ink.get()));
    presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    control->UseModules(&kptest::loadCanvasModule, &renderPropertyInProcess);
    // Short strokes spread over the whole page, in rows.
    CKpPrimitiveItems* items = presentation->slides()->activeSlide()->itemList();
    const int strokes = int(state.range(0));
    for (int i = 0; i < strokes; ++i) {
        kp::ComPtr<IKpPrimitiveItem> stroke;
        presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put());
        auto creator = kp::query<IKpCreator>(stroke.get());
        const float x = float((i * 37) % 1000), y = float((i * 53) % 740);
        creator->CreateStart(x, y, 0, 0.5f, 0);
        for (int k = 1; k < 6; ++k) creator->CreateDrag(x + k * 4.0f, y + (k % 2) * 4.0f, k, 0.5f, 0);
        creator->CreateEnd(x + 24, y, 6, 0.5f, 0);
        items->AddPrimitiveItem(-1, stroke.get(), 0);
    }
    CKpCanvasWidget* canvas = control->canvas();
    canvas->resize(1024, 768);
    canvas->show();
    QCoreApplication::processEvents();
    QTest::mousePress(canvas, Qt::LeftButton, {}, {100, 100});
    QCoreApplication::processEvents();
    int x = 100;
    for (auto _ : state) {
        x = x >= 900 ? 100 : x + 3;
        QTest::mouseMove(canvas, {x, 100 + (x % 7)});
        QCoreApplication::sendPostedEvents(canvas, QEvent::UpdateRequest);  // the dirtied strip painted now
        QCoreApplication::sendPostedEvents(canvas->window(), QEvent::UpdateRequest);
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
    kptest::widgetApp();
    CKpSlide::SetScreenSize(1024, 768);
    kp::ComPtr<CATLCanvasWindow> control = CATLCanvasWindow::create();
    kp::ComPtr<CKpModuleSmooth> ink = CKpModuleSmooth::create();
    CKpPresentation* presentation = control->presentation();
    presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(ink.get()));
    for (int s = 0; s < 200; ++s) {
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        presentation->slides()->SlideChangeShow(s, nullptr);
        for (int i = 0; i < 3; ++i) {
            kp::ComPtr<IKpPrimitiveItem> stroke;
            presentation->CreateItemByName(QStringLiteral("KpSmoothStroke"), stroke.put());
            auto creator = kp::query<IKpCreator>(stroke.get());
            creator->CreateStart(100, 100 + i * 200, 0, 0.5f, 0);
            for (int k = 1; k < 20; ++k) creator->CreateDrag(100 + k * 40.0f, 100 + i * 200 + (k % 3) * 30.0f, k, 0.5f, 0);
            creator->CreateEnd(900, 100 + i * 200, 20, 0.5f, 0);
            presentation->slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, stroke.get(), 0);
        }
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
