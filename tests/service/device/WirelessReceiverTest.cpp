// The wireless receiver on a pseudo-terminal: the probe of the new and the
// old radio module, the node tables, bind and unbind, the signal and
// packet-loss tests, and a bound EM board's stroke passed through.
#include "WirelessSims.h"

#include "service/device/EMCOM.h"
#include "service/device/ExtraPorts.h"
#include "service/device/TevWireless.h"
#include "service/pen/Pub.h"
#include "tests/support/Waits.h"

#include <cstring>

using namespace devtest;

namespace {

const WirelessNode kBound{{1, 2, 3, 4, 5, 6, 7, 8}, 3, "Room 12", 0x31};
const WirelessNode kFree{{9, 9, 9, 9, 9, 9, 9, 1}, 0, "", 0x32, true};

class WirelessReceiverTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(10);
        ASSERT_TRUE(pty.ok());
        kp::device::setExtraSerialPorts({pty.path()});
        DongleDataPkgTest_SetPortName(pty.path());
        rf.SetHooks({[this] { ++menuRefreshes; }, [this] { ++penInits; }});
    }
    void TearDown() override {
        rf.CloseCom();
        kp::device::setExtraSerialPorts({});
        DeviceFixture::TearDown();
    }
    Pty pty;
    TevWireless rf;
    std::atomic<int> menuRefreshes{0};
    std::atomic<int> penInits{0};
    const int com = kp::device::kExtraPortFirstCom;
};

} // namespace

TEST_F(WirelessReceiverTest, NewModuleProbeBindUnbindAndABoundBoardsStroke) {
    SimulatedReceiver sim(pty, true, {kBound, kFree, kFree}, &clock);
    sim.start();

    ASSERT_EQ(rf.CheckIfSupportRF(com), 1);
    EXPECT_EQ(rf.Protocol(), 1);
    EXPECT_EQ(menuRefreshes.load(), 1);
    int comNo = -1, inner = -2;
    ASSERT_EQ(rf.IfDongleExist(&comNo, &inner), 1);
    EXPECT_EQ(comNo, com);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(rf.TotalUnactNodes(), 0); // the probe lists the active nodes only

    rf.StartSet();
    EXPECT_EQ(rf.TotalActNodes(), 1);
    EXPECT_EQ(rf.TotalUnactNodes(), 1); // reported twice, kept once
    RFNodeInfo n{};
    ASSERT_EQ(rf.GetUnactNode(0, &n), 1);
    EXPECT_EQ(n.nodeId, 0);
    EXPECT_EQ(n.link, 0x32);
    EXPECT_EQ(std::string(n.description, strnlen(n.description, 16)), "");
    ASSERT_EQ(rf.GetActNode(0, &n), 1);
    EXPECT_EQ(std::string(n.description, strnlen(n.description, 16)), "Room 12");
    EXPECT_EQ(rf.GetActNode(1, &n), 0);

    ASSERT_EQ(rf.BindNode(1, 0, "Lab board with a long name"), 1);
    Bytes bind = concat({{0x7E, 0x1C, 0x00, 0x05}, kFree.address, Bytes(16, 0), {0x32, 0xCE}});
    std::memcpy(&bind[12], "Lab board with a", 16);
    EXPECT_TRUE(sim.waitReceived([&](const Bytes& b) { return b == bind; }));
    const size_t before = sim.countReceived([](const Bytes&) { return true; });
    EXPECT_EQ(rf.BindNode(2, 0, "x"), 0);
    rf.RefreshAllNodes(3);
    EXPECT_EQ(sim.countReceived([](const Bytes&) { return true; }), before);
    ASSERT_EQ(rf.UnbindNode(0), 1);
    EXPECT_TRUE(sim.waitReceived([](const Bytes& b) {
        return b == concat({{0x7E, 0x0C, 0x00, 0x07}, kBound.address, {0x03, 0xCE}});
    }));
    EXPECT_EQ(rf.UnbindNode(5), 0);
    rf.QuitSet();
    EXPECT_EQ(penInits.load(), 1);

    // In normal use the bound board speaks through the receiver.
    ASSERT_EQ(EMCOM_Scan(com, pty.path(), CONNECT_WIRELESS_SERIAL, 0), 0);
    const int seq = host.GetSeq(com + 1);
    ASSERT_GE(seq, 0);
    EXPECT_EQ(host.record(seq).connectType, CONNECT_WIRELESS_SERIAL);
    ASSERT_TRUE(logContains("Begin"));
    for (int i = 0; i < 10; ++i)
        sim.send(penFrame(0x11, 1000 + 20 * i, 2000, 21000));
    EXPECT_TRUE(host.waitFor([&](const std::vector<Event>& ev) {
        for (const Event& e : ev)
            if (e.kind == Event::Cursor && e.v[0] == com + 1)
                return true;
        return false;
    }));
}

