// A save deflates the document XML while its slides are written and the
// commands beside it: the container holds the same entries, byte for byte
// and in the same order, as a save that writes both as files for the zip
// layer to deflate; it reads back whole, and a save that fails leaves the
// old file as it was.
#include "StorageTestKit.h"

#include "canvas/storage/KpDocumentContainer.h"

#include <zip.h>

using namespace kpstore;

namespace {

// Turns deflating while writing on or off for one scope.
struct DeflatingWhileWriting {
    bool was = kp::storage::testing::deflatesWhileWriting();
    explicit DeflatingWhileWriting(bool on) { kp::storage::testing::setDeflatesWhileWriting(on); }
    ~DeflatingWhileWriting() { kp::storage::testing::setDeflatesWhileWriting(was); }
};

// The entries' names in their stored order, with each stored stream
// (decrypted, still deflated) and its CRC.
struct Stored {
    QStringList names;
    std::vector<QByteArray> streams;
    std::vector<uint32_t> crcs;
};
Stored storedEntries(const QString& container) {
    Stored s;
    int code = 0;
    zip* z = zip_open(QFile::encodeName(container).constData(), ZIP_RDONLY, &code);
    if (!z) return s;
    const QByteArray pw = kp::storage::documentPassword();
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        s.names << QString::fromUtf8(st.name);
        s.crcs.push_back(st.crc);
        QByteArray stream;
        if (zip_file_t* f = zip_fopen_index_encrypted(z, zip_uint64_t(i), ZIP_FL_COMPRESSED, pw.constData())) {
            char buffer[65536];
            for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) stream.append(buffer, qsizetype(n));
            zip_fclose(f);
        }
        s.streams.push_back(stream);
    }
    zip_discard(z);
    return s;
}

// A lesson without clashing file names: slides with probe items and a
// background picture, a group made by a command, a file tag and an
// attached-file tag; for a lesson document also a deleted slide.
void makeLesson(DocumentFixture& f, const kptest::TempRoot& root, int slides, bool withDeleted) {
    const QString picture = root.file("media/board.png");
    const QString sheet = root.file("notes/sheet.pdf");
    writeFile(picture, randomBytes(20000, 7));
    writeFile(sheet, randomBytes(900, 8));
    for (int s = 0; s < slides; ++s) {
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, s == 1 ? picture : QString(), nullptr);
        for (int i = 0; i < 30; ++i) f.addProbe(float(5 + i * 7), float(10 + s));
    }
    addGroupCommand(f);
    if (withDeleted) f.slides()->RemoveVisibleAt(0);  // kept for undo: a "DeleteSlide"
    f.presentation->fileSetTag("Subject", "Geography & <maps>");
    static_cast<IKpAttachTags*>(f.presentation.get())->SetTag("Sheet", sheet);
    f.ip()->SetDirty(VARIANT_TRUE);
}

// Saves the lesson as "b/<file>" writing the XML and the commands as files
// for the zip layer, then as "a/<file>" deflating them while they are written.
void saveBothWays(DocumentFixture& f, const kptest::TempRoot& root, const QString& file) {
    QDir().mkpath(root.file("a"));
    QDir().mkpath(root.file("b"));
    {
        DeflatingWhileWriting off(false);
        ASSERT_EQ(f.ip()->FileSaveAs(root.file(QStringLiteral("b/") + file)), S_OK);
    }
    DeflatingWhileWriting on(true);
    ASSERT_EQ(f.ip()->FileSaveAs(root.file(QStringLiteral("a/") + file)), S_OK);
}

} // namespace

