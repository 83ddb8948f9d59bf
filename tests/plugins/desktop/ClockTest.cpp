// The desktop clock: its timing on a clock the test moves, the custom
// countdown's bounds, and the window's menu commands, sizes, faces, mouse
// and sounds on offscreen widgets.
#include "plugins/desktop/clock/KpClockTexts.h"
#include "plugins/desktop/clock/KpClockTimer.h"
#include "plugins/desktop/clock/KpClockWindow.h"
#include "plugins/desktop/clock/KpCountdownDialog.h"
#include "plugins/desktop/clock/KpEdgeAutoHide.h"
#include "plugins/desktop/clock/KpToolsMiniClock.h"

#include "platform/win/KpClock.h"
#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/Waits.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace kp::tramble;

namespace {

// The timer under test reads the installed clock, so time passes only when a test calls seconds(),
// and no test has to wait. The clock is declared before the ScopedClock that refers to it, and so
// outlives it.
class ClockTiming : public ::testing::Test {
protected:
    kp::win::ManualClock clock{1'000'000'000ull};
    kp::win::ScopedClock scoped{clock};
    void seconds(double s) { clock.advanceNanoseconds(uint64_t(s * 1e9)); }
};

} // namespace

// Update() reports what happened since the last call: the seconds ticked and whether the end was
// reached. The test also covers a pause in the middle.
TEST_F(ClockTiming, ACountdownTicksEachSecondAndRingsOnceAtZero) {
    KpClockTimer t;
    t.SetTimerTimeSeconds(3);
    EXPECT_EQ(t.ShownSeconds(), 3);
    t.SetTimerStart(true);
    seconds(1.2);
    EXPECT_EQ(t.Update().ticks, 1);
    // After 1.2 of 3 seconds 1.8 are left, shown as 2: a countdown rounds up, so 0 appears only
    // when it has really ended.
    EXPECT_EQ(t.ShownSeconds(), 2);
    t.SetTimerStart(false); // paused: time does not count
    seconds(10);
    EXPECT_EQ(t.Update().ticks, 0);
    EXPECT_EQ(t.ShownSeconds(), 2);
    t.SetTimerStart(true);
    seconds(5);
    const KpClockTimer::Poll end = t.Update();
    EXPECT_TRUE(end.ring);
    // Only 1.8 seconds were left although 5 have passed, so the ticks are the two from 2 down to
    // 0, not five.
    EXPECT_EQ(end.ticks, 2);
    EXPECT_EQ(t.ShownSeconds(), 0);
    // Reaching zero stops the timer by itself, which is why the later Update() has nothing left to
    // ring for.
    EXPECT_FALSE(t.GetTimerStart());
    seconds(5);
    EXPECT_FALSE(t.Update().ring) << "rang twice";
}

// Without a set time the timer counts up, and it rounds down: 65.5 seconds show as 65. It has no
// end, so it does not ring.
TEST_F(ClockTiming, AStopwatchCountsUpAndTheClockModeDoesNotRun) {
    KpClockTimer t;
    t.SetTimerStart(true);
    seconds(65.5);
    EXPECT_EQ(t.ShownSeconds(), 65);
    EXPECT_FALSE(t.Update().ring);
    t.ResetTimer();
    EXPECT_EQ(t.ShownSeconds(), 0);
    t.EnableTimer(false);
    t.SetTimerStart(true);
    // With the timer disabled, which is the clock mode, a start request is ignored rather than
    // remembered.
    EXPECT_FALSE(t.GetTimerStart());
    // A set time beyond a day is held at a day.
    t.EnableTimer(true);
    t.SetTimerTimeSeconds(10'000'000);
    EXPECT_EQ(t.TimerTimeSeconds(), kMaxCountdownSeconds);
}

TEST(ClockCountdown, TheTotalIsTakenOnlyWithinADay) {
    // The limit applies to the total, not to each field: 0, -5 and 400 give -300 + 400 = 100 and
    // are taken, while 24:0:1 is one second too long. The largest 64-bit value can be read as a
    // number, but multiplied by 3600 it would overflow, so it must be refused before that. Spaces
    // around a number are allowed, an empty field is not.
    const struct {
        const char *h, *m, *s;
        std::optional<int64_t> total;
    } cases[] = {
        {"24", "0", "0", 86400},       {"24", "0", "1", std::nullopt},       {"0", "0", "-1", std::nullopt},
        {"1", "30", "15", 5415},       {"0", "-5", "400", 100},              {"abc", "0", "0", std::nullopt},
        {"99999999999", "0", "0", std::nullopt}, {"9223372036854775807", "0", "0", std::nullopt},
        {"0", "0", "99999999999999999999", std::nullopt}, {" 2 ", "0", "0", 7200}, {"", "0", "0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownTotal(QString::fromLatin1(c.h), QString::fromLatin1(c.m), QString::fromLatin1(c.s)), c.total)
            << c.h << ":" << c.m << ":" << c.s;
}

TEST(ClockCountdown, OkOutsideTheDayShowsTheMessageAndKeepsTheDialog) {
    kptest::ensureWidgetApp();
    // Static because the lambda below has no captures and can reach it only that way. It is
    // cleared first, since it would keep its content if the test were run again in the same
    // process.
    static QStringList said;
    said.clear();
    // The hook belongs to the class, so the former one is kept and put back at the end; otherwise
    // later dialogs would report into this test's list.
    auto* previous = CCustomCountdownDlg::refusal;
    CCustomCountdownDlg::refusal = [](QWidget*, const QString& text) { said << text; };
    CCustomCountdownDlg dialog;
    // Field 0 holds the hours and field 2 the seconds. The minutes stay as the dialog sets them,
    // and the accepted total of 86400 shows that they count as 0.
    dialog.field(0)->setText(u"24"_qs);
    dialog.field(2)->setText(u"1"_qs);
    dialog.accept();
    EXPECT_EQ(said, QStringList{u"The countdown time within 24 hours ."_qs});
    EXPECT_FALSE(dialog.total());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.field(2)->setText(u"0"_qs);
    dialog.accept();
    EXPECT_EQ(dialog.total(), 86400);
    EXPECT_TRUE(dialog.group()->title().startsWith(u"CurrentTime["_qs));
    CCustomCountdownDlg::refusal = previous;
}

namespace {

// Each test gets a clock window on a single fixed screen of 1920 x 1080, so the expected positions
// do not depend on the machine.
class ClockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1920, 1080), true}});
        kp::win::setScreenInfo(&screens);
        window = std::make_unique<CKpClockWindow>();
        // At its first size of 360 x 360 the window is far from all four edges here, so hiding at
        // the edge does not interfere.
        window->move(600, 300);
        window->show();
    }
    void TearDown() override {
        // The window is destroyed while the screen information is still installed; the pointer is
        // cleared next, before the member it refers to goes.
        window.reset();
        kp::win::setScreenInfo(nullptr);
    }
    kp::win::FixedScreenInfo screens;
    std::unique_ptr<CKpClockWindow> window;
};

} // namespace

