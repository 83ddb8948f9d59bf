// The pen layer over the configuration in memory: its settings and its
// stored calibrations, written back into serverconfig.dat.
#include "PenTestSupport.h"
#include "service/pen/PubConfig.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"
#include "support/TempRoot.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pentest;

namespace {

// Runs the pen layer against the service's global configuration tables and a serverconfig.dat in a
// temporary directory. SetUp copies the globals aside, empties the calibration records and
// connects pub to a recorder, a manual clock and one fixed screen; TearDown puts the globals back.
// Tests fill the globals first, then connect boards or load settings, and check the pool, the
// globals and the file.
class PubConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies are taken before the first ASSERT: googletest runs TearDown even when SetUp
        // fails fatally, and it would otherwise write uninitialised members over the globals.
        std::memcpy(savedPath, g_szConfigPath, sizeof savedPath);
        std::memcpy(savedAuto, g_stAutoCalInfo, sizeof savedAuto);
        std::memcpy(savedScr, g_stBoardScr, sizeof savedScr);
        savedConfig = ServerConfig;
        // Saving a calibration writes to serverconfig.dat under this path, so it must point at the
        // temporary directory before a test stores anything.
        std::snprintf(g_szConfigPath, sizeof g_szConfigPath, "%s", root.path().toLocal8Bit().constData());
        QFile f(root.file("serverconfig.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COMMON]\nversion=1\n");
        f.close();
        for (auto& r : g_stAutoCalInfo)
            r = BOARDCALINFO{};
        // With -1 no record belongs to a pool slot; the first test relies on this when it sees
        // record 4 change to slot 0 on connecting.
        for (auto& r : g_stAutoCalInfo)
            r.seqNo = -1;
        PubDeps d;
        d.injection = &rec;
        d.app = &rec;
        d.events = &rec;
        d.keys = &rec;
        d.calibrations = &store;
        d.clock = &clock;
        d.screens = &screens;
        d.sleeps = false;
        pub.setDeps(d);
        // Follows setDeps, because the screen list is read through the screens object handed over
        // there.
        pub.FreshScreenInfo();
    }
    void TearDown() override {
        std::memcpy(g_szConfigPath, savedPath, sizeof savedPath);
        std::memcpy(g_stAutoCalInfo, savedAuto, sizeof savedAuto);
        std::memcpy(g_stBoardScr, savedScr, sizeof savedScr);
        ServerConfig = savedConfig;
    }

    kptest::TempRoot root;
    char savedPath[sizeof g_szConfigPath];
    BOARDCALINFO savedAuto[KP_CALINFO_RECORDS];
    BOARDPOSINFO savedScr[2];
    SERVERCONFIGINFO savedConfig;
    Recorder rec;
    PubConfigCalibrations store;
    kp::win::ManualClock clock{5000000000ull};
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    Pub pub;
};

TEST_F(PubConfigTest, StoredSerialCalibrationIsUsedAndANewOneIsWrittenToTheFile) {
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // The record is matched by serial number and not by position: index 4 is used for the first
    // board, which lands in slot 0.
    std::snprintf(g_stAutoCalInfo[4].SN, sizeof g_stAutoCalInfo[4].SN, "BOARDSERIAL00042");
    g_stAutoCalInfo[4].hasCal = 1;
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        g_stAutoCalInfo[4].points[i] = CALPOINT{p[i].x, p[i].y};
    pub.PubInit();
    ASSERT_EQ(pub.BoardConnected(board(2, 1, "BOARDSERIAL00042"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pub.pool().CalInfo[0].IsCalibrateOK, 1);
    EXPECT_EQ(g_stAutoCalInfo[4].seqNo, 0);

    // The result 0 means success and is not the slot: this second board also answers 0 but sits in
    // slot 1.
    ASSERT_EQ(pub.BoardConnected(board(3, 1, "BOARDSERIAL00077"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pub.pool().CalInfo[1].IsCalibrateOK, 0);
    POINT q[KP_CAL_POINTS];
    // A different grid from p, so the values read back below show which board's points were
    // written.
    gridPoints(q, false, false);
    pub.SaveCalibrateParm(3, KP_CAL_POINTS, q, 0);
    EXPECT_EQ(pub.pool().CalInfo[1].IsCalibrateOK, 1);
    // The unknown serial takes record 0, the first empty one, and leaves record 4 to the other
    // board.
    EXPECT_STREQ(g_stAutoCalInfo[0].SN, "BOARDSERIAL00077");
    const QByteArray file = root.file("serverconfig.dat").toLocal8Bit();
    // Sections count from 1 while records count from 0, so Auto1 is record 0 and Auto5 is record
    // 4; the point numbers in px1 and py8 are the array indexes. Auto5 shows that the save also
    // writes the record that was filled in memory before.
    EXPECT_EQ(GetConfigString("Auto1/name", file.constData()), QString("BOARDSERIAL00077"));
    EXPECT_EQ(GetConfigValue("Auto1/px1", file.constData()), q[1].x);
    EXPECT_EQ(GetConfigValue("Auto5/py8", file.constData()), p[8].y);
}

TEST_F(PubConfigTest, BoardScreenRecordsPlaceABoardOnTheSecondScreen) {
    screens.setScreens({{QRect(0, 0, 1920, 1080), true}, {QRect(1920, 0, 1600, 900), false}});
    // SetUp has already read the single screen, so the new list has to be read again before a
    // board connects.
    pub.FreshScreenInfo();
    std::snprintf(g_stBoardScr[1].SN, sizeof g_stBoardScr[1].SN, "RIGHTHANDBOARD01");
    // Position 2 selects the second screen, which gives start 1920 and width 1600; the board
    // without a record below starts at 0.
    g_stBoardScr[1].position = 2;
    ASSERT_EQ(pub.BoardConnected(board(2, 1, "RIGHTHANDBOARD01"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pub.pool().ConInfo[0].ActScreenStartX, 1920);
    EXPECT_EQ(pub.pool().ConInfo[0].ActScreenX, 1600);
    ASSERT_EQ(pub.BoardConnected(board(3, 1, "OTHERBOARD000001"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pub.pool().ConInfo[1].ActScreenStartX, 0);
}

TEST_F(PubConfigTest, SettingsComeFromTheConfigurationInMemory) {
    ServerConfig.filterrate = 1;
    ServerConfig.PHD = 5;
    ServerConfig.rover = 0;
    ServerConfig.DUAL = 3;
    PubLoadSettings(pub);
    EXPECT_EQ(pub.settings().filterRate, 1);
    EXPECT_EQ(pub.settings().phdLevel, 5);
    EXPECT_EQ(pub.settings().rover, 0);
    // The dual mode lands in the pool's own settings, not in those of pub, and the hotkey flag
    // comes from g_strForceKey instead of ServerConfig.
    EXPECT_EQ(pub.pool().settings().dualMode, 3);
    EXPECT_EQ(pub.pool().settings().hotkeyFlag, g_strForceKey.hotkeyFlag);
}

} // namespace
