// The EM frame decoder as tables over frame kinds, pen types, tray and button
// states, the two-coil brush, and the Zelk and HL record decoders.
#include "DeviceTestSupport.h"

#include "service/device/COMDevice.h"
#include "service/device/EMCOM.h"
#include "service/device/HLEMCOM.h"

#include <random>

using namespace devtest;

namespace {

constexpr int C = 3; // connection number of a board on COM 2

// The decoder keeps pen status and brush state between calls, outside this class, so both SetUp
// and TearDown reset it. Tests that decode unrelated frames in a row also reset in between, or one
// frame's outcome would depend on the one before.
class EMDecoderTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        EMCOM_ResetDecoderState();
        CONNECTINFO con{};
        con.firmwareType[1] = 17; // dual-pen firmware: every window is set
        EMCOM_SetFREQInfo(&con, &windows);
    }
    void TearDown() override {
        EMCOM_ResetDecoderState();
        // A global that some tests set to 1. Left set, it would switch off the position mapping of
        // composite boards in whatever test runs next.
        kp::device::g_nEMIRDoubleMode = 0;
        DeviceFixture::TearDown();
    }
    // Passes the frame's exact size and the fixture's windows. The defaults stand for a serial
    // board of type 1, so a test names only what it varies.
    int decode(const Bytes& f, int c = C, int boardType = 1) {
        return EMCOM_PressXYPos(c, f.data(), int(f.size()), &windows, boardType);
    }
    // The events recorded since the last call.
    std::vector<Event> takeEvents() {
        std::vector<Event> e = host.events();
        // The host's list keeps growing and m_taken counts the events already handed out, so only
        // the tail is copied. Clearing the host's list without resetting m_taken would put this
        // start past the end.
        std::vector<Event> fresh(e.begin() + long(m_taken), e.end());
        m_taken = e.size();
        return fresh;
    }
    FREQINFO windows{};

private:
    size_t m_taken = 0;
};

// One row of the frame table: the frame, the value the decoder returns and the events the host
// must have recorded. The two are checked apart because one return value can stand for two events
// or for none.
struct DecodeCase {
    const char* name;
    Bytes frame;
    int result;
    std::vector<Event> events;
};

// The payload is 11 bytes: x, y and a status byte for each pen, then the tray bits. The statuses
// are codes of their own, not frequencies: in these tests 7 gives a pen-down event and 2 gives pen
// in range.
Bytes status41(int x1, int y1, int s1, int x2, int y2, int s2, int tray) {
    Bytes p;
    putU16(p, x1);
    putU16(p, y1);
    p.push_back(uint8_t(s1));
    putU16(p, x2);
    putU16(p, y2);
    p.push_back(uint8_t(s2));
    p.push_back(uint8_t(tray));
    return emFrame(0x41, p);
}

// The same 6-byte payload serves two reports. In the table below, a frame with a position gives a
// cursor event that carries parm in the frequency's place, while a frame with position 0,0 gives a
// tray event.
Bytes compact13(int x, int y, int tray, int parm) {
    Bytes p;
    putU16(p, x);
    putU16(p, y);
    p.push_back(uint8_t(tray));
    p.push_back(uint8_t(parm));
    return emFrame(0x13, p);
}

// The code is the raw tray byte and sel is derived from its lowest set bit, as 4 minus the bit's
// index. So 0x0C has bit 2 lowest and gives 2, 0x0F has bit 0 lowest and gives 4, and an empty
// byte gives 0.
Event tray(int sel, int code) { return {Event::Tray, {C, sel, code}, 0}; }

} // namespace