TEST_F(ClockWindow, StartsAsAnAnalogTimerAtTenPerCent) {
    EXPECT_EQ(window->size(), 2);
    EXPECT_EQ(window->display(), CKpClockWindow::AnalogDisplay);
    EXPECT_EQ(window->mode(), CKpClockWindow::TimerModeOn);
    EXPECT_EQ(window->alpha(), 230);
    EXPECT_EQ(window->geometry().size(), QSize(360, 360));
    EXPECT_TRUE(window->autoHide());
    EXPECT_FALSE(window->topmost());
    EXPECT_EQ(window->shownText(), u"00:00:00"_qs);
}

// The alpha is 255 * (100 - percent) / 100 rounded up: 25 per cent gives 191.25 and so 192, and 90
// per cent gives 25.5 and so 26.
TEST_F(ClockWindow, TransparencyStepsGiveTheirAlpha) {
    const struct {
        int id, percent, alpha;
    } cases[] = {{10101, 0, 255}, {10102, 10, 230}, {10103, 25, 192}, {10104, 50, 128}, {10105, 75, 64}, {10106, 90, 26}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window->command(c.id));
        EXPECT_EQ(window->transparency(), c.percent);
        EXPECT_EQ(window->alpha(), c.alpha);
        EXPECT_NEAR(window->windowOpacity(), c.alpha / 255.0, 0.01);
        EXPECT_TRUE(window->entryChecked(c.id));
    }
    EXPECT_FALSE(window->command(10107)); // outside the table
    EXPECT_FALSE(window->command(0));
    EXPECT_FALSE(window->command(-1));
}

