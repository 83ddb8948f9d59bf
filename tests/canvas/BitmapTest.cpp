// Packed device-independent bitmaps: colour-table sizes, the bytes made from
// a picture, and painting with a direct copy or stretched.
#include "canvas/SlatewellBitmap.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// Makes just the header, without colour table or pixels, which the callers append. Fields that are
// not written stay 0. A size of 12 selects the old core header; other sizes use the info header
// layout.
QByteArray header(uint32_t size, int32_t width, int32_t height, uint16_t bits, uint32_t used = 0, uint32_t compression = 0) {
    // Room for every field written below; a header declared shorter than
    // that is cut back to its declared size at the end.
    QByteArray h(std::max<int>(int(size), 40), '\0');
    qToLittleEndian<uint32_t>(size, h.data());
    // The core header has 16-bit width and height, so its plane and bit counts sit at 8 and 10 and
    // not at 12 and 14.
    if (size == 12) {
        qToLittleEndian<uint16_t>(uint16_t(width), h.data() + 4);
        qToLittleEndian<uint16_t>(uint16_t(height), h.data() + 6);
        qToLittleEndian<uint16_t>(1, h.data() + 8);
        qToLittleEndian<uint16_t>(bits, h.data() + 10);
        return h.left(12);
    }
    qToLittleEndian<int32_t>(width, h.data() + 4);
    qToLittleEndian<int32_t>(height, h.data() + 8);
    qToLittleEndian<uint16_t>(1, h.data() + 12);
    qToLittleEndian<uint16_t>(bits, h.data() + 14);
    qToLittleEndian<uint32_t>(compression, h.data() + 16);
    qToLittleEndian<uint32_t>(used, h.data() + 32);
    // A declared size of 20 gives 20 bytes, and 108 gives the 40 known bytes followed by zeros. At
    // least 12 bytes are kept.
    return h.left(int(std::max<uint32_t>(size, 12)));
}

uint32_t u32At(const QByteArray& b, int at) { return qFromLittleEndian<uint32_t>(b.constData() + at); }
uint16_t u16At(const QByteArray& b, int at) { return qFromLittleEndian<uint16_t>(b.constData() + at); }

// Takes int so that values such as 0xFF can stand in the braces; as char they would be a narrowing
// error.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) b += char(v);
    return b;
}

// A picture in which every pixel has its own colour.
QImage numbered(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    // 29 and 31 are odd, so red differs between columns and green between rows for up to 256 of
    // each. A shifted or swapped pixel is therefore noticed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 29 % 256, y * 31 % 256, (x * 7 + y * 13) % 256));
    return img;
}

QImage whiteCanvas(int w, int h) {
    QImage c(w, h, QImage::Format_ARGB32);
    c.fill(0xFFFFFFFFu);
    return c;
}

} // namespace

TEST(DIBPaletteSize, ByHeaderKindBitCountAndUsedColours) {
    // Info headers have 4 bytes per colour and core headers 3, so 8 bits need 256 * 4 = 1024 or
    // 256 * 3 = 768. A used count replaces the full number, even at 24 bits: 3 * 4 = 12. For
    // 0x40000000 colours the product is 2^32, which would wrap to 0 in 32 bits, so the largest
    // UINT is returned.
    const struct { QByteArray dib; UINT size; const char* what; } cases[] = {
        {header(40, 4, 4, 1), 8, "1 bit"},
        {header(40, 4, 4, 4), 64, "4 bits"},
        {header(40, 4, 4, 8), 1024, "8 bits"},
        {header(40, 4, 4, 16), 0, "16 bits"},
        {header(40, 4, 4, 24), 0, "24 bits"},
        {header(40, 4, 4, 32), 0, "32 bits"},
        {header(40, 4, 4, 8, 5), 20, "8 bits, 5 used"},
        {header(40, 4, 4, 24, 3), 12, "24 bits, 3 used"},
        {header(12, 4, 4, 1), 6, "core 1 bit"},
        {header(12, 4, 4, 4), 48, "core 4 bits"},
        {header(12, 4, 4, 8), 768, "core 8 bits"},
        {header(12, 4, 4, 24), 0, "core 24 bits"},
        {header(108, 4, 4, 8), 1024, "longer info header"},
        {header(40, 4, 4, 8, 0x40000000), UINT_MAX, "used count beyond 32 bits"},
        {header(20, 4, 4, 8), 0, "unknown header size"},
        {header(40, 4, 4, 8).left(20), 0, "header cut short"},
        {QByteArray(), 0, "nothing"},
    };
    for (const auto& c : cases) EXPECT_EQ(DIBPaletteSize(c.dib), c.size) << c.what;
    EXPECT_EQ(DIBPaletteSize(nullptr, 40), 0u);
}

