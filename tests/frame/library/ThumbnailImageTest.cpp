// Picture thumbnails and the extension lists of the resource library.
#include "frame/library/ThumbnailTestKit.h"
#include "frame/library/thumbnails/ImageConvertTool.h"
#include "frame/library/thumbnails/ResItemDataBase.h"
#include "frame/library/thumbnails/ResourceKinds.h"
#include "resources/KpStoweryHelpers.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"

#include <QImageReader>

#include <gtest/gtest.h>

using namespace kp::frame;

namespace {

// The longer side is brought down to 75 and the other is scaled with it and cut to a whole number:
// 600x300 gives 300 * 75 / 600 = 37.5, so 37. A side that would come to 0 stays at 1, as for
// 1x1000. A picture with a zero or negative side must give a default QSize, which is -1 x -1 and
// not 0x0.
TEST(PictureThumbnail, FitsSeventyFivePixelsAndIsNeverEnlarged) {
    struct Case {
        QSize picture, thumbnail;
    } cases[] = {
        {{600, 300}, {75, 37}}, {{40, 20}, {40, 20}}, {{300, 600}, {37, 75}}, {{75, 75}, {75, 75}},
        {{4000, 3000}, {75, 56}}, {{1, 1000}, {1, 75}}, {{2000, 1}, {75, 1}}, {{0, 10}, {}}, {{10, -1}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ThumbnailSizeOf(c.picture), c.thumbnail) << c.picture.width() << "x" << c.picture.height();
}

TEST(PictureThumbnail, ReadableFormatsGiveAThumbnailAndThePictureSize) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QImage picture = kptest::halves(600, 300);
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* format : {"png", "jpg", "bmp", "gif", "tif", "tga", "webp", "wbmp", "ppm", "pgm"}) {
        // GIF goes on even where Qt does not list it as readable, so its thumbnail must not depend
        // on Qt's plugins. Another missing format fails the test but lets the remaining formats
        // run.
        if (!formats.contains(format) && QByteArray(format) != "gif") {
            ADD_FAILURE() << format << " cannot be read here";
            continue;
        }
        const QString path = root.file(QStringLiteral("p.%1").arg(format));
        // The GIF is built by hand as one solid red frame, since Qt has no GIF writer.
        const QByteArray bytes =
            QByteArray(format) == "gif" ? kptest::solidGif(600, 300, {Qt::red}, 10) : kptest::encoded(picture, format);
        if (bytes.isEmpty()) continue; // Qt reads it but cannot write it
        ASSERT_TRUE(kptest::writeFile(path, bytes));
        int w = 0, h = 0;
        const QImage thumb = CImageConvertTool::MakeThumbnailImage(path, w, h);
        // A fatal check, because the pixel reads below need a picture to read from.
        ASSERT_FALSE(thumb.isNull()) << format;
        // The two out-parameters carry the size of the source picture, not that of the thumbnail.
        EXPECT_EQ(QSize(w, h), QSize(600, 300)) << format;
        EXPECT_EQ(thumb.size(), QSize(75, 37)) << format;
        // These three cannot show the red and blue halves: the GIF is plain red, WBMP holds black
        // and white, and PGM holds greys.
        if (QByteArray(format) != "gif" && QByteArray(format) != "wbmp" && QByteArray(format) != "pgm") {
            // Left red, right blue: the picture is in the thumbnail, from (1, 1).
            EXPECT_GT(qRed(thumb.pixel(15, 20)), 150) << format;
            // The halves meet near x = 37 in a thumbnail 75 wide, so 15 and 60 lie well inside
            // them. The strong channel is 220 in the source, and a limit of 150 leaves room for
            // JPEG loss and smoothing.
            EXPECT_GT(qBlue(thumb.pixel(60, 20)), 150) << format;
        }
    }
}

