// The per-folder thumbnail cache: its names, its entries as a compound-file
// reader (olefile) sees them, and what happens to damaged, foreign and held
// files.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ThumbnailCacheFile.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kp::frame;

namespace {

// Prints, for one cache file, the root streams and every entry's header.
const char* kDumpEntries = R"(
import olefile, struct, sys
ole = olefile.OleFileIO(sys.argv[1])
print('Vertion', ole.openstream('Vertion').read().hex())
print('PathName', ole.openstream('PathName').read().decode('utf-8'))
for entry in sorted(ole.listdir(streams=True, storages=False)):
    if len(entry) != 2: continue
    data = ole.openstream(entry).read()
    v, w, h, r, n = struct.unpack('<IiiII', data[:20])
    print('/'.join(entry), v, w, h, r, n, len(data) - 20, data[20:22].hex())
)";

// Every test gets a fresh temporary root with a "pics" folder in it. The pictures named in the
// tests need not exist on disk: the cache works from the path string and the image handed to it.
class ThumbnailCache : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        pics = QDir(root.path()).filePath("pics");
        QDir().mkpath(pics);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a string. After a failure the caller goes on with whatever the call
    // left in the string.
    QString dbOf(const QString& path) {
        QString file;
        EXPECT_TRUE(CResItemDataBase::GetDatabasePath(path, file));
        return file;
    }
    // Declared first and therefore destroyed last, after the database object that works on files
    // below it.
    kptest::TempRoot root;
    QString pics;
    CResItemDataBase db;
};

// The expected names are written out as constants, so a change to the digest or to the case
// folding fails here. Such a change would leave the entries of existing cache files unfindable.
TEST_F(ThumbnailCache, NamesComeFromTheLowerCasePathDigest) {
    // The first two paths differ in case alone and must share both keys. The storage and stream
    // names are 16 hex digits each, taken from the whole path.
    struct Case {
        const char* path;
        const char* storage;
        const char* stream;
    } cases[] = {
        {"c:\\pics\\a.jpg", "A8E741C0A2C1934E", "19F2CFC70A46093A"},
        {"C:\\Pics\\A.JPG", "A8E741C0A2C1934E", "19F2CFC70A46093A"},
        {"/tmp/pics/a.jpg", "715965EFF51DDDCC", "99030D481BB323A7"},
    };
    for (const auto& c : cases) {
        QString storage, stream;
        ASSERT_TRUE(CResItemDataBase::GetItemKeys(QString::fromUtf8(c.path), storage, stream)) << c.path;
        EXPECT_EQ(storage, QString::fromLatin1(c.storage)) << c.path;
        EXPECT_EQ(stream, QString::fromLatin1(c.stream)) << c.path;
    }
    const QString file = dbOf("/tmp/pics/a.jpg");
    EXPECT_EQ(QFileInfo(file).fileName(), "68DAD3C5BF2F318293D005E81A4C97CB.dat");
    // The cache file must lie below the temporary root, so a test run leaves the user's own cache
    // alone.
    EXPECT_TRUE(file.startsWith(root.path())) << file.toStdString();
    EXPECT_TRUE(file.endsWith("/temp/68DAD3C5BF2F318293D005E81A4C97CB.dat"));
    // Either separator ends the folder part; the case of the folder does not matter.
    EXPECT_EQ(dbOf("C:\\Pics\\b.png"), dbOf("c:\\pics\\a.jpg"));
    EXPECT_EQ(dbOf("/TMP/PICS/b.png"), file);
    // A name without a separator is never cached.
    QString none;
    // Without a separator there is no folder part to name a cache file after, so path, save and
    // load each report failure.
    EXPECT_FALSE(CResItemDataBase::GetDatabasePath("a.jpg", none));
    EXPECT_FALSE(db.SaveThumbnail(kptest::halves(8, 8), "a.jpg", 8, 8));
    QImage image;
    int w = 0, h = 0;
    EXPECT_FALSE(db.LoadThumbnail("a.jpg", image, w, h));
}

