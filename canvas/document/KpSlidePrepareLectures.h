// A lecture page: the slide of the lecture-preparing build. Its fixed page
// (the slide list's page size) is laid out inside the canvas window while
// the teacher prepares it, and fitted to the whole screen while the
// presentation projects; the page's state machine moves and scales the page
// and its items between the two layouts.
#pragma once

#include "canvas/document/KpSlide.h"
#include "canvas/paint/KpPrepareTeachState.h"

class CKpSlidePrepareLectures final : public CKpSlide {
public:
    // A new lecture page with one reference for the caller; null without memory.
    static CKpSlidePrepareLectures* Make();

    void AdaptToSlideSize() override;
    void ConvertToScreenSlide(const QPoint& canvasOrigin) override;
    void UpdateUiState() override { m_machine.UpdateUiState(*this); }
    // The thumbnail shows the page: its size and its place on the canvas.
    QSize ThumbnailScreenSize() const override;
    QPointF ThumbnailOrigin() const override;

    // The prepare-layout page rectangle inside the canvas client area: the
    // scaled page, centred where it is smaller than the area.
    QRectF SlideRectChanged() const;
    CKpSlideStateMachine& stateMachine() { return m_machine; }

private:
    CKpSlideStateMachine m_machine;
};
