// Small picture files made by the tests themselves: PNGs of a size and
// colour, hand-made GIFs with chosen frames and delays, a PNG whose header
// claims a huge size, and resource containers.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace kppic {

inline QByteArray png(int width, int height, QColor color = QColor(40, 120, 200)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A 1x1 GIF of one frame per entry: colour index 0 (black) for even frames,
// 1 (white) for odd ones; each frame with a graphic control block of its
// delay (hundredths of a second) unless withDelays is off.
inline QByteArray gif(const std::vector<int>& delays, bool withDelays = true) {
    QByteArray b("GIF89a");
    b += QByteArray::fromHex("01000100800000" "000000FFFFFF");
    for (size_t i = 0; i < delays.size(); ++i) {
        if (withDelays) {
            const uint16_t d = uint16_t(int16_t(delays[i]));
            b += QByteArray::fromHex("21F90400");
            b += char(d & 0xFF);
            b += char(d >> 8);
            b += QByteArray::fromHex("0000");
        }
        b += QByteArray::fromHex("2C000000000100010000");
        b += QByteArray::fromHex(i % 2 ? "02024C0100" : "0202440100");
    }
    b += char(0x3B);
    return b;
}

inline void chunk(QByteArray& out, const char* type, const QByteArray& data) {
    const uint32_t n = uint32_t(data.size());
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    QByteArray body(type, 4);
    body += data;
    out += body;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    out += char(crc >> 24);
    out += char(crc >> 16);
    out += char(crc >> 8);
    out += char(crc);
}

// A PNG whose header claims width x height pixels with almost no data.
inline QByteArray hugePng(uint32_t width, uint32_t height) {
    QByteArray out = QByteArray::fromHex("89504E470D0A1A0A");
    QByteArray ihdr;
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) ihdr += char(v >> s);
    ihdr += QByteArray::fromHex("0806000000");
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", QByteArray::fromHex("789C030000000001"));
    chunk(out, "IEND", {});
    return out;
}

inline void le16(QByteArray& b, uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}
inline void le32(QByteArray& b, uint32_t v) {
    le16(b, uint16_t(v & 0xFFFF));
    le16(b, uint16_t(v >> 16));
}

// A placeable Windows metafile of width x height units (96 to the inch)
// filled by one rectangle of a solid colour (0x00BBGGRR).
inline QByteArray wmf(int16_t width, int16_t height, uint32_t colorRef) {
    QByteArray b;
    le32(b, 0x9AC6CDD7u);
    le16(b, 0);  // handle
    for (int16_t v : {int16_t(0), int16_t(0), width, height}) le16(b, uint16_t(v));
    le16(b, 96);
    le32(b, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8));
    le16(b, sum);
    const uint32_t words = 9 + 5 + 7 + 4 + 7 + 3;
    le16(b, 1);
    le16(b, 9);
    le16(b, 0x0300);
    le32(b, words);
    le16(b, 1);
    le32(b, 7);
    le16(b, 0);
    // SetWindowExt (0x020C): y, x.
    le32(b, 5);
    le16(b, 0x020C);
    le16(b, uint16_t(height));
    le16(b, uint16_t(width));
    // CreateBrushIndirect (0x02FC): style, colour, hatch.
    le32(b, 7);
    le16(b, 0x02FC);
    le16(b, 0);
    le32(b, colorRef);
    le16(b, 0);
    // SelectObject (0x012D) of object 0.
    le32(b, 4);
    le16(b, 0x012D);
    le16(b, 0);
    // Rectangle (0x041B): bottom, right, top, left.
    le32(b, 7);
    le16(b, 0x041B);
    for (int16_t v : {height, width, int16_t(0), int16_t(0)}) le16(b, uint16_t(v));
    le32(b, 3);
    le16(b, 0);
    return b;
}

// An enhanced metafile of width x height pixels filled by one rectangle.
inline QByteArray emf(int32_t width, int32_t height, uint32_t colorRef) {
    QByteArray records;
    auto rec = [&](uint32_t type, std::initializer_list<uint32_t> values) {
        le32(records, type);
        le32(records, uint32_t(8 + 4 * values.size()));
        for (uint32_t v : values) le32(records, v);
    };
    rec(39, {1, 0, colorRef, 0});                                // CREATEBRUSHINDIRECT
    rec(37, {1});                                                // SELECTOBJECT
    rec(43, {0, 0, uint32_t(width - 1), uint32_t(height - 1)});  // RECTANGLE
    rec(14, {0, 16, 20});                                        // EOF
    QByteArray b;
    le32(b, 1);
    le32(b, 88);
    for (int32_t v : {0, 0, width - 1, height - 1}) le32(b, uint32_t(v));
    for (int32_t v : {0, 0, width * 2645 / 100, height * 2645 / 100}) le32(b, uint32_t(v));
    le32(b, 0x464D4520u);
    le32(b, 0x10000u);
    le32(b, uint32_t(88 + records.size()));
    le32(b, 5);
    le16(b, 2);
    le16(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    for (int32_t v : {1024, 768, 270, 203}) le32(b, uint32_t(v));
    return b + records;
}

// A little-endian grey TIFF of 8 x 8 pixels with one page per grey level
// given (uncompressed, one strip a page), the pages chained one after the
// other.
inline QByteArray tiffPages(const std::vector<uint8_t>& greys) {
    constexpr uint16_t kSide = 8;
    constexpr uint32_t kPixels = kSide * kSide;
    constexpr uint16_t kEntries = 8;
    constexpr uint32_t kDirectory = 2 + kEntries * 12 + 4;
    QByteArray b("II*\0", 4);
    le32(b, 8);  // the first directory follows the header
    for (size_t page = 0; page < greys.size(); ++page) {
        const uint32_t at = uint32_t(b.size());
        const uint32_t pixels = at + kDirectory;
        const uint32_t next = page + 1 < greys.size() ? pixels + kPixels : 0;
        le16(b, kEntries);
        auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
            le16(b, tag);
            le16(b, type);
            le32(b, 1);
            if (type == 3) {
                le16(b, uint16_t(value));
                le16(b, 0);
            } else {
                le32(b, value);
            }
        };
        entry(256, 3, kSide);    // width
        entry(257, 3, kSide);    // height
        entry(258, 3, 8);        // bits per sample
        entry(259, 3, 1);        // no compression
        entry(262, 3, 1);        // black is zero
        entry(273, 4, pixels);   // the strip
        entry(278, 3, kSide);    // rows per strip
        entry(279, 4, kPixels);  // the strip's length
        le32(b, next);
        b += QByteArray(int(kPixels), char(greys[page]));
    }
    return b;
}

} // namespace kppic
