// The connection pool and a board's life: connecting, its calibration
// source, its screen area, the modes and the saving of a calibration.
#include "PenTestSupport.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpRegistry.h"
#include "service/pen/ServiceLog.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pentest;

namespace {

TEST(ConnectPool, SlotsAreClaimedInOrderAndFoundByConnectionNumber) {
    Recorder rec;
    CConnectPool pool;
    pool.setAppLink(&rec);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(pool.AddToPool(board(10 + i, 1), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pool.RemoveFromPool(11), 0);
    EXPECT_EQ(pool.RemoveFromPool(12), 0);
    EXPECT_EQ(pool.RemoveFromPool(12), -1);
    // GetValidSeq(n) counts the used slots from 0: with slots 0 and 3 left, n = 1 gives slot 3 and
    // n = 2 gives -1. GetSeq goes by connection number instead. A board keeps its slot when others
    // are freed, so 13 is still in slot 3.
    EXPECT_EQ(pool.GetValidSeq(1), 3);
    EXPECT_EQ(pool.GetValidSeq(2), -1);
    EXPECT_EQ(pool.GetSeq(13), 3);
    EXPECT_EQ(pool.GetSeq(11), -1);
    EXPECT_EQ(pool.GetFirstSeq(), 0);
    EXPECT_EQ(pool.TotalNum(), 2);
    // Removing one of two boards tells the application nothing, the last one tells it.
    rec.clear();
    EXPECT_EQ(pool.RemoveFromPool(10), 0);
    EXPECT_EQ(rec.count("Connected 0"), 0);
    EXPECT_EQ(pool.RemoveFromPool(13), 0);
    EXPECT_EQ(rec.count("Connected 0"), 1);
    EXPECT_EQ(pool.GetFirstSeq(), -1);
}

TEST(ConnectPool, SetCalInfoChecksItsArgumentsAndTheUncalibratedMarks) {
    CConnectPool pool;
    ASSERT_EQ(pool.AddToPool(board(1, 1), HOTKEYINFO{}, FREQINFO{}), 0);
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // Each of the three calls is refused for its own reason: a wrong number of points, a slot
    // outside 0 to 7, and a slot without a board.
    EXPECT_EQ(pool.SetCalInfo(0, 16, p), -1);
    EXPECT_EQ(pool.SetCalInfo(8, KP_CAL_POINTS, p), -1);
    EXPECT_EQ(pool.SetCalInfo(3, KP_CAL_POINTS, p), -1); // free slot
    ASSERT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, p), 0);
    EXPECT_EQ(pool.CalInfo[0].IsCalibrateOK, 1);
    // 65535 in both coordinates marks a point as not calibrated. The call still returns 0, but
    // IsCalibrateOK falls back to 0.
    p[0] = POINT{65535, 65535};
    EXPECT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, p), 0);
    EXPECT_EQ(pool.CalInfo[0].IsCalibrateOK, 0);
}

TEST(ConnectPool, AStripOfOneKeyKeepsAZeroArea) {
    CConnectPool pool;
    HOTKEYINFO hot{};
    hot.expressKey = 1;
    hot.CheckKey = 1;
    hot.nHasLeftKey = 1;
    hot.nHasRightKey = 4;
    hot.nHeight = 20;
    hot.nWidth = 20;
    hot.nInterval = 10;
    ASSERT_EQ(pool.AddToPool(board(1, 1), hot, FREQINFO{}), 0);
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // Points 9 and 10 are the ends of the left strip, 11 and 12 those of the right. One key gives
    // the left strip a length of zero, from which no rate can be worked out, so its area has to
    // stay zero.
    p[9] = POINT{1000, 8000};
    p[10] = POINT{1000, 8000};
    p[11] = POINT{64500, 8000};
    p[12] = POINT{64500, 44000};
    ASSERT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, p), 0);
    const int32_t* k = pool.HotInfo[0].keyTable;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(k[HK_LEFT_AREA + i], 0);
    // Right strip: rate 36000 / 3 / 30 = 400, keys 8000 units high and wide.
    EXPECT_EQ(k[HK_RIGHT_AREA + 0], 64500 - 4000);
    // In the rate, 36000 is 44000 - 8000, 3 the gaps between four keys and 30 a key of 20 plus its
    // interval of 10. Half a key, 4000, is taken off since the points mark key centres; the
    // interval becomes 10 x 400 = 4000.
    EXPECT_EQ(k[HK_RIGHT_AREA + 1], 8000 - 4000);
    EXPECT_EQ(k[HK_RIGHT_SIZE + 0], 8000);
    EXPECT_EQ(k[HK_RIGHT_SIZE + 2], 4000);
}

