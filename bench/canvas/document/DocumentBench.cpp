// Writing and reading a 200-slide document of 50 items per slide, and
// finding an item by NetID among 10,000.
#include "tests/canvas/document/DocumentTestKit.h"

#include <benchmark/benchmark.h>

namespace {

void fill(DocumentFixture& f, int slides, int items) {
    for (int s = 0; s < slides; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < items; ++i) f.addProbe(float(i * 3), float(i));
    }
}

QString save(CKpPresentation* p) {
    kp::xml::Document doc;
    kp::xml::Element root = doc.createElement(QStringLiteral("DataManager"));
    doc.setDocumentElement(root);
    root = doc.documentElement();
    p->slides()->SaveToXml(doc, root, loadBaseInformation);
    return doc.toString();
}

void BM_Write200Slides(benchmark::State& state) {
    DocumentFixture f;
    fill(f, 200, 50);
    for (auto _ : state) benchmark::DoNotOptimize(save(f.presentation.get()));
}
BENCHMARK(BM_Write200Slides)->Unit(benchmark::kMillisecond);

void BM_Read200Slides(benchmark::State& state) {
    QString text;
    {
        DocumentFixture f;
        fill(f, 200, 50);
        text = save(f.presentation.get());
    }
    for (auto _ : state) {
        DocumentFixture g;
        kp::xml::Document doc = kp::xml::Document::fromXml(text);
        g.slides()->LoadFromXml(doc, doc.documentElement(), loadBaseInformation);
        benchmark::DoNotOptimize(g.slides()->visible().size());
    }
}
BENCHMARK(BM_Read200Slides)->Unit(benchmark::kMillisecond);

void BM_FindByNetIDAmong10000(benchmark::State& state) {
    DocumentFixture f;
    fill(f, 1, 10000);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    const auto all = list->items(CKpPrimitiveItems::List::All);
    std::vector<uint64_t> ids;
    for (auto* item : all) {
        uint64_t id = 0;
        item->get_NetID(&id);
        ids.push_back(id);
    }
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->FindItemByNetID(CKpPrimitiveItems::List::All, ids[k]));
        k = (k + 7919) % ids.size();
    }
}
BENCHMARK(BM_FindByNetIDAmong10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
