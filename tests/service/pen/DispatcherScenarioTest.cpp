// Report sequences through the pen-data dispatcher with a manual clock,
// read back from the recording sinks.
#include "PenTestSupport.h"

#include <gtest/gtest.h>

using namespace pentest;

namespace {

constexpr int EM = 1;
constexpr int IR = 0;

// One pen stroke of an EM board: tips at the points, 10 ms apart, then the
// two up reports that end it and the reader's end of gesture.
void emStroke(Rig& rig, int comNo, std::initializer_list<POINT> tips) {
    for (const POINT& p : tips) {
        rig.report(comNo, 1, 1, p.x, p.y);
        rig.advance(10);
    }
    const POINT last = *(tips.end() - 1);
    rig.report(comNo, 1, 3, last.x, last.y);
    rig.advance(10);
    rig.report(comNo, 1, 3, last.x, last.y);
    rig.pub.PenLeftBoard(comNo, 0, 0, 0);
}

TEST(Dispatcher, TwoTapsWithinTheDoubleClickTimeGiveOneDoubleClick) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    emStroke(rig, 3, {{20000, 20000}});
    rig.advance(1500);
    emStroke(rig, 3, {{20140, 20100}}); // about 4 and 2 pixels away
    EXPECT_EQ(rig.rec.count("Down"), 2);
    EXPECT_EQ(rig.rec.count("Up"), 2);
    EXPECT_EQ(rig.rec.count("DClick"), 1);
}

TEST(Dispatcher, TwoTapsTooFarApartInTimeOrPlaceGiveTwoClicks) {
    for (const auto& [gap, dx] : {std::pair{2500, 0}, std::pair{500, 400}}) {
        Rig rig;
        ASSERT_EQ(rig.connect(3, EM), 0);
        emStroke(rig, 3, {{20000, 20000}});
        rig.advance(gap);
        emStroke(rig, 3, {{20000 + dx, 20000}});
        EXPECT_EQ(rig.rec.count("Down"), 2) << gap;
        EXPECT_EQ(rig.rec.count("DClick"), 0) << gap << " " << dx;
    }
}

TEST(Dispatcher, AShortStrokeOfTwelvePixelsIsNotAClick) {
    // 410 board units are 12 pixels on a 1920 pixel wide screen, 270 are 8.
    for (const auto& [move, dclicks] : {std::pair{410, 0}, std::pair{270, 1}}) {
        Rig rig;
        ASSERT_EQ(rig.connect(3, EM), 0);
        emStroke(rig, 3, {{20000, 20000}, {20000 + move / 2, 20000}, {20000 + move, 20000}});
        rig.advance(300);
        emStroke(rig, 3, {{20000, 20000}});
        EXPECT_EQ(rig.rec.count("DClick"), dclicks) << move;
        EXPECT_EQ(rig.rec.count("Move"), 2) << move;
    }
}

TEST(Dispatcher, FilterRateKeepsTwoOfEveryThreeTipReports) {
    for (const auto& [rate, expected] : {std::pair{1, 4}, std::pair{0, 6}}) {
        Rig rig;
        rig.pub.settings().filterRate = rate;
        ASSERT_EQ(rig.connect(3, EM), 0);
        for (int i = 0; i < 6; ++i) {
            rig.report(3, 1, 1, 20000 + 30 * i, 20000);
            rig.advance(5);
        }
        EXPECT_EQ(rig.rec.count("Down") + rig.rec.count("Move"), expected) << rate;
    }
}

TEST(Dispatcher, DataJumpsAreDroppedAndTheStrokeGoesOn) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    rig.report(3, 1, 1, 20000, 20000);
    rig.advance(5);
    rig.report(3, 1, 1, 20100, 20000);
    rig.advance(5);
    rig.report(3, 1, 1, 28000, 20000); // 7900 units away
    rig.advance(5);
    rig.report(3, 1, 1, 20200, 20000);
    EXPECT_EQ(rig.rec.count("Down"), 1);
    const auto moves = rig.rec.with("Move");
    ASSERT_EQ(moves.size(), 2u);
    for (const auto& m : moves) {
        int c = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(m.c_str(), "Move %d %d %d", &c, &x, &y), 3);
        EXPECT_LT(x, 21000) << m; // never the jumped point near 28000
    }
}

