// The pen-state strip over a canvas, painted offscreen and read back by
// pixels; the pen-state value of message 1424 as the frame keeps it.
#include "frame/window/KpPenStateStrip.h"

#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using kp::frame::PenStateBox;
using kp::frame::PenStateStrip;

// Paints the strip directly onto a green image. The image is 48 rows high while the strip takes
// the top 32, so anything painted too low shows up against the green of the last 16 rows.
QImage stripOf(int width, const PenStateBox& first, const PenStateBox& second) {
    QImage image(width, 48, QImage::Format_ARGB32);
    image.fill(QColor(0, 200, 0)); // the canvas
    QPainter painter(&image);
    kp::frame::paintPenStateStrip(painter, width, first, second);
    return image;
}

// A picture of one solid colour, so a single pixel read anywhere inside it tells which picture
// lies there, whatever size it is drawn at.
QImage filled(QColor colour) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon;
}

// With a width of 400 the second box covers x 368 to 399, two canvas pixels follow, and its
// picture covers 334 to 365. On the left a picture covers 0 to 31 and pushes the first box to 34.
// Without a picture the first box starts at 0, while the second box stays where it is. The pixels
// read below sit on the edges of these spans, so a shift of a few pixels fails.
TEST(PenStateStrip, BoxesAndPicturesStandWhereThePensAre) {
    const QColor canvas(0, 200, 0);
    struct Case {
        const char* what;
        PenStateBox first, second;
        // Corners are read because the width is written inside the box and could cover a pixel
        // nearer its middle.
        QColor firstBox, secondBox; // a corner pixel of each box
        // 0 without a picture, 34 with one: 32 pixels of picture and a gap of 2.
        int firstBoxLeft;
        QColor firstPicture, secondPicture; // invalid: none drawn
    };
    // Pen colours are 0xAARRGGBB. Of these pens only fully opaque black gets a white box, since
    // its number would vanish on black; the same black at alpha 0x80 keeps the black box.
    const Case cases[] = {
        {"red pens, no pictures", {3, 0xFFFF0000, {}}, {12.5f, 0xFFFF0000, {}}, Qt::black, Qt::black, 0, {}, {}},
        {"opaque black pens: white boxes", {3, 0xFF000000, {}}, {3, 0xFF000000, {}}, Qt::white, Qt::white, 0, {}, {}},
        {"half-transparent black: a black box", {3, 0x80000000, {}}, {3, 0xFF000000, {}}, Qt::black, Qt::white, 0, {}, {}},
        {"pictures beside the boxes", {3, 0xFFFF0000, filled(Qt::blue)}, {3, 0xFF0000FF, filled(Qt::red)}, Qt::black,
         Qt::black, 34, Qt::blue, Qt::red},
    };
    const int width = 400;
    for (const Case& c : cases) {
        const QImage image = stripOf(width, c.first, c.second);
        EXPECT_EQ(image.pixelColor(c.firstBoxLeft + 1, 1), c.firstBox) << c.what;
        EXPECT_EQ(image.pixelColor(width - 2, 1), c.secondBox) << c.what;
        EXPECT_EQ(image.pixelColor(width - 32, 30), c.secondBox) << c.what << ": the right box is 32 wide";
        // x = 360 is inside the second picture's place, so without a picture the bare canvas must
        // show there.
        EXPECT_EQ(image.pixelColor(width - 40, 1), c.secondPicture.isValid() ? c.secondPicture : canvas) << c.what;
        EXPECT_EQ(image.pixelColor(width - 33, 1), canvas) << c.what << ": 2 pixels apart";
        EXPECT_EQ(image.pixelColor(1, 1), c.firstPicture.isValid() ? c.firstPicture : c.firstBox) << c.what;
        if (c.firstPicture.isValid()) EXPECT_EQ(image.pixelColor(32, 5), canvas) << c.what << ": 2 pixels apart";
        // x = 333 is the pixel just left of the second picture's place, which catches a picture
        // drawn too wide or too far left.
        EXPECT_EQ(image.pixelColor(width - 34 - 33, 5), canvas) << c.what;
        EXPECT_EQ(image.pixelColor(200, 5), canvas) << c.what << ": the middle is left alone";
        EXPECT_EQ(image.pixelColor(10, 33), canvas) << c.what << ": nothing below the strip";
    }
    // The width is written in the pen's colour inside its box.
    const QImage red = stripOf(width, {5, 0xFFFF0000, {}}, {5, 0xFFFF0000, {}});
    // Text edges are blended with the black box, so reddish pixels are counted against thresholds
    // instead of being compared with pure red. The green canvas has no red in it and cannot add to
    // the count.
    int redPixels = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) redPixels += red.pixelColor(x, y).red() > 128 && red.pixelColor(x, y).green() < 100;
    EXPECT_GT(redPixels, 10) << "the number is drawn in red";
}

