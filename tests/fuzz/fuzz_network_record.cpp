// Command records as a peer's transport hands them to a presentation: any
// bytes are taken. The length check and the presentation agree on what is
// refused; a record that passes names a command of the factory exactly;
// after the received commands ran, the slide list is whole (every shown
// slide is one of the document's, the active index lies within the list)
// and no file outside the data folder became a slide's background.
#include "FuzzCheck.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"

#include <QDir>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kpfuzz::temporaryDataRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static const QString folder = kpfuzz::temporaryDataRoot() + QStringLiteral("/peer/");
    QDir().mkpath(folder + QStringLiteral("Temp"));
    DocumentFixture doc;
    doc.presentation->SetDataFolder(folder);
    doc.presentation->SetCanvasWnd(7);
    doc.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);

    const bool readable = CKpCommandsBuffer::CheckNetRecord(data, int64_t(size));
    const HRESULT entry = doc.ip()->AddCommandString(data, LONG(size), 0);
    KP_FUZZ_CHECK(readable == SUCCEEDED(entry));
    kp::ComPtr<IKpCommand> made;
    if (SUCCEEDED(doc.presentation->commandBuffer()->MakeNetCommand(data, int64_t(size), made.put()))) {
        KP_FUZZ_CHECK(made);
        QString name;
        made->get_Name(&name);
        KP_FUZZ_CHECK(CKpCommandsBuffer::FactoryNames().contains(name));
    }
    doc.presentation->ProcessNetCommands();

    CKpSlides* slides = doc.slides();
    const auto& owned = slides->owned();
    for (CKpSlide* slide : slides->visible()) {
        KP_FUZZ_CHECK(std::find(owned.begin(), owned.end(), slide) != owned.end());
        QString backFile;
        slide->get_SlideBackFile(&backFile);
        KP_FUZZ_CHECK(backFile.isEmpty() || QDir::cleanPath(backFile).startsWith(QDir::cleanPath(folder)));
    }
    KP_FUZZ_CHECK(slides->activeIndex() < int(slides->visible().size()));
    return 0;
}
