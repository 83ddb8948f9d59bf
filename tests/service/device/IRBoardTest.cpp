// IR boards that are no HID devices: the packet parsers on recorded packets,
// a serial IR board on a pseudo-terminal (directly and behind the wireless
// receiver), and an IR USB board played by the test build of the transfer
// library from a temporary program folder.
#include "BoardSims.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceScan.h"
#include "service/device/ExtraPorts.h"
#include "service/device/HIDRequests.h"
#include "service/device/IRCOM.h"
#include "service/device/USBDevice.h"
#include "service/pen/PenTestSupport.h"
#include "service/pen/Pub.h"
#include "service/shell/BoardDataFiles.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

using namespace devtest;

namespace {

// One parser call with its expected outcome. The three parser functions of the 8-byte format and
// the one of the 16-byte format share this signature, so a single table can drive them. For result
// 6 an x of 0 means that no position is compared.
struct ParseCase {
    const char* name;
    int (*parser)(const uint8_t*, int, double*, double*, int*, int*);
    Bytes packet;
    int result;
    double x, y; // checked when result is 1, 6 or 8
    int tray;    // checked when result is 5
};

// Fills in byte 14, the sum of bytes 1 to 13 minus 1, modulo 256. For the position packet below
// the sum is 171, so the byte becomes 170 (0xAA). The packet must hold at least 15 bytes.
Bytes withCheck16(Bytes p) {
    uint8_t sum = 0;
    for (int i = 1; i <= 13; ++i)
        sum = uint8_t(sum + p[size_t(i)]);
    p[14] = uint8_t(sum - 1);
    return p;
}

// An IR board on the master side of a pseudo-terminal: stop, version,
// detect, start and the two rates, plain or in the receiver's frame.
class SimulatedIRBoard : public SimulatedBoard {
public:
    // The version needs at least four characters, since the version answer copies four, and the
    // answer length at least 7, since the detect answer fills bytes up to index 6.
    SimulatedIRBoard(Pty& pty, std::string version, int answerLength, kp::device::IDeviceClock* clock)
        : SimulatedBoard(pty, clock), m_version(std::move(version)), m_length(answerLength) {}
    // Stopping here, before the base destructor runs, ends the calls to cut and answer while these
    // overrides and m_version still exist.
    ~SimulatedIRBoard() override { stop(); }

protected:
    // Takes one whole message off the front of the input. False means that more bytes are needed,
    // and an incomplete message stays in the buffer for the next call.
    bool cut(Bytes& in, Bytes& msg) override {
        while (!in.empty()) {
            const uint8_t b = in[0];
            // The first byte decides the length: one byte for 0x15 and 0x10, four for 0xFF, 0x18
            // and 0x19. 0 marks a frame whose length has yet to be read, 99 an unknown byte, which
            // is dropped so that the search restarts at the next one.
            size_t n = b == 0x15 || b == 0x10 ? 1 : b == 0xFF || b == 0x18 || b == 0x19 ? 4 : b == 0x7E ? 0 : 99;
            if (n == 99) {
                in.erase(in.begin());
                continue;
            }
            if (n == 0) {
                if (in.size() < 2)
                    return false;
                // The length byte leaves out itself and the 0x7E. In 7E 04 03 7B 15 CE it is 4, so
                // the frame has 6 bytes.
                n = size_t(in[1]) + 2;
            }
            if (in.size() < n)
                return false;
            msg.assign(in.begin(), in.begin() + long(n));
            in.erase(in.begin(), in.begin() + long(n));
            return true;
        }
        return false;
    }
    void answer(const Bytes& q) override {
        const bool framed = q[0] == 0x7E;
        // Strips four leading bytes and the closing 0xCE from a frame, so 7E 04 03 7B 15 CE yields
        // the command 15. A five-byte frame such as 7E 03 00 01 CE carries no command and leaves
        // this empty.
        const Bytes c = framed && q.size() > 5 ? Bytes(q.begin() + 4, q.end() - 1) : framed ? Bytes{} : q;
        if (c.empty())
            return; // a receiver's probe: no receiver here
        // Starts from zeros, so that a 16-byte answer is the 8-byte one with zero padding behind
        // it.
        Bytes a(size_t(m_length), 0);
        a[0] = 0xFF;
        if (c[0] == 0x15) {
            a[1] = 0xD5, a[2] = 0x20;
        } else if (c[0] == 0x10) {
            // Both counts come high byte first: 01 80 is 256 + 128 = 384 and 01 00 is 256.
            a[1] = 0xD0, a[2] = 0x20, a[3] = 0x01, a[4] = 0x80, a[5] = 0x01, a[6] = 0x00; // 384 x 256
        } else if (c.size() == 4 && c[1] == 0x17) {
            // The version goes out as four ASCII characters; "0100" is read back by the parser as
            // subtype 0x0100.
            a[1] = 0x17;
            for (size_t i = 0; i < 4; ++i)
                a[2 + i] = uint8_t(m_version[i]);
        } else if (c.size() == 4 && c[1] == 0x16) {
            a[1] = 0xD6, a[2] = 0x20;
        } else if (c[0] == 0x18 || c[0] == 0x19) {
            // Echoes the rate under the command plus 0xC0, so 0x18 is answered with 0xD8 and 0x19
            // with 0xD9. This answer has 8 bytes whatever length the board was given.
            a[1] = uint8_t(c[0] + 0xC0), a[2] = c[1];
            a.resize(8);
        } else {
            return;
        }
        // Answers a framed command in a frame for the same node, q[2]. The length byte is the
        // payload plus 3: 8 bytes give 0x0B, and the whole frame has 13 bytes.
        if (framed)
            a = concat({{0x7E, uint8_t(a.size() + 3), q[2], 0xFB}, a, {0xCE}});
        send(a);
    }

private:
    std::string m_version;
    int m_length;
};

class IRBoardTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(1); // the board answers within the commands' real waits, also on a busy machine
        // The parsers remember tray bytes between calls, so a tray packet from an earlier test
        // would change the result of a later one.
        IR_ResetParserState();
        g_nIRUSBInfoNum = 0;
    }
    void TearDown() override {
        DeviceFixture::TearDown();
        g_nIRUSBInfoNum = 0;
    }
    // Waits for a cursor event with this board number, type and position. Positions arrive in
    // hundredths of a tube, so tube 138.5 is expected as 13850.
    bool cursorAt(int comNo, int type, int x, int y) {
        return host.waitFor([&](const std::vector<Event>& ev) {
            for (const Event& e : ev)
                if (e.kind == Event::Cursor && e.v[0] == comNo && e.v[2] == type && e.v[3] == x && e.v[4] == y)
                    return true;
            return false;
        });
    }
};

} // namespace