TEST_F(ThumbnailCache, EntriesAreStreamsOfACompoundFileThatOthersRead) {
    if (!kptest::haveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
    const QString a = pics + "/a.jpg", b = pics + "/B.png";
    // The last two arguments are the size of the original picture, not of the thumbnail: a 75 by
    // 37 image is stored for a 600 by 300 original. A load hands the original size back.
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(40, 20), b, 40, 20));
    const QString file = dbOf(a);
    // Both pictures lie in one folder, so they must land in one cache file; the dump below relies
    // on that.
    ASSERT_EQ(file, dbOf(b));
    QString sa, ta, sb, tb;
    CResItemDataBase::GetItemKeys(a, sa, ta);
    CResItemDataBase::GetItemKeys(b, sb, tb);
    // The script prints two lines for the root streams and one line for each entry, so two saved
    // pictures give four lines.
    const QStringList lines = kptest::runPython(kDumpEntries, {file}).split('\n');
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // The version is the number 1 as four little-endian bytes, which the script prints in hex as
    // 01000000.
    EXPECT_EQ(lines[0], "Vertion 01000000");
    // The folder is stored in lower case and without a closing separator.
    EXPECT_EQ(lines[1], "PathName " + pics.toLower());
    QStringList expected;
    // The expected text is the entry name followed by version 1, the original's width and height,
    // and a fourth field of 0. These are the first 16 bytes of the 20-byte entry header.
    expected << QStringLiteral("%1/%2 1 600 300 0").arg(sa, ta) << QStringLiteral("%1/%2 1 40 20 0").arg(sb, tb);
    QStringList entries = lines.mid(2);
    // The script lists entries sorted by name, and the names are digests, so which picture comes
    // first cannot be told from its file name. Sorting the expected lines the same way makes them
    // comparable by index.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList f = entries[i].split(' ');
        ASSERT_EQ(f.size(), 8) << entries[i].toStdString();
        EXPECT_EQ(f.mid(0, 5).join(' '), expected[i]);
        // Field 5 is the length from the header, field 6 the bytes that really follow the 20-byte
        // header.
        EXPECT_EQ(f[5], f[6]) << "the length field is the picture's length";
        // JPEG data begins with the bytes ff d8.
        EXPECT_EQ(f[7], "ffd8") << "the picture is JPEG";
    }
}

TEST_F(ThumbnailCache, ASecondSaveReplacesTheEntry) {
    const QString a = pics + "/a.jpg";
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(30, 75), a, 120, 300));
    QImage image;
    int w = 0, h = 0;
    // Asking with the upper-case path must find the entry saved under the original spelling,
    // because the keys come from the lower-case path.
    ASSERT_TRUE(db.LoadThumbnail(a.toUpper(), image, w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(image.size(), QSize(30, 75));
    // The load above cannot tell whether the old entry was replaced or left beside the new one, so
    // the file itself is read: one storage holding one stream.
    const auto tree = ReadThumbnailCacheTree(kptest::readFile(dbOf(a)));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->storages.size(), 1u);
    EXPECT_EQ(tree->storages.begin()->second.size(), 1u);
}

TEST_F(ThumbnailCache, ADamagedEntryIsAMissThatTheNextSaveMends) {
    const QString a = pics + "/a.jpg";
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    const QString file = dbOf(a);
    auto tree = ReadThumbnailCacheTree(kptest::readFile(file));
    ASSERT_TRUE(tree);
    // A reference into the tree: assigning to it in the loop changes what WriteThumbnailCacheTree
    // puts into the file. The intact bytes are copied first, since every cut is made from them.
    QByteArray& entry = tree->storages.begin()->second.begin()->second;
    const QByteArray whole = entry;
    // The header holds version, width, height, a fourth field and the length, four bytes each.
    // Cutting at 12 keeps version, width and height; cutting at 18 keeps two of the four length
    // bytes at 16 to 19. The 4 GiB case replaces just those four. The last case has a correct
    // header, so it fails at decoding.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut inside the picture", whole.left(whole.size() - 10)},
        {"cut inside the header", whole.left(12)},
        {"cut before the length", whole.left(18)},
        {"a 4 GiB length", whole.left(16) + QByteArray("\xff\xff\xff\xff", 4) + whole.mid(20)},
        {"a picture that is no JPEG", MakeThumbnailEntry(600, 300, QByteArray(64, 'x'))},
    };
    for (const auto& c : cases) {
        entry = c.bytes;
        // The save at the end of the previous round mended the file, so the damage has to be
        // written anew for each case.
        ASSERT_TRUE(kptest::writeFile(file, WriteThumbnailCacheTree(*tree)));
        QImage image;
        int w = -1, h = -1;
        EXPECT_FALSE(db.LoadThumbnail(a, image, w, h)) << c.what;
        EXPECT_TRUE(image.isNull()) << c.what;
        // The container is intact and one entry is bad, so the save has to overwrite that entry
        // instead of failing on it.
        ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300)) << c.what;
        EXPECT_TRUE(db.LoadThumbnail(a, image, w, h)) << c.what;
        EXPECT_EQ(w, 600) << c.what;
    }
}

