// Containers that must be refused: a clear E_FAIL, nothing written outside
// the extraction folder (no extraction folder left at all), and the open
// document and the file on disk unchanged. Saves that cannot be done leave
// the old file byte for byte.
#include "StorageTestKit.h"

#include "canvas/storage/KpDocumentContainer.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "platform/win/KpKnownFolders.h"

#include <sys/stat.h>

using namespace kpstore;

namespace {

// Has the WorkSpace, DataManager and Slides elements whose absence gets some of the cases below
// refused. A case that uses this text is therefore refused for its container and not for its XML.
const char* kDocumentXml =
    "<?xml version='1.0' encoding='UTF-8'?><WorkSpace><DataManager Tev-Version=\"5\"><Slides><Slide ID=\"1\"/>"
    "</Slides></DataManager></WorkSpace>";

// Writes a zip with Python (plain entries, any names); each entry is
// (name, text) or (name, "@zeros:N") for N zero bytes.
void pythonZip(const QString& path, const QList<QPair<QString, QString>>& items, bool manyEntries = false) {
    // After -c, Python sees the path as argv[1], "many" or "few" as argv[2], and then names and
    // texts in turn. "@zeros:" is seven characters long, so t[7:] is the count. Python is used
    // because it stores names as given, such as "../evil.xml", while AddFiles in ourZip names
    // entries after files on disk.
    QStringList args = {"-c",
                        "import sys, zipfile, warnings\n"
                        "warnings.simplefilter('ignore')\n"
                        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                        "if sys.argv[2] == 'many':\n"
                        "    for i in range(70000): z.writestr('f%d.txt' % i, '')\n"
                        "a = sys.argv[3:]\n"
                        "for n, t in zip(a[0::2], a[1::2]):\n"
                        "    data = bytes(int(t[7:])) if t.startswith('@zeros:') else t.encode()\n"
                        "    z.writestr(zipfile.ZipInfo(n), data, zipfile.ZIP_DEFLATED)\n"
                        "z.close()\n",
                        path, manyEntries ? "many" : "few"};
    for (const auto& [name, text] : items) args << name << text;
    QByteArray out;
    // A fatal assertion in a helper only leaves the helper, not the test that called it. The test
    // therefore checks for itself that the container exists.
    ASSERT_EQ(run("python3", args, &out), 0) << out.toStdString();
}

// An encrypted container with the given entries (name -> bytes).
void ourZip(const QString& root, const QString& path, const QList<QPair<QString, QByteArray>>& items,
            const QByteArray& password = kp::storage::documentPassword()) {
    // The items become real files first, since AddFiles packs files. Each container gets its own
    // src- folder named after it, so the sources of one case do not mix with those of another.
    QStringList files;
    for (const auto& [name, bytes] : items) {
        writeFile(root + "/src-" + QFileInfo(path).fileName() + "/" + name, bytes);
        files << root + "/src-" + QFileInfo(path).fileName() + "/" + name;
    }
    // The password can be replaced so that one case is a sound archive that the document password
    // cannot open.
    KpHelperArchiveFiles helper(password);
    ASSERT_TRUE(helper.AddFiles(files, path)) << helper.lastError().toStdString();
}

} // namespace

