// EM boards on serial ports, simulated on pseudo-terminals: the handshake, the
// scan that registers a board, and the reader thread that turns the board's
// frames into pen events, answers heartbeats, reports the pen lifted after
// its quiet time and drops the board after its silence limit.
#include "BoardSims.h"

#include "service/device/COMDevice.h"
#include "service/device/EMCOM.h"
#include "service/shell/ServerConfig.h"
#include "tests/support/Waits.h"

using namespace devtest;

namespace {

constexpr int kPort = 4; // COM 4: connection number 5
constexpr int kComNo = kPort + 1;

class EMBoardTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(pty.ok());
        EMCOM_ResetDecoderState();
    }
    void TearDown() override {
        host.stopAll();
        if (board)
            board->stop();
        DeviceFixture::TearDown();
    }
    void startBoard(SimulatedEMBoard::Config c = {}) {
        board = std::make_unique<SimulatedEMBoard>(pty, c, &clock);
        board->start();
    }
    // Scans the board and waits until its reader runs.
    void connect(int connectType = CONNECT_SERIAL) {
        ASSERT_EQ(EMCOM_Scan(kPort, pty.path(), connectType, 0), 0);
        ASSERT_EQ(host.GetSeq(kComNo), 0);
        CONNECTINFO* slot = host.SlotConnectInfo(0);
        ASSERT_TRUE(slot);
        for (int i = 0; i < 2000 && kp::device::runState(slot) != 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(kp::device::runState(slot), 2);
    }
    // Sends one frame and waits for the number of pen, tray and button events
    // to reach `expected`.
    void sendAndWait(const Bytes& frame, size_t expected) {
        board->send(frame);
        ASSERT_TRUE(host.waitFor([&](const std::vector<Event>& ev) {
            size_t n = 0;
            for (const Event& e : ev)
                n += e.kind == Event::Cursor || e.kind == Event::Tray || e.kind == Event::Button;
            return n >= expected;
        })) << "no event for a frame";
    }
    std::vector<Event> penEvents() {
        std::vector<Event> out;
        for (const Event& e : host.events())
            if (e.kind == Event::Cursor || e.kind == Event::Tray || e.kind == Event::Button)
                out.push_back(e);
        return out;
    }

    Pty pty;
    std::unique_ptr<SimulatedEMBoard> board;
};

} // namespace

TEST_F(EMBoardTest, TheScanFindsTheBoardThroughTheHandshakeAndRegistersIt) {
    g_stLastConnection.boardType = -1;
    startBoard();
    connect();
    const CONNECTINFO con = host.record(0);
    EXPECT_EQ(con.comNo, kComNo);
    EXPECT_EQ(con.baudrate, 115200);
    EXPECT_EQ(con.boardType, 1);
    EXPECT_EQ(con.subType, 0x312); // hardware subtype index 3
    EXPECT_EQ(con.connectType, CONNECT_SERIAL);
    EXPECT_EQ(con.firmwareType[1], 37);
    EXPECT_EQ(con.firmwareVersion[1], 37);
    EXPECT_EQ(con.firmwareVersion[2], 0x12);
    EXPECT_EQ(con.firmwareVersion[3], 0x34);
    EXPECT_EQ(con.hotkeyCapability, 1024u);
    EXPECT_EQ(con.CalibratePoints, 50);
    EXPECT_EQ(con.CalibrateOffset, 50);
    EXPECT_EQ(con.CalibrateJump, 500);
    EXPECT_EQ(con.calibrateFlag, 1);
    EXPECT_EQ(con.hDevice, 1);
    EXPECT_EQ(con.FlashUsedTimes, -1);
    EXPECT_EQ(con.nFreqBase, 3600000);
    EXPECT_STREQ(con.sDeviceName, pty.path());
    EXPECT_EQ(std::string(con.SN, strnlen(con.SN, kSerialNumberChars)), "RZA-K240F-V312");
    EXPECT_NE(con.hThread, 0u);
    const HOTKEYINFO hot = host.hotkeys(0);
    EXPECT_EQ(hot.expressKey, 2);
    EXPECT_EQ(hot.nHasLeftKey, 12);
    EXPECT_EQ(g_stLastConnection.boardType, 1);
    EXPECT_EQ(host.events(Event::Connected), (std::vector<Event>{{Event::Connected, {kComNo}, 0}}));

    // The marker bytes never reach the log, neither plain nor as sent.
    const QByteArray log = deviceLog();
    EXPECT_TRUE(log.contains("EMCOM_HandShake OK!!"));
    const auto sent = board->received();
    for (const auto& r : sent)
        if (r.bytes.size() == 12 && r.bytes[4] == 0x10) {
            EXPECT_FALSE(log.contains(FormatHexBytes(r.bytes.data() + 5, 6).c_str()));
        }
    EXPECT_FALSE(log.contains(FormatHexBytes(kp::device::markers::kNewQuery, 5).c_str()));
    EXPECT_FALSE(log.contains(QByteArray(reinterpret_cast<const char*>(kp::device::markers::kNewQuery), 5)));
}

