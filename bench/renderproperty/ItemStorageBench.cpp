// Writing and reading the XML of many items (shared attributes, render
// property and action settings), and picking by region along a long path.
#include "tests/interfaces/ProbeItem.h"

#include <benchmark/benchmark.h>

#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

// Both XML benchmarks start from the list makeItems builds: one times writeItems over it, the
// other turns it into text once and times loading that text into new items. The item properties
// are computed from the index alone, so each run works on the same data. The pick benchmark stands
// apart: it builds one polyline item and times PickByRegion on a region chosen by the benchmark's
// argument.
constexpr int kItems = 10000;

std::vector<kp::ComPtr<CKpProbeItem>> makeItems(int count) {
    std::vector<kp::ComPtr<CKpProbeItem>> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto item = CKpProbeItem::create();
        auto* p = static_cast<IKpPrimitiveItem*>(item.get());
        // A grid of 100 columns: item 250 is placed at 50 * 10.5 = 525 and 2 * 7.25 = 14.5.
        p->Initialization(float(i % 100) * 10.5f, float(i / 100) * 7.25f, 30, 20);
        p->put_NetID(uint64_t(1000000 + i));
        p->put_ID(ULONG(i + 1));
        static_cast<IKpTransform*>(item.get())->Rotate(5, 5, 0.25f, 0);
        auto* render = static_cast<IKpRenderProperty*>(item.get());
        // The product is unsigned, so it wraps instead of overflowing; its low 24 bits give the
        // colour and the top byte stays 0xFF. Item 1 gets 0xFF3779B1.
        render->SetDrawColor(0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF));
        render->SetWidth(1.5f + float(i % 7));
        if (i % 3 == 0) render->SetHatchStyle(i % 53);
        items.push_back(std::move(item));
    }
    return items;
}

QString writeItems(const std::vector<kp::ComPtr<CKpProbeItem>>& items) {
    kp::xml::Document doc;
    kp::xml::Element root = doc.createElement(QStringLiteral("Items"));
    doc.setDocumentElement(root);
    root = doc.documentElement();
    for (const auto& item : items) {
        kp::xml::Element e = doc.createElement(QStringLiteral("KpProbeItem"));
        static_cast<IKpStorage*>(item.get())->ToXmlElement(doc, e, saveBaseInformation);
        root.appendChild(e);
    }
    return doc.toString();
}

void BM_WriteXmlOf10000Items(benchmark::State& state) {
    const auto items = makeItems(kItems);
    for (auto _ : state) {
        QString text = writeItems(items);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_WriteXmlOf10000Items)->Unit(benchmark::kMillisecond);

void BM_ReadXmlOf10000Items(benchmark::State& state) {
    // Written once before the loop, so the cost of making and writing the items stays out of the
    // measurement.
    const QString text = writeItems(makeItems(kItems));
    for (auto _ : state) {
        // The document and the items live for one pass, so destroying them is timed too.
        kp::xml::Document doc;
        doc.loadXml(text);
        std::vector<kp::ComPtr<CKpProbeItem>> items;
        items.reserve(kItems);
        for (kp::xml::Element e = doc.documentElement().firstChildElement(); e; e = e.nextSiblingElement()) {
            auto item = CKpProbeItem::create();
            static_cast<IKpStorage*>(item.get())->FromXmlElement(doc, e, loadBaseInformation);
            items.push_back(std::move(item));
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReadXmlOf10000Items)->Unit(benchmark::kMillisecond);

// A wavy stroke of 500 points; the region either crosses it near its end,
// lies in a gap of its bounding box, or misses the box altogether.
void BM_PickByRegionOn500PointPath(benchmark::State& state) {
    auto item = CKpProbeItem::create();
    QList<QPointF> points;
    // The points run from x = 0 to 998, with y staying between 120 and 280.
    for (int i = 0; i < 500; ++i) points << QPointF(i * 2.0, 200 + 80 * std::sin(i * 0.05));
    item->setPolylineOutline(points);
    static_cast<IKpRenderProperty*>(item.get())->SetWidth(6);
    QPainterPath region;
    switch (state.range(0)) {
    // At x = 990 the stroke is at y of about 170, inside this rectangle.
    case 0: region.addRect(QRectF(990, 150, 8, 100)); break;  // crosses the end
    // At x from 10 to 20 the stroke is at y of about 220 to 238, well past this rectangle's end at
    // 135.
    case 1: region.addRect(QRectF(10, 125, 10, 10)); break;   // in the box, off the stroke
    default: region.addRect(QRectF(5000, 5000, 10, 10)); break;
    }
    auto* pick = static_cast<IKpPickOperation*>(item.get());
    for (auto _ : state) {
        VARIANT_BOOL picked = VARIANT_FALSE;
        pick->PickByRegion(&region, &picked);
        benchmark::DoNotOptimize(picked);
    }
}
BENCHMARK(BM_PickByRegionOn500PointPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
