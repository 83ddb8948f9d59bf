// The frames of the video painted into the page: frames from the decoder's
// thread reach the user-interface thread newest first and once, frames whose
// picture does not match their size are dropped, real video frames come out
// top-down, and a frame painted under a rotated item matrix turns with it;
// a frame the queue drew turned ahead for its place lands on the page with
// the pixels of the frame drawn there.
#include "resources/media/KpVideoFrameQueue.h"
#include "tests/resources/MediaTestKit.h"

#include "tests/support/KpTestApp.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace kp::stowery;
using kpmedia::largestDifference;

namespace {

QImage plain(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(VideoFrameQueue, FramesFromAnotherThreadArriveOnTheUiThreadNewestFirst) {
    kptest::ensureGuiApp();
    std::vector<QColor> seen;
    const std::thread::id ui = std::this_thread::get_id();
    bool onUi = true;
    CKpVideoFrameQueue queue([&](const QImage& frame) {
        onUi = onUi && std::this_thread::get_id() == ui;
        seen.push_back(frame.pixelColor(0, 0));
    });
    constexpr int kFrames = 100;
    std::thread decoder([&] {
        for (int i = 0; i < kFrames; ++i) queue.pushImage(plain({32, 16}, QColor(i, 0, 255 - i)), QSize(32, 16));
    });
    decoder.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onUi);
    // However many were painted, the last one is the newest frame, and no frame is held twice.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QColor(kFrames - 1, 0, 255 - kFrames + 1));
    EXPECT_EQ(queue.delivered() + queue.dropped(), kFrames);
    EXPECT_EQ(queue.latest().pixelColor(0, 0), seen.back());
    QCoreApplication::processEvents();
    EXPECT_EQ(queue.delivered(), int(seen.size()));  // nothing more without a new frame
}

TEST(VideoFrameQueue, AFrameIsUsedOnlyWhenItsPictureHasItsSize) {
    kptest::ensureGuiApp();
    int calls = 0;
    CKpVideoFrameQueue queue([&](const QImage&) { ++calls; });
    queue.pushImage(plain({10, 10}, Qt::red), QSize(20, 20));
    queue.pushImage(QImage(), QSize(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(queue.dropped(), 2);
    EXPECT_TRUE(queue.latest().isNull());
    // Frames that change size mid-stream are each shown at their own size.
    queue.pushImage(plain({20, 20}, Qt::red), QSize(20, 20));
    QCoreApplication::processEvents();
    queue.pushImage(plain({40, 10}, Qt::blue), QSize(40, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(queue.latest().size(), QSize(40, 10));
}

TEST(VideoFrameQueue, ARealVideoFrameComesOutTopDown) {
    kptest::ensureGuiApp();
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 32), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < 64; ++x) row[x] = y < 16 ? 0xFFFF0000u : 0xFF0000FFu;  // red on top, blue below
    }
    frame.unmap();
    CKpVideoFrameQueue queue({});
    queue.push(frame);
    // Converted on the queue's worker, then delivered here.
    for (int i = 0; i < 400 && queue.latest().isNull(); ++i) QTest::qWait(5);
    ASSERT_EQ(queue.latest().size(), QSize(64, 32));
    const QColor top = queue.latest().pixelColor(32, 4), bottom = queue.latest().pixelColor(32, 28);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

// Frames larger than the size they are shown at come down to it before they
// reach this thread; smaller ones stay as they are.
TEST(VideoFrameQueue, FramesComeDownToTheDisplaySize) {
    kptest::ensureGuiApp();
    auto frameOf = [](QSize size) {
        QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
        EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
        std::memset(frame.bits(0), 0x80, size_t(frame.bytesPerLine(0)) * size_t(size.height()));
        frame.unmap();
        return frame;
    };
    CKpVideoFrameQueue queue({});
    queue.SetDisplaySize(QSize(96, 54));
    const struct {
        QSize sent, shown;
    } cases[] = {{{192, 108}, {96, 54}}, {{48, 27}, {48, 27}}, {{192, 20}, {96, 20}}};
    int delivered = 0;
    for (const auto& c : cases) {
        queue.push(frameOf(c.sent));
        ++delivered;
        for (int i = 0; i < 400 && queue.delivered() < delivered; ++i) QTest::qWait(5);
        ASSERT_EQ(queue.delivered(), delivered);
        EXPECT_EQ(queue.latest().size(), c.shown) << c.sent.width() << "x" << c.sent.height();
    }
}

TEST(VideoFrameQueue, AFramePaintedUnderARotationTurnsWithTheItem) {
    kptest::ensureGuiApp();
    const QRectF box(100, 100, 160, 60);
    QTransform matrix;
    matrix.translate(box.center().x(), box.center().y()).rotate(30).translate(-box.center().x(), -box.center().y());
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        EXPECT_TRUE(PaintVideoFrame(&painter, matrix, box, plain({64, 24}, Qt::red)));
        EXPECT_FALSE(PaintVideoFrame(&painter, matrix, box, QImage()));
    }
    const QTransform back = matrix.inverted();
    int turnedIn = 0, turnedOut = 0;
    // Probe points where the turned box and the upright box disagree.
    for (int y = 60; y < 240; y += 3)
        for (int x = 60; x < 300; x += 3) {
            const QPointF p(x + 0.5, y + 0.5);
            const bool inTurned = box.adjusted(3, 3, -3, -3).contains(back.map(p));
            const bool outTurned = !box.adjusted(-3, -3, 3, 3).contains(back.map(p));
            if (box.contains(p) == inTurned) continue;
            const QColor c = page.pixelColor(x, y);
            if (inTurned) {
                EXPECT_GT(c.red(), 200) << x << "," << y;
                EXPECT_LT(c.green(), 60) << x << "," << y;
                ++turnedIn;
            } else if (outTurned) {
                EXPECT_EQ(c, QColor(Qt::white)) << x << "," << y;
                ++turnedOut;
            }
        }
    EXPECT_GT(turnedIn, 20);
    EXPECT_GT(turnedOut, 20);
}

// A frame with a different colour at every pixel, so a shifted or
// resampled copy shows.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * 7 + y * 13) % 256));
    return image;
}

QTransform turnedAbout(const QRectF& box, double degrees, double scale = 1.0) {
    QTransform matrix;
    matrix.translate(box.center().x(), box.center().y()).rotate(degrees).scale(scale, scale);
    return matrix.translate(-box.center().x(), -box.center().y());
}

// A frame turned ahead for the place a paint reported, then copied onto the
// page, gives the page the pixels the frame drawn there gives; the copy is
// used only for its own frame and place.
TEST(VideoFrameQueue, AFrameTurnedAheadLandsWithThePixelsOfTheFrameDrawnThere) {
    kptest::ensureGuiApp();
    const QRectF box(100, 80, 160, 90);
    const QImage frame = gradient({96, 54});
    const struct {
        const char* name;
        QTransform page, item;
        bool antialiased;
    } cases[] = {
        {"turned 30 degrees", {}, turnedAbout(box, 30), false},
        {"turned 30 degrees, smoothed edges", {}, turnedAbout(box, 30), true},
        {"page zoomed and moved by parts of a pixel", QTransform::fromTranslate(13.3, 7.6).scale(0.75, 0.75),
         turnedAbout(box, -20, 1.3), false},
        {"turned 75 degrees, zoomed in, smoothed edges", QTransform::fromTranslate(0.37, 0.81),
         turnedAbout(box, 75, 1.7), true},
        {"turned upside down and a little more, zoomed out", QTransform::fromTranslate(40.5, -3.25).scale(0.5, 0.5),
         turnedAbout(box, 183.5, 2.2), false},
        {"turned half a degree, smoothed edges", QTransform::fromTranslate(-6.6, 2.2), turnedAbout(box, 0.5, 0.9), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto paint = [&](const TurnedVideoFrame* turned, std::optional<VideoFramePlacement>* placed = nullptr) {
            QImage page(400, 300, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.setTransform(c.page);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            EXPECT_TRUE(PaintVideoFrame(&painter, c.item, box, frame, turned, placed));
            return page;
        };
        std::optional<VideoFramePlacement> placed;
        const QImage drawn = paint(nullptr, &placed);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->antialiased, c.antialiased);
        const TurnedVideoFrame turned = TurnVideoFrame(frame, *placed);
        ASSERT_FALSE(turned.picture.isNull());
        const QImage copied = paint(&turned);
        EXPECT_LE(largestDifference(drawn, copied), 1);
        EXPECT_NE(drawn, plain(drawn.size(), Qt::white));

        // The copy is what lands: a marked one shows, unless it belongs to
        // another frame or another place.
        TurnedVideoFrame marked = turned;
        marked.picture.fill(qRgb(255, 0, 255));
        const QPoint centre = (c.item * c.page).map(box.center()).toPoint();
        EXPECT_EQ(paint(&marked).pixelColor(centre), QColor(255, 0, 255));
        TurnedVideoFrame otherFrame = marked;
        otherFrame.frameKey = gradient({96, 54}).cacheKey();
        EXPECT_EQ(paint(&otherFrame), drawn);
        TurnedVideoFrame otherPlace = marked;
        otherPlace.placement.device.translate(1, 0);
        EXPECT_EQ(paint(&otherPlace), drawn);
    }
}

// Only Qt's raster engine drawing source-over onto a device that does not
// scale can take the copy; other painters report no place and draw the frame.
TEST(VideoFrameQueue, OnlyAPainterThatCanTakeTheCopyReportsItsPlace) {
    kptest::ensureGuiApp();
    const QRectF box(10, 10, 80, 40);
    const QImage frame = gradient({32, 16});
    std::optional<VideoFramePlacement> placed;
    {
        QPicture recorded;
        QPainter painter(&recorded);
        EXPECT_TRUE(PaintVideoFrame(&painter, turnedAbout(box, 30), box, frame, nullptr, &placed));
        EXPECT_FALSE(placed) << "a recorded picture";
    }
    {
        QImage page(120, 80, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&page);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        EXPECT_TRUE(PaintVideoFrame(&painter, turnedAbout(box, 30), box, frame, nullptr, &placed));
        EXPECT_FALSE(placed) << "another composition";
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        EXPECT_TRUE(PaintVideoFrame(&painter, turnedAbout(box, 30), box, frame, nullptr, &placed));
        EXPECT_TRUE(placed);
        EXPECT_FALSE(PaintVideoFrame(&painter, turnedAbout(box, 30), box, QImage(), nullptr, &placed));
        EXPECT_FALSE(placed) << "no frame";
    }
}

// A 4:2:0 frame with smooth planes (no colour is clipped), in each plane order.
QVideoFrame yuvFrame(QSize size, QVideoFrameFormat::PixelFormat format, int seed) {
    QVideoFrame frame(QVideoFrameFormat(size, format));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int p = 0; p < frame.planeCount(); ++p) {
        const int rows = p == 0 ? size.height() : size.height() / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < frame.bytesPerLine(p); ++x)
                frame.bits(p)[y * frame.bytesPerLine(p) + x] =
                    uchar(p == 0 ? 60 + (x * 3 + y * 5 + seed) % 120 : 110 + (x * 7 + y * 3 + p * 11 + seed) % 36);
    }
    frame.unmap();
    return frame;
}

