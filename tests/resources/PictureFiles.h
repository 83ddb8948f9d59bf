// Small picture files made by the tests themselves: PNGs of a size and
// colour, hand-made GIFs with chosen frames and delays, a PNG whose header
// claims a huge size, and resource containers.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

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

} // namespace kppic
