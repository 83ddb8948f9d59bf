// serverconfig.dat: the default file, loading with defaults for absent keys,
// the version check, saving, the board and pen groups and bad input.
#include "ShellFixture.h"

#include "platform/win/KpKnownFolders.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/LangInfo.h"

#include <QDirIterator>
#include <QSettings>

#include <map>

#include <unistd.h>

using namespace shelltest;

namespace {

// Takes serverconfig.dat through its life: a default file is written, copied to the user's folder,
// read into global settings, changed and saved again. Most tests call startLikeTheService, replace
// the user file by a few lines, run ReadCfgValue and look at the globals, the file and the log.
// The version line decides whether a user file is used, replaced or kept. The last test covers how
// the folder itself is chosen.
class ServerConfigTest : public ShellTest {
protected:
    // A default file of this build, and a configuration folder set up from it.
    void startLikeTheService() {
        // SetConfigDirPath copies the default file into the folder it sets up, so that file must
        // be written first.
        CheckDefaultCfgFile();
        ASSERT_EQ(SetConfigDirPath(), 0);
        cfgDir = QString::fromLocal8Bit(g_szConfigPath);
    }
    // A user file holding only the given lines below a matching version.
    void writeUserFile(const QByteArray& body) {
        // The body continues the COMMON group: "PHD=8" at its start is COMMON/PHD, until a line
        // such as "[LAN]" opens another group.
        writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\nversion=" + DriverVersionText().toLatin1() + "\n" + body);
    }
};

TEST_F(ServerConfigTest, DefaultFileIsWrittenCopiedAndLoaded) {
    startLikeTheService();
    const QString userFolder = kp::win::knownFolder(kp::win::KnownFolder::UserAppData) + "/TevDriver";
    EXPECT_EQ(cfgDir, userFolder);
    // Mode 2 is the user's own folder; the last test shows 1 for a folder named in configpos.dat
    // and 3 for a portable start.
    EXPECT_EQ(g_nConfigDirMode, 2);
    EXPECT_EQ(GetConfigString("COMMON/version", defaultFile().constData()), DriverVersionText());
    EXPECT_EQ(GetConfigValue("COMMON/PHD", userFile().constData()), 4);
    EXPECT_EQ(GetConfigValue("LANGUAGE/Langtype", userFile().constData()), 0);
    EXPECT_EQ(GetConfigString("LANGUAGE/13", userFile().constData()), "FRE");
    EXPECT_EQ(GetConfigValue("Auto8/py16", userFile().constData()), 0);
    EXPECT_EQ(GetConfigString("Class3/name", userFile().constData()), "");
    // The default file does not carry this key, so the 500 found in memory further down is the
    // value for an absent key.
    EXPECT_EQ(GetConfigValue("COMMON/multiirbasic", userFile().constData()), KP_CFG_ABSENT);
    // The user's file holds the mail password: its owner alone reads it, also after a rewrite.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // On Unix, Qt reports the rights of the owner and of the current user separately. Here both
    // are the same account, so both pairs of flags are expected.
    EXPECT_EQ(QFile::permissions(QString::fromLocal8Bit(userFile())), ownerOnly);
    // Writes the value already there, so only the permissions are at stake. A rewrite that puts a
    // new file in place of the old one would otherwise give it the usual, wider rights.
    ChangeConfigInfo("COMMON/PHD", 4, userFile().constData());
    EXPECT_EQ(QFile::permissions(QString::fromLocal8Bit(userFile())), ownerOnly);

    ASSERT_EQ(ReadCfgValue(), 0);
    EXPECT_EQ(g_nPHDLevel, 4);
    EXPECT_EQ(g_nManufacture, 1);
    EXPECT_EQ(g_stIRParam.LMD, 0); // a new default file stores 0
    EXPECT_EQ(g_stLanParam.enableLan, 1);
    EXPECT_STREQ(g_stLanParam.IP, "0.0.0.0");
    EXPECT_EQ(g_stLastConnection.boardType, -1);
    EXPECT_EQ(ServerConfig.multiirbasic, 500);
    EXPECT_TRUE(warnings.isEmpty());

    // The folder and its files belong to the user: nobody else may write.
    for (const QString& p : {cfgDir, cfgDir + "/serverconfig.dat"}) {
        const QFile::Permissions perm = QFile::permissions(p);
        EXPECT_TRUE(perm & QFile::WriteOwner) << p.toStdString();
        EXPECT_FALSE(perm & (QFile::WriteOther | QFile::WriteGroup)) << p.toStdString();
    }
}

TEST_F(ServerConfigTest, AbsentKeysTakeTheirDefaults) {
    startLikeTheService();
    // The file asks for 0 on purpose; needconnect must still be 1 in memory.
    writeUserFile("needconnect=0\n");
    ASSERT_EQ(ReadCfgValue(), 0);
    // The values are copied out of the globals when the array is built, so it has to come after
    // ReadCfgValue. The numbers in group names map differently: PointInfo2 is index 2 of its
    // array, BoardScreen2 is index 1.
    struct {
        const char* what;
        int value, expected;
    } cases[] = {
        {"PHD", g_nPHDLevel, 3},
        {"manufacture", g_nManufacture, 1},
        {"totalconnect", g_nTotalConnectNum, 1},
        {"frequencetimes", ServerConfig.frequencetimes, 1},
        {"mtpenpressure", ServerConfig.mtpenpressure, 18000},
        {"remotediagnose", ServerConfig.remotediagnose, 1},
        {"rover", ServerConfig.rover, 1},
        {"usebulk", ServerConfig.usebulk, 1},
        {"needconnect", ServerConfig.needconnect, 1},
        {"hotkeyflag", g_strForceKey.hotkeyFlag, 1},
        {"hotkey width", g_strForceKey.width, 0},
        {"scantype", g_stScanSet.scantype, 7},
        {"scanCom", g_stScanSet.scanCom, 1},
        {"scanUsb", g_stScanSet.scanUsb, 1},
        {"scanHID", g_stScanSet.scanHID, 1},
        {"LMD", g_stIRParam.LMD, 100},
        {"enableLan", g_stLanParam.enableLan, 0},
        {"CONNECTION/baud", g_stLastConnection.baud, -1},
        {"PointInfo2 px5", g_pCalibratePoints[2][5].x, -100},
        {"BoardScreen2 position", g_stBoardScr[1].position, 0},
        {"BoardPosition left", g_stBoardPos[0].position, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(g_afEM2IRPosRate[i], g_afEM2IRPosRateDefault[i]) << i;
    EXPECT_STREQ(g_stLanParam.IP, "");

    // The getters themselves.
    EXPECT_EQ(GetConfigValue("COMMON/nothing", userFile().constData()), KP_CFG_ABSENT);
    EXPECT_EQ(GetConfigValueDouble("COMMON/nothing", userFile().constData()), 0.0);
    EXPECT_EQ(GetConfigString("COMMON/nothing", userFile().constData()), "");
    EXPECT_EQ(GetConfigValue(nullptr, userFile().constData()), -1);
    EXPECT_EQ(GetConfigValue("COMMON/PHD", nullptr), -1);
    EXPECT_EQ(GetConfigValue("COMMON/PHD", (cfgDir + "/missing.dat").toLocal8Bit().constData()), KP_CFG_ABSENT);

    // Saving writes needconnect 1.
    SaveConfigToFile();
    EXPECT_EQ(GetConfigValue("COMMON/needconnect", userFile().constData()), 1);
}

TEST_F(ServerConfigTest, WordsTextsAndListsInValues) {
    startLikeTheService();
    // 400 characters are more than the field for PqDriverPath holds.
    const QByteArray longPath(400, 'p');
    writeUserFile("PHD=abc\nDUAL= 2 \ntotalconnect=99999999999\n"
                  "[PATH]\nappPath=/opt/board tools, v2/start.sh\nPqDriverPath=" + longPath + "\n"
                  "[DIAGNOSE]\nsendpwd=dxrxoxwxsxsxaxpx\nemail=teacher@school.example\n"
                  "[EMIRPARAM]\nposrate3=0\nposrate0=2.5\nsubtype=" + QByteArray(30, 's') + "\nbomno=BOM-17\n"
                  "[LAN]\nIP=192.168.100.200.300.400.5\nmac=00-1A-zz-3C\n");
    // A marker: the text for this byte is 3C, so 0x77 survives only if converting ends before it.
    g_stLanParam.mac[3] = 0x77;
    ASSERT_EQ(ReadCfgValue(), 0);
    // Three ways a number can look: "abc" gives 0 and not the absent value 3, " 2 " loses its
    // blanks and gives 2, and 99999999999 does not fit an int and gives 0.
    EXPECT_EQ(g_nPHDLevel, 0);       // a word reads as 0, not as absent
    EXPECT_EQ(g_nDualMode, 2);
    EXPECT_EQ(g_nTotalConnectNum, 0);
    EXPECT_STREQ(ServerConfig.appPath, "/opt/board tools, v2/start.sh");
    EXPECT_STREQ(ServerConfig.PqDriverPath, ""); // too long for its field: left empty
    // The stored form is turned back into plain text in memory; neither form may appear in the
    // log.
    EXPECT_STREQ(ServerConfig.sendpwd, "password");
    // A rate stored as 0 is replaced by the default for its position, while 2.5 at position 0 is
    // kept.
    EXPECT_FLOAT_EQ(g_afEM2IRPosRate[3], -245.38925f);
    EXPECT_FLOAT_EQ(g_afEM2IRPosRate[0], 2.5f);
    EXPECT_STREQ(g_stEMIRParam.subtype, "");
    EXPECT_STREQ(g_stEMIRParam.bomno, "BOM-17");
    // The text has 25 characters. Like the subtype of 30, it ends up empty and is not cut to a
    // part that might look valid.
    EXPECT_STREQ(g_stLanParam.IP, "");
    EXPECT_EQ(g_stLanParam.mac[0], 0x00);
    EXPECT_EQ(g_stLanParam.mac[1], 0x1A);
    // "zz" is no hexadecimal number: its byte becomes 0, and the log names its position in the
    // list, 2.
    EXPECT_EQ(g_stLanParam.mac[2], 0x00);
    EXPECT_EQ(g_stLanParam.mac[3], 0x77); // converting stopped at the bad part
    const QByteArray log = guiLog();
    EXPECT_TRUE(log.contains("strMacList.at(2).toShort Error!!"));
    EXPECT_TRUE(log.contains("PATH/PqDriverPath"));
    EXPECT_TRUE(log.contains("  BoardPositon"));
    EXPECT_TRUE(log.contains("      email:teacher@school.example"));
    EXPECT_FALSE(log.contains("password"));
    EXPECT_FALSE(log.contains("dxrxoxwx"));
}

TEST_F(ServerConfigTest, MacAddressForms) {
    startLikeTheService();
    struct {
        const char* text;
        uint8_t bytes[6];
    } cases[] = {
        {"00-1A-2B-3C-4D-5E", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"01-02-03-04-05-06-07-08", {1, 2, 3, 4, 5, 6}},
        {"fe-0", {0xFE, 0, 0, 0, 0, 0}},
    };
    // Parts beyond the sixth are ignored, and small letters and single digits are accepted. "fe-0"
    // names two bytes only, so the array is cleared before each case to keep bytes of the previous
    // one from showing.
    for (const auto& c : cases) {
        writeUserFile(QByteArray("[LAN]\nmac=") + c.text + "\n");
        std::memset(g_stLanParam.mac, 0, 6);
        ReadLanParamInfo();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(g_stLanParam.mac[i], c.bytes[i]) << c.text << " byte " << i;
    }
}

TEST_F(ServerConfigTest, ScanTypeSplitsIntoSwitches) {
    startLikeTheService();
    // scantype is a sum of switches: 4 for com, 2 for usb, 1 for hid. 5 is 4 + 1, so com and hid
    // are on and usb is off.
    struct {
        int scantype, com, usb, hid;
    } cases[] = {{7, 1, 1, 1}, {5, 1, 0, 1}, {4, 1, 0, 0}, {2, 0, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}};
    // Every scantype has one digit, so the files would all be equally long; the padding grows by
    // one character per round.
    int round = 0;
    for (const auto& c : cases) {
        // Each file differs in size from the one before: files changed
        // behind QSettings' back within the same millisecond look unchanged.
        writeUserFile("[SCANSET]\nscantype=" + QByteArray::number(c.scantype) + "\ncom12=1\n[PAD]\np=" +
                      QByteArray(++round, 'x') + "\n");
        ReadScanSetInfo();
        EXPECT_EQ(g_stScanSet.scanCom, c.com) << c.scantype;
        EXPECT_EQ(g_stScanSet.scanUsb, c.usb) << c.scantype;
        EXPECT_EQ(g_stScanSet.scanHID, c.hid) << c.scantype;
        // com12 comes from its own key and does not depend on scantype; specialcom is absent from
        // the file and reads as 0.
        EXPECT_EQ(g_stScanSet.com12, 1);
        EXPECT_EQ(g_stScanSet.specialcom, 0);
    }
}

TEST_F(ServerConfigTest, SavedSettingsReloadAndForeignKeysStay) {
    startLikeTheService();
    ASSERT_EQ(ReadCfgValue(), 0);
    // A key the program does not know has to survive the save, so saving may not write the file
    // anew from the settings alone.
    ChangeConfigInfo("VENDOR/custom", QStringLiteral("kept"), userFile().constData());
    g_nPHDLevel = 6;
    g_nEnableMT = 1;
    std::strcpy(ServerConfig.appPath, "/usr/bin/board, app");
    g_strForceKey.hotkeyFlag = 3;
    g_strForceKey.width = 44;
    // Only scantype is changed here. The separate switches are worked out from it when the file is
    // read, which is why scanUsb is expected to be 0 after the reload.
    g_stScanSet.scantype = 5;
    g_stIRParam.slowsmooth = 2;
    g_afEM2IRPosRate[7] = 1234.5f;
    g_nEMIRTogether = 1;
    g_stLanParam.port = 5000;
    std::strcpy(g_stLanParam.IP, "10.0.0.7");
    const uint8_t mac[6] = {0xAB, 0x01, 0x02, 0x03, 0x04, 0xFF};
    std::memcpy(g_stLanParam.mac, mac, 6);
    g_nLanguage = 11;
    SaveConfigToFile();
    // Each byte is written as two capital hexadecimal digits, so 0x01 becomes "01" and the text
    // reads back to the same six bytes.
    EXPECT_EQ(GetConfigString("LAN/mac", userFile().constData()), "AB-01-02-03-04-FF");
    EXPECT_EQ(GetConfigString("COMMON/version", userFile().constData()), DriverVersionText());

    // Memory is cleared so that the values found in these fields after the second read must have
    // come from the file.
    g_nPHDLevel = g_nEnableMT = 0;
    ServerConfig.appPath[0] = 0;
    g_strForceKey = {};
    g_stScanSet = {};
    g_afEM2IRPosRate[7] = 0;
    std::memset(&g_stLanParam, 0, sizeof g_stLanParam);
    ASSERT_EQ(ReadCfgValue(), 0);
    EXPECT_EQ(g_nPHDLevel, 6);
    EXPECT_EQ(g_nEnableMT, 1);
    EXPECT_STREQ(ServerConfig.appPath, "/usr/bin/board, app");
    EXPECT_EQ(g_strForceKey.hotkeyFlag, 3);
    EXPECT_EQ(g_strForceKey.width, 44);
    EXPECT_EQ(g_stScanSet.scanUsb, 0);
    EXPECT_EQ(g_stIRParam.slowsmooth, 2);
    EXPECT_FLOAT_EQ(g_afEM2IRPosRate[7], 1234.5f);
    EXPECT_EQ(g_nEMIRTogether, 1);
    EXPECT_EQ(g_stLanParam.port, 5000);
    EXPECT_STREQ(g_stLanParam.IP, "10.0.0.7");
    EXPECT_EQ(std::memcmp(g_stLanParam.mac, mac, 6), 0);
    EXPECT_EQ(GetConfigValue("LANGUAGE/Langtype", userFile().constData()), 11);
    EXPECT_EQ(GetConfigString("VENDOR/custom", userFile().constData()), "kept");
}

TEST_F(ServerConfigTest, WritersLeaveMissingFilesAlone) {
    // startLikeTheService is not called here, so no user file exists. None of the three writers
    // may create one, as it would hold a few keys and no version.
    const QByteArray missing = (cfgDir + "/serverconfig.dat").toLocal8Bit();
    ChangeConfigInfo("COMMON/PHD", 5, missing.constData());
    SaveConfigToFile();
    SaveAutoCalInfo();
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(missing)));
    EXPECT_TRUE(guiLog().contains(missing + " not exits"));
}

TEST_F(ServerConfigTest, DoublesAreWrittenWithAFullStop) {
    // An existing file is needed, because ChangeConfigInfo does nothing when the file is missing.
    writeUserFile("");
    // A decimal comma, as some locales use, would give "0,125", which QSettings reads back as a
    // list of two texts. 0.125 is exact in binary, so the value read can be compared strictly.
    ChangeConfigInfo("EMIRPARAM/posrate1", 0.125, userFile().constData());
    EXPECT_TRUE(readAll(QString::fromLocal8Bit(userFile())).contains("posrate1=0.125"));
    EXPECT_DOUBLE_EQ(GetConfigValueDouble("EMIRPARAM/posrate1", userFile().constData()), 0.125);
}

TEST_F(ServerConfigTest, DefaultFileOfAnotherBuildStopsTheStart) {
    startLikeTheService();
    ChangeConfigInfo("COMMON/version", QStringLiteral("13.07.23"), defaultFile().constData());
    // A default file of another version is an error that ends the reading: there is nothing valid
    // left to fall back on, and the user is told by a warning.
    EXPECT_EQ(ReadCfgValue(), -1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith("Fatal Error!Default config file version is different from DriverVersion"));
    EXPECT_TRUE(guiLog().contains("  Fatal Error, default Config Version is different from DriverVersion"));
}

TEST_F(ServerConfigTest, UserFileOfAnotherBuildIsReplacedByTheDefaults) {
    startLikeTheService();
    // Another file is placed beside the defaults to show that the replacement copies the Config
    // folder and not just serverconfig.dat.
    writeFile(appDir + "/Config/lang.dat", "[STRID_1]\nLANG_ENG=one\n");
    writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\nversion=13.07.23\nPHD=9\n");
    ASSERT_EQ(ReadCfgValue(), 0);
    // The 9 of the old file is gone and the 4 of the default file took its place; no single values
    // are carried over.
    EXPECT_EQ(g_nPHDLevel, 4);
    EXPECT_EQ(GetConfigString("COMMON/version", userFile().constData()), DriverVersionText());
    EXPECT_TRUE(QFileInfo::exists(cfgDir + "/lang.dat"));
}

TEST_F(ServerConfigTest, DamagedUserFileIsKept) {
    startLikeTheService();
    // Empty, truncated in the middle of a line, and binary noise: none of
    // them names a version, and none of them is replaced.
    const QByteArray bodies[] = {QByteArray(), QByteArray("[COMMON]\nPHD=7\nmanufac"),
                                 QByteArray("\x00\xff\x13[\x01=\x02\n", 8)};
    for (const QByteArray& body : bodies) {
        writeFile(QString::fromLocal8Bit(userFile()), body);
        // A file without a version is not treated like one of another version: reading succeeds,
        // its bytes stay, and missing keys take their absent values.
        ASSERT_EQ(ReadCfgValue(), 0);
        EXPECT_EQ(readAll(QString::fromLocal8Bit(userFile())), body);
        EXPECT_TRUE(guiLog().contains("has no readable version; the file is kept"));
    }
    // The last body read has no usable manufacture key, so this is the value for an absent key.
    EXPECT_EQ(g_nManufacture, 1);
}

TEST_F(ServerConfigTest, UnreadableUserFileIsNeitherReplacedNorRewritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    startLikeTheService();
    const QString file = QString::fromLocal8Bit(userFile());
    writeUserFile("PHD=7\n");
    const QByteArray before = readAll(file);
    // Only writing is allowed now, so a writer could succeed without having seen the old content
    // and would lose the keys it could not read.
    QFile::setPermissions(file, QFile::WriteOwner);
    ASSERT_EQ(ReadCfgValue(), 0);
    SaveConfigToFile();
    ChangeConfigInfo("COMMON/PHD", 1, userFile().constData());
    // The right to read is needed again for the comparison; PHD must still be 7 and not the 1
    // asked for above.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readAll(file), before);
}

TEST_F(ServerConfigTest, DefaultsOnRequest) {
    startLikeTheService();
    writeUserFile("PHD=8\n[EMIRPARAM]\nemirtogether=1\n");
    ASSERT_EQ(ReadCfgValue(), 0);
    EXPECT_EQ(g_nPHDLevel, 8);
    EXPECT_EQ(g_nEMIRTogether, 1);
    // Language 3 is put into the default file only, so finding it in g_nLanguage shows which file
    // was read.
    ChangeConfigInfo("LANGUAGE/Langtype", 3, defaultFile().constData());
    ASSERT_EQ(ReadDefaultCfgValue(), 0);
    EXPECT_EQ(g_nPHDLevel, 4);
    EXPECT_EQ(g_nEMIRTogether, 0); // COMMON/emirtogether of the default file
    EXPECT_EQ(g_nLanguage, 3);
    EXPECT_EQ(g_nEnableTouch, 1);
    // Without the default file there is nothing to load, and the call reports -1.
    QFile::remove(QString::fromLocal8Bit(defaultFile()));
    EXPECT_EQ(ReadDefaultCfgValue(), -1);
}

// Every file of a folder below it, by name, with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder) {
    std::map<QString, QByteArray> files;
    // Hidden files are listed too, so a stray one left behind by copying shows up as a difference.
    // Names are relative to the folder, which lets maps of two different folders be compared;
    // empty folders do not appear.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readAll(path);
    }
    return files;
}

