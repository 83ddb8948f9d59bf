// The rules every tool shares (IKpToolsImpl): showing and hiding by state,
// the hidden flag, the reset range, and the frame-event sink a tool connects
// on request.
#include "tests/plugins/tools/ToolFakes.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

using namespace kp::gizmark;

// The fake tool's ShowTool, put_ToolsState and get_ToolsState only note the call and pass it to
// IKpToolsImpl, so the answers checked here are the shared ones. CreateTool is the fake's own.
TEST(ToolContract, StateDecidesWhatShowingDoes) {
    kptest::ensureWidgetApp();
    kp::ComPtr<tooltest::Tool> tool = tooltest::Tool::create();
    EXPECT_EQ(tool->ShowTool(1), E_FAIL) << "no window before CreateTool";
    // Preset to a value that is not expected, so an IsHide that wrote nothing would be noticed.
    VARIANT_BOOL hidden = -1;
    ASSERT_EQ(tool->IsHide(&hidden), S_OK);
    EXPECT_EQ(hidden, 0);
    LONG* window = nullptr;
    // nShow 0 makes the window without showing it, so its being visible below is the work of
    // ShowTool.
    ASSERT_EQ(tool->CreateTool(0, 0, &window), S_OK);
    EXPECT_EQ(window, nullptr) << "no tool writes the window out";
    EXPECT_EQ(tool->ShowTool(1), S_OK);
    EXPECT_TRUE(tool->toolWindow()->isVisible());
    // Hidden with state 1: ShowTool alone cannot show it.
    EXPECT_EQ(tool->put_ToolsState(ToolsState_Hide), S_OK);
    EXPECT_FALSE(tool->toolWindow()->isVisible());
    EXPECT_EQ(tool->ShowTool(1), S_FALSE);
    EXPECT_FALSE(tool->toolWindow()->isVisible());
    ASSERT_EQ(tool->IsHide(&hidden), S_OK);
    // VARIANT_TRUE is -1, so a caller has to test for nonzero and not compare with VARIANT_TRUE.
    EXPECT_EQ(hidden, 1) << "the number 1, not VARIANT_TRUE";
    ToolsStateType state = ToolsState_Show;
    EXPECT_EQ(tool->get_ToolsState(&state), S_OK);
    EXPECT_EQ(state, ToolsState_Hide);
    // Hiding a hidden tool again: state 1, S_OK.
    EXPECT_EQ(tool->put_ToolsState(ToolsState_Hide), S_OK);
    // Setting the state also shows the window; no ShowTool call is needed after it.
    EXPECT_EQ(tool->put_ToolsState(ToolsState_Show), S_OK);
    EXPECT_TRUE(tool->toolWindow()->isVisible());
    EXPECT_EQ(tool->ShowTool(0), S_OK);
    EXPECT_FALSE(tool->toolWindow()->isVisible());
    EXPECT_EQ(tool->IsHide(nullptr), E_POINTER);
    EXPECT_EQ(tool->get_ToolsState(nullptr), E_POINTER);
}

TEST(ToolContract, TheResetRangeMovesNoWindow) {
    kptest::ensureWidgetApp();
    kp::ComPtr<tooltest::Tool> tool = tooltest::Tool::create();
    LONG* window = nullptr;
    tool->CreateTool(0, 1, &window);
    tool->toolWindow()->setGeometry(10, 20, 30, 40);
    // Read back from the window, so the comparison does not depend on the platform granting
    // exactly the geometry asked for.
    const QRect before = tool->toolWindow()->geometry();
    EXPECT_EQ(tool->SetResetRange(0, 0, 1920, 1080), S_OK);
    EXPECT_EQ(tool->resetRange(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(tool->toolWindow()->geometry(), before);
    // The low 16 bits of 0x00011031 are 0x1031. That is 4145 in decimal, not the 1031 other tests
    // use for German.
    EXPECT_EQ(tool->SetLocaleID(0x00011031u), S_OK) << "only the language bits";
    EXPECT_EQ(toolLanguage(), 0x1031);
    // The language is shared by the whole process, so it is put back for the tests that expect
    // English texts.
    setToolLanguage(kEnglish);
}

TEST(ToolContract, ASecondSubscriptionIsRefusedAndTheFirstStays) {
    kp::ComPtr<tooltest::Frame> frame = tooltest::Frame::create();
    kp::ComPtr<tooltest::Tool> tool = tooltest::Tool::create();
    IUnknown* source = static_cast<IKpMainFrame*>(frame.get());
    // With a null interface id the tool picks the interface itself; further down one is passed
    // explicitly.
    EXPECT_EQ(tool->AdviseEventsSource(source, nullptr), S_OK);
    const DWORD cookie = tool->sinkCookie();
    EXPECT_NE(cookie, kSinkNotConnected);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    // Refusing keeps the first cookie, which is what ends the first connection. Overwriting it
    // would leave a sink nobody could disconnect.
    EXPECT_EQ(tool->AdviseEventsSource(source, nullptr), E_FAIL);
    EXPECT_EQ(tool->sinkCookie(), cookie);
    EXPECT_EQ(frame->events.sinkCount(), 1);
    // The frame's events reach the tool and change nothing.
    frame->notify(pluginExecute, QStringLiteral("ID_TOOL_RULER"));
    // Starts as the opposite of the expected state, so the getter has to write it.
    ToolsStateType state = ToolsState_Hide;
    tool->get_ToolsState(&state);
    EXPECT_EQ(state, ToolsState_Show);
    EXPECT_EQ(tool->UnAdviseEventsSource(source, nullptr), S_OK);
    EXPECT_EQ(tool->sinkCookie(), kSinkNotConnected);
    EXPECT_EQ(frame->events.sinkCount(), 0);
    // A source without that interface: S_OK, still not connected.
    GUID other = kp::iidOf<_IPresentationEvents>();
    // S_OK does not mean connected; only the cookie tells whether a sink was attached.
    EXPECT_EQ(tool->AdviseEventsSource(source, &other), S_OK);
    EXPECT_EQ(tool->sinkCookie(), kSinkNotConnected);
    EXPECT_EQ(tool->AdviseEventsSource(nullptr, nullptr), S_OK);
    EXPECT_EQ(tool->sinkCookie(), kSinkNotConnected);
}