TEST_F(EMDecoderTest, EachFrameKindGivesItsPenEvents) {
    // For single-pen frames the command picks the pen (0x11 and 0x31 pen 1, 0x91 and 0x32 pen 2)
    // and the frequency picks the state through the windows. The third cursor argument is that
    // state: 1 touching, 3 in range, 4 side button, 5 reserved, 6 eraser. When both pens report,
    // the return value is pen 2's.
    const DecodeCase cases[] = {
        {"pen 1 in range", penFrame(0x11, 100, 200, 12500), PEN_LEFTUP, {cursor(C, 1, 3, 100, 200, 12500, 1, 0, 0)}},
        {"pen 1 touching", penFrame(0x11, 101, 201, 11000), PEN_LEFTDOWN, {cursor(C, 1, 1, 101, 201, 11000, 1, 0, 0)}},
        {"pen 1 side button (0x31)", penFrame(0x31, 5, 6, 14000), PEN_RIGHTDOWN, {cursor(C, 1, 4, 5, 6, 14000, 1, 0, 0)}},
        {"pen 1 reserved", penFrame(0x11, 7, 8, 15000), PEN_RESERVED, {cursor(C, 1, 5, 7, 8, 15000, 1, 0, 0)}},
        {"pen 1 eraser", penFrame(0x11, 9, 10, 10000), PEN_ERASER, {cursor(C, 1, 6, 9, 10, 10000, 1, 0, 0)}},
        {"pen 1 frequency in no window", penFrame(0x11, 9, 10, 20000), 0, {}},
        {"pen 2 in range", penFrame(0x91, 300, 400, 7000), PEN_LEFTUP, {cursor(C, 2, 3, 300, 400, 7000, 1, 0, 0)}},
        {"pen 2 touching (0x32)", penFrame(0x32, 301, 401, 6500), PEN_LEFTDOWN, {cursor(C, 2, 1, 301, 401, 6500, 1, 0, 0)}},
        {"pen 2 side button", penFrame(0x91, 1, 2, 7200), PEN_RIGHTDOWN, {cursor(C, 2, 4, 1, 2, 7200, 1, 0, 0)}},
        {"pen 2 reserved", penFrame(0x91, 1, 2, 7500), PEN_RESERVED, {cursor(C, 2, 5, 1, 2, 7500, 1, 0, 0)}},
        {"pen 2 eraser window is pen 1's only", penFrame(0x91, 1, 2, 10000), 0, {}},
        {"compact position", compact13(1000, 2000, 0, 9), kEMCompactPosition, {cursor(C, 1, 1, 1000, 2000, 9, 1, 0, 0)}},
        {"compact tray, bit 1", compact13(0, 0, 0x02, 0), 0, {tray(3, 2)}},
        {"compact tray, bits 2 and 3", compact13(0, 0, 0x0C, 0), 0, {tray(2, 12)}},
        {"compact tray, bit 0 first", compact13(0, 0, 0x0F, 0), 0, {tray(4, 15)}},
        {"compact tray, empty", compact13(0, 0, 0x00, 0), 0, {tray(0, 0)}},
        {"status tray, bit 3", status41(0, 0, 0, 0, 0, 0, 0x08), 0, {tray(1, 8)}},
        {"status tray, no pen", status41(0, 0, 0, 0, 0, 0, 0x00), 0, {}},
        {"status of both pens", status41(10, 20, 7, 30, 40, 2, 0), PEN_LEFTUP,
         {cursor(C, 1, 1, 10, 20, 0, 0, 0, 0), cursor(C, 2, 3, 30, 40, 0, 0, 0, 0)}},
        {"status, unknown statuses skipped", status41(10, 20, 5, 30, 40, 9, 0), 0, {}},
        {"hotkey button", emFrame(0x15, {0x05}), 0, {{Event::Button, {C, 5}, 0}}},
        {"heartbeat", emFrame(0x52, {}), kEMHeartbeat, {}},
        {"unknown command", emFrame(0x77, {1, 2, 3}), 0, {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row's result could hang on the row before it: a pen status of 7 is
        // remembered and can add a pen-down to a later status frame.
        EMCOM_ResetDecoderState();
        EXPECT_EQ(decode(c.frame), c.result);
        EXPECT_EQ(takeEvents(), c.events);
    }
}

TEST_F(EMDecoderTest, FramesAreAcceptedOnlyWithTheirStartDirectionAndEnd) {
    // 11000 lies in pen 1's touching window, so each accepted variant must return PEN_LEFTDOWN and
    // a 0 can only mean the frame was refused. The variants reuse its payload by cutting the 5
    // header bytes and the end byte, then change the start byte.
    const Bytes pen = penFrame(0x11, 100, 200, 11000);
    struct Case {
        const char* name;
        Bytes frame;
        int connection;
        bool accepted;
    } cases[] = {
        {"serial board, 0x7E", pen, C, true},
        {"HID board must start with 0x80", pen, 601, false},
        {"HID board, 0x80", emFrame(0x11, Bytes(pen.begin() + 5, pen.end() - 1), 0, 0x80), 601, true},
        {"0xFE from any board", emFrame(0x11, Bytes(pen.begin() + 5, pen.end() - 1), 0, 0xFE), C, true},
        {"0xFE from a HID board", emFrame(0x11, Bytes(pen.begin() + 5, pen.end() - 1), 0, 0xFE), 700, true},
        {"0x80 from a serial board", emFrame(0x11, Bytes(pen.begin() + 5, pen.end() - 1), 0, 0x80), C, false},
        {"host direction", [&] { Bytes f = pen; f[3] = 0x7A; return f; }(), C, false},
        {"no end byte", [&] { Bytes f = pen; f.back() = 0x00; return f; }(), C, false},
        {"end byte at index 12 only", [&] { Bytes f = pen; f.back() = 0x00; f.push_back(0xCE); f.push_back(0x01); return f; }(), C, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EMCOM_ResetDecoderState();
        const int r = decode(c.frame, c.connection);
        // The result and the event count are checked together, so a refused frame must also leave
        // no event behind.
        EXPECT_EQ(r, c.accepted ? PEN_LEFTDOWN : 0);
        EXPECT_EQ(takeEvents().size(), c.accepted ? 1u : 0u);
    }
    // A null frame, a length of 0 and null windows each give 0, the same value as a frame that
    // decides nothing.
    EXPECT_EQ(EMCOM_PressXYPos(C, nullptr, 12, &windows, 1), 0);
    EXPECT_EQ(EMCOM_PressXYPos(C, pen.data(), 0, &windows, 1), 0);
    EXPECT_EQ(EMCOM_PressXYPos(C, pen.data(), int(pen.size()), nullptr, 1), 0);
}

TEST_F(EMDecoderTest, OverlappingWindowsTakeTheFirstInOrder) {
    // 160 lies in all three windows and must count as pen up, 220 lies in the pen-down and eraser
    // windows and must count as pen down, and 500 is left to the eraser. Changing the order of the
    // window checks would change these results.
    FREQINFO w{};
    w.nFREQ_PENUP_MIN = 100;
    w.nFREQ_PENUP_MAX = 200;
    w.nFREQ_PENDOWN_MIN = 150;
    w.nFREQ_PENDOWN_MAX = 250;
    w.nFREQ_ERASER_MIN = 0;
    w.nFREQ_ERASER_MAX = 1000;
    const Bytes f1 = penFrame(0x11, 1, 1, 160), f2 = penFrame(0x11, 1, 1, 220), f3 = penFrame(0x11, 1, 1, 500);
    EXPECT_EQ(EMCOM_PressXYPos(C, f1.data(), int(f1.size()), &w, 1), PEN_LEFTUP);
    EXPECT_EQ(EMCOM_PressXYPos(C, f2.data(), int(f2.size()), &w, 1), PEN_LEFTDOWN);
    EXPECT_EQ(EMCOM_PressXYPos(C, f3.data(), int(f3.size()), &w, 1), PEN_ERASER);
}

TEST_F(EMDecoderTest, AStatusReportEndsAPenDownOnce) {
    EXPECT_EQ(decode(status41(10, 20, 7, 0, 0, 1, 0)), PEN_LEFTDOWN);
    EXPECT_EQ(decode(status41(11, 21, 0, 0, 0, 1, 0)), PEN_LEFTDOWN); // 7 -> 0: one more pen-down
    EXPECT_EQ(decode(status41(12, 22, 0, 0, 0, 1, 0)), 0);            // then nothing
    // The closing pen-down carries the position of the frame that ended the stroke (11, 21), not
    // that of the last touching one. Pen 2's status of 1 gives no event in any of the three
    // frames.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 1, 10, 20, 0, 0, 0, 0),
                                                cursor(C, 1, 1, 11, 21, 0, 0, 0, 0)}));
}

