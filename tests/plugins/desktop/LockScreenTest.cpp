// The lock screen tool with its real panel on offscreen widgets: it covers
// the primary screen locked, holds the keyboard, unlocks by the lock dragged
// across, comes back locked, and without its movie shows nothing.
#include "plugins/desktop/lock/KpToolsLockScreen.h"

#include "platform/flash/panels/KpLockScreenPanel.h"
#include "platform/ui/KpWindowRegistry.h"
#include "platform/win/KpScreenInfo.h"
#include "tests/support/KpTestApp.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kp::tramble;
using kp::flash::CKpLockScreenPanel;

namespace {

class LockScreen : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        screens.setScreens({{QRect(0, 0, 1280, 800), true}, {QRect(1280, 0, 1024, 768), false}});
        kp::win::setScreenInfo(&screens);
        kp::ui::registerWindow(4242, &parent); // the frame window under its root window
        parent.show();
    }
    void TearDown() override {
        tool.reset();
        CKpToolsLockScreen::setMovieFile(QString());
        kp::win::setScreenInfo(nullptr);
    }
    CKpLockScreenPanel* panel() const { return qobject_cast<CKpLockScreenPanel*>(tool->movieWindow()); }
    // Drags the lock from its place by dx, as a pointer does.
    void dragLock(int dx) {
        CKpLockScreenPanel* p = panel();
        const QPoint from = p->lockRect().center();
        QTest::mousePress(p, Qt::LeftButton, {}, from);
        for (int x = 0; x <= dx; x += 40) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(x, 0)), p->mapToGlobal(QPointF(from + QPoint(x, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(p, &move);
        }
        QTest::mouseRelease(p, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    ToolsStateType state() {
        ToolsStateType s = ToolsState_Show;
        tool->get_ToolsState(&s);
        return s;
    }

    kp::win::FixedScreenInfo screens;
    QWidget parent;
    kp::ComPtr<CKpToolsLockScreen> tool = CKpToolsLockScreen::create();
};

} // namespace

TEST_F(LockScreen, CoversThePrimaryScreenLockedAndUnlocksByTheDrag) {
    ASSERT_EQ(tool->CreateTool(4242, 5, nullptr), S_OK);
    ASSERT_NE(panel(), nullptr) << "the lock screen's own panel is not the one shown";
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->geometry(), QRect(0, 0, 1280, 800));
    EXPECT_TRUE(panel()->locked());
    EXPECT_EQ(QWidget::keyboardGrabber(), panel());
    EXPECT_TRUE(panel()->windowFlags() & Qt::WindowStaysOnTopHint);

    dragLock(120); // not far enough: the lock slides back
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(state(), ToolsState_Show);
    dragLock(panel()->trackRect().width());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(state(), ToolsState_Hide);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(tool->ShowTool(1), S_FALSE);
    EXPECT_FALSE(panel()->isVisible());

    // The next command: locked again, shown, on the (changed) primary screen.
    screens.setScreens({{QRect(0, 0, 1600, 900), true}});
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(panel()->locked());
    EXPECT_EQ(panel()->geometry(), QRect(0, 0, 1600, 900));
    EXPECT_EQ(QWidget::keyboardGrabber(), panel());
}

TEST_F(LockScreen, TheStartRequestLocksAgainAndOtherCallsDoNothing) {
    ASSERT_EQ(tool->CreateTool(4242, 5, nullptr), S_OK);
    CKpLockScreenPanel* p = panel();
    ASSERT_NE(p, nullptr);
    QSignalSpy sent(p, &CKpLockScreenPanel::FsCommand);
    dragLock(p->trackRect().width());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), u"onUnlockScreen"_qs);
    EXPECT_FALSE(p->locked());
    p->CallFunction(u"<invoke name=\"onSomethingElse\"/>"_qs);
    p->CallFunction(u"not a call"_qs);
    EXPECT_FALSE(p->locked());
    p->CallFunction(lockScreenStartRequest());
    EXPECT_TRUE(p->locked());
    // Escape opens it as the drag does.
    QTest::keyClick(p, Qt::Key_A);
    EXPECT_TRUE(p->locked());
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_FALSE(p->locked());
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(LockScreen, WithoutItsMovieThereIsNoLockScreenAndNoMessage) {
    CKpToolsLockScreen::setMovieFile(u"/nonexistent/MediaFiles/lockScreen.swf"_qs);
    const int before = QApplication::topLevelWidgets().size();
    ASSERT_EQ(tool->CreateTool(4242, 5, nullptr), S_OK);
    EXPECT_EQ(tool->movieWindow(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w != &parent) << w->objectName().toStdString();
    EXPECT_LE(QApplication::topLevelWidgets().size(), before + 1); // only the owner, never shown
    EXPECT_EQ(tool->ShowTool(1), S_OK);
    tool->put_ToolsState(ToolsState_Show);
}
