// The header of a Flash movie (".swf"): its stage size, frame rate and frame
// count. No movie is ever played here; a Flash item shows a still stand-in
// sized from this header. Uncompressed ("FWS"), zlib ("CWS") and LZMA
// ("ZWS") movies are read; only the first bytes of a compressed body are
// inflated, so a large movie costs no more than a small one.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace kp::stowery {

struct SwfHeader {
    enum Compression { None, Zlib, Lzma };
    Compression compression = None;
    int version = 0;
    quint32 fileLength = 0;  // the uncompressed length the header states
    int stageWidthTwips = 0;
    int stageHeightTwips = 0;
    double frameRate = 0.0;  // frames per second
    int frameCount = 0;

    // The stage in pixels (20 twips a pixel).
    QSize stageSize() const { return {stageWidthTwips / 20, stageHeightTwips / 20}; }
};

// The fields of a movie's header as they stand, before any check of their
// values: the signature's compression, version, stated length, the frame
// rectangle in twips and, when the bytes reach that far, the frame rate
// (8.8 fixed point) and count.
struct SwfHeaderFields {
    SwfHeader::Compression compression = SwfHeader::None;
    char signature[3] = {0, 0, 0};
    int version = 0;
    quint32 fileLength = 0;
    qint32 xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool hasRateAndCount = false;
    quint16 frameRate = 0;
    quint16 frameCount = 0;
};

// The header fields of a movie in memory: nothing for a signature other
// than FWS/CWS/ZWS, or a body that ends or breaks before the end of the frame
// rectangle. The movie readers of the server and of the resource library
// share it and check the values their own way.
std::optional<SwfHeaderFields> ParseSwfHeaderFields(const QByteArray& bytes);

// The largest stage side accepted, in pixels.
constexpr int kMaxSwfStagePixels = 8192;

// The header of a movie in memory (the whole file or at least its first
// bytes); nothing for a signature other than FWS/CWS/ZWS, a truncated or
// undecodable header, or a stage that is empty or larger than
// kMaxSwfStagePixels on a side.
std::optional<SwfHeader> ParseSwfHeader(const QByteArray& bytes);
// The header of a movie file (reads at most its first 64 KiB).
std::optional<SwfHeader> ReadSwfHeader(const QString& path);

} // namespace kp::stowery
