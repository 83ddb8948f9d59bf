// The lock screen on a real X display under a window manager: it covers the
// whole screen over a window that is itself kept on top, unlocks by an XTest
// drag of its lock, and covers that window again when it comes back.
#include "plugins/desktop/lock/KpToolsLockScreen.h"

#include "platform/flash/panels/KpLockScreenPanel.h"
#include "support/Waits.h"
#include "support/XvfbWidgetApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

QColor screenPixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A window of one colour that asks to stay on top.
class Topmost : public QWidget {
public:
    Topmost() : QWidget(nullptr, Qt::WindowStaysOnTopHint) {}
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(220, 20, 20)); }
};

bool isRed(const QColor& c) { return c.red() > 180 && c.green() < 60 && c.blue() < 60; }

} // namespace

TEST(LockScreenXvfbTest, CoversATopmostWindowUnlocksByTheDragAndCoversItAgain) {
    if (!kptest::xvfbWidgetApp(QSize(1024, 768))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    QTemporaryDir home;
    QProcess openbox;
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) GTEST_SKIP() << "no openbox";
    QString why;
    ASSERT_TRUE(kptest::startWindowManager(openbox, qEnvironmentVariable("DISPLAY"), home.path(), &why)) << why.toStdString();

    // What the window manager announced reaches this program before its
    // window is shown (the window manager's supported states among it).
    kptest::eventsDrained();
    Topmost other;
    other.setGeometry(100, 100, 300, 200);
    other.show();
    const bool exposed = QTest::qWaitForWindowExposed(&other, 30000);
    QString windows;
    if (!exposed) {
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (tree.waitForFinished(10000)) windows = QString::fromLocal8Bit(tree.readAllStandardOutput());
        QProcess state;
        state.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(other.winId()), QStringLiteral("WM_STATE"),
                                             QStringLiteral("_NET_WM_STATE")});
        if (state.waitForFinished(10000)) windows += QString::fromLocal8Bit(state.readAllStandardOutput());
    }
    ASSERT_TRUE(exposed) << "the topmost window was never shown; openbox said: " << openbox.readAll().toStdString()
                         << "\nthe display's windows:\n" << windows.toStdString();
    ASSERT_TRUE(waitFor([] { return isRed(screenPixel(QPoint(250, 200))); }));

    kp::ComPtr<kp::tramble::CKpToolsLockScreen> tool = kp::tramble::CKpToolsLockScreen::create();
    tool->SetResetRange(0, 0, 1024, 768);
    ASSERT_EQ(tool->CreateTool(0, 5, nullptr), S_OK);
    auto* panel = qobject_cast<kp::flash::CKpLockScreenPanel*>(tool->movieWindow());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));
    EXPECT_TRUE(waitFor([&] { return panel->frameGeometry() == QRect(0, 0, 1024, 768); })) << "geometry "
        << panel->frameGeometry().width() << "x" << panel->frameGeometry().height();
    EXPECT_TRUE(waitFor([] { return !isRed(screenPixel(QPoint(250, 200))); })) << "the topmost window shows through";

    // The drag through XTest, as a pupil's finger or the teacher's pen.
    const QPoint from = panel->mapToGlobal(panel->lockRect().center());
    const int to = panel->mapToGlobal(panel->trackRect().topRight()).x();
    pointer.moveTo(from.x(), from.y());
    pointer.press();
    for (int x = from.x(); x <= to + 20; x += 25) pointer.moveTo(x, from.y());
    pointer.release();
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); })) << "the drag did not unlock";
    ToolsStateType state = ToolsState_Show;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Hide);
    EXPECT_TRUE(waitFor([] { return isRed(screenPixel(QPoint(250, 200))); }));

    // Back again, over the window kept on top.
    other.raise(); // reaches the X server before the panel's own requests
    tool->put_ToolsState(ToolsState_Show);
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->locked());
    EXPECT_TRUE(waitFor([] { return !isRed(screenPixel(QPoint(250, 200))); })) << "reopened below the topmost window";
    tool.reset();
    openbox.terminate();
    openbox.waitForFinished(3000);
}
