// The capture layer: which camera format is asked for, how a frame's bytes
// become a picture (padded rows, bottom-up rows, every pixel layout, short
// buffers refused without reading past them), the generated source, and the
// Qt Multimedia source where no camera exists.
#include "platform/capture/KpFrameSource.h"
#include "platform/capture/KpQtFrameSource.h"
#include "platform/capture/KpTestFrameSource.h"
#include "tests/support/KpTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace kp::capture;

namespace {
QList<VideoFormat> widths(std::initializer_list<QSize> sizes) {
    QList<VideoFormat> list;
    for (const QSize& s : sizes) list.append({s, 30});
    return list;
}

// A picture whose every pixel differs from its neighbours.
QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x ^ y) & 255));
    return image;
}

// The picture's bytes in a layout, rows `stride` apart (filled with 0xEE
// between), top or bottom row first, in a buffer of exactly the size needed.
std::vector<uchar> bytesOf(const QImage& image, PixelLayout layout, qsizetype stride, bool bottomUp) {
    const int bpp = BytesPerPixel(layout);
    std::vector<uchar> bytes(size_t(stride * (image.height() - 1) + image.width() * bpp), 0xEE);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = bytes.data() + qsizetype(bottomUp ? image.height() - 1 - y : y) * stride;
        for (int x = 0; x < image.width(); ++x, row += bpp) {
            const QRgb p = image.pixel(x, y);
            const uchar r = uchar(qRed(p)), g = uchar(qGreen(p)), b = uchar(qBlue(p));
            switch (layout) {
            case PixelLayout::Bgr24: row[0] = b; row[1] = g; row[2] = r; break;
            case PixelLayout::Rgb24: row[0] = r; row[1] = g; row[2] = b; break;
            case PixelLayout::Bgrx32: row[0] = b; row[1] = g; row[2] = r; row[3] = 0; break;
            case PixelLayout::Rgbx32: row[0] = r; row[1] = g; row[2] = b; row[3] = 0; break;
            case PixelLayout::Xrgb32: row[0] = 0; row[1] = r; row[2] = g; row[3] = b; break;
            case PixelLayout::Xbgr32: row[0] = 0; row[1] = b; row[2] = g; row[3] = r; break;
            }
        }
    }
    return bytes;
}
} // namespace

