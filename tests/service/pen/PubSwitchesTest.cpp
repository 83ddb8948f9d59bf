// Switches that other parts of the service set inside the pen layer: the
// touch switch armed by a long hotkey press and shared with the service
// configuration, and the brush pen sent to the application as pen 9.
#include "LinkTestSupport.h"

#include "service/pen/PubConfig.h"
#include "service/shell/ServerConfig.h"

#include <gtest/gtest.h>

namespace {

// Checks switches that change the pen layer from outside, and the messages a brush stroke sends to
// the application. AppRig adds a window that plays the application: it registers with the link,
// and its callback keeps the app and pen messages in posted. Messages reach it through the event
// loop, so a test sends its reports, spins until the last expected message is in, and then
// examines the list. The touch tests need no such window and use LinkRig directly.
struct AppRig : linktest::LinkRig {
    QList<std::tuple<UINT, WPARAM, LPARAM>> posted;
    HWND appWindow = nullptr;
    AppRig() {
        appWindow = kp::win::CreateMessageWindow(QStringLiteral("KpTestApp"), QString(),
                                                 [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_BOARD_APP || m == WM_BOARD_PEN)
                posted << std::make_tuple(m, w, l);
            return 0;
        });
        link.app.ProcessWinMsg(100, reinterpret_cast<LPARAM>(appWindow));
    }
    // The window goes before the members do, so its callback cannot append to a destroyed list.
    ~AppRig() { kp::win::DestroyWindow(appWindow); }
    void report(int comNo, int pen, int type, int x, int y, int parm1 = 0) {
        pub.ProcessCursorData(comNo, pen, type, x, y, parm1, 0, 0, 0);
        // Steps the clock so that successive reports carry different times.
        advance(5);
    }
};

} // namespace

TEST(PubSwitches, AHotkeyHeldThreeSecondsInHotkeyMode1TogglesTouchAtTheEndOfTheGesture) {
    linktest::LinkRig rig;
    ASSERT_GE(rig.connect(3, 2, 5), 0);
    rig.link.keys.settings().hotkeyMode = 1;
    // The clock moves after each press, so n presses span (n - 1) * 100 ms: 25 give 2400 and the
    // 35 below give 3400, on either side of three seconds.
    for (int i = 0; i < 25; ++i) { // 2400 ms held: not yet
        rig.link.keys.ProcessKeyPress(3, 1, 1, 3, 0, 0, 0, 32768, 32768);
        rig.advance(100);
    }
    rig.pub.PenLeftBoard(3, 0, 0, 0);
    EXPECT_EQ(rig.pub.enableTouch(), 1);
    for (int i = 0; i < 35; ++i) { // 3400 ms held
        rig.link.keys.ProcessKeyPress(3, 1, 1, 2, 0, 0, 0, 32768, 32768);
        rig.advance(100);
    }
    EXPECT_EQ(rig.pub.enableTouch(), 1); // only at the end of the gesture
    // Ending the gesture is what applies the armed toggle, here from 1 to 0.
    rig.pub.PenLeftBoard(3, 0, 0, 0);
    EXPECT_EQ(rig.pub.enableTouch(), 0);
    // Touch off: strokes inject nothing.
    rig.input.take();
    rig.pub.ProcessCursorData(3, 1, 1, 32768, 32768, 0, 0, 0, 0);
    EXPECT_TRUE(rig.input.take().isEmpty());
}

TEST(PubSwitches, TheTouchSwitchIsTheConfigurationsValue) {
    linktest::LinkRig rig;
    const int saved = g_nEnableTouch;
    // Ties the pen layer's touch switch to g_nEnableTouch: from here a write to the global shows
    // in enableTouch(), and setEnableTouch() writes the global.
    PubLoadSettings(rig.pub);
    ASSERT_GE(rig.connect(3, 2, 0), 0);
    g_nEnableTouch = 0; // as the tray menu does
    EXPECT_EQ(rig.pub.enableTouch(), 0);
    rig.input.take();
    rig.pub.ProcessCursorData(3, 1, 1, 32768, 32768, 0, 0, 0, 0);
    EXPECT_TRUE(rig.input.take().isEmpty());
    g_nEnableTouch = 1;
    // Six reports 5 ms apart, each 100 board units further, which is about 3 pixels on a 1920 wide
    // screen, so the stroke really moves before the input is checked.
    for (int i = 0; i < 6; ++i) {
        rig.pub.ProcessCursorData(3, 1, 1, 32768 + 100 * i, 32768, 0, 0, 0, 0);
        rig.advance(5);
    }
    EXPECT_FALSE(rig.input.take().isEmpty());
    rig.pub.setEnableTouch(0);
    EXPECT_EQ(g_nEnableTouch, 0);
    // Unties the switch before the global, which other tests in this process share, gets its old
    // value back.
    rig.pub.bindEnableTouch(nullptr);
    g_nEnableTouch = saved;
}

TEST(PubSwitches, TheBrushGoesToTheApplicationAsPen9WithItsValue) {
    AppRig rig;
    ASSERT_GE(rig.connect(3, 1, 0), 0);
    ASSERT_EQ(rig.link.app.IsAppAlive(), 1);
    rig.report(3, 1, 11, 32768, 16384, 300);
    rig.report(3, 1, 11, 40000, 16384, 310);
    rig.report(3, 1, 13, 40000, 16384, 0);
    rig.pub.PenLeftBoard(3, 0, 0, 0);
    // Code 27 belongs to the closing report and comes last, so once it is in, the earlier messages
    // are too.
    ASSERT_TRUE(linktest::spinUntil([&] {
        for (const auto& p : rig.posted)
            if (std::get<0>(p) == WM_BOARD_PEN && std::get<1>(p) >> 16 == 27)
                return true;
        return false;
    }, 3000));
    int switches = 0;
    struct Point {
        int code, x, value, y;
    };
    std::vector<Point> pens;
    for (const auto& [m, w, l] : rig.posted) {
        if (m == WM_BOARD_APP && w == WPARAM((9 << 16) + 12))
            ++switches;
        // A pen message packs the code above x in wParam and the brush value above y in lParam, 16
        // bits each.
        if (m == WM_BOARD_PEN)
            pens.push_back({int(w >> 16), int(w & 0xFFFF), int(l >> 16), int(l & 0xFFFF)});
    }
    EXPECT_EQ(switches, 4);
    // Pixel coordinates (through the calibration, within a pixel).
    const Point want[] = {{28, 960, 300, 270}, {29, 1172, 310, 270}, {27, 1172, 0, 270}};
    // Fatal on purpose, since the loop below indexes three entries.
    ASSERT_EQ(pens.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pens[i].code, want[i].code) << i;
        EXPECT_NEAR(pens[i].x, want[i].x, 2) << i;
        EXPECT_EQ(pens[i].value, want[i].value) << i;
        EXPECT_NEAR(pens[i].y, want[i].y, 2) << i;
    }
    EXPECT_EQ(rig.pub.appState(), 3);
}
