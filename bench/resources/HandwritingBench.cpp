// Handwriting into a text box: the cost of a pen move early and late in a
// very long stroke (the tail fit keeps it flat), and the recognition engine
// reading one Chinese character and one long Latin line.
#include "platform/scrivane/ScrivaneEngine.h"
#include "platform/scrivane/SyntheticInk.h"
#include "resources/text/KpHwInputStroke.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A wavy pen path, one pixel a point.
TevInputPoint wave(int i) { return TevInputPoint(float(i) * 0.9f, 300.0f + 40.0f * std::sin(float(i) / 25.0f), i); }

// The pen moves number `from` .. from + 999 of a 20,000-point stroke.
void BM_AddPointAt(benchmark::State& state) {
    const int from = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TevInputStroke stroke;
        stroke.PenDown(0, wave(0));
        for (int i = 1; i < from; ++i) stroke.PenMove(0, {}, wave(i));
        state.ResumeTiming();
        for (int i = from; i < from + 1000; ++i) stroke.PenMove(0, {}, wave(i));
        benchmark::DoNotOptimize(stroke.TailControls().size());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddPointAt)->Arg(1)->Arg(19000)->Unit(benchmark::kMillisecond);

void BM_ZinniaCharacter(benchmark::State& state) {
    scrivane::ScrivaneEngine engine;
    engine.SetRecoLanguage(0x804);
    const auto ink = kptest::ink::ChineseTen(0, 0, 120);
    for (auto _ : state) {
        std::vector<scrivane::Result> results;
        engine.Recognize(ink, results);
        benchmark::DoNotOptimize(results.size());
    }
}
BENCHMARK(BM_ZinniaCharacter)->Unit(benchmark::kMillisecond);

// A line of block capitals about 1280 pixels wide and 100 high (letters 90
// high and the pen).
void BM_TesseractLine(benchmark::State& state) {
    scrivane::ScrivaneEngine engine;
    engine.SetRecoLanguage(0x409);
    const auto ink = kptest::ink::BlockWord("THE CAT HAT TEA", 0, 0, 90);
    std::vector<scrivane::Result> warm;
    engine.Recognize(ink, warm);  // the model loads once
    for (auto _ : state) {
        std::vector<scrivane::Result> results;
        engine.Recognize(ink, results);
        benchmark::DoNotOptimize(results.size());
    }
}
BENCHMARK(BM_TesseractLine)->Unit(benchmark::kMillisecond);

} // namespace
