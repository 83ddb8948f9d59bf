/*
 * Translates between slider positions and zoom percentages, and turns slider actions into zoom
 * changes. A widget's action first becomes a scroll code in zoomScrollCodeOf, and zoomAfterScroll
 * then works out the new zoom from that code. The functions keep no state, so the caller supplies
 * the current zoom and position.
 */
#include "frame/window/KpZoomControls.h"

#include <QAbstractSlider>

#include <algorithm>
#include <cmath>

namespace kp::frame {

// The product is formed in 64 bits so it cannot overflow; a zero divisor gives -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    return int32_t(std::llround(double(int64_t(a) * b) / double(c)));
}

int32_t ZoomPositionToPercent(int32_t position) {
    // Two straight lines meet at 400: position 200 gives 45 + 10 = 55, position 600 gives 150 +
    // 100 = 250.
    return position <= 400 ? MulDiv(position, 90, 400) + 10 : MulDiv(position - 400, 300, 400) + 100;
}

int32_t ZoomPercentToPosition(int32_t percent) {
    return percent < 100 ? MulDiv(percent - 10, 400, 90) : MulDiv(percent - 100, 400, 300) + 400;
}

std::optional<int32_t> zoomAfterScroll(ZoomControl control, int32_t code, float zoom, int32_t position) {
    const int32_t whole = int32_t(zoom);
    // Line steps start from the whole ten below: 105 goes to 110 or 90, while page steps give 115
    // or 95.
    const int32_t tens = whole / 10 * 10;
    const bool bar = control == ZoomControl::ToolBarScrollBar;
    // A thumb dropped near 100 % snaps to it.
    auto snapped = [](int32_t percent) { return percent >= 91 && percent <= 149 ? 100 : percent; };
    switch (code) {
    case ZoomLineUp: return std::max(tens - 10, 8);
    case ZoomLineDown: return std::min(tens + 10, 400);
    case ZoomPageUp: return std::max(whole - 10, bar ? 10 : 8);
    case ZoomPageDown: return std::min(whole + 10, 400);
    // Each control answers just the thumb code that zoomScrollCodeOf reports for it.
    case ZoomThumbPosition:
        if (bar) return snapped(ZoomPositionToPercent(position));
        return std::nullopt;
    case ZoomThumbTrack:
        if (!bar) return snapped(ZoomPositionToPercent(position));
        return std::nullopt;
    case ZoomTop: return bar ? std::nullopt : std::optional<int32_t>(8);
    case ZoomBottom: return bar ? std::nullopt : std::optional<int32_t>(400);
    default: return std::nullopt;
    }
}

int32_t zoomScrollCodeOf(ZoomControl control, int sliderAction) {
    const bool bar = control == ZoomControl::ToolBarScrollBar;
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return ZoomLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ZoomLineDown;
    case QAbstractSlider::SliderPageStepSub: return ZoomPageUp;
    case QAbstractSlider::SliderPageStepAdd: return ZoomPageDown;
    case QAbstractSlider::SliderMove: return bar ? ZoomThumbPosition : ZoomThumbTrack;
    case QAbstractSlider::SliderToMinimum: return bar ? -1 : ZoomTop;
    case QAbstractSlider::SliderToMaximum: return bar ? -1 : ZoomBottom;
    default: return -1;
    }
}

} // namespace kp::frame