TEST(DeflateWhileWriting, TheContainerHoldsWhatTheFileByFileSaveWrites) {
    const struct {
        const char* name;
        const char* file;
        int slides;
        bool withDeleted;
    } cases[] = {
        {"lesson", "lesson.tev", 12, false},
        {"one slide", "one.tev", 1, false},
        {"dual-board lesson with a deleted slide", "board.dpb", 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::TempRoot root;
        DocumentFixture f;
        makeLesson(f, root, c.slides, c.withDeleted);
        const QString streamed = root.file(QStringLiteral("a/") + c.file);
        const QString byFiles = root.file(QStringLiteral("b/") + c.file);
        ASSERT_NO_FATAL_FAILURE(saveBothWays(f, root, c.file));
        const std::map<QString, QByteArray> a = entries(streamed), b = entries(byFiles);
        EXPECT_EQ(a, b);
        ASSERT_GE(a.size(), 3u);  // the XML, the commands, the picture, the sheet
        const Stored sa = storedEntries(streamed), sb = storedEntries(byFiles);
        EXPECT_EQ(sa.names, sb.names);
        EXPECT_EQ(sa.crcs, sb.crcs);
        ASSERT_EQ(sa.streams.size(), sb.streams.size());
        for (size_t i = 0; i < sa.streams.size(); ++i) EXPECT_TRUE(sa.streams[i] == sb.streams[i]) << i;
        // Whole for Info-ZIP too.
        QByteArray out;
        EXPECT_EQ(run("unzip", {"-t", "-P", password(), streamed}, &out), 0) << out.toStdString();
        // And read back: the same slides with the same items (a lesson
        // document opens with its recording, not here).
        if (c.withDeleted) continue;
        DocumentFixture g;
        ASSERT_EQ(g.ip()->FileOpen(streamed), S_OK);
        ASSERT_EQ(g.slides()->visible().size(), f.slides()->visible().size());
        for (size_t i = 0; i < f.slides()->visible().size(); ++i) {
            ULONG read = 0, made = 0;
            g.slides()->visible()[i]->itemList()->get_Count(&read);
            f.slides()->visible()[i]->itemList()->get_Count(&made);
            EXPECT_EQ(read, made) << i;
        }
    }
}

// A lesson whose document XML is larger than the zip layer deflates as one
// stream (it goes in pieces side by side): the container still holds the
// entries of the file-by-file save byte for byte, whole for Info-ZIP, and
// the lesson reads back with every item.
TEST(DeflateWhileWriting, ALargeLessonHoldsWhatTheFileByFileSaveWrites) {
    kptest::TempRoot root;
    DocumentFixture f;
    constexpr int kSlides = 40, kItems = 500;
    for (int s = 0; s < kSlides; ++s) {
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        for (int i = 0; i < kItems; ++i) f.addProbe(float(3 + i % 900), float(7 + (i * 13) % 700));
    }
    f.ip()->SetDirty(VARIANT_TRUE);
    const QString streamed = root.file("a/large.tev");
    const QString byFiles = root.file("b/large.tev");
    ASSERT_NO_FATAL_FAILURE(saveBothWays(f, root, "large.tev"));
    const std::map<QString, QByteArray> a = entries(streamed), b = entries(byFiles);
    ASSERT_TRUE(a.count(QStringLiteral("large.xml")));
    ASSERT_GT(uint64_t(a.at(QStringLiteral("large.xml")).size()), uint64_t(kp::zip::DeflatingWriter::kSerialUpTo));
    EXPECT_TRUE(a == b);
    const Stored sa = storedEntries(streamed), sb = storedEntries(byFiles);
    EXPECT_EQ(sa.names, sb.names);
    EXPECT_EQ(sa.crcs, sb.crcs);
    QByteArray out;
    EXPECT_EQ(run("unzip", {"-t", "-P", password(), streamed}, &out), 0) << out.toStdString();
    DocumentFixture g;
    ASSERT_EQ(g.ip()->FileOpen(streamed), S_OK);
    ASSERT_EQ(g.slides()->visible().size(), f.slides()->visible().size());
    ULONG items = 0;
    for (CKpSlide* slide : g.slides()->visible()) {
        ULONG n = 0;
        slide->itemList()->get_Count(&n);
        items += n;
    }
    EXPECT_EQ(items, ULONG(kSlides * kItems));
}

// Saved over an older file: the same result both ways, and the old
// entries that no longer belong go.
TEST(DeflateWhileWriting, ASaveOverAnOlderLessonReplacesIt) {
    kptest::TempRoot root;
    DocumentFixture f;
    makeLesson(f, root, 4, false);
    const QString target = root.file("class/lesson.tev");
    QDir().mkpath(root.file("class"));
    ASSERT_EQ(f.ip()->FileSaveAs(target), S_OK);
    f.slides()->AddSlide(-1, "Normal", 0xFF00FF00u, QString(), nullptr);
    f.addProbe(33, 44);
    f.ip()->SetDirty(VARIANT_TRUE);
    ASSERT_EQ(f.ip()->FileSave(), S_OK);
    const std::map<QString, QByteArray> saved = entries(target);
    DeflatingWhileWriting off(false);
    const QString byFiles = root.file("other/lesson.tev");
    QDir().mkpath(root.file("other"));
    ASSERT_EQ(f.ip()->FileSaveAs(byFiles), S_OK);
    EXPECT_EQ(saved, entries(byFiles));
    DocumentFixture g;
    ASSERT_EQ(g.ip()->FileOpen(target), S_OK);
    EXPECT_EQ(g.slides()->visible().size(), 5u);
}

// A save that cannot be written reports failure and leaves the file that
// was there as it was.
TEST(DeflateWhileWriting, AFailedSaveLeavesTheOldFileAndSaysSo) {
    kptest::TempRoot root;
    DocumentFixture f;
    makeLesson(f, root, 3, false);
    const QString target = root.file("class/lesson.tev");
    QDir().mkpath(root.file("class"));
    ASSERT_EQ(f.ip()->FileSaveAs(target), S_OK);
    const QByteArray old = readFile(target);
    f.addProbe(70, 80);
    f.ip()->SetDirty(VARIANT_TRUE);

    // Marked read-only: not replaced, whoever saves.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_EQ(f.ip()->FileSaveAs(target), E_FAIL);
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(readFile(target), old);
    // A folder in the target's place, and a folder that is not there.
    const QString folder = root.file("class/folder.tev");
    QDir().mkpath(folder + "/inside");
    EXPECT_EQ(f.ip()->FileSaveAs(folder), E_FAIL);
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_EQ(f.ip()->FileSaveAs(root.file("missing/lesson.tev")), E_FAIL);
    EXPECT_FALSE(QFileInfo::exists(root.file("missing/lesson.tev")));
    // Nothing half-written beside the old file.
    EXPECT_EQ(QDir(root.file("class")).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.tev"});
    EXPECT_EQ(readFile(target), old);
    // And a save that can be written still is.
    EXPECT_EQ(f.ip()->FileSaveAs(target), S_OK);
    EXPECT_NE(readFile(target), old);
}
