// Pointer input through the module list: four board pens moving at 200 Hz
// (cost per point of routing and the drawing core, with 0 and 500 items on
// the slide), and a selection dragging 500 items.
#include "renderproperty/KpRenderProperty.h"
#include "tests/canvas/input/InputTestKit.h"

#include <benchmark/benchmark.h>

namespace {

HRESULT renderPropertyInProcess(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> p = CKpRenderProperty::create();
    *out = p ? static_cast<IKpRenderProperty*>(p.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// A pen tool that does nothing with its points, so only routing and the core are measured.
HRESULT quietLoader(const QString& name, IKpModule** out) {
    *out = nullptr;
    if (name != QLatin1String("Inkrill.KpModuleBrush")) return E_FAIL;
    return kptest::makeModule<kptest::CKpRecordingModule<2>>(out) == S_OK ? S_OK : E_FAIL;
}

struct BenchFixture : DocumentFixture {
    kp::ComPtr<CKpModules> modules;
    BenchFixture(int items) {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < items; ++i) addProbe(float(i % 40) * 20, float(i / 40) * 20);
        modules = CKpModules::CreateFor(presentation.get(), &quietLoader, &renderPropertyInProcess);
        modules->ProcessSwitchModule(2, 0, KpVariant(), 0);
    }
    ~BenchFixture() {
        presentation->SetModules(nullptr);
        modules->finalRelease();
    }
};

// One iteration = one move message of one of four pens; a stroke is one
// second at 200 Hz, after which every pen lifts and goes down again.
void BM_FourPensMovePerPoint(benchmark::State& state) {
    BenchFixture f(int(state.range(0)));
    QStringList moves;
    for (int step = 0; step < 200; ++step)
        for (int pen = 1; pen <= 4; ++pen)
            moves << kptest::boardText(pen, 100 * pen + step, 50 + step % 30);
    auto down = [&] {
        for (int pen = 1; pen <= 4; ++pen) f.modules->MessageRouting(CKpModules::BoardDown, kptest::boardText(pen, 100 * pen, 50));
    };
    auto up = [&] {
        for (int pen = 1; pen <= 4; ++pen) f.modules->MessageRouting(CKpModules::BoardUp, kptest::boardText(pen, 100 * pen, 50));
    };
    down();
    qsizetype i = 0;
    double calls = 0;
    for (auto _ : state) {
        f.modules->MessageRouting(CKpModules::BoardMove, moves[i]);
        if (++i == moves.size()) {
            state.PauseTiming();
            up();
            calls += double(kptest::moduleLog().size());
            kptest::moduleLog().clear();
            down();
            i = 0;
            state.ResumeTiming();
        }
    }
    up();
    calls += double(kptest::moduleLog().size());
    kptest::moduleLog().clear();
    // About one module call per point shows the points reach the pens' tools.
    state.counters["module_calls_per_point"] = calls / double(state.iterations());
}
BENCHMARK(BM_FourPensMovePerPoint)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

// One iteration = one pen move of a selection holding 500 items.
void BM_SelectionDrag500Items(benchmark::State& state) {
    BenchFixture f(500);
    CKpSelection& selection = *f.modules->pen(0)->selection;
    for (IKpPrimitiveItem* item : f.slides()->activeSlide()->itemList()->items(CKpPrimitiveItems::List::Shown))
        selection.AddPrimitiveItem(VARIANT_TRUE, item, 0);
    selection.PressItem(5, 5);
    float x = 5;
    for (auto _ : state) {
        x += 1;
        selection.PenMove(x, 5);
    }
    selection.Revert(x, 5);
}
BENCHMARK(BM_SelectionDrag500Items)->Unit(benchmark::kMicrosecond);

} // namespace
