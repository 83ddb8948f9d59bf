/*
 * Loads pictures, finds image writers, captures the screen and draws outlines through Qt, holding
 * no state between calls. Loaded and captured pictures pass through one conversion, so callers get
 * 32-bit ARGB or a null image. The loaders' return value does not tell whether decoding worked;
 * test the image for that.
 */
#include "helpers/KpHelperGraphics.h"

#include "helpers/KpHelperPath.h"
#include "platform/win/KpScreenInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

namespace KpHelperGraphics {

namespace {
// A picture already in ARGB32 comes back sharing its pixels, without a conversion.
QImage toArgb(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

int LoadBitmapFromResource(const QString& resource, QImage* bitmap) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = f.readAll();
    // Without a target the call still tells whether the resource can be read.
    if (!bitmap) return 1;
    // fromData copies and decodes everything, so the picture does not refer
    // to the bytes after they are gone.
    *bitmap = toArgb(QImage::fromData(bytes));
    return 1;
}

int BitmapFromFile(const QString& path, QImage* bitmap) {
    if (!bitmap) return 1;
    QImageReader reader(KpHelperPath::ToNativeSeparators(path));
    // Orientation marks in the file are ignored: a photo comes out as its pixels are stored, not
    // turned upright.
    reader.setAutoTransform(false);
    *bitmap = toArgb(reader.read());
    return 1;
}

int GetEncoderClsid(const QString& mimeType, QByteArray* format) {
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    const QByteArray wanted = mimeType.toLatin1();
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types[i] != wanted) continue;
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(wanted);
        if (formats.isEmpty()) return -1;
        if (format) *format = formats.first();
        // The position depends on the image plugins installed, so it is no lasting identifier.
        return int(i);
    }
    return -1;
}

QImage CaptureScreen(int left, int width, int height) {
    // The screen's size comes from the screen-information provider; the
    // pixels from Qt's primary screen.
    const QSize screenSize = kp::win::currentScreenInfo().primaryScreen().size();
    if (screenSize.isEmpty() || !qGuiApp) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const int sw = screenSize.width(), sh = screenSize.height();
    // The canvas grows only when the request passes the screen's edge by more than 2 pixels. On a
    // 1920 wide screen, left 100 and width 1900 give 2000, with the last 80 columns black; left 0
    // and width 1921 stay at 1920.
    const int bw = left + width - sw > 2 ? left + width : sw;
    const int bh = height - sh > 2 ? height : sh;
    QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) return {};
    shot = toArgb(shot);
    if (shot.size() != QSize(bw, bh)) {
        // Parts of the area that the grabbed screen does not cover stay black.
        QImage sized(bw, bh, QImage::Format_ARGB32);
        sized.fill(0xFF000000u);
        QPainter p(&sized);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, shot);
        p.end();
        shot = sized;
    }
    // The canvas test matters too: left 2 and width 1922 pass each tolerance singly, yet reach
    // 1924 and must be cut out below.
    if (bw == sw && bh == sh && std::abs(width - sw) <= 2 && std::abs(height - sh) <= 2 && std::abs(left) <= 2)
        return shot;
    // copy() takes a null rectangle as the whole picture, so an empty request must end here.
    if (width <= 0 || height <= 0) return {};
    return shot.copy(left, 0, width, height);
}

void DrawRectOutline(const POINT& a, const POINT& b, QPainter* painter) {
    if (!painter) return;
    // drawPolyline does not close the figure, so the first point is repeated.
    const QPoint pts[] = {{b.x, b.y}, {b.x, a.y}, {a.x, a.y}, {a.x, b.y}, {b.x, b.y}};
    painter->drawPolyline(pts, 5);
}

void DrawRectFOutline(const QRectF& rect, QPainter* painter) {
    if (!painter) return;
    const float x = float(rect.x()), y = float(rect.y());
    const float r = x + float(rect.width()), btm = y + float(rect.height());
    const QPoint pts[] = {{int(x), int(y)}, {int(r), int(y)}, {int(r), int(btm)}, {int(x), int(btm)}, {int(x), int(y)}};
    painter->drawPolyline(pts, 5);
}

bool ColorEquals(uint32_t a, uint32_t b, bool compareAlpha) {
    // Without alpha, 0xFF102030 equals 0x00102030.
    const uint32_t mask = compareAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return (a & mask) == (b & mask);
}

} // namespace KpHelperGraphics