TEST_F(IRBoardTest, ParsersTurnRecordedPacketsIntoTouchPoints) {
    // Two weighted coordinates for each axis. x is (128 * 2 + 132 * 2) / 4 = 130. For y the
    // coordinate 10 weighs 3 and the coordinate 20 weighs 1, which gives (30 + 20) / 4 = 12.5.
    const Bytes pos16 = withCheck16({0xFF, 0x7F, 2, 1, 0, 2, 1, 4, 1, 0, 10, 3, 0, 20, 0, 0});
    Bytes badCheck = pos16;
    badCheck[14] ^= 1;
    // Both x weights are 0, so there is no sum to divide by. The check byte is correct, which
    // leaves the weights as the reason for the -1.
    const Bytes zeroWeights = withCheck16({0xFF, 0x7F, 0, 1, 0, 0, 1, 4, 1, 0, 10, 3, 0, 20, 0, 0});
    // In the 8-byte serial format, status bits 2 and 3 hold the upper part of x and bits 0 and 1
    // that of y. 0x0E is binary 1110, hence 3 * 128 + 5 and 2 * 128 + 6. A coordinate byte of 0x80
    // on both axes marks a release, which the serial parser reports as 2, the USB parser as 3 and
    // the 2202 parser as 0.
    const ParseCase cases[] = {
        // S = 0x55: both near; Xi = 1 * 128 + 10, Yi = 1 * 128 + 20.
        {"near both", IRCOM_PressXYPos8, {0xFF, 0x55, 10, 7, 7, 20, 9, 9}, 1, 138.5, 148.5, 0},
        {"plain tubes", IRCOM_PressXYPos8, {0xFF, 0x0E, 5, 0, 0, 6, 0, 0}, 1, 3 * 128 + 5, 2 * 128 + 6, 0},
        {"far both", IRCOM_PressXYPos8, {0xFF, 0xA0, 4, 0x40, 0, 8, 0, 0x40}, 1, 5.125, 8.875, 0},
        {"release whatever the status", IRCOM_PressXYPos8, {0xFF, 0x55, 0x80, 1, 2, 0x80, 3, 4}, 2, 0, 0, 0},
        {"rover", IRCOM_PressXYPos8, {0xFF, 0x30, 1, 0, 0, 2, 0, 0}, 8, 1, 2, 0},
        {"other status", IRCOM_PressXYPos8, {0xFF, 0xC0, 1, 0, 0, 2, 0, 0}, 6, 0, 0, 0},
        {"not a packet", IRCOM_PressXYPos8, {0xFE, 0x00, 1, 0, 0, 2, 0, 0}, 0, 0, 0, 0},
        {"short packet", IRCOM_PressXYPos8, {0xFF, 0x00, 1}, -1, 0, 0, 0},
        {"16: weighted position", IRCOM_PressXYPos16, pos16, 1, (128.0 * 2 + 132.0 * 2) / 4, (10.0 * 3 + 20.0) / 4, 0},
        {"16: wrong check byte", IRCOM_PressXYPos16, badCheck, -1, 0, 0, 0},
        {"16: no weights", IRCOM_PressXYPos16, zeroWeights, -1, 0, 0, 0},
        {"16: tray", IRCOM_PressXYPos16, withCheck16({0xFF, 0x9F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0}), 5, 0, 0, 4},
        {"usb 2202: near flags", IRUSB_PressXYPos8_2202, {0xFF, 0x30, 3, 0, 0, 4, 0, 0}, 1, 3.5, 4.5, 0},
        {"usb 2202: lifted", IRUSB_PressXYPos8_2202, {0xFF, 0x10, 0x80, 0, 0, 0x80, 0, 0}, 0, 0, 0, 0},
        {"usb 2202: rover", IRUSB_PressXYPos8_2202, {0xFF, 0x40, 3, 0, 0, 4, 0, 0}, 8, 3, 4, 0},
        {"usb 2202: other", IRUSB_PressXYPos8_2202, {0xFF, 0x90, 3, 0, 0, 4, 0, 0}, 6, 0, 0, 0},
        {"usb: eraser", IRUSB_PressXYPos8, {0xFF, 0x70, 3, 0, 0, 4, 0, 0}, 6, 3, 4, 0},
        {"usb: release", IRUSB_PressXYPos8, {0xFF, 0x50, 0x80, 0, 0, 0x80, 0, 0}, 3, 0, 0, 0},
        {"usb: other", IRUSB_PressXYPos8, {0xFF, 0xB0, 3, 0, 0, 4, 0, 0}, 10, 0, 0, 0},
        {"usb: not a packet", IRUSB_PressXYPos8, {0x00, 0x50, 3, 0, 0, 4, 0, 0}, -1, 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 0, y = 0;
        int tray = -1, rover = -1;
        const int r = c.parser(c.packet.data(), int(c.packet.size()), &x, &y, &tray, &rover);
        EXPECT_EQ(r, c.result);
        // Result 6 stands for an eraser with a position in one parser and for a status without one
        // in others, so the position counts only where the table gives an x.
        if (r == 1 || r == 8 || (r == 6 && c.x != 0)) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
        if (r == 5)
            EXPECT_EQ(tray, c.tray);
    }

    // The second tray byte counts only when it changed.
    const Bytes tray{0xFF, 0xF0, 0, 0, 0, 0, 0x00, 0x08};
    int value = -1;
    double x, y;
    EXPECT_EQ(IRCOM_PressXYPos8(tray.data(), 8, &x, &y, &value, nullptr), 5);
    EXPECT_EQ(value, 10);
    // The same packet again: the parser remembers the tray byte, so the result is still 5 but the
    // value is 0. A caller must take 0 as no change.
    EXPECT_EQ(IRCOM_PressXYPos8(tray.data(), 8, &x, &y, &value, nullptr), 5);
    EXPECT_EQ(value, 0);
}

TEST_F(IRBoardTest, VersionAnswersAndSerialNumbers) {
    CONNECTINFO rec{};
    const Bytes text{0xFF, 0x17, '4', '2', '1', '0', 0, 0};
    // Each text digit becomes one hex digit of the subtype, so '4' '2' '1' '0' gives 0x4210. A
    // character that is no digit refuses the whole answer.
    ASSERT_TRUE(IR_ApplyVersionAnswer(text.data(), 8, &rec));
    EXPECT_EQ(rec.subType, 0x4210);
    EXPECT_EQ(rec.firmwareVersion[1], 2);
    const Bytes notDigits{0xFF, 0x17, '4', 'x', '1', '0', 0, 0};
    EXPECT_FALSE(IR_ApplyVersionAnswer(notDigits.data(), 8, &rec));
    // The 0xD7 form carries the subtype as two plain bytes, 0x42 and 0x10, and must lead to the
    // same 0x4210 as the text form.
    const Bytes binary{0xFF, 0xD7, 0x42, 0x10, 1, 2, 3, 4};
    ASSERT_TRUE(IR_ApplyVersionAnswer(binary.data(), 8, &rec));
    EXPECT_EQ(rec.firmwareType[0], 4);
    EXPECT_EQ(rec.firmwareType[3], 1);
    EXPECT_TRUE(IR_Is16ByteSubType(0x4210));
    EXPECT_FALSE(IR_Is16ByteSubType(0x0100));

    struct SnCase {
        int connectType, left, right, level;
        const char* sn;
    } sns[] = {{CONNECT_SERIAL, 2, 0, 0, "RZC-C4210-V12"}, {CONNECT_USB, 0, 3, 0, "RZC-U4210-V23"},
               {CONNECT_WIRELESS_SERIAL, 0, 0, 4, "RZC-X4210-V04"}, {CONNECT_SERIAL, 1, 1, 0, "RZC-C4210-V31"},
               {CONNECT_SERIAL, 5, 1, 1, "RZC-C4210-V45"}, {CONNECT_SERIAL, 0, 0, 0, "RZC-C4210-V5xx"}};
    // The connection picks the letter: C for serial, U for USB, X for wireless. The first digit
    // after V tells which key groups exist: 1 left, 2 right, 0 level, 3 left and right, 4 all
    // three, 5 none. The second is a key count, so two left keys give V12 and four level keys V04.
    // Without keys the ending is 5xx.
    for (const SnCase& c : sns) {
        rec.connectType = c.connectType;
        HOTKEYINFO hot{};
        hot.nHasLeftKey = c.left, hot.nHasRightKey = c.right, hot.nHasLevelKey = c.level;
        IR_SetSnInfo(&rec, &hot);
        // The length is bounded because the number may fill its field without a closing zero.
        EXPECT_STREQ(std::string(rec.SN, strnlen(rec.SN, kSerialNumberChars)).c_str(), c.sn);
    }
    // A subtype without an ir_usb.dat entry: no hotkeys.
    HOTKEYINFO hot{};
    // The 9 shows that a missing entry clears the old value and does not merely leave it alone.
    hot.nHasLeftKey = 9;
    IR_SetHotkeyInfo(&rec, &hot);
    EXPECT_EQ(hot.nHasLeftKey, 0);
    EXPECT_EQ(hot.CheckKey, 0);
}

TEST_F(IRBoardTest, SerialBoardHandshakeAndStroke) {
    struct Case {
        const char* name;
        int connectType, node, answerLength;
    } cases[] = {{"direct", CONNECT_SERIAL, -1, 8}, {"behind the receiver", CONNECT_WIRELESS_SERIAL, 3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        ASSERT_TRUE(pty.ok());
        // Declared after the pseudo-terminal, the board is destroyed before it and never holds a
        // dead reference.
        SimulatedIRBoard board(pty, "0100", c.answerLength, &clock);
        board.start();
        ASSERT_EQ(IRCOM_Scan(4, pty.path(), c.connectType, 0, c.node), 0);
        // The board number is the COM number plus one, so port 4 is looked up as 5.
        const int seq = host.GetSeq(5);
        ASSERT_GE(seq, 0);
        const CONNECTINFO rec = host.record(seq);
        EXPECT_EQ(rec.subType, 0x100);
        // The receiver's link runs at twice the rate of the direct line, so the record must keep
        // the rate that fits the connection type.
        EXPECT_EQ(rec.baudrate, c.connectType == CONNECT_SERIAL ? 57600 : 115200);
        EXPECT_EQ(g_nIRXResolution.load(), 384);
        if (c.connectType == CONNECT_WIRELESS_SERIAL)
            EXPECT_TRUE(board.waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x04, 0x03, 0x7B, 0x15, 0xCE}; }));
        // The stroke waits until the port is reported open; points sent earlier might meet no
        // reader.
        ASSERT_TRUE(logContains("m_Com_OpenCom OK"));
        const Bytes point{0xFF, 0x55, 10, 7, 7, 20, 9, 9};
        // Three points go out in one piece, so the reader has to split packets or frames that
        // follow each other without a gap. The frame's 0x0B is the 8 point bytes plus 3.
        Bytes stream;
        for (int i = 0; i < 3; ++i)
            stream = concat({stream, c.connectType == CONNECT_SERIAL
                                         ? point
                                         : concat({{0x7E, 0x0B, 0x03, 0xFB}, point, {0xCE}})});
        board.send(stream);
        EXPECT_TRUE(cursorAt(5, PEN_LEFTDOWN, 13850, 14850));
        // The stream holds no release packet, so the pen must be reported as gone because the
        // points stop.
        EXPECT_TRUE(host.waitForCount(Event::PenLeft, 1));
        host.stopAll();
        EXPECT_EQ(host.GetSeq(5), -1);
        board.stop();
    }
}

