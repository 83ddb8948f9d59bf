// The Zelk and HL board families on pseudo-terminals: their handshakes and
// scans, and their reader threads' events, pen-left rules, heartbeats and
// silence limits.
#include "BoardSims.h"

#include "service/device/EMCOM.h"
#include "service/device/HLEMCOM.h"

using namespace devtest;

namespace {

constexpr int kPort = 6;
constexpr int kComNo = kPort + 1;

class SerialFamilyTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(pty.ok());
    }
    void TearDown() override {
        host.stopAll();
        if (board)
            board->stop();
        DeviceFixture::TearDown();
    }
    void waitRunning() {
        CONNECTINFO* slot = host.SlotConnectInfo(0);
        ASSERT_TRUE(slot);
        for (int i = 0; i < 2000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2);
    }
    Pty pty;
    std::unique_ptr<SimulatedBoard> board;
};

} // namespace

TEST_F(SerialFamilyTest, AZelkBoardIsFoundAndRead) {
    auto* zelk = new SimulatedZelkBoard(pty, "KR412", &clock);
    board.reset(zelk);
    board->start();
    ASSERT_EQ(EMCOM_ZelkScan(kPort, pty.path(), 0), 0);
    const CONNECTINFO con = host.record(0);
    EXPECT_EQ(con.comNo, kComNo);
    EXPECT_EQ(con.baudrate, 19200);
    EXPECT_EQ(con.boardType, 1);
    EXPECT_EQ(con.subType, 0x312);
    EXPECT_EQ(con.FlashUsedTimes, 0);
    EXPECT_EQ(con.hotkeyCapability, 1024u);
    EXPECT_STREQ(con.SN, "RZA-K240F-V312");
    // The random byte never turns the frame start, a marker byte or the
    // model's first letter into 0xFF, and never equals a marker byte.
    const uint8_t s = zelk->random();
    EXPECT_EQ(s, EMCOM_ZelkRandom());
    EXPECT_NE(s, 0xFF);
    EXPECT_NE(uint8_t('K' ^ s), 0xFF);
    for (uint8_t m : kp::device::markers::kOldQuery) {
        EXPECT_NE(s, m);
        EXPECT_NE(uint8_t(m ^ s), 0xFF);
    }
    waitRunning();

    zelk->sendRecord({0x83, 0x10, 0x01, 0x20, 0x02});
    ASSERT_TRUE(host.waitForCount(Event::Cursor, 1));
    zelk->sendRecord({'I', 'D', 'L', 'E', ' '}); // heartbeat: no event
    zelk->sendRecord({0x83, 0x90, 0x01, 0x20, 0x02}); // bit 7 in a data byte: dropped
    ASSERT_TRUE(host.waitForCount(Event::PenLeft, 1));
    const auto pens = host.events(Event::Cursor);
    EXPECT_EQ(pens, (std::vector<Event>{cursor(kComNo, 1, 1, 144, 288, 0, 0, 0, 0)}));
    EXPECT_GE(host.events(Event::PenLeft)[0].time - pens[0].time, 40);
    EXPECT_TRUE(logContains("get heart beat"));

    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 20000));
    EXPECT_GE(host.events(Event::Disconnected)[0].time - pens[0].time, 8000 + 250);
    EXPECT_TRUE(logContains("[7] End(0312), long time no receive!!"));
}

