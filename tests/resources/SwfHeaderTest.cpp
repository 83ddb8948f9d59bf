// Flash movie headers: the stage, frame rate and frame count of uncompressed,
// zlib and LZMA movies, and the headers that must be refused.
#include "resources/media/KpSwfHeader.h"

#include "resources/KpStoweryHelpers.h"
#include "tests/support/KpMovieFiles.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <lzma.h>
#include <zlib.h>

#include <gtest/gtest.h>

using namespace kp::stowery;

namespace {

using kptest::le32;
using kptest::movieBody;
using kptest::fws;

// Builds a zlib movie: eight plain bytes (signature, version, length), then the packed body.
QByteArray cws(const QByteArray& body) {
    // compressBound gives the worst case, so compress cannot run out of room.
    QByteArray packed(int(compressBound(uLong(body.size()))), '\0');
    uLongf size = uLongf(packed.size());
    // size goes in as the room available and comes back as the bytes used, which the resize then
    // cuts to.
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
             uLong(body.size()));
    packed.resize(int(size));
    // The length field counts the movie unpacked, the eight header bytes included, not the size of
    // the packed data.
    return QByteArray("CWS\x0a", 4) + le32(8 + body.size()) + packed;
}

// Builds an LZMA movie: signature and version, unpacked length, packed length, five property
// bytes, then the data from byte 17 on. The tests for broken movies rely on these offsets.
QByteArray zws(const QByteArray& body) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    // The buffer does not grow, so a body has to pack into 4096 bytes.
    QByteArray out(4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(body.constData());
    stream.avail_in = size_t(body.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = size_t(out.size());
    // With LZMA_FINISH the encoder returns LZMA_OK while there is more to do; any other result,
    // normally the end of the stream, stops the loop.
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {}
    out.resize(out.size() - int(stream.avail_out));
    lzma_end(&stream);
    // "lzma alone" is 5 property bytes, 8 size bytes, the data.
    const QByteArray data = out.mid(13);
    // The eight size bytes of the "alone" format are left out, and the packed length does not
    // count the five property bytes.
    return QByteArray("ZWS\x0d", 4) + le32(8 + body.size()) + le32(quint32(data.size())) + out.left(5) + data;
}

} // namespace

TEST(SwfHeader, ReadsTheStageRateAndCountOfEachCompression) {
    // The stage is given in twips, 20 to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400.
    const QByteArray body = movieBody(0, 11000, 0, 8000, 16, 24.5, 300);
    const struct {
        const char* name;
        QByteArray movie;
        SwfHeader::Compression compression;
    } cases[] = {
        {"FWS", fws(body), SwfHeader::None},
        {"CWS", cws(body), SwfHeader::Zlib},
        {"ZWS", zws(body), SwfHeader::Lzma},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SwfHeader> header = ParseSwfHeader(c.movie);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->compression, c.compression);
        EXPECT_EQ(header->stageSize(), QSize(550, 400));
        EXPECT_DOUBLE_EQ(header->frameRate, 24.5);
        EXPECT_EQ(header->frameCount, 300);
    }
}

TEST(SwfHeader, AStageOffTheOriginAndWideFieldsAreMeasuredFromTheirCorner) {
    const std::optional<SwfHeader> header = ParseSwfHeader(fws(movieBody(-2000, 4000, 100, 2100, 31, 12, 1)));
    ASSERT_TRUE(header);
    // The size is the distance between the edges: (4000 + 2000) / 20 = 300 wide and (2100 - 100) /
    // 20 = 100 high.
    EXPECT_EQ(header->stageSize(), QSize(300, 100));
}

TEST(SwfHeader, RefusesBadHeaders) {
    const QByteArray good = movieBody(0, 11000, 0, 8000, 16, 24, 1);
    QByteArray brokenZlib = cws(good);
    // The eight header bytes and the two bytes that open the zlib stream stay whole, so the
    // failure has to come from the packed data.
    for (int i = 10; i < brokenZlib.size(); ++i) brokenZlib[i] = char(0x5a ^ i);
    QByteArray brokenLzma = zws(good);
    // Damage starts after the five property bytes, so these are still valid and only the data is
    // broken.
    for (int i = 17; i < brokenLzma.size(); ++i) brokenLzma[i] = char(0xff);
    const struct {
        const char* name;
        QByteArray movie;
    } cases[] = {
        {"empty", {}},
        {"signature only", "FWS"},
        {"eight bytes", fws(good).left(8)},
        {"truncated rectangle", fws(good).left(12)},
        {"truncated rate", fws(good).left(16)},
        {"garbage", QByteArray(64, '\x17')},
        {"other signature", "GIF89a" + good},
        {"CWS with broken zlib", brokenZlib},
        {"CWS truncated", cws(good).left(9)},
        {"ZWS with broken LZMA", brokenLzma},
        {"ZWS without properties", zws(good).left(14)},
        {"stage of 0 twips", fws(movieBody(0, 0, 0, 8000, 16, 24, 1))},
        {"stage of 10^6 twips", fws(movieBody(0, 1000000, 0, 8000, 21, 24, 1))},
        {"upside-down stage", fws(movieBody(0, 11000, 8000, 0, 16, 24, 1))},
    };
    // The last three cases are complete movies whose stage is impossible: no width, 1000000 / 20 =
    // 50000 pixels wide, or a bottom edge above the top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseSwfHeader(c.movie));
    }
}

TEST(SwfHeader, ReadsAFileAndTheShippedDefaultMovie) {
    kptest::TempRoot root;
    const QString path = QDir(root.path()).filePath(QStringLiteral("movie.swf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cws(movieBody(0, 6400, 0, 4800, 15, 30, 90)));
    // QFile buffers what is written, so the file is closed before it is read by its path.
    file.close();
    std::optional<SwfHeader> header = ReadSwfHeader(path);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->stageSize(), QSize(320, 240));
    EXPECT_FALSE(ReadSwfHeader(QDir(root.path()).filePath(QStringLiteral("missing.swf"))));

    // The shipped movie is looked for below the program folder, so this part needs MediaFiles to
    // be in place there.
    header = ReadSwfHeader(ProgramFolderWithSeparator() + QStringLiteral("MediaFiles/defFlash.swf"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->stageSize(), QSize(550, 400));
    EXPECT_EQ(header->frameCount, 1);
}
