// The zip layer against real files and independent readers: entries written
// with classic encryption read back here and by Info-ZIP unzip, wrong
// passwords and damaged data are refused, and a replaced file is either old
// or new.
#include "platform/zip/KpZip.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// ASCII only, so the bytes handed to Archive and the text made with QString::fromLatin1 for the
// command-line tools are the same password.
const QByteArray kPassword = "p4ylg8suw4udf1ej5";

// The ASSERT macros return from this helper only. The failure is recorded, but the calling test
// carries on with its next statement. An existing file is truncated first.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// empty bytes doesn't prove that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program (bounded in time); its exit code and output.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    // Error output lands in the same buffer as standard output, so failure messages show what the
    // tool complained about. It also means a byte-for-byte comparison of the output holds only
    // while the tool prints no warnings.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // False after 60 seconds, and also when the program could not be started, for instance because
    // it isn't installed. Both give -1 and leave `out` untouched.
    if (!p.waitForFinished(60000)) {
        p.kill();
        return -1;
    }
    if (out) *out = p.readAll();
    // A crash becomes -2. The negative values keep a timeout, a failed start and a crash apart
    // from the exit code of a program that ended normally.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

// The bytes differ on each run and hardly compress, so entries made from them stay about as large
// in the archive as they are outside it.
QByteArray randomBytes(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// An archive with the given (name, bytes) entries, encrypted with the password.
void makeArchive(const QTemporaryDir& dir, const QString& archive, const QList<QPair<QString, QByteArray>>& entries,
                 const QByteArray& password) {
    kp::zip::Archive a;
    ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::Create)) << a.errorString().toStdString();
    int n = 0;
    for (const auto& [name, bytes] : entries) {
        // Numbered names (src0, src1, ...) keep each entry's source file in place, with its own
        // bytes, until close() below has finished. One shared name would let a later entry
        // overwrite the source of an earlier one.
        const QString source = dir.filePath(QStringLiteral("src%1").arg(n++));
        writeFile(source, bytes);
        ASSERT_TRUE(a.addFile(source, name, password)) << a.errorString().toStdString();
    }
    // Closed explicitly so that an error while the archive is written out fails here with its
    // message, before a test reads the file.
    ASSERT_TRUE(a.close()) << a.errorString().toStdString();
}

} // namespace

TEST(ZipArchive, EncryptedEntriesReadBackHereAndWithUnzip) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    // 12 bytes repeated 1000 times, 12000 bytes in all. The size check further down therefore
    // demands a compressed size below 1200.
    const QByteArray text = QByteArray("lesson text ").repeated(1000);
    const QByteArray noise = randomBytes(300000);
    // A name outside ASCII has to survive both ways: found again through find() here, and written
    // by unzip under the same file name.
    const QString unicode = QStringLiteral("Tafel-\u00e4\u00f6\u00fc.png");
    makeArchive(dir, archive, {{"a.txt", text}, {unicode, noise}, {"empty.bin", {}}}, kPassword);

    kp::zip::Archive a;
    ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::ReadOnly));
    ASSERT_EQ(a.count(), 3);
    const QList<QPair<QString, QByteArray>> expected = {{"a.txt", text}, {unicode, noise}, {"empty.bin", {}}};
    for (const auto& [name, bytes] : expected) {
        const int64_t i = a.find(name, false);
        ASSERT_GE(i, 0) << name.toStdString();
        const kp::zip::EntryInfo info = a.entry(i);
        // An entry without bytes may be stored without encryption, so the flag is demanded only
        // where there is data to protect.
        EXPECT_TRUE(info.encrypted || bytes.isEmpty());
        EXPECT_EQ(info.size, uint64_t(bytes.size()));
        QByteArray back;
        ASSERT_TRUE(a.read(i, kPassword, &back, 1 << 30)) << a.errorString().toStdString();
        EXPECT_EQ(back, bytes);
        // Each extraction gets a target name of its own, because extractTo refuses a target that
        // already exists.
        const QString out = dir.filePath("out-" + name);
        ASSERT_TRUE(a.extractTo(i, out, kPassword, 1 << 30)) << a.errorString().toStdString();
        EXPECT_EQ(readFile(out), bytes);
        // Kept as well: the same bytes in memory, with the room asked for.
        const QString kept = dir.filePath("kept-" + name);
        // Starts with other content, so the comparison below also shows that the old bytes were
        // replaced and not appended to.
        QByteArray held("old");
        ASSERT_TRUE(a.extractTo(i, kept, kPassword, 1 << 30, &held, 17)) << a.errorString().toStdString();
        EXPECT_EQ(held, bytes);
        // The last argument asks for spare room behind the data. For empty.bin this means a
        // capacity of at least 17 although the size is 0.
        EXPECT_GE(held.capacity(), bytes.size() + 17);
        EXPECT_EQ(readFile(kept), bytes);
    }
    // Compressed at level 5: the repetitive text shrinks.
    EXPECT_LT(a.entry(a.find("a.txt", false)).compressedSize, uint64_t(text.size() / 10));

    QByteArray output;
    // With -t unzip decrypts and inflates each entry and checks its CRC without writing files;
    // exit code 0 means that all of them passed.
    ASSERT_EQ(run("unzip", {"-P", QString::fromLatin1(kPassword), "-t", archive}, &output), 0) << output.toStdString();
    const QString folder = dir.filePath("unzipped");
    ASSERT_EQ(run("unzip", {"-P", QString::fromLatin1(kPassword), "-d", folder, archive}, &output), 0);
    EXPECT_EQ(readFile(folder + "/a.txt"), text);
    EXPECT_EQ(readFile(folder + "/" + unicode), noise);
    // Without the password Info-ZIP cannot read the entries.
    EXPECT_NE(run("unzip", {"-P", "wrong", "-t", archive}, &output), 0);
}