TEST_F(IRBoardTest, TheDialogsRateRequestsReachTheSerialBoard) {
    // The IR parameter dialog hands its rates to the board layer; the running
    // reader sends both and clears the requests.
    struct Case {
        const char* name;
        unsigned response, equable;
    } cases[] = {{"middle rates", 120, 40}, {"lowest rates", 0, 0}, {"highest rates", 254, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests are global, so one left over from the previous case could be sent to this
        // case's board.
        kp::device::ResetDeviceRequests();
        Pty pty;
        ASSERT_TRUE(pty.ok());
        SimulatedIRBoard board(pty, "0100", 8, &clock);
        board.start();
        ASSERT_EQ(IRCOM_Scan(4, pty.path(), CONNECT_SERIAL, 0, -1), 0);
        ASSERT_TRUE(logContains("m_Com_OpenCom OK"));
        ASSERT_EQ(SetIRParamRate_Start(c.response, c.equable), 0);
        // The last byte is the sum of the others modulo 256. For rate 120 that is 0x18 + 0x78 =
        // 0x90; for 254 it overflows to 0x16.
        const Bytes response{0x18, uint8_t(c.response), 0, uint8_t(0x18 + c.response)};
        const Bytes equable{0x19, uint8_t(c.equable), 0, uint8_t(0x19 + c.equable)};
        EXPECT_TRUE(board.waitReceived([&](const Bytes& b) { return b == response; }));
        EXPECT_TRUE(board.waitReceived([&](const Bytes& b) { return b == equable; }));
        // -1 means that no request is pending. Rate 0 is a valid request, as the second case
        // shows, so 0 could not serve for this.
        EXPECT_EQ(kp::device::g_nIRRespRateReq.load(), -1);
        EXPECT_EQ(kp::device::g_nIREquableRateReq.load(), -1);
        host.stopAll();
        board.stop();
    }
}

TEST_F(IRBoardTest, SixteenBadPacketsInARowEndTheSerialReader) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Version 4210 is one of the 16-byte subtypes, so the reader expects packets of the length
    // sent below.
    SimulatedIRBoard board(pty, "4210", 8, &clock);
    board.start();
    ASSERT_EQ(IRCOM_Scan(4, pty.path(), CONNECT_SERIAL, 0, -1), 0);
    ASSERT_TRUE(logContains("m_Com_OpenCom OK"));
    Bytes bad = withCheck16({0xFF, 0x7F, 2, 1, 0, 2, 1, 4, 1, 0, 10, 3, 0, 20, 0, 0});
    // Turns the correct check byte 0xAA into 0xFF while the rest of the packet stays valid, so the
    // check alone makes it count as bad.
    bad[14] ^= 0x55;
    // One packet more than the limit of 16. The reader must then report the board as disconnected
    // without ever having moved the cursor.
    for (int i = 0; i < 17; ++i)
        board.send(bad);
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1));
    EXPECT_TRUE(logContains("have no patient on so much error data."));
    EXPECT_TRUE(host.events(Event::Cursor).empty());
}

