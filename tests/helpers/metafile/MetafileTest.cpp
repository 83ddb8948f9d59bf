// Windows metafiles: the header is checked against the bytes before the
// library sees them (the library sizes its buffers from the header's
// largest-record field); a sound file converts to SVG, the others to nothing.
#include "helpers/metafile/KpMetafile.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The low byte goes first whatever the host's byte order, so 0x0300 is stored as 00 03.
void le16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void le32(QByteArray& b, uint32_t v) {
    le16(b, uint16_t(v & 0xFFFF));
    le16(b, uint16_t(v >> 16));
}

// The params must have an even length: sizes are counted in 16-bit words, and size() / 2 would
// drop an odd byte from the count.
struct Record {
    uint16_t function;
    QByteArray params;
};

// A metafile of the records and the end record; the header's fields as
// given (the right ones where left at their defaults).
QByteArray wmf(const QList<Record>& records, int64_t maxRecord = -1, bool placeable = true, int64_t words = -1) {
    QByteArray body;
    // Starts at 3 because the end record is itself 3 words long, so an empty list still gets a
    // correct largest-record field.
    uint32_t largest = 3;
    for (const Record& r : records) {
        // A record's size is in words and includes its own size and function fields: Rectangle
        // with four parameters is 3 + 4 = 7.
        const uint32_t size = 3 + uint32_t(r.params.size() / 2);
        largest = std::max(largest, size);
        le32(body, size);
        le16(body, r.function);
        body += r.params;
    }
    le32(body, 3);
    le16(body, 0);
    QByteArray out;
    if (placeable) {
        le32(out, 0x9AC6CDD7u);
        le16(out, 0);
        for (uint16_t v : {0, 0, 40, 30}) le16(out, v);
        le16(out, 96);
        le32(out, 0);
        uint16_t sum = 0;
        // The checksum is the XOR of the ten words before it. The uint8_t casts matter where char
        // is signed: a byte such as 0xD7 would otherwise spread ones into the upper half.
        for (int i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
        le16(out, sum);
    }
    le16(out, 1);
    le16(out, 9);
    le16(out, 0x0300);
    // The stated length covers the 9-word header and the records, not the placeable header. For
    // kRectangle that is 9 + 5 + 7 + 4 + 7 + 3 = 35 words.
    le32(out, words >= 0 ? uint32_t(words) : uint32_t(9 + body.size() / 2));
    le16(out, 1);
    le32(out, maxRecord >= 0 ? uint32_t(maxRecord) : largest);
    le16(out, 0);
    return out + body;
}

QByteArray params(std::initializer_list<uint16_t> words) {
    QByteArray b;
    for (uint16_t w : words) le16(b, w);
    return b;
}

// Metafile parameters are stored last argument first, so the window extent reads height 30, width
// 40, and the rectangle bottom, right, top, left. SelectObject's 0 is the slot of the brush, the
// only object created.
const QList<Record> kRectangle = {
    {0x020C, params({30, 40})},             // SetWindowExt
    {0x02FC, params({0, 0x00FF, 0, 0})},    // CreateBrushIndirect, red
    {0x012D, params({0})},                  // SelectObject
    {0x041B, params({30, 40, 0, 0})},       // Rectangle
};

} // namespace

TEST(WindowsMetafile, HeadersThatDisagreeWithTheirBytesAreRefusedBeforeTheLibrary) {
    const QByteArray good = wmf(kRectangle);
    QByteArray badSum = good;
    // Offset 20 is the low byte of the checksum, the last word of the 22-byte placeable header.
    badSum[20] = char(badSum[20] ^ 0x55);
    // The 6 bytes of the end record are swapped for 6 others, so the file's length still agrees
    // with the header and the record's own size is at fault.
    QByteArray beyond = good.left(good.size() - 6);
    le32(beyond, 0x7FFFFFFF);
    le16(beyond, 0x041B);
    // The 19 bytes that once made the reader reserve 3.6 GB.
    QByteArray nineteen;
    le16(nineteen, 1);
    le16(nineteen, 9);
    le16(nineteen, 0x0300);
    le32(nineteen, 10);
    le16(nineteen, 0);
    le32(nineteen, 0x6B6B6B6Bu);
    le16(nineteen, 0);
    nineteen.append('\0');
    ASSERT_EQ(nineteen.size(), 19);
    const struct {
        const char* what;
        QByteArray bytes;
        bool sound;
    } cases[] = {
        {"a rectangle", good, true},
        {"without placeable header", wmf(kRectangle, -1, false), true},
        {"no records but the end", wmf({}), true},
        {"the 19-byte file", nineteen, false},
        {"largest record beyond the file", wmf(kRectangle, 1 << 20), false},
        {"largest record stated too small", wmf(kRectangle, 4), false},
        {"a record leaving the file", beyond, false},
        {"no end record", good.left(good.size() - 6), false},
        {"cut inside a record", good.left(good.size() - 9), false},
        {"more words stated than held", wmf(kRectangle, -1, true, 1 << 20), false},
        {"placeable checksum wrong", badSum, false},
        {"header only", good.left(22 + 18), false},
        {"empty", QByteArray(), false},
        {"an enhanced metafile's start", QByteArray::fromHex("0100000084000000"), false},
    };
    // For a sound case only the check's verdict is asserted; the conversion runs, but its result
    // is left open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kp::IsSoundWmf(c.bytes), c.sound);
        const std::optional<QByteArray> svg = kp::WmfToSvg(c.bytes);
        if (!c.sound) EXPECT_FALSE(svg);
    }
    const std::optional<QByteArray> svg = kp::WmfToSvg(good);
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->contains("<svg"));
}

// The seed files of the metafile fuzz target read as the unit cases say.
TEST(WindowsMetafile, TheFuzzSeedsAreJudgedLikeTheUnitCases) {
    const QString folder = QStringLiteral(KP_SOURCE_DIR "/tests/fuzz/corpus/fuzz_wmf_header/");
    const struct {
        const char* name;
        bool sound;
    } seeds[] = {{"rectangle.wmf", true}, {"plain.wmf", true}, {"huge-record-19.wmf", false},
                 {"record-beyond.wmf", false}, {"understated.wmf", false}};
    for (const auto& s : seeds) {
        QFile f(folder + QLatin1String(s.name));
        // An unreadable seed has to stop the test: it would read as empty bytes, which count as
        // unsound, and the seeds expected to be refused would pass.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.name;
        EXPECT_EQ(kp::IsSoundWmf(f.readAll()), s.sound) << s.name;
    }
}