// Entries another writer made (Info-ZIP zip: stored and deflated, plain and
// with classic encryption, a password check by the entry's time) read back
// whole, in memory and into files, larger than one piece of reading; a
// wrong password is refused, and a limit stops the reading midway.
TEST(ZipArchive, EntriesOfAnotherWriterReadBackWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Past a megabyte stored or deflated: an encrypted entry of that size is
    // decrypted on a thread of its own.
    QByteArray mixed = randomBytes(1200000);
    // 1,900,000 bytes in total. The run of 'x' deflates to almost nothing, but the 1,200,000
    // random bytes do not, so the entry stays past a megabyte at level 6 as well as at level 0.
    mixed += QByteArray(700000, 'x');  // compressible after the noise
    writeFile(dir.filePath("m.bin"), mixed);
    writeFile(dir.filePath("s.txt"), "short");
    struct Case {
        const char* level;
        QByteArray password;
    } cases[] = {{"-0", {}}, {"-6", {}}, {"-0", kPassword}, {"-6", kPassword}};
    // Raised while the archive's name is built, so the later names in the same round carry the
    // next number: z0.zip goes with out1, plain1, w1, l1 and d1.zip.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.password.isEmpty() ? " plain" : " encrypted"));
        const QString archive = dir.filePath(QStringLiteral("z%1.zip").arg(made++));
        // -j drops the directories from the stored names. Without it the entries would carry the
        // temporary directory's path and find("m.bin") would miss them. -q keeps the progress
        // lines out of the output.
        QStringList args{QString::fromLatin1(c.level), QStringLiteral("-j"), QStringLiteral("-q")};
        if (!c.password.isEmpty()) args << QStringLiteral("-P") << QString::fromLatin1(c.password);
        args << archive << dir.filePath("m.bin") << dir.filePath("s.txt");
        QByteArray output;
        ASSERT_EQ(run("zip", args, &output), 0) << output.toStdString();
        kp::zip::Archive a;
        ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::ReadOnly));
        const int64_t m = a.find("m.bin", false);
        ASSERT_GE(m, 0);
        EXPECT_EQ(a.entry(m).encrypted, !c.password.isEmpty());
        QByteArray back;
        ASSERT_TRUE(a.read(m, c.password, &back, 1 << 30)) << a.errorString().toStdString();
        // Compared as a bool, so that a mismatch doesn't print megabytes of binary data into the
        // test log.
        EXPECT_TRUE(back == mixed);
        const QString out = dir.filePath(QStringLiteral("out%1").arg(made));
        QByteArray held;
        ASSERT_TRUE(a.extractTo(m, out, c.password, 1 << 30, &held, 5)) << a.errorString().toStdString();
        EXPECT_TRUE(held == mixed);
        EXPECT_TRUE(readFile(out) == mixed);
        const QString plain = dir.filePath(QStringLiteral("plain%1").arg(made));
        ASSERT_TRUE(a.extractTo(a.find("s.txt", false), plain, c.password, 1 << 30)) << a.errorString().toStdString();
        EXPECT_EQ(readFile(plain), QByteArray("short"));
        if (!c.password.isEmpty()) {
            // Classic encryption has only a short check of the password in the entry's header,
            // which some wrong passwords pass by chance. The refusal then has to come from the
            // data itself, and `back`, still filled by the read above, must end up empty either
            // way.
            EXPECT_FALSE(a.read(m, "wrong-password", &back, 1 << 30));
            EXPECT_TRUE(back.isEmpty());
            // An empty password counts as no password, and an encrypted entry is refused for that
            // too, without leaving a file behind.
            EXPECT_FALSE(a.extractTo(m, dir.filePath(QStringLiteral("w%1").arg(made)), QByteArray(), 1 << 30));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("w%1").arg(made))));
        }
        // A limit below the entry's size stops the reading.
        EXPECT_FALSE(a.extractTo(m, dir.filePath(QStringLiteral("l%1").arg(made)), c.password, 1000));
        // Damaged bytes in the middle of the entry are found.
        QByteArray bytes = readFile(archive);
        // Complementing a byte changes it whatever its value was, for example 0x00 to 0xFF. The
        // middle of the archive lies inside m.bin, which makes up nearly all of it, while the
        // directory at the end stays whole, so opening still succeeds and the damage must show up
        // in reading.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(~bytes[i]);
        const QString damaged = dir.filePath(QStringLiteral("d%1.zip").arg(made));
        writeFile(damaged, bytes);
        kp::zip::Archive d;
        ASSERT_TRUE(d.open(damaged, kp::zip::Archive::Mode::ReadOnly));
        EXPECT_FALSE(d.read(d.find("m.bin", false), c.password, &back, 1 << 30));
        QByteArray kept;
        EXPECT_FALSE(d.extractTo(d.find("m.bin", false), dir.filePath(QStringLiteral("dk%1").arg(made)), c.password,
                                 1 << 30, &kept, 3));
        EXPECT_TRUE(kept.isEmpty());
    }
}

