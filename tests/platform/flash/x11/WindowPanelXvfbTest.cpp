// The full-screen Window panel on a real X display: a click through XTest on
// a spot where the panel draws nothing reaches the window below it; one on a
// button gives the frame code 4 with the button's command name. A screenshot
// of the screen is left in the temporary folder.
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/panels/KpWindowPanel.h"
#include "platform/win/KpKnownFolders.h"
#include "tests/support/Waits.h"
#include "support/XvfbWidgetApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace {

std::vector<std::pair<int, QString>> g_commands;

int record(int code, const wchar_t* text, void*) {
    if (code < 22 || code > 24) g_commands.emplace_back(code, text ? QString::fromWCharArray(text) : QString());
    return 0;
}

// The window below the panel: counts the presses it gets.
class Below : public QWidget {
public:
    int presses = 0;
    QPoint last;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        last = event->globalPosition().toPoint();
    }
};

} // namespace

TEST(WindowPanelXvfbTest, ClicksPassThroughTransparentSpotsAndHitButtons) {
    if (!kptest::xvfbWidgetApp(QSize(1600, 1000))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer pointer;
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    Below below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, QColor(40, 90, 160));
    below.setPalette(palette);
    below.setGeometry(0, 0, 1600, 1000);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, 30000));

    CFlashControlHost host;
    const QString movie = QDir(kp::win::programFolder()).filePath(u"Image/Interface/Neutrality/Window.swf"_qs);
    ASSERT_TRUE(host.CreateFlashWindow(&below, movie.toStdWString().c_str(), record, &below, 0, true,
                                       QRect(0, 0, 1600, 1000)));
    auto* panel = qobject_cast<kp::flash::CKpWindowPanel*>(host.GetHwnd());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 30000));
    kptest::screenAtRest(); // the panel placed and painted before the click goes through it

    // The middle of the screen: the panel draws nothing there.
    pointer.moveTo(800, 500);
    pointer.press();
    pointer.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return below.presses > 0; }, 30000)) << "the click did not reach the window below";
    EXPECT_EQ(below.presses, 1);
    EXPECT_EQ(below.last, QPoint(800, 500));
    EXPECT_TRUE(g_commands.empty());

    const int palette_ = panel->ButtonOf(u"ID_PALETTE"_qs);
    ASSERT_GE(palette_, 0);
    const QPoint button = panel->mapToGlobal(panel->controls()[palette_].rect.center());
    pointer.moveTo(button.x(), button.y());
    pointer.press();
    pointer.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !g_commands.empty(); }, 30000)) << "the button did not take the click";
    EXPECT_EQ(below.presses, 1) << "the button's click stays with the panel";
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], std::make_pair(4, u"ID_PALETTE"_qs));

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    screen.save(QDir::temp().filePath(u"kp-window-panel-xvfb.png"_qs));
    // The panel's transparent middle shows the window below.
    EXPECT_EQ(screen.pixelColor(800, 500), QColor(40, 90, 160));
}