TEST_F(ThumbnailCache, AFileThatIsNoCompoundFileIsReplaced) {
    const QString a = pics + "/a.jpg";
    const QString file = dbOf(a);
    // The three kinds of junk are a short text, a block as long as a compound-file header of which
    // just the first byte fits the signature (D0 CF 11 E0), and an empty file.
    for (const QByteArray& junk : {QByteArray("not a cache"), QByteArray(512, '\xd0'), QByteArray()}) {
        ASSERT_TRUE(kptest::writeFile(file, junk));
        QImage image;
        int w = 0, h = 0;
        EXPECT_FALSE(db.LoadThumbnail(a, image, w, h));
        ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
        EXPECT_TRUE(db.LoadThumbnail(a, image, w, h));
        // Reading the file back as a tree shows that the save wrote a new compound file over the
        // junk.
        EXPECT_TRUE(ReadThumbnailCacheTree(kptest::readFile(file)));
    }
}

// A cache file cut inside its last sector: what a lookup finds in it, a
// save keeps (one reader judges the file for both), and the damage is told
// once.
TEST_F(ThumbnailCache, LookupsAndSavesAgreeOnADamagedFile) {
    const QString a = pics + "/a.jpg", b = pics + "/b.jpg", c = pics + "/c.jpg";
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(30, 75), b, 120, 300));
    const QString file = dbOf(a);
    const QByteArray whole = kptest::readFile(file);
    // A compound file starts with a 512-byte header. With more than 1024 bytes the cut of 64 stays
    // clear of the header and the sector after it.
    ASSERT_GT(whole.size(), 1024);
    ASSERT_TRUE(kptest::writeFile(file, whole.left(whole.size() - 64)));
    // Static because a Qt message handler is a plain function pointer: the lambda may not capture,
    // but it can reach a static variable. It is cleared in case the test runs more than once in
    // one process.
    static QStringList told;
    told.clear();
    // While installed, this handler receives every Qt message of the process; it keeps those with
    // the given words and drops the others.
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QStringLiteral("no compound file"))) told << m;
    });
    QImage image;
    int w = 0, h = 0;
    ASSERT_TRUE(db.LoadThumbnail(a, image, w, h)) << "the first entry is whole";
    // A save rewrites the cache file from what it could read. If it judged the cut file more
    // strictly than the lookup did, entry "a" would be lost here.
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(40, 40), c, 40, 40));
    EXPECT_TRUE(db.LoadThumbnail(a, image, w, h)) << "the save kept what the lookup found";
    EXPECT_EQ(w, 600);
    EXPECT_TRUE(db.LoadThumbnail(c, image, w, h));
    // The cut file still reads as a compound file, so neither the lookup nor the save may report
    // it as something else.
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    // A file that is no cache file is replaced once, with one line.
    ASSERT_TRUE(kptest::writeFile(file, QByteArray(700, 'x')));
    EXPECT_FALSE(db.LoadThumbnail(a, image, w, h));
    EXPECT_FALSE(db.LoadThumbnail(a, image, w, h));
    // The first lookup reports the junk and the second stays silent, because by then the file has
    // been replaced.
    EXPECT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    // No save ran since the junk was written, so it was a lookup that put a valid cache file in
    // its place.
    EXPECT_TRUE(ReadThumbnailCacheTree(kptest::readFile(file)));
    // The handler is process-wide and has to be put back before other tests log anything.
    qInstallMessageHandler(before);
}