TEST(ZipArchive, WrongPasswordAndDamagedDataAreRefused) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    const QByteArray noise = randomBytes(200000);
    makeArchive(dir, archive, {{"n.bin", noise}}, kPassword);
    {
        kp::zip::Archive a;
        ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::ReadOnly));
        QByteArray back;
        // One wrong password as long as the right one, one much shorter, and none at all.
        for (const QByteArray& wrong : {QByteArray("other-password-17"), QByteArray("x"), QByteArray()}) {
            EXPECT_FALSE(a.read(0, wrong, &back, 1 << 30)) << wrong.toStdString();
            // The hex form gives each wrong password a file name of its own: "x" becomes w78, and
            // the empty password plain w.
            const QString out = dir.filePath("w" + QString::fromLatin1(wrong.toHex()));
            EXPECT_FALSE(a.extractTo(0, out, wrong, 1 << 30));
            EXPECT_FALSE(QFile::exists(out)) << "a refused entry leaves no file";
            // Not empty beforehand, so the check below proves that a refusal clears the buffer and
            // doesn't merely leave it alone.
            QByteArray held("old");
            EXPECT_FALSE(a.extractTo(0, out, wrong, 1 << 30, &held, 17));
            EXPECT_FALSE(QFile::exists(out));
            EXPECT_TRUE(held.isEmpty()) << "a refused entry leaves no bytes";
        }
        // The limit holds even when the entry is fine.
        EXPECT_FALSE(a.extractTo(0, dir.filePath("limited"), kPassword, 1000));
        EXPECT_FALSE(QFile::exists(dir.filePath("limited")));
        QByteArray held("old");
        EXPECT_FALSE(a.extractTo(0, dir.filePath("limited"), kPassword, 1000, &held, 17));
        EXPECT_FALSE(QFile::exists(dir.filePath("limited")));
        EXPECT_TRUE(held.isEmpty());
    }
    // Flipped bytes in the middle of the data: the CRC check catches them.
    QByteArray bytes = readFile(archive);
    for (int i = 0; i < 64; ++i) bytes[bytes.size() / 2 + i] = char(~bytes[bytes.size() / 2 + i]);
    const QString damaged = dir.filePath("damaged.zip");
    writeFile(damaged, bytes);
    kp::zip::Archive d;
    // A refusal at opening would be as good as one at reading, so the checks inside run only if
    // the archive opens.
    if (d.open(damaged, kp::zip::Archive::Mode::ReadOnly)) {
        QByteArray back;
        EXPECT_FALSE(d.read(0, kPassword, &back, 1 << 30));
        // `back` serves as the kept buffer here, and the check after it covers what the failed
        // extraction leaves in it.
        EXPECT_FALSE(d.extractTo(0, dir.filePath("damaged-kept"), kPassword, 1 << 30, &back, 17));
        EXPECT_TRUE(back.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("damaged-kept")));
    }
    // A file existing at the target is never overwritten or followed.
    kp::zip::Archive a;
    ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::ReadOnly));
    const QString victim = dir.filePath("victim");
    writeFile(victim, "keep");
    // A symbolic link whose target is the victim: extracting to it must neither write through the
    // link nor succeed by replacing it. The line after tries the plain file itself, and both
    // attempts must leave "keep" in place.
    ASSERT_TRUE(QFile::link(victim, dir.filePath("link")));
    EXPECT_FALSE(a.extractTo(0, dir.filePath("link"), kPassword, 1 << 30));
    EXPECT_FALSE(a.extractTo(0, victim, kPassword, 1 << 30));
    EXPECT_EQ(readFile(victim), "keep");
}

