// Writing and reading a 200-slide document of 50 items per slide beside
// pugixml's own serialising and parsing of the same bytes (the counter
// "x_pugixml" is our time over pugixml's, best runs compared), and finding
// an item by NetID among 10,000 and 100,000.
//
// What the write counters compare: our write starts from the slides' item
// objects (asking each for its state, turning its numbers into text) and
// ends with the bytes in memory. "x_pugixml" sets that against pugixml
// printing a tree it already holds, every value already text, to a writer
// that drops the bytes: a floor, not the same work. "x_pugixml_built" sets
// it against pugixml doing the XML part of the same job: building the tree
// of the same document through its interface (elements and attributes
// appended, the values given as the texts they print as) and printing it
// into memory. Even that reference does less than ours: it neither walks
// item objects nor formats a number. A save of this many items writes its
// pages on helper threads, one fewer than the processors the benchmark may
// run on (at most seven): "pages_aside" tells how many of the 200 the helpers
// wrote; bound to one processor (taskset -c 0) every page is written in turn.
#include "tests/canvas/document/DocumentTestKit.h"

#include "bench/support/BestOf.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>

namespace {

using kpbench::Clock;

void fill(DocumentFixture& f, int slides, int items) {
    for (int s = 0; s < slides; ++s) {
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < items; ++i) f.addProbe(float(i * 3), float(i));
    }
}

QByteArray save(CKpPresentation* p) {
    QByteArray out;
    p->SaveDocumentXml(loadBaseInformation, out);
    return out;
}

struct NullWriter : pugi::xml_writer {
    size_t bytes = 0;
    void write(const void*, size_t size) override { bytes += size; }
};

struct ByteArrayWriter : pugi::xml_writer {
    QByteArray& out;
    explicit ByteArrayWriter(QByteArray& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

// A copy of `from`'s children below `to`, made node by node through the
// library's interface, as a writer builds a document.
void buildLike(const pugi::xml_node& from, pugi::xml_node to) {
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            to.append_copy(c);
            continue;
        }
        pugi::xml_node e = to.append_child(c.name());
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
            e.append_attribute(a.name()).set_value(a.value());
        buildLike(c, e);
    }
}


const QByteArray& documentBytes() {
    static const QByteArray bytes = [] {
        DocumentFixture f;
        fill(f, 200, 50);
        return save(f.presentation.get());
    }();
    return bytes;
}

void BM_Write200Slides(benchmark::State& state) {
    DocumentFixture f;
    fill(f, 200, 50);
    const QByteArray bytes = save(f.presentation.get());
    pugi::xml_document reference;
    reference.load_buffer(bytes.constData(), size_t(bytes.size()));
    const double pugixml = kpbench::bestOf([&] {
        QByteArray out;
        NullWriter w;
        reference.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.bytes);
    });
    const double built = kpbench::bestOf([&] {
        pugi::xml_document d;
        buildLike(reference, d);
        QByteArray out;
        ByteArrayWriter w(out);
        d.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(out.size());
    });
    double ours = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(save(f.presentation.get()));
        ours = std::min(ours, kpbench::secondsSince(t0));
    }
    state.counters["x_pugixml"] = ours / pugixml;
    state.counters["x_pugixml_built"] = ours / built;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["pugixml_ms"] = pugixml * 1e3;
    state.counters["built_ms"] = built * 1e3;
    state.counters["bytes"] = double(bytes.size());
    state.counters["pages_aside"] = double(CKpSlides::PagesWrittenAsideInLastSave());
}
BENCHMARK(BM_Write200Slides)->Unit(benchmark::kMillisecond);

void BM_Read200Slides(benchmark::State& state) {
    const QByteArray& bytes = documentBytes();
    const double pugixml = kpbench::bestOf([&] {
        pugi::xml_document d;
        benchmark::DoNotOptimize(d.load_buffer(bytes.constData(), size_t(bytes.size())));
    });
    double ours = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<DocumentFixture>();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        g->presentation->LoadDocumentXml(bytes, loadBaseInformation);
        ours = std::min(ours, kpbench::secondsSince(t0));
        benchmark::DoNotOptimize(g->slides()->visible().size());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["x_pugixml"] = ours / pugixml;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["pugixml_ms"] = pugixml * 1e3;
}
BENCHMARK(BM_Read200Slides)->Unit(benchmark::kMillisecond);

void BM_FindByNetID(benchmark::State& state) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    std::vector<uint64_t> ids;
    for (int i = 0; i < state.range(0); ++i) {
        kp::ComPtr<CKpProbeItem> probe = CKpProbeItem::create();
        auto* item = static_cast<IKpPrimitiveItem*>(probe.get());
        item->put_NetID(1700000000000000000ull + uint64_t(i) * 7);
        list->InsertItemAt(item, -1, CKpPrimitiveItems::List::All);
        ids.push_back(1700000000000000000ull + uint64_t(i) * 7);
    }
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->FindItemByNetID(CKpPrimitiveItems::List::All, ids[k]));
        k = (k + 7919) % ids.size();
    }
    list->Clearup(VARIANT_TRUE);
}
BENCHMARK(BM_FindByNetID)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