TEST_F(EMBoardTest, OldFirmwareTakesItsSubtypeFromTheModelName) {
    const struct {
        int dual, manufacture;
        const char* model;
        int subType;
    } cases[] = {
        {0, 1, "PM501", 0x115}, {0, 1, "PM504", 0x312}, {0, 1, "PM508", 0x325}, {0, 1, "PM999", 0},
        {0, 2, "PM504", 0},     {0, 5, "PM502", 0x323}, {0, 10, "PM505", 0x13}, {1, 3, "PM507", 0x212},
        {2, 4, "PM506", 0x116}, {2, 7, "PM501", 0x225}, {2, 2, "PM506", 0},
    };
    SimulatedEMBoard::Config c;
    c.firmwareMajor = 17;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.model);
        c.model = row.model;
        if (board)
            board->stop();
        startBoard(c);
        kp::device::deviceConfig().dual = row.dual;
        kp::device::deviceConfig().manufacture = row.manufacture;
        COMDevice dev;
        ASSERT_EQ(dev.OpenCom(pty.path(), 115200, 8, '1', 'N'), 1);
        CONNECTINFO con{};
        ASSERT_EQ(EMCOM_HandShake(&dev, &con), 0); // an unknown model still succeeds
        EXPECT_EQ(con.subType, row.subType);
        EXPECT_EQ(con.boardType, 1);
        EXPECT_EQ(con.firmwareType[1], 17);
    }
    EXPECT_TRUE(deviceLog().contains("board name (PM999)"));
}