TEST(ZipArchive, OpeningRefusesWhatIsNoArchive) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.zip");
    makeArchive(dir, good, {{"x.bin", randomBytes(50000)}}, kPassword);
    const QByteArray whole = readFile(good);
    // The two cut archives begin like good ones. Half the file has lost the directory at its end
    // altogether; the other lacks only the last 10 bytes, which breaks the closing record of 22
    // bytes while its signature is still there.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text", "this is not an archive"},
        {"empty", ""},
        {"truncated", whole.left(whole.size() / 2)},
        {"end cut off", whole.left(whole.size() - 10)},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        // A new Archive for each case, so that an error text from the case before can't satisfy
        // the check on errorString().
        kp::zip::Archive a;
        EXPECT_FALSE(a.open(path, kp::zip::Archive::Mode::ReadOnly)) << c.name;
        EXPECT_FALSE(a.errorString().isEmpty()) << c.name;
    }
    // Opening for reading must not create the file as a side effect.
    kp::zip::Archive missing;
    EXPECT_FALSE(missing.open(dir.filePath("missing.zip"), kp::zip::Archive::Mode::ReadOnly));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.zip")));
}

TEST(ZipArchive, AnArchiveLeftWithoutEntriesIsAnEmptyZipFile) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    makeArchive(dir, archive, {{"x.txt", "x"}}, kPassword);
    kp::zip::Archive a;
    ASSERT_TRUE(a.open(archive, kp::zip::Archive::Mode::Change));
    ASSERT_TRUE(a.remove(0));
    // Counts what is left after the removal, already before close() has written the change to
    // disk.
    EXPECT_EQ(a.liveCount(), 0);
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(QFile::exists(archive)) << "libzip alone would delete the file";
    EXPECT_EQ(readFile(archive), kp::zip::emptyArchiveBytes());
    // The file has to open again as an archive with no entries, although a file with no bytes at
    // all is refused by the same open().
    kp::zip::Archive again;
    ASSERT_TRUE(again.open(archive, kp::zip::Archive::Mode::ReadOnly));
    EXPECT_EQ(again.count(), 0);
    QByteArray output;
    // Python's zipfile serves as an independent reader. With -c the first argument after the
    // script is sys.argv[1], the archive's path, and the script prints the number of entries in
    // it.
    EXPECT_EQ(run("python3", {"-c", "import zipfile,sys; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))", archive},
                  &output),
              0);
    EXPECT_EQ(output.trimmed(), "0");
}

