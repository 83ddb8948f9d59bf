#include "plugins/tools/capture/KpCapturePicture.h"

#include "plugins/tools/capture/KpClosedAreas.h"

#include <QBrush>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(gizmarkLog)

namespace kp::gizmark {

namespace {

constexpr int kSmallest = 3;          // pixels: a capture at most this big both ways is none
constexpr qsizetype kMostPoints = 20000; // the analysis is quadratic in the points

QList<QPoint> thinned(const QList<QPoint>& outline) {
    QList<QPoint> points;
    points.reserve(outline.size());
    for (const QPoint& p : outline)
        if (points.isEmpty() || points.last() != p) points << p;
    if (points.size() <= kMostPoints) return points;
    const qsizetype step = (points.size() + kMostPoints - 1) / kMostPoints;
    qCInfo(gizmarkLog) << "screen capture: an outline of" << points.size() << "points is taken at every" << step << "th point";
    QList<QPoint> every;
    every.reserve(kMostPoints + 1);
    for (qsizetype i = 0; i < points.size(); i += step) every << points.at(i);
    return every;
}

// Writes the bytes into a file that did not exist; false when the name is
// taken (or is a link) or the folder cannot be written.
bool writeNew(const QString& path, const QByteArray& bytes, int* error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            ::close(fd);
            ::unlink(name.constData());
            return false;
        }
        written += n;
    }
    if (::close(fd) != 0) {
        *error = errno;
        ::unlink(name.constData());
        return false;
    }
    return true;
}

} // namespace

QImage CutCaptureRegion(const QImage& screenshot, QPoint press, QPoint release) {
    if (screenshot.isNull()) return {};
    const int width = std::abs(press.x() - release.x()), height = std::abs(press.y() - release.y());
    // Also a line without height or width is no picture.
    if ((width <= kSmallest && height <= kSmallest) || width == 0 || height == 0) return {};
    return screenshot.copy(std::min(press.x(), release.x()), std::min(press.y(), release.y()), width, height);
}

QRectF ClosedSplineBounds(const QList<QPoint>& points) {
    const qsizetype n = points.size();
    if (n == 0) return {};
    if (n == 1) return QRectF(QPointF(points.first()), QSizeF(0, 0));
    constexpr double tension = 0.5;
    auto at = [&](qsizetype i) { return QPointF(points.at(((i % n) + n) % n)); };
    QPainterPath path(at(0));
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.cubicTo(p1 + (p2 - p0) * (tension / 3), p2 - (p3 - p1) * (tension / 3), p2);
    }
    path.closeSubpath();
    return path.boundingRect();
}

QImage ComposeFreeFormCapture(const QImage& screenshot, const QList<QPoint>& outline) {
    if (screenshot.isNull()) return {};
    const QList<QPoint> points = thinned(outline);
    if (points.size() < 2) return {};
    // The closing list and, for the analysis, the first point moved by (+1, +1)
    // too: its short segment touches the first one, so the whole outline is
    // always one of the areas.
    QList<QPoint> closing = points;
    closing << points.first();
    QList<QPoint> analysis = closing;
    analysis << points.first() + QPoint(1, 1);
    QRectF box = ClosedSplineBounds(closing);
    if (box.width() <= kSmallest && box.height() <= kSmallest) return {};
    QImage composed(screenshot.size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    {
        QPainter painter(&composed);
        painter.setRenderHint(QPainter::Antialiasing);
        // Every filled pixel takes the screen's pixel at the same place.
        KpClosedAreas(analysis).fillAreas(&painter, QBrush(screenshot));
    }
    const double screenWidth = screenshot.width(), screenHeight = screenshot.height();
    if (box.x() < 0) box.setX(0); // keeps the right edge
    if (box.y() < 0) box.setY(0);
    if (box.x() + box.width() >= screenWidth) box.setWidth(screenWidth - box.x());
    if (box.y() + box.height() >= screenHeight) box.setHeight(screenHeight - box.y());
    const QRect cut = box.toAlignedRect().intersected(composed.rect());
    if (cut.isEmpty()) return {};
    return composed.copy(cut);
}

QString WriteCapturePicture(const QImage& picture, const QString& folder, const QDateTime& when) {
    if (picture.isNull()) return {};
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG")) {
            qCInfo(gizmarkLog) << "screen capture: the picture could not be made a PNG";
            return {};
        }
    }
    const QDate d = when.date();
    const QTime t = when.time();
    const QString name = QStringLiteral("%1-%2-%3-%4-%5-%6")
                             .arg(d.year())
                             .arg(d.month())
                             .arg(d.day())
                             .arg(t.hour())
                             .arg(t.minute())
                             .arg(t.second());
    // The frame's folders may end in a backslash.
    QString base = folder;
    base.replace(u'\\', u'/');
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    int error = 0;
    for (int n = 1; n <= 1000; ++n) {
        const QString path = base + name + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".png");
        if (writeNew(path, bytes, &error)) return path;
        if (error != EEXIST && error != ELOOP) break; // not a taken name: the folder is the trouble
    }
    qCInfo(gizmarkLog).noquote() << "screen capture: no picture written in" << base << "-" << qt_error_string(error);
    return {};
}

} // namespace kp::gizmark
