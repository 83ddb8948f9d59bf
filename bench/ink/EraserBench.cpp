// Pixel erasing: rebuilding a stroke's clip region from many applied
// erasures, and the cost of one pixel-eraser move and of its pen-up pick
// over a slide of many strokes (the move touches no stroke; the pick
// rejects strokes outside the eraser by their bounds).
#include "bench/ink/InkBenchKit.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "ink/strokes/KpStrokeDelete.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpPickOperation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

IKpCreator* creatorOf(auto* s) { return static_cast<IKpCreator*>(s); }

kp::ComPtr<CKpSmoothStroke> line(float x, float y, float length) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    s->SetWidth(6.0f);
    creatorOf(s.get())->CreateStart(x, y, 0, 0.5f, 0);
    for (int i = 1; i < 10; ++i) creatorOf(s.get())->CreateDrag(x + length * i / 10, y + (i % 2), uint64_t(i), 0.5f, 0);
    creatorOf(s.get())->CreateEnd(x + length, y, 10, 0.5f, 0);
    return s;
}

kp::ComPtr<CKpStrokeDeletePixel> eraser(float x, float y) {
    kp::ComPtr<CKpStrokeDeletePixel> e = CKpStrokeDeletePixel::create();
    e->SetWidth(20.0f);
    creatorOf(e.get())->CreateStart(x, y - 30, 0, 0.5f, 0);
    for (int i = 1; i < 12; ++i) creatorOf(e.get())->CreateDrag(x + (i % 3), y - 30 + 5.0f * i, uint64_t(i), 0.5f, 0);
    creatorOf(e.get())->CreateEnd(x, y + 30, 12, 0.5f, 0);
    return e;
}

void BM_RebuildClipRegion(benchmark::State& state) {
    const int erasures = int(state.range(0));
    kp::ComPtr<CKpSmoothStroke> stroke = line(0, 100, 2000);
    std::vector<kp::ComPtr<CKpStrokeDeletePixel>> erasers;
    kp::ComPtr<IKpPixelDelete> f = kp::query<IKpPixelDelete>(static_cast<IKpPrimitiveItem*>(stroke.get()));
    for (int i = 0; i < erasures; ++i) {
        erasers.push_back(eraser(5.0f + 9.5f * i, 100));
        f->PixelDelete(static_cast<IKpPrimitiveItem*>(erasers.back().get()));
    }
    for (auto _ : state) {
        f->RebuildClipRegion();
        benchmark::DoNotOptimize(stroke->m_clipRegion.get());
    }
}
BENCHMARK(BM_RebuildClipRegion)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// One eraser move (one point added to the trail) beside a slide of N strokes.
void BM_EraserMove(benchmark::State& state) {
    const int strokes = int(state.range(0));
    std::vector<kp::ComPtr<CKpSmoothStroke>> slide;
    for (int i = 0; i < strokes; ++i) slide.push_back(line(float(i % 40) * 45, float(i / 40) * 40, 40));
    kp::ComPtr<inkbench::QuietPainter> quiet = inkbench::QuietPainter::create();
    for (auto _ : state) {
        state.PauseTiming();
        kp::ComPtr<CKpStrokeDeletePixel> e = CKpStrokeDeletePixel::create();
        e->SetWidth(20.0f);
        e->put_DefaultCreatingPainter(quiet.get());
        creatorOf(e.get())->CreateStart(100, 100, 0, 0.5f, 1);
        for (int i = 1; i < 50; ++i) creatorOf(e.get())->CreateDrag(100 + 2.0f * i, 100, uint64_t(i), 0.5f, 1);
        state.ResumeTiming();
        creatorOf(e.get())->CreateDrag(200, 101, 60, 0.5f, 1);
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_EraserMove)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The pen-up pick: every stroke of the slide asked with the eraser's area.
void BM_EraserPick(benchmark::State& state) {
    const int strokes = int(state.range(0));
    std::vector<kp::ComPtr<CKpSmoothStroke>> slide;
    for (int i = 0; i < strokes; ++i) slide.push_back(line(float(i % 40) * 45, float(i / 40) * 40, 40));
    kp::ComPtr<CKpStrokeDeletePixel> e = eraser(100, 100);
    const QPainterPath area = e->CutArea();
    for (auto _ : state) {
        int picked = 0;
        for (const auto& s : slide) {
            VARIANT_BOOL hit = VARIANT_FALSE;
            static_cast<IKpPickOperation*>(s.get())->PickByRegion(&area, &hit);
            picked += hit == VARIANT_TRUE;
        }
        benchmark::DoNotOptimize(picked);
    }
    state.counters["strokes"] = strokes;
}
BENCHMARK(BM_EraserPick)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return inkbench::RunOffscreen(argc, argv); }