TEST(ZipArchive, CommitReplacesTheTargetAndReportsEachStep) {
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.tev");
    writeFile(target, "old");
    const QString temp = kp::zip::temporaryNameBeside(target);
    // A rename replaces its target in one step only within one file system, so the temporary file
    // has to lie in the target's own directory.
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(".doc.tev.saving-"));
    writeFile(temp, "new");
    // Static, so that the lambda below can use it without a capture; only a lambda without
    // captures converts to a plain function pointer.
    static QStringList steps;
    // A static list outlives the test body, and a repeated run in the same process would otherwise
    // find the steps of the run before.
    steps.clear();
    kp::zip::setCheckpointHook([](const char* label) { steps << QString::fromLatin1(label); });
    QString error;
    ASSERT_TRUE(kp::zip::commitReplace(temp, target, &error)) << error.toStdString();
    // Taken out before the failing commit further down, so that `steps` holds only what the
    // successful one reported.
    kp::zip::setCheckpointHook(nullptr);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(QFile::exists(temp));
    // The order matters: the new bytes must have reached the disk before the name points at them.
    // Renamed first, a power failure could leave the target's name on incomplete data and the old
    // content gone.
    EXPECT_EQ(steps, QStringList({"flushed", "renamed"}));
    // A temporary file that is gone: the target stays as it is.
    EXPECT_FALSE(kp::zip::commitReplace(dir.filePath("gone"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(target), "new");
}

TEST(ZipArchive, StaleTemporaryFilesOfAnInterruptedSaveAreRemoved) {
    QTemporaryDir dir;
    const QString target = dir.filePath("doc.tev");
    writeFile(target, "doc");
    // The second name is the first with a further suffix, so the sweep has to match by the
    // beginning of the name and not by its exact form.
    const QString old1 = kp::zip::temporaryNameBeside(target), old2 = old1 + ".Ab12Cd";
    // Relies on two calls for the same target giving different names; otherwise this file would be
    // old1 and be aged with it.
    const QString fresh = kp::zip::temporaryNameBeside(target);
    const QString otherDoc = kp::zip::temporaryNameBeside(dir.filePath("other.tev"));
    for (const QString& p : {old1, old2, fresh, otherDoc}) writeFile(p, "partial");
    const QDateTime hoursAgo = QDateTime::currentDateTime().addSecs(-7200);
    // Everything but `fresh` is set back two hours, against an age limit of one hour. `fresh` is
    // thus spared by its age alone and `otherDoc` by its name alone.
    for (const QString& p : {old1, old2, otherDoc}) {
        QFile f(p);
        // setFileTime needs an open file, and ReadWrite opens it without truncating the content.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hoursAgo, QFileDevice::FileModificationTime));
    }
    // The count is of files removed: old1 and old2.
    EXPECT_EQ(kp::zip::removeStaleTemporaries(target, 3600), 2);
    EXPECT_FALSE(QFile::exists(old1));
    EXPECT_FALSE(QFile::exists(old2));
    EXPECT_TRUE(QFile::exists(fresh)) << "a save that may still run keeps its file";
    EXPECT_TRUE(QFile::exists(otherDoc)) << "another document's file stays";
    EXPECT_TRUE(QFile::exists(target));
}

namespace {
// The archive's bytes with each local and central header's time and date
// set to zero, and the 12-byte header of each encrypted entry left out:
// what two archives of the same entries share when written at other
// moments. Encryption headers are random, and so are the encrypted bytes
// after them: without `keepData` every entry's data is left out.
QByteArray withoutTimesAndEncryptionHeaders(QByteArray bytes, bool keepData) {
    // Zip numbers are little-endian. Each byte goes through uchar first, because a plain char
    // above 0x7F may be negative and its sign bits would spill into the higher bytes. Both lambdas
    // hold `bytes` by reference and so see the removals made in the loop.
    auto u32 = [&](qsizetype at) { return uint32_t(uchar(bytes[at])) | uint32_t(uchar(bytes[at + 1])) << 8 |
                                          uint32_t(uchar(bytes[at + 2])) << 16 | uint32_t(uchar(bytes[at + 3])) << 24; };
    auto u16 = [&](qsizetype at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    // Looks for signatures at every position instead of following the directory's offsets, which
    // no longer fit once data has been cut out. 30 is the fixed length of a local header, so the
    // fields read below lie within the array.
    for (qsizetype at = 0; at + 30 <= bytes.size(); ++at) {
        if (bytes.mid(at, 4) == QByteArray("PK\x03\x04", 4)) {
            // Bit 0 of the flags at offset 6 marks an encrypted entry.
            const bool encrypted = u16(at + 6) & 1;
            for (int i = 10; i < 14; ++i) bytes[at + i] = 0;
            // The data begins after the fixed 30 bytes, the name (length at offset 26) and the
            // extra field (length at offset 28). For "lesson.xml" without an extra field that is
            // at + 40.
            const qsizetype data = at + 30 + u16(at + 26) + u16(at + 28);
            // The compressed size at offset 18 includes the 12-byte encryption header, so this
            // takes out header and data together. The next record then follows directly and the
            // scan goes on into it.
            if (!keepData) bytes.remove(data, qsizetype(u32(at + 18)));
            else if (encrypted) bytes.remove(data, 12);
        } else if (bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4)) {
            // The central header has two more bytes in front of these fields than the local one,
            // hence 12 to 15 here against 10 to 13 above.
            for (int i = 12; i < 16; ++i) bytes[at + i] = 0;
        }
    }
    return bytes;
}

// The entry's stored stream, decrypted but still deflated.
QByteArray storedStream(const QString& archive, const QByteArray& password) {
    int code = 0;
    zip* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z) return {};
    QByteArray out;
    // ZIP_FL_COMPRESSED hands out the data without inflating it, so two archives can be compared
    // by their deflate streams even though their encrypted bytes differ.
    if (zip_file_t* f = zip_fopen_index_encrypted(z, 0, ZIP_FL_COMPRESSED, password.isEmpty() ? nullptr : password.constData())) {
        char buffer[65536];
        // zip_fread gives 0 at the end and a negative value on an error, and both end the loop. A
        // failure therefore shows as a short or empty result, not as an error.
        for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) out.append(buffer, qsizetype(n));
        zip_fclose(f);
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return out;
}
} // namespace

