/*
 * Creates the slide object and fits its page, with the items on it, from the whole screen into a
 * page rectangle. SlideRectChanged works that rectangle out from the slide size, the view rate and
 * the client size, and ConvertToScreenSlide moves the items there. When m_slideRect is set, it
 * then carries the page on to it; the thumbnail methods read the same field.
 */
#include "canvas/document/KpSlidePrepareLectures.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "interfaces/IKpTransform.h"

#include <new>

namespace {
constexpr double kEmpty = 1.1920929e-7;
// Written as negated comparisons so that a NaN side counts as empty too.
bool emptyRect(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }

// Groups and item templates follow the page through their own items.
bool followsPage(IKpPrimitiveItem* item) {
    QString type;
    item->get_Type(&type);
    return type != QLatin1String("KpGroupItem") && type != QLatin1String("KpItemsTemplates");
}
} // namespace

CKpSlidePrepareLectures* CKpSlidePrepareLectures::Make() {
    auto* slide = new (std::nothrow) CKpSlidePrepareLectures();
    if (!slide) return nullptr;
    // The reference is taken before finalConstruct so that the failure path can give it back with
    // Release; on success it passes to the caller.
    static_cast<IKpSlide*>(slide)->AddRef();
    if (FAILED(slide->finalConstruct())) {
        static_cast<IKpSlide*>(slide)->Release();
        return nullptr;
    }
    return slide;
}

QSize CKpSlidePrepareLectures::ThumbnailScreenSize() const {
    // Sides below 1 fall back to the screen size, since the cast below would cut 0.6 to 0.
    if (emptyRect(m_slideRect) || m_slideRect.width() < 1 || m_slideRect.height() < 1) return ScreenSize();
    return QSize(int(m_slideRect.width()), int(m_slideRect.height()));
}

QPointF CKpSlidePrepareLectures::ThumbnailOrigin() const {
    return emptyRect(m_slideRect) ? QPointF() : m_slideRect.topLeft();
}

QRectF CKpSlidePrepareLectures::SlideRectChanged() const {
    CKpSlides* list = m_presentation ? m_presentation->slides() : nullptr;
    if (!list) return {};
    const QSizeF page(double(list->slideWidth()) * list->viewRate() * m_xRate,
                      double(list->slideHeight()) * list->viewRate() * m_yRate);
    return kp::paint::PrepareRect(page, QSizeF(const_cast<CKpSlidePrepareLectures*>(this)->cache().clientSize()));
}

void CKpSlidePrepareLectures::AdaptToSlideSize() {
    m_refit = false;
    m_lastProjection = m_presentation && m_presentation->isProjecting() ? 1 : 0;
    if (!emptyRect(m_slideRect)) m_displayType = DisplayBySlideRange;
}

void CKpSlidePrepareLectures::ConvertToScreenSlide(const QPoint&) {
    // No capture here: the page already shows its picture; the page and its
    // items go from the whole screen onto the page rectangle.
    BecomeScreenPage();
    const QRectF R = SlideRectChanged();
    // Also protects the divisions by the sides of R further down.
    if (emptyRect(R)) return;
    cache().SetPlacement(R);
    m_backgroundSource = R;
    const QSize screen = ScreenSize();
    const double SW = screen.width(), SH = screen.height();
    if (m_items && SW > 0 && SH > 0) {
        // Centre goes onto centre first, then the scale runs about the new centre. With a screen
        // of 1000 by 800 and R at (100, 100) sized 500 by 400, the corner (0, 0) moves to (-150,
        // -100) and then to (100, 100), the corner of R.
        const QPointF d = R.center() - QPointF(SW / 2, SH / 2);
        for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) {
            kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item);
            if (!t || !followsPage(item)) continue;
            t->Translate(float(d.x()), float(d.y()), 1);
            t->Scale(float(R.center().x()), float(R.center().y()), float(R.width() / SW), float(R.height() / SH), 1);
        }
    }
    const QRectF S = m_slideRect;
    if (!emptyRect(S)) {
        // Measured from R, not from the screen, because the items already stand in R by now.
        const QPointF d = S.center() - R.center();
        TranslateAndScale(float(d.x()), float(d.y()), float(S.center().x()), float(S.center().y()),
                          float(S.width() / R.width()), float(S.height() / R.height()), VARIANT_TRUE);
    }
    cache().ItemsMoved();
    m_needUpdate = VARIANT_TRUE;
    if (cache().cacheImage()) cache().UpdateCache(QRectF(0, 0, SW, SH));
}
