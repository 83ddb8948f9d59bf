// The XML layer beside pugixml doing the same work (the counter "x_pugixml"
// is our time over pugixml's, best runs compared): reading many attributes
// of 10,000 elements at once, filling and printing 10,000 write-only
// elements, taking element names as strings, the steps of reading 10,000
// stored items, and a lesson-sized document (2.4 MB of slides and items
// with escaped values) parsed from bytes and printed to bytes.
#include "platform/xml/KpXml.h"

#include "bench/support/BestOf.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

using kpbench::Clock;

// Times the kp::xml layer and, in the paired benchmarks, pugixml on the same kind of work. There
// bestOf measures the pugixml side first, then timeAgainst measures the other side in each
// iteration and reports the ratio of the best times. The large texts are built before timing
// starts, and Loaded parses one text with both libraries so that reading begins from equal
// content. The work ends in a count, size or result given to DoNotOptimize, which keeps the
// compiler from dropping it.
constexpr int kElements = 10000;
// The last three names are never written to an element, so looking them up measures a miss. They
// must stay at the end: the loops that write attributes stop at kNameCount - 3, which is 15 of the
// 18 names.
constexpr const char* kNames[] = {"ID",    "NetID",   "Bound",     "Visible", "Angle",     "Width",
                                  "Color", "Factor",  "Locked",    "Layer",   "StartTime", "EndTime",
                                  "Name",  "Type",    "Transform", "Absent1", "Absent2",   "Absent3"};
constexpr int kNameCount = int(sizeof kNames / sizeof kNames[0]);

// The text is built on the first call and kept in a static, so later calls return the same string.
// Values are i * 31 + n: element 2 gets Bound="64", from 62 + 2. As n stays below 15, no value
// occurs twice.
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

// Counts the printed bytes and drops them, so the pugixml time includes no storing of the output.
struct NullWriter : pugi::xml_writer {
    size_t bytes = 0;
    void write(const void*, size_t size) override { bytes += size; }
};

// The same text loaded by both.
struct Loaded {
    // load_buffer parses a copy of its own, so it leaves the shared bytes unchanged.
    explicit Loaded(const std::string& text) : bytes(QByteArray::fromStdString(text)) {
        ours.loadBytes(bytes);
        reference.load_buffer(bytes.constData(), size_t(bytes.size()));
    }
    // Declared before the two documents, so it is filled before they load and destroyed after
    // them.
    QByteArray bytes;
    kp::xml::Document ours;
    pugi::xml_document reference;
};

// Times `ours` per iteration and gives its best time over `pugixml`'s.
template <typename F>
void timeAgainst(benchmark::State& state, double pugixml, F&& ours) {
    // Larger than any real run, so the first iteration replaces it.
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ours());
        best = std::min(best, kpbench::secondsSince(t0));
    }
    // Below 1 means faster than pugixml; a best of 3 ms against 2 ms gives 1.5.
    state.counters["x_pugixml"] = best / pugixml;
}

// pugixml is asked for one name at a time, the other side for all 18 in one call per element. Of
// the 180,000 lookups in a run, 150,000 find an attribute.
void BM_ReadManyAttributes(benchmark::State& state) {
    const Loaded loaded(documentText());
    const kp::xml::Document& ours = loaded.ours;
    const pugi::xml_document& reference = loaded.reference;
    const double pugixml = kpbench::bestOf([&] {
        size_t found = 0;
        for (pugi::xml_node e = reference.first_child().first_child(); e; e = e.next_sibling())
            for (const char* name : kNames)
                found += bool(e.attribute(name));
        benchmark::DoNotOptimize(found);
    });
    timeAgainst(state, pugixml, [&] {
        size_t found = 0;
        const char* values[kNameCount];
        for (kp::xml::Element e = ours.documentElement().firstChildElement("Item"); e; e = e.nextSiblingElement("Item")) {
            // The array is not cleared between elements, so the count below relies on this call
            // setting each slot, with null for a name the element lacks.
            e.attributesUtf8(kNames, values, kNameCount);
            for (const char* v : values)
                found += v != nullptr;
        }
        return found;
    });
}
BENCHMARK(BM_ReadManyAttributes)->Unit(benchmark::kMillisecond);

// pugixml builds the whole tree and prints it at the end, while the other side takes the text of
// each element as soon as it is filled. Both create their document inside the measured work, so
// its set-up and release count too.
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
        // An empty indent with format_raw prints no line breaks or indentation.
        d.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.bytes);
    });
    timeAgainst(state, pugixml, [&] {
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
        return out.size();
    });
}
BENCHMARK(BM_WriteOnlyElements)->Unit(benchmark::kMillisecond);

// Has no pugixml side and so no ratio, only the time and the rate. The names add up to 40,000
// characters a run, four for each "Item".
void BM_TagNames(benchmark::State& state) {
    kp::xml::Document ours;
    ours.loadBytes(QByteArray::fromStdString(documentText()));
    for (auto _ : state) {
        qsizetype length = 0;
        for (kp::xml::Element e = ours.documentElement().firstChild(); e; e = e.nextSibling())
            length += e.tagName().size();
        benchmark::DoNotOptimize(length);
    }
    // Counts elements, not passes, so the reported rate is elements per second.
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_TagNames)->Unit(benchmark::kMicrosecond);