TEST_F(EMDecoderTest, EachBoardKeepsItsOwnPenStatusAndBrush) {
    constexpr int D = C + 1; // a second board, read at the same time
    // Board C's pen 1 is down; board D's status frame says nothing of its
    // pen 1: no pen-down of C's stroke continues on D.
    EXPECT_EQ(decode(status41(10, 20, 7, 0, 0, 1, 0), C), PEN_LEFTDOWN);
    // Needs C's status 7 from the call before: if the status were shared between connections, this
    // 0 would be read as the end of a stroke and put a pen-down at 30000, 30000 on D.
    EXPECT_EQ(decode(status41(30000, 30000, 0, 0, 0, 1, 0), D), 0);
    // Board C's brush holds only C's other frames back.
    EXPECT_EQ(decode(dualFrame(0x33, 1001, 2000, 11500, 1104, 2000, 6200), C), PEN_BRUSHDOWN);
    EXPECT_EQ(decode(penFrame(0x11, 5, 6, 11000), D), PEN_LEFTDOWN);
    // -1 says the frame was held back by the brush, as opposed to 0 for a frame that decides
    // nothing. It leaves no event, so the list below has three entries for five frames.
    EXPECT_EQ(decode(penFrame(0x11, 1, 2, 11000), C), -1);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 1, 10, 20, 0, 0, 0, 0),
                                                cursor(C, 1, 11, 1052, 2000, 270, 1, 11500, 6200),
                                                cursor(D, 1, 1, 5, 6, 11000, 1, 0, 0)}));
}

