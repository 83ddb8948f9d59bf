// The interaction player over a full slide: 500 triggers of five actions
// each. Reading the slide's text into the store, a click on the last
// trigger (the lookup walks every record) and the slide start (every record
// has an "enter" chain), each beside a plain parse of the same text. Goal:
// each within three times the plain parse.
#include "plugins/effects/education/KpInteractiveActions.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

constexpr int kTriggers = 500;
constexpr int kActions = 5;
constexpr uint64_t kItemBase = 1700000000000000000ull;

const QString& slideText() {
    static const QString text = [] {
        static const char* const modes[] = {"enter", "simultaneity", "after", "click", "after"};
        static const char* const kinds[] = {"ACTION_SHOW", "ACTION_HIDE", "ACTION_SHOW", "ACTION_HIDE", "ACTION_SHOW"};
        QList<KpInteractiveItem> records;
        uint64_t uuid = 1600000000000000000ull;
        for (int t = 0; t < kTriggers; ++t) {
            KpInteractiveItem item;
            item.triggerIds = {kItemBase + uint64_t(t)};
            item.uuid = ++uuid;
            for (int a = 0; a < kActions; ++a) {
                KpInteractiveAction action;
                action.targetIds = {kItemBase + uint64_t(kTriggers + t * kActions + a)};
                action.activeMode = QString::fromLatin1(modes[a]);
                action.interactiveType = QString::fromLatin1(kinds[a]);
                action.uuid = ++uuid;
                item.actions.append(action);
            }
            records.append(item);
        }
        return WriteInteractiveXml(records);
    }();
    return text;
}

void loadStore() {
    CKpInteractiveStore& store = GetInteractiveStore();
    store.records.clear();
    store.FromXml(slideText());
}

void resetStates() {
    for (KpInteractiveItem& item : GetInteractiveStore().records)
        for (KpInteractiveAction& a : item.actions) a.executeState = false;
}

void BM_PlainParsePlayerSlide(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray utf8 = slideText().toUtf8();
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    }
}

void BM_PlayerSlideFromXml(benchmark::State& state) {
    for (auto _ : state) loadStore();
    GetInteractiveStore().records.clear();
}

// The player without a lesson behind it: what is measured is the lookup and
// the chain walk, not the canvas.
void BM_PlayerClickOnTheLastTrigger(benchmark::State& state) {
    loadStore();
    CKpInteractiveActions player(nullptr, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(player.TriggerItem(kItemBase + kTriggers - 1, QStringLiteral("click")));
        GetInteractiveStore().records.last().actions[3].executeState = false;
    }
    GetInteractiveStore().records.clear();
}

void BM_PlayerStartEnterTargets(benchmark::State& state) {
    loadStore();
    CKpInteractiveActions player(nullptr, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(player.StartEnterTargets());
        resetStates();
    }
    GetInteractiveStore().records.clear();
}

} // namespace

BENCHMARK(BM_PlainParsePlayerSlide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerSlideFromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerClickOnTheLastTrigger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerStartEnterTargets)->Unit(benchmark::kMicrosecond);
