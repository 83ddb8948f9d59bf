// The calibration page's point sequence without a window: sample acceptance,
// the stored indexes and finish of each mode, the step back, and the derived
// points of the four-corner mode.
#include "service/calibration/CalibrateSequence.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kp::calibration;

namespace {

// Every test below leans on these numbers: a point takes 3 + 1 = 4 samples, a sample 400 away from
// the others strays, and the next point must lie at least 2000 from the last one, counted as |dx|
// + |dy|. Changing one of them means reworking the sampling test.
CalBoard plainBoard(int type = 1) {
    CalBoard b;
    b.boardType = type;
    b.calibratePoints = 3;
    b.calibrateOffset = 400;
    b.calibrateJump = 2000;
    return b;
}

// Takes the board by value, so that calls can be nested around plainBoard() in the tables. A strip
// with a non-zero key count costs two presses whatever the count: 9 + 2 = 11 for one strip, 9 + 6
// = 15 for all three. An expressKey of 16 turns the key targets off.
CalBoard withKeys(CalBoard b, int left, int right, int level, int expressKey = 2) {
    b.expressKey = expressKey;
    b.checkKey = 1;
    b.hasLeft = left, b.hasRight = right, b.hasLevel = level;
    return b;
}

// The n-th press lands at a place of its own, far from every other.
QPoint pressAt(int n) { return QPoint(3000 + (n % 6) * 9000, 3000 + (n / 6) * 9000); }

// Holds the pen on one place until the point is taken.
void press(CalibrateSequence& s, QPoint p) {
    // The bound is inclusive because a point needs one sample more than the count. A board with a
    // count of 0 still gets its single sample.
    for (int i = 0; i <= s.board().calibratePoints; ++i)
        s.sample(p.x(), p.y());
}

// Presses until the sequence finishes (at most 40); answers how many.
int pressAll(CalibrateSequence& s) {
    // Presses are numbered from 1, which is the numbering of the stored lists in the table. The
    // longest case needs 25, so reaching 40 means the sequence is stuck, and the wrong count fails
    // the test instead of hanging it.
    int n = 0;
    while (!s.finished() && n < 40)
        press(s, pressAt(++n));
    return n;
}

} // namespace

TEST(CalibrateSampling, APointNeedsOneSampleMoreThanTheCountAndJumpIsAStrictBound) {
    CalibrateSequence s(CAL_NORMAL, plainBoard());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.sample(1000, 1000), SampleResult::Collected);
    // Three samples are collected, but the step moves only when the fourth completes the point.
    EXPECT_EQ(s.adjustCount(), 0);
    EXPECT_EQ(s.sample(1010, 1010), SampleResult::Accepted);
    EXPECT_EQ(s.adjustCount(), 1);
    EXPECT_EQ(s.point(0), QPoint(1002, 1002)); // truncated mean of the four samples

    // A sum of differences below the jump is the pen still on the last target;
    // exactly the jump away is a new point.
    EXPECT_EQ(s.sample(1002 + 1000, 1002 + 999), SampleResult::Repeat);
    // A repeat is not counted towards the next point, so holding the pen on a finished target
    // cannot start the next one.
    EXPECT_EQ(s.effectivePoints(), 0);
    EXPECT_EQ(s.sample(1002 + 1000, 1002 + 1000), SampleResult::Collected);
    // A fresh sequence, because the one above has already collected a sample of its second point.
    CalibrateSequence u(CAL_NORMAL, plainBoard());
    press(u, {1000, 1000});
    // 2000 along one axis alone is the jump as well, since the two differences are added.
    EXPECT_EQ(u.sample(3000, 1000), SampleResult::Collected);
    // A stray sample throws away the samples of the point.
    EXPECT_EQ(u.sample(3000 + 400, 1000), SampleResult::Strayed);
    // The stray sample is not kept as the first of a new point either; the count falls to 0, not
    // to 1.
    EXPECT_EQ(u.effectivePoints(), 0);
}

TEST(CalibrateSampling, BoardsThatCannotBeCalibratedAreNamed) {
    CalBoard b = plainBoard();
    // A null answer means the board can be calibrated; anything else describes the problem.
    EXPECT_EQ(CalBoardProblem(b), nullptr);
    b.calibrateOffset = 0;
    EXPECT_NE(CalBoardProblem(b), nullptr);
    b = plainBoard(14);
    EXPECT_NE(CalBoardProblem(b), nullptr);
    b = plainBoard(-1);
    EXPECT_NE(CalBoardProblem(b), nullptr);
    b = plainBoard();
    b.calibratePoints = 0; // one sample per point
    EXPECT_EQ(CalBoardProblem(b), nullptr);
    CalibrateSequence s(CAL_NORMAL, b);
    // With a count of 0 the very first sample completes the point, without a Collected before it.
    EXPECT_EQ(s.sample(5000, 5000), SampleResult::Accepted);
}