TEST(ContainerBadInput, RefusedContainersChangeNothing) {
    kptest::TempRoot root;
    // The per-user data folder is there, as the first lesson of a program
    // leaves it (its sweep of left-over lessons looks there), whether or not
    // an earlier case of this program made that first lesson.
    kp::win::knownFolder(kp::win::KnownFolder::LocalAppData);
    // box holds only the containers under test, and the source files go to scratch. Anything new
    // in box after an open was therefore left there by the open.
    const QString box = root.file("box");
    QDir().mkpath(box);
    const QString scratch = root.file("scratch");
    QDir().mkpath(scratch);
    // Filled once and captured by reference in the "truncated" case. Keeping two thirds of the
    // bytes cuts off the end of the file, where a zip has its directory of entries.
    QByteArray goodBytes;
    {
        const QString good = scratch + "/good.tev";
        ourZip(scratch, good, {{"good.xml", kDocumentXml}, {"pic.png", randomBytes(100000, 1)}});
        goodBytes = readFile(good);
    }
    // make is stored and not run: the container is written only in the loop. The lambdas hold
    // references to scratch and goodBytes, so both must outlive the list.
    struct Case {
        QString name;
        std::function<void(const QString&)> make;
    };
    // Three groups: files that are no usable archive, archives with bad names or sizes, and sound
    // archives with the wrong document inside. Names are compared without folders and letter case,
    // so a/d.xml and b/D.XML both become d.xml and clash. The bomb's 60,000,000 zero bytes deflate
    // to some tens of kilobytes. There must be exactly one XML file, so both none and two are
    // refused.
    const std::vector<Case> cases = {
        {"not a zip", [](const QString& p) { writeFile(p, "plain text, no archive"); }},
        {"truncated", [&](const QString& p) { writeFile(p, goodBytes.left(goodBytes.size() * 2 / 3)); }},
        {"wrong password",
         [&](const QString& p) { ourZip(scratch, p, {{"w.xml", kDocumentXml}}, "another17password"); }},
        {"dot-dot slash", [](const QString& p) { pythonZip(p, {{"../evil.xml", kDocumentXml}}); }},
        {"dot-dot backslash", [](const QString& p) { pythonZip(p, {{"..\\evil.xml", kDocumentXml}}); }},
        {"absolute", [](const QString& p) { pythonZip(p, {{"/tmp/evil.xml", kDocumentXml}}); }},
        {"empty name", [](const QString& p) { pythonZip(p, {{"", "x"}, {"e.xml", kDocumentXml}}); }},
        {"duplicate", [](const QString& p) { pythonZip(p, {{"d.xml", kDocumentXml}, {"d.xml", kDocumentXml}}); }},
        {"duplicate after folders",
         [](const QString& p) { pythonZip(p, {{"a/d.xml", kDocumentXml}, {"b/D.XML", kDocumentXml}}); }},
        {"70000 entries", [](const QString& p) { pythonZip(p, {{"m.xml", kDocumentXml}}, true); }},
        {"zip bomb", [](const QString& p) { pythonZip(p, {{"b.xml", kDocumentXml}, {"bomb.bin", "@zeros:60000000"}}); }},
        {"no xml", [&](const QString& p) { ourZip(scratch, p, {{"pic.png", "png"}}); }},
        {"two xml", [&](const QString& p) { ourZip(scratch, p, {{"one.xml", kDocumentXml}, {"two.xml", kDocumentXml}}); }},
        {"other root", [&](const QString& p) { ourZip(scratch, p, {{"r.xml", "<Other><DataManager/></Other>"}}); }},
        {"no data manager", [&](const QString& p) { ourZip(scratch, p, {{"r.xml", "<WorkSpace/>"}}); }},
        {"broken xml", [&](const QString& p) { ourZip(scratch, p, {{"r.xml", "<WorkSpace><DataMan"}}); }},
        {"no slides", [&](const QString& p) { ourZip(scratch, p, {{"r.xml", "<WorkSpace><DataManager/></WorkSpace>"}}); }},
    };

    // The open document: one slide with a tag, from a file of its own.
    DocumentFixture f;
    f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    f.presentation->fileSetTag("Keep", "me");
    // Saving gives the document the path open.tev, which it has to keep through every refused
    // open, along with its slide, tag and network id.
    ASSERT_EQ(f.ip()->FileSaveAs(root.file("open.tev")), S_OK);
    uint64_t netId = 0;
    f.presentation->get_NetID(&netId);

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString container = box + QStringLiteral("/case%1.tev").arg(i);
        // The container is made before the listings are taken, because ourZip leaves its source
        // files below the same root. Taken earlier, the listings would differ without any fault of
        // the open.
        c.make(container);
        ASSERT_TRUE(QFileInfo::exists(container)) << c.name.toStdString();
        const QByteArray before = readFile(container);
        const QStringList boxBefore = listTree(box);
        const QStringList tempBefore = listTree(root.path());
        f.recorder->events.clear();

        EXPECT_EQ(f.ip()->FileOpen(container), E_FAIL) << c.name.toStdString();
        EXPECT_EQ(readFile(container), before) << c.name.toStdString();
        EXPECT_EQ(listTree(box), boxBefore) << c.name.toStdString() << ": something was left or written";
        EXPECT_EQ(listTree(root.path()), tempBefore) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists("/tmp/evil.xml"));
        // Read from box, "../evil.xml" would land here. Read from an extraction folder inside box
        // it would land in box, which the listing above covers.
        EXPECT_FALSE(QFileInfo::exists(root.file("evil.xml")));
        // The open document is as it was.
        EXPECT_EQ(f.slides()->visible().size(), 1u) << c.name.toStdString();
        QString path, tag;
        f.ip()->get_PathName(&path);
        EXPECT_EQ(path, root.file("open.tev")) << c.name.toStdString();
        EXPECT_EQ(f.presentation->fileGetTag("Keep", &tag), S_OK);
        uint64_t id = 0;
        f.presentation->get_NetID(&id);
        EXPECT_EQ(id, netId) << c.name.toStdString();
        // Both open notices were sent.
        EXPECT_EQ(f.recorder->events.size(), 2) << c.name.toStdString();
    }
    // A path with no file and an empty path fail in the same way, and the attempt must not create
    // the missing file.
    EXPECT_EQ(f.ip()->FileOpen(root.file("missing.tev")), E_FAIL);
    EXPECT_EQ(f.ip()->FileOpen(QString()), E_FAIL);
    EXPECT_FALSE(QFileInfo::exists(root.file("missing.tev")));
}

