// The standard frame under a window manager, driven through the X server as
// a teacher does: moved by its title bar (the press on the window's frame is
// noted while the window manager moves the window and released with the
// button, once the window stands where it was dragged to); and the desktop
// toggle of the desktop mode bar, which gives the Office document under the
// canvas the mouse over the desktop and its own mode back at the lesson.
#include "frame/window/KpMFCMainFrame.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/win/KpDesktopWindows.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/window/KpFrameBars.h"
#include "frame/commands/CommandAccess.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tests/frame/window/XInputKit.h"

using namespace kp::frame;

namespace {

class FrameMoveOnScreen : public kptest::FrameFixture {
protected:
    void SetUp() override {
        kptest::FrameFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        if (!qEnvironmentVariableIsSet("KP_TEST_WINDOW_MANAGER")) GTEST_SKIP() << "needs a window manager to move the window";
        ASSERT_TRUE(kptest::waitFor([] { return kp::ui::windowManagerRunning(); }, 60000)) << "the window manager did not start";
    }
};

TEST_F(FrameMoveOnScreen, ADragOfTheTitleBarIsAMoveThatEndsWithTheRelease) {
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* w = frame->window();
    w->setGeometry(200, 150, 900, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    // The window manager's frame around the window: its title bar lies above the window.
    ASSERT_TRUE(kptest::waitFor([w] { return w->frameGeometry().top() < w->geometry().top(); }, 30000))
        << "no title bar from the window manager";
    const QRect before = w->frameGeometry();
    const QPoint title(before.left() + before.width() / 3, (before.top() + w->geometry().top()) / 2);

    kptest::XInput input;
    ASSERT_TRUE(input.ok());
    input.moveTo(title);
    input.taken(); // the pointer over the title bar before the press
    XTestFakeButtonEvent(input.display(), 1, True, 0);
    XFlush(input.display());
    // Each step taken before the next, as a hand moves.
    const QPoint by(160, 90);
    for (int i = 1; i <= 20; ++i) {
        input.moveTo(title + by * i / 20);
        input.taken();
    }
    EXPECT_TRUE(kptest::waitFor([&] { return frame->nonClientPressSeen(); }, 20000))
        << "the move by the title bar is seen while the button is held";
    EXPECT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton) << "the press went to the window manager";
    XTestFakeButtonEvent(input.display(), 1, False, 0);
    XFlush(input.display());
    EXPECT_TRUE(kptest::waitFor([&] { return !frame->nonClientPressSeen(); }, 20000)) << "the release ends the move";
    EXPECT_TRUE(kptest::waitFor([&] { return (w->frameGeometry().topLeft() - before.topLeft() - by).manhattanLength() < 8; }, 20000))
        << "moved from " << before.x() << "," << before.y() << " to " << w->frameGeometry().x() << "," << w->frameGeometry().y();

    // A place the frame takes itself, with no button held, is no move by the teacher.
    w->move(w->pos() + QPoint(-40, -30));
    kptest::waitUntilPlaced(w);
    EXPECT_FALSE(frame->nonClientPressSeen());
    if (const QByteArray shot = qgetenv("KP_MOVE_SHOT"); !shot.isEmpty()) input.screen().save(QString::fromLocal8Bit(shot));
}

// The desktop mode bar's button of a command, as the teacher sees it.
QToolButton* shownButton(QWidget* bar, QAction* action) {
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->defaultAction() == action && b->isVisible()) return b;
    return nullptr;
}

TEST_F(FrameMoveOnScreen, TheDesktopToggleGivesTheOfficeDocumentTheMouseAndItsModeBack) {
    m_builder->orvaneMode = true; // the edition whose desktop hides the frame behind its bar
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* w = frame->window();
    w->setGeometry(200, 150, 900, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(frame->currentPresentation());
    ASSERT_TRUE(office);
    ASSERT_EQ(office->PutMouseMode(0), S_OK);
    auto mode = [&] {
        LONG m = -1;
        office->GetMouseMode(&m);
        return m;
    };
    QAction* toggle = frame->commandAction(cmd::ID_UISTATE_DESKTOP_RETURN);
    ASSERT_TRUE(toggle);
    toggle->trigger(); // the desktop, as from the menu
    QToolBar* bar = frame->toolBar(IDR_DESKTOP_MODE_BAR);
    ASSERT_TRUE(bar);
    QToolButton* back = nullptr;
    ASSERT_TRUE(kptest::waitFor([&] { return (back = shownButton(bar, toggle)) && !w->isVisible(); }, 30000))
        << "the desktop mode bar with its toggle over the desktop";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(back->window(), 30000));
    kptest::XInput input;
    ASSERT_TRUE(input.ok());
    input.screenAtRest(); // its buttons painted for the picture
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_DESKTOP);
    EXPECT_EQ(mode(), 1) << "the document has the mouse over the desktop";
    if (const QByteArray shot = qgetenv("KP_DESKTOP_SHOT"); !shot.isEmpty()) input.screen().save(QString::fromLocal8Bit(shot));
    input.click(back->mapToGlobal(back->rect().center()));
    ASSERT_TRUE(kptest::waitFor([&] { return frame->GetUIStateId() == ID_UISTATE_WINDOW && w->isVisible(); }, 30000))
        << "the toggle's click brings the lesson back";
    EXPECT_EQ(mode(), 0) << "the document's own mode at the lesson";
}

} // namespace
