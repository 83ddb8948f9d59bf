#include "frame/library/thumbnails/SWFFile.h"

#include "frame/library/thumbnails/ThumbnailLog.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace kp::frame {

namespace {

// The rectangle needs 5 + 4 * 31 bits; with the rate and count 22 bytes
// follow the 8-byte file header at most.
constexpr int kBodyNeeded = 17 + 4;

// Inflates the start of a compressed body, at most `want` bytes; a truncated
// or damaged stream gives what came out before it ended.
QByteArray inflateStart(const QByteArray& compressed, int want) {
    QByteArray out(want, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(want);
    int rc = Z_OK;
    while (z.avail_out > 0 && rc == Z_OK) rc = inflate(&z, Z_SYNC_FLUSH);
    const int produced = want - int(z.avail_out);
    inflateEnd(&z);
    if (rc != Z_OK && rc != Z_STREAM_END && produced < want)
        qCInfo(thumbnailLog) << "compressed movie header ends after" << produced << "bytes:" << (z.msg ? z.msg : "");
    out.truncate(produced);
    return out;
}

class BitReader {
public:
    explicit BitReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool has(int bits) const { return m_bit + bits <= qint64(m_bytes.size()) * 8; }
    uint32_t take(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++m_bit) {
            const uint8_t byte = uint8_t(m_bytes[qsizetype(m_bit / 8)]);
            v = (v << 1) | ((byte >> (7 - m_bit % 8)) & 1u);
        }
        return v;
    }
    int32_t takeSigned(int bits) {
        if (bits == 0) return 0;
        const uint32_t v = take(bits);
        const uint32_t sign = 1u << (bits - 1);
        return int32_t(int64_t(v ^ sign) - int64_t(sign));
    }
    qint64 byteAfter() const { return (m_bit + 7) / 8; }

private:
    const QByteArray& m_bytes;
    qint64 m_bit = 0;
};

} // namespace

std::optional<SwfHeader> CSWFFile::ParseHeader(const QByteArray& fileStart) {
    if (fileStart.size() < 8 || fileStart[1] != 'W' || fileStart[2] != 'S') {
        qCInfo(thumbnailLog) << "no movie header";
        return std::nullopt;
    }
    const char kind = fileStart[0];
    if (kind != 'F' && kind != 'C') {
        qCInfo(thumbnailLog) << "movie kind" << QByteArray(1, kind) << "is not read";
        return std::nullopt;
    }
    SwfHeader h;
    std::copy_n(fileStart.constData(), 3, h.signature);
    h.version = uint8_t(fileStart[3]);
    h.fileLength = qFromLittleEndian<quint32>(fileStart.constData() + 4);
    if (h.version > kMaxSwfVersion) {
        qCInfo(thumbnailLog) << "movie version" << h.version << "is newer than" << kMaxSwfVersion;
        return std::nullopt;
    }
    const QByteArray rest = fileStart.mid(8);
    const QByteArray body = kind == 'C' ? inflateStart(rest, kBodyNeeded) : rest.left(kBodyNeeded);
    BitReader bits(body);
    if (!bits.has(5)) {
        qCInfo(thumbnailLog) << "movie header ends before its frame rectangle";
        return std::nullopt;
    }
    const int n = int(bits.take(5));
    if (!bits.has(4 * n)) {
        qCInfo(thumbnailLog) << "movie frame rectangle of" << n << "bit fields is cut";
        return std::nullopt;
    }
    h.xmin = bits.takeSigned(n);
    h.xmax = bits.takeSigned(n);
    h.ymin = bits.takeSigned(n);
    h.ymax = bits.takeSigned(n);
    const qint64 after = bits.byteAfter();
    if (after + 4 <= body.size()) {
        h.frameRate = qFromLittleEndian<quint16>(body.constData() + after);
        h.frameCount = qFromLittleEndian<quint16>(body.constData() + after + 2);
    }
    return h;
}

std::optional<SwfHeader> CSWFFile::ReadHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(thumbnailLog) << "movie" << path << "cannot be opened:" << file.errorString();
        return std::nullopt;
    }
    return ParseHeader(file.read(kSwfHeadBytes));
}

bool CSWFFile::GetMovieSize(const QString& path, int& width, int& height) {
    const auto h = ReadHeader(path);
    if (!h) return false;
    width = int((int64_t(h->xmax) - h->xmin) / 20);
    height = int((int64_t(h->ymax) - h->ymin) / 20);
    return true;
}

} // namespace kp::frame
