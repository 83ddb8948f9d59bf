/*
 * Turns a navigation key into a slide index and passes it to the slide list.
 */
#include "canvas/window/KpSlideKeys.h"

#include "canvas/document/KpSlides.h"

#include <QKeyEvent>

namespace kp::canvas {

HRESULT NavigateSlides(CKpSlides* slides, const QKeyEvent& key) {
    if (!slides) return S_FALSE;
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    LONG count = 0;
    slides->get_SlideCount(&count);
    int32_t shown = 0;
    slides->get_ShowSlideID(&shown);
    switch (key.key()) {
    // The index is not checked here: from slide 0 this asks for -1 and returns SlideChangeShow's
    // answer.
    case Qt::Key_PageUp: return slides->SlideChangeShow(shown - 1, nullptr);
    case Qt::Key_PageDown: return slides->SlideChangeShow(shown + 1, nullptr);
    case Qt::Key_Home: return ctrl && count > 0 ? slides->SlideChangeShow(0, nullptr) : S_FALSE;
    // With 5 slides this asks for index 4; the count test keeps an empty list from asking for -1.
    case Qt::Key_End: return ctrl && count > 0 ? slides->SlideChangeShow(count - 1, nullptr) : S_FALSE;
    default: return S_FALSE;
    }
}

} // namespace kp::canvas