// One row of the mode table. The board is held by value, so each case runs on settings of its own.
struct ModeCase {
    const char* name;
    CalMode mode;
    CalBoard board;
    int presses;
    // The step value at the end, which is not the number of presses: nine presses end at 18 in
    // normal mode, at 20 with centre keys, and 21 presses end at 28.
    int finishA;
    std::vector<std::pair<int, int>> stored; // index <- press number
    std::vector<int> zero;                   // indexes left at (0, 0)
};

class CalibrateModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CalibrateModes, StoresEachPressAtItsIndexAndFinishes) {
    const ModeCase& c = GetParam();
    CalibrateSequence s(c.mode, c.board);
    // The count also proves that no press was lost as a repeat or a stray, which would have made
    // the total larger.
    EXPECT_EQ(pressAll(s), c.presses);
    ASSERT_TRUE(s.finished());
    EXPECT_EQ(s.adjustCount(), c.finishA);
    // The step to paint and the step to take end on the same value, so neither is left pointing at
    // a target.
    EXPECT_EQ(s.paintCount(), s.finishValue());
    EXPECT_FALSE(s.penOnTarget());
    for (auto [index, n] : c.stored)
        EXPECT_EQ(s.point(index), pressAt(n)) << "index " << index;
    for (int index : c.zero)
        EXPECT_EQ(s.point(index), QPoint()) << "index " << index;
}