TEST(PenStateStrip, TheWidthIsAShortNumber) {
    // At most two decimals, with trailing zeros dropped: 1/3 gives 0.33 and 127.999 rounds up to
    // 128. A tiny negative width rounds to 0 and must not keep its minus sign, and NaN becomes a
    // question mark.
    const std::pair<float, const char*> cases[] = {{5, "5"}, {2.5f, "2.5"}, {0.25f, "0.25"}, {1.0f / 3, "0.33"},
                                                   {0, "0"}, {-0.001f, "0"}, {127.999f, "128"},
                                                   {std::numeric_limits<float>::quiet_NaN(), "?"}};
    for (const auto& [width, text] : cases) EXPECT_EQ(kp::frame::penWidthText(width), QString::fromLatin1(text)) << width;
}

TEST(PenStateStrip, ToolPicturesFollowTheTable) {
    using kp::frame::penStateIconCommand;
    // The result is a command number, and 0 means there is no picture. The second argument matters
    // for some values of the first: 9 gives a different answer for 0, 1 and 2.
    EXPECT_EQ(penStateIconCommand(1, 7), 37028);
    for (uint32_t m : {2u, 8u, 10u, 11u, 12u, 13u}) EXPECT_EQ(penStateIconCommand(m, 0), 37008) << m;
    EXPECT_EQ(penStateIconCommand(9, 0), 37148);
    EXPECT_EQ(penStateIconCommand(9, 1), 37949);
    EXPECT_EQ(penStateIconCommand(9, 2), 0) << "module 9 branch 2: no picture";
    EXPECT_EQ(penStateIconCommand(16, 3), 36524);
    EXPECT_EQ(penStateIconCommand(16, 0), 0);
    EXPECT_EQ(penStateIconCommand(30, 0), 14799);
    EXPECT_EQ(penStateIconCommand(99, 0), 0);
}

TEST(PenStateStrip, TheMessagesFirstNumberIsTheValue) {
    using kp::frame::penStateValueOf;
    // The digits before the first other character count, so text that starts with a separator or a
    // letter gives 0. A number too large for an integer must still count as not 0, while a long
    // run of zeros stays 0, so the length of the digits alone decides nothing.
    EXPECT_EQ(penStateValueOf(QStringLiteral("1;")), 1);
    EXPECT_EQ(penStateValueOf(QStringLiteral("0;3;4")), 0);
    EXPECT_EQ(penStateValueOf(QStringLiteral("2")), 2);
    EXPECT_EQ(penStateValueOf(QString()), 0) << "no number";
    EXPECT_EQ(penStateValueOf(QStringLiteral(";1")), 0);
    EXPECT_EQ(penStateValueOf(QStringLiteral("x;")), 0);
    EXPECT_NE(penStateValueOf(QStringLiteral("99999999999999999999999999;")), 0) << "a huge number is not 0";
    EXPECT_EQ(penStateValueOf(QStringLiteral("000000000000000000000000000;")), 0);
}

// The paints of a widget, counted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint and 0 otherwise; returning false lets the canvas
        // handle the event as usual.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The strip over a real canvas widget: shown only while the value is not 0,
