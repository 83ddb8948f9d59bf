#include "frame/library/thumbnails/SWFFile.h"

#include "frame/library/thumbnails/ThumbnailLog.h"
#include "resources/media/KpSwfHeader.h"

#include <QFile>

#include <algorithm>

namespace kp::frame {

std::optional<SwfHeader> CSWFFile::ParseHeader(const QByteArray& fileStart) {
    // The fields are read by the server's movie header reader; the library
    // keeps its own checks (a version limit, any rectangle, rate and count
    // optional).
    const std::optional<kp::stowery::SwfHeaderFields> fields = kp::stowery::ParseSwfHeaderFields(fileStart);
    if (!fields) {
        qCInfo(thumbnailLog) << "no readable movie header";
        return std::nullopt;
    }
    if (fields->version > kMaxSwfVersion) {
        qCInfo(thumbnailLog) << "movie version" << fields->version << "is newer than" << kMaxSwfVersion;
        return std::nullopt;
    }
    if (fields->xmax < fields->xmin || fields->ymax < fields->ymin) {
        // An upside-down frame rectangle: a damaged header (an LZMA body that
        // is not one decodes to noise).
        qCInfo(thumbnailLog) << "movie frame rectangle is upside down";
        return std::nullopt;
    }
    SwfHeader h;
    std::copy_n(fields->signature, 3, h.signature);
    h.version = uint8_t(fields->version);
    h.fileLength = fields->fileLength;
    h.xmin = fields->xmin;
    h.xmax = fields->xmax;
    h.ymin = fields->ymin;
    h.ymax = fields->ymax;
    if (fields->hasRateAndCount) {
        h.frameRate = fields->frameRate;
        h.frameCount = fields->frameCount;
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
