// The configuration folder helpers, the driver version in ClientUpdate.xml
// and the log package.
#include "ShellFixture.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QMap>

#include <zip.h>

using namespace shelltest;

namespace {

class ConfigDirTest : public ShellTest {};

// Lists the entries of a zip file in their stored order. The contents, if asked for, are appended
// in the same order, so both lists share an index. A file that cannot be opened gives an empty
// list, which then fails the caller's comparison.
QStringList zipEntries(const QString& path, QList<QByteArray>* contents) {
    QStringList names;
    int err = 0;
    zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        zip_stat_t st;
        // The size reported here is that of the unpacked data, which is what the buffer for
        // zip_fread() needs.
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (contents) contents->append(data);
    }
    zip_close(za);
    return names;
}

TEST_F(ConfigDirTest, CopyFolderWithAndWithoutReplace) {
    writeFile(appDir + "/Config/a.dat", "new a");
    writeFile(appDir + "/Config/sub/b.dat", "new b");
    writeFile(cfgDir + "/a.dat", "old a");
    // a.dat is already there and may not be replaced, so the result is false and the old text
    // stays. The second call with replace gives true and also brings the file in the subfolder.
    EXPECT_FALSE(CopyConfigDir(appDir + "/Config", cfgDir, false));
    EXPECT_EQ(readAll(cfgDir + "/a.dat"), "old a");
    EXPECT_TRUE(CopyConfigDir(appDir + "/Config", cfgDir, true));
    EXPECT_EQ(readAll(cfgDir + "/a.dat"), "new a");
    EXPECT_EQ(readAll(cfgDir + "/sub/b.dat"), "new b");

    // The results tell the cases apart: -1 for a source folder that does not exist, -3 for a file
    // missing from an existing folder.
    EXPECT_EQ(CopyFileW(cfgDir + "/t", appDir + "/none", "a.dat"), -1);
    EXPECT_EQ(CopyFileW(cfgDir + "/t", appDir + "/Config", "a.dat"), 0);
    EXPECT_EQ(CopyFileW(cfgDir + "/t", appDir + "/Config", "a.dat"), 0); // replaces
    EXPECT_EQ(CopyFileW(cfgDir + "/t", appDir + "/Config", "missing.dat"), -3);
    EXPECT_EQ(SetFilesPermission(cfgDir + "/none"), -1);
    EXPECT_EQ(SetFilesPermission(cfgDir), 0);
    // After SetFilesPermission() other users must not be able to write the copied files.
    EXPECT_FALSE(QFile::permissions(cfgDir + "/a.dat") & QFile::WriteOther);
}

TEST_F(ConfigDirTest, LogPackageHoldsTheThreeLogs) {
    const QString logDir = DebugLogFolder();
    // The first argument chooses the log: 0 for gui, 1 for pub, 2 for com. The package has another
    // order, pub, com, gui, which is why the gui line is looked for in the third entry.
    WriteDebugLog(0, "gui", 6, "gui line");
    WriteDebugLog(1, "pub", 6, "pub line");
    WriteDebugLog(2, "com", 6, "com line");
    ASSERT_EQ(MakeLogPackage(), 0);
    QList<QByteArray> contents;
    const QStringList names = zipEntries(logDir + "/debug.zip", &contents);
    EXPECT_EQ(names, QStringList({"debug_pub.txt", "debug_com.txt", "debug_gui.txt"}));
    ASSERT_EQ(contents.size(), 3);
    EXPECT_TRUE(contents[0].contains("pub line"));
    EXPECT_TRUE(contents[2].contains("gui line"));
    // The logs stay open and go on.
    WriteDebugLog(1, "pub", 6, "after packing");
    EXPECT_TRUE(readAll(logDir + "/debug_pub.txt").contains("after packing"));
}

TEST_F(ConfigDirTest, LogPackageWithoutLogsWritesNothing) {
    g_nDebugLevel = 0;
    const QString logDir = DebugLogFolder();
    for (const char* n : {"debug_pub.txt", "debug_com.txt", "debug_gui.txt"}) QFile::remove(logDir + "/" + n);
    // With none of the three logs there, the call reports -8 and must not leave an empty package
    // behind.
    EXPECT_EQ(MakeLogPackage(), -8);
    EXPECT_FALSE(QFileInfo::exists(logDir + "/debug.zip"));
}