TEST_F(IRBoardTest, RoverPositionsScaleTheCalibratedScreenByTheDetectedResolution) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SimulatedIRBoard board(pty, "0100", 8, &clock); // detects 384 x 256 tubes
    board.start();
    ASSERT_EQ(IRCOM_Scan(4, pty.path(), CONNECT_SERIAL, 0, -1), 0);
    ASSERT_TRUE(logContains("m_Com_OpenCom OK"));
    const Bytes rover{0xFF, 0x30, 96, 0, 0, 64, 0, 0}; // tube 96, 64
    const Bytes touch{0xFF, 0x00, 10, 0, 0, 20, 0, 0};

    // Not calibrated yet: the rover is dropped with its log line, the reader
    // goes on with the next touch.
    board.send(rover);
    EXPECT_TRUE(logContains("[5]COM_IRGetRealScreenXY failed."));
    board.send(touch);
    EXPECT_TRUE(cursorAt(5, PEN_LEFTDOWN, 1000, 2000));
    // The one event is the touch, which needs no calibration: tubes 10 and 20 become 1000 and
    // 2000. The rover sent before it left none.
    EXPECT_TRUE(host.events(Event::Cursor).size() == 1);

    // Screen corners at (1000, 2000), (40000, 2000) and (1000, 30000): the
    // screen spans 39000 x 28000 board units.
    host.setScreenPoints({1000, 2000, 20500, 2000, 40000, 2000, 1000, 16000, 20500, 16000, 40000, 16000,
                          1000, 30000, 20500, 30000, 40000, 30000});
    board.send(rover);
    // The rover's share of the tubes is applied to the size of the screen: 39000 * 96 / 384 = 9750
    // and 28000 * 64 / 256 = 7000. The corner's own offset of (1000, 2000) is not added.
    EXPECT_TRUE(cursorAt(5, PEN_ROVER, 39000 * 96 / 384, 28000 * 64 / 256));
    host.stopAll();
    board.stop();
}

