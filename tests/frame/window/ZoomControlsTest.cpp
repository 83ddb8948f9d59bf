// The zoom controls: positions against percents, the zoom each scroll code
// of the toolbar bar and the status-bar slider leads to, and the status-bar
// slider on a real lesson.
#include "frame/window/KpZoomControls.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"

#include <QLabel>
#include <QSlider>

using namespace kp::frame;

namespace {

// The scale is two straight lines that meet at position 400. Below it 400 positions cover 10 to
// 100 %, so 200 gives 10 + 200 * 90 / 400 = 55. Above it 400 positions cover 100 to 400 %, so 600
// gives 100 + 200 * 300 / 400 = 250.
TEST(ZoomControls, PositionsAndPercents) {
    // Fractions round to the nearest percent and halves go up: position 1 is 10.225 and gives 10,
    // 3 is 10.675 and gives 11, 430 is 122.5 and gives 123.
    const struct { int32_t position, percent; } cases[] = {
        {0, 10}, {400, 100}, {800, 400}, {200, 55}, {430, 123}, {600, 250}, {1, 10}, {3, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomPositionToPercent(c.position), c.percent) << c.position;
    // The way back does not clamp: 8 % lies below the scale, and (8 - 10) * 400 / 90 = -8.9 rounds
    // to -9. A caller has to be ready for a negative position.
    const struct { int32_t percent, position; } back[] = {{10, 0}, {100, 400}, {400, 800}, {55, 200}, {250, 600}, {8, -9}};
    for (const auto& c : back) EXPECT_EQ(ZoomPercentToPosition(c.percent), c.position) << c.percent;
}

// The two controls share the line steps' limits but differ elsewhere. From 12 %, a page up stops
// at 10 on the toolbar bar and at 8 on the status-bar slider.
TEST(ZoomControls, ScrollCodesOfBothControls) {
    using C = ZoomControl;
    const struct {
        C control;
        int32_t code;
        // The zoom in percent before the scroll; the steps start from it.
        float zoom;
        // Matters to the thumb codes, which take their zoom from it; the other rows pass 0.
        int32_t position;
        // An empty result means that the code leaves the zoom alone, as for the unknown code 99.
        // The slider zooms while the thumb is tracked, and its final thumb position yields
        // nothing.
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

// Adds nothing to the fixture; TEST_F needs a class of this name for the suite.
class StatusBarZoom : public kptest::FrameFixture {};

TEST_F(StatusBarZoom, TheSliderZoomsTheCanvasViewAndShowsThePercent) {
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(frame->zoomSlider());
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    // Reads the property anew at each call, so every check sees the view as the last slider action
    // left it.
    auto zoom = [&] { return int(std::lround(canvas->property("kpZoomPercent").toDouble())); };
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(zoom(), 400);
    EXPECT_EQ(frame->zoomPercent()->text(), u"400%");
    EXPECT_EQ(frame->zoomSlider()->value(), 800);
    // The step is ten percent, not one slider position: position 799 would still be 399 %.
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(zoom(), 390);
    // The least the view shows is 10 %.
    frame->zoomSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(zoom(), 10);
    EXPECT_EQ(frame->zoomPercent()->text(), u"10%");
    EXPECT_EQ(frame->zoomSlider()->value(), 0);
    // The lesson's pages keep their size.
    float lesson = 0;
    slides->get_SlideRatioSize(&lesson);
    // Zooming is a matter of the view alone, so the slide ratio is still 100 after the trip to 400
    // % and down to 10 %.
    EXPECT_EQ(lesson, 100.f);
}

} // namespace

#include "frame/window/KpCommandControls.h"
#include "frame/window/KpCommandDispatch.h"

namespace {

// The toolbar id counts as well as the command id: 37149 is a font combo in 13006 and a default
// control in 13002. Fields that a kind does not use stay empty or 0.
TEST(CommandControls, EachIdGetsItsControl) {
    using K = ControlKind;
    const struct {
        int32_t id, toolbar;
        K kind;
        QList<int32_t> children;
        int32_t width, maximum, position;
    } cases[] = {
        {12003, 13002, K::NoControl, {}, 0, 0, 0},
        {12009, 13002, K::Default, {}, 0, 0, 0},
        {12210, 13002, K::Default, {}, 0, 0, 0},
        {37149, 13006, K::FontCombo, {}, 0, 0, 0},
        {37149, 13002, K::Default, {}, 0, 0, 0}, // the font combo only in the text box bar
        {37545, 13002, K::ColorPopup, {37547, 37548, 37533}, 150, 255, 255},
        {37553, 13002, K::LinePopup, {37560, 37561, 37562, 37641}, 160, 30, 5},
        {37593, 13002, K::LinePopup, {37595, 37596, 37597, 37598, 37599}, 0, 0, 0},
        {42575, 13002, K::Slider, {}, 200, 100, 0},
        {42597, 13002, K::Slider, {}, 80, 10, 0},
        {43079, 13002, K::ZoomScrollBar, {}, 130, 800, 400},
        {37644, 13002, K::NoControl, {}, 0, 0, 0},
        {35353, 13002, K::Default, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ControlShape shape = controlForCommand(c.id, c.toolbar);
        EXPECT_EQ(shape.kind, c.kind) << c.id;
        EXPECT_EQ(shape.children, c.children) << c.id;
        EXPECT_EQ(shape.width, c.width) << c.id;
        EXPECT_EQ(shape.maximum, c.maximum) << c.id;
        EXPECT_EQ(shape.position, c.position) << c.id;
    }
    // Position 400 of the zoom bar above and this text agree: both stand for 100 %.
    EXPECT_EQ(controlForCommand(43078, 0).text, u"100%");
}

class ControlNotifications : public kptest::FrameFixture {
protected:
    // The pens' draw colour and width of the current lesson.
    std::pair<ULONG, float> pens(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpModules> modules;
        kp::ComPtr<IKpRenderProperty> p;
        frame->currentPresentation()->get_Modules(modules.put());
        modules->GetPenRenderProperty(-1, p.put());
        ULONG color = 0;
        float width = 0;
        p->GetDrawColor(&color);
        p->GetWidth(&width);
        return {color, width};
    }
};

// The return value tells whether the notification was taken, not whether anything changed. The
// steps build on each other: later checks rely on the colour and width set earlier.
TEST_F(ControlNotifications, KnownOnesReachTheirActionWithTheControlsValue) {
    CKpMFCMainFrame* frame = makeFrame();
    // The colour selector's colour and the width slider's position reach the pens.
    EXPECT_TRUE(frame->OnControlCommand(NotifyExecute, 37547, 0x0000FF));
    EXPECT_TRUE(frame->OnControlCommand(NotifyExecute, 37641, 12));
    // The control sends red in the low byte, while the pen holds alpha, red, green, blue. So
    // 0x0000FF arrives as opaque red, 0xFFFF0000.
    EXPECT_EQ(pens(frame), std::make_pair(ULONG(0xFFFF0000), 12.f));
    EXPECT_FALSE(frame->OnControlCommand(NotifyExecute, 37149, 0)) << "the font combo sends selection changes";
    // The id is a known one here; the notification code 4242 is not, and that is enough to refuse
    // it.
    EXPECT_FALSE(frame->OnControlCommand(4242, 37547, 0));
    // The status-bar slider dragged to position 430 snaps the canvas's view to 100 %.
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    // With 57 set beforehand, the 100 % below speaks for the drag and not for a view that already
    // stood there.
    canvas->setProperty("kpZoom", 57.0);
    EXPECT_TRUE(frame->OnControlCommand(NotifyScroll, ID_ZOOM_SLIDER_PANE, ZoomThumbTrack, 430));
    EXPECT_DOUBLE_EQ(canvas->property("kpZoomPercent").toDouble(), 100.0);
    EXPECT_EQ(frame->zoomPercent()->text(), u"100%");
    // A smooth-pen gallery entry gives every pen the smooth pen with the entry's style.
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(frame->currentPresentation()->get_Modules(modules.put()), S_OK);
    // Moves the pens to module 2 first, so that module 1 below can only come from the gallery
    // entry.
    modules->ProcessSwitchModule(2, 0, KpVariant(QString()), -1);
    EXPECT_TRUE(frame->OnControlCommand(NotifyExecute, 37028, 3));
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    EXPECT_EQ(module, 1u);
    kp::ComPtr<IKpRenderProperty> p;
    modules->GetPenRenderProperty(-1, p.put());
    // Starting at -1 makes a getter that writes nothing show up as a mismatch.
    int32_t dash = -1, cap = -1;
    p->GetDashStyle(&dash);
    p->GetStartCap(&cap);
    EXPECT_EQ(pens(frame), std::make_pair(ULONG(0xFFFF8C00), 12.f));
    EXPECT_EQ(std::make_pair(dash, cap), std::make_pair(2, 20));
    // Entry 9 is still taken, hence true, but the pen width stays at 12.
    EXPECT_TRUE(frame->OnControlCommand(NotifyExecute, 37028, 9)) << "an unknown entry";
    EXPECT_EQ(pens(frame).second, 12.f);
    // While the main interface is off a known notification is eaten and does nothing.
    m_builder->mainUIEnabled = false;
    EXPECT_TRUE(frame->OnControlCommand(NotifyExecute, 37547, 0x00FF00));
    // Had the command run, 0x00FF00 would have made the pens 0xFF00FF00; they keep the gallery
    // entry's colour.
    EXPECT_EQ(pens(frame).first, 0xFFFF8C00u);
    m_builder->mainUIEnabled = true;
}

} // namespace