// Bytes deflated ahead on the writer's thread, handed over in pieces of any
// size, are stored as the archive stores the same bytes itself: the same
// deflate stream, sizes, CRC and headers; both read back with the password,
// here and by unzip.
TEST(ZipArchive, BytesDeflatedAheadAreStoredAsTheArchiveStoresThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray text;
    // The first number repeats after 1013 elements and the second after 97, so a pair comes back
    // only after 1013 * 97 = 98261 elements. All 40000 are distinct, yet alike enough to compress
    // well. For i = 145 the value is "2,48".
    for (int i = 0; i < 40000; ++i) text += "<XY Value=\"" + QByteArray::number(i * 7 % 1013) + "," + QByteArray::number(i % 97) + "\"/>";
    const QList<QPair<QString, QByteArray>> cases = {
        {QStringLiteral("text"), text},
        {QStringLiteral("random"), randomBytes(300000)},
        {QStringLiteral("one byte"), QByteArray("x")},
    };
    for (const auto& [label, bytes] : cases) {
        for (const QByteArray& password : {kPassword, QByteArray()}) {
            SCOPED_TRACE(label.toStdString() + (password.isEmpty() ? " plain" : " encrypted"));
            const QString source = dir.filePath(QStringLiteral("entry.xml"));
            // The names are the same in every round, so the files of the round before are removed
            // first and no stale archive can be compared by mistake.
            QFile::remove(source);
            writeFile(source, bytes);
            const QString byFile = dir.filePath(QStringLiteral("file.zip"));
            const QString ahead = dir.filePath(QStringLiteral("ahead.zip"));
            QFile::remove(byFile);
            QFile::remove(ahead);
            {
                kp::zip::Archive a;
                ASSERT_TRUE(a.open(byFile, kp::zip::Archive::Mode::Create));
                // Both archives use the same entry name; a different one would already make the
                // headers differ.
                ASSERT_TRUE(a.addFile(source, QStringLiteral("lesson.xml"), password));
                ASSERT_TRUE(a.close()) << a.errorString().toStdString();
            }
            kp::zip::DeflatedEntry entry;
            {
                kp::zip::DeflatingWriter writer;
                // Pieces of changing sizes, some moved in, some copied.
                qsizetype at = 0;
                for (int step = 1; at < bytes.size(); step = step * 3 + 1) {
                    const qsizetype n = std::min<qsizetype>(step % 70001, bytes.size() - at);
                    if (step % 2) writer.write(std::string(bytes.constData() + at, size_t(n)));
                    else writer.write(bytes.constData() + at, size_t(n));
                    at += n;
                }
                ASSERT_TRUE(writer.finish(&entry));
            }
            EXPECT_EQ(entry.size, uint64_t(bytes.size()));
            {
                kp::zip::Archive a;
                ASSERT_TRUE(a.open(ahead, kp::zip::Archive::Mode::Create));
                ASSERT_TRUE(a.addDeflated(entry, QStringLiteral("lesson.xml"), password));
                ASSERT_TRUE(a.close()) << a.errorString().toStdString();
            }
            EXPECT_EQ(storedStream(ahead, password), storedStream(byFile, password));
            // storedStream returns an empty array on failure, so two failures would pass the
            // comparison above. This rules that out.
            EXPECT_FALSE(storedStream(ahead, password).isEmpty());
            // The data is kept only for plain entries, where it must match byte for byte.
            // Encrypted data differs from archive to archive, and for it the stream comparison
            // above does the work.
            EXPECT_EQ(withoutTimesAndEncryptionHeaders(readFile(ahead), password.isEmpty()),
                      withoutTimesAndEncryptionHeaders(readFile(byFile), password.isEmpty()));
            kp::zip::Archive read;
            ASSERT_TRUE(read.open(ahead, kp::zip::Archive::Mode::ReadOnly));
            QByteArray back;
            ASSERT_TRUE(read.read(0, password, &back, 1 << 24)) << read.errorString().toStdString();
            EXPECT_EQ(back, bytes);
            // The CRC worked out by the writer's side is the one that ends up in the archive's
            // directory.
            EXPECT_EQ(read.entry(0).crc, entry.crc);
            QByteArray unzipped;
            QStringList args = {QStringLiteral("-p")};
            if (!password.isEmpty()) args << QStringLiteral("-P") << QString::fromLatin1(password);
            // -p writes nothing but the entry's content to standard output, so the captured output
            // can be compared with the bytes directly.
            ASSERT_EQ(run(QStringLiteral("unzip"), args << ahead << QStringLiteral("lesson.xml"), &unzipped), 0);
            EXPECT_EQ(unzipped, bytes);
        }
    }
}