TEST_F(WirelessReceiverTest, LosingTheBoardOnTheReceiversPortChecksTheReceiverAgain) {
    TevWireless& shared = TevWireless::Instance(); // the receiver the pen layer asks
    shared.SetHooks({[this] { ++menuRefreshes; }, {}});
    SimulatedReceiver sim(pty, true, {kBound}, &clock);
    sim.start();
    ASSERT_EQ(shared.CheckIfSupportRF(com), 1);
    PubDeps deps;
    deps.sleeps = false;
    Pub pub(deps);
    kp::device::setBoardHost(&pub);
    const auto probes = [&] {
        return sim.countReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x03, 0x00, 0x01, 0xCE}; });
    };
    const auto connectAndLose = [&](int comNo) {
        CONNECTINFO c{};
        c.comNo = comNo;
        c.boardType = 1;
        c.connectType = CONNECT_WIRELESS_SERIAL;
        ASSERT_EQ(pub.BoardConnected(c, HOTKEYINFO{}, FREQINFO{}), 0);
        pub.BoardDisconnected(comNo);
        EXPECT_EQ(pub.GetSeq(comNo), -1);
    };
    ASSERT_TRUE(sim.waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x03, 0x00, 0x01, 0xCE}; }));
    const size_t first = probes();

    connectAndLose(com + 2); // a board on another port: the receiver is not asked
    kptest::holdStill(std::chrono::milliseconds(50)); // time for a probe that must not come
    EXPECT_EQ(probes(), first);

    connectAndLose(com + 1); // the board behind the receiver: asked again, still there
    EXPECT_GT(probes(), first); // answered, so it was received
    EXPECT_EQ(shared.IfDongleExist(nullptr, nullptr), 1);

    sim.stop(); // the receiver was pulled out with its board
    const int refreshes = menuRefreshes.load();
    connectAndLose(com + 1);
    EXPECT_EQ(shared.IfDongleExist(nullptr, nullptr), 0);
    EXPECT_GT(menuRefreshes.load(), refreshes);

    shared.SetHooks({});
    shared.ClearDongle();
    kp::device::setBoardHost(&host);
}

TEST_F(WirelessReceiverTest, OldModuleSortsNodesByTheReceiverTheyAreBoundTo) {
    SimulatedReceiver sim(pty, false, {kBound, {{4, 4, 4, 4, 4, 4, 4, 4}, 0, "spare", 7}}, &clock);
    sim.start();
    ASSERT_EQ(rf.CheckIfSupportRF(com), 1);
    EXPECT_EQ(rf.Protocol(), 0);
    EXPECT_EQ(rf.TotalActNodes(), 1);
    EXPECT_EQ(rf.TotalUnactNodes(), 1);
    RFNodeInfo n{};
    ASSERT_EQ(rf.GetActNode(0, &n), 1);
    EXPECT_EQ(n.nodeId, 3);
    EXPECT_EQ(n.link, 0x31);
    EXPECT_EQ(Bytes(n.address, n.address + 8), kBound.address);
}