TEST_F(EMBoardTest, ABadChecksumOrASilentPortFailsTheScan) {
    SimulatedEMBoard::Config c;
    c.badChecksum = true;
    startBoard(c);
    EXPECT_EQ(EMCOM_Scan(kPort, pty.path(), CONNECT_SERIAL, 0), 1);
    EXPECT_TRUE(deviceLog().contains("check sum error"));
    board->stop();

    c = {};
    c.answerHardware = false;
    startBoard(c);
    EXPECT_EQ(EMCOM_Scan(kPort, pty.path(), CONNECT_SERIAL, 0), 1);
    EXPECT_TRUE(deviceLog().contains("EMCOM_GetHardwareInfo failed, return (1)."));
    EXPECT_EQ(board->countReceived([](const Bytes& b) { return b.size() == 9 && b[4] == 0xFF; }), 2u);

    EXPECT_EQ(EMCOM_Scan(kPort, "/dev/kp-no-such-port", CONNECT_SERIAL, 0), 1);
    EXPECT_TRUE(deviceLog().contains("Open COM (/dev/kp-no-such-port) failled (2)"));
    EXPECT_EQ(EMCOM_Scan(kPort, nullptr, CONNECT_SERIAL, 0), 1);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(EMBoardTest, AFullPoolIsNotProbedAndARefusingPoolStartsNoReader) {
    startBoard();
    CONNECTINFO other{};
    other.comNo = 99;
    ASSERT_EQ(host.BoardConnected(other, {}, {}), 0); // one board allowed, one there
    EXPECT_EQ(EMCOM_Scan(kPort, pty.path(), CONNECT_SERIAL, 0), 1);
    EXPECT_TRUE(deviceLog().contains("reach max connect num [1]"));
    kptest::holdStill(std::chrono::milliseconds(20)); // time for bytes that must not come
    EXPECT_EQ(board->bytesReceived(), 0u); // the port was not even opened
    host.BoardDisconnected(99);

    host.refuse = true;
    EXPECT_EQ(EMCOM_Scan(kPort, pty.path(), CONNECT_SERIAL, 0), 0);
    EXPECT_EQ(host.GetSeq(kComNo), -1);
    EXPECT_TRUE(host.events(Event::Connected).size() == 1); // only the board added by hand
}

TEST_F(EMBoardTest, TheReaderTurnsARecordedStreamIntoPenEventsInOrder) {
    startBoard();
    connect();
    const int C = kComNo;
    struct Step {
        Bytes frame;
        std::vector<Event> events;
    };
    Bytes tray;
    putU16(tray, 0);
    putU16(tray, 0);
    tray.push_back(0x02);
    tray.push_back(0x00);
    const Step steps[] = {
        {penFrame(0x11, 100, 200, 23500), {cursor(C, 1, 3, 100, 200, 23500, 1, 0, 0)}},
        {penFrame(0x11, 110, 210, 21000), {cursor(C, 1, 1, 110, 210, 21000, 1, 0, 0)}},
        // A frame cut short, noise and a frame from the host's direction are
        // skipped; the next good frame is found again.
        {concat({{0x7E, 0x0A, 0x00, 0xFA, 0x11, 0x01}, {0x00, 0x13, 0x57},
                 [] { Bytes f = penFrame(0x11, 1, 1, 21000); f[3] = 0x7A; return f; }(),
                 penFrame(0x31, 120, 220, 21000)}),
         {cursor(C, 1, 1, 120, 220, 21000, 1, 0, 0)}},
        {penFrame(0x11, 130, 230, 26000), {cursor(C, 1, 4, 130, 230, 26000, 1, 0, 0)}},
        {penFrame(0x11, 140, 240, 18000), {cursor(C, 1, 6, 140, 240, 18000, 1, 0, 0)}},
        {emFrame(0x15, {0x07}), {{Event::Button, {C, 7}, 0}}},
        {emFrame(0x13, tray), {{Event::Tray, {C, 3, 2}, 0}}},
        {penFrame(0x91, 500, 600, 13300), {cursor(C, 2, 3, 500, 600, 13300, 1, 0, 0)}},
        {dualFrame(0x33, 1000, 1000, 21000, 5000, 5000, 12000),
         {cursor(C, 1, 1, 1000, 1000, 21000, 1, 0, 0), cursor(C, 2, 1, 5000, 5000, 12000, 1, 0, 0)}},
    };
    std::vector<Event> expected;
    for (const Step& s : steps) {
        expected.insert(expected.end(), s.events.begin(), s.events.end());
        sendAndWait(s.frame, expected.size());
    }
    EXPECT_EQ(penEvents(), expected);
    EXPECT_TRUE(deviceLog().contains("[5]Data type error(7A:FA)"));
    EXPECT_EQ(host.mouseRate.load(), 0);
}

TEST_F(EMBoardTest, HeartbeatsAreAnsweredAndPostponeThePenLeft) {
    clock.setScale(1); // the pen-left delay is raced against real writes here
    startBoard();
    connect();
    board->send(emFrame(0x52, {}, 0x5A));
    ASSERT_TRUE(board->waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x04, 0x5A, 0x7A, 0x52, 0xCE}; }));
    EXPECT_TRUE(host.events(Event::Cursor).empty());
    EXPECT_TRUE(logContains("[5]SendBackIdle (7E 04 5A 7A 52 CE )"));

    // A pen frame, then a heartbeat 40 ms later: the pen is lifted 75 ms after
    // the heartbeat, not after the pen frame.
    sendAndWait(penFrame(0x11, 10, 20, 21000), 1);
    const int32_t penTime = host.events(Event::Cursor)[0].time;
    while (clock.nowMs() - penTime < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    board->send(emFrame(0x52, {}, 0x01));
    ASSERT_TRUE(host.waitForCount(Event::PenLeft, 1));
    const int32_t leftTime = host.events(Event::PenLeft)[0].time;
    EXPECT_GE(leftTime - penTime, 40 + 75);
    EXPECT_EQ(board->countReceived(SimulatedEMBoard::isHeartbeatAnswer), 2u);
    EXPECT_EQ(host.events(Event::PenLeft)[0].v, (std::vector<int>{kComNo, 0, 0, 0}));
}

