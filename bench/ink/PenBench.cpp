// Costs of the pen family: painting a 5,000-sample disc chain into a
// full-screen picture, and the time to add one point to each stroke kind
// while it is drawn, at point 100 and at point 10,000 (the cost must not
// grow with the stroke's length).
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpLaserStroke.h"
#include "ink/strokes/KpStrokeTexture.h"
#include "bench/ink/InkBenchKit.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace {

using inkbench::QuietPainter;
using inkbench::tracePoint;
float tracePressure(int i) { return 0.5f + 0.4f * float(std::sin(i * 0.05)); }

void BM_PaintDiscChain5000(benchmark::State& state) {
    kp::ComPtr<CKpBrushStroke> s = CKpBrushStroke::create();
    s->SetWidth(6.0f);
    for (int i = 0; i < 5000; ++i) {
        const QPointF p = tracePoint(i);
        s->m_smoothPoints.emplace_back(float(std::fmod(p.x(), 1900.0)), float(p.y()), i, tracePressure(i));
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        static_cast<IKpPrimitiveItem*>(s.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
    }
    state.SetLabel("5,000 samples, width 6, anti-aliased");
}
BENCHMARK(BM_PaintDiscChain5000)->Unit(benchmark::kMillisecond);

template <class S>
kp::ComPtr<S> strokeUpTo(int points, QuietPainter* painter) {
    kp::ComPtr<S> s = S::create();
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(s.get());
    item->put_DefaultCreatingPainter(painter);  // the speed stroke replaces its own
    if constexpr (std::is_same_v<S, CKpCombineStroke>) s->SetNib(kp::ink::DefaultCombineNib());
    if constexpr (std::is_same_v<S, CKpLaserStroke> || std::is_same_v<S, CKpFluorescentStroke>)
        s->SetDrawColorTransparency(200);
    IKpCreator* c = static_cast<IKpCreator*>(s.get());
    const QPointF p0 = tracePoint(0);
    c->CreateStart(float(p0.x()), float(p0.y()), 0, 0.5f, 1);
    for (int i = 1; i < points; ++i) {
        const QPointF p = tracePoint(i);
        c->CreateDrag(float(p.x()), float(p.y()), uint64_t(i * 3), tracePressure(i), 1);
    }
    return s;
}

// Time per added point at point N (range 0), over the next 50 points; the
// trace bends differently at each N, so the figures differ a little.
template <class S>
void BM_ExtendAt(benchmark::State& state) {
    const int at = int(state.range(0));
    constexpr int kBatch = 50;
    kp::ComPtr<QuietPainter> painter = QuietPainter::create();
    for (auto _ : state) {
        kp::ComPtr<S> s = strokeUpTo<S>(at, painter.get());
        IKpCreator* c = static_cast<IKpCreator*>(s.get());
        const auto start = std::chrono::steady_clock::now();
        for (int i = at; i < at + kBatch; ++i) {
            const QPointF p = tracePoint(i);
            c->CreateDrag(float(p.x()), float(p.y()), uint64_t(i * 3), tracePressure(i), 1);
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count() / kBatch);
    }
}

#define KP_PEN_BENCH(S)                                                                                   \
    BENCHMARK_TEMPLATE(BM_ExtendAt, S)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond) \
        ->Iterations(10)
KP_PEN_BENCH(CKpBrushStroke);
KP_PEN_BENCH(CKpBrushStrokeVelocity);
KP_PEN_BENCH(CKpCombineStroke);
KP_PEN_BENCH(CKpFluorescentStroke);
KP_PEN_BENCH(CKpLaserStroke);
KP_PEN_BENCH(CKpStrokeTexture);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
