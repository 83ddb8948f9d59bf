// The header of a Flash movie: signature, version, file length, frame
// rectangle (twips), frame rate and frame count, read by the picture and
// media server's movie header reader (compressed movies inflated in memory
// only as far as the header reaches; nothing is written to disk). No movie
// is played.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kp::frame {

struct SwfHeader {
    char signature[3] = {0, 0, 0};
    uint8_t version = 0;
    uint32_t fileLength = 0;
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint16_t frameRate = 0; // 8.8 fixed point, frames per second
    uint16_t frameCount = 0;
    double framesPerSecond() const { return frameRate / 256.0; }
};

// The newest movie version whose header is read.
constexpr uint8_t kMaxSwfVersion = 15;
// How many bytes of a file are read for its header (compressed movies need
// more input than the header's own length).
constexpr int kSwfHeadBytes = 4096;

class CSWFFile {
public:
    // The movie's size in pixels (the rectangle in twips / 20); false, with
    // the sizes untouched, when the header cannot be read.
    static bool GetMovieSize(const QString& path, int& width, int& height);
    // The header of a movie file.
    static std::optional<SwfHeader> ReadHeader(const QString& path);
    // The header of a movie's first bytes ("FWS", "CWS" or "ZWS"); nothing
    // for a short or damaged header, another signature or a version above
    // kMaxSwfVersion.
    static std::optional<SwfHeader> ParseHeader(const QByteArray& fileStart);
};

} // namespace kp::frame
