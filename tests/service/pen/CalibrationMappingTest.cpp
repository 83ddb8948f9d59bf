// Calibration mapping: board points through a slot's calibration onto screen
// pixels, the standard points, smoothing and the bilinear transform.
#include "PenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pentest;

namespace {

struct MapRow {
    const char* name;
    bool withScreen; // board axes run with the screen's (false: both mirrored,
                     // and the board point is given as where it lies on the screen)
    int mapType;
    int width, height, startX, startY;
    int boardX, boardY;
    int absX, absY;
    int pixX, pixY;
};

// Expected values: the grid board maps linearly, v = 32767.5 * p / 32768 on
// the low half and 32767.5 + 32767.5 * (p - 32768) / 32768 on the high half,
// truncated with a dropped fraction of 0.6 rounding up; pixels are
// width * v / 65536 + origin.
const MapRow kRows[] = {
    {"quarter point full hd", true, 0, 1920, 1080, 0, 0, 16384, 16384, 16384, 16384, 480, 270},
    {"three quarters full hd", true, 0, 1920, 1080, 0, 0, 49152, 49152, 49151, 49151, 1439, 809},
    {"centre full hd", true, 0, 1920, 1080, 0, 0, 32768, 32768, 32767, 32767, 959, 539},
    {"bottom left xga", true, 0, 1024, 768, 0, 0, 8000, 60000, 8000, 59999, 125, 703},
    {"top right 4k", true, 0, 3840, 2160, 0, 0, 60000, 4000, 59999, 4000, 3515, 131},
    {"mirrored board full hd", false, 0, 1920, 1080, 0, 0, 49152, 16384, 49151, 16384, 1439, 270},
    {"mirrored board sxga", false, 0, 1280, 1024, 0, 0, 60000, 60000, 59999, 59999, 1171, 937},
    {"secondary screen left", true, 0, 1280, 1024, -1280, 0, 20000, 40000, 20000, 39999, -890, 624},
    {"secondary screen right", true, 0, 1024, 768, 1920, 312, 65000, 1000, 64999, 1000, 2935, 323},
    {"left half of a dual board", true, 1, 1920, 1080, 0, 0, 32768, 32768, 16383, 32767, 479, 539},
    {"right half of a dual board", true, 2, 1920, 1080, 0, 0, 65535, 0, 65534, 0, 1919, 0},
    {"right half, left edge", true, 2, 1920, 1080, 0, 0, 0, 16384, 32767, 16384, 959, 270},
    {"bottom right quarter", true, 6, 1920, 1080, 0, 0, 32768, 32768, 49150, 49150, 1439, 809},
    {"board corner", true, 0, 1920, 1080, 0, 0, 65535, 65535, 65534, 65534, 1919, 1079},
};

class MappingTable : public ::testing::TestWithParam<MapRow> {};

TEST_P(MappingTable, CalibrationRecordToScreenPoint) {
    const MapRow& r = GetParam();
    Rig rig;
    POINT cal[KP_CAL_POINTS];
    gridPoints(cal, r.withScreen, r.withScreen);
    rig.store.setFamilyPoints(1, cal);
    CONNECTINFO c = board(3, 1);
    c.mapType = r.mapType;
    ASSERT_EQ(rig.pub.BoardConnected(c, HOTKEYINFO{}, FREQINFO{}), 0);
    ASSERT_EQ(rig.pub.SetScreenParm(3, r.width, r.height, r.startX, r.startY), 0);
    const int seq = rig.pub.GetSeq(3);
    EXPECT_EQ(rig.pub.pool().CalInfo[seq].nRLFlag, r.withScreen ? 1 : 0);
    EXPECT_EQ(rig.pub.pool().CalInfo[seq].nUDFlag, r.withScreen ? 1 : 0);

    const int bx = r.withScreen ? r.boardX : 65536 - r.boardX;
    const int by = r.withScreen ? r.boardY : 65536 - r.boardY;
    POINT abs{-1, -1};
    ASSERT_EQ(rig.pub.MapWBToAbsulate(3, 1, 1, std::min(bx, 65535), std::min(by, 65535), &abs), 0);
    EXPECT_EQ(abs.x, r.absX) << r.name;
    EXPECT_EQ(abs.y, r.absY) << r.name;
    POINT pix{};
    rig.pub.PixlMap(3, abs.x, abs.y, &pix);
    EXPECT_EQ(pix.x, r.pixX) << r.name;
    EXPECT_EQ(pix.y, r.pixY) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Screens, MappingTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

CALIBRATEINFO calibrated(const POINT* p, int boardType = 1) {
    CConnectPool pool;
    CONNECTINFO c = board(1, boardType);
    EXPECT_EQ(pool.AddToPool(c, HOTKEYINFO{}, FREQINFO{}), 0);
    EXPECT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, p), 0);
    return pool.CalInfo[0];
}

