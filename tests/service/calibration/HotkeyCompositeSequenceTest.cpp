// The hotkey-strip calibration (sequence, strip measurement, key table) and
// the composite board's sensor alignment, without windows.
#include "service/calibration/ComplexCalibrateSequence.h"
#include "service/calibration/HotkeyCalibrateSequence.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kp::calibration;

namespace {

CalBoard sampling(int points = 3) {
    CalBoard b;
    b.calibratePoints = points;
    b.calibrateOffset = 400;
    b.calibrateJump = 2000;
    return b;
}

HotkeyBoardInfo strips(int left, int right, int bottom) {
    HotkeyBoardInfo i;
    i.nLeftHotkeyNum = left, i.nRightHotkeyNum = right, i.nBottomHotkeyNum = bottom;
    i.keyWidth = 1200, i.keyHeight = 1000, i.keyInterval = 250;
    return i;
}

void press(HotkeyCalibrateSequence& s, QPoint p) {
    for (int i = 0; i < 4; ++i)
        s.sample(p.x(), p.y());
}

} // namespace

TEST(HotkeyCalibration, OnlyARightStripStartsAtItsFirstKeyAndFinishesAfterTwoPoints) {
    HotkeyCalibrateSequence s(strips(0, 9, 0), sampling());
    EXPECT_EQ(s.paintCount(), 2);
    press(s, {64000, 5000});
    EXPECT_EQ(s.paintCount(), 3);
    EXPECT_FALSE(s.finished());
    press(s, {64000, 45000});
    ASSERT_TRUE(s.finished());
    EXPECT_EQ(s.adjustCount(), 7);
    QPoint six[6];
    s.sixPoints(six);
    EXPECT_EQ(six[2], QPoint(64000, 5000));
    EXPECT_EQ(six[3], QPoint(64000, 45000));
    for (int i : {0, 1, 4, 5})
        EXPECT_EQ(six[i], QPoint()) << i;

    // Pitch: 40000 / 8 keys = 5000 board units for a nominal 1250.
    REALHOTKEYINFO real;
    QPoint stored[6];
    EXPECT_TRUE(SaveHotkeyCalibrateParm(6, six, strips(0, 9, 0), stored, real));
    EXPECT_EQ(real.nHeightR, 4000);
    EXPECT_EQ(real.nWidthR, 4800);
    EXPECT_EQ(real.nIntervalR, 1000);
    EXPECT_EQ(QRect(QPoint(real.nX0R, real.nY0R), QPoint(real.nX1R, real.nY1R)),
              QRect(QPoint(61600, 3000), QPoint(66400, 7000)));
    EXPECT_EQ(real.nHeight, 0); // no left strip measured

    KEYINFO keys;
    keys.nSeqNo[50] = keys.nSeqNo[58] = 1;
    SetHotkeyBoundInfo(real, six, keys);
    EXPECT_EQ(keys.Y0[58], 3000 + 8 * 5000);
    EXPECT_EQ(keys.Y1[58], 7000 + 8 * 5000);
    EXPECT_EQ(keys.X0[58], 61600);
    EXPECT_EQ(keys.X0[51], 0); // keys that do not exist stay empty
}

TEST(HotkeyCalibration, StripsRunUpwardsWhenTheFirstKeyIsBelowAndLayout16IsFixed) {
    const QPoint six[6] = {{2000, 45000}, {2000, 5000}, {}, {}, {10000, 64000}, {30000, 64000}};
    REALHOTKEYINFO real;
    QPoint stored[6];
    ASSERT_TRUE(SaveHotkeyCalibrateParm(6, six, strips(9, 0, 5), stored, real));
    EXPECT_EQ(real.nY0L, 45000 + 2000); // first key rectangle stored from its far edge
    EXPECT_EQ(real.nWidthB, 1200);      // the bottom strip keeps the nominal sizes
    KEYINFO keys;
    keys.layout = 16;
    keys.nSeqNo[3] = keys.nSeqNo[100] = keys.nSeqNo[101] = 1;
    SetHotkeyBoundInfo(real, six, keys);
    EXPECT_EQ(keys.Y0[3], real.nY0L - 3 * (real.nHeight + real.nInterval));
    const int32_t want[3][4] = {{588, 14297, 31757, 32298}, {18417, 32158, 31990, 32474}, {15452, 17426, 31941, 32442}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys.X0[100 + i], want[i][0]);
        EXPECT_EQ(keys.X1[100 + i], want[i][1]);
        EXPECT_EQ(keys.Y0[100 + i], want[i][2]);
        EXPECT_EQ(keys.Y1[100 + i], want[i][3]);
    }
}