// repainted by a paint of the canvas's top only.
TEST(PenStateStrip, OverTheCanvasItShowsWhileTheValueIsNotZero) {
    kptest::frameWindowApp();
    QWidget canvas;
    canvas.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0, 200, 0));
    canvas.setPalette(palette);
    canvas.resize(500, 300);
    canvas.show();
    PenStateStrip* strip = PenStateStrip::of(&canvas);
    ASSERT_TRUE(strip);
    EXPECT_EQ(PenStateStrip::of(&canvas), strip) << "one strip per canvas";
    int asked = 0;
    strip->setSource([&](PenStateBox* first, PenStateBox* second) {
        // Counts the calls to the source, to show that with value 0 the pens are not even asked
        // for.
        ++asked;
        *first = {4, 0xFF000000, {}};
        *second = {6, 0xFFFF0000, {}};
        return true;
    });
    strip->setPenState(0);
    EXPECT_EQ(canvas.grab().toImage().pixelColor(2, 2), QColor(0, 200, 0)) << "value 0 draws nothing";
    EXPECT_EQ(asked, 0);

    strip->setPenState(1);
    const QImage shown = canvas.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), Qt::white) << "an opaque black pen's box";
    // The second pen is red, so its box is black; x = 497 lies in the last 32 pixels of the 500
    // wide canvas.
    EXPECT_EQ(shown.pixelColor(497, 2), Qt::black);
    EXPECT_EQ(shown.pixelColor(2, 40), QColor(0, 200, 0));
    canvas.resize(640, 300);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 640, 32)) << "the strip follows the canvas's width";

    // A repaint asked of the canvas is done once its paints are one more
    // (the strip, a child of it, is painted in that same turn when it is).
    PaintCounter painted;
    canvas.installEventFilter(&painted);
    const auto repainted = [&](const QRect& area) {
        // The count is taken before the update is asked for, so the wait can only end on a paint
        // that comes after the request.
        const int n = painted.paints;
        canvas.update(area);
        return QTest::qWaitFor([&] { return painted.paints > n; }, 30000);
    };
    ASSERT_TRUE(repainted(canvas.rect())) << "the canvas did not repaint"; // what the resize asked for, done
    // Taken only after the resize's own repaint is finished; otherwise that late paint could be
    // mistaken for one caused by the next update.
    const int before = strip->paints();
    ASSERT_TRUE(repainted(QRect(0, 100, 640, 100))) << "the canvas did not repaint";
    EXPECT_EQ(strip->paints(), before) << "a paint below the strip leaves it alone";
    // Rows 10 to 109 overlap the strip's rows 0 to 31, unlike the area before, which began at row
    // 100.
    canvas.update(QRect(0, 10, 640, 100));
    // The wait is on the strip's own count, since a canvas paint alone would not prove that the
    // strip followed; after 5 seconds the check below fails instead of hanging.
    const QDeadlineTimer deadline(5000);
    while (strip->paints() == before && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(strip->paints(), before) << "a paint of the top repaints it";

    // A source without pens (no active slide) draws nothing.
    strip->setSource([](PenStateBox*, PenStateBox*) { return false; });
    // The value is still 1 here, so it is the source's false alone that leaves the canvas bare.
    EXPECT_EQ(canvas.grab().toImage().pixelColor(2, 2), QColor(0, 200, 0));
    strip->setPenState(0);
    EXPECT_FALSE(strip->isVisible());
}

