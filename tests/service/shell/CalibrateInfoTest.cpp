// Calibration records in serverconfig.dat: saved and reloaded, absent
// records, names longer than their field.
#include "ShellFixture.h"

#include "service/shell/CalibrateInfo.h"

using namespace shelltest;

namespace {

class CalibrateInfoTest : public ShellTest {};

TEST_F(CalibrateInfoTest, PointInfoRecordsSaveAndReload) {
    // Record, point and axis can be told from each number, so a mix-up would show. Record 2, point
    // 7 holds x = 2007 and y = 65328.
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n)
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) g_pCalibratePoints[n][i] = {n * 1000 + i, 65535 - n * 100 - i};
    // The file does not exist yet: it is created with the PointInfo groups only.
    ChangeCalibrateInfo(userFile().constData());
    const QByteArray text = readAll(QString::fromLocal8Bit(userFile()));
    EXPECT_TRUE(text.contains("[PointInfo5]"));
    EXPECT_FALSE(text.contains("[COMMON]"));

    // Cleared so that the values compared below can only come from the file.
    std::memset(g_pCalibratePoints, 0, sizeof g_pCalibratePoints);
    GetCalibrateInfo(userFile().constData());
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n)
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            EXPECT_EQ(g_pCalibratePoints[n][i].x, n * 1000 + i);
            EXPECT_EQ(g_pCalibratePoints[n][i].y, 65535 - n * 100 - i);
        }

    // A file without PointInfo2 loads its points as (-100, -100).
    writeFile(QString::fromLocal8Bit(userFile()), "[PointInfo1]\npx0=5\npy0=6\n");
    // Record 2 still holds the points of the first load, 2007 and 65328 for point 7. A group that
    // is absent has to overwrite them with -100, not leave them standing.
    GetCalibrateInfo(userFile().constData());
    EXPECT_EQ(g_pCalibratePoints[1][0].x, 5);
    EXPECT_EQ(g_pCalibratePoints[2][7].x, -100);
    EXPECT_EQ(g_pCalibratePoints[2][7].y, -100);
    // Both functions accept a null path, and the log has to name it.
    GetCalibrateInfo(nullptr);
    ChangeCalibrateInfo(nullptr);
    EXPECT_TRUE(guiLog().contains("szConfigFilePath == NULL"));
}

TEST_F(CalibrateInfoTest, ClassAutoPositionAndScreenRecords) {
    const QByteArray longName(40, 'N');
    // The groups are numbered from 1 and the arrays from 0, so Class2 is found at index 1 and
    // Auto3 at index 2. All four readers take their groups from this one file.
    writeFile(QString::fromLocal8Bit(userFile()),
              "[Class1]\nname=Room 12, front board\npx0=100\npy0=200\npx16=300\n"
              "[Class2]\nname=" + longName + "\n"
              "[Auto3]\nname=SN-0042\npx4=77\npy4=abc\n"
              "[BoardPosition]\nRightSN=SN-R\n"
              "[BoardScreen1]\nSN=SN-S1\nposition=2\n[BoardScreen2]\nSN=SN-S2\n");
    ReadBoardCalInfo();
    ReadAutoCalInfo();
    ReadBoardPosInfo();
    ReadBoardScrInfo();
    EXPECT_STREQ(g_stBoardCalInfo[0].SN, "Room 12, front board");
    EXPECT_EQ(g_stBoardCalInfo[0].points[0].x, 100);
    EXPECT_EQ(g_stBoardCalInfo[0].points[0].y, 200);
    EXPECT_EQ(g_stBoardCalInfo[0].points[16].x, 300);
    EXPECT_EQ(g_stBoardCalInfo[0].points[16].y, 0); // absent numbers load as 0
    EXPECT_EQ(std::strlen(g_stBoardCalInfo[1].SN), size_t(KP_CALINFO_SN - 1)); // cut to the field
    EXPECT_EQ(g_stBoardCalInfo[1].hasCal, 0);
    EXPECT_STREQ(g_stAutoCalInfo[2].SN, "SN-0042");
    EXPECT_EQ(g_stAutoCalInfo[2].points[4].x, 77);
    // The file has the word abc here, which reads as 0 just like an absent number.
    EXPECT_EQ(g_stAutoCalInfo[2].points[4].y, 0);
    EXPECT_STREQ(g_stBoardPos[0].SN, "");
    // The file gives no position for these two entries, and the left one has no serial number
    // either. The expected 1 and 2 therefore come from the place in the table, unlike the screen
    // records below, whose position is read from the file.
    EXPECT_EQ(g_stBoardPos[0].position, 1);
    EXPECT_STREQ(g_stBoardPos[1].SN, "SN-R");
    EXPECT_EQ(g_stBoardPos[1].position, 2);
    EXPECT_STREQ(g_stBoardScr[0].SN, "SN-S1");
    EXPECT_EQ(g_stBoardScr[0].position, 2);
    EXPECT_EQ(g_stBoardScr[1].position, 0);
}

TEST_F(CalibrateInfoTest, AutoRecordsSaveKeyByKey) {
    // A group that has nothing to do with calibration, there to show that saving leaves other
    // settings alone.
    writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\nPHD=4\n");
    for (int n = 0; n < KP_CALINFO_RECORDS; ++n) {
        std::snprintf(g_stAutoCalInfo[n].SN, KP_CALINFO_SN, "SN-%d", n);
        // Record 2, point 3 holds (5, 6), so a shifted record or point gives other numbers.
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) g_stAutoCalInfo[n].points[i] = {n + i, n * i};
    }
    SaveAutoCalInfo();
    // Without this the comparison would pass on the values still in memory, even if nothing had
    // been saved.
    std::memset(g_stAutoCalInfo, 0, sizeof g_stAutoCalInfo);
    ReadAutoCalInfo();
    for (int n = 0; n < KP_CALINFO_RECORDS; ++n) {
        EXPECT_EQ(QString::fromLatin1(g_stAutoCalInfo[n].SN), QStringLiteral("SN-%1").arg(n));
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            EXPECT_EQ(g_stAutoCalInfo[n].points[i].x, n + i);
            EXPECT_EQ(g_stAutoCalInfo[n].points[i].y, n * i);
        }
    }
    // SaveAutoCalInfo() must change its own keys in the file and not write the file anew.
    EXPECT_EQ(GetConfigValue("COMMON/PHD", userFile().constData()), 4);
}

} // namespace