TEST(Dispatcher, ARoverGestureToTheLeftPressesPageDown) {
    Rig rig;
    ASSERT_EQ(rig.connect(4, IR), 0);
    for (int i = 0; i <= 10; ++i) {
        rig.report(4, 3, 8, 40000 - 300 * i, 30000);
        rig.advance(10);
    }
    EXPECT_EQ(rig.pub.appState(), 8);
    rig.pub.PenLeftBoard(4, 0, 0, 0);
    EXPECT_EQ(rig.rec.with("Shortcut"), std::vector<std::string>{"Shortcut 4 1"});
    EXPECT_EQ(rig.pub.appState(), 3);
    EXPECT_EQ(rig.rec.count("Down"), 0);
}

TEST(Dispatcher, ARoverGestureUpAndDownScrollsOnceWithoutAKey) {
    Rig rig;
    ASSERT_EQ(rig.connect(4, IR), 0);
    for (int i = 0; i <= 10; ++i) {
        rig.report(4, 1, 8, 30000, 40000 - 300 * i);
        rig.advance(10);
    }
    rig.pub.PenLeftBoard(4, 0, 0, 0);
    EXPECT_EQ(rig.rec.with("Wheel"), std::vector<std::string>{"Wheel 1"});
    EXPECT_EQ(rig.rec.count("Shortcut"), 0);
}

TEST(Dispatcher, FiveSideButtonReportsQuitTheCalibrationFourDoNot) {
    for (const int n : {4, 5}) {
        Rig rig;
        ASSERT_EQ(rig.connect(3, EM), 0);
        ASSERT_EQ(rig.pub.StartCalibrate(3), 0);
        rig.report(3, 1, 1, 2048, 2048);
        for (int i = 0; i < n; ++i)
            rig.report(3, 1, 4, 2048, 2048);
        EXPECT_EQ(rig.rec.count("QuitCalibrate 3"), n == 5 ? 1 : 0) << n;
        EXPECT_EQ(rig.rec.with("CalPoint"), std::vector<std::string>{"CalPoint 1 2048 2048"});
        EXPECT_EQ(rig.rec.count("Down"), 0);
    }
}

TEST(Dispatcher, BadReportsChangeNothing) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    rig.rec.clear();
    rig.report(99, 1, 1, 20000, 20000); // unknown board
    rig.report(3, 0, 1, 20000, 20000);  // pen id 0
    rig.report(3, 10, 1, 20000, 20000); // pen id out of range
    rig.report(3, 1, 2, 20000, 20000);  // unknown report type
    rig.report(3, 1, 1, 70000, 20000);  // beyond the board range
    rig.report(3, 1, 1, 20000, -5);
    rig.pub.PenLeftBoard(99, 0, 0, 0);
    EXPECT_TRUE(rig.rec.log.empty());
    EXPECT_EQ(rig.pub.workPenID(), 0);
}

TEST(Dispatcher, AnUncalibratedBoardDrivesNothing) {
    Rig rig;
    ASSERT_EQ(rig.pub.BoardConnected(board(3, EM), HOTKEYINFO{}, FREQINFO{}), 0);
    rig.report(3, 1, 1, 20000, 20000);
    EXPECT_EQ(rig.rec.count("Down"), 0);
}

TEST(Dispatcher, PressAndHoldGivesARightClickAndATapStaysALeftClick) {
    {
        Rig rig;
        ASSERT_EQ(rig.connect(4, IR), 0);
        for (int t = 0; t <= 700; t += 10) {
            rig.report(4, 1, 1, 30000, 30000);
            rig.advance(10);
        }
        rig.pub.PenLeftBoard(4, 0, 0, 0);
        EXPECT_EQ(rig.rec.count("Right"), 1);
        EXPECT_EQ(rig.rec.count("Down"), 0);
    }
    {
        Rig rig;
        ASSERT_EQ(rig.connect(4, IR), 0);
        for (int t = 0; t < 100; t += 10) {
            rig.report(4, 1, 1, 30000, 30000);
            rig.advance(10);
        }
        rig.pub.PenLeftBoard(4, 0, 0, 0);
        EXPECT_EQ(rig.rec.count("Right"), 0);
        EXPECT_EQ(rig.rec.count("Down"), 1);
        EXPECT_EQ(rig.rec.count("Up"), 1);
    }
}

