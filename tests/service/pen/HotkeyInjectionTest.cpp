// Hotkeys with a manual clock (short press once, a repeat within the guard
// time ignored, long press) and injected pointer, touch and key events read
// back from the recording backend.
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using kp::input::InputEvent;
using kp::input::Source;
using Type = kp::input::InputEvent::Type;

namespace {

QString describe(const QList<InputEvent>& ev) {
    QStringList out;
    for (const InputEvent& e : ev) {
        const char* src = e.source == Source::System ? "sys" : e.source == Source::Virtual ? "virt"
                        : e.source == Source::Touch ? "touch" : "key";
        switch (e.type) {
        case Type::Move: out << QStringLiteral("%1 move %2,%3").arg(QLatin1String(src)).arg(e.x).arg(e.y); break;
        case Type::Down: out << QStringLiteral("%1 down %2").arg(QLatin1String(src)).arg(int(e.button)); break;
        case Type::Up: out << QStringLiteral("%1 up %2").arg(QLatin1String(src)).arg(int(e.button)); break;
        case Type::Wheel: out << QStringLiteral("%1 wheel %2").arg(QLatin1String(src)).arg(e.delta); break;
        case Type::Contact: out << QStringLiteral("contact %1 %2,%3").arg(e.id).arg(e.x).arg(e.y); break;
        case Type::Liftoff: out << QStringLiteral("lift %1").arg(e.id); break;
        case Type::KeyDown: out << QStringLiteral("kd %1").arg(e.key, 0, 16); break;
        case Type::KeyUp: out << QStringLiteral("ku %1").arg(e.key, 0, 16); break;
        }
    }
    return out.join(QLatin1String("; "));
}

struct KeyRig : linktest::LinkRig {
    QList<QPair<WPARAM, LPARAM>> buttons;
    HWND appWindow = nullptr;
    KeyRig() {
        ButtonSolution s;
        s.solutionID = 5;
        s.buttonNum = 4;
        s.buttons = {{1, 1}, {1, 2}, {2, 0}, {0, 0}}; // Page Down, Page Up, compound Ctrl+Z, application
        link.keys.setSolutions({s});
        appWindow = kp::win::CreateMessageWindow(QStringLiteral("KpTestApp"), QString(),
                                                 [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_BOARD_BUTTON)
                buttons << qMakePair(w, l);
            return 0;
        });
        link.app.ProcessWinMsg(100, reinterpret_cast<LPARAM>(appWindow));
    }
    ~KeyRig() { kp::win::DestroyWindow(appWindow); }
    void press(int key, int times, int stepMs) {
        for (int i = 0; i < times; ++i) {
            link.keys.ProcessKeyPress(3, 1, 1, key, 0, 0, 0, 32768, 32768);
            advance(stepMs);
        }
    }
};

TEST(Hotkeys, AShortPressRunsOnceARepeatWithinTheGuardIsIgnoredAndLaterRunsAgain) {
    KeyRig rig;
    ASSERT_GE(rig.connect(3, 2, 5), 0);
    rig.press(0, 3, 30);
    rig.link.keys.DoKeyPress(3, 0);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 22; ku 22"));
    rig.press(0, 2, 30); // lifted and pressed again 60 ms later
    rig.link.keys.DoKeyPress(3, 0);
    EXPECT_TRUE(rig.input.take().isEmpty());
    rig.advance(300);
    rig.press(0, 1, 30);
    rig.link.keys.DoKeyPress(3, 0);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 22; ku 22"));
    // A board key 1 of solution 6 is key 0 (not in this table: nothing injected).
    rig.link.keys.ProcessKeyPress(3, 1, 1, 1, 3, 0, 0, 0, 0);
    EXPECT_EQ(rig.link.keys.pressedKey(), 0);
}

TEST(Hotkeys, AnElectromagneticBoardsOwnKeyRunsOnItsReportAlone) {
    KeyRig rig;
    ButtonSolution own;
    own.solutionID = 6; // the solution of keys the board reports itself
    own.buttonNum = 2;
    own.buttons = {{1, 1}, {1, 2}}; // Page Down, Page Up
    ButtonSolution strips;
    strips.solutionID = 5;
    strips.buttonNum = 1;
    strips.buttons = {{1, 2}};
    rig.link.keys.setSolutions({strips, own});
    ASSERT_GE(rig.connect(3, BOARD_EM, 5), 0);
    // Board key 1 is key 0 of solution 6; no pen-up follows the board's report.
    rig.pub.ProcessButtonData(3, 1);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 22; ku 22"));
    rig.advance(300);
    rig.pub.ProcessButtonData(3, 2);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 21; ku 21"));
    // The board repeating its report within 200 ms runs the key once.
    rig.pub.ProcessButtonData(3, 2);
    EXPECT_TRUE(rig.input.take().isEmpty());
    // A strip key of the same board still waits for its pen-up.
    rig.advance(300);
    rig.link.keys.ProcessKeyPress(3, 1, PEN_LEFTDOWN, 0, 0, 0, 0, 32768, 32768);
    EXPECT_TRUE(rig.input.take().isEmpty());
    rig.link.keys.ProcessKeyPress(3, 1, PEN_LEFTUP, 0, 0, 0, 0, 32768, 32768);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 21; ku 21"));
}

