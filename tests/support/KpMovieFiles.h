// Movie files for the tests of the movie hosts: a small file with a movie
// header under the name the panel is registered for (the panel, not the
// file's content, is what the hosts show); and the pieces of whole
// uncompressed movies with a stage, rate and frame count of the test's choice.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace kptest {

// The path of the new file in the folder; empty when it could not be written.
inline QString writeMovieFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("FWS\x0a\x19\x00\x00\x00", 8) != 8) return QString();
    return path;
}

// The stage rectangle in n-bit fields, then rate (8.8) and count, then a
// ShowFrame and an End tag.
inline QByteArray movieBody(qint64 xmin, qint64 xmax, qint64 ymin, qint64 ymax, int nbits, double rate, int frames) {
    std::string bits;
    for (int i = 4; i >= 0; --i) bits += ((nbits >> i) & 1) ? '1' : '0';
    for (qint64 v : {xmin, xmax, ymin, ymax})
        for (int i = nbits - 1; i >= 0; --i) bits += ((quint64(v) >> i) & 1) ? '1' : '0';
    while (bits.size() % 8) bits += '0';
    QByteArray body;
    for (size_t i = 0; i < bits.size(); i += 8) body.append(char(std::stoi(bits.substr(i, 8), nullptr, 2)));
    const int fixed = int(rate * 256);
    body.append(char(fixed & 0xff)).append(char(fixed >> 8));
    body.append(char(frames & 0xff)).append(char(frames >> 8));
    body.append("\x40\x00\x00\x00", 4);
    return body;
}

inline QByteArray le32(quint32 v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

// An uncompressed movie around the body.
inline QByteArray fws(const QByteArray& body) { return QByteArray("FWS\x0a", 4) + le32(8 + body.size()) + body; }

} // namespace kptest