// A large entry is deflated in pieces side by side: whatever the pieces it
// is handed in, it reads back byte for byte here, through libzip and by
// unzip, with its CRC, and it is hardly larger than the archive's own
// stream. Up to the serial limit the stream is the archive's own.
TEST(ZipArchive, ALargeEntryDeflatedInPiecesReadsBackWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Taken from the writer itself, so the sizes below move along when its limits are changed.
    constexpr qsizetype kSerial = qsizetype(kp::zip::DeflatingWriter::kSerialUpTo);
    constexpr qsizetype kPiece = qsizetype(kp::zip::DeflatingWriter::kParallelPiece);
    // Text that repeats across the pieces' seams, with a stretch of random
    // bytes (stored blocks) across one seam.
    QByteArray text;
    // Stops at the first element that reaches the bound. An element is at most 34 bytes long, so
    // the text ends between 777 and 810 bytes past kSerial + 5 * kPiece.
    for (int i = 0; text.size() < kSerial + 5 * kPiece + 777; ++i)
        text += "<Item><XY Value=\"" + QByteArray::number(i * 7 % 1013) + "," + QByteArray::number(i % 97) +
                "\"/></Item>";
    // 50000 bytes on either side of kSerial + 2 * kPiece. As many bytes go in as come out, so the
    // text's length and the sizes in the cases stay valid.
    text.replace(kSerial + 2 * kPiece - 50000, 100000, randomBytes(100000));
    const struct {
        const char* label;
        qsizetype size;
        bool sameAsArchive;
        bool inOnePiece;
    } cases[] = {
        {"at the serial limit", kSerial, true, false},
        {"one byte past it", kSerial + 1, false, false},
        {"pieces past it and a short last one", text.size(), false, false},
        {"ending on a piece's end", kSerial + 3 * kPiece, false, false},
        {"handed over in one piece", text.size(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray bytes = text.left(c.size);
        const QString source = dir.filePath(QStringLiteral("entry.xml"));
        const QString byFile = dir.filePath(QStringLiteral("file.zip"));
        const QString ahead = dir.filePath(QStringLiteral("ahead.zip"));
        QFile::remove(source);
        QFile::remove(byFile);
        QFile::remove(ahead);
        writeFile(source, bytes);
        {
            kp::zip::Archive a;
            ASSERT_TRUE(a.open(byFile, kp::zip::Archive::Mode::Create));
            ASSERT_TRUE(a.addFile(source, QStringLiteral("lesson.xml"), kPassword));
            ASSERT_TRUE(a.close()) << a.errorString().toStdString();
        }
        kp::zip::DeflatedEntry entry;
        {
            kp::zip::DeflatingWriter writer;
            // Pieces of changing sizes, one far larger than a piece.
            qsizetype at = 0;
            for (int step = 0; at < bytes.size(); ++step) {
                // Handed over whole, the loop runs once. Otherwise the sizes run 1000, 8919,
                // 16838, then one of 3 * kPiece + 12345, then 32676 and so on; the remainder keeps
                // the ordinary ones below 301000.
                const qsizetype want = c.inOnePiece ? bytes.size() : step == 3 ? 3 * kPiece + 12345 : 1000 + (step * 7919) % 300000;
                const qsizetype n = std::min(want, bytes.size() - at);
                writer.write(bytes.constData() + at, size_t(n));
                at += n;
            }
            ASSERT_TRUE(writer.finish(&entry));
        }
        EXPECT_EQ(entry.size, uint64_t(bytes.size()));
        {
            kp::zip::Archive a;
            ASSERT_TRUE(a.open(ahead, kp::zip::Archive::Mode::Create));
            ASSERT_TRUE(a.addDeflated(entry, QStringLiteral("lesson.xml"), kPassword));
            ASSERT_TRUE(a.close()) << a.errorString().toStdString();
        }
        const QByteArray stream = storedStream(ahead, kPassword), own = storedStream(byFile, kPassword);
        ASSERT_FALSE(stream.isEmpty());
        // Past the serial limit the stream may be half a percent plus 64 bytes larger than the
        // archive's own: 1,005,064 bytes where that has 1,000,000.
        if (c.sameAsArchive) EXPECT_EQ(stream, own);
        else EXPECT_LE(stream.size(), own.size() + own.size() / 200 + 64);
        kp::zip::Archive read;
        ASSERT_TRUE(read.open(ahead, kp::zip::Archive::Mode::ReadOnly));
        EXPECT_EQ(read.entry(0).crc, entry.crc);
        QByteArray back;
        // The limit is 64 MiB. If the writer's constants grow until the text passes that, the read
        // is refused for its size and this number has to grow too.
        ASSERT_TRUE(read.read(0, kPassword, &back, 1 << 26)) << read.errorString().toStdString();
        EXPECT_TRUE(back == bytes);
        // libzip's own reading (its inflate and CRC check).
        int code = 0;
        zip* z = zip_open(QFile::encodeName(ahead).constData(), ZIP_RDONLY, &code);
        ASSERT_NE(z, nullptr);
        QByteArray viaLibzip;
        // Without flags libzip decrypts and inflates the data itself. If the entry can't be
        // opened, viaLibzip stays empty and the comparison below fails.
        if (zip_file_t* f = zip_fopen_index_encrypted(z, 0, 0, kPassword.constData())) {
            char buffer[65536];
            zip_int64_t n = 0;
            while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) viaLibzip.append(buffer, qsizetype(n));
            // The loop ends at 0 or below: 0 is the proper end of the data, while a negative value
            // is an error such as a CRC that doesn't match.
            EXPECT_EQ(n, 0);
            EXPECT_EQ(zip_fclose(f), 0);
        }
        zip_discard(z);
        EXPECT_TRUE(viaLibzip == bytes);
        QByteArray out;
        EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-P"), QString::fromLatin1(kPassword), ahead}, &out), 0)
            << out.toStdString();
        QByteArray unzipped;
        ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), QStringLiteral("-P"), QString::fromLatin1(kPassword), ahead,
                                                QStringLiteral("lesson.xml")}, &unzipped), 0);
        EXPECT_TRUE(unzipped == bytes);
    }
}

// A writer dropped before it finishes stops its thread; a finished one
// answers once, and nothing is added from an entry that never finished.
TEST(ZipArchive, AWriterDroppedUnfinishedStopsAndAnUnfinishedEntryIsRefused) {
    {
        kp::zip::DeflatingWriter writer;
        // A megabyte handed over just before the destructor runs, with no finish() in between.
        writer.write(std::string(1 << 20, 'a'));
    }  // must not hang or crash
    kp::zip::DeflatingWriter writer;
    writer.write("abc", 3);
    kp::zip::DeflatedEntry entry;
    ASSERT_TRUE(writer.finish(&entry));
    EXPECT_EQ(entry.size, 3u);
    // The entry has been given away by the first call, so a second one must report failure.
    EXPECT_FALSE(writer.finish(&entry));
    QTemporaryDir dir;
    kp::zip::Archive a;
    ASSERT_TRUE(a.open(dir.filePath(QStringLiteral("a.zip")), kp::zip::Archive::Mode::Create));
    // A default-constructed entry stands for one that finish() never filled. It has to be refused,
    // or the archive would gain an entry without a valid stream.
    EXPECT_FALSE(a.addDeflated(kp::zip::DeflatedEntry(), QStringLiteral("x.xml"), kPassword));
}
