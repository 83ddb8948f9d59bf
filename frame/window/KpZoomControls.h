// The zoom controls of the toolbar (scroll bar 43079) and the status bar
// (slider pane 43077 with the percent pane 43078): positions 0..800 against
// a slide zoom of 10 % to 400 %, and the zoom each scroll code leads to.
#pragma once

#include <cstdint>
#include <optional>

namespace kp::frame {

constexpr int32_t ID_ZOOM_SLIDER_PANE = 43077;
constexpr int32_t ID_ZOOM_PERCENT_PANE = 43078;
constexpr int32_t ID_ZOOM_SCROLL_BAR = 43079;

// a * b / c rounded to the nearest whole number (halves away from zero).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// 0 -> 10 %, 400 -> 100 %, 800 -> 400 %, and back.
int32_t ZoomPositionToPercent(int32_t position);
int32_t ZoomPercentToPosition(int32_t percent);

enum class ZoomControl { ToolBarScrollBar, StatusBarSlider };
// Scroll codes as the controls report them.
enum ZoomScrollCode : int32_t {
    ZoomLineUp = 0, ZoomLineDown = 1, ZoomPageUp = 2, ZoomPageDown = 3, ZoomThumbPosition = 4,
    ZoomThumbTrack = 5, ZoomTop = 6, ZoomBottom = 7,
};
// The zoom in percent after a scroll code of a control at the position,
// from the current zoom; none when the code changes nothing.
std::optional<int32_t> zoomAfterScroll(ZoomControl control, int32_t code, float zoom, int32_t position);
// The scroll code a control reports for a slider action of the widget
// (QAbstractSlider::SliderAction); -1 for an action it does not report.
int32_t zoomScrollCodeOf(ZoomControl control, int sliderAction);

} // namespace kp::frame