TEST_F(ServerConfigTest, PortableAndNamedFolders) {
    // The program's Config folder as the build ships it.
    const QString shippedConfig = QFileInfo(QStringLiteral(KP_GALLION_PROGRAM)).absolutePath() + "/Config";
    const std::map<QString, QByteArray> shipped = filesBelow(shippedConfig);
    // With a wrong or empty folder the comparisons below would compare next to nothing, so one
    // file known to be shipped must be there.
    ASSERT_TRUE(shipped.count("ClientUpdate.xml")) << shippedConfig.toStdString();
    for (const auto& [name, bytes] : shipped) writeFile(appDir + "/Config/" + name, bytes);
    ASSERT_TRUE(QFile::link(appDir + "/Config", root.file("config-link")));

    CheckDefaultCfgFile();
    // The switch is set in the default file, because at this point the user's folder has not been
    // chosen and no user file exists.
    ChangeConfigInfo("COMMON/portable", 1, defaultFile().constData());
    ASSERT_EQ(SetConfigDirPath(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(g_szConfigPath), appDir + "/Config");
    EXPECT_EQ(g_nConfigDirMode, 3);
    // A portable start keeps its settings in the program's Config folder: the
    // defaults are copied in beside the shipped files, which stay as they were.
    std::map<QString, QByteArray> expected = shipped;
    // Read after the change above, so the expected copy includes portable=1.
    expected["serverconfig.dat"] = readAll(QString::fromLocal8Bit(defaultFile()));
    EXPECT_EQ(filesBelow(appDir + "/Config"), expected);
    // The folder filled with the defaults again, however it is named (as a
    // start with an older user's file does): nothing is removed or changed.
    for (const QString& same : {appDir + "/Config", appDir + "/../app/Config/.", root.file("config-link")}) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_TRUE(CopyDefaultConfig(same));
        EXPECT_EQ(filesBelow(appDir + "/Config"), expected);
    }
    QFile::remove(appDir + "/Config/serverconfig.dat"); // the program folder as shipped again

    // Portable is switched off again so that configpos.dat decides the folder.
    ChangeConfigInfo("COMMON/portable", 0, defaultFile().constData());
    const QString named = root.file("classroom");
    // The line starting with "//" is passed over; the folder is taken from the line after it.
    writeFile(appDir + "/Config/configpos.dat", "//where the settings live\n" + named.toLocal8Bit() + "\n");
    ASSERT_EQ(SetConfigDirPath(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(g_szConfigPath), named);
    EXPECT_EQ(g_nConfigDirMode, 1);
    EXPECT_TRUE(QFileInfo::exists(named + "/serverconfig.dat"));
    EXPECT_TRUE(QFileInfo::exists(named + "/configpos.dat"));

    // A folder text longer than the configuration path holds is refused.
    writeFile(appDir + "/Config/configpos.dat", "/" + QByteArray(320, 'x') + "\n");
    // The text has 321 characters. The path is left empty, neither cut short nor still showing the
    // folder of the call before.
    EXPECT_EQ(SetConfigDirPath(), -1);
    EXPECT_STREQ(g_szConfigPath, "");
}

} // namespace