// The steps a slide's reader takes per stored item: its name as a string,
// its shared attributes through a set made ready once, its two child
// elements in one walk, and the next item, over 10,000 items as documents
// store them.
void BM_ReadItemElements(benchmark::State& state) {
    // The stored items carry five of these 13 names (ID, NetID, Bound, XScale and YScale), so
    // eight lookups per item are misses.
    static constexpr const char* kItemNames[] = {"ID",     "NetID",  "Bound",         "TransformMatrix", "Factor",
                                                 "Angle",  "XScale", "YScale",        "Visible",         "LockIn",
                                                 "InfiniteClone", "HorizontalFlip", "VerticalFlip"};
    static constexpr const char* kChildNames[] = {"RenderProperty", "ActionSettings"};
    // Being constexpr, both sets are made at compile time and add nothing to the measured loop.
    static constexpr kp::xml::AttributeNames kSet(kItemNames);
    static constexpr kp::xml::AttributeNames kChildren(kChildNames);
    std::string text = "<Items>";
    for (int i = 0; i < kElements; ++i)
        text += "<KpProbeItem ID=\"" + std::to_string(i + 1) + "\" NetID=\"" + std::to_string(51127860533187ll + i) +
                "\" Bound=\"20.00,10.00,20.00,0.00,0.00,0.00,0.00,10.00,\" XScale=\"1\" YScale=\"1\">"
                "<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings></KpProbeItem>";
    text += "</Items>";
    const Loaded loaded(text);
    const kp::xml::Document& ours = loaded.ours;
    const pugi::xml_document& reference = loaded.reference;
    const double pugixml = kpbench::bestOf([&] {
        size_t found = 0;
        for (pugi::xml_node e = reference.first_child().first_child(); e; e = e.next_sibling()) {
            // Each item adds 18 to the sum: 11 for the length of its name, 5 for attributes found
            // and 2 for children, 180,000 in all.
            found += std::char_traits<char>::length(e.name());
            for (const char* name : kItemNames)
                found += bool(e.attribute(name));
            for (const char* name : kChildNames)
                found += bool(e.child(name));
        }
        benchmark::DoNotOptimize(found);
    });
    timeAgainst(state, pugixml, [&] {
        size_t found = 0;
        const char* values[std::size(kItemNames)];
        kp::xml::Element children[std::size(kChildNames)];
        // Moves e on in place, where the other loops assign a new Element at each step.
        for (kp::xml::Element e = ours.documentElement().firstChildElement(""); e; e.toNextSiblingElement("")) {
            found += size_t(e.tagName().size());
            e.attributesUtf8(kSet, values);
            for (const char* v : values)
                found += v != nullptr;
            found += size_t(e.firstChildElements(kChildren, children));
        }
        return found;
    });
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ReadItemElements)->Unit(benchmark::kMillisecond);

// A document shaped as lessons store theirs: 200 slides of 50 items, each
// item with its bound, scales, render property and action settings, and
// the slide's background grid as an escaped XML value.
const std::string& lessonText() {
    // Item IDs and NetIDs start again in each slide; only the slide's own NetID changes from one
    // to the next. The 200 slides together hold 10,000 items, as many as the other texts.
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WorkSpace><DataManager Tev-Version=\"5\"><Slides>";
        for (int s = 0; s < 200; ++s) {
            // Inside the attribute value, less-than signs and quotes are escaped, while
            // greater-than signs may stand as they are in XML. The parser therefore has entities
            // to decode in each slide.
            t += "<Slide NetID=\"" + std::to_string(1604085532509ll + s) +
                 "\" CXscreen=\"1024\" CYscreen=\"768\" TextureLine=\"&lt;BackTextureLine>&lt;LineProperty "
                 "Type=&quot;2&quot; HorizonRange=&quot;85.333336&quot;/>&lt;/BackTextureLine>\"><Items>";
            for (int i = 0; i < 50; ++i)
                t += "<KpProbeItem ID=\"" + std::to_string(i + 1) + "\" NetID=\"" + std::to_string(51127860533187ll + i) +
                     "\" Bound=\"20.00,10.00,20.00,0.00,0.00,0.00,0.00,10.00,\" XScale=\"1\" YScale=\"1\">"
                     "<RenderProperty/><ActionSettings><MouseLeftDown/></ActionSettings></KpProbeItem>";
            t += "</Items></Slide>";
        }
        return t + "</Slides></DataManager></WorkSpace>";
    }();
    return text;
}

// Both sides create and destroy their document in each run, so a run includes freeing the tree and
// never reuses an earlier one.
void BM_ParseLesson(benchmark::State& state) {
    const QByteArray bytes = QByteArray::fromStdString(lessonText());
    const double pugixml = kpbench::bestOf([&] {
        pugi::xml_document d;
        benchmark::DoNotOptimize(d.load_buffer(bytes.constData(), size_t(bytes.size())));
    });
    timeAgainst(state, pugixml, [&] {
        kp::xml::Document d;
        return bool(d.loadBytes(bytes));
    });
    // The size of the input, for turning the times into bytes per second.
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ParseLesson)->Unit(benchmark::kMillisecond);

// Parsing happens once, before any timing, so only the printing is compared.
void BM_PrintLesson(benchmark::State& state) {
    const Loaded loaded(lessonText());
    const double pugixml = kpbench::bestOf([&] {
        NullWriter w;
        loaded.reference.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(w.bytes);
    });
    timeAgainst(state, pugixml, [&] {
        // Starts empty in each run, so growing the output buffer is part of this side's time.
        QByteArray out;
        loaded.ours.writeTo(out);
        return out.size();
    });
}
BENCHMARK(BM_PrintLesson)->Unit(benchmark::kMillisecond);

} // namespace
