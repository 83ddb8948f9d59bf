// The line-drawing test: the conversion of raw points as a table, the
// picture's file name, the sliders, clear and save, and the page end to end
// with a simulated EM board on a pseudo-terminal through the real pen layer:
// the pen's reports become red pixels and move no pointer; Escape gives the
// board back to pen input.
#include "BoardSims.h"
#include "support/KpTestApp.h"

#include "service/device/EMCOM.h"
#include "service/diagnostics/linetest/LinearTest.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/PubConfig.h"
#include "service/pen/PubInterfaces.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSlider>

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Checks the condition before the clock, so one that already holds returns true without running
// any events. Otherwise it keeps handling this thread's Qt events, which is how signals queued
// from other threads arrive, and gives up with false once more than `ms` milliseconds have passed.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Only the order of the coordinates matters: point 8 lies left of point 0 (1000 against 30000)
// when x is reversed, and point 2 has the smaller y when y is reversed. The other points stay
// zero.
CALIBRATEINFO calibration(bool xReversed, bool yReversed) {
    CALIBRATEINFO c{};
    c.points[0] = POINT{30000, 30000};
    c.points[8] = POINT{xReversed ? 1000 : 60000, 30000};
    c.points[2] = POINT{30000, yReversed ? 1000 : 60000};
    return c;
}

// Counts exact, fully opaque red only; a blended or antialiased pixel would not count.
int redPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    return n;
}

} // namespace

// With a flag set, the result is raw * size / spread; without it, that value is taken from the
// size. For 5000 of 20000 with the x flag alone, x is 5000 * 1000 / 20000 = 250 and y is 500 - 125
// = 375. Points outside the picture are still converted, not clamped.
TEST(LinearTestConversion, RawPointsOnThePicture) {
    const int W = 1000, H = 500, SW = 20000, SH = 20000;
    struct Case {
        const char* name;
        double x, y;
        bool xr, yr;
        QPoint want;
    } cases[] = {
        {"both flags, the far corner", 20000, 20000, true, true, {1000, 500}},
        {"both flags, the origin", 0, 0, true, true, {0, 0}},
        {"no flag: the origin maps to the far corner", 0, 0, false, false, {1000, 500}},
        {"x flag alone", 5000, 5000, true, false, {250, 375}},
        {"y flag alone", 5000, 5000, false, true, {750, 125}},
        {"truncated toward zero", 19999, 1, true, true, {999, 0}},
        {"beyond the range lies outside", 30000, 0, true, true, {1500, 0}},
        {"a raw point of -2^31", -2147483648.0, 0, true, true, {-107374182, 0}},
    };
    for (const auto& c : cases) {
        QPoint p;
        ASSERT_TRUE(linetest::CoordConversion(c.x, c.y, W, H, SW, SH, c.xr, c.yr, &p)) << c.name;
        EXPECT_EQ(p, c.want) << c.name;
    }
    QPoint p;
    // A spread of zero or less is refused, since the conversion divides by it.
    EXPECT_FALSE(linetest::CoordConversion(1, 1, W, H, 0, SH, true, true, &p));
    EXPECT_FALSE(linetest::CoordConversion(1, 1, W, H, SW, -5, true, true, &p));
    EXPECT_TRUE(linetest::XReversed(calibration(true, false)));
    EXPECT_FALSE(linetest::YReversed(calibration(true, false)));
}

TEST(LinearTestConversion, ThePicturesNameFromTitleBoardAndClock) {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 25, 1));
    EXPECT_EQ(linetest::PictureFileName("<570>", "<type>", when), "<570>_<type>2024-03-05_142501.png");
    // Slashes and backslashes come out as underscores, each double dot as one dot, and the newline
    // is gone, so neither part can lead the name into another folder.
    EXPECT_EQ(linetest::PictureFileName("a/b", "..\\..\\x\n", when), "a_b_._._x2024-03-05_142501.png");
    const struct {
        int type, id;
    } names[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 460}, {6, 460}, {7, 475}, {8, 531}, {9, 532}, {42, 460}};
    // Types 4, 6 and 42 share the text id 460.
    for (const auto& n : names) EXPECT_EQ(linetest::BoardTypeNameId(n.type), n.id) << n.type;
}

