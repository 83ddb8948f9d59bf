// The XML layer beside pugixml doing the same work (the counter "x_pugixml"
// is our time over pugixml's, best runs compared): reading many attributes
// of 10,000 elements at once, filling and printing 10,000 write-only
// elements, and taking element names as strings.
#include "platform/xml/KpXml.h"

#include "bench/support/BestOf.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

namespace {

using kpbench::Clock;

constexpr int kElements = 10000;
constexpr const char* kNames[] = {"ID",    "NetID",   "Bound",     "Visible", "Angle",     "Width",
                                  "Color", "Factor",  "Locked",    "Layer",   "StartTime", "EndTime",
                                  "Name",  "Type",    "Transform", "Absent1", "Absent2",   "Absent3"};
constexpr int kNameCount = int(sizeof kNames / sizeof kNames[0]);

const std::string& documentText() {
    static const std::string text = [] {
        std::string t = "<Items>";
        for (int i = 0; i < kElements; ++i) {
            t += "<Item";
            for (int n = 0; n < kNameCount - 3; ++n)
                t += std::string(" ") + kNames[n] + "=\"" + std::to_string(i * 31 + n) + "\"";
            t += "/>";
        }
        return t + "</Items>";
    }();
    return text;
}

struct NullWriter : pugi::xml_writer {
    size_t bytes = 0;
    void write(const void*, size_t size) override { bytes += size; }
};

void BM_ReadManyAttributes(benchmark::State& state) {
    const QByteArray bytes = QByteArray::fromStdString(documentText());
    kp::xml::Document ours;
    ours.loadBytes(bytes);
    pugi::xml_document reference;
    reference.load_buffer(bytes.constData(), size_t(bytes.size()));
    const double pugixml = kpbench::bestOf([&] {
        size_t found = 0;
        for (pugi::xml_node e = reference.first_child().first_child(); e; e = e.next_sibling())
            for (const char* name : kNames)
                found += bool(e.attribute(name));
        benchmark::DoNotOptimize(found);
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        size_t found = 0;
        const char* values[kNameCount];
        for (kp::xml::Element e = ours.documentElement().firstChildElement("Item"); e; e = e.nextSiblingElement("Item")) {
            e.attributesUtf8(kNames, values, kNameCount);
            for (const char* v : values)
                found += v != nullptr;
        }
        benchmark::DoNotOptimize(found);
        best = std::min(best, kpbench::secondsSince(t0));
    }
    state.counters["x_pugixml"] = best / pugixml;
}
BENCHMARK(BM_ReadManyAttributes)->Unit(benchmark::kMillisecond);

void BM_WriteOnlyElements(benchmark::State& state) {
    const double pugixml = kpbench::bestOf([&] {
        pugi::xml_document d;
        pugi::xml_node root = d.append_child("Items");
        for (int i = 0; i < kElements; ++i) {
            pugi::xml_node e = root.append_child("Item");
            for (int n = 0; n < kNameCount - 3; ++n)
                e.append_attribute(kNames[n]).set_value(i * 31 + n);
        }
        NullWriter w;
        d.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.bytes);
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kp::xml::Document d = kp::xml::Document::writeOnly();
        std::string out;
        for (int i = 0; i < kElements; ++i) {
            const kp::xml::Element e = d.createElement("Item");
            for (int n = 0; n < kNameCount - 3; ++n)
                e.setAttributeInt32(kNames[n], i * 31 + n);
            for (int n = kNameCount - 3; n < kNameCount; ++n)
                e.removeAttribute(kNames[n]);  // defaults that were never set
            d.takeText(e, out);
        }
        benchmark::DoNotOptimize(out.size());
        best = std::min(best, kpbench::secondsSince(t0));
    }
    state.counters["x_pugixml"] = best / pugixml;
}
BENCHMARK(BM_WriteOnlyElements)->Unit(benchmark::kMillisecond);

void BM_TagNames(benchmark::State& state) {
    kp::xml::Document ours;
    ours.loadBytes(QByteArray::fromStdString(documentText()));
    for (auto _ : state) {
        qsizetype length = 0;
        for (kp::xml::Element e = ours.documentElement().firstChild(); e; e = e.nextSibling())
            length += e.tagName().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_TagNames)->Unit(benchmark::kMicrosecond);

} // namespace
