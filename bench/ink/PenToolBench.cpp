// The cost of one pen event through a pen tool into its stroke, inside a
// real presentation and module list: drags at point 100 and at point 5,000
// of a stroke being drawn (goal: under 50 us a point, and flat with the
// stroke's length), and whole strokes of 500 and 5,000 points stored on the
// slide at pen-up.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpModules.h"
#include "ink/strokes/KpInkModules.h"
#include "renderproperty/KpRenderProperty.h"

#include "bench/support/OffscreenMain.h"
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

namespace {

template <class M>
HRESULT serve(IKpModule** out) {
    kp::ComPtr<M> m = M::create();
    *out = m ? static_cast<IKpModule*>(m.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

HRESULT loadTools(const QString& name, IKpModule** out) {
    *out = nullptr;
    if (name == QLatin1String("Inkrill.KpModuleSmooth")) return serve<CKpModuleSmooth>(out);
    if (name == QLatin1String("Inkrill.KpModuleFluorescent")) return serve<CKpModuleFluorescent>(out);
    return E_FAIL;
}

HRESULT makeLook(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> look = CKpRenderProperty::create();
    *out = look ? static_cast<IKpRenderProperty*>(look.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// A presentation with one slide and a module list whose pens' looks are
// the render property class linked in.
struct Board {
    kp::ComPtr<CKpPresentation> presentation = CKpPresentation::create();
    kp::ComPtr<CKpModules> modules;
    IKpModule* pen = nullptr;

    explicit Board(ULONG tool) {
        presentation->slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        modules = CKpModules::CreateFor(presentation.get(), &loadTools, &makeLook);
        modules->ProcessSwitchModule(tool, 0, KpVariant(), 0);
        pen = modules->pen(0)->module.get();
    }
    ~Board() {
        presentation->SetModules(nullptr);
        modules->finalRelease();
        presentation->finalRelease();
    }
};

// Handwriting-like samples about 2 units apart.
void at(int i, float* x, float* y) {
    const double t = i * 0.02;
    *x = float(20 + i * 0.19);
    *y = float(500 + 120 * std::sin(t) + 6 * std::sin(i * 0.7));
}

// 100 drags timed after `start` points are drawn.
void BM_PenDragAt(benchmark::State& state, ULONG tool) {
    const int start = int(state.range(0));
    Board board(tool);
    float x = 0, y = 0;
    for (auto _ : state) {
        state.PauseTiming();
        at(0, &x, &y);
        board.pen->PerformLButtonDown(0, x, y, 0, 0.5f);
        for (int i = 1; i < start; ++i) {
            at(i, &x, &y);
            board.pen->PerformDrag(0, x, y, ULONG(i), 0.5f);
        }
        state.ResumeTiming();
        for (int i = start; i < start + 100; ++i) {
            at(i, &x, &y);
            board.pen->PerformDrag(0, x, y, ULONG(i), 0.5f);
        }
        state.PauseTiming();
        board.pen->Revert(0, x, y, ULONG(start + 100), 0.5f, KpVariant());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// A whole stroke, down to up, stored on the slide (and undone, off the clock).
void BM_PenStroke(benchmark::State& state) {
    const int points = int(state.range(0));
    Board board(1);
    float x = 0, y = 0;
    for (auto _ : state) {
        at(0, &x, &y);
        board.pen->PerformLButtonDown(0, x, y, 0, 0.5f);
        for (int i = 1; i + 1 < points; ++i) {
            at(i, &x, &y);
            board.pen->PerformDrag(0, x, y, ULONG(i), 0.5f);
        }
        at(points - 1, &x, &y);
        board.pen->PerformLButtonUp(0, x, y, ULONG(points), 0.5f);
        state.PauseTiming();
        board.presentation->UndoCommand();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_SmoothDragAt(benchmark::State& state) { BM_PenDragAt(state, 1); }
void BM_HighlighterDragAt(benchmark::State& state) { BM_PenDragAt(state, 5); }

BENCHMARK(BM_SmoothDragAt)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlighterDragAt)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PenStroke)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen(argc, argv); }
