// Interaction texts of a full slide: reading and writing 1000 triggers of
// five actions each, and remapping them after a paste of 5000 items, each
// beside a plain parse of the same text for comparison.
#include "plugins/effects/education/KpGeneralEduManager.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

constexpr int kTriggers = 1000;
constexpr int kActions = 5;
// Equals kTriggers * kActions, so the first targets of all actions together name each pasted item
// exactly once.
constexpr int kPasteItems = 5000;
constexpr uint64_t kOldBase = 1700000000000000000ull;
// Far enough from kOldBase that the two id ranges, 5000 ids each, cannot overlap: an id in a
// result shows by its value which side it came from.
constexpr uint64_t kNewBase = 1800000000000000000ull;

const QString& slideText() {
    static const QString text = [] {
        QList<KpInteractiveItem> records;
        uint64_t uuid = 1600000000000000000ull;
        for (int t = 0; t < kTriggers; ++t) {
            KpInteractiveItem item;
            // With 1000 triggers the remainder changes nothing; it keeps the ids among the pasted
            // items should kTriggers grow past kPasteItems.
            item.triggerIds = {kOldBase + uint64_t(t % kPasteItems)};
            item.uuid = ++uuid;
            for (int a = 0; a < kActions; ++a) {
                KpInteractiveAction action;
                // Two targets per action, both inside the pasted range. For t = 1, a = 2 they are
                // kOldBase + 7 and kOldBase + 4.
                action.targetIds = {kOldBase + uint64_t((t * 5 + a) % kPasteItems), kOldBase + uint64_t((t + a + 1) % kPasteItems)};
                // Only the first action of a trigger waits for a click; the other four follow with
                // "after". Types alternate: actions 0, 2 and 4 show, 1 and 3 fade in.
                action.activeMode = a ? "after" : "click";
                action.interactiveType = a % 2 ? "ANIMATION_FADE_IN" : "ACTION_SHOW";
                action.speed = 1.5f;
                action.uuid = ++uuid;
                item.actions.append(action);
            }
            records.append(item);
        }
        return WriteInteractiveXml(records);
    }();
    return text;
}

// Describes two slides with equally long item lists in the same order, so the item at place i is
// kNewBase + i on one and kOldBase + i on the other. Both loops must keep the same count and order
// for the places to match. Built once, on the first call.
const QString& pasteDescription() {
    static const QString text = [] {
        QString out = QStringLiteral("<data><Slide NetID=\"2\"><Items>");
        for (int i = 0; i < kPasteItems; ++i) out += QStringLiteral("<I NetID=\"%1\"/>").arg(kNewBase + uint64_t(i));
        out += QStringLiteral("</Items></Slide><Slide NetID=\"1\"><Items>");
        for (int i = 0; i < kPasteItems; ++i) out += QStringLiteral("<I NetID=\"%1\"/>").arg(kOldBase + uint64_t(i));
        return out + QStringLiteral("</Items></Slide></data>");
    }();
    return text;
}

void plainParse(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        // The conversion to UTF-8 is part of the yardstick, as the parser reads bytes and the
        // texts are held as QString. The document is new each round, so its release is timed too.
        const QByteArray utf8 = text.toUtf8();
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    }
}

void BM_PlainParseSlideText(benchmark::State& state) { plainParse(state, slideText()); }
void BM_ReadAndWriteSlideText(benchmark::State& state) {
    for (auto _ : state) {
        QList<KpInteractiveItem> records;
        ReadInteractiveXml(slideText(), records);
        benchmark::DoNotOptimize(WriteInteractiveXml(records));
    }
}
void BM_PlainParsePasteAndSlide(benchmark::State& state) {
    // The remapping gets both texts, so its yardstick parses both, joined once before the timed
    // loop starts.
    plainParse(state, pasteDescription() + slideText());
}
void BM_RemapPastedSlide(benchmark::State& state) {
    for (auto _ : state) {
        QString out;
        benchmark::DoNotOptimize(CKpGeneralEduManager::RemapPastedText(slideText(), pasteDescription(), out, nullptr));
    }
}

} // namespace

BENCHMARK(BM_PlainParseSlideText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteSlideText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParsePasteAndSlide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapPastedSlide)->Unit(benchmark::kMillisecond);