TEST_F(SerialFamilyTest, AZelkScanFailsForOtherBoardsAndBadArguments) {
    board.reset(new SimulatedZelkBoard(pty, "XX999", &clock));
    board->start();
    EXPECT_EQ(EMCOM_ZelkScan(kPort, pty.path(), 0), 1);
    EXPECT_TRUE(logContains("zelk handshake failed"));
    EXPECT_EQ(EMCOM_ZelkScan(-1, pty.path(), 0), -1);
    EXPECT_EQ(EMCOM_ZelkScan(kPort, nullptr, 0), -1);
    EXPECT_EQ(EMCOM_ZelkScan(kPort, "/dev/kp-no-such-port", 0), 1);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(SerialFamilyTest, AnHLBoardIsFoundWithItsFixedLayout) {
    board.reset(new SimulatedHLBoard(pty, {'0', 1}, {'D', 'U'}, &clock));
    board->start();
    ASSERT_EQ(HLEMCOM_Scan(kPort, pty.path(), 0, 57600), 0);
    const CONNECTINFO con = host.record(0);
    EXPECT_EQ(con.comNo, kComNo);
    EXPECT_EQ(con.baudrate, 57600);
    EXPECT_EQ(con.boardType, 1);
    EXPECT_EQ(con.subType, 0xE6);
    EXPECT_EQ(con.CalibratePoints, 50);
    EXPECT_EQ(con.CalibrateOffset, 500);
    EXPECT_EQ(con.CalibrateJump, 1200);
    EXPECT_EQ(con.hDevice, 1);
    const HOTKEYINFO h = host.hotkeys(0);
    EXPECT_EQ((std::vector<int>{h.expressKey, h.CheckKey, h.nKeyType, h.nKeyNum, h.nHasLeftKey, h.nHasRightKey,
                                h.nHasLevelKey, h.nHeight, h.nWidth, h.nInterval}),
              (std::vector<int>{9, 1, 0, 13, 0, 0, 13, 250, 400, 100}));
    EXPECT_TRUE(logContains("double pen"));
}

TEST_F(SerialFamilyTest, HLScanAnswersDecideWhatIsRegistered) {
    const struct {
        Bytes version, penType;
        int baud, result;
        bool registered;
        const char* log;
    } cases[] = {
        {{'Y', 2}, {'B', 'b'}, 19200, 0, true, "old board version"},
        {{'0', 1}, {'D', 'x'}, 57600, 0, true, "unknown pen"},
        {{'Z', 'Z'}, {'D', 'U'}, 57600, 1, false, "unknown version(5A 5A )"},
        {{'0', 1}, {'Q', 'Q'}, 57600, 1, false, "unknown pen type(51 51 )"},
        {{'0', 1}, {'D', 'U'}, 9600, 1, false, "input baudrate invalid (9600)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        host.stopAll();
        if (board)
            board->stop();
        board.reset(new SimulatedHLBoard(pty, c.version, c.penType, &clock));
        board->start();
        EXPECT_EQ(HLEMCOM_Scan(kPort, pty.path(), 0, c.baud), c.result);
        EXPECT_EQ(host.GetSeq(kComNo) >= 0, c.registered);
        EXPECT_TRUE(logContains(c.log));
        if (c.baud == 9600) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(board->bytesReceived(), 0u); // refused before opening the port
        }
        if (c.registered) {
            EXPECT_EQ(host.record(host.GetSeq(kComNo)).baudrate, c.baud);
            kp::device::setRunState(host.SlotConnectInfo(host.GetSeq(kComNo)), 1);
            ASSERT_TRUE(host.waitFor([](const std::vector<Event>& ev) {
                return !ev.empty() && ev.back().kind == Event::Disconnected;
            }));
        }
    }
}

TEST_F(SerialFamilyTest, TheHLReaderReportsPensSendsHeartbeatsAndDropsASilentBoard) {
    auto* hl = new SimulatedHLBoard(pty, {'0', 1}, {'D', 'f'}, &clock);
    board.reset(hl);
    board->start();
    ASSERT_EQ(HLEMCOM_Scan(kPort, pty.path(), 0, 57600), 0);
    waitRunning();
    board->send({0xF2, 0x83, 0x10, 0x01, 0x20, 0x02});
    ASSERT_TRUE(host.waitForCount(Event::Cursor, 1));
    board->send({0x57, 0x61, 0x26, 0x6C, 0x24}); // the board's heartbeat: no event
    board->send({0xF1, 0x81, 0x05, 0x00, 0x06, 0x00});
    ASSERT_TRUE(host.waitForCount(Event::Cursor, 2));
    ASSERT_TRUE(host.waitForCount(Event::PenLeft, 1));
    const auto pens = host.events(Event::Cursor);
    EXPECT_EQ(pens, (std::vector<Event>{cursor(kComNo, 2, 1, 144, 288, 0, 0, 0, 0),
                                        cursor(kComNo, 1, 3, 5, 6, 0, 0, 0, 0)}));
    EXPECT_GE(host.events(Event::PenLeft)[0].time - pens[1].time, 80);
    // The upper bounds leave room for a loaded machine's scheduling delays;
    // a reader that never waits (or waits the wrong interval) still fails.
    EXPECT_LE(host.events(Event::PenLeft)[0].time - pens[1].time, 300);

    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 20000));
    EXPECT_GE(host.events(Event::Disconnected)[0].time - pens[1].time, 8000 + 200);
    // Active heartbeats went out about every 1.5 s of the board's life (one
    // late beat shortens the next interval, so the bounds are loose).
    const auto received = board->received();
    std::vector<int32_t> beats;
    for (const auto& r : received)
        if (SimulatedHLBoard::isActiveHeartbeat(r.bytes))
            beats.push_back(r.time);
    ASSERT_GE(beats.size(), 4u);
    for (size_t i = 1; i < beats.size(); ++i) {
        EXPECT_GE(beats[i] - beats[i - 1], 1200);
        EXPECT_LE(beats[i] - beats[i - 1], 1900);
    }
    EXPECT_EQ(host.GetSeq(kComNo), -1);
}
