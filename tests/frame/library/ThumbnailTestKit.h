// Small fixtures of the thumbnail tests: pictures written in code, Flash
// movie headers bit by bit, and running python3 with olefile.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <zlib.h>

namespace kptest {

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of two halves (left red, right blue), so scaling shows.
inline QImage halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// An animated GIF of solid frames (palette colours), each shown `delayCs`
// hundredths of a second. The picture data is LZW with a clear code after
// every pixel pair, so the codes stay three bits wide.
inline QByteArray solidGif(int w, int h, const QList<QColor>& frames, int delayCs) {
    QByteArray g("GIF89a");
    auto u16 = [&g](int v) { g.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    u16(w);
    u16(h);
    g.append(char(0xF1)).append('\0').append('\0'); // global table of 4 colours
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < frames.size() ? frames[i] : QColor(Qt::black);
        g.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    g.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames.size(); ++f) {
        g.append("\x21\xF9\x04\x04", 4);
        u16(delayCs);
        g.append('\0').append('\0');
        g.append(',');
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        g.append('\0');
        g.append(char(2)); // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        const int pixels = w * h;
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0) put(4);
            put(f % 4);
        }
        put(5);
        if (bits > 0) data.append(char(acc & 0xff));
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            g.append(char(block.size())).append(block);
        }
        g.append('\0');
    }
    g.append(';');
    return g;
}

// A frame rectangle of `nbits`-bit fields, most significant bit first.
inline QByteArray swfRect(int nbits, qint64 xmin, qint64 xmax, qint64 ymin, qint64 ymax) {
    QByteArray out;
    quint64 acc = 0;
    int bits = 0;
    auto put = [&](quint64 v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1u);
            if (++bits == 8) {
                out.append(char(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    put(quint64(nbits), 5);
    for (qint64 v : {xmin, xmax, ymin, ymax}) put(quint64(v), nbits);
    if (bits) out.append(char(acc << (8 - bits)));
    return out;
}

// A whole uncompressed movie: header, rectangle, 24 frames a second, one
// frame, a ShowFrame and an End tag.
inline QByteArray fwsMovie(int version, int nbits, qint64 xmin, qint64 xmax, qint64 ymin, qint64 ymax) {
    QByteArray body = swfRect(nbits, xmin, xmax, ymin, ymax);
    body.append("\x00\x18\x01\x00", 4);
    body.append("\x40\x00\x00\x00", 4);
    QByteArray movie("FWS");
    movie.append(char(version));
    char len[4];
    qToLittleEndian(quint32(8 + body.size()), len);
    movie.append(len, 4).append(body);
    return movie;
}

inline QByteArray cwsOf(const QByteArray& fws) {
    const QByteArray body = fws.mid(8);
    uLongf size = compressBound(uLong(body.size()));
    QByteArray packed(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()));
    packed.truncate(int(size));
    QByteArray movie = fws.left(8);
    movie[0] = 'C';
    return movie + packed;
}

// Debian's python3 (with python3-olefile) and its output; empty when it
// cannot run.
inline QString debianPython() { return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QString(); }

inline bool haveOlefile() {
    if (debianPython().isEmpty()) return false;
    QProcess p;
    p.start(debianPython(), {"-c", "import olefile"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QString runPython(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(debianPython(), QStringList{"-c", script} + args);
    if (!p.waitForFinished(60000)) return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace kptest