TEST(Dispatcher, ASecondPenGoesToTheApplication) {
    Rig rig;
    rig.pub.settings().rover = 0; // no close-pen test holding the first points back
    rig.pub.settings().pressHoldRight = 0;
    ASSERT_EQ(rig.connect(4, IR), 0);
    rig.report(4, 1, 1, 20000, 20000);
    rig.report(4, 2, 1, 40000, 40000);
    rig.report(4, 1, 1, 20050, 20000);
    rig.report(4, 2, 1, 40050, 40000);
    EXPECT_EQ(rig.rec.count("Down"), 1);
    EXPECT_EQ(rig.rec.count("PenSignal 4 2 1"), 2);
    rig.pub.PenLeftBoard(4, 0, 0, 0);
    EXPECT_EQ(rig.rec.count("PenSignal 4 2 3"), 1);
    EXPECT_EQ(rig.pub.workPenID(), 0);
}

TEST(Dispatcher, ASecondBoardsStrokeEndsOnTheApplicationWhenTheWorkingBoardIsLostMeanwhile) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    ASSERT_EQ(rig.connect(4, EM), 0);
    rig.report(3, 1, 1, 20000, 20000); // board 3's pen is the working pen
    rig.report(4, 1, 1, 40000, 40000); // board 4 draws as a second pen
    rig.advance(5);
    EXPECT_EQ(rig.rec.count("Down"), 1);
    EXPECT_EQ(rig.rec.count("PenSignal 4 1 1"), 1);
    rig.pub.BoardDisconnected(3); // unplugged while board 4 draws on
    EXPECT_EQ(rig.rec.count("Up"), 1);
    // The rest of board 4's stroke stays on the application's contact, and
    // its lift ends that contact.
    rig.report(4, 1, 1, 40050, 40000);
    rig.advance(5);
    rig.report(4, 1, 1, 40100, 40000);
    EXPECT_EQ(rig.rec.count("Down"), 1) << "the stroke changed its road half way";
    EXPECT_EQ(rig.rec.count("PenSignal 4 1 1"), 3);
    rig.pub.PenLeftBoard(4, 0, 0, 0);
    EXPECT_EQ(rig.rec.count("PenSignal 4 1 3"), 1) << "the second pen's contact was never lifted";
    // Its next stroke is the working pen's.
    rig.advance(100);
    rig.report(4, 1, 1, 30000, 30000);
    EXPECT_EQ(rig.rec.count("Down"), 2);
    EXPECT_EQ(rig.rec.count("PenSignal 4 1 1"), 3);
}

TEST(Dispatcher, TestModeSendsPointsToTheTestPageAndInjectsNothing) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    rig.pub.StartTestMode(3);
    rig.report(3, 1, 1, 16384, 16384);
    const auto pts = rig.rec.with("TestPoint");
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], "TestPoint 3 1 1 1 16384 16384 480 270 1");
    EXPECT_EQ(rig.rec.count("Down"), 0);
    rig.pub.EndTestMode();
    rig.report(3, 1, 1, 16384, 16384);
    EXPECT_EQ(rig.rec.count("Down"), 1);
}

TEST(Dispatcher, LinearTestSendsTheBoardPoints) {
    Rig rig;
    ASSERT_EQ(rig.connect(3, EM), 0);
    ASSERT_EQ(rig.pub.StartLinearTest(3), 0);
    EXPECT_EQ(rig.pub.StartLinearTest(42), 1);
    rig.report(3, 1, 1, 123, 456);
    EXPECT_EQ(rig.rec.with("Origin"), std::vector<std::string>{"Origin 1 123 456"});
}

TEST(Dispatcher, CompositeBoardGivesThePenToIrAfterFiveTipsAndTakesItBackForEm) {
    Rig rig;
    ASSERT_EQ(rig.connect(6, 7), 0);
    for (int i = 0; i < 5; ++i)
        rig.report(6, 1, 1, 30000 + 10 * i, 30000, 0, 0);
    EXPECT_EQ(rig.rec.with("Status"), std::vector<std::string>{"Status 16 2"});
    rig.report(6, 1, 1, 10000, 10000, 0, 1); // the EM pen arrives
    EXPECT_EQ(rig.rec.with("Status"), (std::vector<std::string>{"Status 16 2", "Status 17 1"}));
    rig.report(6, 1, 1, 30100, 30000, 0, 0); // IR while EM owns is dropped
    EXPECT_EQ(rig.rec.count("Status"), 2);
}

