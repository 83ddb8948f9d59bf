// What a page background movie shows without being played (no movie player
// exists here): its frame rate and its first picture, read from the movie
// file. Uncompressed ("FWS") and zlib ("CWS") movies are read; the first
// picture is the first embedded JPEG, PNG or GIF bitmap (DefineBitsJPEG2 or
// DefineBitsJPEG3). Nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kp::paint {

struct KpMoviePicture {
    double framesPerSecond = 0; // 0: unknown
    QImage picture;             // null: none
};

// The largest movie file read, and the largest body a compressed movie is
// inflated to.
constexpr qint64 kMaxMovieBytes = 32LL * 1024 * 1024;

// The frame rate and first picture of a movie held in memory; nothing of a
// damaged, truncated or LZMA-compressed movie, another signature, or a
// stated length beyond kMaxMovieBytes.
KpMoviePicture ParseMoviePicture(const QByteArray& bytes);
// The same of a movie file (nothing when it cannot be read or is larger than
// kMaxMovieBytes).
KpMoviePicture ReadMoviePicture(const QString& path);

} // namespace kp::paint
