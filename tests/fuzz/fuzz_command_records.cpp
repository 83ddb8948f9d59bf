// Command records as peers send them over the network (a command's text
// form, read into a command made by its name): any text is taken; a record
// that reads writes a text that reads into a new command made by the same
// name, which then has the same name and writes the very same text again.
#include "tests/support/KpCommandTestKit.h"
#include "FuzzCheck.h"

#include "platform/xml/KpXml.h"


namespace {

constexpr LoadFileOption kRead = LoadFileOption(loadBaseInformation | loadNetworkInformation);
constexpr SaveFileOption kWrite = SaveFileOption(saveBaseInformation | saveNetworkInformation);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kpfuzz::temporaryDataRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 15)
        return 0;
    const QStringList& names = CKpCommandsBuffer::FactoryNames();
    const QString name = names[data[0] % names.size()];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    kp::ComPtr<kptest::TestPresentation> doc = kptest::TestPresentation::create();
    CKpCommandsBuffer& buffer = *doc->buffer;
    kp::ComPtr<IKpCommand> first;
    if (FAILED(buffer.CreateCommandByName(name, first.put())) || !first) {
        doc->finalRelease();
        return 0; // a name whose class this build does not have
    }
    // Text that is not XML leaves the command as it was (and answers S_OK);
    // only records that parse say anything about the round trip.
    kp::xml::Result parsed;
    kp::xml::Document::fromXml(text, &parsed);
    if (first->FromString(text, kRead) == S_OK && parsed) {
        QString once;
        KP_FUZZ_CHECK(first->ToString(kWrite, &once) == S_OK);
        kp::ComPtr<IKpCommand> second;
        buffer.CreateCommandByName(name, second.put());
        KP_FUZZ_CHECK(second->FromString(once, kRead) == S_OK);
        QString twice;
        second->ToString(kWrite, &twice);
        KP_FUZZ_CHECK(twice == once);
        QString firstName, secondName;
        first->get_Name(&firstName);
        second->get_Name(&secondName);
        KP_FUZZ_CHECK(secondName == firstName);
    }
    doc->finalRelease();
    return 0;
}
