// The receiver's signal page: the bars picture probed pixel by pixel on both
// sides of the colour limit, the channel in use with its triangle, the
// reference lines; the page's start, refresh and close against a scripted receiver.
#include "WirelessFakes.h"

#include "service/diagnostics/wireless/DongleSignalTest.h"
#include "service/diagnostics/wireless/WirelessImgWidget.h"
#include "service/shell/MainWindow.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>


using namespace wireless;

namespace {

const QColor kGrey(128, 128, 128);

QColor at(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }
// Widget x of the middle of bar k (the picture sits at x 20).
int barX(int k) { return kPictureX + 30 * k + 10; }

SignalReading reading(int channel, std::initializer_list<std::pair<int, int>> values) {
    uint8_t b[17] = {};
    b[0] = uint8_t(channel);
    for (auto [k, v] : values) b[k + 1] = uint8_t(v);
    return ReadingFromBytes(b);
}

int countInRow(const QImage& img, int y, int x0, int x1, QColor c) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += at(img, x, y) == c ? 1 : 0;
    return n;
}

} // namespace

TEST(WirelessBars, HeightsAndColoursOnBothSidesOfTheLimit) {
    struct Case {
        int value;
        int top; // first painted row of the bar
        QColor colour;
    };
    const Case cases[] = {
        {255, 0, Qt::yellow}, {151, 300 - 300 * 151 / 255, Qt::yellow}, {150, 300 - 300 * 150 / 255, Qt::red},
        {1, 299, Qt::red},    {40, 300 - 300 * 40 / 255, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QImage img = SignalWidgetImage(reading(0, {{4, c.value}}), {});
        ASSERT_EQ(img.size(), QSize(650, 350));
        // Probe away from the dotted reference lines.
        const int inside = c.top == kUpperLineY || c.top == kLowerLineY ? c.top + 1 : c.top;
        EXPECT_EQ(at(img, barX(4), inside), c.colour);
        EXPECT_EQ(at(img, barX(4), 299), c.colour);
        if (c.top > 0 && c.top - 1 != kUpperLineY && c.top - 1 != kLowerLineY)
            EXPECT_EQ(at(img, barX(4), c.top - 1), kGrey);
        // The bar is 20 wide with a gap of 10 to its neighbours.
        EXPECT_EQ(at(img, kPictureX + 30 * 4 + 1, 299), c.colour);
        EXPECT_EQ(at(img, kPictureX + 30 * 4 + 25, 299), kGrey);
        EXPECT_EQ(at(img, barX(3), 299), kGrey);
    }
    // Value 0: no bar at all.
    const QImage none = SignalWidgetImage(reading(0, {}), {});
    EXPECT_EQ(at(none, barX(0), 299), kGrey);
    EXPECT_EQ(at(none, barX(15), 299), kGrey);
}

TEST(WirelessBars, TheChannelInUseIsGreenWithItsTriangle) {
    const QImage img = SignalWidgetImage(reading(3, {{2, 100}, {3, 200}}), {});
    EXPECT_EQ(at(img, barX(2), 290), QColor(Qt::green)) << "bar 3 green whatever its value";
    EXPECT_EQ(at(img, barX(3), 290), QColor(Qt::yellow));
    // The triangle under bar 3: apex (90, 309), base from 80 to 100 at 324.
    EXPECT_EQ(at(img, 90, 320), QColor(Qt::green));
    EXPECT_NE(at(img, 90 + 30, 320), QColor(Qt::green));
    EXPECT_NE(at(img, 90, 330), QColor(Qt::green));

    // Channel 0, and the out-of-range bytes 17 and 255: no channel marked.
    for (int channel : {0, 17, 255}) {
        SCOPED_TRACE(channel);
        const QImage none = SignalWidgetImage(reading(channel, {{2, 100}, {15, 250}}), {});
        EXPECT_EQ(at(none, barX(2), 290), QColor(Qt::red));
        EXPECT_EQ(at(none, barX(15), 290), QColor(Qt::yellow));
        int green = 0;
        for (int y = 300; y < 350; ++y) green += countInRow(none, y, 0, 650, QColor(Qt::green));
        EXPECT_EQ(green, 0) << "no triangle";
    }
    // Channel 16: the last bar and a triangle under it, inside the widget.
    const QImage last = SignalWidgetImage(reading(16, {{15, 30}}), {});
    EXPECT_EQ(at(last, barX(15), 298), QColor(Qt::green));
    EXPECT_EQ(at(last, 30 * 15 + 30, 320), QColor(Qt::green));
}

TEST(WirelessBars, ReferenceLinesAt67And125) {
    EXPECT_EQ(kUpperLineY, 67);
    EXPECT_EQ(kLowerLineY, 125);
    const QImage img = SignalWidgetImage(reading(0, {}), {});
    const int x0 = kPictureX, x1 = kPictureX + kPictureW;
    // Dotted: many pixels of the line's colour across the picture, none on
    // the rows beside it.
    EXPECT_GT(countInRow(img, 67, x0, x1, Qt::green), 100);
    EXPECT_GT(countInRow(img, 125, x0, x1, Qt::red), 100);
    EXPECT_LT(countInRow(img, 67, x0, x1, Qt::green), kPictureW) << "dotted, not solid";
    for (int y : {66, 68, 124, 126}) {
        EXPECT_EQ(countInRow(img, y, x0, x1, Qt::green), 0) << y;
        EXPECT_EQ(countInRow(img, y, x0, x1, Qt::red), 0) << y;
    }
    // The ticks at the right edge of the picture.
    EXPECT_EQ(at(img, 495, 67), QColor(Qt::black));
    EXPECT_EQ(at(img, 495, 125), QColor(Qt::black));
}

TEST(WirelessSignalPage, StartFailureClosesAndRefreshNeverRunsTwo) {
    FakeReceiver rx;
    rx.reading[0] = 5;
    rx.reading[5] = 220;
    for (int k = 1; k <= 16; ++k)
        if (k != 5) rx.reading[k] = uint8_t(k * 15);
    QWidget nodeDialog;
    {
        rx.signalStartResult = 3;
        DongleSignalTest page(rx.device(), &nodeDialog);
        EXPECT_FALSE(page.Begin());
        EXPECT_TRUE(page.statusText().contains(ShellText(546)));
        EXPECT_FALSE(ShellText(673).isEmpty());
        EXPECT_EQ(page.windowTitle(), ShellText(673));
    }
    rx.signalStartResult = 0;
    rx.signalStarts = 0;
    DongleSignalTest page(rx.device(), &nodeDialog);
    page.show();
    ASSERT_TRUE(page.Begin());
    EXPECT_TRUE(page.detecting());
    // The bars draw the reading.
    ASSERT_TRUE(waitFor([&] { return page.bars()->lastReading().channel == 5; }));
    EXPECT_TRUE(page.grab().save(kptest::testOutputFile(QStringLiteral("wireless-signal-page.png"))));
    EXPECT_EQ(page.bars()->lastReading().values[4], 220);
    EXPECT_EQ(page.bars()->timer().interval(), 500);

    // Refresh: stops the running detection first, then starts one; the
    // button comes back 5 s later (the timer), not at once.
    QPushButton* refresh = page.refreshButton();
    ASSERT_TRUE(refresh->isVisibleTo(&page));
    refresh->click();
    EXPECT_FALSE(refresh->isEnabled());
    ASSERT_TRUE(waitFor([&] { return rx.signalStarts.load() == 2; }));
    EXPECT_EQ(rx.signalStops.load(), 1);
    EXPECT_FALSE(rx.secondDetection.load());
    EXPECT_FALSE(refresh->isEnabled());
    page.ButtonStatusCtrl();
    EXPECT_TRUE(refresh->isEnabled());

    // Escape: the detection stops and the node dialog comes back.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&page, &esc);
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(nodeDialog.isVisible());
    EXPECT_EQ(rx.signalStops.load(), 2);
    EXPECT_FALSE(rx.detecting.load());
}