TEST(BitmapToDIB, TrueColourPictureBecomesBottomUp24BitRows) {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, 0xFFFF0000);
    img.setPixel(1, 0, 0xFF00FF00);
    img.setPixel(2, 0, 0xFF0000FF);
    img.setPixel(0, 1, 0xFFFFFFFF);
    img.setPixel(1, 1, 0x00FFFFFF); // fully transparent: black
    img.setPixel(2, 1, 0x80FF0000); // half transparent red over black
    QList<QRgb> palette;
    const QByteArray dib = BitmapToDIB(img, &palette);
    // Three pixels take 9 bytes, and rows are padded to a multiple of 4, which gives 12 bytes for
    // each of the two rows.
    ASSERT_EQ(dib.size(), 40 + 2 * 12);
    EXPECT_EQ(u32At(dib, 0), 40u);
    EXPECT_EQ(u32At(dib, 4), 3u);
    EXPECT_EQ(u32At(dib, 8), 2u);
    EXPECT_EQ(u16At(dib, 12), 1u);
    EXPECT_EQ(u16At(dib, 14), 24u);
    EXPECT_EQ(u32At(dib, 16), 0u);
    EXPECT_EQ(u32At(dib, 20), 24u);
    // The remaining fields are the resolution and the counts of used and important colours, where
    // 0 stands for the default.
    for (int at = 24; at < 40; at += 4) EXPECT_EQ(u32At(dib, at), 0u) << at;
    EXPECT_EQ(dib.mid(40), bytes({0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0x80, 0, 0, 0,        // bottom row first
                                  0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}));     // B, G, R; padded to 12
    // A true-colour picture has no colour table, so the caller's list stays empty.
    EXPECT_TRUE(palette.isEmpty());
    EXPECT_TRUE(BitmapToDIB(QImage()).isEmpty());
}

TEST(BitmapToDIB, IndexedPicturesCarryTheirColourTableOrTheGivenPalette) {
    QImage img(3, 1, QImage::Format_Indexed8);
    img.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    img.setPixel(0, 0, 0);
    img.setPixel(1, 0, 1);
    img.setPixel(2, 0, 1);
    QList<QRgb> used;
    const QByteArray own = BitmapToDIB(img, &used);
    // The table has all 256 entries although the picture uses two colours, and the 3 index bytes
    // are padded to 4.
    ASSERT_EQ(own.size(), 40 + 1024 + 4);
    EXPECT_EQ(u16At(own, 14), 8u);
    EXPECT_EQ(DIBPaletteSize(own), 1024u);
    // Each entry is blue, green, red and a zero byte, so red comes out as 0, 0, FF, 0.
    EXPECT_EQ(own.mid(40, 8), bytes({0, 0, 0xFF, 0, 0xFF, 0, 0, 0}));
    EXPECT_EQ(own.mid(40 + 1024), bytes({0, 1, 1, 0}));
    // An empty list is filled with the picture's own colours; a list that already has colours is
    // used as the palette, as below.
    EXPECT_EQ(used, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));

    QList<QRgb> palette{qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 0)};
    const QByteArray mapped = BitmapToDIB(img, &palette);
    ASSERT_EQ(mapped.size(), 40 + 1024 + 4);
    EXPECT_EQ(mapped.mid(40, 12), bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0}));
    // In the given palette red is entry 1 and blue entry 0, so the indices 0, 1, 1 become 1, 0, 0.
    // Keeping the old indices would swap the colours.
    EXPECT_EQ(mapped.mid(40 + 1024), bytes({1, 0, 0, 0}));
    EXPECT_EQ(palette.size(), 3); // a given palette is not replaced

    QImage mono(10, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    mono.setPixel(9, 0, 1);
    mono.setPixel(1, 1, 1);
    const QByteArray m = BitmapToDIB(mono);
    ASSERT_EQ(m.size(), 40 + 8 + 2 * 4);
    EXPECT_EQ(u16At(m, 14), 1u);
    // The pixels begin at 40 + 8, after two table entries. Ten pixels need 2 bytes, padded to 4,
    // with the leftmost pixel in the highest bit. The bottom row comes first with pixel 1 as 0x40;
    // then the top row has pixel 0 as 0x80 and pixel 9 as 0x40 in its second byte.
    EXPECT_EQ(m.mid(48), bytes({0x40, 0, 0, 0, 0x80, 0x40, 0, 0}));
}

