// Saving and loading a command file of 20,000 item-create commands, beside
// pugixml's own saving and parsing of the same file (the counter
// "x_pugixml" is our best time over pugixml's).
#include "tests/support/KpCommandTestKit.h"

#include <QFile>
#include <QTemporaryDir>

#include "bench/support/BestOf.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>

namespace {

// Sets both the number of commands written and the number the load report is compared with, so
// fill must add exactly one command per step.
constexpr int kCommands = 20000;
using kpbench::Clock;


// Returns the buffer's items as raw pointers, so the presentation has to stay alive while the list
// is in use.
QList<IKpCommand*> fill(kptest::TestPresentation* doc) {
    for (int i = 0; i < kCommands; ++i) {
        kp::ComPtr<IKpCommand> command;
        doc->buffer->CreateCommandByName(QStringLiteral("Item_Create"), command.put());
        // This cast is unchecked and relies on the name above yielding this command class.
        auto* create = static_cast<CKpCommandItemCreate*>(command.get());
        create->m_netId = 1700000000000000000ull + uint64_t(i);
        create->m_startTime = 1000000ull * uint64_t(i);
        // Commands don't overlap: number 3 runs from 3,000,000 to 3,005,000 and number 4 starts at
        // 4,000,000.
        create->m_endTime = create->m_startTime + 5000;
        create->m_ids = {1699999999999999999ull, 1700000000000000000ull + uint64_t(i)};
        // Integer division puts 1000 neighbours in a batch: i = 999 gives 1, i = 1000 gives 2, and
        // the last command gets 20.
        create->m_commandBatchNumber = 1 + i / 1000;
        // detach passes on the reference without releasing it, so the smart pointer's end at the
        // close of the loop body leaves the buffered command alone.
        doc->buffer->Local().Add(command.detach());
    }
    return doc->buffer->Local().Items();
}

void BM_SaveCommandFile(benchmark::State& state) {
    QTemporaryDir dir;
    kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
    const QList<IKpCommand*> commands = fill(doc.get());
    const QString path = dir.filePath(QStringLiteral("bench.cnd"));
    // An untimed save comes first because pugixml needs a finished file to load its reference tree
    // from.
    doc->buffer->SaveCommandPump(path, saveBaseInformation, {commands});
    pugi::xml_document reference;
    reference.load_file(path.toLocal8Bit().constData());
    const QString copy = dir.filePath(QStringLiteral("pugixml.cnd"));
    const double pugixml = kpbench::bestOf([&] { reference.save_file(copy.toLocal8Bit().constData(), "", pugi::format_raw); });
    // The huge start value lets the first measured run replace it.
    double ours = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const HRESULT hr = doc->buffer->SaveCommandPump(path, saveBaseInformation, {commands});
        ours = std::min(ours, kpbench::secondsSince(t0));
        benchmark::DoNotOptimize(hr);
    }
    // Below 1 means our save was faster: 20 ms against 10 ms gives 2.
    state.counters["x_pugixml"] = ours / pugixml;
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_SaveCommandFile)->Unit(benchmark::kMillisecond);

void BM_LoadCommandFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cnd"));
    {
        // The inner scope destroys the writing presentation before anything is measured.
        kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
        doc->buffer->SaveCommandPump(path, saveBaseInformation, {fill(doc.get())});
    }
    const double pugixml = kpbench::bestOf([&] {
        pugi::xml_document d;
        benchmark::DoNotOptimize(d.load_file(path.toLocal8Bit().constData()));
    });
    double ours = 1e30;
    for (auto _ : state) {
        kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
        KpCommandLoadReport report;
        // The clock starts after the presentation is created, so the ratio covers loading alone,
        // while the benchmark's own time includes that creation.
        const auto t0 = Clock::now();
        doc->buffer->LoadCommandPump(path, &report);
        ours = std::min(ours, kpbench::secondsSince(t0));
        if (report.loaded != kCommands) state.SkipWithError("not every command loaded");
        // Tearing down the loaded commands is kept out of the reported time.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["x_pugixml"] = ours / pugixml;
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_LoadCommandFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
