// The archive helper on real archives: adding, updating, pruning, the rules
// for unchanged and large files, and the limits of extraction.
#include "StorageTestKit.h"

#include "canvas/storage/KpHelperArchiveFiles.h"

#include <sys/stat.h>

using namespace kpstore;

namespace {
// Writing and reading back share this constant: each helper is built with it and entries() is
// given it again, so the two sides must change together.
const QByteArray kPw = "a1b2c3d4e5f6g7h8i";

// Names come out in the order in which entries() iterates. A comparison with a literal list
// therefore checks that order as well as the set of names.
QStringList entryNames(const QString& archive) {
    QStringList out;
    for (const auto& [name, bytes] : entries(archive, kPw)) out << name;
    return out;
}
} // namespace

TEST(ArchiveFiles, EnsureArchiveLeavesAnEmptyZipAndKeepsAnExistingFile) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString path = root.file("new.tev");
    ASSERT_TRUE(helper.EnsureArchive(path));
    EXPECT_EQ(readFile(path), kp::zip::emptyArchiveBytes());
    // The content is deliberately no zip. EnsureArchive still answers true and leaves the bytes
    // alone, so its success says that a file is there, not that the file is a readable archive.
    writeFile(root.file("other.tev"), "something");
    ASSERT_TRUE(helper.EnsureArchive(root.file("other.tev")));
    EXPECT_EQ(readFile(root.file("other.tev")), "something");
}

TEST(ArchiveFiles, AddFilesReplacesAnEntryOfTheSameNameInAnyLetterCase) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    // Entry names come from the last part of the path, so one/Pic.PNG and two/pic.png compete for
    // one entry although they lie in different folders.
    writeFile(root.file("one/Pic.PNG"), "first");
    writeFile(root.file("two/pic.png"), "second");
    writeFile(root.file("two/notes.txt"), "notes");
    ASSERT_TRUE(helper.AddFiles({root.file("one/Pic.PNG"), root.file("two/notes.txt")}, archive));
    ASSERT_TRUE(helper.AddFiles({root.file("two/pic.png")}, archive));
    const auto all = entries(archive, kPw);
    // The first call stores Pic.PNG and notes.txt. The second takes Pic.PNG out and stores
    // pic.png, which leaves two entries and not three. The entry carries the spelling of the newer
    // file, and notes.txt is untouched although the second call did not list it.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("pic.png"), "second");
    EXPECT_EQ(all.at("notes.txt"), "notes");
}

TEST(ArchiveFiles, UpdateKeepsUnchangedAndVanishedFilesReplacesChangedOnesAndPrunesTheRest) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    // Shared by same-large.mp4 and by the first state of changed-large.mp4. The changed state has
    // the same length and other bytes, so comparing sizes alone would miss the change. limit.bin
    // does the same one byte below kLargeFileSize.
    const QByteArray large = randomBytes(KpHelperArchiveFiles::kLargeFileSize + 4096, 7);
    struct File {
        QString name;
        QByteArray before, after;  // after: null means the file is gone
    } files[] = {
        {"same-small.png", "abc", "abc"},
        {"changed-small.png", "abc", "abcd"},
        {"same-large.mp4", large, large},
        {"changed-large.mp4", large, randomBytes(KpHelperArchiveFiles::kLargeFileSize + 4096, 8)},
        {"limit.bin", randomBytes(KpHelperArchiveFiles::kLargeFileSize - 1, 9),
         randomBytes(KpHelperArchiveFiles::kLargeFileSize - 1, 10)},
        {"gone.png", "was here", QByteArray()},
        {"empty-now.txt", "text", ""},
    };
    QStringList list;
    for (const File& f : files) {
        writeFile(root.file("src/" + f.name), f.before);
        list << root.file("src/" + f.name);
    }
    // This file stays on disk and is only missing from the second list. Pruning thus goes by the
    // list, while gone.png, which is listed but no longer on disk, keeps its stored entry.
    writeFile(root.file("src/dropped.png"), "not listed later");
    ASSERT_TRUE(helper.UpdateArchive(list + QStringList{root.file("src/dropped.png")}, archive, {}));
    for (const File& f : files) {
        // Null and empty are different here: QByteArray() deletes gone.png, while "" is empty but
        // not null, so empty-now.txt is rewritten with zero bytes and its entry must become empty
        // too.
        if (f.after.isNull()) QFile::remove(root.file("src/" + f.name));
        else writeFile(root.file("src/" + f.name), f.after);
    }
    ASSERT_TRUE(helper.UpdateArchive(list, archive, {}));
    const auto all = entries(archive, kPw);
    for (const File& f : files) {
        ASSERT_TRUE(all.count(f.name)) << f.name.toStdString();
        // A vanished file is expected with its old bytes, any other file with its new ones. For
        // example gone.png still reads "was here" and changed-small.png reads "abcd".
        EXPECT_EQ(all.at(f.name), f.after.isNull() ? f.before : f.after) << f.name.toStdString();
    }
    EXPECT_FALSE(all.count("dropped.png")) << "an entry no file stands for is removed";
    EXPECT_EQ(all.size(), std::size(files));
}

