// Saving and loading a command file of 20,000 item-create commands.
#include "tests/support/KpCommandTestKit.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCommands = 20000;

QList<IKpCommand*> fill(kptest::TestPresentation* doc) {
    for (int i = 0; i < kCommands; ++i) {
        kp::ComPtr<IKpCommand> command;
        doc->buffer->CreateCommandByName(QStringLiteral("Item_Create"), command.put());
        auto* create = static_cast<CKpCommandItemCreate*>(command.get());
        create->m_netId = 1700000000000000000ull + uint64_t(i);
        create->m_startTime = 1000000ull * uint64_t(i);
        create->m_endTime = create->m_startTime + 5000;
        create->m_ids = {1699999999999999999ull, 1700000000000000000ull + uint64_t(i)};
        create->m_commandBatchNumber = 1 + i / 1000;
        doc->buffer->Local().Add(command.detach());
    }
    return doc->buffer->Local().Items();
}

void BM_SaveCommandFile(benchmark::State& state) {
    QTemporaryDir dir;
    kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
    const QList<IKpCommand*> commands = fill(doc.get());
    const QString path = dir.filePath(QStringLiteral("bench.cnd"));
    for (auto _ : state) {
        const HRESULT hr = doc->buffer->SaveCommandPump(path, saveBaseInformation, {commands});
        benchmark::DoNotOptimize(hr);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_SaveCommandFile)->Unit(benchmark::kMillisecond);

void BM_LoadCommandFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cnd"));
    {
        kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
        doc->buffer->SaveCommandPump(path, saveBaseInformation, {fill(doc.get())});
    }
    for (auto _ : state) {
        kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
        KpCommandLoadReport report;
        doc->buffer->LoadCommandPump(path, &report);
        if (report.loaded != kCommands) state.SkipWithError("not every command loaded");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_LoadCommandFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