TEST_F(ThumbnailCache, AFileAnotherProcessHoldsIsAMissAndStays) {
    if (kptest::debianPython().isEmpty()) GTEST_SKIP() << "no python3 to hold the file";
    const QString a = pics + "/a.jpg";
    ASSERT_TRUE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    const QString file = dbOf(a);
    const QByteArray before = kptest::readFile(file);
    QProcess holder;
    // The helper takes an exclusive lock, says so, and then blocks reading its standard input. It
    // flushes the word because Python buffers output to a pipe, and the test would otherwise wait
    // for it in vain.
    holder.start(kptest::debianPython(),
                 {"-c", "import fcntl,sys\nf=open(sys.argv[1],'rb')\nfcntl.flock(f,fcntl.LOCK_EX)\nprint('held',flush=True)\nsys.stdin.read()", file});
    // Waiting for the word guarantees that the lock is held before the cache is touched.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
    QImage image;
    int w = 0, h = 0;
    EXPECT_FALSE(db.LoadThumbnail(a, image, w, h));
    EXPECT_FALSE(db.SaveThumbnail(kptest::halves(30, 30), pics + "/b.jpg", 30, 30));
    // Neither the failed load nor the failed save may alter the held file; a locked file must not
    // be mistaken for a damaged one and replaced.
    EXPECT_EQ(kptest::readFile(file), before);
    // Closing the pipe ends the helper's read, and its exit releases the lock. The wait below
    // makes sure of the exit before the cache is used again.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_TRUE(db.LoadThumbnail(a, image, w, h));
    EXPECT_TRUE(db.SaveThumbnail(kptest::halves(30, 30), pics + "/b.jpg", 30, 30));
}

TEST_F(ThumbnailCache, ASymlinkedOrReadOnlyCacheFolderIsAMiss) {
    const QString a = pics + "/a.jpg";
    const QString temp = QFileInfo(dbOf(a)).absolutePath();
    const QString elsewhere = root.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir(temp).removeRecursively());
    // The link takes the place of the cache folder. The save must refuse to go through it, and the
    // folder it points to must stay empty.
    ASSERT_TRUE(QFile::link(elsewhere, temp));
    EXPECT_FALSE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
    // Removes the link itself, not the folder it points to.
    ASSERT_TRUE(QFile::remove(temp));
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    ASSERT_TRUE(QDir().mkpath(temp));
    // Readable and searchable but not writable, so no file can be created inside.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(db.SaveThumbnail(kptest::halves(75, 37), a, 600, 300));
    // Gives write permission back before the temporary root is cleared away.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ThumbnailCache, OddNamesAreCachedUnderTheirOwnKeys) {
    const QStringList names = {"it's \"quoted\".jpg", "$HOME $(ls).png", "two\nlines.jpg", "Ärger 图片.JPG", "semi;colon.jpg"};
    // Each name is saved with a size of its own, 10 by 11, then 11 by 12 and so on. The second
    // loop repeats the count, so two names that shared a key would show up as a wrong size.
    int size = 10;
    for (const QString& n : names) {
        ASSERT_TRUE(db.SaveThumbnail(kptest::halves(20, 20), pics + "/" + n, size, size + 1)) << n.toStdString();
        ++size;
    }
    size = 10;
    for (const QString& n : names) {
        QImage image;
        int w = 0, h = 0;
        ASSERT_TRUE(db.LoadThumbnail(pics + "/" + n, image, w, h)) << n.toStdString();
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size + 1);
        ++size;
    }
    // One cache file for the folder, nothing beside it.
    const QStringList files = QDir(QFileInfo(dbOf(pics + "/x")).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(',').toStdString();
}

