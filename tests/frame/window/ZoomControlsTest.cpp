// The zoom controls: positions against percents, the zoom each scroll code
// of the toolbar bar and the status-bar slider leads to, and the status-bar
// slider on a real lesson.
#include "frame/window/KpZoomControls.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QLabel>
#include <QSlider>

using namespace kp::frame;

namespace {

TEST(ZoomControls, PositionsAndPercents) {
    const struct { int32_t position, percent; } cases[] = {
        {0, 10}, {400, 100}, {800, 400}, {200, 55}, {430, 123}, {600, 250}, {1, 10}, {3, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomPositionToPercent(c.position), c.percent) << c.position;
    const struct { int32_t percent, position; } back[] = {{10, 0}, {100, 400}, {400, 800}, {55, 200}, {250, 600}, {8, -9}};
    for (const auto& c : back) EXPECT_EQ(ZoomPercentToPosition(c.percent), c.position) << c.percent;
}

TEST(ZoomControls, ScrollCodesOfBothControls) {
    using C = ZoomControl;
    const struct {
        C control;
        int32_t code;
        float zoom;
        int32_t position;
        std::optional<int32_t> result;
    } cases[] = {
        {C::ToolBarScrollBar, ZoomLineUp, 57.f, 0, 40},
        {C::ToolBarScrollBar, ZoomLineUp, 12.f, 0, 8},
        {C::ToolBarScrollBar, ZoomLineDown, 395.f, 0, 400},
        {C::ToolBarScrollBar, ZoomPageUp, 12.f, 0, 10},
        {C::StatusBarSlider, ZoomPageUp, 12.f, 0, 8},
        {C::StatusBarSlider, ZoomPageDown, 395.f, 0, 400},
        {C::ToolBarScrollBar, ZoomThumbPosition, 50.f, 430, 100}, // 123 % snaps to 100 %
        {C::StatusBarSlider, ZoomThumbTrack, 50.f, 430, 100},
        {C::StatusBarSlider, ZoomThumbTrack, 50.f, 600, 250},
        {C::StatusBarSlider, ZoomThumbPosition, 50.f, 600, std::nullopt},
        {C::StatusBarSlider, ZoomTop, 50.f, 0, 8},
        {C::StatusBarSlider, ZoomBottom, 50.f, 0, 400},
        {C::ToolBarScrollBar, ZoomTop, 50.f, 0, std::nullopt}, // only the status bar jumps
        {C::ToolBarScrollBar, ZoomBottom, 50.f, 0, std::nullopt},
        {C::ToolBarScrollBar, 99, 50.f, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomAfterScroll(c.control, c.code, c.zoom, c.position), c.result) << int(c.control) << ":" << c.code;
}

class StatusBarZoom : public kptest::FrameFixture {};

TEST_F(StatusBarZoom, TheSliderZoomsTheLessonAndShowsThePercent) {
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(frame->zoomSlider());
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    auto zoom = [&] {
        float z = 0;
        slides->get_SlideRatioSize(&z);
        return int(z);
    };
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(zoom(), 400);
    EXPECT_EQ(frame->zoomPercent()->text(), u"400%");
    EXPECT_EQ(frame->zoomSlider()->value(), 800);
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(zoom(), 390);
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(zoom(), 8);
    EXPECT_EQ(frame->zoomPercent()->text(), u"8%");
    EXPECT_EQ(frame->zoomSlider()->value(), 0);
}

} // namespace