// The same rule is checked twice over, by entryEnabled() and by command(), which must refuse a
// greyed entry with false and leave the set time as it was.
TEST_F(ClockWindow, CountdownEntriesSetTheirMinutesAndAreGreyedWhileRunningOrInClockMode) {
    ASSERT_TRUE(window->command(10137));
    EXPECT_EQ(window->timer().TimerTimeSeconds(), 2700);
    EXPECT_EQ(window->shownText(), u"00:45:00"_qs);
    ASSERT_TRUE(window->command(10122)); // start
    EXPECT_FALSE(window->entryEnabled(32771));
    EXPECT_FALSE(window->entryEnabled(10132));
    EXPECT_FALSE(window->command(10132)) << "a greyed entry acted";
    EXPECT_EQ(window->timer().TimerTimeSeconds(), 2700);
    window->command(10122); // pause
    EXPECT_TRUE(window->entryEnabled(10132));
    // Going to the clock mode also drops the set countdown: the 2700 seconds are 0 afterwards.
    window->command(10128); // clock mode
    EXPECT_FALSE(window->entryEnabled(10138));
    EXPECT_EQ(window->timer().TimerTimeSeconds(), 0);
    EXPECT_TRUE(window->entryChecked(10128));
    // The custom countdown takes what the dialog answers, nothing on cancel.
    window->command(10127);
    // Replaces the dialog, which would otherwise wait for a user. An empty answer stands for
    // cancel and must leave the 90 seconds in place.
    window->askCountdown = [](QWidget*) { return std::optional<int64_t>(90); };
    window->command(32771);
    EXPECT_EQ(window->timer().TimerTimeSeconds(), 90);
    window->askCountdown = [](QWidget*) { return std::optional<int64_t>(); };
    window->command(32771);
    EXPECT_EQ(window->timer().TimerTimeSeconds(), 90);
}

// The size command and the face command work together: large is 720 x 720 for the analog face but
// 540 x 120 for the digital one, and switching back finds the large size again.
TEST_F(ClockWindow, SizesAndFacesGiveTheirWindows) {
    ASSERT_TRUE(window->command(32777)); // large
    EXPECT_EQ(window->size(), 3);
    EXPECT_EQ(window->geometry().size(), QSize(720, 720));
    window->command(10125); // digital
    EXPECT_EQ(window->geometry().size(), QSize(540, 120));
    EXPECT_TRUE(window->mask().isEmpty());
    window->command(10126); // analog
    EXPECT_EQ(window->geometry().size(), QSize(720, 720));
    // The analog face is cut to a circle by the widget's mask, so the centre belongs to the window
    // and a point near the corner does not. The digital face has no mask.
    const QRegion round = window->mask();
    EXPECT_TRUE(round.contains(QPoint(360, 360)));
    EXPECT_FALSE(round.contains(QPoint(5, 5))) << "the corner is not cut off";
    // Auto hide puts a grown face back inside the screen.
    EXPECT_GE(window->x(), 0);
    EXPECT_LE(window->x() + 720, 1920);
    EXPECT_LE(window->y() + 720, 1080);
    window->command(32779); // small
    EXPECT_EQ(window->geometry().size(), QSize(180, 180));
}