TEST(CalibrationMapping, StandardPointsOfAGridBoardReachTheCornersAndTheCentre) {
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    const CALIBRATEINFO cal = calibrated(p);
    EXPECT_EQ(cal.std[1].x, 0);
    EXPECT_EQ(cal.std[1].y, 0);
    EXPECT_EQ(cal.std[5].x, 65536);
    EXPECT_EQ(cal.std[5].y, 65536);
    POINT out{};
    PubMapPoint(cal, 1, 0, cal.std[0].x, cal.std[0].y, &out);
    EXPECT_EQ(out.x, 32767);
    EXPECT_EQ(out.y, 32767);
    PubMapPoint(cal, 1, 0, cal.std[1].x, cal.std[1].y, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
}

TEST(CalibrationMapping, PointsFarOutsideTheCalibratedAreaClampToTheEdgeOfTheRange) {
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    for (int i = 0; i < 9; ++i)
        p[i] = POINT{32768 + (p[i].x - 32768) / 2, 32768 + (p[i].y - 32768) / 2};
    const CALIBRATEINFO cal = calibrated(p);
    const struct {
        int x, y, ex, ey;
    } cases[] = {{65535, 65535, 65535, 65535}, {0, 0, 0, 0}, {65535, 0, 65535, 0},
                 {0, 65535, 0, 65535}, {32768, 65535, 32767, 65535}};
    for (const auto& c : cases) {
        POINT out{-1, -1};
        PubMapPoint(cal, 1, 0, c.x, c.y, &out);
        EXPECT_EQ(out.x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(out.y, c.ey) << c.x << "," << c.y;
    }
}

TEST(CalibrationMapping, ATiltedBoardMapsItsOwnCalibrationTargetsOntoTheTargetGrid) {
    // The board is turned by 3 degrees and shrunk: its calibration targets
    // (the ring points) must land where the targets were drawn.
    POINT grid[KP_CAL_POINTS];
    gridPoints(grid);
    POINT p[KP_CAL_POINTS];
    const double a = 3.0 * M_PI / 180.0;
    for (int i = 0; i < KP_CAL_POINTS; ++i) {
        const double dx = (grid[i].x - 32768) * 0.8, dy = (grid[i].y - 32768) * 0.8;
        p[i] = POINT{static_cast<LONG>(30000 + dx * std::cos(a) - dy * std::sin(a)),
                     static_cast<LONG>(31000 + dx * std::sin(a) + dy * std::cos(a))};
    }
    for (int i = 9; i < KP_CAL_POINTS; ++i)
        p[i] = POINT{0, 0};
    const CALIBRATEINFO cal = calibrated(p);
    for (int i : {2, 4, 6, 8}) {
        POINT out{};
        PubMapPoint(cal, 1, 0, p[i].x, p[i].y, &out);
        // Edge targets lie 1/16 inside the range (2048 of 32768).
        const int ex = grid[i].x == 32768 ? 32767 : grid[i].x < 32768 ? 2048 : 63487;
        const int ey = grid[i].y == 32768 ? 32767 : grid[i].y < 32768 ? 2048 : 63487;
        EXPECT_NEAR(out.x, ex, 40) << "target " << i;
        EXPECT_NEAR(out.y, ey, 40) << "target " << i;
    }
}

TEST(CalibrationMapping, DegenerateCalibrationsAreRefusedAndThePreviousOneKept) {
    CConnectPool pool;
    ASSERT_EQ(pool.AddToPool(board(1, 1), HOTKEYINFO{}, FREQINFO{}), 0);
    POINT good[KP_CAL_POINTS];
    gridPoints(good);
    ASSERT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, good), 0);
    const CALIBRATEINFO before = pool.CalInfo[0];

    POINT coincident[KP_CAL_POINTS];
    for (auto& q : coincident)
        q = POINT{30000, 30000};
    POINT collinear[KP_CAL_POINTS];
    gridPoints(collinear);
    for (auto& q : collinear)
        q.y = 32768; // every point on one row
    POINT flipped[KP_CAL_POINTS];
    gridPoints(flipped);
    flipped[6].y = 2048; // bottom target above the centre like the top one
    for (const POINT* bad : {coincident, collinear, flipped}) {
        EXPECT_EQ(pool.SetCalInfo(0, KP_CAL_POINTS, bad), -1);
        EXPECT_EQ(std::memcmp(&pool.CalInfo[0], &before, sizeof before), 0);
    }
    // Nothing the kept calibration gives is NaN or beyond the range.
    for (int x = 0; x <= 65535; x += 4369)
        for (int y = 0; y <= 65535; y += 4369) {
            POINT out{-1, -1};
            PubMapPoint(pool.CalInfo[0], 1, 0, x, y, &out);
            EXPECT_GE(out.x, 0);
            EXPECT_LE(out.x, 65535);
            EXPECT_GE(out.y, 0);
            EXPECT_LE(out.y, 65535);
        }
}

