/*
 * Checks path splitting, file lookup, folder clearing and sorting by base folder, with both slash
 * and backslash as separators. Splitting and sorting are tested on plain strings that need not
 * exist on disk. Lookup and clearing work on real entries below a temporary folder, which is
 * removed at the end of each test.
 */
#include "helpers/KpHelperPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace KpHelperPath;

namespace {
// The assertion needs a void function and leaves only this helper, so the calling test carries on
// after a failure. The file is closed on return, which makes its size visible to the checks.
void makeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
} // namespace

TEST(HelperPath, NamePartsWithEitherSeparator) {
    // The last separator of either kind ends the folder, which keeps it, so folder plus name gives
    // the path again. The extension follows the last dot of the name only: t.d/noext has none,
    // while .hidden is all extension with an empty base.
    const struct { const char* path; const char* folder; const char* name; const char* base; const char* ext; } cases[] = {
        {"C:\\Lessons\\Week 1\\lesson.tev", "C:\\Lessons\\Week 1\\", "lesson.tev", "lesson", "tev"},
        {"/home/t/lessons/lesson.tev", "/home/t/lessons/", "lesson.tev", "lesson", "tev"},
        {"/home/t\\mixed/a.b.png", "/home/t\\mixed/", "a.b.png", "a.b", "png"},
        {"lesson.tev", "", "lesson.tev", "lesson", "tev"},
        {"/home/t/folder/", "/home/t/folder/", "", "", ""},
        {"C:\\folder\\", "C:\\folder\\", "", "", ""},
        {"/home/t.d/noext", "/home/t.d/", "noext", "noext", ""},
        {"/x/.hidden", "/x/", ".hidden", "", "hidden"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(GetFolder(p), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(GetFileName(p, true), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(GetFileName(p, false), QString::fromUtf8(c.base)) << c.path;
        EXPECT_EQ(GetExtension(p), QString::fromUtf8(c.ext)) << c.path;
    }
}

TEST(HelperPath, ExistenceAndSizeOfFilesFoldersAndWildcards) {
    QTemporaryDir dir;
    makeFile(dir.filePath("page1.png"), QByteArray(1234, 'a'));
    makeFile(dir.filePath("empty.xml"), {});
    QDir(dir.path()).mkdir("sub");
    const QString back = QString(dir.path()).replace('/', '\\');

    EXPECT_TRUE(FileExists(dir.filePath("page1.png")));
    EXPECT_TRUE(FileExists(back + "\\page1.png"));
    // Folders count as existing too, and a wildcard needs at least one match.
    EXPECT_TRUE(FileExists(dir.filePath("sub")));
    EXPECT_TRUE(FileExists(dir.filePath("*.png")));
    EXPECT_TRUE(FileExists(back + "\\page?.png"));
    EXPECT_FALSE(FileExists(dir.filePath("*.jpg")));
    EXPECT_FALSE(FileExists(dir.filePath("missing.png")));
    EXPECT_FALSE(FileExists(dir.filePath("nofolder/*.png")));
    EXPECT_FALSE(FileExists(QString()));

    EXPECT_EQ(GetFileSize(dir.filePath("page1.png")), 1234u);
    EXPECT_EQ(GetFileSize(back + "\\page1.png"), 1234u);
    EXPECT_EQ(GetFileSize(dir.filePath("empty.xml")), 0u);
    // A missing file reports 1, not 0; zero stands for an empty file or a folder.
    EXPECT_EQ(GetFileSize(dir.filePath("missing.png")), 1u);
    EXPECT_EQ(GetFileSize(dir.filePath("sub")), 0u);
}

TEST(HelperPath, DeleteFolderContentsRemovesReadOnlyEntriesAndNestedFolders) {
    QTemporaryDir dir;
    const QString root = dir.filePath("doc");
    QDir().mkpath(root + "/a/b");
    makeFile(root + "/top.xml");
    makeFile(root + "/a/b/deep.png");
    makeFile(root + "/a/ro.png");
    // On Linux the folder's mode decides whether its entries can be removed, so the 0500 folder is
    // the harder case: for an ordinary user deep.png can go only once a/b is writable again.
    QFile::setPermissions(root + "/a/ro.png", QFileDevice::ReadOwner);
    ::chmod(QFile::encodeName(root + "/a/b").constData(), 0500); // read-only folder

    // A link to a folder outside is removed, the folder it points at is kept.
    QDir().mkpath(dir.filePath("outside"));
    makeFile(dir.filePath("outside/keep.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), root + "/link"));

    // False empties the folder but keeps it; true, further down, removes it as well.
    DeleteFolderContents(QString(root).replace('/', '\\') + "\\", false);
    EXPECT_TRUE(QDir(root).exists());
    // Hidden and System are needed to list dot files and dangling links, which would otherwise be
    // left behind unnoticed.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("outside/keep.txt")));

    makeFile(root + "/again.txt");
    DeleteFolderContents(root + "/", true);
    EXPECT_FALSE(QDir(root).exists());
    // Qt takes an empty path as the current directory, so this has to do nothing.
    DeleteFolderContents(QString(), true); // nothing
    DeleteFolderContents(root + "/", true); // already gone: nothing
    EXPECT_TRUE(QDir(dir.path()).exists());
}

TEST(HelperPath, SortByBaseFolderFilesPathsInsideOrOutside) {
    const QString base = "/tmp/doc/";
    // Inside means directly in the base folder, compared with case; a subfolder is outside. A path
    // whose only separator leads it is joined to the base with that separator kept, hence the
    // double slash. A bare name counts as outside.
    const struct { const char* path; bool inside; const char* stored; } cases[] = {
        {"/tmp/doc/page.png", true, "/tmp/doc/page.png"},
        {"\\tmp\\doc\\page.png", true, "\\tmp\\doc\\page.png"},
        {"\\page.png", true, "/tmp/doc/\\page.png"},
        {"/page.png", true, "/tmp/doc//page.png"},
        {"/tmp/doc/sub/page.png", false, "/tmp/doc/sub/page.png"},
        {"/tmp/DOC/page.png", false, "/tmp/DOC/page.png"},
        {"page.png", false, "page.png"},
    };
    for (const auto& c : cases) {
        QStringList in, out;
        SortByBaseFolder(QString::fromUtf8(c.path), base, in, out);
        const QStringList& got = c.inside ? in : out;
        EXPECT_EQ(got, QStringList{QString::fromUtf8(c.stored)}) << c.path;
        // Each path lands in exactly one list.
        EXPECT_TRUE((c.inside ? out : in).isEmpty()) << c.path;
    }
    QStringList in, out;
    SortByBaseFolder(QString(), base, in, out);
    EXPECT_TRUE(in.isEmpty() && out.isEmpty());
}