TEST_F(ClockWindow, AClickOpensTheMenuADragMovesAndADoubleClickSwitches) {
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // The menu does not open with the release, since the click could still become a double click.
    // The loop gives it at least a second.
    for (int i = 0; i < 200 && !window->menu(); ++i) QTest::qWait(5);
    ASSERT_NE(window->menu(), nullptr);
    EXPECT_TRUE(window->menu()->isVisible());
    window->menu()->close();
    QCoreApplication::processEvents();

    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // The event is built by hand so that it carries the left button as held down, which is what
    // makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(105, 100), window->mapToGlobal(QPointF(105, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &move);
    // The window has followed the pointer by 5 pixels, so (100, 100) inside it is now the screen
    // point that was (105, 100) before.
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // Past the double-click time: a press taken for a click would have opened the menu by now.
    kptest::letTimePass(QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(!window->menu() || !window->menu()->isVisible()) << "a 5-pixel drag opened the menu";
    EXPECT_EQ(window->pos(), start + QPoint(5, 0));

    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(window->display(), CKpClockWindow::DigitalDisplay);
}

// The test advances the clock and calls poll() itself. 1100 ms bring one tick; 2000 ms more pass
// the end at 2000 ms, and the extra poll() must not ring again.
TEST_F(ClockWindow, ACountdownReachingZeroRingsOnce) {
    kp::win::ManualClock clock(5'000'000'000ull);
    kp::win::ScopedClock scoped(clock);
    window->timer().SetTimerTimeSeconds(2);
    window->command(10122);
    clock.advanceMilliseconds(1100);
    window->poll();
    EXPECT_EQ(window->sounds().ticksPlayed(), 1);
    clock.advanceMilliseconds(2000);
    window->poll();
    window->poll();
    EXPECT_EQ(window->sounds().ringsPlayed(), 1);
    EXPECT_EQ(window->shownText(), u"00:00:00"_qs);
}

// Exit only hides the tool's clock: its countdown is cleared, while its size and transparency are
// still there when it is shown again.
TEST_F(ClockWindow, ExitHidesAndClearsAndTheToolShowsItAgainAsItWas) {
    kp::ComPtr<CKpToolsMiniClock> tool = CKpToolsMiniClock::create();
    tool->SetResetRange(0, 0, 1920, 1080);
    ASSERT_EQ(tool->CreateTool(0, 5, nullptr), S_OK);
    CKpClockWindow* clock = tool->clock();
    ASSERT_NE(clock, nullptr);
    // The reset range is the whole screen, so the 360 x 360 window is centred at (780, 360).
    EXPECT_EQ(clock->pos(), QPoint((1920 - 360) / 2, (1080 - 360) / 2));
    EXPECT_TRUE(clock->isVisible());
    clock->command(32777);
    clock->command(10104);
    clock->command(10137);
    clock->command(10139); // Exit
    EXPECT_FALSE(clock->isVisible());
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    EXPECT_EQ(clock->timer().TimerTimeSeconds(), 0);
    EXPECT_EQ(tool->ShowTool(1), S_FALSE);
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(clock->isVisible());
    EXPECT_EQ(clock->size(), 3);
    EXPECT_EQ(clock->alpha(), 128);
    // Escape is Exit too.
    QTest::keyClick(clock, Qt::Key_Escape);
    EXPECT_FALSE(clock->isVisible());
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
}

TEST_F(ClockWindow, TheSoundsAreBuiltBesideTheProgram) {
    // Written at build time into the program folder's MediaFiles.
    const QString folder = QCoreApplication::applicationDirPath() + u"/MediaFiles/"_qs;
    for (const char* name : {"Clock.wav", "Ring.wav"}) {
        QFile f(folder + QLatin1StringView(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // A WAV file starts with "RIFF", then a four-byte length, then "WAVE" at offset 8.
        const QByteArray head = f.read(46);
        EXPECT_TRUE(head.startsWith("RIFF")) << name;
        EXPECT_EQ(head.mid(8, 4), QByteArray("WAVE"));
        EXPECT_GT(f.size(), 1000);
    }
}

TEST(ClockEdgeHide, AWindowAtAnEdgeSlidesOutLeavingAStripAndComesBack) {
    // First the two calculations on plain rectangles, then a real widget that slides out and back.
    const QRect screen(0, 0, 1920, 1080);
    // A hidden window leaves 4 pixels on the screen: 4 - 180 = -176 at the left and top, 1920 - 4
    // = 1916 at the right, 1080 - 4 = 1076 at the bottom. Without an edge it keeps its place.
    const struct {
        QRect window;
        KpEdgeAutoHide::Edge edge;
        QPoint hidden;
    } cases[] = {
        {QRect(5, 300, 180, 180), KpEdgeAutoHide::Left, QPoint(-176, 300)},
        {QRect(1735, 300, 180, 180), KpEdgeAutoHide::Right, QPoint(1916, 300)},
        {QRect(600, 10, 180, 180), KpEdgeAutoHide::Top, QPoint(600, -176)},
        {QRect(600, 895, 180, 180), KpEdgeAutoHide::Bottom, QPoint(600, 1076)},
        {QRect(600, 300, 180, 180), KpEdgeAutoHide::None, QPoint(600, 300)},
        {QRect(11, 300, 180, 180), KpEdgeAutoHide::None, QPoint(11, 300)},
    };
    for (const auto& c : cases) {
        // The reach of 10 pixels is inclusive: the window at y 10 docks to the top, the one at x
        // 11 no longer docks to the left.
        const KpEdgeAutoHide::Edge edge = KpEdgeAutoHide::DockedEdge(c.window, screen, 10);
        EXPECT_EQ(edge, c.edge) << c.window.x() << "," << c.window.y();
        EXPECT_EQ(KpEdgeAutoHide::HiddenPosition(c.window, screen, edge), c.hidden);
    }

    kptest::ensureWidgetApp();
    kp::win::FixedScreenInfo screens;
    screens.setScreens({{screen, true}});
    kp::win::setScreenInfo(&screens);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // Four pixels from the left edge, near enough to dock, so leaving the window must start the
    // slide.
    window.setGeometry(4, 300, 180, 180);
    window.show();
    KpEdgeAutoHide hide;
    hide.Attach(&window);
    const QPoint shown = window.pos();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    // The slide takes time, so the position is polled with the event loop running, for 200 rounds
    // of 10 ms, instead of being read at once.
    for (int i = 0; i < 200 && window.pos() != QPoint(-176, 300); ++i) QTest::qWait(10);
    EXPECT_TRUE(hide.hidden());
    EXPECT_EQ(window.pos(), QPoint(-176, 300));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&window, &enter);
    for (int i = 0; i < 200 && window.pos() != shown; ++i) QTest::qWait(10);
    EXPECT_EQ(window.pos(), shown);
    // Switched off, it stays where it is.
    hide.SetPopupEnable(false);
    QCoreApplication::sendEvent(&window, &leave);
    kptest::letTimePass(300); // longer than the slide away takes when it is on
    EXPECT_EQ(window.pos(), shown);
    // The screen information is a local object, so the global pointer to it is cleared before it
    // goes out of scope.
    kp::win::setScreenInfo(nullptr);
}