// A 400x300 picture of one colour as a PNG of each kind: truecolour, 8-bit
// and 1-bit palette, grey. Its thumbnail is that colour (the palette kept),
// and so is the one the folder's cache gives back.
TEST(PictureThumbnail, PngsOfEveryKindKeepTheirColours) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    // On an indexed image fill(0) writes index 0, not black, so the picture takes the first colour
    // of the table. The other entries are there to show up if indexes and colours get mixed.
    const auto palette = [](QImage::Format format, QList<QRgb> colours) {
        QImage image(400, 300, format);
        image.setColorTable(colours);
        image.fill(0);
        return image;
    };
    QImage truecolour(400, 300, QImage::Format_RGB32);
    truecolour.fill(qRgb(255, 0, 0));
    QImage grey(400, 300, QImage::Format_Grayscale8);
    grey.fill(200);
    const struct {
        const char* name;
        QImage picture;
        int bitDepth, colourType; // of the PNG written
        QRgb colour;
    } cases[] = {
        {"truecolour", truecolour, 8, 2, qRgb(255, 0, 0)},
        {"8-bit palette", palette(QImage::Format_Indexed8, {qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(1, 2, 3)}), 8, 3,
         qRgb(255, 0, 0)},
        {"1-bit palette", palette(QImage::Format_Mono, {qRgb(255, 0, 0), qRgb(0, 0, 0)}), 1, 3, qRgb(255, 0, 0)},
        {"grey", grey, 8, 0, qRgb(200, 200, 200)},
    };
    CResItemDataBase cache;
    // Colours match when each channel differs by less than 24, so a lossy store passes but a lost
    // palette does not: red read as black is off by 255.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.file(QStringLiteral("%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        const QByteArray bytes = kptest::encoded(c.picture, "png");
        // The two bytes read next sit in the PNG's IHDR chunk: 8 bytes of signature, 4 of length,
        // 4 of type, then width at 16, height at 20, bit depth at 24 and colour type at 25. If the
        // writer chose another kind, the case would test something other than its name says.
        ASSERT_GT(bytes.size(), 26);
        ASSERT_EQ(int(uchar(bytes[24])), c.bitDepth) << "the PNG is of the kind meant";
        ASSERT_EQ(int(uchar(bytes[25])), c.colourType);
        ASSERT_TRUE(kptest::writeFile(path, bytes));
        int w = 0, h = 0;
        const QImage thumb = CImageConvertTool::MakeThumbnailImage(path, w, h);
        // 300 * 75 / 400 = 56.25, cut to 56. The check is fatal because pixel (37, 28) must lie
        // inside the thumbnail.
        ASSERT_EQ(thumb.size(), QSize(75, 56));
        EXPECT_EQ(QSize(w, h), QSize(400, 300));
        const QRgb centre = thumb.pixel(37, 28);
        EXPECT_TRUE(near(centre, c.colour)) << std::hex << centre;
        ASSERT_TRUE(cache.SaveThumbnail(thumb, path, w, h));
        QImage cached;
        ASSERT_TRUE(cache.LoadThumbnail(path, cached, w, h));
        EXPECT_TRUE(near(cached.pixel(37, 28), c.colour)) << std::hex << cached.pixel(37, 28);
    }
}

TEST(PictureThumbnail, UnreadableAndEmptyPicturesGiveNone) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    // The BMP starts out valid and only its size fields, two 4-byte numbers from offset 18, are
    // cleared.
    QByteArray zeroBmp = kptest::encoded(kptest::halves(4, 4), "bmp");
    zeroBmp.replace(18, 8, QByteArray(8, '\0')); // width and height 0
    QByteArray hugePng = kptest::encoded(kptest::halves(4, 4), "png");
    // The length 8 is passed because the literal begins with a zero byte and would otherwise be
    // taken as empty. At four bytes a pixel this picture would need 16 GiB, though the file itself
    // stays tiny.
    hugePng.replace(16, 8, QByteArray("\x00\x01\x00\x00\x00\x01\x00\x00", 8)); // 65536 x 65536
    {
        char crc[4];
        // The chunk's checksum covers its type and data, 4 + 13 = 17 bytes from offset 12, and is
        // stored big-endian right after them at 29. Without a new one the file could be refused
        // for a bad checksum before its size mattered.
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(hugePng.constData() + 12), 17)), crc);
        hugePng.replace(29, 4, QByteArray(crc, 4));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a.wmf", QByteArray("\xd7\xcd\xc6\x9a\0\0", 6) + QByteArray(100, '\0')},
        {"a.emf", QByteArray("\x01\0\0\0", 4) + QByteArray(100, '\0')},
        {"a.pcx", QByteArray("\x0a\x05\x01\x08", 4) + QByteArray(124, '\0')},
        {"a.ras", QByteArray("\x59\xa6\x6a\x95", 4) + QByteArray(28, '\0')},
        {"a.jp2", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12)},
        {"zero.bmp", zeroBmp},
        {"huge.png", hugePng},
        {"empty.png", QByteArray()},
        {"short.image", kp::stowery::MakeTevResource(QByteArray()).left(128)},
    };
    for (const auto& c : cases) {
        const QString path = root.file(c.name);
        ASSERT_TRUE(kptest::writeFile(path, c.bytes));
        // Starting from -1, a size no picture has, shows that a failed call leaves the width as it
        // was.
        int w = -1, h = -1;
        EXPECT_TRUE(CImageConvertTool::MakeThumbnailImage(path, w, h).isNull()) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        EXPECT_FALSE(CImageConvertTool::MakeThumbnail(path, root.file("t.jpg"), "t", w, h)) << c.name;
        // The target name is shared by the cases, so a file left behind by one would also fail
        // those after it.
        EXPECT_FALSE(QFile::exists(root.file("t.jpg"))) << c.name;
    }
}

