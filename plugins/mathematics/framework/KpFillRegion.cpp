/*
 * Paints one fill region of an item and builds the colours, gradients, hatches and textures it
 * needs. PaintRegion turns the region's shape into a path, sets transform and clip, then strokes
 * it, fills it with RegionBrush, or fills it inside a horizontal band. For textures, RegionBrush
 * passes the picture path through TexturePathInside, which accepts files under the document's
 * folder, and then to CachedTexture. The texture cache is shared by all callers and guarded by a
 * mutex. Failures in the texture steps are logged and yield an empty result, which ends as an
 * unpainted region.
 */
#include "plugins/mathematics/framework/KpFillRegion.h"

#include "art/ArtValues.h"
#include "interfaces/KpRenderPropertyDrawing.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <QBrush>
#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace kp::numerion {

QColor FirstColorOf(const IColor& c) { return QColor(c.getr(), c.getg(), c.getb(), c.geta()); }
// The second colour is packed blue, green, red, alpha from the high byte down.
QColor SecondColorOf(const IColor& c) {
    // Opaque orange (255, 128, 0) is stored as 0x0080FFFF: blue 00, green 80, red FF, alpha FF.
    // SetSecondColor must keep the same order.
    const uint32_t v = c.getScdRGBA();
    return QColor(int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF), int(v & 0xFF));
}
void SetSecondColor(IColor& c, const QColor& q) {
    c.setScdRGBA((uint32_t(q.blue()) << 24) | (uint32_t(q.green()) << 16) | (uint32_t(q.red()) << 8) |
                 uint32_t(q.alpha()));
}

namespace {

QColor firstColor(const IColor& c) { return FirstColorOf(c); }
QColor secondColor(const IColor& c) { return SecondColorOf(c); }
ULONG argb(const QColor& c) { return ULONG(c.rgba()); }

// The linear-gradient modes: horizontal, vertical, forward and backward diagonal.
QLinearGradient gradientOver(const QRectF& box, int32_t mode) {
    switch (mode) {
    case 1: return QLinearGradient(box.topLeft(), box.bottomLeft());
    case 2: return QLinearGradient(box.topLeft(), box.bottomRight());
    case 3: return QLinearGradient(box.topRight(), box.bottomLeft());
    default: return QLinearGradient(box.topLeft(), box.topRight());
    }
}

constexpr qint64 kMaxTextureBytes = 64 * 1024 * 1024;
constexpr int kMaxTextureSide = 8192;

} // namespace

// The order of the tests matters: an outline style halves the pen for non-intelligent items,
// intelligent items use the width as it is, and penWidthFactor applies to what remains.
float OutlinePenScale(const RegionPaintContext& context) {
    if (!context.intelligent && (context.outlineStyleA || context.outlineStyleB)) return 0.5f;
    if (context.intelligent) return 1.0f;
    return context.penWidthFactor;
}

QString TexturePathInside(const QString& picturePath, const QString& documentFolder) {
    if (picturePath.isEmpty()) return {};
    if (documentFolder.isEmpty()) {
        qCWarning(mathLog) << "texture picture" << picturePath << "not read: the item has no document folder";
        return {};
    }
    QString path = picturePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder(documentFolder);
    // Both sides are made canonical before comparing, so a link or ".." that leads out of the
    // folder shows its real target.
    const QString folderReal = QFileInfo(folder.absolutePath()).canonicalFilePath();
    const QString joined = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder.absoluteFilePath(path));
    const QString real = QFileInfo(joined).canonicalFilePath(); // links followed; empty when missing
    if (real.isEmpty()) {
        qCWarning(mathLog) << "texture picture" << picturePath << "not found";
        return {};
    }
    // The added slash keeps a sibling out: "/docs/ab/p.png" does not start with "/docs/a/".
    // Without the empty check, a missing folder would leave the prefix "/", which matches any Unix
    // absolute path.
    if (folderReal.isEmpty() || !real.startsWith(folderReal + QLatin1Char('/'))) {
        qCWarning(mathLog) << "texture picture" << picturePath << "lies outside the document's folder; not read";
        return {};
    }
    return real;
}

QImage CachedTexture(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxTextureBytes) {
        qCWarning(mathLog) << "texture picture" << path << "is not a readable picture file";
        return {};
    }
    struct Entry {
        QDateTime modified;
        QImage picture;
    };
    // Pictures may be painted from more than one thread (thumbnails, exports).
    static QMutex mutex;
    static QCache<QString, Entry> cache(16);
    // The lock is held through decoding, so two threads asking for the same picture do not both
    // read it.
    QMutexLocker lock(&mutex);
    // A changed modification time counts as a miss, and the insert below then replaces the stale
    // entry. The returned QImage shares its pixels by reference count, so it outlives an eviction.
    if (Entry* e = cache.object(path); e && e->modified == info.lastModified()) return e->picture;
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size is asked of the reader before the pixels are decoded, so a picture reported as too
    // large costs no image memory.
    if (size.width() > kMaxTextureSide || size.height() > kMaxTextureSide) {
        qCWarning(mathLog) << "texture picture" << path << "is too large";
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        qCWarning(mathLog) << "texture picture" << path << "unreadable:" << reader.errorString();
        return {};
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache.insert(path, new Entry{info.lastModified(), picture});
    return picture;
}

