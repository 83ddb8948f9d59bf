// The first picture and frame rate of a page background movie, read from its
// bytes: plain and zlib-compressed movies, the two bitmap tags and the marker
// pair older writers put before a picture; damaged movies, LZMA movies, other
// files and lengths beyond the limit give nothing, without reading past the
// bytes there.
#include "canvas/paint/KpMoviePicture.h"

#include <QBuffer>
#include <QImage>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Low byte first: le(0x1234, 2) gives 34 12. Higher bytes that do not fit are dropped without
// notice, and `bytes` must not exceed 4, as a shift by 32 or more is undefined.
QByteArray le(quint32 v, int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The code sits above a six-bit length. Three bytes under code 9 give 9 * 64 + 3 = 0x0243, stored
// as 43 02. A length of 63 is the mark for the long form, so bodies from 63 bytes on carry a
// separate four-byte length.
QByteArray tag(int code, const QByteArray& body) {
    if (body.size() < 63) return le(quint32(code << 6 | body.size()), 2) + body;
    return le(quint32(code << 6 | 0x3F), 2) + le(quint32(body.size()), 4) + body;
}

// A movie of 400 x 300 pixels at `fps` whose tags follow its header.
QByteArray movie(const QByteArray& tags, double fps, bool compressed = false) {
    // The frame rectangle: 15-bit fields 0, 8000, 0, 6000 twips.
    std::vector<bool> bits;
    // Appends the low n bits of v, highest first, as the rectangle is packed without byte
    // alignment.
    const auto put = [&](quint32 v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1);
    };
    // The first five bits give the width of the four fields. They are signed, and 15 bits reach
    // 16383, so 8000 stays positive. At 20 twips a pixel this is 400 x 300; the 65 bits are padded
    // to 9 bytes.
    put(15, 5);
    for (quint32 v : {0u, 8000u, 0u, 6000u})
        put(v, 15);
    QByteArray rect((int(bits.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) rect[int(i / 8)] = char(rect[int(i / 8)] | (0x80 >> (i % 8)));
    // The rate is 8.8 fixed point: 24.5 * 256 = 6272, stored as 80 18. A frame count of 1 follows,
    // and tags 1 and 0 show the frame and end the movie.
    const QByteArray body = rect + le(quint32(fps * 256), 2) + le(1, 2) + tags + tag(1, {}) + tag(0, {});
    // qCompress puts its own four-byte length before the zlib stream, which mid(4) removes. The
    // length in the header is that of the uncompressed movie, including its 8 header bytes, in
    // both forms.
    if (compressed) return "CWS" + QByteArray(1, 8) + le(quint32(8 + body.size()), 4) + qCompress(body).mid(4);
    return "FWS" + QByteArray(1, 8) + le(quint32(8 + body.size()), 4) + body;
}

} // namespace

TEST(MoviePicture, TheFirstBitmapAndTheFrameRateOfEveryForm) {
    QImage sea(40, 30, QImage::Format_RGB32);
    sea.fill(QColor(30, 120, 200));
    const QByteArray jpeg = encoded(sea, "JPEG"), png = encoded(sea, "PNG");
    const QByteArray background = tag(9, QByteArray("\xFF\xFF\xFF", 3));
    const QByteArray jpeg2 = tag(21, le(1, 2) + jpeg);
    // The four bytes after the picture's id say where the alpha data starts, counted from the
    // start of the JPEG, so here they equal its size.
    const QByteArray jpeg3 =
        tag(35, le(1, 2) + le(quint32(jpeg.size()), 4) + jpeg + qCompress(QByteArray(64, '\xFF')).mid(4));
    const QByteArray whole = movie(background + jpeg2, 12);
    // Rate and picture are judged apart: a movie cut in half still has its header and gives 12
    // with no picture, while one cut to 10 bytes ends inside the frame rectangle and gives
    // neither.
    const struct {
        const char* name;
        QByteArray bytes;
        double fps; // 0: none read
        bool picture;
    } cases[] = {
        {"plain, JPEG picture", whole, 12, true},
        {"compressed", movie(background + jpeg2, 24.5, true), 24.5, true},
        {"PNG picture", movie(tag(21, le(1, 2) + png), 12), 12, true},
        {"with its alpha data", movie(jpeg3, 15), 15, true},
        {"older writer's markers", movie(tag(21, le(1, 2) + QByteArray("\xFF\xD9\xFF\xD8", 4) + jpeg), 12), 12, true},
        {"the first of two", movie(jpeg2 + tag(21, le(2, 2) + encoded(QImage(8, 8, QImage::Format_RGB32), "PNG")), 12),
         12, true},
        {"no bitmap", movie(background, 8), 8, false},
        {"a bitmap that is no picture", movie(tag(21, le(1, 2) + "not a picture"), 12), 12, false},
        {"alpha offset beyond its tag", movie(tag(35, le(1, 2) + le(0x7FFFFFFF, 4) + jpeg), 12), 12, false},
        {"cut in the picture", whole.left(whole.size() / 2), 12, false},
        {"cut in the header", whole.left(10), 0, false},
        {"LZMA movie", "ZWS" + whole.mid(3), 0, false},
        {"another file", encoded(sea, "PNG"), 0, false},
        {"stated beyond the limit",
         "FWS" + QByteArray(1, 8) + le(quint32(kp::paint::kMaxMovieBytes + 1), 4) + whole.mid(8), 0, false},
        {"compressed stream broken", "CWS" + QByteArray(1, 8) + le(4096, 4) + QByteArray(40, 'x'), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kp::paint::KpMoviePicture read = kp::paint::ParseMoviePicture(c.bytes);
        EXPECT_DOUBLE_EQ(read.framesPerSecond, c.fps);
        ASSERT_EQ(!read.picture.isNull(), c.picture);
        if (!c.picture) continue;
        // The second bitmap of the two-picture movie is 8 x 8, so the size tells which one was
        // taken.
        EXPECT_EQ(read.picture.size(), sea.size());
        // JPEG loses a little colour, hence a summed tolerance of 20 over the three channels.
        const QRgb middle = read.picture.pixel(20, 15);
        EXPECT_LT(std::abs(qRed(middle) - 30) + std::abs(qGreen(middle) - 120) + std::abs(qBlue(middle) - 200), 20);
    }
}
