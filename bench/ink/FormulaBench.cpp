// The handwritten formula: repainting a formula of 35 strokes from its kept
// picture (the goal is under a millisecond), and one reading of the 35
// strokes by the stand-in engine Formwell.so of the program folder (timed,
// no goal: it runs once per change of the strokes).
#include "ink/formula/KpFormulaItems.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "platform/formwell/Formwell.h"
#include "bench/ink/InkBenchKit.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using namespace kp::ink;

kp::ComPtr<CKpFormulaMath> formulaOf35() {
    kp::ComPtr<CKpFormulaMath> formula = CKpFormulaMath::create();
    IKpCreator* c = static_cast<IKpCreator*>(formula.get());
    c->CreateStart(40, 40, 1, 1, 1);
    c->CreateEnd(1240, 240, 2, 1, 1);
    for (int s = 0; s < 35; ++s) {
        kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
        formula->AddRecoStroke(static_cast<IKpStroke*>(stroke.get()));
        const float x = 60.0f + 33.0f * float(s);
        c->CreateStart(x, 80, 3, 1, 1);
        for (int k = 1; k < 20; ++k) c->CreateDrag(x + 10.0f * std::sin(k * 0.3f), 80.0f + 6.0f * float(k), 4, 1, 1);
        c->CreateEnd(x + 5, 200, 5, 1, 1);
    }
    return formula;
}

void BM_FormulaRepaintFromPicture(benchmark::State& state) {
    kp::ComPtr<CKpFormulaMath> formula = formulaOf35();
    static_cast<IKpPrimitiveItem*>(formula.get())->put_StateType(StateUnselect);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter first(&image);
        static_cast<IKpPrimitiveItem*>(formula.get())->PerformItemPaint(&first, 0, 0, 1280, 800);
    }
    if (formula->picture().isNull()) state.SkipWithError("no engine picture");
    for (auto _ : state) {
        QPainter painter(&image);
        static_cast<IKpPrimitiveItem*>(formula.get())->PerformItemPaint(&painter, 0, 0, 1280, 800);
    }
}
BENCHMARK(BM_FormulaRepaintFromPicture)->Unit(benchmark::kMicrosecond);

void BM_StandInReads35Strokes(benchmark::State& state) {
    kp::ComPtr<CKpFormulaMath> formula = formulaOf35();
    const std::vector<int32_t> points = FormulaPointArray(formula->strokes(), kMathEngineStrokes);
    kp::ComPtr<IDispatch> engine = kp::formwell::CreateEngine(false);
    if (!engine) {
        state.SkipWithError("no Formwell.so in the program folder");
        return;
    }
    kp::formwell::Init(engine.get(), QStringLiteral("Intelligence"));
    for (auto _ : state) {
        QImage picture(1200, 200, QImage::Format_ARGB32);
        picture.fill(0xFF000000u);
        benchmark::DoNotOptimize(kp::formwell::Recognize(engine.get(), false, points, &picture));
    }
}
BENCHMARK(BM_StandInReads35Strokes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The benchmarks live beside, not in, the program folder.
    kp::formwell::SetLibraryPathForTests(QStringLiteral(KP_FORMWELL_PATH));
    return inkbench::RunOffscreen(argc, argv);
}
