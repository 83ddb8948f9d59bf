// The screen capture's pictures and files on a known screenshot: the
// rectangle either way round and the click that is none, the free-form area
// (the screen inside the outline up to its closing line, transparent
// outside), the outline too small or too long, the spline's bounds, and the
// files: named by the time, a second capture in the same second beside the
// first, never through a link, nothing in a missing folder.
#include "plugins/tools/capture/KpCapturePicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>

using namespace kp::gizmark;

namespace {

// Every pixel tells where it is: red = x % 256, green = y % 256, blue 200.
QImage screenshot() {
    QImage picture(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 200));
    return picture;
}

} // namespace

TEST(CapturePicture, ARegionIsTheSameEitherWayRoundAndAClickIsNone) {
    const QImage screen = screenshot();
    const QImage down = CutCaptureRegion(screen, QPoint(100, 50), QPoint(300, 170));
    const QImage up = CutCaptureRegion(screen, QPoint(300, 170), QPoint(100, 50));
    ASSERT_EQ(down.size(), QSize(200, 120));
    EXPECT_EQ(down, up);
    EXPECT_EQ(down.pixel(0, 0), screen.pixel(100, 50));
    EXPECT_TRUE(CutCaptureRegion(screen, QPoint(10, 10), QPoint(13, 7)).isNull());
    EXPECT_EQ(CutCaptureRegion(screen, QPoint(10, 10), QPoint(14, 12)).size(), QSize(4, 2)) << "4 pixels one way is a picture";
    EXPECT_TRUE(CutCaptureRegion(QImage(), QPoint(0, 0), QPoint(100, 100)).isNull());
}

TEST(CapturePicture, AFreeFormOutlineGivesTheScreenInsideItsClosingLineAndClearOutside) {
    const QImage screen = screenshot();
    // An open "V" that never crosses itself; its closing line runs from
    // (300, 100) back to (100, 100).
    QList<QPoint> outline;
    for (int i = 0; i <= 50; ++i) outline << QPoint(100 + 2 * i, 100 + 4 * i);
    for (int i = 1; i <= 50; ++i) outline << QPoint(200 + 2 * i, 300 - 4 * i);
    const QImage area = ComposeFreeFormCapture(screen, outline);
    ASSERT_FALSE(area.isNull());
    const QRectF bounds = ClosedSplineBounds(outline + QList<QPoint>{outline.first()});
    EXPECT_NEAR(area.width(), bounds.width(), 2);
    EXPECT_NEAR(area.height(), bounds.height(), 2);
    const QPoint origin = bounds.toAlignedRect().topLeft();
    // Inside the V the screen's own pixels, outside it nothing.
    const QPoint inside(200, 150), outside(120, 250);
    EXPECT_EQ(area.pixel(inside - origin), screen.pixel(inside));
    EXPECT_EQ(qAlpha(area.pixel(outside - origin)), 0);
    // Too small both ways, one point, no screenshot: nothing.
    EXPECT_TRUE(ComposeFreeFormCapture(screen, {{10, 10}, {11, 11}, {10, 12}}).isNull());
    EXPECT_TRUE(ComposeFreeFormCapture(screen, {{10, 10}}).isNull());
    EXPECT_TRUE(ComposeFreeFormCapture(QImage(), outline).isNull());
}

TEST(CapturePicture, AHundredThousandPointsAreThinnedAndTheBoundsStayOnTheScreen) {
    const QImage screen = screenshot();
    QList<QPoint> outline;
    for (int i = 0; i < 100000; ++i) {
        const double a = 2 * 3.141592653589793 * i / 100000;
        outline << QPoint(int(320 + 400 * std::cos(a)), int(240 + 300 * std::sin(a))); // beyond the screen
    }
    const QImage area = ComposeFreeFormCapture(screen, outline);
    ASSERT_FALSE(area.isNull());
    EXPECT_LE(area.width(), screen.width());
    EXPECT_LE(area.height(), screen.height());
    EXPECT_EQ(area.pixel(320, 240), screen.pixel(320, 240)) << "the middle of the screen is inside";
}

TEST(CapturePicture, TheSplinesBoundsPassThroughThePoints) {
    const QRectF square = ClosedSplineBounds({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_TRUE(square.contains(QRectF(0, 0, 100, 100)));
    EXPECT_LT(square.width(), 130) << "a cardinal spline bulges only a little";
    EXPECT_TRUE(ClosedSplineBounds({}).isNull());
}

TEST(CapturePicture, FilesAreNamedByTheTimeAndAlwaysNew) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = folder.path() + QStringLiteral("/");
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4));
    const QImage picture = CutCaptureRegion(screenshot(), QPoint(0, 0), QPoint(40, 30));
    const QString first = WriteCapturePicture(picture, base, when);
    EXPECT_EQ(first, base + QStringLiteral("2026-3-7-9-5-4.png"));
    const QString second = WriteCapturePicture(picture, base, when);
    EXPECT_EQ(second, base + QStringLiteral("2026-3-7-9-5-4-2.png")) << "the first one stays";
    EXPECT_EQ(QImage(first).size(), QSize(40, 30));
    // A link at the next name is not followed: its target stays as it was.
    const QString target = folder.path() + QStringLiteral("/precious.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, base + QStringLiteral("2026-3-7-9-5-4-3.png")));
    EXPECT_EQ(WriteCapturePicture(picture, base, when), base + QStringLiteral("2026-3-7-9-5-4-4.png"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    // The folder as the frame gives it (ending in a backslash), a missing folder, no picture.
    EXPECT_EQ(WriteCapturePicture(picture, folder.path() + QStringLiteral("\\"), when.addSecs(1)),
              base + QStringLiteral("2026-3-7-9-5-5.png"));
    EXPECT_TRUE(WriteCapturePicture(picture, base + QStringLiteral("missing/"), when).isEmpty());
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("missing")));
    EXPECT_TRUE(WriteCapturePicture(QImage(), base, when.addSecs(2)).isEmpty());
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("2026-3-7-9-5-6.png")));
}