TEST_F(EMDecoderTest, DualFramesTellTwoPensFromTheBrush) {
    // Far apart: two pens. Pen 1 touching, pen 2 in range.
    EXPECT_EQ(decode(dualFrame(0x92, 1000, 1000, 11000, 5000, 5000, 7000)), PEN_LEFTUP);
    // Pen 1's event comes before pen 2's, and the return value is that of pen 2, the last one
    // decided.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 1, 1000, 1000, 11000, 1, 0, 0),
                                                cursor(C, 2, 3, 5000, 5000, 7000, 1, 0, 0)}));
    // Pen 1 side button and pen 2 touching.
    EMCOM_ResetDecoderState();
    EXPECT_EQ(decode(dualFrame(0x33, 1000, 1000, 14000, 5000, 5000, 6500)), PEN_LEFTDOWN);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 4, 1000, 1000, 14000, 1, 0, 0),
                                                cursor(C, 2, 1, 5000, 5000, 6500, 1, 0, 0)}));

    // The brush: both coils close together with the brush frequencies.
    EMCOM_ResetDecoderState();
    EXPECT_EQ(decode(dualFrame(0x33, 1001, 2000, 11500, 1104, 2000, 6200)), PEN_BRUSHDOWN);
    // The brush is reported at the middle of the two coils: (1001 + 1104) / 2 = 1052 in whole
    // numbers. The next value is the angle instead of a frequency, 270 for a second coil 103 units
    // to the right at the same height, and the last two are the coils' frequencies.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 11, 1052, 2000, 270, 1, 11500, 6200)}));
    // A dual frame that decides nothing repeats the brush position.
    EXPECT_EQ(decode(dualFrame(0x33, 1001, 2000, 0, 1104, 2000, 0)), PEN_BRUSHDOWN);
    // The position and angle are reported again, but the frequencies are those of this frame, both
    // 0.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 11, 1052, 2000, 270, 1, 0, 0)}));
    // Other frames are dropped for a second after the last brush report...
    EXPECT_EQ(decode(penFrame(0x11, 1, 2, 11000)), -1);
    // A heartbeat keeps its own result even while the brush holds other frames back, so the caller
    // can still recognise it.
    EXPECT_EQ(decode(emFrame(0x52, {})), kEMHeartbeat); // heartbeats still pass
    clock.advance(1001);
    EXPECT_EQ(decode(penFrame(0x11, 1, 2, 11000)), PEN_LEFTDOWN); // ...not later
    // Discards the pen-down just decoded, so that the next comparison sees the brush-up event
    // alone.
    takeEvents();
    // Lifting the brush: the pen-1 coil in the brush-up window.
    EXPECT_EQ(decode(dualFrame(0x33, 1001, 2000, 12800, 1104, 2000, 6200)), PEN_BRUSHUP);
    // Unlike brush-down, brush-up is reported at pen 1's coil, x = 1001, and not at the middle,
    // 1052. The angle is still given.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 13, 1001, 2000, 270, 1, 12800, 6200)}));
}

