// The global pen hook's X side on a real X server (Xvfb): presses, moves
// and releases made anywhere on the screen arrive with their screen places;
// without the mouse flag the core pointer is no pen; a display that is not
// there installs nothing.
#include "CanvasTestKit.h"
#include "canvas/window/KpXInputPenHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace {

struct Seen {
    CKpPenHook::Event event;
    QPoint at;
};

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

TEST(XInputPenHook, ScreenWidePressesMovesAndReleasesArriveWithTheirPlaces) {
    if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed: no X server for the hook";
    kptest::widgetApp(); // the test's own events; the hook has its own X connection
    kptest::XvfbServer server;
    ASSERT_TRUE(server.start(QSize(800, 600))) << "Xvfb did not start";
    const QString display = server.name();

    std::vector<Seen> seen;
    {
        KpXInputPenHook hook(display, [&](CKpPenHook::Event e, QPoint p) { seen.push_back({e, p}); });
        ASSERT_TRUE(hook.Install(true));
        Display* d = XOpenDisplay(display.toLocal8Bit().constData());
        ASSERT_TRUE(d);
        // Input arrives over time, as from a hand: the hook reads the
        // pointer's place when each event comes.
        auto step = [&](auto action) {
            action();
            XFlush(d);
            pump(60);
        };
        auto stroke = [&] {
            step([&] { XTestFakeMotionEvent(d, 0, 100, 120, 0); });
            step([&] { XTestFakeButtonEvent(d, 1, True, 0); });
            step([&] { XTestFakeMotionEvent(d, 0, 150, 130, 0); });
            step([&] { XTestFakeMotionEvent(d, 0, 200, 140, 0); });
            step([&] { XTestFakeButtonEvent(d, 1, False, 0); });
            step([&] { XTestFakeMotionEvent(d, 0, 300, 300, 0); }); // moving with the button up is no pen input
            pump(200);
        };
        stroke();
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.front().event, CKpPenHook::PenDown);
        EXPECT_EQ(seen.front().at, QPoint(100, 120));
        EXPECT_EQ(seen.back().event, CKpPenHook::PenUp);
        EXPECT_EQ(seen.back().at, QPoint(200, 140));
        for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].event, CKpPenHook::PenMove);

        // Without the mouse flag the core pointer is not a pen.
        seen.clear();
        ASSERT_TRUE(hook.Install(false));
        stroke();
        EXPECT_TRUE(seen.empty());
        hook.Uninstall();
        XCloseDisplay(d);
    }
    KpXInputPenHook nowhere(QStringLiteral(":%1").arg(display.mid(1).toInt() + 1000)); // a display no server holds
    EXPECT_FALSE(nowhere.Install(true));
    server.stop();
}