QBrush RegionBrush(const IColor& color, const QPainterPath& path, const QString& documentFolder) {
    switch (color.getFillType()) {
    case 1: {
        QRectF box = path.boundingRect();
        // A path with no width or no height gets a unit box, since a gradient needs two distinct
        // end points.
        if (!box.isValid()) box = QRectF(0, 0, 1, 1);
        QLinearGradient gradient = gradientOver(box, color.getGradientType());
        gradient.setColorAt(0, firstColor(color));
        gradient.setColorAt(1, secondColor(color));
        gradient.setSpread(QGradient::RepeatSpread);
        return QBrush(gradient);
    }
    case 2: return kp::makeHatchBrush(color.getBrushType(), argb(firstColor(color)), argb(secondColor(color)));
    case 3: {
        const QImage picture = CachedTexture(TexturePathInside(color.getPicturePath(), documentFolder));
        // A texture that cannot be used leaves the region unfilled instead of falling back to the
        // colour.
        if (picture.isNull()) return QBrush(Qt::NoBrush);
        return QBrush(picture);
    }
    default: return QBrush(firstColor(color));
    }
}

// The path is returned in item coordinates, before context.matrix, even when nothing was painted.
// The painter keeps the transform, clip and antialiasing hint set here.
QPainterPath PaintRegion(QPainter& painter, const FillRegion& region, const RegionPaintContext& context,
                         const QTransform& base, bool entryHasClip, const QPainterPath& entryClip) {
    const QPainterPath path = KpHelperGeometry::ArtPathToPainterPath(region.m_shape, context.originX, context.originY);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!region.m_color) return path;
    const IColor& color = *region.m_color;
    // The item matrix applies first, then the transform the painting came with.
    const QTransform placed = context.matrix * base;
    if (region.m_linkedControlPoint == -1) {
        // Plain region: the clip the painting came with.
        painter.setWorldTransform(base);
        // The clip is set while base is the world transform because Qt reads clip shapes in the
        // current coordinates. Switching it off otherwise drops a band clip left by an earlier
        // region.
        if (entryHasClip)
            painter.setClipPath(entryClip);
        else
            painter.setClipping(false);
        painter.setWorldTransform(placed);
        if (region.m_outlineWidth != 0) {
            // The pen is not cosmetic, so the matrix in placed scales its width too.
            QPen pen(firstColor(color), qreal(region.m_outlineWidth) * qreal(OutlinePenScale(context)), Qt::SolidLine,
                     Qt::FlatCap, Qt::MiterJoin);
            painter.strokePath(path, pen);
        } else {
            painter.fillPath(path, RegionBrush(color, path, context.documentFolder));
        }
        return path;
    }
    // Band region: clipped in canvas coordinates.
    float top = 0, height = 10000;
    if (region.hasBand()) {
        const QPointF a = context.matrix.map(QPointF(region.m_bandX1, region.m_bandY1));
        const QPointF b = context.matrix.map(QPointF(region.m_bandX2, region.m_bandY2));
        top = float(kp::art::truncToInt(a.y()));
        // The height may be negative when the second point lies higher. With y values 120.7 and
        // 80.2, top is 120 and height -40.5, which normalized() below turns into a band from 79.5
        // to 120.
        height = float(b.y() - a.y());
    } else {
        const int k = region.m_linkedControlPoint;
        if (!context.controlX || !context.controlY || k < 0 || k >= context.controlX->size() ||
            k >= context.controlY->size()) {
            qCWarning(mathLog) << "band region linked to control point" << k << "which the item does not have";
            return path;
        }
        const QPointF p = context.matrix.map(QPointF(context.controlX->at(k), context.controlY->at(k)));
        // The height stays at 10000 here, so the region shows from the control point downwards.
        top = float(kp::art::truncToInt(p.y()));
    }
    const QRectF band = QRectF(-10000.0, top, 20000.0, height).normalized();
    painter.setWorldTransform(base);
    if (entryHasClip) {
        painter.setClipPath(entryClip);
        // Intersecting keeps the band inside the entry clip; replacing it would let the fill spill
        // past what the caller allowed.
        painter.setClipRect(band, Qt::IntersectClip);
    } else {
        painter.setClipRect(band, Qt::ReplaceClip);
    }
    painter.setWorldTransform(placed);
    // A band is filled with the first colour alone; fill type and outline width play no part.
    painter.fillPath(path, firstColor(color));
    return path;
}

} // namespace kp::numerion