TEST(HotkeyCalibration, StripsWithNothingToMeasureKeepTheirSizes) {
    const QPoint six[6] = {{2000, 5000}, {2000, 45000}, {64000, 5000}, {64000, 5000}, {}, {}};
    struct Case {
        const char* name;
        HotkeyBoardInfo info;
    } cases[] = {
        {"one key per strip", strips(1, 1, 0)},
        {"zero key sizes",
         [] {
             auto i = strips(9, 9, 0);
             i.keyHeight = i.keyInterval = 0;
             return i;
         }()},
    };
    for (const Case& c : cases) {
        REALHOTKEYINFO real;
        real.nHeight = 77, real.nHeightR = 88;
        QPoint stored[6];
        EXPECT_FALSE(SaveHotkeyCalibrateParm(6, six, c.info, stored, real)) << c.name;
        EXPECT_EQ(real.nHeight, 77) << c.name;
        EXPECT_EQ(real.nHeightR, 88) << c.name;
    }
    // No strip at all: samples are ignored.
    HotkeyCalibrateSequence none(strips(0, 0, 0), sampling());
    for (int i = 0; i < 10; ++i)
        none.sample(1000, 1000);
    EXPECT_EQ(none.adjustCount(), 0);
    EXPECT_FALSE(none.finished());
}

TEST(CompositeCalibration, TargetsWaitForTheSkippedReportsOfBothSensors) {
    ComplexCalibrateSequence s(sampling(10));
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(s.sample(SOURCE_IR, 1100, 900)); // 4 skipped, 10 taken
    EXPECT_EQ(s.irEffective(), 10);
    for (int i = 0; i < 23; ++i)
        EXPECT_FALSE(s.sample(SOURCE_EM, 1000, 1000)) << i; // 14 skipped, 9 taken
    EXPECT_EQ(s.emEffective(), 9);
    EXPECT_TRUE(s.sample(SOURCE_EM, 1000, 1000));
    EXPECT_EQ(s.adjustCount(), 1);
    EXPECT_EQ(s.emPoint(1), QPoint(1000, 1000));
    EXPECT_EQ(s.irPoint(1), QPoint(1100, 900));

    // A stray EM report clears the EM samples only.
    for (int i = 0; i < 20; ++i)
        s.sample(SOURCE_EM, 60000, 1000);
    for (int i = 0; i < 8; ++i)
        s.sample(SOURCE_IR, 60100, 900);
    const int ir = s.irEffective();
    EXPECT_GT(ir, 0);
    s.sample(SOURCE_EM, 50000, 1000);
    EXPECT_EQ(s.emEffective(), 0);
    EXPECT_EQ(s.irEffective(), ir);
    s.sample(SOURCE_EM, 7, 7); // other sources and far reports change nothing taken so far
    EXPECT_FALSE(s.sample(5, 60000, 1000));
    EXPECT_EQ(s.adjustCount(), 1);
}

namespace {
// Feeds one target: enough reports of both sensors to take it.
void target(ComplexCalibrateSequence& s, QPoint em, QPoint ir) {
    for (int i = 0; i < 30 && !s.finished(); ++i) {
        s.sample(SOURCE_IR, ir.x(), ir.y());
        if (s.sample(SOURCE_EM, em.x(), em.y())) return;
    }
}
} // namespace

TEST(CompositeCalibration, FourTargetsGiveTheBilinearMapOfAKnownAffineOne) {
    const auto map = [](QPoint p) { return QPoint(2 * p.x() + p.y() / 2 + 100, -p.x() / 4 + 3 * p.y() / 2 + 300); };
    const QPoint em[4] = {{1000, 1000}, {60000, 1000}, {60000, 60000}, {1000, 60000}};
    ComplexCalibrateSequence s(sampling(10));
    for (QPoint p : em)
        target(s, p, map(p));
    ASSERT_TRUE(s.finished());
    ASSERT_FALSE(s.refused());
    const double want[8] = {2, 0.5, 0, 100, -0.25, 1.5, 0, 300};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(s.params()[i], want[i], 1e-6) << i;
        EXPECT_NEAR(g_dTransforParam[i], want[i], 1e-6) << i;
        EXPECT_FLOAT_EQ(g_fTransforParam[i], float(g_dTransforParam[i])) << i;
    }
    EXPECT_EQ(g_pIrCalibratePoints[2], map(em[2]));
}

