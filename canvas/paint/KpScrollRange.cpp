/*
 * Grows one rectangle over the page frame and the shown items' boxes by running minima and maxima,
 * and keeps the result as the answer for a call without a slide.
 */
#include "canvas/paint/KpScrollRange.h"

#include "canvas/document/KpSlide.h"
#include "canvas/items/KpPrimitiveItems.h"

#include <algorithm>
#include <cmath>

QRectF CKpScrollRange::Compute(CKpSlide* slide, const QRectF* frame) {
    if (!slide) return m_rect;
    double l = 0, t = 0, r = 0, b = 0;
    if (frame) {
        l = frame->left();
        t = frame->top();
        r = frame->right();
        b = frame->bottom();
    }
    // The union of extremes: the start (0, 0, 0, 0) keeps the origin inside.
    auto join = [&](const QRectF& box) {
        // One infinite or NaN box would spoil the extremes, so it is left out.
        if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
            !std::isfinite(box.height()))
            return;
        l = std::min(l, box.left());
        t = std::min(t, box.top());
        r = std::max(r, box.right());
        b = std::max(b, box.bottom());
    };
    if (CKpPrimitiveItems* list = slide->itemList()) {
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
            float x = 0, y = 0, w = 0, h = 0;
            item->GetBoundingBox(&x, &y, &w, &h);
            join(QRectF(x, y, w, h));
        }
    }
    // Without a frame, a single item at (-50, 20) sized 100 by 700 gives (-50, 0, 100, 720).
    m_rect = QRectF(l, t, r - l, b - t);
    return m_rect;
}
