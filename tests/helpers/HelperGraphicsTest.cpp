/*
 * Runs the picture helpers on real images and reads back pixels, formats and sizes. Colour,
 * encoder, loading and outline tests work on images in memory or in a temporary folder; the two
 * capture tests also need a GUI application and a screen, and are skipped without them. The last
 * test swaps the process-wide screen provider and has to put it back before it ends.
 */
#include "helpers/KpHelperGraphics.h"
#include "platform/win/KpScreenInfo.h"

#include <QBuffer>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KpHelperGraphics;

namespace {
// Creates the application on first use and leaves it alive for the rest of the process. If a plain
// QCoreApplication already exists the cast gives null, and the caller skips its test.
bool haveGui() {
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "test_helpers";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // a widget application serves every helper test
    }
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

TEST(HelperGraphics, ColorEqualsWithAndWithoutAlpha) {
    // Without alpha the top byte is ignored, so FF and 80 over the same 102030 are equal.
    EXPECT_TRUE(ColorEquals(0xFF102030, 0x80102030, false));
    EXPECT_FALSE(ColorEquals(0xFF102030, 0x80102030, true));
    EXPECT_TRUE(ColorEquals(0x80102030, 0x80102030, true));
    EXPECT_FALSE(ColorEquals(0xFF102030, 0xFF102031, false));
    EXPECT_FALSE(ColorEquals(0xFF112030, 0xFF102030, false));
}

TEST(HelperGraphics, EncodersByExactMimeType) {
    for (const char* mime : {"image/png", "image/jpeg", "image/bmp"}) {
        QByteArray format;
        const int index = GetEncoderClsid(mime, &format);
        ASSERT_GE(index, 0) << mime;
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        // Saving with the returned format proves that it names a writer Qt really has, not just
        // that the lookup found something.
        EXPECT_TRUE(img.save(&buf, format.constData())) << mime;
    }
    QByteArray untouched = "keep";
    // The match is case-sensitive. A miss gives -1 and leaves the caller's format as it was.
    EXPECT_EQ(GetEncoderClsid("image/PNG", &untouched), -1);
    EXPECT_EQ(GetEncoderClsid("image/x-none", &untouched), -1);
    EXPECT_EQ(GetEncoderClsid("", &untouched), -1);
    EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST(HelperGraphics, BitmapsFromFilesAndResourcesAreArgb) {
    QTemporaryDir dir;
    // The source has no alpha channel, so the ARGB32 result below proves a conversion.
    QImage src(3, 2, QImage::Format_RGB32);
    src.fill(QColor(10, 20, 30));
    ASSERT_TRUE(src.save(dir.filePath("p.png")));
    QImage out;
    EXPECT_EQ(BitmapFromFile(QString(dir.path()).replace('/', '\\') + "\\p.png", &out), 1);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(2, 1), 0xFF0A141Eu);

    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // The return value is 1 even when nothing could be decoded; the null image is the only sign of
    // failure, and it replaces the picture loaded before.
    EXPECT_EQ(BitmapFromFile(dir.filePath("junk.png"), &out), 1);
    EXPECT_TRUE(out.isNull());
    EXPECT_EQ(BitmapFromFile(dir.filePath("missing.png"), &out), 1);
    EXPECT_TRUE(out.isNull());

    QImage res(QSize(1, 1), QImage::Format_ARGB32);
    // Unlike the file loader, this one reports failure with 0 and keeps the old image.
    EXPECT_EQ(LoadBitmapFromResource(":/no/such/resource.png", &res), 0);
    EXPECT_EQ(res.size(), QSize(1, 1)); // untouched
    EXPECT_EQ(LoadBitmapFromResource(dir.filePath("p.png"), &res), 1);
    EXPECT_EQ(res.size(), QSize(3, 2));
}

TEST(HelperGraphics, OutlinesFollowTheCornersWithTruncatedCoordinates) {
    QImage img(20, 20, QImage::Format_ARGB32);
    // Starting fully transparent lets alpha alone tell drawn pixels from untouched ones.
    img.fill(0);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0));
    // The far corner is truncated after adding: 2.7 + 10.6 = 13.3 gives 13, where 2 + 10 would
    // stop at 12.
    DrawRectFOutline(QRectF(2.7, 3.9, 10.6, 5.2), &p); // corners (2,3) and (13,9)
    DrawRectOutline(POINT{15, 15}, POINT{18, 18}, &p);
    p.end();
    // Both end columns are included, as the right and bottom edges are drawn on the corner itself.
    for (int x = 2; x <= 13; ++x) {
        EXPECT_EQ(qAlpha(img.pixel(x, 3)), 255) << x;
        EXPECT_EQ(qAlpha(img.pixel(x, 9)), 255) << x;
    }
    for (int y = 3; y <= 9; ++y) {
        EXPECT_EQ(qAlpha(img.pixel(2, y)), 255) << y;
        EXPECT_EQ(qAlpha(img.pixel(13, y)), 255) << y;
    }
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(14, 3)), 0);
    EXPECT_EQ(qAlpha(img.pixel(15, 18)), 255);
    EXPECT_EQ(qAlpha(img.pixel(18, 15)), 255);
    EXPECT_EQ(qAlpha(img.pixel(16, 16)), 0);
    DrawRectOutline(POINT{}, POINT{}, nullptr); // no painter: nothing
}

TEST(HelperGraphics, CaptureScreenWholeOrCropped) {
    if (!haveGui() || !QGuiApplication::primaryScreen()) GTEST_SKIP() << "no screen";
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QImage whole = CaptureScreen(0, s.width(), s.height());
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(whole.size(), s);
    EXPECT_EQ(whole.format(), QImage::Format_ARGB32);
    EXPECT_EQ(CaptureScreen(1, s.width() - 2, s.height() + 2).size(), s); // within 2 pixels: whole
    EXPECT_EQ(CaptureScreen(10, 100, 50).size(), QSize(100, 50));
    // A request wider than the screen still gets the size it asked for.
    EXPECT_EQ(CaptureScreen(0, s.width() + 10, 40).size(), QSize(s.width() + 10, 40));
    EXPECT_TRUE(CaptureScreen(0, 0, 0).isNull());
}

TEST(HelperGraphics, CaptureScreenTakesTheScreenSizeFromTheProvider) {
    if (!haveGui() || !QGuiApplication::primaryScreen()) GTEST_SKIP() << "no screen";
    kp::win::FixedScreenInfo fixed({{QRect(0, 0, 300, 200), true}});
    // The provider is a local object handed over by address, so it must be replaced before this
    // test returns.
    kp::win::setScreenInfo(&fixed);
    const QImage whole = CaptureScreen(0, 300, 200);
    const QImage part = CaptureScreen(50, 100, 60);
    kp::win::FixedScreenInfo none;
    kp::win::setScreenInfo(&none);
    const QImage noScreen = CaptureScreen(0, 300, 200);
    // Reset ahead of the checks, so that no later test sees a pointer to these locals.
    kp::win::setScreenInfo(nullptr);
    EXPECT_EQ(whole.size(), QSize(300, 200));
    EXPECT_EQ(part.size(), QSize(100, 60));
    EXPECT_TRUE(noScreen.isNull());
}
