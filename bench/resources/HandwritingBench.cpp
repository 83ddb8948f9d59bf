// Handwriting into a text box: the cost of a pen move early and late in a
// very long stroke (the tail fit keeps it flat), and the recognition engine
// reading one Chinese character and one long Latin line, and the
// recognition module's own cost over 200 waiting strokes.
#include "bench/support/BenchApp.h"
#include "bench/support/Reference.h"
#include "platform/scrivane/ScrivaneEngine.h"
#include "platform/win/KpClock.h"
#include "resources/text/KpHWRecogModule.h"
#include "resources/text/KpItemText.h"
#include "platform/scrivane/SyntheticInk.h"
#include "resources/text/KpHwInputStroke.h"

#include <benchmark/benchmark.h>

#include <QApplication>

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

namespace {

// Answers at once: one word a stroke.
class InstantEngine final : public scrivane::Engine {
public:
    int32_t Initialize() override { return 1; }
    int32_t Recognize(const std::vector<scrivane::Stroke>& strokes, std::vector<scrivane::Result>& results) override {
        for (int i = 0; i < int(strokes.size()); ++i) results.push_back({"w|$|v", i, i});
        return 1;
    }
    int32_t Reset() override { return 1; }
    int32_t IsAvailable() override { return 1; }
    int32_t GetEngineType() override { return 2; }
    int32_t SupportsMultipleCharacters() override { return 1; }
    void SetRecoMode(int32_t) override {}
    uint16_t GetRecoLanguage() override { return 0x409; }
    void SetRecoLanguage(uint16_t) override {}
    int32_t GetRecoMode() override { return 0; }
    uint32_t GetRecoRange() override { return 0xF; }
    int32_t GetCandidateCount() override { return 2; }
    void SetRecoRange(uint32_t) override {}
    void SetModelPath(int32_t, const char*) override {}
};

// One final pass over 200 waiting strokes of 20 points: stroke items, units
// and hiding the ink (arg 0), with the insertion into the box and the word
// alternatives (arg 1); the engine costs nothing.
void BM_PendingPass200(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    kp::win::ManualClock clock{1000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    InstantEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpItemText> box = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(0, 0, 4000, 60);
        kp::ComPtr<CHWRecogModueAtl> module = CHWRecogModueAtl::createWithEngine(&engine);
        module->SetTargetTextBox(box.get());
        for (int k = 0; k < 200; ++k) {
            const float x = float(k % 40) * 30.0f, y = float(k / 40) * 50.0f;
            module->PerformLButtonDown(0, x, y);
            for (int i = 1; i < 20; ++i) module->PerformDrag(0, x, y + float(i) * 2.0f);
            module->PerformLButtonUp(0, x, y + 40.0f);
        }
        clock.advanceMilliseconds(1000);
        // Arg 0: the module's own work alone, the box's text insertion left out.
        if (state.range(0) == 0) module->SetTargetTextBox(nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(module->RecognizePendingStrokes());
    }
}
BENCHMARK(BM_PendingPass200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The final pass of the module over a line of ten Chinese characters (一
// and 十 in turn, 60 pixels each) written with the pen, read by the built
// engine's zinnia model and written into the box (goal: under 500 ms).
void BM_ZinniaLine10(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    kp::win::ManualClock clock{1000ull * 1000000ull};
    kp::win::ScopedClock scoped{clock};
    scrivane::ScrivaneEngine engine;
    std::vector<scrivane::Stroke> line;
    for (int k = 0; k < 10; ++k)
        line = kptest::ink::Joined(line, k % 2 ? kptest::ink::ChineseTen(20.0f + 80.0f * k, 20, 60)
                                               : kptest::ink::ChineseOne(20.0f + 80.0f * k, 20, 60));
    int characters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpItemText> box = CKpItemText::create();
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(0, 0, 1000, 80);
        kp::ComPtr<CHWRecogModueAtl> module = CHWRecogModueAtl::createWithEngine(&engine);
        module->SetRecognitionLanguage(0x804);
        module->SetTargetTextBox(box.get());
        for (const scrivane::Stroke& s : line) {
            module->PerformLButtonDown(0, s.front().x, s.front().y);
            for (size_t i = 1; i + 1 < s.size(); ++i) {
                clock.advanceMilliseconds(5);
                module->PerformDrag(0, s[i].x, s[i].y);
            }
            module->PerformLButtonUp(0, s.back().x, s.back().y);
            clock.advanceMilliseconds(150);
        }
        clock.advanceMilliseconds(1000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(module->RecognizePendingStrokes());
        state.PauseTiming();
        characters = int(box->EditControl().GetText().size());
        state.ResumeTiming();
    }
    // What was read, so a run that recognised nothing shows.
    state.counters["characters"] = characters;
    kpbench::reference(state, "under 500 ms the line of ten characters");
}
BENCHMARK(BM_ZinniaLine10)->Unit(benchmark::kMillisecond);

} // namespace
