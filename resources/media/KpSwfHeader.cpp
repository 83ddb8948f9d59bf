/*
 * Reads the start of a Flash movie and works out its stage size, frame rate and frame count. The
 * first eight bytes are plain; what follows is copied or decompressed just far enough to hold the
 * rectangle, rate and count. A bit reader then takes the rectangle apart, since its fields do not
 * end on byte boundaries. ParseSwfHeaderFields gives the raw values, ParseSwfHeader checks and
 * converts them, and ReadSwfHeader feeds it from a file.
 */
#include "resources/media/KpSwfHeader.h"

#include "resources/KpStoweryHelpers.h"

#include <QFile>

#include <lzma.h>
#include <zlib.h>

#include <cstring>

namespace kp::stowery {

namespace {

// The stage rectangle (at most 5 + 4 * 31 bits) and the frame rate and
// count behind it.
constexpr int kBodyHeaderBytes = 21;
// A larger file is cut here, so the decoders must cope with a stream that stops in the middle.
constexpr qint64 kMaxHeaderRead = 64 * 1024;

quint32 readLe32(const char* p) {
    // Read as unsigned bytes, since a plain char of 0x80 or more could be negative and spoil the
    // higher bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The first bytes of a zlib body (fewer when the stream ends or breaks early).
QByteArray inflateStart(const QByteArray& input) {
    QByteArray out(kBodyHeaderBytes, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    while (stream.avail_out > 0) {
        const int rc = inflate(&stream, Z_SYNC_FLUSH);
        // The end of the stream and an error both stop here; the bytes written so far are kept.
        if (rc != Z_OK) break;
        if (stream.avail_in == 0) break;
    }
    // Only bytes really written stay, so the parser does not take the zero filling for data: with
    // 4 bytes of room left, 17 remain.
    out.resize(out.size() - int(stream.avail_out));
    inflateEnd(&stream);
    return out;
}

// The first bytes of an LZMA body: the movie stores the five property bytes
// of a raw LZMA stream, decoded through an "lzma alone" header made here.
QByteArray lzmaStart(const QByteArray& properties, const QByteArray& input, quint32 uncompressedLength) {
    QByteArray alone = properties;
    quint64 size = uncompressedLength;
    // The "alone" header is the five property bytes and then the uncompressed size as eight bytes,
    // lowest first.
    for (int i = 0; i < 8; ++i) alone.append(char((size >> (8 * i)) & 0xff));
    alone.append(input);
    lzma_stream stream = LZMA_STREAM_INIT;
    // The decoder may use at most 64 MiB; a stream that asks for more yields no bytes and is then
    // refused as too short.
    if (lzma_alone_decoder(&stream, 64u * 1024 * 1024) != LZMA_OK) return {};
    QByteArray out(kBodyHeaderBytes, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(alone.constData());
    stream.avail_in = size_t(alone.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = size_t(out.size());
    while (stream.avail_out > 0) {
        const lzma_ret rc = lzma_code(&stream, LZMA_RUN);
        if (rc != LZMA_OK) break;
        if (stream.avail_in == 0) break;
    }
    out.resize(out.size() - int(stream.avail_out));
    lzma_end(&stream);
    return out;
}

// Reads bits from the highest of each byte down. It keeps a reference, so the bytes must outlive
// the reader.
class BitReader {
public:
    explicit BitReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool unsignedBits(int count, quint32* value) {
        quint32 v = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit / 8 >= m_bytes.size()) return false;
            const int byte = static_cast<unsigned char>(m_bytes[m_bit / 8]);
            v = (v << 1) | quint32((byte >> (7 - m_bit % 8)) & 1);
            ++m_bit;
        }
        *value = v;
        return true;
    }
    bool signedBits(int count, qint32* value) {
        quint32 v = 0;
        if (!unsignedBits(count, &v)) return false;
        // Extends the sign: the five bits 11110 read as 30, their top bit is set, and filling the
        // bits above gives -2.
        if (count > 0 && count < 32 && (v >> (count - 1)) & 1) v |= ~quint32(0) << count;
        *value = qint32(v);
        return true;
    }
    // Rounds up to a whole byte: after 65 bits the next field starts at byte 9.
    int nextByte() const { return (m_bit + 7) / 8; }

private:
    const QByteArray& m_bytes;
    int m_bit = 0;
};

} // namespace

std::optional<SwfHeaderFields> ParseSwfHeaderFields(const QByteArray& bytes) {
    if (bytes.size() < 8) return std::nullopt;
    SwfHeaderFields fields;
    const char c = bytes[0];
    if (bytes[1] != 'W' || bytes[2] != 'S') return std::nullopt;
    if (c == 'F') fields.compression = SwfHeader::None;
    else if (c == 'C') fields.compression = SwfHeader::Zlib;
    else if (c == 'Z') fields.compression = SwfHeader::Lzma;
    else return std::nullopt;
    std::memcpy(fields.signature, bytes.constData(), 3);
    fields.version = static_cast<unsigned char>(bytes[3]);
    fields.fileLength = readLe32(bytes.constData() + 4);

    QByteArray body;
    switch (fields.compression) {
    case SwfHeader::None: body = bytes.mid(8, kBodyHeaderBytes); break;
    case SwfHeader::Zlib: body = inflateStart(bytes.mid(8)); break;
    case SwfHeader::Lzma:
        // Compressed length (4 bytes) and the five LZMA property bytes.
        if (bytes.size() < 17 || fields.fileLength < 8) return std::nullopt;
        // The stated length counts the eight plain bytes, so the body is that much shorter; the
        // check above keeps the subtraction from wrapping.
        body = lzmaStart(bytes.mid(12, 5), bytes.mid(17), fields.fileLength - 8);
        break;
    }

    BitReader bits(body);
    quint32 nbits = 0;
    // Five bits give the width of the four values that follow: a first byte of 0x78 starts with
    // 01111, so each has 15 bits.
    if (!bits.unsignedBits(5, &nbits)) return std::nullopt;
    if (!bits.signedBits(int(nbits), &fields.xmin) || !bits.signedBits(int(nbits), &fields.xmax) ||
        !bits.signedBits(int(nbits), &fields.ymin) || !bits.signedBits(int(nbits), &fields.ymax))
        return std::nullopt;
    const int at = bits.nextByte();
    // A body that ends after the rectangle is still a result, only without rate and count.
    if (body.size() >= at + 4) {
        const auto* u = reinterpret_cast<const unsigned char*>(body.constData() + at);
        fields.hasRateAndCount = true;
        fields.frameRate = quint16(u[0] | u[1] << 8);
        fields.frameCount = quint16(u[2] | u[3] << 8);
    }
    return fields;
}

std::optional<SwfHeader> ParseSwfHeader(const QByteArray& bytes) {
    const std::optional<SwfHeaderFields> fields = ParseSwfHeaderFields(bytes);
    if (!fields || !fields->hasRateAndCount) return std::nullopt;
    SwfHeader header;
    header.compression = fields->compression;
    header.version = fields->version;
    header.fileLength = fields->fileLength;
    // The low byte is the fraction: 0x1800 is 6144, and 6144 / 256 gives 24 frames per second.
    header.frameRate = fields->frameRate / 256.0;
    header.frameCount = fields->frameCount;
    // Taken in 64 bits, since the difference of two 32-bit values may not fit in 32.
    const qint64 width = qint64(fields->xmax) - fields->xmin;
    const qint64 height = qint64(fields->ymax) - fields->ymin;
    // Each side must be from one pixel (20 twips) to 8192 pixels (163840 twips), so the casts to
    // int below lose nothing.
    if (width < 20 || height < 20 || width > qint64(kMaxSwfStagePixels) * 20 || height > qint64(kMaxSwfStagePixels) * 20)
        return std::nullopt;
    header.stageWidthTwips = int(width);
    header.stageHeightTwips = int(height);
    return header;
}

std::optional<SwfHeader> ReadSwfHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStowery) << "the movie" << path << "cannot be read";
        return std::nullopt;
    }
    std::optional<SwfHeader> header = ParseSwfHeader(file.read(kMaxHeaderRead));
    if (!header) qCWarning(lcStowery) << "the movie" << path << "has no readable Flash header";
    return header;
}

} // namespace kp::stowery
