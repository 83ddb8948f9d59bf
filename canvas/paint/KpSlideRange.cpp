// The page of a slide while the presentation projects: the show-mode
// rectangle that fits the page to the screen, and the way back to the page's
// edit rectangle afterwards.
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "canvas/paint/KpSlideCache.h"
#include "canvas/paint/KpSlideLayout.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpTransform.h"

namespace {
constexpr double kEmpty = 1.1920929e-7;
bool emptyRect(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }
} // namespace

// Does nothing unless the slide holds a show-mode rectangle and a saved one. Success clears
// m_showModeRect, so a second call returns at once and the next projection can enter again.
void CKpSlide::RestoreEditRect() {
    if (emptyRect(m_showModeRect) || emptyRect(m_slideRect)) return;
    const QRectF s = m_slideRect, saved = m_savedRect;
    if (emptyRect(saved)) return;
    const QPointF d = saved.center() - s.center();
    // Moves centre onto centre, then scales by the ratio of the sizes: from 1440 x 1080 back to
    // 720 x 540 both rates are 0.5. The items go along with the page.
    TranslateAndScale(float(d.x()), float(d.y()), float(saved.center().x()), float(saved.center().y()),
                      float(saved.width() / s.width()), float(saved.height() / s.height()), VARIANT_TRUE);
    m_showModeRect = QRectF();
    // Overwrites the computed rectangle with the exact saved one, so float rounding doesn't add up
    // over repeated projections.
    m_slideRect = saved;
}

// The early returns leave the state recorded at the end untouched, so a frame change missed by
// such a call is still seen by the next one.
void CKpSlide::AdaptToSlideSize() {
    CKpSlides* list = m_presentation ? m_presentation->slides() : nullptr;
    if (!list) return;
    const QSize screen = ScreenSize();
    // 1. Rate of change.
    if (list->rateOfChange() != m_activeSlideRateOfChange) {
        if (!m_items) return;
        const float cx = float(screen.width() / 2), cy = float(screen.height() / 2);
        // The old rate is taken out before the new one goes in: from 2 to 3 an item is scaled by
        // 0.5 and then by 3, 1.5 in all. An old rate of 1 needs no undoing, and 0 can't be divided
        // by.
        for (IKpPrimitiveItem* item : m_items->items(CKpPrimitiveItems::List::Shown)) {
            kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item);
            if (!t) return;
            if (m_activeSlideRateOfChange != 1.0f && m_activeSlideRateOfChange != 0.0f)
                t->Scale(cx, cy, 1.0f / m_activeSlideRateOfChange, 1.0f / m_activeSlideRateOfChange, 1);
            t->Scale(cx, cy, list->rateOfChange(), list->rateOfChange(), 1);
        }
        m_activeSlideRateOfChange = list->rateOfChange();
        cache().ItemsMoved();
    }
    // 2. Page size.
    const double W = double(list->slideWidth()) * list->viewRate() * m_xRate;
    const double H = double(list->slideHeight()) * list->viewRate() * m_yRate;
    // A page without width or height has no proportions to fit to the screen.
    if (W == 0 || H == 0) return;
    // 3. The frame's user-interface state.
    kp::ComPtr<IKpApplication> application;
    m_presentation->get_Application(application.put());
    if (!application) return;
    kp::ComPtr<IKpMainFrame> frame;
    application->get_MainFrame(frame.put());
    if (!frame) return;
    LONG ui = -1;
    // A failed query counts as -1, the same value that stands for "never seen" in m_lastUiState.
    if (FAILED(frame->get_UIState(&ui))) ui = -1;
    const int32_t projection = m_presentation->isProjecting() ? 1 : 0;
    QRectF result;
    // An empty m_showModeRect means this slide hasn't entered the projection yet. Later calls skip
    // the move and reuse the stored rectangle; without that test the items would be scaled again
    // on each call.
    if (projection != 0) {
        // 4. Projecting: the page fills the screen.
        if (emptyRect(m_showModeRect) && !emptyRect(m_slideRect)) {
            // Copied first because TranslateAndScale rewrites m_slideRect; the copy becomes the
            // m_savedRect that RestoreEditRect returns to.
            const QRectF s = m_slideRect;
            const QRectF show = kp::paint::ShowModeRect(QSizeF(W, H), QSizeF(screen));
            const QPointF d = show.center() - s.center();
            TranslateAndScale(float(d.x()), float(d.y()), float(show.center().x()), float(show.center().y()),
                              float(show.width() / s.width()), float(show.height() / s.height()), VARIANT_TRUE);
            m_savedRect = s;
            m_showModeRect = show;
            m_slideRect = show;
        }
        result = m_showModeRect;
    } else {
        // 5. Not projecting: back to the edit rectangle once the frame changed
        // after a projection (or was never seen), or when asked to refit.
        const bool changed = m_lastUiState != ui && (m_lastUiState == -1 || m_lastProjection != 0);
        if ((changed || m_refit) && !emptyRect(m_showModeRect)) {
            RestoreEditRect();
            // Other slides may have been projected too and hold their own show-mode rectangles;
            // those that haven't return from RestoreEditRect unchanged.
            for (CKpSlide* other : list->visible())
                if (other && other != this) other->RestoreEditRect();
        }
        result = m_slideRect;
    }
    // 6.
    m_lastUiState = ui;
    m_refit = false;
    m_lastProjection = projection;
    // With a usable page rectangle the background follows the page; otherwise the display type
    // stays as it was.
    if (!emptyRect(result)) m_displayType = DisplayBySlideRange;
}