TEST(CaptureFormat, TheFirst1600WideElseThe1024Or1280WideElseNone) {
    struct Case {
        QList<VideoFormat> formats;
        int chosen;
    } cases[] = {
        {widths({{1280, 720}, {1600, 1200}, {1024, 768}}), 1},
        {widths({{1280, 720}, {1024, 768}}), 0},
        {widths({{1024, 768}, {1280, 720}}), 0},
        {widths({{640, 480}, {1600, 900}, {1600, 1200}}), 1},
        {widths({{640, 480}, {800, 600}}), -1},
        {widths({}), -1},
        // Zero-size or absurd formats are never chosen.
        {widths({{1600, 0}, {1280, 720}}), 1},
        {widths({{1600, -5}, {1024, 0}, {1024, 100000}}), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseFormat(c.formats), c.chosen);
}

TEST(CaptureFrame, RowsAreReadByTheirOwnStrideAndOrderInEveryLayout) {
    struct Case {
        int width, height;
        PixelLayout layout;
        qsizetype padding;
        bool bottomUp;
    } cases[] = {
        {1366, 8, PixelLayout::Bgr24, 2, true},   // 4098-byte rows padded to 4100, bottom-up
        {1366, 8, PixelLayout::Bgr24, 0, false},  // packed rows
        {1366, 5, PixelLayout::Rgb24, 34, false}, // padding beyond four bytes
        {1367, 4, PixelLayout::Rgb24, 0, true},   // packed, bottom-up: four pixels at a time and a tail
        {6, 3, PixelLayout::Rgb24, 0, true},      // one group of four, then two alone
        {5, 2, PixelLayout::Bgr24, 0, true},      // too short a row for a group of four
        {7, 3, PixelLayout::Bgrx32, 4, true},
        {7, 3, PixelLayout::Rgbx32, 0, false},
        {9, 4, PixelLayout::Xrgb32, 12, true},
        {9, 4, PixelLayout::Xbgr32, 0, false},
        {1, 1, PixelLayout::Bgr24, 1, true},
        // Eight pixels at a time: a row of exactly one step's reach, one
        // step short of it, one step and a tail, two steps and a tail.
        {11, 3, PixelLayout::Rgb24, 0, true},  // 33 bytes: one step of eight, then three alone
        {10, 3, PixelLayout::Bgr24, 0, false}, // 30 bytes: too short for a step of eight
        {8, 2, PixelLayout::Rgb24, 0, true},   // 24 bytes: groups of four only
        {19, 3, PixelLayout::Bgr24, 1, true},  // two steps of eight and a tail of three
        {1367, 3, PixelLayout::Bgr24, 3, false},
        // Banded: at least kBandedPixels, rows not a multiple of the bands.
        {1367, 193, PixelLayout::Bgr24, 3, true},
        {1367, 193, PixelLayout::Rgb24, 0, false},
        {1025, 257, PixelLayout::Xrgb32, 4, true},
        {1025, 257, PixelLayout::Bgrx32, 0, false},
    };
    // Every width of pixel code the processor has, over the same frames.
    const ConversionWidth widths[] = {ConversionWidth::Scalar, ConversionWidth::Shuffle, ConversionWidth::Wide};
    for (const ConversionWidth width : widths) {
        LimitConversionWidth(width);
        if (UsedConversionWidth() != width) continue; // the processor lacks it
        for (const Case& c : cases) {
            const QImage want = pattern(c.width, c.height);
            const qsizetype stride = qsizetype(c.width) * BytesPerPixel(c.layout) + c.padding;
            const std::vector<uchar> bytes = bytesOf(want, c.layout, stride, c.bottomUp);
            FrameBuffer frame{bytes.data(), qsizetype(bytes.size()), c.width, c.height, stride, c.layout, c.bottomUp};
            if (c.padding == 0) frame.stride = 0; // packed rows may leave the stride out
            const QImage got = FrameImage(frame);
            ASSERT_FALSE(got.isNull()) << c.width << "x" << c.height;
            EXPECT_EQ(got.format(), QImage::Format_RGB32);
            EXPECT_EQ(got, want) << c.width << "x" << c.height << " layout " << int(c.layout) << " bottom-up "
                                 << c.bottomUp << " width of code " << int(width);
        }
    }
    LimitConversionWidth(ConversionWidth::Wide);
}

// Rows of every width up to several steps of sixteen pixels: the pixels
// before the first aligned place, the steps and the tail (each buffer exactly
// as long as its rows, so a read past them is a sanitizer's report).
TEST(CaptureFrame, RowsOfEveryWidthUpToSeveralStepsConvertExactly) {
    const ConversionWidth widths[] = {ConversionWidth::Scalar, ConversionWidth::Shuffle, ConversionWidth::Wide};
    for (const ConversionWidth width : widths) {
        LimitConversionWidth(width);
        if (UsedConversionWidth() != width) continue;
        for (int w = 1; w <= 90; ++w)
            for (const bool bottomUp : {true, false})
                for (const PixelLayout layout : {PixelLayout::Rgb24, PixelLayout::Bgr24}) {
                    const QImage want = pattern(w, 3);
                    const std::vector<uchar> bytes = bytesOf(want, layout, qsizetype(w) * 3, bottomUp);
                    const QImage got = FrameImage({bytes.data(), qsizetype(bytes.size()), w, 3, 0, layout, bottomUp});
                    ASSERT_EQ(got, want) << "width " << w << " bottom-up " << bottomUp << " layout " << int(layout)
                                         << " width of code " << int(width);
                }
    }
    LimitConversionWidth(ConversionWidth::Wide);
}

// A source fills the picture its receiver let go of again, never one still held.
TEST(CaptureFrame, APictureLetGoIsFilledAgainAndOneStillHeldIsLeft) {
    const QImage first = pattern(640, 480), second = pattern(640, 480).mirrored(true, false);
    const std::vector<uchar> a = bytesOf(first, PixelLayout::Bgr24, 640 * 3, true);
    const std::vector<uchar> b = bytesOf(second, PixelLayout::Bgr24, 640 * 3, true);
    const FrameBuffer frameA{a.data(), qsizetype(a.size()), 640, 480, 0, PixelLayout::Bgr24, true};
    const FrameBuffer frameB{b.data(), qsizetype(b.size()), 640, 480, 0, PixelLayout::Bgr24, true};

    FramePictures pictures;
    QImage shown = pictures.Next(frameA);
    const uchar* firstBits = shown.constBits();
    shown = pictures.Next(frameB); // the receiver takes the next and lets the first go
    EXPECT_EQ(shown, second);
    shown = pictures.Next(frameA);
    EXPECT_EQ(shown.constBits(), firstBits) << "the picture let go is filled again";
    EXPECT_EQ(shown, first);

    // Held elsewhere (a paint still using it): left as it is, a new one made.
    QImage held = pictures.Next(frameB);
    shown = held;
    shown = pictures.Next(frameA);
    shown = pictures.Next(frameA);
    EXPECT_NE(shown.constBits(), held.constBits());
    EXPECT_EQ(held, second) << "a picture still held is never written";
    EXPECT_EQ(shown, first);

    // A frame of another size: a picture of that size.
    const QImage small = pattern(33, 7);
    const std::vector<uchar> c = bytesOf(small, PixelLayout::Rgb24, 33 * 3, false);
    shown = pictures.Next({c.data(), qsizetype(c.size()), 33, 7, 0, PixelLayout::Rgb24, false});
    EXPECT_EQ(shown, small);
    pictures.Clear();
    EXPECT_EQ(shown, small);
}

TEST(CaptureFrame, ShortBuffersNarrowStridesAndUnusableSizesAreRefused) {
    const QImage picture = pattern(1366, 4);
    const std::vector<uchar> bytes = bytesOf(picture, PixelLayout::Bgr24, 4100, true);
    struct Case {
        const char* what;
        FrameBuffer frame;
    } cases[] = {
        {"one byte short", {bytes.data(), qsizetype(bytes.size()) - 1, 1366, 4, 4100, PixelLayout::Bgr24, true}},
        {"rows counted as width x 3 with a padded buffer's length of fewer rows",
         {bytes.data(), 4100 * 2, 1366, 4, 4100, PixelLayout::Bgr24, false}},
        {"stride shorter than a row", {bytes.data(), qsizetype(bytes.size()), 1366, 4, 4000, PixelLayout::Bgr24, true}},
        {"no bytes", {nullptr, 0, 1366, 4, 4100, PixelLayout::Bgr24, true}},
        {"zero width", {bytes.data(), qsizetype(bytes.size()), 0, 4, 4100, PixelLayout::Bgr24, true}},
        {"negative height", {bytes.data(), qsizetype(bytes.size()), 1366, -4, 4100, PixelLayout::Bgr24, true}},
        {"absurd width", {bytes.data(), qsizetype(bytes.size()), 1 << 20, 1, 0, PixelLayout::Bgr24, true}},
    };
    for (const Case& c : cases) EXPECT_TRUE(FrameImage(c.frame).isNull()) << c.what;
    // The exact length is enough: the last row needs no padding after it.
    EXPECT_EQ(FrameImage({bytes.data(), qsizetype(bytes.size()), 1366, 4, 4100, PixelLayout::Bgr24, true}), picture);
}

TEST(CaptureTestSource, DevicesFromTheirDescription) {
    const QList<CaptureDevice> two = TestFrameSource::ParseDevices("Desk camera:1280x720,1600x1200;Web camera:640x480");
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].name, "Desk camera");
    ASSERT_EQ(two[0].formats.size(), 2);
    EXPECT_EQ(two[0].formats[1].size, QSize(1600, 1200));
    EXPECT_EQ(two[1].formats.value(0).size, QSize(640, 480));
    EXPECT_NE(two[0].id, two[1].id);
    const QList<CaptureDevice> plain = TestFrameSource::ParseDevices("1");
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(ChooseFormat(plain[0].formats), 0);
    // Odd formats stay listed as unusable sizes; none is chosen.
    const QList<CaptureDevice> odd = TestFrameSource::ParseDevices("Odd:0x0,99999999999x5,axb");
    ASSERT_EQ(odd.size(), 1);
    EXPECT_EQ(ChooseFormat(odd[0].formats), -1);
}