TEST_F(EMBoardTest, PenLeftAfterTheQuietTimeAndTheBoardDroppedAfterItsSilenceLimit) {
    startBoard();
    connect();
    sendAndWait(penFrame(0x11, 10, 20, 21000), 1);
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 20000));
    const std::vector<Event> ev = host.events();
    const Event pen = host.events(Event::Cursor).at(0);
    const auto left = host.events(Event::PenLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GE(left[0].time - pen.time, 75);
    EXPECT_LE(left[0].time - pen.time, 77);
    const Event gone = host.events(Event::Disconnected).at(0);
    EXPECT_EQ(gone.v, std::vector<int>{kComNo});
    // 8000 ms of silence after the pen-left, then the 250 ms closing pause.
    EXPECT_GE(gone.time - left[0].time, 8000 + 250);
    EXPECT_LE(gone.time - left[0].time, 8000 + 250 + 5);
    EXPECT_EQ(host.GetSeq(kComNo), -1);
    EXPECT_TRUE(logContains("[5] End(0312), long time no receive!!"));
}

TEST_F(EMBoardTest, TheSilenceBetweenTwoStrokesLiftsThePenWhileThePenLayerHoldsTheReaderUp) {
    // Real time: the board sends 200 reports a second, a stroke of 40, then
    // 100 ms with no report at all, then the next stroke. Near the end of
    // the first stroke the pen layer holds the reader up for 60 ms, so that
    // it takes the stroke's last frames late: the silence still ends the
    // stroke before the next one begins.
    clock.setScale(1);
    startBoard();
    connect();
    constexpr int kHeldAt = 1000 + 37 * 10;
    host.onCursor = [this](int x) {
        if (x == kHeldAt)
            clock.sleepMs(60);
    };
    auto stroke = [&](int first) {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < 40; ++i) {
            board->send(penFrame(0x11, first + 10 * i, 5000, 21000));
            next += std::chrono::milliseconds(5);
            std::this_thread::sleep_until(next);
        }
    };
    stroke(1000);
    kptest::holdStill(std::chrono::milliseconds(100)); // the pen lifted: the board says nothing between the strokes
    stroke(30000);
    ASSERT_TRUE(host.waitForCount(Event::PenLeft, 2, 10000));
    int lastOfFirst = -1, firstOfSecond = -1, liftBetween = -1;
    const std::vector<Event> ev = host.events();
    for (int i = 0; i < int(ev.size()); ++i) {
        if (ev[size_t(i)].kind == Event::Cursor && ev[size_t(i)].v[3] < 30000)
            lastOfFirst = i;
        if (ev[size_t(i)].kind == Event::Cursor && ev[size_t(i)].v[3] >= 30000 && firstOfSecond < 0)
            firstOfSecond = i;
        if (ev[size_t(i)].kind == Event::PenLeft && firstOfSecond < 0)
            liftBetween = i;
    }
    ASSERT_EQ(host.events(Event::Cursor).size(), 80u) << "every report is handed on";
    EXPECT_GT(liftBetween, lastOfFirst) << "no lift between the two strokes";
    EXPECT_LT(liftBetween, firstOfSecond);
    EXPECT_EQ(host.events(Event::PenLeft).size(), 2u) << "neither stroke is cut";
}

TEST_F(EMBoardTest, BoardsBehindTheWirelessReceiverGetALongerPenLeftDelay) {
    startBoard();
    connect(CONNECT_WIRELESS_SERIAL);
    sendAndWait(penFrame(0x11, 10, 20, 21000), 1);
    ASSERT_TRUE(host.waitForCount(Event::PenLeft, 1));
    const int32_t delay = host.events(Event::PenLeft)[0].time - host.events(Event::Cursor)[0].time;
    EXPECT_GE(delay, 100);
    EXPECT_LE(delay, 102);
}

