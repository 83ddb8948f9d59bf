// Maths items as canvas items: picking a point over a slide of a thousand
// items (goal: under 2 ms), and painting a selected item with its handles
// (goal: under 1 ms).
#include "tests/plugins/mathematics/TestSquare.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// A thousand squares of side 40 in a grid over 1920 x 1080, each painted
// once so that its region paths exist; one pass tests a point against all.
void BM_HitTest1000Items(benchmark::State& state) {
    CKpTestSquare::s_regionCount = 4;
    std::vector<kp::ComPtr<CKpTestSquare>> items;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int i = 0; i < 1000; ++i) {
        kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
        square->m_controlX[0] = 40;
        square->m_originX = float((i % 40) * 48);
        square->m_originY = float((i / 40) * 43);
        square->UpdateBoundPoints();
        static_cast<IKpPrimitiveItem*>(square.get())->PerformItemPaint(&painter, 0, 0, 1920, 1080);
        items.push_back(square);
    }
    CKpTestSquare::s_regionCount = 3;
    int hits = 0;
    for (auto _ : state) {
        for (auto& item : items) {
            VARIANT_BOOL hit = VARIANT_FALSE;
            item->HitTest(965, 540, &hit);
            hits += hit != VARIANT_FALSE;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTest1000Items)->Unit(benchmark::kMicrosecond);

void BM_PaintSelectedItemWithHandles(benchmark::State& state) {
    kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    square->m_controlX[0] = 300;
    square->m_originX = 100;
    square->m_originY = 100;
    static_cast<IKpPrimitiveItem*>(square.get())->put_StateType(StateSelect);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (auto _ : state) {
        static_cast<IKpPrimitiveItem*>(square.get())->PerformItemPaint(&painter, 0, 0, 800, 600);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintSelectedItemWithHandles)->Unit(benchmark::kMicrosecond);

} // namespace
