// Throughput of the text forms and typed attributes that every document save
// and load runs for each item.
#include "helpers/KpHelperXml.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParseMatrix(benchmark::State& state) {
    const QString text = QStringLiteral("0.866025,0.500000,-0.500000,0.866025,120.500000,-45.250000,");
    QTransform m;
    for (auto _ : state) {
        KpHelperString::ParseMatrix(text, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ParseMatrix);

void BM_ParseMatrixDecimalComma(benchmark::State& state) {
    const QString text = QStringLiteral("0,866025,0,500000,-0,500000,0,866025,120,500000,-45,250000,");
    QTransform m;
    for (auto _ : state) {
        KpHelperString::ParseMatrix(text, m);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ParseMatrixDecimalComma);

void BM_FormatMatrix(benchmark::State& state) {
    const QTransform m(0.866025, 0.5, -0.5, 0.866025, 120.5, -45.25);
    for (auto _ : state)
        benchmark::DoNotOptimize(KpHelperString::FormatMatrix(m));
}
BENCHMARK(BM_FormatMatrix);

void BM_SetAttrDouble(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.setDocumentElement(doc.createElement("Item"));
    const QString name = QStringLiteral("Factor");
    double v = 1.5;
    for (auto _ : state) {
        KpHelperXml::SetAttrDouble(e, name, v, 1.0);
        v += 0.001;
    }
}
BENCHMARK(BM_SetAttrDouble);

void BM_GetAttrDouble(benchmark::State& state) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.setDocumentElement(doc.createElement("Item"));
    const QString name = QStringLiteral("Factor");
    KpHelperXml::SetAttrDouble(e, name, 1.2345678901234, 1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(KpHelperXml::GetAttrDouble(e, name, 1.0));
}
BENCHMARK(BM_GetAttrDouble);

// Parse and walk a document of N items with typical attributes.
void BM_LoadItems(benchmark::State& state) {
    kp::xml::Document src;
    kp::xml::Element root = src.setDocumentElement(src.createElement("Items"));
    for (int i = 0; i < state.range(0); ++i) {
        kp::xml::Element item = root.appendChildElement("Item");
        KpHelperXml::SetId(item, uint32_t(i + 1));
        KpHelperXml::SetAttrInt64(item, "NetID", int64_t(1758000000000000000LL + i));
        KpHelperXml::SetAttrMatrix(item, "TransformMatrix", QTransform::fromTranslate(i, 2 * i));
        KpHelperXml::SetAttrColor(item, "Color", 0x80FF0000u, 0xFF000000u);
    }
    const QByteArray bytes = src.toBytes();
    for (auto _ : state) {
        kp::xml::Document doc;
        doc.loadBytes(bytes);
        QTransform m;
        for (kp::xml::Element item = doc.documentElement().firstChildElement(); item;
             item = item.nextSiblingElement()) {
            KpHelperXml::GetAttrMatrix(item, "TransformMatrix", m);
            benchmark::DoNotOptimize(KpHelperXml::GetId(item));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadItems)->Arg(1000);

} // namespace