TEST_F(EMDecoderTest, TheBrushDistanceDependsOnTheBoardType) {
    // 261 units apart: no brush on a plain EM board, a brush on type 12.
    kp::device::g_nEMIRDoubleMode = 1; // keep the positions of type 12 unmapped
    // The result 0 for type 1 also shows that the frame is not taken for two pens instead: 11500
    // and 6000 give no pen state on their own.
    const Bytes f = dualFrame(0x33, 1000, 1000, 11500, 1261, 1000, 6000);
    EXPECT_EQ(decode(f, C, 1), 0);
    EMCOM_ResetDecoderState();
    EXPECT_EQ(decode(f, C, 12), PEN_BRUSHDOWN);
    // Needed before the next type 1 case: with the brush still remembered, a dual frame that
    // decides nothing repeats the brush and returns PEN_BRUSHDOWN instead of 0.
    EMCOM_ResetDecoderState();
    // Both distances within the limit, but their sum is not.
    const Bytes g = dualFrame(0x33, 1000, 1000, 11500, 1200, 1100, 6000); // 200 + 100 = 300
    EXPECT_EQ(decode(g, C, 1), 0);
    EMCOM_ResetDecoderState();
    EXPECT_EQ(decode(g, C, 12), PEN_BRUSHDOWN);
}

TEST_F(EMDecoderTest, CompositeBoardsMapPositionsUnlessInDoubleMode) {
    const Bytes f = penFrame(0x11, 1000, 2000, 11000);
    kp::device::g_nEMIRDoubleMode = 0;
    EXPECT_EQ(decode(f, C, 11), PEN_LEFTDOWN);
    kp::device::g_nEMIRDoubleMode = 1;
    EXPECT_EQ(decode(f, C, 11), PEN_LEFTDOWN);
    kp::device::g_nEMIRDoubleMode = 0;
    EXPECT_EQ(decode(f, C, 1), PEN_LEFTDOWN);
    // The return value is the same in all three calls, so only the events tell them apart. Type 11
    // maps 1000, 2000 to 1714, 27430 in mode 0 and leaves it alone in mode 1; type 1 is not mapped
    // even in mode 0.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{cursor(C, 1, 1, 1714, 27430, 11000, 1, 0, 0),
                                                cursor(C, 1, 1, 1000, 2000, 11000, 1, 0, 0),
                                                cursor(C, 1, 1, 1000, 2000, 11000, 1, 0, 0)}));
}

