// The document and slide XML a lesson file holds ("Slides" and "Slide"
// elements with their items, tags, background lines and attributes): any
// bytes are taken; a document that reads saves to XML that reads again and
// saves to the very same XML, so nothing read is lost on the second round.
#include "canvas/document/DocumentTestKit.h"
#include "FuzzCheck.h"

#include "platform/xml/KpXml.h"

#include <QGuiApplication>

namespace {

// The XML of the presentation's slides below a "DataManager" root.
QString saved(CKpPresentation* presentation) {
    kp::xml::Document doc;
    doc.setDocumentElement(doc.createElement(QStringLiteral("DataManager")));
    const kp::xml::Element root = doc.documentElement();
    KP_FUZZ_CHECK(SUCCEEDED(presentation->slides()->SaveToXml(doc, root, loadBaseInformation)));
    return root.xml();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kpfuzz::temporaryDataRoot();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    kp::xml::Result r;
    const kp::xml::Document doc =
        kp::xml::Document::fromXml(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), &r);
    if (!r)
        return 0;
    QString first;
    {
        DocumentFixture f;
        if (f.slides()->LoadFromXml(doc, doc.documentElement(), loadBaseInformation) != S_OK)
            return 0;
        first = saved(f.presentation.get());
    }
    kp::xml::Result r2;
    const kp::xml::Document again = kp::xml::Document::fromXml(first, &r2);
    KP_FUZZ_CHECK(r2);
    DocumentFixture f;
    KP_FUZZ_CHECK(f.slides()->LoadFromXml(again, again.documentElement(), loadBaseInformation) == S_OK);
    KP_FUZZ_CHECK(saved(f.presentation.get()) == first);
    return 0;
}
