/*
 * Shows items outside the slide's ordinary redraw. LocalPaint draws one item lastingly into the
 * active slide's content picture. PaintScreen works on a copy of part of that picture, adds the
 * items being drawn and the overlay, flattens the result on black and hands it to the canvas
 * window. UpdateScreen paints nothing and only passes a rectangle to the slide. The document is
 * reached through m_host, which may be null and is checked before use, and both painting calls
 * hold m_lock from start to end.
 */
#include "canvas/items/KpCreatingPainter.h"

#include "helpers/KpHelperString.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool isTransparentSlide(const QString& type) { return type == KpHelperString::TransparentSlideType(); }

// COM promises a stable address only for an object's IUnknown, so two different interface pointers
// may still be the same item. Two nulls count as equal, a single null does not.
bool sameItem(IKpPrimitiveItem* a, IKpPrimitiveItem* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    kp::ComPtr<IUnknown> ua = kp::query<IUnknown>(a), ub = kp::query<IUnknown>(b);
    return ua && ua == ub;
}

} // namespace

HRESULT CKpCreatingPainter::LocalPaint(IKpPrimitiveItem* item) {
    QMutexLocker locker(&m_lock);
    if (!item) return S_FALSE;
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    // The negated comparison also refuses a NaN size, which a plain "w <= 1e-6f" would let
    // through.
    if (!(w > 1e-6f) || !(h > 1e-6f)) return S_FALSE;
    if (!m_host) return S_FALSE;
    QImage* content = m_host->ActiveSlideContentImage();
    if (!content || content->isNull()) return S_FALSE;
    QPainter painter(content);
    if (!isTransparentSlide(m_host->ActiveSlideType())) painter.setRenderHint(QPainter::Antialiasing, true);
    item->PerformItemPaint(&painter, x, y, w, h);
    return S_OK;
}

HRESULT CKpCreatingPainter::PaintScreen(IKpPrimitiveItem* item, LONG, float x, float y, float width, float height) {
    QMutexLocker locker(&m_lock);
    if (!m_host) return S_FALSE;
    if (m_host->DrawItems().isEmpty()) return E_FAIL;
    QImage* content = m_host->ActiveSlideContentImage();
    if (!content || content->isNull()) return S_FALSE;
    // Must come before the clamping: std::clamp hands a NaN back unchanged, and converting that to
    // int is undefined.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return S_FALSE;

    // Whole pixels, truncated toward zero, then cut to the window.
    const double right = double(x) + width, bottom = double(y) + height;
    const auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    // A QRect made from two corner points includes the second one, hence the -1. With x 10.7 and
    // width 5 the right edge is 15.7, so the columns are 10 to 14.
    const QRect asked(QPoint(clampInt(x), clampInt(y)), QPoint(clampInt(right) - 1, clampInt(bottom) - 1));
    const QRect area = asked.intersected(m_host->CanvasClientRect());
    if (area.isEmpty()) return S_FALSE;

    QImage copy = content->copy(area);
    if (copy.isNull()) return S_FALSE;
    const bool transparent = isTransparentSlide(m_host->ActiveSlideType());
    {
        QPainter painter(&copy);
        if (!transparent) painter.setRenderHint(QPainter::Antialiasing, true);
        // Items keep painting in canvas coordinates although pixel (0, 0) of the copy stands for
        // the area's top-left corner.
        painter.translate(-area.topLeft());
        const QRectF areaF(area);
        {
            // The list holds bare pointers, so the lock stays held until the last item has
            // painted, not just while the list is read.
            QRecursiveMutex* lock = m_host->DrawItemLock();
            if (lock) lock->lock();
            const QList<IKpPrimitiveItem*> items = m_host->DrawItems();
            for (IKpPrimitiveItem* drawItem : items) {
                if (!drawItem) continue;
                // The item asked for is painted whatever its flag or place; the others only if
                // they want global updates and their box meets the area.
                if (sameItem(drawItem, item)) {
                    drawItem->PerformItemPaint(&painter, x, y, width, height);
                    continue;
                }
                LONG global = 0;
                drawItem->IsGlobalUpdate(&global);
                if (!global) continue;
                float bx = 0, by = 0, bw = 0, bh = 0;
                drawItem->GetBoundingBox(&bx, &by, &bw, &bh);
                if (QRectF(bx, by, bw, bh).intersects(areaF)) drawItem->PerformItemPaint(&painter, x, y, width, height);
            }
            if (lock) lock->unlock();
        }
        m_host->PaintOverlay(painter);
    }
    // Transparent pixels become opaque black on the window.
    QImage dib(copy.size(), QImage::Format_RGB32);
    dib.fill(Qt::black);
    {
        QPainter painter(&dib);
        painter.drawImage(0, 0, copy);
    }
    m_host->PaintToCanvas(dib, area.topLeft());
    return S_OK;
}

HRESULT CKpCreatingPainter::UpdateScreen(LONG, float x, float y, float width, float height) {
    if (m_host) m_host->InvalidateActiveSlideRect(QRectF(x, y, width, height));
    return S_OK;
}

HRESULT CKpCreatingPainter::SetContextImage(LONG*) { return S_OK; }
