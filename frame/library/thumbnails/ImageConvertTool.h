// Picture thumbnails of the resource library: a picture scaled to fit 75 by
// 75 pixels (never enlarged) on the window colour, as a QImage or as a JPEG
// file. Resource containers (".image") are read through the picture server's
// reader; other files through Qt's image readers. Pictures Qt cannot read
// (metafiles, PCX, Sun raster, JPEG 2000) give no thumbnail.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kp::frame {

constexpr int kThumbnailEdge = 75;
// The largest picture edge a thumbnail is made of.
constexpr int kMaxPictureEdge = 65535;

// The thumbnail size of a picture: the picture scaled by the smaller of
// 75 / width and 75 / height, at most 1, truncated, at least 1 pixel.
QSize ThumbnailSizeOf(const QSize& picture);

class CImageConvertTool {
public:
    // The thumbnail of a picture file and the picture's own size; a null
    // image (with a log line) when the file gives no picture.
    static QImage MakeThumbnailImage(const QString& source, int& width, int& height);
    // Writes the thumbnail of `source` as a JPEG file `target` (atomically);
    // false when there is no picture or the file cannot be written. `name`
    // is kept for callers that named a temporary file by it; none is made.
    static bool MakeThumbnail(const QString& source, const QString& target, const QString& name, int& width,
                              int& height);
    // Reads `source` and writes it to `target` as JPEG.
    static bool SaveAsJpeg(const QString& target, const QString& source);
};

} // namespace kp::frame
