// The slide painted for an export onto a page of vectors.
#include "canvas/document/KpSlide.h"
#include "canvas/lesson/KpItemEffect.h"
#include "canvas/paint/KpSlideCache.h"

#include <QPainter>

void KpSlideCache::PaintSlideVector(QPainter* g, const QRectF& rect) {
    if (!g || !g->isActive() || rect.isEmpty()) return;
    // A desktop slide has no page of its own: its captured picture and the
    // ink over it are one picture.
    if (transparent()) {
        PaintSlideTo(g, rect, true);
        return;
    }
    // A lecture page is its own page rectangle scaled onto the target.
    if (rangeBuild() && !m_slide.slideRect().isEmpty()) {
        PaintSlideRangeView(g, rect);
        return;
    }
    const QSize screen = CKpSlide::ScreenSize();
    const QRectF area(0, 0, screen.width(), screen.height());
    // The page as it stands once its effects have played: every item shown.
    const kp::lesson::EffectItemsShown shown(m_slide.effectList());
    if (shown.any()) ItemsMoved();
    g->save();
    g->setClipRect(rect);
    g->translate(rect.topLeft());
    if (area.width() > 0 && area.height() > 0) g->scale(rect.width() / area.width(), rect.height() / area.height());
    g->setRenderHint(QPainter::Antialiasing, true);
    DrawBackground(g, Normal, area);
    drawLines(g, area);
    paintItems(g, area);
    g->restore();
    if (shown.any()) ItemsMoved();
}
