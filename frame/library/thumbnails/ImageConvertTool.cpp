/*
 * Makes small JPEG thumbnails from picture files and resource containers, and converts pictures to
 * JPEG. MakeThumbnail joins the two halves: MakeThumbnailImage reads, checks and scales the
 * source, then writeJpeg stores the result. Failures are answered with an empty image or false,
 * and the width and height handed back are those of the source picture, not of the thumbnail.
 */
#include "frame/library/thumbnails/ImageConvertTool.h"

#include "frame/library/thumbnails/ThumbnailLog.h"
#include "resources/KpStoweryHelpers.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>

#include <algorithm>

namespace kp::frame {

namespace {

bool isContainer(const QString& path) { return path.toLower().endsWith(QStringLiteral(".image")); }

QColor windowColour() {
    // The palette needs a GUI application; under a plain core application, or none, white stands
    // in.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette().color(QPalette::Base)
                                                                       : QColor(Qt::white);
}

bool sane(const QSize& size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureEdge && size.height() <= kMaxPictureEdge;
}

bool writeJpeg(const QImage& image, const QString& target) {
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing thumbnail as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(thumbnailLog) << "thumbnail" << target << "cannot be created:" << file.errorString();
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    // Commit is reached only after a successful write; without it the temporary file is discarded.
    if (!writer.write(image) || !file.commit()) {
        qCWarning(thumbnailLog) << "thumbnail" << target << "cannot be written:" << writer.errorString();
        return false;
    }
    return true;
}

} // namespace

QSize ThumbnailSizeOf(const QSize& picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return {};
    // The smallest ratio fits both sides, and the 1.0 keeps small pictures from being enlarged. A
    // picture four edges wide and one edge high is scaled by 0.25, to one edge by a quarter. Very
    // thin pictures keep at least one pixel a side.
    const double scale = std::min({double(kThumbnailEdge) / picture.width(), double(kThumbnailEdge) / picture.height(), 1.0});
    return QSize(std::max(1, int(picture.width() * scale)), std::max(1, int(picture.height() * scale)));
}

// The two outputs are set only once the picture has been read and accepted; on failure they keep
// the caller's values.
QImage CImageConvertTool::MakeThumbnailImage(const QString& source, int& width, int& height) {
    QImage picture;
    QSize size;
    // A resource container's picture is read from its restored payload.
    QBuffer payload;
    // Declared after the buffer, so the reader is destroyed first and its device outlives it.
    QImageReader reader;
    if (isContainer(source)) {
        const auto bytes = stowery::ReadTevResourcePayload(source);
        if (!bytes) return {};
        payload.setData(*bytes);
        payload.open(QIODevice::ReadOnly);
        reader.setDevice(&payload);
    } else {
        reader.setFileName(source);
    }
    size = reader.size();
    // Checking the announced size first avoids decoding a picture that would be refused anyway.
    if (size.isValid() && !sane(size)) {
        qCInfo(thumbnailLog) << "picture" << source << "of" << size << "gives no thumbnail";
        return {};
    }
    if (!size.isValid()) {
        // Some formats tell their size only when read.
        picture = reader.read();
        size = picture.size();
    } else {
        // A JPEG is scaled while it is decoded (in its transform). Other
        // formats are read whole and scaled when painted: a scaled read of
        // a palette picture (a 1-bit PNG) loses its palette.
        const QSize target = ThumbnailSizeOf(size);
        if (target.width() < size.width() && reader.format() == "jpeg") reader.setScaledSize(target);
        picture = reader.read();
    }
    // This second check matters for formats whose size became known only by reading.
    if (picture.isNull() || !sane(size)) {
        qCInfo(thumbnailLog) << "picture" << source << "gives no thumbnail:" << reader.errorString();
        return {};
    }
    width = size.width();
    height = size.height();
    const QSize thumb = ThumbnailSizeOf(size);
    // The format has no alpha, so transparent parts of the picture show the window colour.
    QImage out(thumb, QImage::Format_RGB32);
    out.fill(windowColour());
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Starts at (1, 1), which leaves the top row and left column in the window colour. It also
    // does the remaining scaling for pictures that were decoded whole.
    painter.drawImage(QRect(1, 1, thumb.width() - 1, thumb.height() - 1), picture);
    painter.end();
    return out;
}

bool CImageConvertTool::MakeThumbnail(const QString& source, const QString& target, const QString& name, int& width,
                                      int& height) {
    Q_UNUSED(name);
    const QImage thumb = MakeThumbnailImage(source, width, height);
    // Width and height are already set if only the writing fails.
    return !thumb.isNull() && writeJpeg(thumb, target);
}

// Keeps the full size: the picture is read by its file name and written without scaling.
bool CImageConvertTool::SaveAsJpeg(const QString& target, const QString& source) {
    QImageReader reader(source);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        qCInfo(thumbnailLog) << "picture" << source << "cannot be read:" << reader.errorString();
        return false;
    }
    return writeJpeg(picture, target);
}

} // namespace kp::frame
