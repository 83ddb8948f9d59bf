// The slide's pictures for other parts of the program: its cache, layer
// pictures, printing and print-view thumbnails.
#include "canvas/document/KpSlide.h"
#include "canvas/paint/KpSlideCache.h"

#include <QPainter>

HRESULT CKpSlide::get_ContentImage(QImage** image) {
    if (!image) return E_POINTER;
    // The cache picture itself (owned by the slide); null before the first paint.
    *image = const_cast<QImage*>(cache().cacheImage());
    return S_OK;
}

HRESULT CKpSlide::get_SpecifiedImage(LONG flags, QImage* image) {
    if (!image) return E_POINTER;
    *image = cache().SpecifiedImage(int(flags));
    return image->isNull() ? E_FAIL : S_OK;
}

HRESULT CKpSlide::GetBackgroundImage(float x, float y, float width, float height, QImage* image) {
    if (!image) return E_POINTER;
    *image = cache().BackgroundImage(QRectF(x, y, width, height));
    return image->isNull() ? E_FAIL : S_OK;
}

HRESULT CKpSlide::PrintSlide(QPainter* painter) {
    if (!painter) return S_FALSE;
    const QSize client = cache().clientSize();
    cache().PaintSlideTo(painter, QRectF(0, 0, client.width(), client.height()), true);
    return S_OK;
}

HRESULT CKpSlide::DrawPrintViewThumbnail(QPainter* painter, float x, float y, float width, float height) {
    if (!painter) return S_FALSE;
    cache().PaintSlideTo(painter, QRectF(x, y, width, height), true);
    return S_OK;
}

QTransform CKpSlide::GetThumbnailTransform(int thumbnailWidth, QRectF* bounds) const {
    const QSize screen = ThumbnailScreenSize();
    const QPointF origin = ThumbnailOrigin();
    if (bounds) *bounds = QRectF(origin, QSizeF(screen));
    if (screen.width() < 1 || thumbnailWidth < 1) return QTransform();
    const double s = double(thumbnailWidth) / screen.width();
    return QTransform::fromTranslate(-origin.x(), -origin.y()) * QTransform::fromScale(s, s);
}