TEST(BitmapToDIB, PicturesComeBackUnchangedFromTheirDIB) {
    // The widths try different row padding: 3 bytes grow to 4, 15 to 16 and 99 to 100, while 4
    // pixels fill 12 bytes exactly.
    for (QSize s : {QSize(1, 1), QSize(5, 3), QSize(33, 7), QSize(4, 64)}) {
        const QImage img = numbered(s.width(), s.height());
        const QImage back = DIBToImage(BitmapToDIB(img));
        ASSERT_EQ(back.size(), s);
        // The formats are made equal first, because images of different formats can compare as
        // unequal even with the same colours.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), img) << s.width() << "x" << s.height();
    }
    // A top-down DIB (negative height) reads the same rows in the other order.
    QByteArray topDown = header(40, 1, -2, 24) + bytes({0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
    // Each row is one pixel of three bytes plus one byte of padding. The first row in memory, red,
    // must become the top row.
    const QImage t = DIBToImage(topDown);
    ASSERT_EQ(t.size(), QSize(1, 2));
    EXPECT_EQ(t.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(t.pixel(0, 1), qRgb(0, 255, 0));
}

TEST(PaintDIB, EqualSizesCopyPixelForPixel) {
    const QImage img = numbered(8, 8);
    const QByteArray dib = BitmapToDIB(img);
    QImage canvas = whiteCanvas(20, 20);
    QPainter p(&canvas);
    // Right and bottom are not part of a RECT, so both areas are 4 by 3 and the direct copy
    // applies.
    PaintDIB(&p, RECT{5, 5, 9, 8}, dib, RECT{2, 3, 6, 6});
    p.end();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 5 && y < 8;
            // Canvas pixel (5, 5) shows picture pixel (2, 3). The source rectangle counts from the
            // top of the picture although the rows are stored from the bottom up.
            const QRgb want = inside ? img.pixel(x - 5 + 2, y - 5 + 3) : 0xFFFFFFFFu;
            ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
        }
}

TEST(PaintDIB, OtherSizesStretchEvenByOnePixel) {
    const QImage img = numbered(8, 8);
    const QByteArray dib = BitmapToDIB(img);
    {
        QImage canvas = whiteCanvas(16, 16);
        QPainter p(&canvas);
        PaintDIB(&p, RECT{0, 0, 16, 16}, dib, RECT{0, 0, 8, 8});
        p.end();
        // At exactly twice the size each pixel becomes a 2 by 2 block of its own colour, so the
        // stretch must not blend neighbours.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas.pixel(x, y), img.pixel(x / 2, y / 2)) << x << "," << y;
    }
    const struct { RECT dest; QPoint filled; } cases[] = {
        {RECT{0, 0, 9, 8}, QPoint(8, 0)}, // one column wider
        {RECT{0, 0, 8, 9}, QPoint(0, 8)}, // one row higher
    };
    for (const auto& c : cases) {
        QImage canvas = whiteCanvas(12, 12);
        QPainter p(&canvas);
        PaintDIB(&p, c.dest, dib, RECT{0, 0, 8, 8});
        p.end();
        // A copy would leave the extra column or row white; stretching fills it.
        EXPECT_NE(canvas.pixel(c.filled), 0xFFFFFFFFu);
        // This pixel lies diagonally just past the destination, so stretching must not spill over
        // the edge.
        EXPECT_EQ(canvas.pixel(c.dest.right, c.dest.bottom), 0xFFFFFFFFu);
        EXPECT_EQ(canvas.pixel(0, 0), img.pixel(0, 0));
    }
}

TEST(PaintDIB, EmptyOrDamagedBitmapsPaintNothing) {
    const QByteArray good = BitmapToDIB(numbered(4, 4));
    QByteArray hugeWidth = good;
    // At three bytes per pixel this row length no longer fits in 32 bits, so a wrapped product
    // could look small enough to pass.
    qToLittleEndian<int32_t>(0x7FFFFFFF, hugeWidth.data() + 4);
    QByteArray hugeUsed = header(40, 2, 2, 8, 0x40000000) + QByteArray(8, '\0');
    QByteArray bigHeader = good;
    // Adding as little as 16 to this header size wraps to 0 in 32 bits, which would put the pixels
    // back inside the data.
    qToLittleEndian<uint32_t>(0xFFFFFFF0u, bigHeader.data());
    // The 64 zero bytes are more than a 4 by 4 picture needs, 48 at 24 bits and 32 at 16 bits, so
    // those cases are refused for their header and not for missing data. INT_MIN is there because
    // it has no positive counterpart, so its row count cannot be found by changing the sign.
    const struct { QByteArray dib; const char* what; } cases[] = {
        {QByteArray(), "empty"},
        {good.left(good.size() - 1), "one byte short"},
        {good.left(30), "header cut short"},
        {hugeWidth, "width beyond the bytes"},
        {header(40, -4, 4, 24) + QByteArray(64, '\0'), "negative width"},
        {header(40, 4, INT_MIN, 24) + QByteArray(64, '\0'), "smallest height"},
        {header(40, 4, 0, 24), "no rows"},
        {header(40, 4, 4, 16) + QByteArray(64, '\0'), "16 bits"},
        {header(40, 4, 4, 24, 0, 1) + QByteArray(64, '\0'), "compressed"},
        {hugeUsed, "colour count beyond the bytes"},
        {bigHeader, "header size beyond the bytes"},
        {header(12, 4, 4, 24) + QByteArray(64, '\0'), "core header"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(DIBToImage(c.dib).isNull()) << c.what;
        QImage canvas = whiteCanvas(8, 8);
        QPainter p(&canvas);
        PaintDIB(&p, RECT{0, 0, 4, 4}, c.dib, RECT{0, 0, 4, 4});
        p.end();
        // Comparing the whole canvas also catches pixels painted outside the destination.
        EXPECT_EQ(canvas, whiteCanvas(8, 8)) << c.what;
    }
    // The bitmap is a good one, so the missing painter is the one thing tested; the call has to
    // return without drawing.
    PaintDIB(nullptr, RECT{0, 0, 4, 4}, good, RECT{0, 0, 4, 4});
}