TEST_F(EMBoardTest, AStopRequestOrTheStopFlagEndsTheReaderPromptly) {
    startBoard();
    connect();
    CONNECTINFO* slot = host.SlotConnectInfo(0);
    kp::device::setRunState(slot, 1);
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1));
    EXPECT_TRUE(logContains("[5] Status changed, thread exit( 0312 )"));
    EXPECT_EQ(VOS_JoinThread(VOS_THREADID(host.record(0).hThread), 5000), 0);

    // Again, stopped through the service's thread table this time.
    connect();
    const VOS_THREADID id = VOS_THREADID(std::atomic_ref<uint64_t>(host.SlotConnectInfo(0)->hThread).load());
    ASSERT_EQ(VOS_DestroyThread(id), 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(host.events(Event::Disconnected).size(), 2u);
}

TEST_F(EMBoardTest, AHangUpMidReadDropsTheBoardCleanly) {
    startBoard();
    connect();
    sendAndWait(penFrame(0x11, 10, 20, 21000), 1);
    board->send({0x7E, 0x0A, 0x00, 0xFA}); // the terminal goes away mid-frame
    board->stop();
    pty.hangUp();
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1));
    const Event gone = host.events(Event::Disconnected).at(0);
    EXPECT_LT(gone.time - host.events(Event::Cursor)[0].time, 8000); // well before the silence limit
    EXPECT_EQ(host.events(Event::PenLeft).size(), 1u);
    EXPECT_TRUE(logContains("hung up"));
    EXPECT_EQ(host.GetSeq(kComNo), -1);
}

TEST_F(EMBoardTest, AReaderWhosePortIsMissingLeavesThePool) {
    CONNECTINFO con{};
    con.comNo = kComNo;
    std::strcpy(con.sDeviceName, "/dev/kp-no-such-port");
    ASSERT_EQ(host.BoardConnected(con, {}, {}), 0);
    EXPECT_EQ(EMCOM_ThreadFn(host.SlotConnectInfo(0)), 1);
    EXPECT_EQ(host.GetSeq(kComNo), -1);
    EXPECT_EQ(host.record(0).nStatus, 0);
    EXPECT_TRUE(deviceLog().contains("[5]open (/dev/kp-no-such-port) failed"));
    // A record of no pool slot ends at once.
    CONNECTINFO stray{};
    stray.comNo = 77;
    EXPECT_EQ(EMCOM_ThreadFn(&stray), 0);
    EXPECT_EQ(EMCOM_ThreadFn(nullptr), 0);
}

TEST_F(EMBoardTest, AStopRequestBeforeTheReaderRunsIsKept) {
    startBoard();
    ASSERT_EQ(EMCOM_Scan(kPort, pty.path(), CONNECT_SERIAL, 0), 0);
    CONNECTINFO* slot = host.SlotConnectInfo(0);
    ASSERT_TRUE(slot);
    kp::device::setRunState(slot, 1); // the reader still sleeps before opening the port
    ASSERT_TRUE(host.waitForCount(Event::Disconnected, 1, 3000));
    EXPECT_EQ(host.record(0).nStatus, 0);
    EXPECT_EQ(host.GetSeq(kComNo), -1);
}

TEST_F(EMBoardTest, ABurstLongerThanTheBufferIsCaughtUpWithEveryFrameDelivered) {
    startBoard();
    connect();
    Bytes burst;
    for (int i = 0; i < 400; ++i) {
        const Bytes f = penFrame(0x11, 100 + i, 200, 21000);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    const Bytes last = penFrame(0x11, 9999, 8888, 21000);
    board->send(concat({burst, last}));
    ASSERT_TRUE(host.waitFor([](const std::vector<Event>& ev) {
        return !ev.empty() && ev.back().kind == Event::Cursor && ev.back().v[3] == 9999;
    }));
    // Every frame of the burst reaches the pen layer, in order: the reader
    // says it is behind while it catches up, and is back in step after.
    const auto pens = host.events(Event::Cursor);
    ASSERT_EQ(pens.size(), 401u);
    for (size_t i = 0; i < 400; ++i)
        EXPECT_EQ(pens[i].v[3], 100 + int(i));
    EXPECT_EQ(host.maxMouseRate.load(), 3);
    EXPECT_EQ(host.mouseRate.load(), 0);
}