TEST(PictureThumbnail, ContainersReadBackAsTheirPicture) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QImage picture = kptest::halves(120, 60);
    const QByteArray png = kptest::encoded(picture, "png");
    const QString plain = root.file("p.png"), container = root.file("P.Image");
    ASSERT_TRUE(kptest::writeFile(plain, png));
    ASSERT_TRUE(kptest::writeFile(container, kp::stowery::MakeTevResource(png)));
    // QImage's == is false when the pixel formats differ, so the loaded picture is brought to the
    // format of the source first. PNG is lossless, so the pixels can then be compared exactly.
    EXPECT_EQ(kp::stowery::LoadTevResourceImage(container).convertToFormat(QImage::Format_RGB32), picture);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const QImage a = CImageConvertTool::MakeThumbnailImage(plain, w1, h1);
    const QImage b = CImageConvertTool::MakeThumbnailImage(container, w2, h2);
    ASSERT_FALSE(b.isNull());
    // Wrapping must not change the result: the same PNG bytes, bare or in a container, give
    // identical thumbnails.
    EXPECT_EQ(a, b);
    EXPECT_EQ(QSize(w2, h2), QSize(120, 60));
    // Another version character is refused.
    QByteArray v2 = kp::stowery::MakeTevResource(png);
    // Only this byte differs from the container accepted above, and it is written to the same
    // path, so the refusal can come from nothing else.
    v2[32] = '2';
    ASSERT_TRUE(kptest::writeFile(container, v2));
    EXPECT_TRUE(CImageConvertTool::MakeThumbnailImage(container, w2, h2).isNull());
}

TEST(PictureThumbnail, AJpegFileIsWrittenOrNothingIs) {
    kptest::ensureWidgetApp();
    kptest::TempRoot root;
    const QString source = root.file("p.png");
    ASSERT_TRUE(kptest::writeFile(source, kptest::encoded(kptest::halves(600, 300), "png")));
    int w = 0, h = 0;
    ASSERT_TRUE(CImageConvertTool::MakeThumbnail(source, root.file("t.jpg"), "t", w, h));
    const QByteArray jpeg = kptest::readFile(root.file("t.jpg"));
    // FF D8 is the marker that opens a JPEG stream, so the file is JPEG by content and not just by
    // name.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(75, 37));
    // The target folder does not exist, and the call has to report that by returning false.
    EXPECT_FALSE(CImageConvertTool::MakeThumbnail(source, root.file("no/such/folder/t.jpg"), "t", w, h));
    // The target comes first here and the source second, the reverse of MakeThumbnail. The picture
    // keeps its full 600x300.
    ASSERT_TRUE(CImageConvertTool::SaveAsJpeg(root.file("whole.jpg"), source));
    EXPECT_EQ(QImage(root.file("whole.jpg")).size(), QSize(600, 300));
}

// Only the text after the last dot of the file name counts, in either case, and it must match a
// whole entry: "a.jp" is no picture, and "ra", "ras", "rm" and "rmvb" stay apart. A dot in a
// folder name, as in "dir.jpg/file", is ignored, and a bare "jpg" has no extension.
TEST(ResourceKinds, TheExtensionListsDecide) {
    struct Case {
        const char* path;
        ResourceKind kind;
    } cases[] = {
        {"a.GIF", ResourceKind::Picture},    {"c:\\x\\b.jpeg", ResourceKind::Picture}, {"x.image", ResourceKind::Picture},
        {"x.ras", ResourceKind::Picture},    {"v.MP4", ResourceKind::Video},           {"v.rmvb", ResourceKind::Video},
        {"v.rm", ResourceKind::Video},       {"s.mid", ResourceKind::Sound},           {"s.ra", ResourceKind::Sound},
        {"m.swf", ResourceKind::Flash},      {"t.txt", ResourceKind::None},            {"jpg", ResourceKind::None},
        {"a.jp", ResourceKind::None},        {"a.mp", ResourceKind::None},             {"dir.jpg/file", ResourceKind::None},
        {"a.mp4.txt", ResourceKind::None},   {"a.", ResourceKind::None},             {"run.exe", ResourceKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(ResourceKindOf(c.path), c.kind) << c.path;
}

} // namespace