TEST(CaptureTestSource, GeneratedFramesArriveWhileRunningAndMove) {
    kptest::ensureGuiApp();
    TestFrameSource source(TestFrameSource::ParseDevices("Cam:1280x720,1024x768"));
    QSignalSpy frames(&source, &FrameSource::frameReady);
    source.DeliverFrame();
    EXPECT_EQ(frames.count(), 0) << "no frame before the start";
    ASSERT_TRUE(source.Start(0, 1));
    EXPECT_EQ(source.FrameSize(), QSize(1024, 768));
    source.DeliverFrame();
    source.DeliverFrame();
    ASSERT_EQ(frames.count(), 2);
    const QImage first = frames[0][0].value<QImage>(), second = frames[1][0].value<QImage>();
    // The bottom-up, padded frame comes out as the picture that was generated.
    EXPECT_EQ(first, TestFrameSource::GeneratedPicture(QSize(1024, 768), 0).convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(first, second) << "the bar moves";
    source.Stop();
    source.DeliverFrame();
    EXPECT_EQ(frames.count(), 2);
    EXPECT_FALSE(source.Start(3, -1)) << "no such device";
}

TEST(CaptureTestSource, AVanishingDeviceStopsCaptureAndSaysSo) {
    kptest::ensureGuiApp();
    TestFrameSource source(TestFrameSource::ParseDevices("A:640x480;B:640x480"));
    QSignalSpy lost(&source, &FrameSource::deviceLost);
    ASSERT_TRUE(source.Start(1, 0));
    source.Vanish();
    EXPECT_FALSE(source.Running());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(source.Devices().size(), 1);
}

TEST(CaptureQtSource, WithoutACameraNothingStarts) {
    kptest::ensureGuiApp();
    QtFrameSource source;
    if (!source.Devices().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    EXPECT_FALSE(source.Start(0, -1));
    EXPECT_FALSE(source.Running());
    EXPECT_TRUE(source.FrameSize().isEmpty());
}

TEST(CaptureQtSource, SinkFramesOfEveryRowOrderBecomeThePicture) {
    kptest::ensureGuiApp();
    const QImage want = pattern(1366, 6);
    for (const bool bottomUp : {false, true}) {
        QVideoFrameFormat format(QSize(1366, 6), QVideoFrameFormat::Format_BGRX8888);
        format.setScanLineDirection(bottomUp ? QVideoFrameFormat::BottomToTop : QVideoFrameFormat::TopToBottom);
        QVideoFrame frame(format);
        ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
        const std::vector<uchar> bytes = bytesOf(want, PixelLayout::Bgrx32, frame.bytesPerLine(0), bottomUp);
        std::memcpy(frame.bits(0), bytes.data(), bytes.size());
        frame.unmap();
        EXPECT_EQ(QtFrameSource::PictureOf(frame), want) << "bottom-up " << bottomUp;
    }
}

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

TEST(CaptureUsbIds, TakenFromTheFirstUsbParentInSysfs) {
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    // video0: a camera on a USB interface below its device; video1: not on USB;
    // video2: ids that are no four hexadecimal digits; video3: a link leaving the tree.
    const QString usb = root + QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb1/1-2");
    writeFile(usb + QStringLiteral("/idVendor"), "2757\n");
    writeFile(usb + QStringLiteral("/idProduct"), "1105\n");
    writeFile(usb + QStringLiteral("/1-2:1.0/interface"), "Camera\n");
    const QString platform = root + QStringLiteral("/devices/platform/vivid.0");
    writeFile(platform + QStringLiteral("/modalias"), "platform:vivid\n");
    const QString odd = root + QStringLiteral("/devices/pci0000:00/usb2/2-1");
    writeFile(odd + QStringLiteral("/idVendor"), "27g7\n");
    writeFile(odd + QStringLiteral("/idProduct"), "110500\n");
    writeFile(odd + QStringLiteral("/2-1:1.0/interface"), "Camera\n");
    QTemporaryDir elsewhere;
    writeFile(elsewhere.path() + QStringLiteral("/idVendor"), "1234\n");
    writeFile(elsewhere.path() + QStringLiteral("/idProduct"), "5678\n");
    const QString v4l = root + QStringLiteral("/class/video4linux/");
    for (const char* n : {"video0", "video1", "video2", "video3"}) QDir().mkpath(v4l + QString::fromLatin1(n));
    ASSERT_TRUE(QFile::link(usb + QStringLiteral("/1-2:1.0"), v4l + QStringLiteral("video0/device")));
    ASSERT_TRUE(QFile::link(platform, v4l + QStringLiteral("video1/device")));
    ASSERT_TRUE(QFile::link(odd + QStringLiteral("/2-1:1.0"), v4l + QStringLiteral("video2/device")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), v4l + QStringLiteral("video3/device")));

    const struct {
        const char* id;
        const char* vendor;
        const char* product;
    } cases[] = {{"/dev/video0", "vid_2757", "pid_1105"}, {"/dev/video1", "", ""}, {"/dev/video2", "", ""},
                 {"/dev/video3", "", ""}, {"/dev/video9", "", ""}, {"/dev/../dev/video0", "", ""},
                 {"video0", "", ""}, {"", "", ""}};
    for (const auto& c : cases) {
        const UsbIds ids = UsbIdsOf(QByteArray(c.id), root);
        EXPECT_EQ(ids.vendorId, QString::fromLatin1(c.vendor)) << c.id;
        EXPECT_EQ(ids.productId, QString::fromLatin1(c.product)) << c.id;
    }
}