TEST_F(ConfigDirTest, DriverVersionInClientXml) {
    // Two Version elements, to show that only the first one is changed.
    writeFile(cfgDir + "/ClientUpdate.xml", "<Client><Server>x</Server><Version>3.00.00.00</Version><Version>keep</Version></Client>");
    SetDriverVerisonInClientXml();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readAll(cfgDir + "/ClientUpdate.xml")));
    const QDomNodeList v = doc.elementsByTagName("Version");
    EXPECT_EQ(v.item(0).toElement().text(), "3." + DriverVersionText());
    EXPECT_EQ(v.item(1).toElement().text(), "keep");
    // The file is written anew as a whole, with four spaces of indent and CRLF line ends, although
    // it came in on a single line.
    EXPECT_TRUE(readAll(cfgDir + "/ClientUpdate.xml").startsWith("<Client>\r\n    <Server>x</Server>\r\n    <Version>3."));

    const QByteArray without = "<Client><Server>x</Server></Client>";
    writeFile(cfgDir + "/ClientUpdate.xml", without);
    SetDriverVerisonInClientXml();
    // Without a Version element there is nothing to set, and the file has to stay byte for byte,
    // without even the new layout. The same holds for the broken XML below.
    EXPECT_EQ(readAll(cfgDir + "/ClientUpdate.xml"), without);
    const QByteArray broken = "<Client><Version>3.1";
    writeFile(cfgDir + "/ClientUpdate.xml", broken);
    SetDriverVerisonInClientXml();
    EXPECT_EQ(readAll(cfgDir + "/ClientUpdate.xml"), broken);
}

// Every file below a folder with its bytes, for comparing a folder before and after.
QMap<QString, QByteArray> folderContents(const QString& folder) {
    QMap<QString, QByteArray> files;
    // QDirIterator leaves out hidden and system files unless asked, and a hidden file written into
    // the folder would then go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The keys are relative paths, and QMap keeps them sorted, so two snapshots compare equal
        // whatever order the files were found in.
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

TEST_F(ConfigDirTest, AStartAndAQuitWriteOnlyIntoTheUsersFolder) {
    // The program folder as installed: the shipped ClientUpdate.xml and
    // language file, no default settings file. A start (the default
    // settings, the configuration folder, the version in ClientUpdate.xml,
    // the settings read) and a quit (the settings saved) leave it as it was;
    // the user's folder gets the copies and what changed.
    const QByteArray shipped =
        "<AutoUpdater><Updater><UpdateConfigUrl></UpdateConfigUrl><Version>3.00.00.00</Version></Updater>"
        "<WinOs><OsVersion>Linux</OsVersion></WinOs></AutoUpdater>";
    writeFile(appDir + "/Config/ClientUpdate.xml", shipped);
    writeFile(appDir + "/Config/lang.dat", "[STRID_1]\nLANG_ENG=\"Board service\"\n");
    setConfigPath(QString());
    // Taken after the shipped files are in place, so any difference later comes from the start or
    // the quit. New, removed and changed files all count.
    const QMap<QString, QByteArray> before = folderContents(appDir);

    // The second round finds the user's folder already filled by the first, which is the usual
    // case for an installed program.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        CheckDefaultCfgFile();
        ASSERT_EQ(SetConfigDirPath(), 0);
        const QString user = QString::fromLocal8Bit(g_szConfigPath);
        EXPECT_FALSE(user.startsWith(appDir)) << user.toStdString();
        SetDriverVerisonInClientXml();
        EXPECT_EQ(ReadCfgValue(), 0);
        // Changes a setting in the user's file, so that the quit has something of the user's to
        // save.
        ChangeConfigInfo("COMMON/enableMT", 1, UserCfgFilePath().toLocal8Bit().constData());
        SaveConfigToFile();
        // The logs are closed before the folders are compared.
        CloseDebugLogs();

        EXPECT_EQ(folderContents(appDir), before) << "the program folder was written";
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(readAll(user + "/ClientUpdate.xml")));
        EXPECT_EQ(doc.elementsByTagName("Version").item(0).toElement().text(), "3." + DriverVersionText());
        EXPECT_EQ(doc.elementsByTagName("OsVersion").item(0).toElement().text(), "Linux") << "read from the program's copy";
        EXPECT_TRUE(QFileInfo::exists(user + "/lang.dat"));
        // The settings file holds the bare driver version, while ClientUpdate.xml has it with "3."
        // in front.
        EXPECT_EQ(GetConfigString("COMMON/version", UserCfgFilePath().toLocal8Bit().constData()), DriverVersionText());
    }
}

} // namespace