TEST(CalibrationMapping, WithinTwoSecondsAfterCalibrationPointsAreHeldOff) {
    Rig rig;
    ASSERT_EQ(rig.connect(5, 1), 0);
    rig.pub.StartCalibrate(5);
    rig.pub.EndCalibrate(5);
    POINT abs{};
    rig.advance(1500);
    EXPECT_EQ(rig.pub.MapWBToAbsulate(5, 1, 1, 20000, 20000, &abs), -2);
    rig.advance(600);
    EXPECT_EQ(rig.pub.MapWBToAbsulate(5, 1, 1, 20000, 20000, &abs), 0);
    EXPECT_EQ(rig.pub.MapWBToAbsulate(77, 1, 1, 20000, 20000, &abs), -1);
}

TEST(CalibrationMapping, AClockThatJumpsBackDoesNotHoldOffPenInput) {
    Rig rig;
    rig.clock.setNanoseconds(500000ull * 1000000ull);
    ASSERT_EQ(rig.connect(5, 1), 0);
    rig.pub.StartCalibrate(5);
    rig.pub.EndCalibrate(5);
    rig.clock.setNanoseconds(1000ull * 1000000ull); // far before the end of calibration
    POINT abs{};
    EXPECT_EQ(rig.pub.MapWBToAbsulate(5, 1, 1, 20000, 20000, &abs), 0);
    rig.report(5, 1, 1, 20000, 20000);
    EXPECT_EQ(rig.rec.count("Down"), 1);
}

TEST(CalibrationMapping, UncalibratedBoardAnswersTwoAndZero) {
    Rig rig;
    ASSERT_EQ(rig.pub.BoardConnected(board(9, 1), HOTKEYINFO{}, FREQINFO{}), 0);
    POINT abs{5, 5};
    EXPECT_EQ(rig.pub.MapWBToAbsulate(9, 1, 1, 100, 100, &abs), 2);
    EXPECT_EQ(abs.x, 0);
    EXPECT_EQ(abs.y, 0);
}

TEST(CalibrationMapping, HotkeyStripKeyIsHandedToTheKeyHandler) {
    Rig rig;
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
    // Five keys down the left edge, outside the writing area.
    p[9] = POINT{1000, 8000};
    p[10] = POINT{1000, 56000};
    rig.store.setFamilyPoints(1, p);
    HOTKEYINFO hot{};
    hot.expressKey = 1;
    hot.CheckKey = 1;
    hot.nHasLeftKey = 5;
    hot.nHeight = 20;
    hot.nWidth = 20;
    hot.nInterval = 10;
    ASSERT_EQ(rig.pub.BoardConnected(board(4, 1), hot, FREQINFO{}), 0);
    POINT abs{};
    // Key 2 lies in the middle of the strip.
    EXPECT_EQ(rig.pub.MapWBToAbsulate(4, 1, 1, 1000, 32000, &abs), 3);
    const auto keys = rig.rec.with("Key ");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "Key 4 1 1 2 0");
    EXPECT_EQ(rig.pub.MapWBToAbsulate(4, 1, 1, 20000, 32000, &abs), 0);
    EXPECT_EQ(rig.pub.preButtonNo(), -1);
}

TEST(Smoothing, LevelThreePredictsFromTheThreePointsBefore) {
    PubSmoother s;
    POINT out{};
    for (int v : {0, 10, 20, 30}) {
        out = POINT{v, 1000};
        s.smooth(0, 1, 3, 0, &out);
    }
    EXPECT_EQ(out.x, 30);
    EXPECT_EQ(out.y, 1000);
}

TEST(BilinearTransform, MapsTheFourSourcePointsOntoTheTargetsAndRefusesASingularSet) {
    const double src[4][2] = {{100, 100}, {60000, 200}, {59000, 61000}, {300, 60000}};
    const double dst[4][2] = {{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}};
    double k[8];
    ASSERT_TRUE(CalcTransforParam(src, dst, k));
    for (int i = 0; i < 4; ++i) {
        const double x = src[i][0], y = src[i][1];
        EXPECT_NEAR(k[0] * x + k[1] * y + k[2] * x * y + k[3], dst[i][0], 1e-6);
        EXPECT_NEAR(k[4] * x + k[5] * y + k[6] * x * y + k[7], dst[i][1], 1e-6);
    }
    const double same[4][2] = {{5, 5}, {5, 5}, {9, 9}, {1, 1}};
    double untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(CalcTransforParam(same, dst, untouched));
    EXPECT_EQ(untouched[0], 7);
}

TEST(SegmentGeometry, CrossingTouchingAndApartSegments) {
    EXPECT_EQ(Pub_SegmentsCross(0, 0, 1000, 1000, 0, 1000, 1000, 0), 1);
    EXPECT_EQ(Pub_SegmentsCross(0, 0, 1000, 0, 500, 0, 500, 800), 1); // touches
    EXPECT_EQ(Pub_SegmentsCross(0, 0, 1000, 0, 0, 100, 1000, 100), 0);
    POINT c{};
    EXPECT_EQ(Pub_LineCrossPoint(0, 0, 1000, 1000, 0, 1000, 1000, 0, &c), 1);
    EXPECT_EQ(c.x, 500);
    EXPECT_EQ(c.y, 500);
    EXPECT_EQ(Pub_LineCrossPoint(0, 0, 1000, 0, 0, 100, 1000, 100, &c), 0);
}

} // namespace