// Read at half its size, a frame shows what Qt's own conversion shows, each
// pixel the mean of the 2 x 2 block it stands for.
TEST(VideoFrameQueue, AFrameReadAtHalfItsSizeHasQtsColours) {
    kptest::ensureGuiApp();
    using F = QVideoFrameFormat;
    for (const F::PixelFormat format : {F::Format_YUV420P, F::Format_YV12, F::Format_NV12, F::Format_NV21}) {
        const QVideoFrame frame = yuvFrame(QSize(64, 32), format, int(format));
        const QImage whole = frame.toImage().convertToFormat(QImage::Format_RGB32);
        const QImage half = HalfSizeVideoImage(frame);
        ASSERT_EQ(half.size(), QSize(32, 16)) << int(format);
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb got = half.pixel(x, y);
                for (int shift : {0, 8, 16}) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k) sum += int(whole.pixel(2 * x + k % 2, 2 * y + k / 2) >> shift & 0xFF);
                    worst = std::max(worst, std::abs(int(got >> shift & 0xFF) - (sum + 2) / 4));
                }
            }
        EXPECT_LE(worst, 2) << "format " << int(format);
    }
    // Other formats are not read this way.
    QVideoFrame bgra(QVideoFrameFormat(QSize(64, 32), F::Format_BGRA8888));
    EXPECT_TRUE(HalfSizeVideoImage(bgra).isNull());
    EXPECT_TRUE(HalfSizeVideoImage(QVideoFrame()).isNull());
}

