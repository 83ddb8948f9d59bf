/*
 * Converts pictures to packed DIBs and back, and paints a packed DIB through a QPainter.
 * BitmapToDIB writes header, colour table and rows into one zero-filled buffer, while DIBToImage
 * checks such a buffer completely before it touches a pixel. Both take the row length from
 * strideOf, and the reader finds its first row through DIBPaletteSize when the header gives no
 * colour count. PaintDIB decodes the bytes anew on each call and keeps no state between calls.
 */
#include "canvas/SlatewellBitmap.h"

#include <QPainter>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
// A packed DIB larger than this is not made nor read.
constexpr qint64 kMaxImageBytes = qint64(1) << 30;

// These readers and the writers below fix the byte order whatever the host uses, and accept
// unaligned addresses. They check no bounds, so the caller must have proved that the bytes exist.
uint32_t u32(const uchar* p) { return qFromLittleEndian<uint32_t>(p); }
int32_t i32(const uchar* p) { return qFromLittleEndian<int32_t>(p); }
uint16_t u16(const uchar* p) { return qFromLittleEndian<uint16_t>(p); }

void put32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian<uint32_t>(v, b.data() + at); }
void put16(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian<uint16_t>(v, b.data() + at); }

// Rounds a row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, so 12 bytes of which 9 hold pixels. The 64-bit width keeps the product from overflowing
// before the caller's size check.
qint64 strideOf(qint64 width, int bits) { return ((width * bits + 31) / 32) * 4; }

} // namespace

// Works in three steps: choose a bit count, let Qt convert the picture to a matching format, then
// copy the rows in reverse order. A picture over the size limit or a failed conversion gives an
// empty array, and the caller's palette is then left alone.
QByteArray BitmapToDIB(const QImage& bitmap, QList<QRgb>* palette) {
    if (bitmap.isNull()) return {};
    const int depth = bitmap.depth();
    const int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
    const qint64 w = bitmap.width(), h = bitmap.height();
    const qint64 stride = strideOf(w, bits);
    if (stride * h > kMaxImageBytes) return {};

    QImage src;
    QList<QRgb> table;
    const bool usePalette = palette && !palette->isEmpty();
    if (bits == 24) {
        // Premultiplied pixels are already scaled by their alpha, so dropping the alpha byte later
        // composes them over black: red 255 at alpha 128 is stored as 128.
        src = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        const QImage::Format format = bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
        const int maxColors = 1 << bits;
        if (usePalette) {
            // Through true colour, so that an indexed picture takes the palette's colours too.
            src = bitmap.convertToFormat(QImage::Format_ARGB32)
                      .convertToFormat(format, palette->mid(0, maxColors), Qt::ThresholdDither | Qt::AvoidDither);
        } else {
            src = bitmap.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
        }
        table = src.colorTable();
        if (table.size() > maxColors) table.resize(maxColors);
    }
    if (src.isNull()) return {};

    // Room is kept for the full table, 8 bytes at 1 bit and 1024 at 8 bits, even if the picture
    // has fewer colours. The header's colour count stays 0, which readers take as a full table, so
    // a shorter one would shift the rows.
    const qsizetype tableBytes = bits == 24 ? 0 : qsizetype(4) << bits;
    QByteArray dib(qsizetype(kInfoHeaderSize) + tableBytes + qsizetype(stride * h), '\0');
    put32(dib, 0, kInfoHeaderSize);
    put32(dib, 4, uint32_t(w));
    put32(dib, 8, uint32_t(h));
    put16(dib, 12, 1);
    put16(dib, 14, uint16_t(bits));
    put32(dib, 20, uint32_t(stride * h)); // image size; compression, resolution and colour counts stay 0
    uchar* out = reinterpret_cast<uchar*>(dib.data());
    for (qsizetype i = 0; i < table.size(); ++i) {
        uchar* q = out + kInfoHeaderSize + 4 * i;
        q[0] = uchar(qBlue(table[i]));
        q[1] = uchar(qGreen(table[i]));
        q[2] = uchar(qRed(table[i]));
    }
    uchar* rows = out + kInfoHeaderSize + tableBytes;
    for (qint64 y = 0; y < h; ++y) {
        uchar* row = rows + (h - 1 - y) * stride;
        const uchar* line = src.constScanLine(int(y));
        if (bits == 24) {
            const QRgb* px = reinterpret_cast<const QRgb*>(line);
            for (qint64 x = 0; x < w; ++x) {
                row[3 * x] = uchar(qBlue(px[x]));
                row[3 * x + 1] = uchar(qGreen(px[x]));
                row[3 * x + 2] = uchar(qRed(px[x]));
            }
        } else {
            // Copies only the bytes that hold pixels, as the two strides need not agree: 10 pixels
            // at 1 bit take 2 bytes of a 4-byte row. The padding stays zero from the buffer's
            // construction. Format_Mono puts the leftmost pixel in the highest bit, as a DIB does.
            std::memcpy(row, line, size_t((w * bits + 7) / 8));
        }
    }
    // Reached only on success. A 24-bit result has no table, so an empty palette stays empty.
    if (palette && palette->isEmpty()) *palette = table;
    return dib;
}

