/*
 * Reads just enough of a JPEG or PNG file to tell whether its compressed bytes can go into a PDF
 * unchanged, and makes and recognises the marker images that stand for such files. ImageStreamOf
 * tries the JPEG header first, then the PNG chunks, and on request test-decodes the data before
 * handing the stream out. Marker and MarkerIndex are a pair: both take the fixed samples from
 * markerSample, so a change to the pattern reaches both at once.
 */
#include "helpers/KpPdfPictureData.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

#include <zlib.h>

namespace kp::pdfpicture {

std::optional<JpegFrame> JpegFrameOf(const QByteArray& b) {
    // Past the end this reads as 0, so a file cut short inside a frame header gives zero fields
    // instead of a read outside the array.
    const auto at = [&](qsizetype i) { return i < b.size() ? uint8_t(b[i]) : uint8_t(0); };
    if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (at(i) != 0xFF) return std::nullopt;
        // A marker may be preceded by any number of 0xFF fill bytes; the loop below steps over
        // them so that i + 2 lands on the segment's length.
        uint8_t marker = at(i + 1);
        while (marker == 0xFF && i + 2 < b.size()) marker = at(++i + 1);
        i += 2;
        // These markers stand alone with no length after them, so the walk goes straight on to the
        // next marker.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        const int length = (at(i) << 8) | at(i + 1);
        if (length < 2) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8) return std::nullopt;
            // After the two length bytes come precision, height, width and components: 00 11 08 01
            // E0 02 80 03 gives 8 bits, height 480, width 640 and 3 components. Height comes
            // before width in the file.
            return JpegFrame{(at(i + 5) << 8) | at(i + 6), (at(i + 3) << 8) | at(i + 4), at(i + 2), at(i + 7)};
        }
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
            return std::nullopt;  // another kind of frame, or data before any frame
        // The length counts its own two bytes but not the marker, so this lands on the next 0xFF.
        i += length;
    }
    return std::nullopt;
}

std::optional<PngData> PngDataOf(const QByteArray& b) {
    if (!b.startsWith("\x89PNG\r\n\x1a\n")) return std::nullopt;
    const auto u32 = [&](qsizetype i) {
        return uint32_t(uint8_t(b[i])) << 24 | uint32_t(uint8_t(b[i + 1])) << 16 | uint32_t(uint8_t(b[i + 2])) << 8 |
               uint32_t(uint8_t(b[i + 3]));
    };
    PngData png;
    bool header = false;
    for (qsizetype i = 8; i + 12 <= b.size();) {
        const qsizetype length = qsizetype(u32(i));
        // Twelve bytes surround a chunk's data: length, type and CRC, four each. Once this holds,
        // the reads inside the chunk stay within the file.
        if (length < 0 || i + 12 + length > b.size()) return std::nullopt;
        const QByteArrayView type(b.constData() + i + 4, 4);
        const qsizetype data = i + 8;
        if (type == "IHDR") {
            if (length < 13) return std::nullopt;
            png.width = int(u32(data));
            png.height = int(u32(data + 4));
            const int depth = uint8_t(b[data + 8]), colour = uint8_t(b[data + 9]);
            // The last three bytes are compression, filter method and interlace; only 0 is taken
            // for each.
            if (depth != 8 || (colour != 0 && colour != 2) || b[data + 10] != 0 || b[data + 11] != 0 || b[data + 12] != 0)
                return std::nullopt;
            png.components = colour == 2 ? 3 : 1;
            header = true;
        } else if (type == "tRNS" || type == "PLTE") {
            return std::nullopt;
        } else if (type == "IDAT") {
            // An image may be split over several IDAT chunks at arbitrary bytes; only joined in
            // file order do they form one zlib stream.
            png.idat.append(b.constData() + data, length);
        } else if (type == "IEND") {
            break;
        }
        i += 12 + length;
    }
    if (!header || png.idat.isEmpty() || png.width < 1 || png.height < 1) return std::nullopt;
    return png;
}