TEST(CompositeCalibration, CollinearTargetsKeepThePreviousMap) {
    for (int i = 0; i < 8; ++i)
        g_dTransforParam[i] = 9.0;
    const QPoint em[4] = {{1000, 1000}, {30000, 30000}, {60000, 60000}, {1000, 60000}};
    ComplexCalibrateSequence s(sampling(2));
    for (QPoint p : em)
        target(s, p, p + QPoint(50, 50));
    ASSERT_TRUE(s.finished());
    EXPECT_TRUE(s.refused());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_dTransforParam[i], 9.0);
}

TEST(HotkeyCalibration, KeysMeasuredAtTheBoardsEdgeHoldTheirOwnCentre) {
    // The strips are pressed with the pen on the page's sequence; every key's
    // rectangle must hold the point measured for it, also where the key is
    // closer to the board's edge than half its size. The bottom strip keeps
    // the nominal pitch of 1450, so its last key is pressed four pitches on.
    struct Case {
        const char* name;
        HotkeyBoardInfo info;
        QPoint six[6]; // first and last key of the left, right and bottom strip
    } cases[] = {
        {"left strip at the left edge, downwards", strips(9, 0, 0), {{300, 5000}, {300, 45000}, {}, {}, {}, {}}},
        {"left strip at the left edge, upwards", strips(9, 0, 0), {{300, 45000}, {300, 5000}, {}, {}, {}, {}}},
        {"left strip from the top corner", strips(9, 0, 0), {{1000, 800}, {1000, 40800}, {}, {}, {}, {}}},
        {"right strip upwards to the top edge", strips(0, 9, 0), {{}, {}, {64000, 40900}, {64000, 900}, {}, {}}},
        {"bottom strip from the left edge", strips(0, 0, 5), {{}, {}, {}, {}, {100, 64000}, {5900, 64000}}},
        {"bottom strip towards the left edge", strips(0, 0, 5), {{}, {}, {}, {}, {5900, 64000}, {100, 64000}}},
        {"left strip away from the edges", strips(9, 0, 0), {{3000, 5000}, {3000, 45000}, {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotkeyCalibrateSequence s(c.info, sampling());
        for (int step = 0; step < 6; ++step)
            if (s.stripOfStep(step)) press(s, c.six[step]);
        ASSERT_TRUE(s.finished());
        QPoint six[6];
        s.sixPoints(six);
        REALHOTKEYINFO real;
        QPoint stored[6];
        ASSERT_TRUE(SaveHotkeyCalibrateParm(6, six, c.info, stored, real));
        KEYINFO keys;
        struct Strip {
            int keys, first;
            QPoint a, b;
        } stripList[] = {{c.info.nLeftHotkeyNum, 0, six[0], six[1]},
                         {c.info.nRightHotkeyNum, 50, six[2], six[3]},
                         {c.info.nBottomHotkeyNum, 100, six[4], six[5]}};
        for (const Strip& st : stripList)
            if (st.keys > 0) keys.nSeqNo[st.first] = keys.nSeqNo[st.first + st.keys - 1] = 1;
        SetHotkeyBoundInfo(real, six, keys);
        for (const Strip& st : stripList) {
            if (st.keys <= 0) continue;
            for (auto [j, centre] : {std::pair{st.first, st.a}, std::pair{st.first + st.keys - 1, st.b}}) {
                const QRect key = QRect(QPoint(keys.X0[j], keys.Y0[j]), QPoint(keys.X1[j], keys.Y1[j])).normalized();
                EXPECT_TRUE(key.contains(centre)) << "key " << j << " (" << key.left() << "," << key.top() << ")-("
                                                  << key.right() << "," << key.bottom() << ") centre "
                                                  << centre.x() << "," << centre.y();
                EXPECT_GE(key.left(), 0) << "key " << j;
                EXPECT_GE(key.top(), 0) << "key " << j;
            }
        }
    }
}
