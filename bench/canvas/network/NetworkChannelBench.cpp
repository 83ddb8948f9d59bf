// Publishing 1,000 commands (each copy's record built and handed to a sink
// that copies it, one worker at a time, in order) and the receiver's cost
// per record (check, parse, make by name, perform).
#include "canvas/commands/KpCommandSlideTransform.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/network/LoopbackSink.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCommands = 1000;

// A document with one slide of 20 items, to fill the commands' NetID lists.
struct Document : DocumentFixture {
    QTemporaryDir folder;
    Document() {
        presentation->SetDataFolder(folder.path() + QStringLiteral("/"));
        presentation->SetCanvasWnd(7);
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < 20; ++i) addProbe(float(10 * i), float(5 * i));
    }
    // A slide translate with a drag track of 12 steps, as the roaming tool makes it.
    kp::ComPtr<IKpCommand> translate() {
        kp::ComPtr<IKpCommand> made;
        presentation->CreateCommandByName(QStringLiteral("Slide_Translate"), made.put());
        KpTransformTrack track;
        for (int k = 0; k < 12; ++k) track.append(KpTransformStep{float(k), float(-k), 0, uint32_t(1000 + 16 * k)});
        static_cast<CKpCommandSlideTranslate*>(made.get())->SetParameters(track, 66, -66);
        return made;
    }
};

void BM_Publish1000Commands(benchmark::State& state) {
    Document doc;
    kp::ComPtr<IKpCommand> command = doc.translate();
    kp::ComPtr<kptest::LoopbackSink> sink = kptest::LoopbackSink::create();
    DWORD cookie = 0;
    doc.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie);
    auto* presentation = static_cast<IKpPresentation*>(doc.presentation.get());
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CKpCommandsPublish publish(presentation, 1);
        std::vector<IKpCommand*> copies;
        for (int i = 0; i < kCommands; ++i) {
            IKpCommand* copy = nullptr;
            command->GetPublishCommand(&copy);
            copies.push_back(copy);
        }
        state.ResumeTiming();
        // What the interface thread pays (record made, entry queued), then
        // the sending thread until every record reached the sink.
        for (IKpCommand* copy : copies) publish.Add(copy);
        publish.StartTimer();
        if (!publish.Publisher().WaitIdle(60000)) state.SkipWithError("the records were not all sent");
        state.PauseTiming();
        for (const QByteArray& r : sink->takeRecords()) bytes += r.size();
        state.ResumeTiming();
    }
    doc.presentation->m_networkEvents.Unadvise(cookie);
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Publish1000Commands)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildRecord(benchmark::State& state) {
    Document doc;
    kp::ComPtr<IKpCommand> command = doc.translate();
    for (auto _ : state) {
        QString xml;
        command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &xml);
        QByteArray record = kp::network::BuildRecord(xml, nullptr, 0);
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_BuildRecord)->Unit(benchmark::kMicrosecond);

void BM_ReceiveOneRecord(benchmark::State& state) {
    Document peer;
    // A record for a slide the receiver holds with its 20 items, so that
    // performing it moves them all.
    kp::ComPtr<IKpCommand> command = peer.translate();
    QString xml;
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &xml);
    const QByteArray record = kp::network::BuildRecord(xml, nullptr, 0);
    for (auto _ : state) {
        peer.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(record.constData()), LONG(record.size()), 0);
        peer.presentation->ProcessNetCommands();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveOneRecord)->Unit(benchmark::kMicrosecond);

} // namespace