// A name is stored as it is or not at all: a name stored changed could meet
// another. Entry names end at their first zero character (a name holding one
// would be stored cut), and a surrogate without its partner has no form in
// the UTF-8 the compound-file writer takes (it would become another
// character). A file whose directory names hold either reads and looks up its
// names alike, and writes back what it can store as it is; names in memory
// that cannot be stored are left out and the rest is stored.
TEST_F(ThumbnailCache, NamesAreStoredAsTheyAreOrLeftOut) {
    // Sixteen UTF-16 units, the length of an ordinary key. The second one is the later half of a
    // surrogate pair without its first half.
    const QString unpaired = QString(QChar(0xFFFF)) + QChar(0xDFFF) + QChar(0xFFFF) + QStringLiteral("965EFF51DDDCC");
    const struct {
        const char* file;
        QString storage;
        bool storable;
    } fixtures[] = {{"zero-in-name.dat", QStringLiteral("7159"), true},
                    {"unpaired-surrogate-in-name.dat", unpaired, false}};
    // The tree reader and the single-stream reader must agree on names. The stream is looked up
    // under the name the tree reader reported, and its bytes must be the same.
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        QFile fixture(QStringLiteral(KP_THUMBNAIL_CACHE_CRASHES "/") + QLatin1String(f.file));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        const std::optional<ThumbnailCacheTree> tree = ReadThumbnailCacheTree(bytes);
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->storages.size(), 1u);
        EXPECT_EQ(tree->storages.begin()->first, f.storage);
        ASSERT_EQ(tree->storages.begin()->second.size(), 1u);
        EXPECT_EQ(tree->storages.begin()->second.begin()->first, QStringLiteral("99030D48"));
        const auto one = ReadThumbnailCacheStream(bytes, f.storage, QStringLiteral("99030D48"));
        // The outer optional tells whether the file could be read, the inner one whether the
        // stream was found.
        ASSERT_TRUE(one && *one);
        EXPECT_EQ(**one, tree->storages.begin()->second.begin()->second);
        EXPECT_FALSE(tree->rootStreams.empty());
        ThumbnailCacheTree expected = *tree;
        // A storage that cannot be stored goes with its streams, while the root streams stay. The
        // copy therefore loses its storages and nothing else.
        if (!f.storable) expected.storages.clear();
        EXPECT_EQ(ReadThumbnailCacheTree(WriteThumbnailCacheTree(*tree)), expected);
    }

    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00); // one character beyond 16 bits
    ThumbnailCacheTree held;
    held.storages[QStringLiteral("AB")][QStringLiteral("CD")] = "kept";
    held.storages[QStringLiteral("AB")][QStringLiteral("CE") + pair] = "kept too";
    // Cut at its zero this name would become "CD" and meet the entry above that holds "kept".
    held.storages[QStringLiteral("AB")][QStringLiteral("CD") + QChar(u'\0') + QStringLiteral("x")] = "zero";
    held.storages[QStringLiteral("AB")][QStringLiteral("CF") + QChar(0xD83D)] = "unpaired first half";
    // The stream name "CD" is fine here, but its storage cannot be stored, so it is left out as
    // well.
    held.storages[QStringLiteral("EF") + QChar(u'\0')][QStringLiteral("CD")] = "zero";
    held.storages[QString(QChar(0xDE00)) + QStringLiteral("GH")][QStringLiteral("CD")] = "unpaired second half";
    held.rootStreams[QStringLiteral("Vertion") + QChar(u'\0') + QStringLiteral("y")] = "zero";
    held.rootStreams[QStringLiteral("PathName") + QChar(0xDFFF)] = "unpaired";
    const std::optional<ThumbnailCacheTree> back = ReadThumbnailCacheTree(WriteThumbnailCacheTree(held));
    ASSERT_TRUE(back);
    // The expected tree has no root streams: the two held ones are unstorable, and the writer adds
    // none of its own.
    ThumbnailCacheTree expected;
    expected.storages[QStringLiteral("AB")][QStringLiteral("CD")] = "kept";
    expected.storages[QStringLiteral("AB")][QStringLiteral("CE") + pair] = "kept too";
    EXPECT_EQ(*back, expected);
}

