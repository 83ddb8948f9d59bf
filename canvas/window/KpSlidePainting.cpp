/*
 * Paints a slide's background and then its items, so later items cover earlier ones, all clipped
 * to the requested area in slide coordinates.
 */
#include "canvas/window/KpSlidePainting.h"

#include "canvas/document/KpSlide.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideCache.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <QPainter>

namespace kp::canvas {

void PaintSlideArea(QPainter& painter, CKpSlide* slide, const QRectF& area) {
    if (!slide || area.isEmpty()) return;
    painter.save();
    // Replaces a clip the caller may have set; the closing restore brings that one back.
    painter.setClipRect(area);
    // The page's colour and its background picture, as the canvas shows them.
    slide->cache().DrawBackground(&painter, KpSlideCache::Normal, area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (CKpPrimitiveItems* items = slide->itemList()) {
        ULONG count = 0;
        items->get_Count(&count);
        for (ULONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> item;
            if (FAILED(items->Item(KpVariant(int32_t(i)), item.put())) || !item) continue;
            float x = 0, y = 0, w = 0, h = 0;
            // The box is widened by 2 on each side before the test, so an item ending at 99 still
            // paints into an area starting at 100. The margin also gives a flat line some height,
            // without which QRectF finds no intersection.
            item->GetBoundingBox(&x, &y, &w, &h);
            // Items wholly outside the area are not asked to paint.
            if (!QRectF(x, y, w, h).adjusted(-2, -2, 2, 2).intersects(area)) continue;
            // Saved per item, so one item's pen, transform or clip does not carry over to the
            // next.
            painter.save();
            item->PerformItemPaint(&painter, float(area.x()), float(area.y()), float(area.width()),
                                   float(area.height()));
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace kp::canvas