TEST_F(IRBoardTest, TheRealPenLayerGivesTheCalibratedScreenCorners) {
    pentest::Rig rig; // boards calibrated on a grid whose marks sit 1/16 inside the screen
    // Replaces the fixture's host by the real pen layer. The rig is local to this test, so the
    // fixture's host has to be put back before the test ends, or the global pointer would refer to
    // a destroyed object.
    kp::device::setBoardHost(&rig.pub);
    ASSERT_EQ(rig.connect(5, BOARD_IR), 0);
    int w = -1, h = -1;
    EXPECT_EQ(COM_IRGetRealScreenXY(5, &w, &h), 0);
    EXPECT_EQ(w, 65536);
    EXPECT_EQ(h, 65536);

    CONNECTINFO plain = pentest::board(7, BOARD_IR);
    ASSERT_EQ(rig.pub.BoardConnected(plain, HOTKEYINFO{}, FREQINFO{}), 0);
    const int32_t unset[34] = {}; // points at (0, 0): not calibrated
    // Storing the points succeeds even though they are all zero. The missing calibration shows
    // later, when the screen corners or the slot's values are asked for and the answer is -1.
    // Board 9, which was never connected, gives the same result.
    ASSERT_EQ(rig.pub.SetCalInfo(rig.pub.GetSeq(7), KP_CAL_POINTS, unset), 0);
    EXPECT_EQ(COM_IRGetRealScreenXY(7, &w, &h), -1);
    EXPECT_EQ(COM_IRGetRealScreenXY(9, &w, &h), -1);
    EXPECT_TRUE(logContains("GetSeq return (-1)."));
    EXPECT_EQ(COM_IRGetRealScreenXY(5, nullptr, &h), -1);
    EXPECT_TRUE(logContains("get invalid input parameter."));
    int32_t values[34] = {};
    ASSERT_EQ(rig.pub.SlotCalibrationValues(rig.pub.GetSeq(5), values), 0);
    EXPECT_EQ(values[2], 2048); // ring point 1 (top-left mark)
    EXPECT_EQ(values[7], 2048); // ring point 3 y
    EXPECT_EQ(rig.pub.SlotCalibrationValues(rig.pub.GetSeq(7), values), -1);
    kp::device::setBoardHost(&host);
}