TEST_F(ThumbnailCache, DeletingAFolderCacheDeletesTheFileItsEntriesUse) {
    // Entries are saved by picture path but deleted by folder path with a closing separator. The
    // pairs check that both lead to one file for a drive root, a folder in another case, the file
    // system root and a nested folder.
    struct Case {
        const char* entry;
        const char* folder;
    } cases[] = {{"c:\\a.jpg", "C:\\"}, {"c:\\pics\\a.jpg", "C:\\PICS\\"}, {"/a.jpg", "/"}, {"/srv/pics/a.jpg", "/srv/pics/"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(db.SaveThumbnail(kptest::halves(8, 8), c.entry, 8, 8)) << c.entry;
        const QString file = dbOf(c.entry);
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(CResItemDataBase::DeleteFolderCache(c.folder)) << c.folder;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.folder;
    }
    // Nothing was ever cached for this folder, so there is no file to delete and the call says so.
    EXPECT_FALSE(CResItemDataBase::DeleteFolderCache("/nothing/here/"));
}

TEST(ThumbnailCacheTree, WrittenTreesReadBackAndJunkReadsAsNothing) {
    ThumbnailCacheTree tree;
    // The explicit length is needed because the value contains zero bytes, at which a plain string
    // conversion would stop.
    tree.rootStreams["Vertion"] = QByteArray("\x01\0\0\0", 4);
    tree.rootStreams["PathName"] = "/srv/pics";
    // Streams below 4096 bytes are packed into a shared small-sector area, larger ones get sectors
    // of their own. The 5000 and 100 byte entries cover both ways, and the empty one below has no
    // data at all.
    tree.storages["0123456789ABCDEF"]["FEDCBA9876543210"] = QByteArray(5000, 'a'); // beyond the small-stream cutoff
    tree.storages["0123456789ABCDEF"]["1111111111111111"] = QByteArray(100, 'b');
    tree.storages["EEEEEEEEEEEEEEEE"]["2222222222222222"] = QByteArray();
    // A directory record takes 128 bytes, four to a 512-byte sector. Forty storages with one
    // stream each need 80 records, so 20 sectors. Entry sizes run from 0 to 39 * 37 = 1443 bytes.
    for (int i = 0; i < 40; ++i) // enough entries for several directory sectors
        tree.storages[QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper()]["3333333333333333"] = QByteArray(i * 37, char(i));
    const QByteArray bytes = WriteThumbnailCacheTree(tree);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(ReadThumbnailCacheTree(bytes), tree);
    // Single streams read alone give the same bytes; a missing one gives none.
    for (const auto& [storage, streams] : tree.storages)
        for (const auto& [name, entry] : streams) {
            // The storage is asked for in lower case on purpose, since names are matched without
            // regard to case.
            const auto one = ReadThumbnailCacheStream(bytes, storage.toLower(), name);
            ASSERT_TRUE(one && *one) << name.toStdString();
            EXPECT_EQ(**one, entry) << name.toStdString();
        }
    const auto missing = ReadThumbnailCacheStream(bytes, "0123456789ABCDEF", "0000000000000000");
    // The file is readable but lacks the stream: the outer optional is set, the inner one empty. A
    // missing storage gives the same answer below, while a block of zeros gives no outer value.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_FALSE(*ReadThumbnailCacheStream(bytes, "FFFFFFFFFFFFFFFF", "FEDCBA9876543210"));
    EXPECT_FALSE(ReadThumbnailCacheStream(QByteArray(4096, '\0'), "A", "B"));
    // With 1024 bytes left, the reader may either reject the file or report the stream as missing;
    // both pass. Returning an entry does not.
    EXPECT_FALSE(ReadThumbnailCacheStream(bytes.left(1024), "0123456789ABCDEF", "FEDCBA9876543210") &&
                 *ReadThumbnailCacheStream(bytes.left(1024), "0123456789ABCDEF", "FEDCBA9876543210"));
    EXPECT_FALSE(ReadThumbnailCacheTree(QByteArray()));
    EXPECT_FALSE(ReadThumbnailCacheTree(bytes.left(512)));
    EXPECT_FALSE(ReadThumbnailCacheTree(QByteArray(4096, '\0')));
}

} // namespace
