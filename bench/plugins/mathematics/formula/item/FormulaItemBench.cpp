// A slide of 20 formula items of 50 nodes each repainted on a slide-sized
// picture (goal: under 16 ms a repaint).
#include "bench/support/OffscreenMain.h"
#include "tests/plugins/mathematics/formula/item/FormulaItemKit.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_FormulaSlideRepaint(benchmark::State& state) {
    // The items are built once and repainted in every pass, so anything they keep between paints
    // counts in their favour.
    std::vector<kp::ComPtr<kptest::CKpMathToolExpressions>> items;
    for (int i = 0; i < 20; ++i) {
        auto item = kptest::formulaItem(50);
        item->setScale(1.0);
        // Four columns 380 pixels apart and five rows 150 apart: item 7 goes to (1160, 170) and
        // the last, item 19, to (1160, 620).
        item->setCenterPointX(20 + (i % 4) * 380);
        item->setCenterPointY(20 + (i / 4) * 150);
        items.push_back(item);
    }
    QImage slide(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        slide.fill(Qt::white);
        QPainter painter(&slide);
        for (auto& item : items)
            static_cast<IKpPrimitiveItem*>(item.get())->PerformItemPaint(&painter, 0, 0, 1600, 900);
        // Ends the painting before the pixels are handed over, so that all drawing falls within
        // the pass.
        painter.end();
        benchmark::DoNotOptimize(slide.constBits());
    }
}
BENCHMARK(BM_FormulaSlideRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kpbench::RunOffscreen(argc, argv); }
