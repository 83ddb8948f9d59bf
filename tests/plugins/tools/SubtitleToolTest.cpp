// The scrolling subtitle on the offscreen platform over a fixed 1920 x 1080
// screen: where the strip and its text stand, the run of ticks until the text
// starts again, the click that hides it and stops the timer, resuming from
// where it stopped, and one timer however often it is shown.
#include "plugins/tools/panels/KpToolsSubtitle.h"

#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

using namespace kp::gizmark;

namespace {

// The fixture puts a fixed 1920 x 1080 screen behind every test, and open() builds a tool on it.
// The tests call step() by hand in place of timer ticks, so each position can be worked out
// exactly: 7 pixels to the left per step.
class Subtitle : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true, QRect(0, 0, 1920, 1040)}});
        kp::win::setScreenInfo(&screens);
    }
    // The setter was given the address of a fixture member, so the pointer is cleared before that
    // member is destroyed.
    void TearDown() override { kp::win::setScreenInfo(nullptr); }
    // The range goes in before CreateTool, because the tests expect the new strip to stand on it
    // already.
    kp::ComPtr<CKpToolsSubtitle> open(QRect range = QRect(0, 0, 1920, 1080)) {
        kp::ComPtr<CKpToolsSubtitle> tool = CKpToolsSubtitle::create();
        tool->SetResetRange(range.x(), range.y(), range.width(), range.height());
        LONG* none = nullptr;
        EXPECT_EQ(tool->CreateTool(0, 5, &none), S_OK);
        return tool;
    }
    kp::win::FixedScreenInfo screens;
};

} // namespace

TEST_F(Subtitle, TheStripAndItsTextRunAcrossAndStartAgain) {
    kp::ComPtr<CKpToolsSubtitle> before = CKpToolsSubtitle::create();
    EXPECT_EQ(before->ShowTool(1), E_FAIL);
    EXPECT_FALSE(before->scrolling()) << "no timer without a window";

    kp::ComPtr<CKpToolsSubtitle> tool = open();
    QWidget* strip = tool->toolWindow();
    ASSERT_TRUE(strip);
    // The strip takes the middle two thirds of the range: 1920 / 6 = 320 from the left and 1280
    // wide, 40 below the top.
    EXPECT_EQ(strip->geometry(), QRect(320, 40, 1280, 26));
    ASSERT_TRUE(tool->label());
    EXPECT_EQ(tool->label()->text(), QStringLiteral(u"北京欢迎您！"));
    EXPECT_TRUE(tool->label()->font().bold());
    EXPECT_EQ(tool->label()->font().pixelSize(), 20);
    // x equals the strip's width, so the text waits just outside the right edge.
    EXPECT_EQ(tool->label()->geometry(), QRect(1280, 0, 180, 20));
    EXPECT_EQ(strip->grab().toImage().pixel(5, 5), 0xFFFFFFFF) << "white";

    // 209 steps move the text 1463 pixels, to -183. It is 180 wide, so its right edge is at -3;
    // one step earlier, at -176, 4 pixels still showed.
    for (int i = 0; i < 209; ++i) tool->step();
    EXPECT_EQ(tool->run().position(), 1280 - 209 * 7);
    EXPECT_EQ(tool->label()->x(), 1280 - 209 * 7) << "off the strip on the left";
    // This tick only resets the run. The label keeps its old place until the tick after, so the
    // two differ for one step.
    tool->step();
    EXPECT_EQ(tool->run().position(), 1280) << "starts again";
    EXPECT_EQ(tool->label()->x(), 1280 - 209 * 7) << "moved on the next tick";
    tool->step();
    EXPECT_EQ(tool->label()->geometry(), QRect(1273, 3, 180, 20));
}

TEST_F(Subtitle, AClickHidesItAndStopsTheTimerAndShowingResumes) {
    kp::ComPtr<CKpToolsSubtitle> tool = open();
    EXPECT_EQ(tool->ShowTool(1), S_OK);
    EXPECT_EQ(tool->ShowTool(1), S_OK);
    EXPECT_TRUE(tool->scrolling());
    EXPECT_EQ(tool->timerStarts(), 1) << "one timer";
    for (int i = 0; i < 10; ++i) tool->step();
    QWidget* strip = tool->toolWindow();
    // The two positions agree: the strip stands at (320, 40), so (600, 10) inside it is (920, 50)
    // on the screen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 10), QPointF(920, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &press);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(tool->scrolling());
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    EXPECT_EQ(tool->ShowTool(1), S_FALSE) << "hidden by the click";
    EXPECT_EQ(tool->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(tool->scrolling());
    // The click ended the first timer, so showing again has to start a second one.
    EXPECT_EQ(tool->timerStarts(), 2);
    EXPECT_EQ(tool->run().position(), 1280 - 70) << "from where it stopped";
    // ShowTool(0) hides the strip and keeps the timer.
    tool->ShowTool(0);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(tool->scrolling());
}

TEST_F(Subtitle, ARangeAwayFromTheOriginKeepsTheStripOnIt) {
    kp::ComPtr<CKpToolsSubtitle> tool = open(QRect(1920, 100, 1200, 800));
    EXPECT_EQ(tool->toolWindow()->geometry(), QRect(1920 + 200, 140, 800, 26));
    // The restart position is in the strip's own coordinates: its width 1200 * 2 / 3 = 800,
    // without the range's left edge of 1920.
    EXPECT_EQ(tool->run().restart(), 800);
}