// A full-HD frame shown at half its size reaches this thread at that size,
// and the pictures frames are read into go round instead of one per frame.
TEST(VideoFrameQueue, HalfSizePicturesAreReused) {
    kptest::ensureGuiApp();
    CKpVideoFrameQueue queue({});
    queue.SetDisplaySize(QSize(960, 540));
    std::set<const uchar*> pictures;
    for (int i = 0; i < 12; ++i) {
        queue.push(yuvFrame(QSize(1920, 1080), QVideoFrameFormat::Format_YUV420P, i));
        for (int k = 0; k < 400 && queue.delivered() <= i; ++k) QTest::qWait(5);
        ASSERT_EQ(queue.delivered(), i + 1);
        ASSERT_EQ(queue.latest().size(), QSize(960, 540));
        pictures.insert(queue.latest().constBits());
    }
    EXPECT_LE(pictures.size(), 3u);
    const QImage expected = HalfSizeVideoImage(yuvFrame(QSize(1920, 1080), QVideoFrameFormat::Format_YUV420P, 11));
    EXPECT_EQ(queue.latest(), expected);
}

// Once a paint has told the queue where the frames stand, each frame from
// the decoder comes turned for that place as well, in pictures that go round;
// without a place it comes as it is.
TEST(VideoFrameQueue, FramesComeTurnedForWhereTheyArePainted) {
    kptest::ensureGuiApp();
    CKpVideoFrameQueue queue({});
    queue.SetDisplaySize(QSize(192, 108));
    const QRectF box(40, 30, 192, 108);
    std::optional<VideoFramePlacement> placed;
    {
        QImage page(320, 240, QImage::Format_RGB32);
        QPainter painter(&page);
        PaintVideoFrame(&painter, turnedAbout(box, 30), box, gradient({192, 108}), nullptr, &placed);
    }
    ASSERT_TRUE(placed);
    queue.SetPlacement(placed);
    std::set<const uchar*> pictures;
    qint64 heldAfterSix = 0;
    for (int i = 0; i < 12; ++i) {
        queue.push(yuvFrame(QSize(384, 216), QVideoFrameFormat::Format_YUV420P, i));
        for (int k = 0; k < 400 && queue.delivered() <= i; ++k) QTest::qWait(5);
        ASSERT_EQ(queue.delivered(), i + 1);
        const TurnedVideoFrame& turned = queue.latestTurned();
        ASSERT_FALSE(turned.picture.isNull());
        EXPECT_EQ(turned.frameKey, queue.latest().cacheKey());
        EXPECT_EQ(turned.placement, *placed);
        EXPECT_LE(queue.latestArrival(), queue.latestReady());
        pictures.insert(turned.picture.constBits());
        if (i == 5) heldAfterSix = queue.heldBytes();
    }
    EXPECT_LE(pictures.size(), 3u);
    // However long it plays, the queue holds no more pictures than it did early on.
    EXPECT_GT(heldAfterSix, 0);
    EXPECT_EQ(queue.heldBytes(), heldAfterSix);
    // The turned picture is the frame as the page draws it.
    QImage drawn(320, 240, QImage::Format_RGB32), copied(320, 240, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    copied.fill(Qt::white);
    {
        QPainter direct(&drawn), copy(&copied);
        PaintVideoFrame(&direct, turnedAbout(box, 30), box, queue.latest());
        PaintVideoFrame(&copy, turnedAbout(box, 30), box, queue.latest(), &queue.latestTurned());
    }
    EXPECT_LE(largestDifference(drawn, copied), 1);

    queue.SetPlacement(std::nullopt);
    queue.push(yuvFrame(QSize(384, 216), QVideoFrameFormat::Format_YUV420P, 12));
    for (int k = 0; k < 400 && queue.delivered() <= 12; ++k) QTest::qWait(5);
    ASSERT_EQ(queue.delivered(), 13);
    EXPECT_TRUE(queue.latestTurned().picture.isNull());
}

// A video whose frames change size mid-stream, shown smaller at another place
// from then on: each frame comes at its own size and turned for the new
// place, and the pictures go round again instead of one per frame, the old
// size's let go.
TEST(VideoFrameQueue, FramesChangingSizeMidStreamComeAtTheirSizeInPicturesThatGoRound) {
    kptest::ensureGuiApp();
    CKpVideoFrameQueue queue({});
    auto placeOf = [](const QRectF& box) {
        std::optional<VideoFramePlacement> placed;
        QImage page(320, 240, QImage::Format_RGB32);
        QPainter painter(&page);
        PaintVideoFrame(&painter, turnedAbout(box, 30), box, gradient(box.size().toSize()), nullptr, &placed);
        return placed;
    };
    const struct {
        QSize frame;
        QRectF box;
    } streams[] = {{{384, 216}, {40, 30, 192, 108}}, {{320, 180}, {60.5, 40.25, 160, 90}}};
    int pushed = 0;
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.frame.width());
        const std::optional<VideoFramePlacement> placed = placeOf(stream.box);
        ASSERT_TRUE(placed);
        queue.SetDisplaySize(stream.box.size().toSize());
        queue.SetPlacement(placed);
        std::set<const uchar*> halves, turned;
        qint64 heldAfterFour = 0;
        for (int i = 0; i < 10; ++i) {
            queue.push(yuvFrame(stream.frame, QVideoFrameFormat::Format_YUV420P, pushed++));
            for (int k = 0; k < 400 && queue.delivered() < pushed; ++k) QTest::qWait(5);
            ASSERT_EQ(queue.delivered(), pushed);
            ASSERT_EQ(queue.latest().size(), stream.frame / 2);
            ASSERT_FALSE(queue.latestTurned().picture.isNull());
            EXPECT_EQ(queue.latestTurned().frameKey, queue.latest().cacheKey());
            EXPECT_EQ(queue.latestTurned().placement, *placed);
            halves.insert(queue.latest().constBits());
            turned.insert(queue.latestTurned().picture.constBits());
            if (i == 3) heldAfterFour = queue.heldBytes();
        }
        EXPECT_LE(halves.size(), 3u);
        EXPECT_LE(turned.size(), 3u);
        EXPECT_EQ(queue.heldBytes(), heldAfterFour);
        // Only pictures of this size are held: three of each kind at most.
        EXPECT_LE(queue.heldBytes(), 3 * (queue.latest().sizeInBytes() + queue.latestTurned().picture.sizeInBytes()));
        QImage drawn(320, 240, QImage::Format_RGB32), copied(320, 240, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        copied.fill(Qt::white);
        {
            QPainter direct(&drawn), copy(&copied);
            PaintVideoFrame(&direct, turnedAbout(stream.box, 30), stream.box, queue.latest());
            PaintVideoFrame(&copy, turnedAbout(stream.box, 30), stream.box, queue.latest(), &queue.latestTurned());
        }
        EXPECT_LE(largestDifference(drawn, copied), 1);
        EXPECT_EQ(queue.latest(), HalfSizeVideoImage(yuvFrame(stream.frame, QVideoFrameFormat::Format_YUV420P, pushed - 1)));
    }
}

} // namespace