TEST_F(IRBoardTest, TheSerialScanFindsAnIRBoardAfterTheEMProbe) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SimulatedIRBoard board(pty, "0100", 8, &clock);
    board.start();
    // An empty port list together with one extra port limits the scan to the pseudo-terminal, so
    // real ports of the machine play no part.
    kp::device::setSerialPortLister([] { return std::vector<kp::device::SerialPortEntry>{}; });
    kp::device::setExtraSerialPorts({pty.path()});
    const int com = kp::device::kExtraPortFirstCom;
    EXPECT_EQ(COMDEV_Scan(), 0);
    const int seq = host.GetSeq(com + 1);
    ASSERT_GE(seq, 0);
    EXPECT_EQ(host.record(seq).boardType, BOARD_IR);
    const kp::device::LastConnection last = kp::device::lastConnection();
    EXPECT_EQ(last.boardType, 0);
    // The scan remembers the rate and the port that worked; 57600 is the rate of a directly
    // connected IR board.
    EXPECT_EQ(last.baud, 57600);
    EXPECT_EQ(last.port, com);
    // The receiver and the EM board were asked first.
    EXPECT_TRUE(board.waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x03, 0x00, 0x01, 0xCE}; }));
    host.stopAll();
    // Ports, lister and last connection are global and would otherwise steer the scans of later
    // tests.
    kp::device::setExtraSerialPorts({});
    kp::device::setSerialPortLister(nullptr);
    kp::device::setLastConnection({});
}

