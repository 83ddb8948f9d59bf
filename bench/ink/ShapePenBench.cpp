// The shape pen from pen-up to the figure on screen: a 2,000-point rectangle
// drawn with the mouse, its pen-up, the recognition that runs when the delay
// ends (the delay itself is off the clock), the figure placed on the slide
// and the canvas repainted through the slide's cache at 1280 x 800 (goal:
// within one frame, 16 ms).
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/input/KpModules.h"
#include "ink/strokes/KpInkModules.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "renderproperty/KpRenderProperty.h"

#include "bench/support/OffscreenMain.h"
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

HRESULT loadTools(const QString& name, IKpModule** out) {
    *out = nullptr;
    if (name != QLatin1String("Inkrill.KpModuleSketchRecognition")) return E_FAIL;
    kp::ComPtr<CKpModuleSketchRecognition> m = CKpModuleSketchRecognition::create();
    *out = m ? static_cast<IKpModule*>(m.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

HRESULT makeLook(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> look = CKpRenderProperty::create();
    *out = look ? static_cast<IKpRenderProperty*>(look.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// Stands in for a maths figure: the recognised corners as one stroke on the
// slide, so that the figure's own drawing is part of the measure.
HRESULT outlineFigure(IKpPrimitiveItems* items, const KpShapeFigure& f, IKpRenderProperty*, IKpPrimitiveItem** item) {
    if (f.args.size() < 4) return E_FAIL;
    kp::ComPtr<CKpSmoothStroke> outline = CKpSmoothStroke::create();
    if (!outline) return E_OUTOFMEMORY;
    auto* creator = static_cast<IKpCreator*>(outline.get());
    const float x = f.args[0], y = f.args[1], w = f.args[2], h = f.args[3];
    creator->CreateStart(x, y, 0, 0.5f, 1);
    creator->CreateDrag(x + w, y, 1, 0.5f, 1);
    creator->CreateDrag(x + w, y + h, 2, 0.5f, 1);
    creator->CreateDrag(x, y + h, 3, 0.5f, 1);
    creator->CreateEnd(x, y, 4, 0.5f, 1);
    auto* made = static_cast<IKpPrimitiveItem*>(outline.get());
    items->AddPrimitiveItem(-1, made, 1);
    *item = outline.detach();
    return S_OK;
}

// A rectangle of 2,000 samples, 500 along each side.
QPointF sample(int i) {
    const double t = (i % 500) / 500.0;
    switch (i / 500) {
    case 0: return {200 + 600 * t, 200};
    case 1: return {800, 200 + 400 * t};
    case 2: return {800 - 600 * t, 600};
    default: return {200, 600 - 400 * t};
    }
}

void shapePenUpToFigure(benchmark::State& state, bool paint) {
    CKpModuleSketchRecognition::SetFigureBuilder(&outlineFigure);
    CKpSlide::SetScreenSize(1280, 800);
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<CKpModules> modules = CKpModules::CreateFor(presentation.get(), &loadTools, &makeLook);
    modules->ProcessSwitchModule(15, 0, KpVariant(), 0);
    auto* pen = dynamic_cast<CKpModuleSketchRecognition*>(modules->pen(0)->module.get());
    if (!pen) {
        state.SkipWithError("the shape pen did not load");
        return;
    }
    // The canvas's window: the slide's cache is built by a first paint, and
    // each repaint afterwards draws what the figure's placing made dirty.
    CKpSlide* slide = presentation->slides()->activeSlide();
    slide->cache().SetClientSize(QSize(1280, 800));
    QImage screen(1280, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&screen);
        slide->cache().Draw(&painter, QRectF(0, 0, 1280, 800));
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointF p = sample(0);
        pen->PerformLButtonDown(0, float(p.x()), float(p.y()), 0, 0.5f);
        for (int i = 1; i < 1999; ++i) {
            p = sample(i);
            pen->PerformDrag(0, float(p.x()), float(p.y()), ULONG(i), 0.5f);
        }
        p = sample(1999);
        state.ResumeTiming();
        pen->PerformLButtonUp(0, float(p.x()), float(p.y()), 1999, 0.5f);
        pen->RecognizePending();
        if (paint) {
            QPainter painter(&screen);
            slide->cache().Draw(&painter, QRectF(0, 0, 1280, 800));
        }
        benchmark::DoNotOptimize(screen.constBits());
        // The next stroke starts on an empty page again (an undo would put
        // the drawn stroke back beside the figure's).
        state.PauseTiming();
        slide->SlideClearUp();
        state.ResumeTiming();
    }
    presentation->SetModules(nullptr);
    modules->finalRelease();
    presentation->finalRelease();
    CKpModuleSketchRecognition::SetFigureBuilder({});
}

void BM_ShapePenUpToFigure(benchmark::State& state) { shapePenUpToFigure(state, true); }
// The same without painting: what the pen-up and the recognition take alone.
void BM_ShapePenUpToFigureUnpainted(benchmark::State& state) { shapePenUpToFigure(state, false); }

BENCHMARK(BM_ShapePenUpToFigure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapePenUpToFigureUnpainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen(argc, argv); }