TEST(ConnectPool, BoardDescriptionsAndCalibrationRecords) {
    CConnectPool pool;
    HOTKEYINFO hot{};
    hot.nHasLeftKey = 5;
    hot.nHasRightKey = 5;
    hot.nHasLevelKey = 3;
    CONNECTINFO em = board(7, 1, "SN-1", 1);
    em.firmwareVersion[0] = 0x1A;
    // The second part of the serial number starts at byte 30 of the field, and the description
    // joins both parts with a dash.
    std::memcpy(em.SN + 30, "BOM42", 5);
    ASSERT_EQ(pool.AddToPool(em, hot, FREQINFO{}), 0);
    char fw[32], desc[64], sn[64];
    ASSERT_EQ(pool.GetBoardDescription(0, nullptr, fw, desc, sn), 0);
    EXPECT_STREQ(desc, "EM-USB-S-0L03V305  ");
    EXPECT_STREQ(fw, "1A.00.00.00.00.00.00.00");
    EXPECT_STREQ(sn, "SN-1-BOM42");
    EXPECT_EQ(pool.GetBoardDescription(5, nullptr, fw, desc, sn), -1);

    // The columns are board type, dual mode, mapType and the record expected. Dual modes 1 and 2
    // move an EM board to record 4 or 5 here, while mode 3 leaves it on record 1 even with mapType
    // 2. Type 9 shares record 3 and type 12 record 0; type 4 has no record, which gives -1.
    const struct {
        int type, dual, mapType, rec;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 1, 4}, {1, 2, 2, 5}, {1, 3, 2, 1},
                 {2, 0, 0, 2}, {3, 0, 0, 3}, {9, 0, 0, 3}, {12, 0, 0, 0}, {4, 0, 0, -1}};
    for (const auto& c : cases) {
        pool.settings().dualMode = c.dual;
        CONNECTINFO b = board(1, c.type);
        b.mapType = c.mapType;
        EXPECT_EQ(pool.GetCalibrateSeq(b), c.rec) << c.type << "/" << c.dual;
    }
}

TEST(BoardConnection, ANinthBoardIsRefusedAndNothingIsEmitted) {
    Rig rig;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(rig.connect(100 + i, 1), 0);
    // Clears the messages of the eight accepted boards, so an empty log proves that the refused
    // one sent nothing.
    rig.rec.clear();
    EXPECT_EQ(rig.connect(200, 1), -1);
    EXPECT_TRUE(rig.rec.log.empty());
    EXPECT_EQ(rig.pub.GetSeq(200), -1);
    EXPECT_EQ(rig.pub.ConnectedCount(), 8);
    // The refused board's reports go nowhere.
    rig.report(200, 1, 1, 20000, 20000);
    EXPECT_EQ(rig.rec.count("Down"), 0);
}

