/*
 * Fits a slide to the screen for teaching and puts it back for editing. UpdateUiState watches the
 * frame's state and on a change calls SwitchState, which makes the next state object, hands it the
 * old one's two rectangles and lets Enter map the slide. A filled teachRect means the page is laid
 * out for teaching; both Enter methods test it, so that a layout is not applied twice.
 */
#include "canvas/paint/KpPrepareTeachState.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/paint/KpSlideLayout.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"

namespace {
constexpr double kEmpty = 1.1920929e-7;
// Written as negated comparisons so that a NaN size counts as empty too.
bool emptyRect(const QRectF& r) { return !(r.width() > kEmpty) || !(r.height() > kEmpty); }

// The page size scaled by the view rate and the slide's rates; empty without a slide list.
QSizeF scaledPage(CKpSlide& slide) {
    CKpPresentation* p = slide.presentation();
    CKpSlides* list = p ? p->slides() : nullptr;
    if (!list) return {};
    return QSizeF(double(list->slideWidth()) * list->viewRate() * slide.xRate(),
                  double(list->slideHeight()) * list->viewRate() * slide.yRate());
}

// Moves and scales the slide so that its slide rectangle lands on target.
void mapSlideOnto(CKpSlide& slide, const QRectF& target) {
    const QRectF s = slide.slideRect();
    if (emptyRect(s) || emptyRect(target)) return;
    // A page of 800 by 600 centred at (400, 300) going onto 1600 by 1200 centred at (800, 600)
    // moves by (400, 300) and scales by 2 about the target's centre.
    const QPointF d = target.center() - s.center();
    slide.TranslateAndScale(float(d.x()), float(d.y()), float(target.center().x()), float(target.center().y()),
                            float(target.width() / s.width()), float(target.height() / s.height()), VARIANT_TRUE);
}
} // namespace

void CKpPrepareTeachState::saveView(CKpSlide& slide) {
    view[0] = slide.xOffset();
    view[1] = slide.yOffset();
    view[2] = slide.xRate();
    view[3] = slide.yRate();
}

void CKpPrepareTeachState::restoreView(CKpSlide& slide) {
    slide.SetOffsets(view[0], view[1]);
    slide.SetRates(view[2], view[3]);
}

void CKpSlideTeachLecturesState::Enter(CKpSlide& slide) {
    const QSizeF page = scaledPage(slide);
    if (page.width() != 0 && page.height() != 0 && emptyRect(teachRect)) {
        teachRect = kp::paint::TeachRect(page, QSizeF(CKpSlide::ScreenSize()));
        // The rectangle to return to is the page before it is mapped (mapping
        // moves the slide rectangle onto the teach rectangle).
        prepareRect = slide.slideRect();
        if (!slide.seeThrough()) mapSlideOnto(slide, teachRect);
        slide.SetShowModeRect(teachRect);
        slide.SetSlideRect(teachRect);
    }
}

void CKpSlidePrepareLecturesState::Enter(CKpSlide& slide) {
    if (!slide.presentation() || !slide.presentation()->slides()) return;
    const QSizeF page = scaledPage(slide);
    if (page.width() == 0 || page.height() == 0) return;
    if (emptyRect(teachRect)) return;
    mapSlideOnto(slide, prepareRect);
    // Cleared, so that every later entry into the teach layout fits the page anew.
    teachRect = QRectF();
    slide.SetShowModeRect(QRectF());
    slide.SetSlideRect(prepareRect);
}

void CKpSlideStateMachine::SwitchState(CKpSlide& slide, int mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    std::unique_ptr<CKpPrepareTeachState> next;
    if (mode != 0) {
        next = std::make_unique<CKpSlideTeachLecturesState>();
    } else {
        next = std::make_unique<CKpSlidePrepareLecturesState>();
        // Puts back the offsets and rates as they stood right after teach was entered, before the
        // mapping measures the slide.
        if (m_state) m_state->RestoreView(slide);
    }
    // Enter decides by these rectangles, so they have to be copied first; SaveView then records
    // the view that Enter has produced.
    if (m_state) next->CopyRectangles(*m_state);
    next->Enter(slide);
    next->SaveView(slide);
    m_state = std::move(next);
}

void CKpSlideStateMachine::UpdateUiState(CKpSlide& slide) {
    CKpPresentation* p = slide.presentation();
    if (!p) return;
    kp::ComPtr<IKpApplication> application;
    p->get_Application(application.put());
    kp::ComPtr<IKpMainFrame> frame;
    if (application) application->get_MainFrame(frame.put());
    LONG ui = -1;
    if (!frame || FAILED(frame->get_UIState(&ui))) return;
    if (ui == m_lastUiState) return;
    m_lastUiState = ui;
    // The frame's state is just the trigger; projection decides the layout. A projection change
    // that leaves the frame's state alone does not switch here.
    SwitchState(slide, p->isProjecting() ? 1 : 0);
}
