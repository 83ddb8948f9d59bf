// Every stored byte stays as it was: each lesson of the corpus (a folder of
// tests/data/lessons/ holding a container's entries) is zipped into a
// container, opened in a fresh presentation, saved again, and each entry
// of the saved container is compared, by its SHA-256, with what the
// storage wrote when the list (saved.sha256 beside the lessons) was made.
// The lesson is saved once more with the XML layer's reading shortcuts off:
// the same bytes. (Each lesson names its presentation's NetID, so nothing
// new is made up when it is opened.)
//
// KP_RECORD_LESSON_CORPUS=1 writes the list anew from what the code at hand
// saves (for a deliberate change of the stored form only).
#include "StorageTestKit.h"

#include "platform/xml/KpXmlFastPath.h"

#include <QCryptographicHash>
#include <QDir>

#include <map>

using namespace kpstore;

namespace {

QString corpusFolder() { return QStringLiteral(KP_SOURCE_ROOT "/tests/data/lessons"); }
QString listFile() { return corpusFolder() + QStringLiteral("/saved.sha256"); }

// The lessons' folders, sorted.
QStringList lessons() {
    QStringList out = QDir(corpusFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return out;
}

// Zips the lesson's entries (files of its folder, names as they stand) with
// the document password.
void makeContainer(const QString& lesson, const QString& container) {
    kp::zip::Archive archive;
    ASSERT_TRUE(archive.open(container, kp::zip::Archive::Mode::Create)) << container.toStdString();
    const QDir folder(corpusFolder() + QLatin1Char('/') + lesson);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        ASSERT_TRUE(archive.addFile(folder.filePath(name), name, kp::storage::documentPassword())) << name.toStdString();
    ASSERT_TRUE(archive.close());
}

// "entry sha256" of every entry of the saved container, the folders of the
// opened and the saved container written as "<opened>" and "<saved>" (and
// the test's root as "<root>"), so that lessons saved in other places compare.
std::map<QString, QString> savedHashes(const QString& opened, const QString& saved, const QString& root) {
    std::map<QString, QString> out;
    for (auto [name, bytes] : entries(saved)) {
        bytes.replace(QFileInfo(opened).absolutePath().toUtf8(), "<opened>");
        bytes.replace(QFileInfo(saved).absolutePath().toUtf8(), "<saved>");
        bytes.replace(root.toUtf8(), "<root>");
        out[name] = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    return out;
}

// Opens `container` and saves it as lesson.tev in the folder `target`; the
// hashes of what was saved.
std::map<QString, QString> openAndSave(const QString& container, const QString& target, const QString& root) {
    EXPECT_TRUE(QDir().mkpath(target));
    const QString saved = target + QStringLiteral("/lesson.tev");
    DocumentFixture f;
    EXPECT_EQ(f.ip()->FileOpen(container), S_OK) << container.toStdString();
    EXPECT_EQ(f.ip()->FileSaveAs(saved), S_OK) << saved.toStdString();
    return savedHashes(container, saved, root);
}

std::map<QString, QString> readList() {
    std::map<QString, QString> out;
    const QByteArray text = readFile(listFile());
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0) out[QString::fromUtf8(line.left(space))] = QString::fromLatin1(line.mid(space + 1));
    }
    return out;
}

} // namespace

TEST(LessonCorpusBytes, OpenedAndSavedLessonsAreTheBytesTheStorageAlwaysWrote) {
    ASSERT_FALSE(lessons().isEmpty()) << corpusFolder().toStdString();
    kptest::TempRoot root;
    std::map<QString, QString> saved;
    for (const QString& lesson : lessons()) {
        SCOPED_TRACE(lesson.toStdString());
        const QString folder = root.file(lesson);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/in")));
        const QString container = folder + QStringLiteral("/in/lesson.tev");
        makeContainer(lesson, container);
        const std::map<QString, QString> first = openAndSave(container, folder + QStringLiteral("/first"), root.path());
        ASSERT_FALSE(first.empty());
        // The same read the library's own way.
        {
            const kp::xml::testing::LibraryReading libraryWay;
            EXPECT_EQ(openAndSave(container, folder + QStringLiteral("/plain"), root.path()), first);
        }
        for (const auto& [entry, hash] : first) saved[lesson + QLatin1Char('/') + entry] = hash;
    }
    if (qEnvironmentVariableIntValue("KP_RECORD_LESSON_CORPUS")) {
        QByteArray text;
        for (const auto& [name, hash] : saved) text += name.toUtf8() + ' ' + hash.toLatin1() + '\n';
        writeFile(listFile(), text);
        GTEST_SKIP() << "recorded " << saved.size() << " entries in " << listFile().toStdString();
    }
    const std::map<QString, QString> expected = readList();
    ASSERT_FALSE(expected.empty()) << listFile().toStdString();
    for (const auto& [name, hash] : expected) {
        const auto it = saved.find(name);
        EXPECT_TRUE(it != saved.end()) << name.toStdString() << " is no longer saved";
        if (it != saved.end()) EXPECT_EQ(it->second, hash) << name.toStdString() << " is saved differently";
    }
    for (const auto& [name, hash] : saved)
        EXPECT_TRUE(expected.count(name)) << name.toStdString() << " is saved but was not before";
}
