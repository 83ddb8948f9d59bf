// Command files ("CommandPump" with its "LocalCommands" batches) as a lesson
// recording leaves them: any bytes are taken and nothing already in the
// history is lost; the commands that load save to a file that loads all of
// them again, without a refusal, and saves to the same bytes.
#include "tests/support/KpCommandTestKit.h"
#include "FuzzCheck.h"

#include <QFile>

namespace {

QString g_dir;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves the history of the buffer from the given command on, with batch
// number 0, and answers the bytes.
QByteArray saveHistory(CKpCommandsBuffer& buffer, const QString& path, qsizetype from) {
    buffer.Local().SetBatchNumber(0);
    KP_FUZZ_CHECK(buffer.SaveCommandPump(path, saveBaseInformation, {buffer.Local().Items().mid(from)}) == S_OK);
    return readAll(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = kpfuzz::temporaryDataRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const QString input = g_dir + QStringLiteral("/input.cnd");
    {
        QFile f(input);
        KP_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
    CKpCommandsBuffer& buffer = *doc->buffer;
    // One command already in the document.
    kp::ComPtr<IKpCommand> present;
    buffer.CreateCommandByName(QStringLiteral("Item_Create"), present.put());
    KP_FUZZ_CHECK(present);
    doc->AddCommand(present.get());
    KpCommandLoadReport report;
    const HRESULT hr = buffer.LoadCommandPump(input, &report);
    KP_FUZZ_CHECK(buffer.Local().Count() >= 1 && buffer.Local().At(0) == present.get());
    KP_FUZZ_CHECK(buffer.Local().Count() == 1 + report.loaded);
    if (FAILED(hr)) {
        KP_FUZZ_CHECK(report.loaded == 0);
        doc->finalRelease();
        return 0;
    }
    const QByteArray once = saveHistory(buffer, g_dir + QStringLiteral("/once.cnd"), 1);

    kp::ComPtr<kptest::TestPresentation> other = kptest::TestPresentation::create();
    KpCommandLoadReport again;
    KP_FUZZ_CHECK(other->buffer->LoadCommandPump(g_dir + QStringLiteral("/once.cnd"), &again) == S_OK);
    KP_FUZZ_CHECK(again.refused == 0 && again.loaded == report.loaded);
    KP_FUZZ_CHECK(saveHistory(*other->buffer, g_dir + QStringLiteral("/twice.cnd"), 0) == once);
    other->finalRelease();
    doc->finalRelease();
    return 0;
}
