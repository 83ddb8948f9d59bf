// The input suggestion window stands back for the outside input tool and for
// the focus in another program.
#include "frame/window/KpInputSuggestion.h"

#include "platform/win/KpNamedMutex.h"
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

using kp::frame::FocusOwner;

// Each case sets what the two replaced probes answer, calls tick() by hand and checks three
// things: whether the window is still visible, how often baseTick ran, and that the position
// stayed at 40, 50. In the table a hidden window goes with no base tick.
TEST(InputSuggestion, ItHidesForTheInputToolAndForAnotherProgramsFocus) {
    kptest::frameWindowApp();
    kp::frame::CInputIntellisenceEx window;
    // Stopped so that the ticks counted are those the loop makes itself.
    window.timer().stop();
    bool toolRuns = false;
    FocusOwner owner = FocusOwner::ThisProcess;
    int baseTicks = 0;
    window.inputToolRuns = [&] { return toolRuns; };
    window.focusOwner = [&] { return owner; };
    window.baseTick = [&] { ++baseTicks; };
    struct Case {
        const char* what;
        bool tool;
        FocusOwner owner;
        bool shownAfter;
        int baseTicks;
    };
    const Case cases[] = {
        {"focus here: the suggestion's own tick", false, FocusOwner::ThisProcess, true, 1},
        {"no focus window: its own tick", false, FocusOwner::None, true, 1},
        {"focus in another program: hidden", false, FocusOwner::OtherProcess, false, 0},
        {"the input tool runs, focus here: hidden", true, FocusOwner::ThisProcess, false, 0},
    };
    for (const Case& c : cases) {
        window.move(40, 50);
        window.show();
        // Zeroed after show(), so the count covers this case's tick alone. The show() is repeated
        // because the third case leaves the window hidden for the fourth.
        baseTicks = 0;
        toolRuns = c.tool;
        owner = c.owner;
        window.tick();
        EXPECT_EQ(window.isVisible(), c.shownAfter) << c.what;
        EXPECT_EQ(baseTicks, c.baseTicks) << c.what;
        EXPECT_EQ(window.pos(), QPoint(40, 50)) << c.what << ": not moved";
    }
}

TEST(InputSuggestion, TheInputToolIsSeenByItsMutex) {
    kptest::TempRoot root; // the runtime folder of the lock files
    EXPECT_FALSE(kp::frame::inputToolRunning());
    {
        // Held for this block only: the last check relies on the name being given up at the
        // closing brace.
        kp::win::NamedMutex tool(kp::frame::inputToolMutexName());
        ASSERT_TRUE(tool.isOwned());
        EXPECT_TRUE(kp::frame::inputToolRunning());
    }
    EXPECT_FALSE(kp::frame::inputToolRunning());
}

} // namespace
