/*
 * Converts ink rectangles between page, screen and office document coordinates, with no state kept
 * between calls. Where a size or zoom to divide by is not positive, the result is an identity
 * transform or an empty rectangle.
 */
#include "canvas/office/KpOfficePlacement.h"

#include <algorithm>
#include <cmath>

namespace kp::office {

QRect ScreenRectOfItems(const QRectF& b, const QPoint& o) {
    const int left = int(std::trunc(b.x())), top = int(std::trunc(b.y()));
    // The edges are truncated, not the size: x 10.6 and width 5.6 give 10 to 16, so 6 pixels.
    const int right = int(std::trunc(b.x() + b.width())), bottom = int(std::trunc(b.y() + b.height()));
    return QRect(QPoint(left, top) + o, QSize(right - left, bottom - top));
}

QRect ScreenRectOfItems(const QRectF& b, const QTransform& pageToScreen) {
    const QRectF m = pageToScreen.mapRect(b);
    return ScreenRectOfItems(QRectF(m.topLeft(), m.size()), QPoint());
}

QTransform PagePictureToScreen(const QRectF& placement, const QSize& screen) {
    if (!(placement.width() > 0) || !(placement.height() > 0)) return {};
    // Qt applies the left factor first, so the move has to precede the scale.
    return QTransform::fromTranslate(-placement.x(), -placement.y()) *
           QTransform::fromScale(screen.width() / placement.width(), screen.height() / placement.height());
}

QRectF ShowSlideRect(const QRect& r, const QRect& w, const QSizeF& slide) {
    if (!(slide.width() > 0) || !(slide.height() > 0) || w.width() <= 0 || w.height() <= 0) return {};
    // The smaller ratio fits the whole slide: 28000 x 21000 in 1920 x 1080 becomes 1440 pixels
    // wide, with ox 240.
    const double scale = std::min(w.width() / slide.width(), w.height() / slide.height()); // pixels per unit
    const double ox = w.x() + (w.width() - slide.width() * scale) / 2;
    const double oy = w.y() + (w.height() - slide.height() * scale) / 2;
    return QRectF((r.x() - ox) / scale, (r.y() - oy) / scale, r.width() / scale, r.height() / scale);
}

QRectF ViewDocumentRect(const QRect& r, const QPoint& viewOrigin, const QPointF& visible, double zoom) {
    if (!(zoom > 0)) return {};
    const double u = kUnitsPerPixel * 100.0 / zoom;
    return QRectF(visible.x() + (r.x() - viewOrigin.x()) * u, visible.y() + (r.y() - viewOrigin.y()) * u,
                  r.width() * u, r.height() * u);
}

} // namespace kp::office
