#include "canvas/paint/KpMoviePicture.h"

#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcMoviePicture, "kp.canvas.movie")

namespace kp::paint {

namespace {

// The body of a zlib movie inflated to at most `length` bytes (the output
// grows with what the stream really holds, not with what its header states).
QByteArray inflateBody(const QByteArray& input, qint64 length) {
    QByteArray out;
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    if (inflateInit(&stream) != Z_OK) return {};
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < length) {
        const qsizetype done = out.size();
        const qsizetype step = qsizetype(std::min<qint64>(64 * 1024, length - done));
        out.resize(done + step);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = uInt(step);
        rc = inflate(&stream, Z_NO_FLUSH);
        out.resize(done + step - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return {};
    return out;
}

quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }

} // namespace

KpMoviePicture ParseMoviePicture(const QByteArray& bytes) {
    KpMoviePicture result;
    if (bytes.size() < 8) return result;
    const QByteArray signature = bytes.left(3);
    const quint32 stated = le32(bytes.constData() + 4);
    if (stated < 8 || stated > kMaxMovieBytes) return result;
    // LZMA movies and other files carry no picture read here.
    if (signature != "FWS" && signature != "CWS") return result;
    const QByteArray body =
        signature == "FWS" ? bytes.mid(8, int(stated) - 8) : inflateBody(bytes.mid(8), qint64(stated) - 8);
    // The frame rectangle: five bits of field width, then four fields.
    if (body.isEmpty()) return result;
    const int bits = (quint8(body.at(0)) >> 3) & 0x1F;
    qint64 at = (5 + 4 * bits + 7) / 8;
    if (at + 4 > body.size()) return result;
    result.framesPerSecond = le16(body.constData() + at) / 256.0;
    at += 4;
    // The tags, up to the first bitmap or the end tag.
    while (at + 2 <= body.size()) {
        const quint16 head = le16(body.constData() + at);
        at += 2;
        const int code = head >> 6;
        qint64 length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > body.size()) break;
            length = le32(body.constData() + at);
            at += 4;
        }
        if (length > body.size() - at) break;
        if (code == 0) break;
        qint64 data = at + 2, size = length - 2; // the character id first
        if (code == 35) {                        // DefineBitsJPEG3: the alpha data's offset, then the picture
            if (length < 6) break;
            size = le32(body.constData() + at + 2);
            data += 4;
            if (size > length - 6) break;
        }
        if ((code == 21 || code == 35) && size > 0) {
            QByteArray picture = body.mid(int(data), int(size));
            // Older writers put an end and a start marker before the picture.
            if (picture.startsWith("\xFF\xD9\xFF\xD8")) picture.remove(0, 4);
            result.picture = QImage::fromData(picture);
            if (result.picture.isNull()) qCInfo(lcMoviePicture) << "a movie's first bitmap does not decode";
            return result;
        }
        at += length;
    }
    return result;
}

KpMoviePicture ReadMoviePicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > kMaxMovieBytes) {
        qCInfo(lcMoviePicture) << "movie" << path << "too large to read its picture";
        return {};
    }
    return ParseMoviePicture(file.readAll());
}

} // namespace kp::paint
