// The slide's pictures for other parts of the program: its cache, layer
// pictures, printing and print-view thumbnails.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/paint/KpSlideCache.h"

#include <QPainter>

#include <algorithm>

HRESULT CKpSlide::get_ContentImage(QImage** image) {
    if (!image) return E_POINTER;
    // The cache picture (owned by the slide); null before the first paint.
    *image = const_cast<QImage*>(cache().contentImage());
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
    // The page is printed in slide pixels (the slide list's size), whatever
    // the size of the canvas window it stands in: the printer fits that size
    // on its paper.
    QSizeF page(1024, 768);
    if (CKpSlides* list = m_presentation ? m_presentation->slides() : nullptr)
        if (list->slideWidth() > 0 && list->slideHeight() > 0) page = QSizeF(list->slideWidth(), list->slideHeight());
    const QRectF target(QPointF(0, 0), page);
    const QRectF area = slideRect();
    if (!seeThrough() && area.width() > 0 && area.height() > 0) {
        // Items reaching past the page stay on it.
        painter->save();
        painter->setClipRect(target, Qt::IntersectClip);
        cache().PaintSlideRangeView(painter, target);
        painter->restore();
        return S_OK;
    }
    // A desktop page has no page of its own: the screen it shows is fitted
    // into the page with its proportions.
    const QSizeF screen = QSizeF(ScreenSize());
    if (!(screen.width() > 0) || !(screen.height() > 0)) return S_OK;
    const double s = std::min(page.width() / screen.width(), page.height() / screen.height());
    const QSizeF fitted = screen * s;
    cache().PaintSlideTo(painter, QRectF(QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted),
                         true);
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