TEST(ContainerBadInput, ASymbolicLinkWhereTheExtractionFolderGoesIsRefused) {
    kptest::TempRoot root;
    const QString container = root.file("lesson.tev");
    {
        DocumentFixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        ASSERT_EQ(f.ip()->FileSaveAs(container), S_OK);
    }
    const QString elsewhere = root.file("elsewhere");
    QDir().mkpath(elsewhere);
    writeFile(elsewhere + "/precious.txt", "keep");
    // The folder name comes back with a separator at its end. It is chopped off so that the link
    // gets exactly the name that the open would use for its folder.
    QString folder = kp::storage::ExtractionFolderOf(container);
    folder.chop(1);
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    DocumentFixture g;
    EXPECT_EQ(g.ip()->FileOpen(container), E_FAIL);
    // Following the link would unpack into elsewhere, or empty it during clean-up. Both the
    // foreign file and the link itself have to be there afterwards.
    EXPECT_EQ(listTree(elsewhere), QStringList({"precious.txt"}));
    EXPECT_TRUE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(g.slides()->visible().size(), 0u);
}

TEST(ContainerBadInput, SavesThatCannotBeDoneLeaveTheOldFileByteForByte) {
    kptest::TempRoot root;
    // Root writes into read-only folders: that case needs another user.
    const bool folderCase = ::geteuid() != 0;
    const QString lockedFile = root.file("ro/file/lesson.tev");
    const QString lockedFolderFile = root.file("ro/folder/lesson.tev");
    // Both targets are saved while everything is still writable. The modes are tightened only
    // after this loop, as these first saves would fail otherwise.
    for (const QString& target : {lockedFile, lockedFolderFile}) {
        DocumentFixture f;
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_EQ(f.ip()->FileSaveAs(target), S_OK);
    }
    const QByteArray before = readFile(lockedFile);
    ::chmod(QFile::encodeName(lockedFile).constData(), 0444);
    ::chmod(QFile::encodeName(root.file("ro/folder")).constData(), 0555);
    // The two cases fail for different reasons. In the first the folder is writable, and POSIX
    // would allow a rename over the read-only file, so the file's own mode has to be respected. In
    // the second the file is writable, but no new file can be made beside it.
    const struct {
        const char* name;
        QString target;
    } cases[] = {{"read-only file", lockedFile}, {"read-only folder", lockedFolderFile}};
    for (const auto& c : cases) {
        if (c.target == lockedFolderFile && !folderCase) continue;
        const QByteArray old = readFile(c.target);
        const QStringList folderBefore = listTree(QFileInfo(c.target).absolutePath());
        DocumentFixture f;
        // Two slides, while the file on disk was saved with one. A save that went through would
        // show in the bytes.
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        f.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        // The path is set without opening the file, so FileSave aims at the target directly. The
        // dirty flag is needed too, because FileSave answers S_FALSE for a clean document and
        // would not try to write.
        f.ip()->put_PathName(c.target);
        f.ip()->SetDirty(VARIANT_TRUE);
        EXPECT_EQ(f.ip()->FileSave(), E_FAIL) << c.name;
        VARIANT_BOOL dirty = 0;
        f.ip()->IsDirty(&dirty);
        EXPECT_NE(dirty, 0) << c.name << ": a failed save keeps the document dirty";
        EXPECT_EQ(f.ip()->FileSaveAs(c.target), E_FAIL) << c.name;
        EXPECT_EQ(readFile(c.target), old) << c.name;
        EXPECT_EQ(listTree(QFileInfo(c.target).absolutePath()), folderBefore) << c.name << ": no temporary file left";
    }
    ::chmod(QFile::encodeName(root.file("ro/folder")).constData(), 0755);
    ::chmod(QFile::encodeName(lockedFile).constData(), 0644);
    // Compared after the modes are back to normal. The folder needs its write permission again
    // before anything in it can be deleted.
    EXPECT_EQ(readFile(lockedFile), before);
}