namespace {

// An IR USB board recorded for the test build of the transfer library.
class IRUSBTest : public IRBoardTest {
protected:
    void SetUp() override {
        IRBoardTest::SetUp();
        // Has to come after the base SetUp, which prepares a clock of its own.
        kp::device::setDeviceClock(nullptr); // the library waits in real time
    }
    void install(const char* library, const std::vector<std::string>& script) {
        // QFile::copy does not overwrite an existing file, so the library of an earlier call must
        // be removed first.
        QFile::remove(appDir + "/Intrel.so");
        ASSERT_TRUE(QFile::copy(library, appDir + "/Intrel.so"));
        QFile f(appDir + "/intrel-script.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&f);
        for (const std::string& l : script)
            out << QString::fromStdString(l) << "\n";
        // Without the position file the script starts at its first line, and without the old
        // record writes() lists just what follows this call. Install must therefore come before
        // the open it is meant for.
        QFile::remove(appDir + "/intrel-script.pos");
        QFile::remove(appDir + "/intrel-writes.txt");
    }
    // Gives one entry for each write, as hex bytes, or an empty list when nothing has been written
    // yet.
    QStringList writes() {
        QFile f(appDir + "/intrel-writes.txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(IRUSBTest, CommandsCheckTheirAnswers) {
    install(KP_SCRIPTED_INTREL, {"open 0", "ff 15 21 00 00 00 00 00", "-", "ff d5 20 00 00 00 00 00",
                                 "ff d7 42 10 01 02 03 04", "00 00 20 01 e0 01 0e 00", "ff 10 00 00 00 00 00 00"});
    USBDevice dev;
    ASSERT_EQ(dev.OpenUSB("/dev/tevwb-usb0"), 1);
    EXPECT_EQ(dev.CMD_Stop(), 0); // FF 15 21 is refused, the next good answer taken
    CONNECTINFO rec{};
    EXPECT_EQ(dev.CMD_GetVer(&rec), 0);
    EXPECT_EQ(rec.subType, 0x4210);
    EXPECT_EQ(Bytes(rec.firmwareVersion, rec.firmwareVersion + 6), (Bytes{0x42, 0x10, 1, 2, 3, 4}));
    // The two detect calls use up two differently shaped answers from the script, and both must be
    // accepted.
    EXPECT_EQ(dev.CMD_Detect(), 0);
    EXPECT_EQ(dev.CMD_Detect(), 0);
    EXPECT_EQ(dev.CMD_GetVer(nullptr), 1);
    EXPECT_EQ(dev.CMD_Start(), 1); // nothing more comes: 1000 ms, then given up
    EXPECT_TRUE(logContains("[USBDevice::CMD_Start]waiting too long, give in to it."));
    // The last byte is the sum of the first three modulo 256: 0x15 + 0xFF + 0xFF = 0x213, so 13 is
    // sent.
    EXPECT_EQ(writes().mid(0, 3), (QStringList{"15 ff ff 13", "17 ff ff 15", "10 ff ff 0e"}));
    EXPECT_EQ(IRUSB_SetParamRate(&dev, 1, 0), 1);
    // Five writes are those of stop, version, two detects and start. The version call without a
    // record and the refused rate therefore sent nothing.
    EXPECT_EQ(writes().size(), 5); // rate 0 is refused without a write
}

TEST_F(IRUSBTest, MissingLibraryOrFunctionsFailCleanly) {
    USBDevice dev;
    // The results separate the stages: -1 when the library cannot be loaded, 0 when it lacks a
    // function or its open fails, and 1 for an open device.
    EXPECT_EQ(dev.OpenUSB("x"), -1);
    EXPECT_TRUE(logContains("load ("));
    install(KP_SCRIPTED_INTREL_NO_CLOSE, {"open 0"});
    EXPECT_EQ(dev.OpenUSB("x"), 0);
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_EQ(dev.CMD_Stop(), 1);
    EXPECT_TRUE(logContains("[USBDevice::SendCmd]IsOpenUSB failed"));
    install(KP_SCRIPTED_INTREL, {"open 5"});
    EXPECT_EQ(dev.OpenUSB("x"), 0);
    EXPECT_EQ(IRUSB_Scan(0), 1);
    EXPECT_EQ(host.GetSeq(301), -1);
}

TEST_F(IRUSBTest, RecordedBoardIsConnectedAndWrites) {
    install(KP_SCRIPTED_INTREL, {"open 0", "ff 15 20 00 00 00 00 00", "ff d7 01 00 01 02 03 04",
                                 "ff d0 20 01 80 01 00 00", "ff d6 20 00 00 00 00 00",
                                 // the reader: a stroke, an eraser point, the tray, then silence
                                 "ff 55 0a 07 07 14 09 09", "ff 55 0b 07 07 14 09 09", "ff 70 03 00 00 04 00 00",
                                 "ff f0 00 00 00 00 00 04", "wait 1500"});
    // The scan uses up the first four answers, for stop, version, detect and start; the lines
    // after them are left to the reader. Slot 0 appears as board 301.
    ASSERT_EQ(IRUSB_Scan(0), 0);
    const int seq = host.GetSeq(301);
    ASSERT_GE(seq, 0);
    EXPECT_EQ(host.record(seq).subType, 0x100);
    EXPECT_EQ(host.record(seq).connectType, CONNECT_USB);
    EXPECT_TRUE(cursorAt(301, PEN_LEFTDOWN, 13850, 14850));
    // The second point differs from the first by one in the x byte, 0x0B against 0x0A, and so lies
    // 100 units further right.
    EXPECT_TRUE(cursorAt(301, PEN_LEFTDOWN, 13950, 14850));
    EXPECT_TRUE(cursorAt(301, PEN_ERASER, 300, 400));
    EXPECT_TRUE(host.waitFor([](const std::vector<Event>& ev) {
        for (const Event& e : ev)
            if (e.kind == Event::Tray && e.v == std::vector<int>{301, 2, 11})
                return true;
        return false;
    }));
    host.stopAll();
    EXPECT_EQ(host.GetSeq(301), -1);
    // Read after stopAll, because the stop command is written when the reader ends.
    EXPECT_EQ(writes().last(), "15 ff ff 13"); // the reader stops the board on its way out
}

TEST_F(IRUSBTest, TheDialogsRateRequestsReachTheUSBBoard) {
    kp::device::ResetDeviceRequests();
    ASSERT_EQ(SetIRParamRate_Start(120, 40), 0); // pending when the reader starts
    install(KP_SCRIPTED_INTREL, {"open 0", "ff 15 20 00 00 00 00 00", "ff d7 01 00 01 02 03 04",
                                 "ff d0 20 01 80 01 00 00", "ff d6 20 00 00 00 00 00",
                                 // the reader: the two rate answers, then a stroke
                                 "ff d8 78 00 00 00 00 00", "ff d9 28 00 00 00 00 00", "ff 55 0a 07 07 14 09 09",
                                 "wait 1500"});
    ASSERT_EQ(IRUSB_Scan(0), 0);
    // The stroke stands behind both rate answers in the script, so its arrival shows that the
    // reader has got past them.
    EXPECT_TRUE(cursorAt(301, PEN_LEFTDOWN, 13850, 14850));
    host.stopAll();
    // 120 is 0x78 and 40 is 0x28; the check bytes are 0x18 + 0x78 = 0x90 and 0x19 + 0x28 = 0x41.
    EXPECT_TRUE(writes().contains("18 78 00 90"));
    EXPECT_TRUE(writes().contains("19 28 00 41"));
    EXPECT_TRUE(logContains("set response rate success"));
    EXPECT_EQ(kp::device::g_nIRRespRateReq.load(), -1);
    EXPECT_EQ(kp::device::g_nIREquableRateReq.load(), -1);
}

TEST_F(IRUSBTest, AnIdleBoardsReaderEndsAfterItsErrorLimit) {
    // No wait line closes this script, so it runs dry after one point. Reads without data then
    // count as errors until the reader gives up, for which the test allows eight seconds.
    install(KP_SCRIPTED_INTREL, {"open 0", "ff 15 20 00 00 00 00 00", "ff d7 01 00 01 02 03 04",
                                 "ff d0 20 01 80 01 00 00", "ff d6 20 00 00 00 00 00", "ff 55 0a 07 07 14 09 09"});
    ASSERT_EQ(IRUSB_Scan(0), 0);
    EXPECT_TRUE(cursorAt(301, PEN_LEFTDOWN, 13850, 14850));
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 8000));
    EXPECT_TRUE(logContains("have no patient on so much error data."));
}

namespace {

// A bulk device whose steps fail as told.
class FakeBulk final : public UsbBulkBackend {
public:
    // Success is 1 for the open step but 0 for configuration and claim, so each default describes
    // a step that works.
    int openResult = 1, configResult = 0, claimResult = 0;
    int closes = 0, releases = 0;
    int handle = 0;
    void* Open(uint16_t vendor, uint16_t product, int* result, std::string* error) override {
        EXPECT_EQ(vendor, 0x4623);
        EXPECT_EQ(product, 0x011A);
        *result = openResult;
        *error = "fake";
        return openResult == 1 ? &handle : nullptr;
    }
    // Any configuration other than 1, and below any interface other than 2, fails with -99, so a
    // wrong number makes the successful case fail.
    int SetConfiguration(void*, int c) override { return c == 1 ? configResult : -99; }
    int ClaimInterface(void*, int i) override { return i == 2 ? claimResult : -99; }
    int ReleaseInterface(void*, int) override { return ++releases, 0; }
    void Close(void*) override { ++closes; }
    int BulkRead(void*, uint8_t ep, uint8_t* b, int n, int t) override {
        // 0x83 is endpoint 3 with the top bit set, which in USB marks the direction towards the
        // host.
        EXPECT_EQ(ep, 0x83);
        EXPECT_EQ(t, 1000);
        std::memset(b, 0xAB, size_t(n));
        return n;
    }
    std::string ErrorText(int code) override { return "error " + std::to_string(code); }
};

} // namespace

TEST(LIBUSBDeviceTest, OpenStepsAndReads) {
    FakeBulk bulk;
    setUsbBulkBackend(&bulk);
    struct Case {
        // A failed open passes its own code on, as -6 and -3 show. A failed configuration becomes
        // -4 and a failed claim -5, whatever the backend returned, and both must close the handle
        // that was already open.
        int open, config, claim, result, closes;
    } cases[] = {{1, 0, 0, 1, 0}, {-6, 0, 0, -6, 0}, {-3, 0, 0, -3, 0}, {1, -5, 0, -4, 1}, {1, 0, -3, -5, 1}};
    for (const Case& c : cases) {
        bulk.openResult = c.open, bulk.configResult = c.config, bulk.claimResult = c.claim, bulk.closes = 0;
        LIBUSBDevice dev;
        EXPECT_EQ(dev.Open(), c.result);
        EXPECT_EQ(dev.HasHandle(), c.result == 1);
        EXPECT_EQ(bulk.closes, c.closes);
        uint8_t buf[64];
        // Without a handle the read gives -1 and does not reach the backend, as after each failed
        // open.
        EXPECT_EQ(dev.BulkRead(buf, 64), c.result == 1 ? 64 : -1);
        EXPECT_EQ(dev.BulkRead(buf, 0), -1);
        dev.Close();
        EXPECT_EQ(bulk.closes, c.closes + (c.result == 1 ? 1 : 0));
        dev.Close(); // nothing held: nothing done
        // A second Close must not close the handle again, so the count stays where the first left
        // it.
        EXPECT_EQ(bulk.closes, c.closes + (c.result == 1 ? 1 : 0));
    }
    // The backend is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    setUsbBulkBackend(nullptr);
}
