// The standard frame moved by its title bar under a window manager, through
// the X server as a teacher drags it: the press on the window's frame is
// noted while the window manager moves the window and released with the
// button, once the window stands where it was dragged to.
#include "frame/window/KpMFCMainFrame.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/win/KpDesktopWindows.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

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
    kptest::waitFor([] { return false; }, 100);
    XTestFakeButtonEvent(input.display(), 1, True, 0);
    XFlush(input.display());
    const QPoint by(160, 90);
    for (int i = 1; i <= 20; ++i) {
        input.moveTo(title + by * i / 20);
        kptest::waitFor([] { return false; }, 15);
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

} // namespace
