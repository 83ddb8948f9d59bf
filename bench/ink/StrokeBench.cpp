// Costs of the strokes server: adding one point to a stroke being drawn at
// point 100 and at point 10,000 (incremental and whole-path mode, with the
// repaint a pen asks for), the self-crossing analysis of a long filled
// stroke, and painting many finished strokes into a full-screen picture.
#include "ink/strokes/KpFillAreaSingleStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "bench/ink/InkBenchKit.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using inkbench::QuietPainter;
using inkbench::tracePoint;

kp::ComPtr<CKpSmoothStroke> strokeUpTo(int points, bool wholePath, QuietPainter* painter) {
    kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
    if (wholePath) s->SetDrawColorTransparency(200);
    static_cast<IKpPrimitiveItem*>(s.get())->put_DefaultCreatingPainter(painter);
    IKpCreator* c = static_cast<IKpCreator*>(s.get());
    const QPointF p0 = tracePoint(0);
    c->CreateStart(float(p0.x()), float(p0.y()), 0, 0.5f, 1);
    for (int i = 1; i < points; ++i) {
        const QPointF p = tracePoint(i);
        c->CreateDrag(float(p.x()), float(p.y()), uint64_t(i), 0.5f, 1);
    }
    return s;
}

// Time per added point at point N (range 0), incremental (range 1 = 0) or
// whole-path mode (1), measured over the next 50 points.
void BM_AddStrokePointAt(benchmark::State& state) {
    const int at = int(state.range(0));
    const bool wholePath = state.range(1) != 0;
    constexpr int kBatch = 50;
    kp::ComPtr<QuietPainter> painter = QuietPainter::create();
    for (auto _ : state) {
        kp::ComPtr<CKpSmoothStroke> s = strokeUpTo(at, wholePath, painter.get());
        IKpCreator* c = static_cast<IKpCreator*>(s.get());
        const auto start = std::chrono::steady_clock::now();
        for (int i = at; i < at + kBatch; ++i) {
            const QPointF p = tracePoint(i);
            c->CreateDrag(float(p.x()), float(p.y()), uint64_t(i), 0.5f, 1);
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count() / kBatch);
    }
    state.SetLabel(wholePath ? "whole-path" : "incremental");
}
BENCHMARK(BM_AddStrokePointAt)
    ->ArgsProduct({{100, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

// A 2,000-point scribble that crosses itself many times.
std::vector<KpInkPoint> scribble(int n) {
    std::vector<KpInkPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.05;
        pts.emplace_back(float(960 + 400 * std::sin(t * 1.3) + 2 * i * 0.1),
                         float(540 + 300 * std::sin(t * 2.1 + 0.5)), i, 0.5f);
    }
    return pts;
}

void BM_SelfCrossings2000(benchmark::State& state) {
    const std::vector<KpInkPoint> pts = scribble(2000);
    size_t areas = 0;
    for (auto _ : state) {
        KpFillAreaSingleStroke fill(pts, QTransform());
        areas = fill.areas().size();
        benchmark::DoNotOptimize(areas);
    }
    state.counters["areas"] = double(areas);
}
BENCHMARK(BM_SelfCrossings2000)->Unit(benchmark::kMillisecond);

// The crossing search alone, with the cell grid (0) and comparing every
// earlier segment (1).
void BM_CrossingSearch2000(benchmark::State& state) {
    std::vector<QPoint> outline;
    for (const KpInkPoint& p : scribble(2000)) outline.emplace_back(int(p.x), int(p.y));
    for (auto _ : state) benchmark::DoNotOptimize(KpFillAreaSingleStroke::FindCrossings(outline, state.range(0) != 0));
}
BENCHMARK(BM_CrossingSearch2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 finished strokes of 100 points each painted into 1920 x 1080.
void BM_Paint10000Strokes(benchmark::State& state) {
    std::vector<kp::ComPtr<CKpSmoothStroke>> strokes;
    strokes.reserve(10000);
    for (int k = 0; k < 10000; ++k) {
        kp::ComPtr<CKpSmoothStroke> s = CKpSmoothStroke::create();
        s->SetDrawColor(0xFF000000u | uint32_t(k * 2654435761u & 0xFFFFFF));
        s->SetWidth(2 + float(k % 5));
        IKpCreator* c = static_cast<IKpCreator*>(s.get());
        const float ox = float(k % 100) * 19, oy = float(k / 100) * 10.5f;
        for (int i = 0; i < 100; ++i) {
            const float x = ox + i * 0.4f, y = oy + 8 * std::sin(i * 0.2f + k);
            if (i == 0) c->CreateStart(x, y, 0, 0.5f, 0);
            else if (i == 99) c->CreateEnd(x, y, uint64_t(i), 0.5f, 0);
            else c->CreateDrag(x, y, uint64_t(i), 0.5f, 0);
        }
        strokes.push_back(std::move(s));
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (auto& s : strokes) static_cast<IKpPrimitiveItem*>(s.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_Paint10000Strokes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