// Stored pairs read index first, then press. ElevenTargets puts its presses 10 and 11 at indexes
// 15 and 16, and CentreKeys uses the same two for presses 14 and 15 while 13 and 14 stay empty. In
// TwentyOne the order differs altogether: the centre, index 0, comes from press 11.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrateModes,
    ::testing::Values(
        ModeCase{"NineNoKeys",
                 CAL_NORMAL,
                 plainBoard(),
                 9,
                 18,
                 {{0, 1}, {1, 2}, {4, 5}, {8, 9}},
                 {9, 10, 11, 12, 13, 14, 15, 16}},
        ModeCase{"KeysNotWanted",
                 CAL_NORMAL,
                 [] {
                     auto b = withKeys(plainBoard(), 3, 3, 3);
                     // All three strips are present, yet with the flag at 0 the sequence ends
                     // after the nine screen points.
                     b.hotkeyFlag = 0;
                     return b;
                 }(),
                 9,
                 18,
                 {{8, 9}},
                 {9, 10, 11, 12, 13, 14}},
        ModeCase{"Layout16HasNoKeyCalibration", CAL_NORMAL, withKeys(plainBoard(), 3, 3, 0, 16), 9, 18, {}, {9, 11}},
        ModeCase{"ElevenTargets", CAL_NORMAL, plainBoard(3), 11, 18, {{8, 9}, {15, 10}, {16, 11}}, {9, 14}},
        ModeCase{"AllStrips",
                 CAL_NORMAL,
                 withKeys(plainBoard(), 5, 5, 4),
                 15,
                 18,
                 {{8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}},
                 {15, 16}},
        ModeCase{
            "RightOnly", CAL_NORMAL, withKeys(plainBoard(), 0, 5, 0), 11, 18, {{11, 10}, {12, 11}}, {9, 10, 13, 14}},
        ModeCase{
            "BottomOnly", CAL_NORMAL, withKeys(plainBoard(), 0, 0, 4), 11, 18, {{13, 10}, {14, 11}}, {9, 10, 11, 12}},
        ModeCase{"CentreKeys",
                 CAL_NORMAL,
                 withKeys(plainBoard(2), 4, 4, 0, 3),
                 15,
                 20,
                 {{9, 10}, {12, 13}, {15, 14}, {16, 15}},
                 {13, 14}},
        ModeCase{"FourCornersWithLeft",
                 CAL_FOURCORNER,
                 withKeys(plainBoard(), 4, 0, 0),
                 6,
                 18,
                 {{1, 1}, {3, 2}, {5, 3}, {7, 4}, {9, 5}, {10, 6}},
                 {11, 12, 13, 14}},
        ModeCase{"TwentyOne",
                 CAL_TWENTYONE,
                 plainBoard(),
                 21,
                 28,
                 {{0, 11}, {1, 1}, {2, 3}, {3, 5}, {4, 12}, {5, 21}, {6, 19}, {7, 17}, {8, 10}},
                 {9, 14}},
        ModeCase{"TwentyOneWithStrips",
                 CAL_TWENTYONE,
                 withKeys(plainBoard(2), 4, 0, 3, 3),
                 25,
                 28,
                 {{5, 21}, {9, 22}, {10, 23}, {13, 24}, {14, 25}},
                 {11, 12, 15, 16}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrateModes, FourCornersDeriveTheOtherFivePoints) {
    CalibrateSequence s(CAL_FOURCORNER, plainBoard());
    // The first target is corner index 1, not the centre, so painting starts one ahead of the step
    // count.
    EXPECT_EQ(s.paintCount(), 1);
    // Several sums are odd on purpose, to pin down the truncation of the means.
    const QPoint corners[4] = {{1001, 2001}, {60000, 2004}, {60003, 50001}, {1000, 50000}};
    for (QPoint c : corners)
        press(s, c);
    ASSERT_TRUE(s.finished());
    // Each side point is the mean of the corners next to it: (1001 + 60000) / 2 gives 30500 and
    // (2001 + 2004) / 2 gives 2002.
    EXPECT_EQ(s.point(2), QPoint(30500, 2002));
    EXPECT_EQ(s.point(4), QPoint(60001, 26002));
    EXPECT_EQ(s.point(6), QPoint(30501, 50000));
    EXPECT_EQ(s.point(8), QPoint(1000, 26000));
    EXPECT_EQ(s.point(0), QPoint(30501, 26001)); // (122004 / 4, 104006 / 4)
}

TEST(CalibrateModes, TwentyOneKeepsEveryStepForTheLabels) {
    CalibrateSequence s(CAL_TWENTYONE, plainBoard());
    pressAll(s);
    // Steps count from 1 here. Only presses 1, 3, 5, 10, 11, 12, 17, 19 and 21 reach the nine
    // calibration indexes; the other twelve can be read back through fakePoint alone.
    for (int step = 1; step <= 21; ++step)
        EXPECT_EQ(s.fakePoint(step), pressAt(step));
}

struct BackCase {
    const char* name;
    CalMode mode;
    CalBoard board;
    int pressesBefore;
    // The two differ in four-corner mode, where painting visits the odd indexes: after two presses
    // and one step back, one corner is taken and index 2 * 1 + 1 = 3 is shown.
    int adjust, paint; // after one Backspace
};

class CalibrateStepBack : public ::testing::TestWithParam<BackCase> {};

TEST_P(CalibrateStepBack, ReturnsToTheLastTargetShown) {
    const BackCase& c = GetParam();
    CalibrateSequence s(c.mode, c.board);
    for (int n = 1; n <= c.pressesBefore; ++n)
        press(s, pressAt(n));
    s.stepBack();
    EXPECT_EQ(s.adjustCount(), c.adjust);
    EXPECT_EQ(s.paintCount(), c.paint);
}

// Key targets have step numbers of their own. RightAfterLeft has made 9 + 2 = 11 presses and
// returns to step 12, the second target of the left strip, not to 10.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrateStepBack,
    ::testing::Values(BackCase{"AtStepZero", CAL_NORMAL, plainBoard(), 0, 0, 0},
                      BackCase{"FourCornerAtStepZero", CAL_FOURCORNER, plainBoard(), 0, 0, 1},
                      BackCase{"ScreenPoint", CAL_NORMAL, plainBoard(), 3, 2, 2},
                      BackCase{"FirstHotkeyLeft", CAL_NORMAL, withKeys(plainBoard(), 4, 4, 0), 9, 8, 8},
                      BackCase{"FirstHotkeyElevenTargets", CAL_NORMAL, withKeys(plainBoard(3), 4, 0, 0), 11, 8, 8},
                      BackCase{"FirstHotkeyRightOnly", CAL_NORMAL, withKeys(plainBoard(), 0, 4, 0), 9, 8, 8},
                      BackCase{"FirstHotkeyBottomOnly", CAL_NORMAL, withKeys(plainBoard(), 0, 0, 4), 9, 8, 8},
                      BackCase{"RightAfterLeft", CAL_NORMAL, withKeys(plainBoard(), 4, 4, 0), 11, 12, 12},
                      BackCase{"BottomAfterRight", CAL_NORMAL, withKeys(plainBoard(), 0, 4, 4), 11, 14, 14},
                      BackCase{"CentreKeyRight", CAL_NORMAL, withKeys(plainBoard(2), 4, 0, 0, 3), 12, 17, 17},
                      BackCase{"FourCornerCorner", CAL_FOURCORNER, plainBoard(), 2, 1, 3},
                      BackCase{"FourCornerFirstHotkey", CAL_FOURCORNER, withKeys(plainBoard(), 4, 0, 0), 4, 3, 7},
                      BackCase{"TwentyOneFirstHotkey", CAL_TWENTYONE, withKeys(plainBoard(), 4, 0, 0), 21, 20, 20},
                      BackCase{"TwentyOneRightWithoutLeft", CAL_TWENTYONE, withKeys(plainBoard(), 0, 4, 0), 21, 20,
                               20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalibrateStepBack, TheTargetIsTakenAgainAndTheSequenceGoesOn) {
    CalibrateSequence s(CAL_FOURCORNER, withKeys(plainBoard(), 4, 0, 0));
    for (int n = 1; n <= 4; ++n)
        press(s, pressAt(n));
    s.stepBack(); // back to the fourth corner
    // A place other than pressAt(4), which is (39000, 3000), so the check on index 7 can tell the
    // new press from the old one.
    press(s, {40000, 60000});
    EXPECT_EQ(s.point(7), QPoint(40000, 60000));
    // With the corners complete again the sequence moves on to the left strip, whose first target
    // is step 11.
    EXPECT_EQ(s.paintCount(), 11);

    CalibrateSequence t(CAL_TWENTYONE, plainBoard());
    for (int n = 1; n <= 3; ++n)
        press(t, pressAt(n));
    t.stepBack();
    // Stepping back also clears the press kept for the label, so the undone step reads (0, 0)
    // until it is taken again.
    EXPECT_EQ(t.fakePoint(3), QPoint());
    EXPECT_EQ(t.adjustCount(), 2);

    CalibrateSequence done(CAL_NORMAL, plainBoard());
    pressAll(done);
    done.stepBack(); // nothing to take back once every point is in
    EXPECT_TRUE(done.finished());
    EXPECT_EQ(done.adjustCount(), 18);
}

// Targets are 20 by 20 rectangles given by their top left corner: the centre of 1920 x 1080 is
// (960, 540), less 10 each way (950, 530).
TEST(CalibrateGeometry, TargetsOfEachMode) {
    EXPECT_EQ(CalTarget(CAL_NORMAL, 1920, 1080, 0), QRect(950, 530, 20, 20));
    EXPECT_EQ(CalTarget(CAL_NORMAL, 1920, 1080, 1), QRect(50, 23, 20, 20));
    EXPECT_EQ(CalTarget(CAL_NORMAL, 1920, 1080, 5), QRect(1850, 1036, 20, 20));
    EXPECT_EQ(CalTarget(CAL_NORMAL, 1920, 1080, 10), QRect(1430, 23, 20, 20));
    // Steps count from 0 here, so step 10 is the eleventh press, the one that TwentyOne stores as
    // the centre.
    EXPECT_EQ(CalTarget(CAL_TWENTYONE, 1920, 1080, 10), QRect(950, 530, 20, 20));
    EXPECT_EQ(CalTarget(CAL_TWENTYONE, 1920, 1080, 20), QRect(1850, 1036, 20, 20));
    // Halfway between the corner and the centre target: (50 + 950) / 2 = 500 and (23 + 530) / 2 =
    // 276.
    EXPECT_EQ(CalTarget(CAL_TWENTYONE, 1920, 1080, 6), QRect(500, 276, 20, 20));
    // Steps from 11 on belong to the keys beside the screen and have no rectangle on it.
    EXPECT_EQ(CalTarget(CAL_NORMAL, 1920, 1080, 11), QRect());
    // Position 1 halves the width of the main screen, 1920 / 2 = 960. On the sub screen the
    // position is ignored and its full size is used.
    EXPECT_EQ(CalibratedArea(false, 1, {1920, 1080}, {1280, 1024}), QSize(960, 1080));
    EXPECT_EQ(CalibratedArea(true, 1, {1920, 1080}, {1280, 1024}), QSize(1280, 1024));
}