UINT DIBPaletteSize(const void* dib, size_t size) {
    if (!dib || size < 4) return 0;
    const auto* p = static_cast<const uchar*>(dib);
    const uint32_t headerSize = u32(p);
    // The size field tells the two header kinds apart. The count at offset 32 and the bit count at
    // offset 14 may be read only once 40 bytes are known to be there.
    if (headerSize >= kInfoHeaderSize) {
        if (size < kInfoHeaderSize) return 0;
        const uint32_t used = u32(p + 32);
        // A count too large to give in 32 bits saturates: no data holds it.
        if (used != 0) return used > std::numeric_limits<UINT>::max() / 4 ? std::numeric_limits<UINT>::max() : used * 4;
        switch (u16(p + 14)) {
        case 1: return 8;
        case 4: return 64;
        case 8: return 1024;
        default: return 0;
        }
    }
    // The older header has 3-byte table entries and no colour count, so the size follows from the
    // bit count alone: 16 colours give 48 bytes.
    if (headerSize == kCoreHeaderSize && size >= kCoreHeaderSize) {
        switch (u16(p + 10)) {
        case 1: return 6;
        case 4: return 48;
        case 8: return 768;
        default: return 0;
        }
    }
    return 0;
}

// Every field is checked before use, and the pixel loops rely on that: they test no bounds
// themselves. The 12-byte header is refused here although DIBPaletteSize can measure it.
QImage DIBToImage(const QByteArray& dib) {
    const auto* p = reinterpret_cast<const uchar*>(dib.constData());
    const qint64 size = dib.size();
    if (size < kInfoHeaderSize) return {};
    const uint32_t headerSize = u32(p);
    if (headerSize < kInfoHeaderSize || headerSize > size) return {};
    const qint64 w = i32(p + 4);
    // Held in 64 bits so that negating the smallest 32-bit height cannot overflow. A negative
    // height marks rows stored from the top down.
    const qint64 rawH = i32(p + 8);
    const int bits = u16(p + 14);
    const uint32_t compression = u32(p + 16);
    if (w <= 0 || rawH == 0 || compression != 0) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};
    const bool bottomUp = rawH > 0;
    const qint64 h = bottomUp ? rawH : -rawH;
    const qint64 stride = strideOf(w, bits);
    // The side limits come first, so that stride * h is computed only for values whose product
    // fits.
    if (w > 65535 || h > 65535 || stride * h > kMaxImageBytes) return {};
    const uint32_t used = u32(p + 32);
    // A colour count in the header moves the rows at any bit depth, so a table that comes with a
    // 24-bit picture is skipped as well.
    const qint64 tableBytes = used != 0 ? qint64(used) * 4 : qint64(DIBPaletteSize(p, size_t(size)));
    const qint64 offset = qint64(headerSize) + tableBytes;
    if (offset + stride * h > size) return {};

    QList<QRgb> table;
    if (bits <= 8) {
        // At most 2^bits entries are used, though all of them count for the offset: 300 entries at
        // 8 bits load 256 colours and the rows still start 1200 bytes after the header.
        const qint64 count = std::min<qint64>(tableBytes / 4, qint64(1) << bits);
        for (qint64 i = 0; i < count; ++i) {
            const uchar* q = p + headerSize + 4 * i;
            table << qRgb(q[2], q[1], q[0]);
        }
        while (table.size() < (1 << bits)) table << qRgb(0, 0, 0);
    }
    QImage image(int(w), int(h), bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull()) return {};
    if (bits <= 8) image.setColorTable(table);
    for (qint64 y = 0; y < h; ++y) {
        const uchar* row = p + offset + (bottomUp ? h - 1 - y : y) * stride;
        uchar* line = image.scanLine(int(y));
        for (qint64 x = 0; x < w; ++x) {
            switch (bits) {
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts it by 5.
            // At 4 bits an even x takes the high half of the byte.
            case 1: line[x] = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: line[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
            case 8: line[x] = row[x]; break;
            case 24: reinterpret_cast<QRgb*>(line)[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            case 32: reinterpret_cast<QRgb*>(line)[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return image;
}

// All early returns come before save(), so the painter's state stack stays balanced. Right and
// bottom are exclusive, so a width is right minus left.
void PaintDIB(QPainter* painter, const RECT& destination, const QByteArray& dib, const RECT& source) {
    if (!painter || dib.isEmpty()) return;
    const QImage image = DIBToImage(dib);
    if (image.isNull()) return;
    const int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    painter->save();
    // Source mode replaces what is already on the target instead of blending with it.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (dw == sw && dh == sh) {
        // Direct copy: the source rectangle's pixels land one to one at the
        // destination's top-left corner.
        painter->drawImage(QPoint(destination.left, destination.top), image, QRect(source.left, source.top, sw, sh));
    } else {
        painter->drawImage(QRectF(destination.left, destination.top, dw, dh), image, QRectF(source.left, source.top, sw, sh));
    }
    painter->restore();
}
