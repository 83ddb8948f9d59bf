// The desktop clock on a real X display under openbox: opened from a frame
// window it stands above that window in the window manager's stacking order,
// above it even when the frame is raised and takes the keyboard; when another
// program's window covers it, asking for the clock again brings it to the
// top; in clock mode its face shows the time of day.
#include "plugins/desktop/clock/KpClockWindow.h"
#include "plugins/desktop/clock/KpToolsMiniClock.h"

#include "platform/win/KpDayClock.h"
#include "support/TestOutput.h"
#include "support/XvfbWidgetApp.h"
#include "tests/frame/window/XInputKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>

#include <functional>

namespace {

using kptest::waitFor;

// The managed windows from the bottom to the top, as the window manager keeps them.
std::vector<unsigned long> stacking() {
    std::vector<unsigned long> out;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return out;
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out.assign(windows, windows + count);
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return out;
}

// Where a window stands in the stacking order; -1 when it is not managed.
int place(const std::vector<unsigned long>& order, const QWidget& window) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == window.winId()) return int(i);
    return -1;
}

bool above(const QWidget& upper, const QWidget& lower) {
    const std::vector<unsigned long> order = stacking();
    const int u = place(order, upper), l = place(order, lower);
    return u >= 0 && l >= 0 && u > l;
}

class Plain : public QWidget {
public:
    explicit Plain(QColor colour) : m_colour(colour) {}
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// Pixels of two pictures of one size that differ beyond a small tolerance.
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60;
        }
    return n;
}

// The analog face at a time, as drawn for a window of that side, inside its round shape.
QImage face(int side, int h, int m, int s, const QRegion& shape) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    kp::tramble::PaintAnalogClock(p, side, kp::tramble::ClockSkin(side), h, m, s);
    p.end();
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter q(&out);
    q.setClipRegion(shape);
    q.drawImage(0, 0, picture);
    return out;
}

} // namespace

TEST(ClockStackingXvfbTest, TheClockStaysAboveItsFrameComesToTheTopWhenAskedAgainAndTellsTheTime) {
    if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) GTEST_SKIP() << "no openbox";
    QTemporaryDir home;
    QProcess openbox;
    ASSERT_TRUE(kptest::startWindowManager(openbox, qEnvironmentVariable("DISPLAY"), home.path()))
        << "openbox did not start managing windows: " << openbox.readAll().toStdString();
    const kp::win::FixedDayClock tenPast(QTime(10, 10, 30));
    const kp::win::ScopedDayClock day(tenPast);

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Lesson board"));
    frame.setCentralWidget(new Plain(QColor(250, 250, 250)));
    frame.setGeometry(40, 40, 1100, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));

    kp::ComPtr<kp::tramble::CKpToolsMiniClock> tool = kp::tramble::CKpToolsMiniClock::create();
    tool->SetResetRange(0, 0, 1280, 800);
    ASSERT_EQ(tool->CreateTool(LONG(frame.winId()), 5, nullptr), S_OK);
    kp::tramble::CKpClockWindow* clock = tool->clock();
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clock, 30000));
    EXPECT_TRUE(waitFor([&] { return above(*clock, frame); })) << "the clock opened behind the frame";

    // The teacher clicks into the frame: it comes forward and takes the
    // keyboard; the clock stays over it.
    kptest::XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    const auto clickAt = [&](QPoint at) {
        pointer.moveTo(at.x(), at.y());
        pointer.press();
        pointer.release();
    };
    clickAt(frame.geometry().bottomLeft() + QPoint(60, -60));
    ASSERT_TRUE(waitFor([&] { return frame.isActiveWindow(); })) << "the click did not give the frame the keyboard";
    EXPECT_TRUE(waitFor([&] { return above(*clock, frame); })) << "the frame covered its clock";

    // Another program's window over everything; the Tools > Clock command again.
    Plain other(QColor(30, 90, 200));
    other.setGeometry(200, 100, 900, 600);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 30000));
    clickAt(other.geometry().bottomRight() - QPoint(40, 40));
    ASSERT_TRUE(waitFor([&] { return above(other, *clock); })) << "the other window did not come over the clock";
    tool->put_ToolsState(ToolsState_Show);
    EXPECT_TRUE(waitFor([&] { return above(*clock, other); })) << "asked again, the clock stayed behind";

    // Clock mode: the face shows the time of day (10:10:30 here), not a timer at zero.
    ASSERT_TRUE(clock->command(kp::tramble::clockcmd::ClockMode));
    EXPECT_EQ(clock->shownText(), QStringLiteral("10:10:30"));
    const int side = clock->width();
    const QRegion shape = clock->mask();
    QImage shot;
    const auto grabbed = [&] {
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, clock->x(), clock->y(), side, side)
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
        QImage masked(side, side, QImage::Format_RGB32);
        masked.fill(Qt::black);
        QPainter q(&masked);
        q.setClipRegion(shape);
        q.drawImage(0, 0, shot);
        q.end();
        shot = masked;
        return differing(shot, face(side, 10, 10, 30, shape)) < side * side / 200;
    };
    EXPECT_TRUE(waitFor(grabbed)) << "the face does not show 10:10:30";
    EXPECT_GT(differing(shot, face(side, 0, 0, 0, shape)), side * side / 100) << "the face shows twelve o'clock";
    QGuiApplication::primaryScreen()->grabWindow(0).save(kptest::testOutputFile(QStringLiteral("clock-above-frame.png")));

    tool.reset();
    openbox.terminate();
    openbox.waitForFinished(3000);
}