// Pages built here get hooks that record the com numbers in `started` and `ended` instead of
// reaching a board, and a fixed clock that makes the saved picture's name predictable.
class LinearTestPage : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        g_nMainScreenX = 1000, g_nMainScreenY = 700; // a picture of 1000 x 500
        g_nPageOpen = 0;
        pictures = root.file("Pictures");
        QFile::copy(QCoreApplication::applicationDirPath() + "/Config/lang.dat", appDir + "/Config/lang.dat");
    }
    void TearDown() override {
        // Cleared here too, so a test that ends early with a page open doesn't make the next
        // page's Enter fail.
        g_nPageOpen = 0;
        DeviceFixture::TearDown();
    }
    // The hooks capture the fixture, so a page must not outlive it. `pictures` is read at each
    // call, which lets a test change the folder after the page is built.
    LinearTestHooks hooks() {
        LinearTestHooks h;
        h.start = [this](int comNo) {
            started.push_back(comNo);
            return 0;
        };
        h.end = [this](int comNo) { ended.push_back(comNo); };
        h.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 25, 1)); };
        h.pictureFolder = [this] { return pictures; };
        return h;
    }
    std::vector<int> started, ended;
    QString pictures;
};

TEST_F(LinearTestPage, SlidersChangeOnlyLaterPointsAndClearThenSaveWritesAGreyPicture) {
    CONNECTINFO board{};
    board.comNo = 4;
    board.boardType = 1;
    LinearTest page(board, calibration(true, true), hooks());
    ASSERT_EQ(page.imgSize(), QSize(1000, 500));
    EXPECT_EQ(gui_WidgetType, 5);
    // The spread starts at 20000 both ways, so 10000 lands halfway, at (500, 250).
    page.DrawOriginPoint(1, 10000, 10000);
    EXPECT_EQ(page.image().pixel(500, 250), qRgb(255, 0, 0));
    page.DrawOriginPoint(1, 30000, 100); // outside: no pixel
    page.DrawOriginPoint(1, 20000, 20000); // (W, H): just outside
    EXPECT_EQ(redPixels(page.image()), 1);
    // Only the width spread changes: x becomes 10000 * 1000 / 40000 = 250, while y stays at 250.
    page.findChild<QSlider*>("widthSlider")->setValue(40000);
    page.DrawOriginPoint(1, 10000, 10000);
    EXPECT_EQ(page.image().pixel(250, 250), qRgb(255, 0, 0)) << "half the spread for later points";
    EXPECT_EQ(page.image().pixel(500, 250), qRgb(255, 0, 0)) << "the earlier point stays";
    page.DealWithClear();
    EXPECT_EQ(redPixels(page.image()), 0);
    ASSERT_EQ(page.DealWithSave(), 0);
    EXPECT_EQ(page.lastSaved(), pictures + "/" + ShellText(570) + "_" + ShellText(3) + "2024-03-05_142501.png");
    const QImage back(page.lastSaved());
    ASSERT_EQ(back.size(), QSize(1000, 500));
    EXPECT_EQ(back.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(back.pixel(999, 499), qRgb(192, 192, 192));
    // A folder that cannot be written: -1, the picture kept.
    pictures = "/proc/no-pictures-here";
    EXPECT_EQ(page.DealWithSave(), -1);
}

TEST_F(LinearTestPage, OnlyOnePageAtATimeAndEscapeEndsTheLinearTestState) {
    CONNECTINFO board{};
    board.comNo = 9;
    g_nPageOpen = 1;
    {
        LinearTest busy(board, calibration(false, false), hooks());
        EXPECT_FALSE(busy.Enter());
        EXPECT_TRUE(started.empty()) << "another page is open: the board stays as it is";
    }
    g_nPageOpen = 0;
    LinearTest page(board, calibration(false, false), hooks());
    ASSERT_TRUE(page.Enter());
    EXPECT_EQ(started, std::vector<int>{9});
    EXPECT_EQ(g_nPageOpen, 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the results can be checked at once without
    // pumping events.
    QCoreApplication::sendEvent(&page, &esc);
    EXPECT_EQ(ended, std::vector<int>{9});
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(gui_WidgetType, -1);
}

// Mouse input the pen layer made, counted.
class CountingInjection final : public IPubInjection {
public:
    void SimulateMouseDown(int, int, int, int) override { ++moves; }
    void SimulateMouseUp(int, int, int, int) override { ++moves; }
    void SimulateMouseMove(int, int, int) override { ++moves; }
    void SimulateMouseDClick(int, int, int, int) override {}
    void SimulateMouseRight(int, int, int, int) override {}
    void SimulateMouseWheel(int) override {}
    void SimulateShortcutKey(int, int) override {}
    std::atomic<int> moves{0};
};

TEST_F(LinearTestPage, ASimulatedBoardsPenBecomesRedPixelsAndMovesNoPointer) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    CountingInjection injected;
    PUBComClass bridge;
    PubEventSignals events(&bridge);
    PubConfigCalibrations store;
    kp::win::ManualClock penClock{1000ull * 1000000ull};
    kp::win::FixedScreenInfo screens{{{QRect(0, 0, 1000, 700), true}}};
    PubDeps deps;
    deps.injection = &injected;
    deps.events = &events;
    deps.calibrations = &store;
    deps.clock = &penClock;
    deps.screens = &screens;
    deps.sleeps = false;
    // `pub` keeps pointers to the objects named in `deps`. They are declared before it and so are
    // destroyed after it.
    Pub pub(deps);
    pub.FreshScreenInfo();
    pub.PubInit();
    kp::device::setBoardHost(&pub);
    SimulatedEMBoard board(pty, {}, &clock);
    board.start();
    ASSERT_EQ(EMCOM_Scan(2, pty.path(), CONNECT_SERIAL, 0), 0);
    const int comNo = 3;
    const int seq = pub.GetSeq(comNo);
    ASSERT_GE(seq, 0);
    CONNECTINFO* slot = pub.SlotConnectInfo(seq);
    ASSERT_TRUE(pumpUntil([&] { return kp::device::runState(slot) == 2; }));
    clock.setScale(1);

    LinearTestHooks h = hooks();
    h.start = [&](int c) { return pub.StartLinearTest(c); };
    h.end = [&](int c) { pub.EndLinearTest(c); };
    LinearTest page(*slot, calibration(true, true), h);
    // If the signal comes from a thread other than the page's, Qt queues the call, and the pixel
    // appears only once events are pumped.
    QObject::connect(&bridge, &PUBComClass::GetOriginData, &page, &LinearTest::DrawOriginPoint);
    ASSERT_TRUE(page.Enter());
    EXPECT_EQ(pub.pool().GetComStatus(seq), COMSTATUS_LINEARTEST);
    // With a spread of 65535, the stroke's x runs from 8000 to 55500, which is pixel 122 to 846,
    // with y at 250, so every point falls inside the picture.
    page.SetScreenWidthLineEditValue(65535);
    page.SetScreenHeightLineEditValue(65535);
    const int before = injected.moves;
    // A straight stroke along the middle of the board.
    for (int i = 0; i < 20; ++i) {
        // The count is taken before sending, so a report handled at once is not missed. Steps of
        // 2500 are about 38 pixels apart, so each drawn report gives its own red pixel; the check
        // below asks for 15 of the 20.
        const uint64_t handled = pub.handledReports();
        board.send(penFrame(0x11, 8000 + i * 2500, 32768, 21000));
        pumpUntil([&] { return pub.handledReports() > handled; }, 500);
    }
    ASSERT_TRUE(pumpUntil([&] { return redPixels(page.image()) >= 15; }, 5000)) << redPixels(page.image());
    QPoint first;
    ASSERT_EQ(page.CoordConversion(8000, 32768, &first), 0);
    EXPECT_EQ(page.image().pixel(first), qRgb(255, 0, 0));
    EXPECT_EQ(injected.moves, before) << "no pointer moved while the page is open";
    page.grab().save(kptest::testOutputFile(QStringLiteral("line-drawing-test.png")));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&page, &esc);
    EXPECT_EQ(pub.pool().GetComStatus(seq), COMSTATUS_NORMAL);

    // The thread id is read before the stop request, so the join doesn't depend on what the ending
    // thread leaves in the slot.
    const VOS_THREADID id = VOS_THREADID(std::atomic_ref<uint64_t>(slot->hThread).load());
    kp::device::setRunState(slot, 1);
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    board.stop();
    // `pub` is about to be destroyed, so the fixture's host takes its place first.
    kp::device::setBoardHost(&host);
}