std::optional<QByteArray> Inflated(const QByteArray& z, qsizetype expected) {
    if (expected < 0) return std::nullopt;
    // The spare byte shows up streams that are too long: one byte more ends with got at expected +
    // 1, and anything longer does not reach Z_STREAM_END.
    QByteArray out(expected + 1, Qt::Uninitialized);
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.constData()));
    s.avail_in = uInt(z.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const qsizetype got = qsizetype(s.total_out);
    inflateEnd(&s);
    if (rc != Z_STREAM_END || got != expected) return std::nullopt;
    out.truncate(got);
    return out;
}

std::optional<ImageStream> ImageStreamOf(const QByteArray& file, bool checkData) {
    if (const std::optional<JpegFrame> frame = JpegFrameOf(file)) {
        if (frame->precision != 8 || (frame->components != 1 && frame->components != 3) || frame->width < 1 ||
            frame->height < 1)
            return std::nullopt;
        if (checkData) {
            // libjpeg reads every block at an eighth of the size: damaged data shows.
            QByteArray copy = file;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "jpeg");
            // Rounded up, so a width of 641 is read as 81.
            reader.setScaledSize(QSize(std::max(1, (frame->width + 7) / 8), std::max(1, (frame->height + 7) / 8)));
            if (reader.read().isNull()) return std::nullopt;
        }
        return ImageStream{true, frame->width, frame->height, frame->components, file};
    }
    std::optional<PngData> png = PngDataOf(file);
    if (!png) return std::nullopt;
    if (checkData) {
        // The extra byte is the row's filter type: a 640 by 480 RGB picture has rows of 1921 bytes
        // and must inflate to 922080.
        const qsizetype row = qsizetype(png->width) * png->components + 1;
        const std::optional<QByteArray> rows = Inflated(png->idat, row * png->height);
        if (!rows) return std::nullopt;
        // PNG defines the row filters 0 to 4; a larger first byte means damaged data even when the
        // total size is right.
        for (qsizetype y = 0; y < png->height; ++y)
            if (uint8_t(rows->at(y * row)) > 4) return std::nullopt;
    }
    return ImageStream{false, png->width, png->height, png->components, std::move(png->idat)};
}

namespace {
// The fixed samples of a marker's first row and the rest of its second.
QRgb markerSample(int x, int y) {
    return qRgb((x * 37 + 11 + y * 101) & 255, (x * 91 + 200 + y * 17) & 255, (x * 53 + 7 + y * 29) & 255);
}
} // namespace

QImage Marker(int index) {
    QImage marker(kMarkerWidth, kMarkerHeight, QImage::Format_RGB32);
    for (int y = 0; y < kMarkerHeight; ++y)
        for (int x = 0; x < kMarkerWidth; ++x) marker.setPixel(x, y, markerSample(x, y));
    // Only 24 bits fit into a pixel, so an index comes back unchanged only from 0 to 0xFFFFFF.
    // Index 5 is stored as 000005 with its complement FFFFFA beside it.
    const uint32_t code = uint32_t(index) & 0xFFFFFFu;
    marker.setPixel(0, 1, 0xFF000000u | code);
    marker.setPixel(1, 1, 0xFF000000u | (~code & 0xFFFFFFu));
    return marker;
}

int MarkerIndex(const QByteArray& samples) {
    if (samples.size() != kMarkerWidth * kMarkerHeight * 3) return -1;
    const auto* s = reinterpret_cast<const uint8_t*>(samples.constData());
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = s + (y * kMarkerWidth + x) * 3;
        return qRgb(p[0], p[1], p[2]);
    };
    // Row 1 starts at x = 2 because its first two pixels hold the index and its complement, which
    // are checked against each other below.
    for (int y = 0; y < kMarkerHeight; ++y)
        for (int x = (y == 1 ? 2 : 0); x < kMarkerWidth; ++x)
            if (pixel(x, y) != markerSample(x, y)) return -1;
    const uint32_t code = pixel(0, 1) & 0xFFFFFFu, check = pixel(1, 1) & 0xFFFFFFu;
    if ((code ^ check) != 0xFFFFFFu) return -1;
    return int(code);
}

} // namespace kp::pdfpicture