TEST(PenStateStrip, TheResizeProxyAnnouncesTheEndOfAResizeAfterTheRelease) {
    kptest::frameWindowApp();
    QWidget canvas;
    canvas.resize(200, 100);
    auto* proxy = kp::frame::CanvasResizeProxy::attach(&canvas);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(kp::frame::CanvasResizeProxy::attach(&canvas), proxy);
    QSignalSpy ended(proxy, &kp::frame::CanvasResizeProxy::resizeEnded);
    auto release = [&](Qt::MouseButton button) {
        // The held buttons are empty because a release event describes the state after the button
        // has gone up.
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    };
    release(Qt::LeftButton);
    EXPECT_EQ(ended.count(), 0) << "posted, not sent from inside the release";
    // Runs the posted event, which is when the signal is emitted. The later releases get the same
    // turn of the loop, so a count that stays at 1 means nothing was posted for them.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    release(Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    // A fixed size makes the minimum and maximum equal, and then even a left release announces
    // nothing.
    canvas.setFixedSize(200, 100); // a canvas that cannot be resized
    release(Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
}

// A toolbar in a window of its own: a drag from its bottom-right corner, or
// from its bottom edge, changes its height only, never below what its buttons
// need; the same bar docked in a main window is left to its dock.
TEST(PenStateStrip, AFloatingToolbarsBottomCornerSizesItInHeightOnly) {
    kptest::frameWindowApp();
    auto fill = [](QToolBar& bar) {
        for (const char* name : {"Pen", "Eraser", "Select", "Undo"}) bar.addAction(QString::fromLatin1(name));
    };
    QToolBar floating;
    fill(floating);
    // Makes the bar a top-level window, which is what lets the proxy size it; this comes before
    // the show because changing the flags hides a widget.
    floating.setWindowFlags(Qt::Tool);
    floating.setGeometry(100, 100, 260, 40);
    floating.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&floating, 30000));
    auto* proxy = kp::frame::ToolbarResizeProxy::attach(&floating);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(kp::frame::ToolbarResizeProxy::attach(&floating), proxy) << "one proxy a bar";
    // Read after the window is exposed, as the window manager or the layout may have changed the
    // size asked for; the checks below are relative to these values.
    const int width = floating.width(), height = floating.height();
    auto drag = [&](QWidget& bar, QPoint from, QPoint by) {
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, from);
        // The move is built by hand to carry the left button as held along with local and global
        // positions. Its own button is none, since no button changes during a move.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), bar.mapToGlobal(QPointF(from + by)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &move);
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, from + by);
    };
    const QPoint corner(floating.width() - 2, floating.height() - 2);
    EXPECT_TRUE(proxy->onGrip(corner));
    EXPECT_FALSE(proxy->onGrip(QPoint(10, 5))) << "the buttons' own row";
    drag(floating, corner, QPoint(50, 40));
    EXPECT_EQ(floating.height(), height + 40);
    EXPECT_EQ(floating.width(), width) << "the corner sized the width";
    EXPECT_FALSE(proxy->dragging());
    // Starts on the bottom edge at x = 20, far from the corner, so the edge is tested as a grip
    // too. Going up 1000 pixels would make the height negative, so the lower limit has to apply.
    drag(floating, QPoint(20, floating.height() - 1), QPoint(0, -1000));
    EXPECT_EQ(floating.height(), std::max(floating.minimumSizeHint().height(), floating.minimumHeight()))
        << "no smaller than the buttons need";
    EXPECT_EQ(floating.width(), width);

    QMainWindow window;
    auto* docked = new QToolBar(&window);
    fill(*docked);
    window.addToolBar(Qt::TopToolBarArea, docked);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    auto* dockedProxy = kp::frame::ToolbarResizeProxy::attach(docked);
    const QSize before = docked->size();
    // The same offset from the corner was a grip on the floating bar; being docked is what makes
    // it none here.
    EXPECT_FALSE(dockedProxy->onGrip(QPoint(docked->width() - 2, docked->height() - 2)));
    drag(*docked, QPoint(docked->width() - 2, docked->height() - 2), QPoint(0, 40));
    EXPECT_EQ(docked->size(), before);
}

} // namespace

// Last: the X headers' macros would clash with Qt's.
#include "tests/frame/window/XInputKit.h"

namespace {

// On an X display through XTest: the teacher drags a floating bar's
// bottom-right corner down and to the right; the bar grows in height only.
TEST(PenStateStrip, ATeacherDragsAFloatingBarsCornerOnTheScreen) {
    kptest::frameWindowApp();
    // Asked after the application exists, because the platform name is known only then.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (run under Xvfb)";
    QToolBar bar;
    for (const char* name : {"Pen", "Eraser", "Select", "Undo"}) bar.addAction(QString::fromLatin1(name));
    bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar.setGeometry(200, 200, 260, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 30000));
    kp::frame::ToolbarResizeProxy::attach(&bar);
    kptest::screenAtRest(); // the bar placed by the window manager before its corner is taken
    const int width = bar.width(), height = bar.height();
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    // The test pointer moves in screen coordinates, so the corner is mapped once, after the bar
    // has come to rest; a bar moved later would leave the press beside the grip.
    const QPoint corner = bar.mapToGlobal(QPoint(bar.width() - 2, bar.height() - 2));
    x.moveTo(corner);
    ASSERT_TRUE(x.taken()) << "the pointer's arrival over the grip was not taken"; // before the press
    x.drag(corner, corner + QPoint(60, 50));
    // Input travels through the X server and arrives some time later, so the height is polled for
    // up to 3 seconds. Of the drag by 60 and 50 only the 50 may show.
    ASSERT_TRUE(kptest::waitFor([&] { return bar.height() == height + 50; }, 3000)) << bar.height();
    EXPECT_EQ(bar.width(), width);
}

} // namespace