TEST(BoardConnection, ABoardWhoseSerialNumberHasAStoredCalibrationStartsCalibrated) {
    Rig rig;
    POINT p[KP_CAL_POINTS];
    gridPoints(p, false, true);
    // The match goes by serial number: record 0 holds another board's points, and the connected
    // board sends its number with blanks around it, which are ignored.
    rig.store.setAuto(2, "SERIAL0123456789", p);
    POINT other[KP_CAL_POINTS];
    gridPoints(other);
    rig.store.setAuto(0, "ANOTHERBOARD0001", other);

    ASSERT_EQ(rig.pub.BoardConnected(board(5, 1, "  SERIAL0123456789 "), HOTKEYINFO{}, FREQINFO{}), 0);
    const int seq = rig.pub.GetSeq(5);
    const CALIBRATEINFO& cal = rig.pub.pool().CalInfo[seq];
    EXPECT_EQ(cal.IsCalibrateOK, 1);
    EXPECT_EQ(cal.nRLFlag, 0); // the stored record's mirrored x axis
    EXPECT_EQ(std::memcmp(cal.points, p, sizeof p), 0);
    EXPECT_EQ(rig.pub.pool().ConInfo[seq].needSaveAndSet, 0);
    // A record's seq names the slot that uses it, and -1 means it is free.
    EXPECT_EQ(rig.store.autos[2].seq, seq);
    EXPECT_EQ(rig.store.autos[0].seq, -1);

    // An unknown long serial number starts uncalibrated.
    ASSERT_EQ(rig.pub.BoardConnected(board(6, 1, "UNKNOWNSERIAL999"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(rig.pub.pool().CalInfo[rig.pub.GetSeq(6)].IsCalibrateOK, 0);
    // Disconnecting frees the record's claim.
    rig.pub.BoardDisconnected(5);
    EXPECT_EQ(rig.store.autos[2].seq, -1);
    EXPECT_EQ(rig.rec.count("BoardDisconnectd 5"), 1);
}

TEST(BoardConnection, SavingACalibrationStoresItByFamilyAndBySerialNumber) {
    Rig rig;
    ASSERT_EQ(rig.pub.BoardConnected(board(5, 1, "SERIAL0123456789"), HOTKEYINFO{}, FREQINFO{}), 0);
    ASSERT_EQ(rig.pub.BoardConnected(board(6, 1, "SHORT"), HOTKEYINFO{}, FREQINFO{}), 0);
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // The calibration goes to two places: the record of the board's family, here type 1, and an
    // automatic record found by serial number. The saves counter follows the second kind, so the
    // board with the short number leaves it at 1.
    rig.pub.SaveCalibrateParm(5, KP_CAL_POINTS, p, 0);
    EXPECT_EQ(rig.pub.pool().CalInfo[rig.pub.GetSeq(5)].IsCalibrateOK, 1);
    EXPECT_STREQ(rig.store.autos[0].sn, "SERIAL0123456789");
    EXPECT_EQ(rig.store.autos[0].seq, rig.pub.GetSeq(5));
    EXPECT_EQ(rig.store.saves, 1);
    EXPECT_EQ(std::memcmp(rig.store.family[1], p, sizeof p), 0);
    // A short serial number keeps its calibration only in the family record.
    rig.pub.SaveCalibrateParm(6, KP_CAL_POINTS, p, 0);
    EXPECT_EQ(rig.store.saves, 1);
    EXPECT_EQ(rig.pub.pool().CalInfo[rig.pub.GetSeq(6)].IsCalibrateOK, 1);

    // Collinear points are refused: the board and the records keep the old calibration.
    POINT bad[KP_CAL_POINTS];
    // With x = y all points lie on one line, which spans no area to map.
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        bad[i] = POINT{1000 + 100 * i, 1000 + 100 * i};
    const CALIBRATEINFO before = rig.pub.pool().CalInfo[rig.pub.GetSeq(5)];
    rig.pub.SaveCalibrateParm(5, KP_CAL_POINTS, bad, 0);
    EXPECT_EQ(std::memcmp(&rig.pub.pool().CalInfo[rig.pub.GetSeq(5)], &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(rig.store.family[1], p, sizeof p), 0);
    EXPECT_EQ(rig.store.saves, 1);
    rig.pub.SaveCalibrateParm(5, 16, p, 0);
    EXPECT_EQ(rig.store.saves, 1);
}

TEST(BoardConnection, ASecondScreenLeftOfThePrimaryIsFoundAndServesItsBoard) {
    Rig rig;
    // A screen to the left of the primary has a negative start, here -1280 for a width of 1280,
    // and the start must keep its sign all the way to the board.
    rig.screens.setScreens({{QRect(0, 0, 1920, 1080), true}, {QRect(-1280, 0, 1280, 1024), false}});
    rig.pub.FreshScreenInfo();
    const Pub::ScreenState st = rig.pub.screenState();
    EXPECT_EQ(st.subX, 1280);
    EXPECT_EQ(st.subY, 1024);
    EXPECT_EQ(st.subStartX, -1280);
    EXPECT_EQ(st.subStartY, 0);

    // A screenPos of 2 ties the serial number to the second screen, 1 to the primary.
    rig.store.screenSN[0] = "ONSECOND";
    rig.store.screenPos[0] = 2;
    rig.store.screenSN[1] = "ONPRIMARY";
    rig.store.screenPos[1] = 1;
    ASSERT_EQ(rig.pub.BoardConnected(board(1, 1, "ONSECOND"), HOTKEYINFO{}, FREQINFO{}), 0);
    ASSERT_EQ(rig.pub.BoardConnected(board(2, 1, "ONPRIMARY"), HOTKEYINFO{}, FREQINFO{}), 0);
    // References into the pool, so the checks after the next FreshScreenInfo see the new areas.
    const CONNECTINFO& a = rig.pub.pool().ConInfo[rig.pub.GetSeq(1)];
    const CONNECTINFO& b = rig.pub.pool().ConInfo[rig.pub.GetSeq(2)];
    EXPECT_EQ(a.ActScreenX, 1280);
    EXPECT_EQ(a.ActScreenStartX, -1280);
    EXPECT_EQ(rig.pub.mouseOnly(rig.pub.GetSeq(1)), 1);
    EXPECT_EQ(b.ActScreenX, 1920);
    EXPECT_EQ(b.ActScreenStartX, 0);

    // The secondary screen goes away: every board falls back to the primary.
    rig.screens.setScreens({{QRect(0, 0, 1920, 1080), true}});
    rig.pub.FreshScreenInfo();
    EXPECT_EQ(a.ActScreenX, 1920);
    EXPECT_EQ(a.ActScreenStartX, 0);
    EXPECT_EQ(rig.pub.SetScreenParm(1, 0, 1080, 0, 0), -1);
    EXPECT_EQ(a.ActScreenX, 1920);
}

TEST(BoardConnection, ModesAndTheArThresholdLearnedDuringCalibration) {
    Rig rig;
    // Board 1 is of the AR family and takes slot 0, board 2 is EM and takes slot 1. Calibration
    // addresses one board, so slot 1 stays normal, whereas test mode switches both although one
    // number is given.
    ASSERT_EQ(rig.connect(1, 2), 0);
    ASSERT_EQ(rig.connect(2, 1), 0);
    EXPECT_EQ(rig.pub.StartCalibrate(99), 1);
    rig.pub.StartTestMode(1);
    EXPECT_EQ(rig.pub.pool().GetComStatus(0), COMSTATUS_TEST);
    EXPECT_EQ(rig.pub.pool().GetComStatus(1), COMSTATUS_TEST);
    rig.pub.EndTestMode();
    EXPECT_EQ(rig.pub.pool().GetComStatus(1), COMSTATUS_NORMAL);

    // Readings alternate between 150 and 50, whose mean is 100. After 100 reports nothing is
    // learned and the threshold stays 0; 150 reports are enough. It is set back to 0 before each
    // round, so a value found afterwards comes from that round.
    for (const auto& [reports, expected] : {std::pair{100, 0}, std::pair{150, 100}}) {
        rig.pub.settings().threshold = 0;
        ASSERT_EQ(rig.pub.StartCalibrate(1), 0);
        EXPECT_EQ(rig.pub.pool().GetComStatus(0), COMSTATUS_CALIBRATE);
        EXPECT_EQ(rig.pub.pool().GetComStatus(1), COMSTATUS_NORMAL);
        for (int i = 0; i < reports; ++i)
            rig.report(1, 1, 1, 2048, 2048, i % 2 ? 50 : 150);
        rig.pub.EndCalibrate(1);
        EXPECT_EQ(rig.pub.settings().threshold, expected) << reports;
        EXPECT_EQ(rig.pub.pool().GetComStatus(0), COMSTATUS_NORMAL);
    }
}

TEST(BoardConnection, HotkeySettingsReplaceOrRemoveTheBoardsLayout) {
    Rig rig;
    // With flag 3 the settings replace the whole layout the board sent: its 9 left keys become 0
    // rather than staying beside the new values, and CheckKey is switched on. With flag 0 the
    // board's keys are removed as well, and nothing takes their place.
    rig.pub.pool().settings().hotkeyFlag = 3;
    rig.pub.pool().settings().expressKey = 4;
    rig.pub.pool().settings().levelKey = 7;
    HOTKEYINFO hot{};
    hot.expressKey = 2;
    hot.nHasLeftKey = 9;
    ASSERT_EQ(rig.pub.BoardConnected(board(1, 1), hot, FREQINFO{}), 0);
    const HOTKEYINFO& h = rig.pub.pool().HotInfo[rig.pub.GetSeq(1)];
    EXPECT_EQ(h.expressKey, 4);
    EXPECT_EQ(h.CheckKey, 1);
    EXPECT_EQ(h.nHasLeftKey, 0);
    EXPECT_EQ(h.nHasLevelKey, 7);
    rig.pub.pool().settings().hotkeyFlag = 0;
    ASSERT_EQ(rig.pub.BoardConnected(board(2, 1), hot, FREQINFO{}), 0);
    EXPECT_EQ(rig.pub.pool().HotInfo[rig.pub.GetSeq(2)].expressKey, 0);
    EXPECT_EQ(rig.pub.pool().HotInfo[rig.pub.GetSeq(2)].nHasLeftKey, 0);
}

TEST(BoardConnection, TwoBoardsSideBySideCalibrateTogetherAndTheFirstOneHeardIsSaved) {
    Rig rig;
    // In dual mode 3 the board whose serial number equals rightSN gets mapType 2, the right half;
    // the other keeps 0.
    rig.pub.pool().settings().dualMode = 3;
    rig.store.rightSN = "RIGHTBOARD000001";
    ASSERT_EQ(rig.pub.BoardConnected(board(1, 1, "LEFTBOARD0000001"), HOTKEYINFO{}, FREQINFO{}), 0);
    ASSERT_EQ(rig.pub.BoardConnected(board(2, 1, "RIGHTBOARD000001"), HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(rig.pub.pool().ConInfo[1].mapType, 2);
    EXPECT_EQ(rig.pub.pool().ConInfo[0].mapType, 0);
    ASSERT_EQ(rig.pub.StartCalibrate(2), 0);
    EXPECT_EQ(rig.pub.pool().GetComStatus(0), COMSTATUS_CALIBRATE);
    EXPECT_EQ(rig.pub.pool().GetComStatus(1), COMSTATUS_CALIBRATE);
    rig.report(2, 1, 1, 4000, 5000);
    rig.report(1, 1, 1, 6000, 7000); // the other board is not heard during this calibration
    // The 1 in CalPoint is the slot, which belongs to connection 2.
    EXPECT_EQ(rig.rec.with("CalPoint"), std::vector<std::string>{"CalPoint 1 4000 5000"});
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // Connection 1 is passed, yet slot 1, the board of connection 2, gets the calibration, because
    // that board was the first one heard. Slot 0 stays uncalibrated.
    rig.pub.SaveCalibrateParm(1, KP_CAL_POINTS, p, 2);
    EXPECT_EQ(rig.pub.pool().CalInfo[1].IsCalibrateOK, 1);
    EXPECT_EQ(rig.pub.pool().CalInfo[0].IsCalibrateOK, 0);
    rig.pub.EndCalibrate(2);
    EXPECT_EQ(rig.pub.pool().GetComStatus(0), COMSTATUS_NORMAL);
    EXPECT_EQ(rig.pub.pool().GetComStatus(1), COMSTATUS_NORMAL);
    POINT abs{};
    // Right after a calibration positions are not mapped yet, and -2 says so; once the rig's clock
    // has moved on by 2100 the same call succeeds.
    EXPECT_EQ(rig.pub.MapWBToAbsulate(2, 1, 1, 32768, 32768, &abs), -2);
    rig.advance(2100);
    ASSERT_EQ(rig.pub.MapWBToAbsulate(2, 1, 1, 32768, 32768, &abs), 0);
    // The middle of the board, 32768, falls to 16383 within its half, and the right half starts at
    // 32767: 16383 + 32767 = 49150.
    EXPECT_EQ(abs.x, 32767 / 2 + 32767); // the right half of the screen
}

TEST(BoardConnection, ConnectionsAreLoggedUnderTheServiceRoutinesNames) {
    kptest::TempRoot root;
    // Logs opened by earlier tests are closed first, so the files are opened anew under the
    // temporary application folder.
    CloseDebugLogs();
    QDir().mkpath(root.file("app/Config"));
    SetServiceAppDir(root.file("app"));
    g_nDebugLevel = 6;
    {
        Rig rig;
        for (int i = 0; i < 9; ++i)
            rig.connect(20 + i, 1);
    }
    // Taken while the application folder is still set, since the log folder depends on it and it
    // is reset below.
    const QString logFile = DebugLogFolder() + "/debug_pub.txt";
    CloseDebugLogs();
    g_nDebugLevel = 0;
    SetServiceAppDir(QString());
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << logFile.toStdString();
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("][Pub_BoardConnected()]Pub_BoardConnected!!!!"));
    // The eighth board, 20 + 7 = 27, gets the last slot, 7; the ninth finds no place.
    EXPECT_TRUE(text.contains("AddToPool OK, (seq=7, comNo=27) OK, m_nTotalNum=8, Slot(1, 1, 1, 1, 1, 1, 1, 1)"));
    EXPECT_TRUE(text.contains("refused: the pool is full"));
}

// The Exec value of a desktop entry read back as a desktop reads it: the key
// file's escapes first, then the quoting.
QString execProgram(QByteArray value) {
    // First pass, the key file: a backslash is dropped and the character after it taken as it is,
    // so two backslashes become one.
    QByteArray unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"')
        return QStringLiteral("<not quoted>");
    QByteArray out;
    // Second pass, between the outer quotes: a backslash again gives way to the next character,
    // and %% becomes one %. The bound i + 2 keeps a backslash just before the closing quote from
    // taking that quote as its character.
    for (int i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == '\\' && i + 2 < unescaped.size())
            ++i;
        else if (unescaped[i] == '%' && unescaped[i + 1] == '%')
            ++i;
        out += unescaped[i];
    }
    return QString::fromUtf8(out);
}

TEST(BoardConnection, StartAtLogOnIsAnAutostartEntryInTheUsersConfigurationFolder) {
    kptest::TempRoot root;
    const QString entry = root.file("XdgConfig/autostart/Brevboard.desktop");
    ASSERT_EQ(Pub_ConfigAppAutoStart(1), 0);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << entry.toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    QByteArray exec;
    for (const QByteArray& l : lines)
        if (l.startsWith("Exec="))
            exec = l.mid(5);
    EXPECT_EQ(execProgram(exec), kp::win::programPath());
    // Nothing goes to a registry hive that nothing on Linux reads.
    EXPECT_FALSE(QFileInfo::exists(root.file("Registry")) &&
                 !QDir(root.file("Registry")).entryList(QDir::Files).isEmpty());

    // Switching it on again keeps one entry; off removes it, twice is fine.
    ASSERT_EQ(Pub_ConfigAppAutoStart(1), 0);
    EXPECT_EQ(QDir(root.file("XdgConfig/autostart")).entryList(QDir::Files).size(), 1);
    ASSERT_EQ(Pub_ConfigAppAutoStart(0), 0);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(Pub_ConfigAppAutoStart(0), 0);

    // An autostart "folder" that is a file: the entry cannot be written.
    QDir(root.file("XdgConfig/autostart")).removeRecursively();
    QFile blocker(root.file("XdgConfig/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Pub_ConfigAppAutoStart(1), -1);
}

TEST(BoardConnection, ProgramPathsBecomeExecValuesThatReadBackUnchanged) {
    // Characters special inside quotes are escaped twice, once for the quoting and once for the
    // key file. A quotation mark in the path thus gets two backslashes in front of it, and a
    // backslash becomes four. A percent sign is doubled instead, as a single one starts a field
    // code. Blanks need nothing but the quotes.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/boards/Gallion", "\"/opt/boards/Gallion\""},
        {"/home/t/My Boards/Gallion", "\"/home/t/My Boards/Gallion\""},
        {"/srv/100%/Gallion", "\"/srv/100%%/Gallion\""},
        {"/a\"b/$x/`c`/d\\e", "\"/a\\\\\"b/\\\\$x/\\\\`c\\\\`/d\\\\\\\\e\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray v = Pub_DesktopExecValue(QString::fromUtf8(c.path));
        EXPECT_EQ(v, QByteArray(c.exec));
        EXPECT_EQ(execProgram(v), QString::fromUtf8(c.path));
    }
}

} // namespace

namespace {

// Every named board family keeps the code and description text the boards,
// the stored connection record and the application know it by.
TEST(BoardFamilies, NamedFamiliesKeepTheirCodesAndTexts) {
    struct Case {
        BoardFamily family;
        int code;
        const char* text;   // composite source 2
    };
    // The text alone does not identify a family: EM stands for codes 1 and 10, EMIR for 7 and 11,
    // IRMULT for 8 and 13. Codes 7 and 11 are the two composite families.
    const Case cases[] = {
        {BOARD_IR, 0, "IR"},          {BOARD_EM, 1, "EM"},        {BOARD_AR, 2, "AR"},
        {BOARD_CCD, 3, "CCD"},        {BOARD_WB, 4, "WB"},        {BOARD_IRSCR, 5, "IRSCR"},
        {BOARD_EMSCR, 6, "EMSCR"},    {BOARD_EMIR, 7, "EMIR"},    {BOARD_IRMULT, 8, "IRMULT"},
        {BOARD_LXCCD, 9, "LXCCD"},    {BOARD_EM2, 10, "EM"},      {BOARD_NEWEMIR, 11, "EMIR"},
        {BOARD_NEWEMIR_EM, 12, "EM(IR)"}, {BOARD_IRMULT2, 13, "IRMULT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.family), c.code);
        EXPECT_STREQ(boardFamilyText(c.family, 2), c.text) << c.code;
        EXPECT_EQ(isCompositeFamily(c.family), c.code == 7 || c.code == 11) << c.code;
    }
    // 14 is one past the last named family, and such a code gets the text XX.
    EXPECT_STREQ(boardFamilyText(14, 2), "XX");
}

} // namespace