TEST(ArchiveFiles, MappedNamesAreUsedAndStayUniqueOverUpdates) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    writeFile(root.file("a/pic.png"), "a");
    writeFile(root.file("b/pic.png"), "b");
    const QStringList list = {root.file("a/pic.png"), root.file("b/pic.png")};
    // Keys are full source paths and values are entry names. a/pic.png has no key and falls back
    // to its own file name, so the two pictures do not collide.
    const std::map<QString, QString> map = {{root.file("b/pic.png"), "0123456789abcdef0123456789abcdef.png"}};
    // The second round runs over an archive that already holds both entries. It has to find
    // b/pic.png under its mapped name again; matching by file name would prune that entry or mix
    // up the two pictures.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(helper.UpdateArchive(list, archive, map));
        const auto all = entries(archive, kPw);
        ASSERT_EQ(all.size(), 2u) << round;
        EXPECT_EQ(all.at("pic.png"), "a");
        EXPECT_EQ(all.at("0123456789abcdef0123456789abcdef.png"), "b");
    }
}

TEST(ArchiveFiles, AnAttachmentThatIsAFolderIsSkippedAndTheOthersAreWritten) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    // A folder with a picture's name, listed before the real picture, so that skipping it must not
    // end the work on the rest of the list.
    QDir().mkpath(root.file("src/folder.png"));
    writeFile(root.file("src/open.png"), "open");
    writeFile(root.file("work/a.xml"), "<WorkSpace/>");
    ASSERT_TRUE(helper.WriteContainer({root.file("work/a.xml")}, {root.file("src/folder.png"), root.file("src/open.png")},
                                      archive, {}))
        << helper.lastError().toStdString();
    EXPECT_EQ(entryNames(archive), QStringList({"a.xml", "open.png"}));
}

TEST(ArchiveFiles, AnUnreadableAttachmentIsSkippedAndTheOthersAreWritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    writeFile(root.file("src/locked.png"), "secret");
    writeFile(root.file("src/open.png"), "open");
    ::chmod(QFile::encodeName(root.file("src/locked.png")).constData(), 0);
    writeFile(root.file("work/a.xml"), "<WorkSpace/>");
    // The answer is kept and checked only after the file mode is restored. An ASSERT placed here
    // would leave the test on failure with the file still locked.
    const bool ok = helper.WriteContainer({root.file("work/a.xml")}, {root.file("src/locked.png"), root.file("src/open.png")},
                                          archive, {});
    ::chmod(QFile::encodeName(root.file("src/locked.png")).constData(), 0644);
    ASSERT_TRUE(ok) << helper.lastError().toStdString();
    EXPECT_EQ(entryNames(archive), QStringList({"a.xml", "open.png"}));
}

TEST(ArchiveFiles, ExtractionRefusesArchivesBeyondTheLimits) {
    kptest::TempRoot root;
    KpHelperArchiveFiles helper(kPw);
    const QString archive = root.file("a.tev");
    // 3 << 20 is 3,145,728 bytes. Together with the 1000 bytes of x.txt the archive unpacks to
    // 3,146,728 bytes in two entries, and the limits below are set around these figures.
    writeFile(root.file("src/zeros.bin"), QByteArray(3 << 20, '\0'));
    writeFile(root.file("src/x.txt"), QByteArray(1000, 'x'));
    ASSERT_TRUE(helper.AddFiles({root.file("src/zeros.bin"), root.file("src/x.txt")}, archive));
    // Apart from the "ratio" case, maxRatio is raised so that the zeros pass it and one other
    // limit decides: maxEntries 1 against two entries, or maxTotalBytes 1,048,576 against about
    // 3.1 million. "defaults" shows that the same archive unpacks once the ratio is out of the
    // way.
    const struct {
        const char* name;
        KpArchiveLimits limits;
        bool ok;
    } cases[] = {
        {"defaults", [] { KpArchiveLimits l; l.maxRatio = 100000; return l; }(), true},
        {"ratio", KpArchiveLimits{}, false},  // 3 MB of zeros shrink far more than 200:1
        {"entries", [] { KpArchiveLimits l; l.maxEntries = 1; l.maxRatio = 100000; return l; }(), false},
        {"total", [] { KpArchiveLimits l; l.maxTotalBytes = 1 << 20; l.maxRatio = 100000; return l; }(), false},
    };
    for (const auto& c : cases) {
        // A folder of its own for each case, so the files unpacked by the successful first case
        // cannot show up in the listing of a refused one.
        const QString folder = root.file(QString("out-") + c.name);
        QDir().mkpath(folder);
        // The helper is shared by the cases, so the limits must be replaced before each
        // ExtractAll.
        helper.SetLimits(c.limits);
        EXPECT_EQ(helper.ExtractAll(archive, folder), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(listTree(folder).isEmpty()) << c.name << ": nothing is written before the checks";
            EXPECT_FALSE(helper.lastError().isEmpty());
        }
    }
}