TEST_F(EMDecoderTest, PenAngleInWholeDegrees) {
    // The angle is 0 towards positive y and grows through negative x (90), negative y (180) and
    // positive x (270). Fractions are cut off at the end: -1, 2 gives 26.57 and so 26, and 3, 1
    // gives 288.43 and so 288. A distance of 0, 0 has no direction and gives 0.
    const struct {
        int dx, dy, angle;
    } cases[] = {{0, 0, 0},   {0, -5, 180}, {-5, 0, 90},  {5, 0, 270},  {-1, 1, 45},
                 {-1, -1, 135}, {1, -1, 225}, {1, 1, 315}, {-1, 2, 26}, {3, 1, 288}};
    for (const auto& c : cases)
        EXPECT_EQ(EMCOM_GetPenAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST_F(EMDecoderTest, TruncatedAndRandomFramesAreDroppedWithoutReadingPastThem) {
    // Every command cut short after its header: nothing is decided.
    for (uint8_t cmd : {0x11, 0x31, 0x91, 0x32, 0x13, 0x41, 0x92, 0x33}) {
        for (int len = 6; len < 17; ++len) {
            // The length byte counts the whole frame less 2 and is kept in step with the cut, so
            // the frame is consistent in itself and only too short for its command.
            Bytes f{0x7E, uint8_t(len - 2), 0x00, 0xFA, cmd};
            f.resize(size_t(len - 1), 0x10);
            f.push_back(0xCE);
            // Copy into an exact-size heap block so a read past it is caught
            // by memory checkers.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[f.size()]);
            std::memcpy(exact.get(), f.data(), f.size());
            const int r = EMCOM_PressXYPos(C, exact.get(), int(f.size()), &windows, 1);
            // The minimum is the 5 header bytes plus the command's fields: 5 + 6 for one pen or
            // the compact report, 5 + 11 for the status report, 5 + 12 for dual frames. From there
            // on the filler bytes may decode to something, so the result is left unchecked.
            if (len < (cmd == 0x41 ? 16 : (cmd == 0x92 || cmd == 0x33) ? 17 : 11)) {
                EXPECT_EQ(r, 0) << int(cmd) << " " << len;
            }
        }
    }
    takeEvents();
    // The fixed seed makes each run use the same frames, so a failure can be repeated.
    std::mt19937 gen(7);
    for (int i = 0; i < 20000; ++i) {
        Bytes f(size_t(1 + gen() % 24));
        for (uint8_t& b : f)
            b = uint8_t(gen());
        // Purely random bytes would nearly all be refused at the start, direction or end byte.
        // Giving about half of the frames valid ones lets random commands and payloads reach the
        // code behind those checks. Index 3 and a separate end byte need at least 5 bytes.
        if (f.size() > 4 && gen() % 2) {
            f[0] = 0x7E;
            f[3] = 0xFA;
            f.back() = 0xCE;
        }
        std::unique_ptr<uint8_t[]> exact(new uint8_t[f.size()]);
        std::memcpy(exact.get(), f.data(), f.size());
        const int r = EMCOM_PressXYPos(C, exact.get(), int(f.size()), &windows, 1);
        EXPECT_TRUE(r == -1 || r == 0 || r == 1 || r == 3 || r == 4 || r == 5 || r == 6 || r == 10 || r == 11 ||
                    r == 13)
            << r;
        if (i % 500 == 0)
            clock.advance(2000); // let the brush guard expire now and then
    }
}

TEST(ZelkDecoder, RecordsByState) {
    FakeClock clock;
    RecordingHost host(&clock);
    kp::device::setBoardHost(&host);
    // The first byte holds the state. Each coordinate is two 7-bit halves, low half first: 0x10,
    // 0x01 is 16 + 1 * 128 = 144, and 0x7F, 0x7F is the largest value, 16383. A coordinate byte
    // with its top bit set, such as 0x80 or 0x82, makes the record invalid and gives -1.
    const struct {
        Bytes record;
        int result;
    } cases[] = {
        {{0x81, 0x10, 0x01, 0x20, 0x02}, PEN_LEFTUP},   {{0x83, 0x10, 0x01, 0x20, 0x02}, PEN_LEFTDOWN},
        {{0x85, 0x7F, 0x7F, 0x00, 0x00}, PEN_RIGHTDOWN}, {{0x87, 0x00, 0x00, 0x7F, 0x7F}, PEN_RESERVED},
        {{0x80, 0x01, 0x00, 0x01, 0x00}, 0},             {{0x83, 0x80, 0x01, 0x20, 0x02}, -1},
        {{0x83, 0x10, 0x01, 0x20, 0x82}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EMCOM_ZelkPressXYPos(C, c.record.data()), c.result);
    EXPECT_EQ(EMCOM_ZelkPressXYPos(-1, cases[0].record.data()), -1);
    EXPECT_EQ(EMCOM_ZelkPressXYPos(C, nullptr), -1);
    // Seven records give five events: the two invalid ones leave none, but state 0x80 does leave
    // one, with pen state 0, although its result is 0.
    EXPECT_EQ(host.events(), (std::vector<Event>{
                                 cursor(C, 1, 3, 144, 288, 0, 0, 0, 0), cursor(C, 1, 1, 144, 288, 0, 0, 0, 0),
                                 cursor(C, 1, 4, 16383, 0, 0, 0, 0, 0), cursor(C, 1, 5, 0, 16383, 0, 0, 0, 0),
                                 cursor(C, 1, 0, 1, 1, 0, 0, 0, 0)}));
    // The host is a local object, so the pointer must be withdrawn before it goes out of scope.
    kp::device::setBoardHost(nullptr);
}

TEST(HLDecoder, RecordsByPenAndState) {
    FakeClock clock;
    RecordingHost host(&clock);
    kp::device::setBoardHost(&host);
    // The windows are all zero and the records still decode, so the pen state comes from the
    // record's second byte and not from a frequency. The pointer is required all the same: null
    // gives 0.
    const FREQINFO w{};
    // The first byte names the pen, 0xF1 or 0xF2, and 0xF3 gives nothing. State and coordinates
    // are coded as in the Zelk records, except that state 0x87 is ignored here. The last row
    // returns 10 without an event.
    const struct {
        Bytes record;
        int result;
    } cases[] = {
        {{0xF2, 0x83, 0x10, 0x01, 0x20, 0x02}, PEN_LEFTDOWN}, {{0xF1, 0x81, 0x01, 0x00, 0x02, 0x00}, PEN_LEFTUP},
        {{0xF1, 0x85, 0x7F, 0x7F, 0x7F, 0x7F}, PEN_RIGHTDOWN}, {{0xF1, 0x87, 0x01, 0x00, 0x02, 0x00}, 0},
        {{0xF3, 0x83, 0x01, 0x00, 0x02, 0x00}, 0},             {{0x57, 0x61, 0x26, 0x6C, 0x24, 0x99}, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HLEMCOM_PressXYPos(C, c.record.data(), &w), c.result);
    // Bad arguments give 0 here, where the Zelk decoder gives -1, so callers cannot treat the two
    // alike.
    EXPECT_EQ(HLEMCOM_PressXYPos(-1, cases[0].record.data(), &w), 0);
    EXPECT_EQ(HLEMCOM_PressXYPos(C, nullptr, &w), 0);
    EXPECT_EQ(HLEMCOM_PressXYPos(C, cases[0].record.data(), nullptr), 0);
    EXPECT_EQ(host.events(), (std::vector<Event>{cursor(C, 2, 1, 144, 288, 0, 0, 0, 0),
                                                 cursor(C, 1, 3, 1, 2, 0, 0, 0, 0),
                                                 cursor(C, 1, 4, 16383, 16383, 0, 0, 0, 0)}));
    kp::device::setBoardHost(nullptr);
}