TEST(Dispatcher, TouchInputOffIsSwitchedOnByRestingOnAHotkey) {
    Rig rig;
    POINT p[KP_CAL_POINTS];
    gridPoints(p);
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
    ASSERT_EQ(rig.pub.BoardConnected(board(4, EM), hot, FREQINFO{}), 0);
    rig.pub.setEnableTouch(0);
    for (int t = 0; t <= 3100; t += 100) {
        rig.report(4, 1, 1, 1000, 32000);
        rig.advance(100);
    }
    EXPECT_EQ(rig.rec.count("Key"), 0);
    rig.pub.PenLeftBoard(4, 0, 0, 0);
    EXPECT_EQ(rig.pub.enableTouch(), 1);
    EXPECT_EQ(rig.rec.count("RefreshMenu"), 1);
}

TEST(Dispatcher, StaleSecondPensAreEndedAfterTheirTimeout) {
    Rig rig;
    rig.pub.settings().rover = 0; // no close-pen test holding the first points back
    rig.pub.settings().pressHoldRight = 0;
    ASSERT_EQ(rig.connect(4, IR), 0);
    rig.report(4, 1, 1, 20000, 20000);
    rig.report(4, 2, 1, 40000, 40000);
    rig.advance(200);
    rig.report(4, 1, 1, 20010, 20000);
    EXPECT_EQ(rig.rec.count("PenSignal 4 2 3"), 1);
}

TEST(Dispatcher, ThreePensCloseTogetherBecomeARoverAndFarApartStayPens) {
    {
        Rig rig;
        ASSERT_EQ(rig.connect(4, IR), 0);
        for (int r = 0; r < 40; ++r) {
            rig.report(4, 1, 1, 30000 - 100 * r, 30000);
            rig.report(4, 2, 1, 31000 - 100 * r, 30500);
            rig.report(4, 3, 1, 30500 - 100 * r, 31500);
            rig.advance(5);
        }
        EXPECT_EQ(rig.pub.appState(), 8);
        rig.pub.PenLeftBoard(4, 0, 0, 0);
        EXPECT_EQ(rig.rec.count("Down"), 0);
        EXPECT_EQ(rig.rec.count("PenSignal"), 0);
        EXPECT_EQ(rig.rec.with("Shortcut"), std::vector<std::string>{"Shortcut 4 1"});
    }
    {
        Rig rig;
        rig.pub.settings().pressHoldRight = 0;
        ASSERT_EQ(rig.connect(4, IR), 0);
        for (int r = 0; r < 10; ++r) {
            rig.report(4, 1, 1, 10000 + 50 * r, 10000);
            rig.report(4, 2, 1, 30000 + 50 * r, 30000);
            rig.report(4, 3, 1, 50000 + 50 * r, 50000);
            rig.advance(5);
        }
        EXPECT_EQ(rig.pub.appState(), 3);
        EXPECT_EQ(rig.rec.count("Down"), 1);
        // The two held points of each second pen are replayed, then the rest follows.
        EXPECT_EQ(rig.rec.count("PenSignal 4 2 1"), 10);
        EXPECT_EQ(rig.rec.count("PenSignal 4 3 1"), 10);
    }
}

TEST(Dispatcher, AnArBoardTurnsSmallContactsIntoARoverAfterFourReports) {
    for (const auto& [size, downs] : {std::pair{10, 0}, std::pair{200, 1}}) {
        Rig rig;
        rig.pub.settings().threshold = 100;
        rig.pub.settings().pressHoldRight = 0;
        ASSERT_EQ(rig.connect(4, 2), 0);
        for (int i = 0; i < 8; ++i) {
            rig.report(4, 1, 1, 30000 - 400 * i, 30000, size);
            rig.advance(5);
        }
        EXPECT_EQ(rig.rec.count("Down"), downs) << size;
        EXPECT_EQ(rig.pub.appState(), downs ? 3 : 8) << size;
    }
}

} // namespace
