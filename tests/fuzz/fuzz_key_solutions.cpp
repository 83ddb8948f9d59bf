// The boards' function-key solutions (UnifiedDevice.xml): any bytes are read
// as the file. What reads writes to solutions that read again and write the
// very same XML, no action read holds a field with the separator "|", and
// looking a key up in any solution stays safe.
#include "FuzzCheck.h"

#include "frame/devices/KpUniSolutions.h"
#include "platform/xml/KpXml.h"

#include <QFile>
#include <QGuiApplication>

namespace {

QString file() {
    static const QString path = kpfuzz::temporaryDataRoot() + QStringLiteral("/UnifiedDevice.xml");
    return path;
}

bool put(const QByteArray& bytes) {
    QFile f(file());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

// The solutions written below "UnifiedDevice/Solutions", as XML.
QString written(const KpUniSolutions& s) {
    kp::xml::Document doc;
    const kp::xml::Element root = doc.setDocumentElement(doc.createElement(QStringLiteral("UnifiedDevice")));
    const kp::xml::Element solutions = root.appendChildElement(QStringLiteral("Solutions"));
    for (const auto& solution : s.solutions()) solution->WriteXml(doc, solutions);
    return root.xml();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return kpfuzz::startApp<QGuiApplication>(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    KP_FUZZ_CHECK(put(QByteArray(reinterpret_cast<const char*>(data), int(size))));
    KpUniSolutions first(nullptr);
    first.setPath(file());
    if (!first.Load())
        return 0;
    for (const auto& solution : first.solutions()) {
        // No stored field holds the separator: every action splits into its
        // own three fields, so what runs is the whole file name or address.
        for (const auto& button : solution->buttons)
            for (const QString* action : {&button->writeAction, &button->mouseAction, &button->functionAction})
                KP_FUZZ_CHECK(KpSplitAction(*action).valid);
        for (int key : {-1, 0, 1, 49, 50, 99, 100, 255, INT32_MAX}) {
            int side = -1;
            for (const char* mode : {"WriteMode", "MouseMode"}) {
                first.GetButtonAction(solution->id, key, QString::fromLatin1(mode), &side);
                KP_FUZZ_CHECK(side >= 0 && side <= 2);
            }
        }
    }
    const QString once = written(first);
    KP_FUZZ_CHECK(put(once.toUtf8()));
    KpUniSolutions second(nullptr);
    second.setPath(file());
    KP_FUZZ_CHECK(second.Load());
    KP_FUZZ_CHECK(written(second) == once);
    return 0;
}
