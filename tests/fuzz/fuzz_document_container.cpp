// Opening a lesson container: the first byte chooses whether the rest is the
// container file itself or a list of entries (name, bytes) that is zipped
// with the document password first, so that hostile entry names and
// document XML reach the reader. Nothing may be written outside the
// container's extraction folder, a refused container leaves the open
// document as it was (and no folder behind), and a container that opens
// saves to one that opens to the same document.
#include "canvas/document/DocumentTestKit.h"
#include "FuzzCheck.h"

#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpStorageSettings.h"
#include "helpers/KpHelperPath.h"
#include "platform/zip/KpZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <map>

namespace {

QString work() {
    static const QString path = kpfuzz::temporaryDataRoot() + QStringLiteral("/work");
    return path;
}

// Every file below the folder (relative path -> bytes) and every folder (-> "/").
std::map<QString, QByteArray> tree(const QString& folder) {
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) out[name] = "/";
        else if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
        else out[name] = "<unreadable>";
    }
    return out;
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The entries of the input zipped into the container; false when the zip
// layer takes none of them.
bool zipEntries(kpfuzz::Input& in, const QString& container) {
    kp::zip::Archive archive;
    KP_FUZZ_CHECK(archive.open(container, kp::zip::Archive::Mode::Create));
    int added = 0;
    for (int i = 0; in.left() > 0 && i < 16; ++i) {
        // One file per entry: the zip layer reads them when it closes.
        const QString source = kpfuzz::temporaryDataRoot() + QStringLiteral("/entry-%1.bin").arg(i);
        const std::string name = in.bytes(in.u8());
        const std::string bytes = in.bytes(in.u16());
        KP_FUZZ_CHECK(put(source, QByteArray(bytes.data(), qsizetype(bytes.size()))));
        if (archive.addFile(source, QString::fromUtf8(name.data(), int(name.size())), kp::storage::documentPassword()))
            ++added;
    }
    return archive.close() && added > 0;
}

// The slides' XML of the presentation, its extraction folder written as "<folder>".
QString document(CKpPresentation* presentation, const QString& folder) {
    kp::xml::Document doc;
    doc.setDocumentElement(doc.createElement(QStringLiteral("DataManager")));
    const kp::xml::Element root = doc.documentElement();
    KP_FUZZ_CHECK(SUCCEEDED(presentation->slides()->SaveToXml(doc, root, loadBaseInformation)));
    QString xml = root.xml();
    if (!folder.isEmpty()) xml.replace(folder, QStringLiteral("<folder>"));
    return xml;
}

bool open(DocumentFixture& f, const QString& path, QString* folder) {
    QString error;
    return kp::storage::OpenDocument(*f.presentation, path, kp::storage::kOptionsTev, folder, &error);
}

void save(DocumentFixture& f, const QString& path) {
    kp::storage::SaveSnapshot snapshot;
    QString error;
    KP_FUZZ_CHECK(kp::storage::PrepareSave(*f.presentation, path, kp::storage::kOptionsTev, false, &snapshot, &error));
    KP_FUZZ_CHECK(kp::storage::WriteSnapshot(snapshot, &error));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return kpfuzz::startApp<QGuiApplication>(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18)
        return 0;
    QDir(work()).removeRecursively();
    KP_FUZZ_CHECK(QDir().mkpath(work()));
    KP_FUZZ_CHECK(put(work() + QStringLiteral("/beside.txt"), "a file next to the lesson"));
    const QString container = work() + QStringLiteral("/lesson.tev");
    kpfuzz::Input in(data, size);
    if (in.u8() & 1) {
        if (!zipEntries(in, container))
            return 0;
    } else {
        const std::string bytes = in.rest();
        KP_FUZZ_CHECK(put(container, QByteArray(bytes.data(), qsizetype(bytes.size()))));
    }

    const std::map<QString, QByteArray> before = tree(work());
    DocumentFixture f;
    f.presentation->put_NetID(77);
    f.presentation->SetPresentationStyle(3);
    const QString unopened = document(f.presentation.get(), {});
    QString folder;
    const bool opened = open(f, container, &folder);
    const std::map<QString, QByteArray> after = tree(work());
    // What was there stays as it was; anything new lies in the extraction folder.
    const QString extraction = QDir(work()).relativeFilePath(kp::storage::ExtractionFolderOf(container));
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        KP_FUZZ_CHECK(now != after.end() && now->second == bytes);
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name)) continue;
        KP_FUZZ_CHECK(opened);
        KP_FUZZ_CHECK(name == extraction.chopped(1) || name.startsWith(extraction));
    }
    if (!opened) {
        uint64_t id = 0;
        f.presentation->get_NetID(&id);
        KP_FUZZ_CHECK(id == 77);
        KP_FUZZ_CHECK(f.presentation->presentationStyle() == 3);
        KP_FUZZ_CHECK(document(f.presentation.get(), {}) == unopened);
        return 0;
    }
    KP_FUZZ_CHECK(folder == kp::storage::ExtractionFolderOf(container).chopped(1));

    const QString first = document(f.presentation.get(), folder);
    const QString again = work() + QStringLiteral("/again.tev");
    save(f, again);
    DocumentFixture g;
    QString againFolder;
    KP_FUZZ_CHECK(open(g, again, &againFolder));
    KP_FUZZ_CHECK(document(g.presentation.get(), againFolder) == first);
    return 0;
}