TEST(Hotkeys, HoldingAKeyPastTheLongPressTimeSendsOneLongPress) {
    KeyRig rig;
    ASSERT_GE(rig.connect(3, 2, 5), 0);
    ASSERT_EQ(rig.link.app.IsAppAlive(), 1);
    rig.press(3, 8, 100); // 700 ms held: no long press
    linktest::spinUntil([] { return false; }, 50);
    EXPECT_TRUE(rig.buttons.isEmpty());
    rig.link.keys.DoKeyPress(3, 3); // the short press goes to the application
    ASSERT_TRUE(linktest::spinUntil([&] { return rig.buttons.size() == 1; }, 2000));
    EXPECT_EQ(rig.buttons[0].first, WPARAM(5 * 2));
    // The message carries the key's pixel row (the key sits at the board's middle).
    const CONNECTINFO& con = rig.pub.pool().ConInfo[rig.pub.pool().GetSeq(3)];
    ASSERT_NE(con.ActScreenX, con.ActScreenY);
    EXPECT_EQ(int(rig.buttons[0].second % 10000), int(int64_t(con.ActScreenY) * 32768 / 65536 + con.ActScreenStartY));
    rig.buttons.clear();
    rig.advance(500);
    rig.press(3, 11, 100); // 1000 ms held
    ASSERT_TRUE(linktest::spinUntil([&] { return rig.buttons.size() == 1; }, 2000));
    EXPECT_EQ(rig.buttons[0].first, WPARAM(5 * 2 + 1)); // not a tip: the long press
    EXPECT_EQ(rig.buttons[0].second / 10000, 3 + 1000 * rig.pub.workPenID());
    rig.link.keys.DoKeyPress(3, 3); // no short press after the long one
    linktest::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.buttons.size(), 1);
}

TEST(Injection, RoadsOfPressesMovesAndReleases) {
    linktest::LinkRig rig;
    CPubInjection& inj = rig.link.injection;
    ASSERT_EQ(inj.isMTOK(), 1);
    ASSERT_GE(rig.connect(3, 2), 0);
    const int seq = rig.pub.pool().GetSeq(3);
    ASSERT_GE(seq, 0);
    // The dispatcher's first tip report makes pen 1 the working pen.
    rig.pub.ProcessCursorData(3, 1, 1, 32768, 32768, 0, 0, 0, 0);
    ASSERT_NE(rig.pub.workPenID(), 0);
    rig.input.clear();

    // Driver ready, touch not enabled: the virtual mouse; a second press only moves.
    inj.SimulateMouseDown(1, 3, 0, 0);
    inj.SimulateMouseDown(1, 3, 65535, 65535);
    inj.SimulateMouseMove(3, 32768, 0);
    inj.SimulateMouseUp(1, 3, 32768, 0);
    EXPECT_EQ(describe(rig.input.take()),
              QStringLiteral("virt move 0,0; virt down 0; virt move 1920,1080; virt move 960,0; virt move 960,0; virt up 0"));

    // Touch supported and enabled: contacts with the pen's multi-touch id.
    rig.pub.settings().mtSupport = 1;
    rig.pub.settings().enableMT = 1;
    const int id = rig.pub.workPenID();
    inj.SimulateMouseDown(1, 3, 0, 32768);
    inj.SimulateMouseMove(3, 65535, 32768);
    inj.SimulateMouseUp(1, 3, 65535, 32768);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("contact %1 0,540; contact %1 1920,540; lift %1").arg(id));
    EXPECT_FALSE(rig.input.hasContact(id));

    // A board on a secondary screen never uses touch contacts.
    rig.pub.pool().ConInfo[seq].ActScreenStartX = 1920;
    inj.SimulateMouseDown(1, 3, 0, 0);
    inj.SimulateMouseUp(1, 3, 0, 0);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("virt move 1920,0; virt down 0; virt move 1920,0; virt up 0"));

    // Right click, wheel and a board that is not pooled.
    inj.SimulateMouseRight(1, 3, 0, 0);
    inj.SimulateMouseWheel(-1);
    inj.SimulateMouseDown(1, 99, 0, 0);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("virt move 1920,0; virt down 1; virt up 1; virt wheel -1"));
}

TEST(Injection, WithoutTheDriverEveryPressIsTheSystemPointer) {
    linktest::LinkRig rig;
    kp::input::RecordingBackend noTouch;
    noTouch.setTouchDeviceCount(0);
    CPubInjection inj(rig.pub, &noTouch);
    inj.setSleeps(false);
    inj.InitMT();
    EXPECT_EQ(inj.isMTOK(), 2);
    ASSERT_GE(rig.connect(3, 2), 0);
    rig.pub.ProcessCursorData(3, 1, 1, 32768, 32768, 0, 0, 0, 0);
    rig.pub.pool().ConInfo[rig.pub.pool().GetSeq(3)].ActScreenStartX = 1920;
    inj.SimulateMouseDown(1, 3, 0, 0);
    inj.SimulateMouseUp(1, 3, 0, 0);
    EXPECT_EQ(describe(noTouch.take()), QStringLiteral("sys move 1920,0; sys down 0; sys move 1920,0; sys up 0"));
}

TEST(Injection, ShortcutKeysPressInOrderAndReleaseInTheSameOrder) {
    linktest::LinkRig rig;
    CPubInjection& inj = rig.link.injection;
    bool ownActive = false;
    inj.setOwnWindowActive([&] { return ownActive; });
    int calibrated = -1;
    inj.setCalibrate([&](int comNo) { calibrated = comNo; });
    inj.SimulateShortcutKey(3, 0);
    inj.SimulateShortcutKey(3, 18);
    inj.SimulateShortcutKey(3, 10);
    ownActive = true;
    inj.SimulateShortcutKey(3, 10); // the service's own window: nothing
    inj.SimulateShortcutKey(3, 99);
    inj.SimulateShortcutKey(3, 11);
    EXPECT_EQ(describe(rig.input.take()), QStringLiteral("kd 11; kd 5a; ku 11; ku 5a; kd 5b; kd 44; ku 5b; ku 44; "
                                                         "kd 12; kd 73; ku 12; ku 73"));
    EXPECT_EQ(calibrated, 3);
}

} // namespace