TEST_F(WirelessReceiverTest, NoReceiverOnAPlainBoardPort) {
    SimulatedEMBoard board(pty, {}, &clock);
    board.start();
    EXPECT_EQ(rf.CheckIfSupportRF(com), 0);
    EXPECT_EQ(rf.IfDongleExist(nullptr, nullptr), 0);
    EXPECT_EQ(rf.CheckIfSupportRF(0), 0);
    EXPECT_EQ(rf.DongleSignalDetech_Start(), 1);
}

TEST_F(WirelessReceiverTest, NodeReportsBeyondTheTablesAreDropped) {
    std::vector<WirelessNode> many;
    for (int i = 0; i < 7; ++i)
        many.push_back({{1, 1, 1, 1, 1, 1, 1, uint8_t(i)}, 10 + i, "n", 1});
    SimulatedReceiver sim(pty, true, many, &clock);
    sim.start();
    ASSERT_EQ(rf.CheckIfSupportRF(com), 1);
    EXPECT_EQ(rf.TotalActNodes(), TevWireless::kActNodes);
    EXPECT_TRUE(rfLogContains("AddActNode, table full"));

    Bytes unbound;
    for (int i = 0; i < 12; ++i)
        unbound = concat({unbound, newReport({{2, 2, 2, 2, 2, 2, 2, uint8_t(i)}, 0, "u", 1})});
    rf.SetReceived(unbound.data(), int(unbound.size()));
    rf.ProcessRetMsg();
    EXPECT_EQ(rf.TotalUnactNodes(), TevWireless::kUnactNodes);
    EXPECT_TRUE(rfLogContains("AddUnactNode, table full"));

    // A report cut short by the end of what was received is not read.
    Bytes cut = newReport(kBound);
    cut.resize(24);
    rf.SetReceived(cut.data(), int(cut.size()));
    rf.ProcessRetMsg();
    EXPECT_EQ(rf.TotalActNodes(), TevWireless::kActNodes);
    EXPECT_TRUE(rfLogContains("past the received"));
}

TEST_F(WirelessReceiverTest, SignalLevelsAndTheirStop) {
    SimulatedReceiver sim(pty, true, {kBound}, &clock);
    sim.start();
    ASSERT_EQ(rf.CheckIfSupportRF(com), 1);
    rf.StartSet();
    ASSERT_EQ(rf.DongleSignalDetech_Start(), 0);
    EXPECT_TRUE(sim.waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x03, 0x00, 0x23, 0xCE}; }));
    Bytes low(22, 0);
    low[0] = 0x7E, low[1] = 0x14, low[3] = 0xFC, low[4] = 10, low[21] = 0xCE;
    sim.send(low);
    EXPECT_TRUE(rfLogContains("drop invalid data"));
    Bytes report = low;
    report[4] = 60;
    report[5] = 200;
    sim.send(report);
    ASSERT_TRUE(rfLogContains("get dongle signal value"));
    EXPECT_EQ(g_DongleSignalLevels[0].load(), 50);
    EXPECT_EQ(g_DongleSignalLevels[1].load(), 55);
    EXPECT_EQ(rf.DongleSignalDetech_Stop(), 0);
    EXPECT_TRUE(rfLogContains("thread end"));
}

TEST_F(WirelessReceiverTest, PacketLossCountsTheNumberedFrames) {
    SimulatedReceiver sim(pty, true, {}, &clock);
    sim.skipTestFrame = 37;
    sim.start();
    EXPECT_EQ(DongleDataPkgTest_Start(0), 1);
    EXPECT_EQ(DongleDataPkgTest_Start(256), 1);
    EXPECT_TRUE(logContains("invalid package count (256)"));
    ASSERT_EQ(DongleDataPkgTest_Start(100), 0);
    int received = 0, expected = 0;
    for (int i = 0; i < 5000 && expected < 100; ++i) {
        DongleDataPkgTest_Status(&received, &expected);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(received, 99);
    EXPECT_EQ(expected, 100);
    EXPECT_TRUE(sim.waitReceived([](const Bytes& b) { return b == Bytes{0x7E, 0x04, 0x00, 0x21, 100, 0xCE}; }));
}
