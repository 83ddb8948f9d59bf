// LAN boards against a module played on 127.0.0.1: the search and port query
// over UDP, the handshake and the pen frames over TCP, and the sockets' rings.
#include "DeviceTestSupport.h"
#include "FakeLanModule.h"

#include "service/device/BoardMarkers.h"
#include "service/device/LANDEV.h"
#include "service/device/LANSocket.h"
#include "service/pen/Pub.h"
#include "service/pen/PenTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cstring>

using namespace devtest;
using lantest::FakeLanModule;
using lantest::ModuleSetup;
using lantest::freeUdpPort;

namespace {

class LanBoardTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(1);
        kp::device::LanNetwork& net = kp::device::lanNetwork();
        net.broadcastAddress = "127.0.0.1";
        net.searchTargetPort = freeUdpPort();
        net.searchLocalPort = freeUdpPort();
        net.queryTargetPort = freeUdpPort();
        net.queryLocalPort = freeUdpPort();
        saved = g_stLanParam;
        g_stLanParam = LANPARAMINFO{};
        g_stLanParam.enableLan = 2;
        const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
        std::memcpy(g_stLanParam.mac, mac, 6);
    }
    void TearDown() override {
        DeviceFixture::TearDown();
        kp::device::lanNetwork() = kp::device::LanNetwork{};
        g_stLanParam = saved;
    }
    std::unique_ptr<FakeLanModule> module(std::vector<ModuleSetup> setups) {
        const kp::device::LanNetwork& net = kp::device::lanNetwork();
        return std::make_unique<FakeLanModule>(std::move(setups), net.searchTargetPort, net.queryTargetPort);
    }
    LANPARAMINFO saved{};
};

// A connected loopback pair whose client side is the reader's socket.
struct TcpPair {
    QTcpServer server;
    QTcpClientSocket client;
    std::unique_ptr<QTcpSocket> peer;
    bool open() {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        if (client.ConnectToServer("127.0.0.1", server.serverPort(), 2000) != 0)
            return false;
        if (!server.waitForNewConnection(2000))
            return false;
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }
    void send(const Bytes& b) {
        peer->write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
        peer->waitForBytesWritten(1000);
    }
};

} // namespace

TEST_F(LanBoardTest, TheModuleFoundBySearchServesThePenOverTcp) {
    ModuleSetup setup;
    setup.afterHandshake = concat({penFrame(0x11, 1200, 3400, 21000), penFrame(0x11, 1210, 3410, 21000),
                                  emFrame(0x52, {}, 0x00)});
    auto fake = module({setup});

    ASSERT_EQ(LANDEV_Scan(), 0);
    ASSERT_EQ(LAN_ModuleCount(), 1);
    EXPECT_STREQ(LAN_Module(0).IP, "127.0.0.1");
    ASSERT_TRUE(host.waitFor([](const std::vector<Event>& ev) {
        for (const Event& e : ev)
            if (e.kind == Event::Cursor && e.v[0] == kLanComNo)
                return true;
        return false;
    }));
    // The search and the port query as the modules expect them.
    const std::vector<Bytes> d = fake->datagrams();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0], (Bytes{0xFF, 0x04, 0x02, 0x05}));
    EXPECT_EQ(d[1], (Bytes{0x51, 0x09, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01, uint8_t(0x51 + 0x09 + 0x1A + 0x2B + 0x3C + 0x4D + 0x01)}));
    const CONNECTINFO rec = host.record(host.GetSeq(kLanComNo));
    EXPECT_EQ(rec.connectType, CONNECT_LAN);
    EXPECT_EQ(rec.boardType, 1);
    EXPECT_EQ(rec.firmwareType[1], 37);
    // The heartbeat frame is answered over the same connection.
    ASSERT_TRUE(logContains("send reply heart beat"));
    bool answered = false;
    for (int i = 0; i < 500 && !answered; ++i) {
        for (const Bytes& b : fake->tcpReceived())
            answered = answered || b == Bytes{0x7E, 0x04, 0x00, 0x7A, 0x52, 0xCE};
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(answered);
    host.stopAll();
    EXPECT_EQ(host.GetSeq(kLanComNo), -1);
}

TEST_F(LanBoardTest, AnswersThatMustNotCountAreDropped) {
    struct Case {
        const char* name;
        ModuleSetup setup;
        const char* log;
    };
    std::vector<Case> cases(4);
    cases[0].name = "claims a foreign address";
    cases[0].setup.claimed[0] = 10;
    cases[0].log = "names [10.0.0.1], dropped";
    cases[1].name = "wrong datagram size";
    cases[1].setup.answerSize = 95;
    cases[1].log = "datagram of 95 bytes";
    cases[2].name = "search checksum";
    cases[2].setup.badSearchSum = true;
    cases[2].log = "failed to get port";
    cases[3].name = "handshake checksum";
    cases[3].setup.badHandshakeSum = true;
    cases[3].log = "check data sum failed";
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = module({c.setup});
        EXPECT_EQ(LANDEV_Scan(), 1);
        EXPECT_TRUE(logContains(c.log));
        EXPECT_EQ(host.GetSeq(kLanComNo), -1);
    }
}

TEST_F(LanBoardTest, TwoModulesAreBothEnteredAndFoundByAddress) {
    ModuleSetup a, b;
    b.address = "127.0.0.2";
    b.claimed[3] = 2;
    b.mac[5] = 0x02;
    auto fake = module({a, b});
    g_stLanParam.enableLan = 1;
    std::snprintf(g_stLanParam.IP, sizeof g_stLanParam.IP, "127.0.0.2");
    LANPARAMINFO p = g_stLanParam;
    EXPECT_EQ(LanDeviceDetect_Start(&p, sizeof p), 0);
    EXPECT_EQ(LAN_ModuleCount(), 2);
    EXPECT_NE(LAN_Module(1).port, 0);
    EXPECT_EQ(g_stLanParam.port, LAN_Module(1).port);
    EXPECT_TRUE(logContains("connect to IP(127.0.0.2)"));
    p.enableLan = 2;
    p.mac[5] = 0x77;
    EXPECT_EQ(LAN_FindModule(&p), 1);
    p.enableLan = 0;
    EXPECT_EQ(LAN_FindModule(&p), -1);
    EXPECT_EQ(LanDeviceDetect_Start(&p, sizeof p), -1);
}

TEST_F(LanBoardTest, TheTcpRingCutsFramesAndRefusesOversizedOnes) {
    TcpPair tcp;
    ASSERT_TRUE(tcp.open());
    uint8_t out[13];
    const Bytes frame13{0x7E, 0x0B, 0x00, 0xFA, 0x10, 1, 2, 3, 4, 5, 6, 21, 0xCE};

    // One stray byte before a frame is dropped.
    const Bytes stray = concat({{0x00}, frame13});
    tcp.client.PrimeRing(0, stray.data(), int(stray.size()));
    EXPECT_EQ(tcp.client.ReadData(out, 13, 100), 13);
    EXPECT_EQ(Bytes(out, out + 13), frame13);

    // A frame across the ring's end comes whole; the next is read from 8.
    const Bytes two = concat({frame13, frame13});
    tcp.client.PrimeRing(4091, two.data(), int(two.size()));
    EXPECT_EQ(tcp.client.ReadData(out, 13, 100), 13);
    EXPECT_EQ(Bytes(out, out + 13), frame13);
    EXPECT_EQ(tcp.client.Start(), 8);

    // A length byte of 0x80 or more is no frame start: never more than the
    // buffer is delivered, and the reader goes on with the next frame.
    const Bytes big = concat({{0x7E, 0x90, 0x01, 0x02}, frame13});
    tcp.client.PrimeRing(100, big.data(), int(big.size()));
    EXPECT_EQ(tcp.client.ReadData(out, 13, 100), 13);
    EXPECT_EQ(Bytes(out, out + 13), frame13);
    EXPECT_TRUE(logContains("exceeds 13"));

    // An incomplete frame waits in the ring.
    const Bytes part{0x7E, 0x0B, 1, 2, 3, 4, 5};
    tcp.client.PrimeRing(0, part.data(), int(part.size()));
    EXPECT_EQ(tcp.client.ReadData(out, 13, 100), 0);
    EXPECT_EQ(tcp.client.Len(), 7);

    // Over the socket: the module's heartbeat chunk is not kept, a board's
    // 6-byte frame is.
    tcp.client.PrimeRing(0, nullptr, 0);
    tcp.send({0x7E, 0x04, 0x00, 0x00, 0x00, 0xCE});
    EXPECT_EQ(tcp.client.ReadData(out, 13, 200), 0);
    tcp.send({0x7E, 0x04, 0x00, 0xFA, 0x52, 0xCE});
    EXPECT_EQ(tcp.client.ReadData(out, 13, 500), 6);
    EXPECT_EQ(out[4], 0x52);

    tcp.client.DisconnectedByServer();
    EXPECT_EQ(tcp.client.ReadData(out, 13, 100), -1);
    EXPECT_EQ(tcp.client.SendData(frame13.data(), 13), 1);
}

TEST_F(LanBoardTest, TheUdpRingKeepsShortBlocksAndWrapsAround) {
    QUdpBroadcast udp;
    uint8_t out[255];
    EXPECT_EQ(udp.ReadData(out, 94, 10), -1); // empty: at once
    Bytes sixty(60, 0xAB);
    udp.StoreDatagram(sixty.data(), 60, QHostAddress::LocalHost);
    const int32_t before = clock.nowMs();
    EXPECT_EQ(udp.ReadData(out, 94, 10), -1);
    EXPECT_GE(kp::device::elapsedBetween(before, clock.nowMs()), 200);
    EXPECT_EQ(udp.Stored(), 60);

    udp.StopBroardcast();
    Bytes hundred(100, 1);
    for (int i = 0; i < 40; ++i) {
        udp.StoreDatagram(hundred.data(), 100, QHostAddress::LocalHost);
        ASSERT_EQ(udp.ReadData(out, 100, 10), 100);
    }
    EXPECT_EQ(udp.WritePos(), 4000);
    Bytes d(255);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = uint8_t(i);
    udp.StoreDatagram(d.data(), 255, QHostAddress::LocalHost);
    EXPECT_EQ(udp.WritePos(), 159);
    ASSERT_EQ(udp.ReadData(out, 255, 10), 255);
    EXPECT_EQ(Bytes(out, out + 255), d);
}

TEST_F(LanBoardTest, ThePenOfTheLanBoardReachesTheRealDispatcher) {
    pentest::Rig rig; // the pen layer with recording sinks and a board calibrated on a grid
    CONNECTINFO lan{};
    lan.comNo = kLanComNo;
    lan.boardType = 1;
    POINT grid[KP_CAL_POINTS];
    pentest::gridPoints(grid);
    rig.store.setFamilyPoints(rig.pub.pool().GetCalibrateSeq(lan), grid);
    kp::device::setBoardHost(&rig.pub);
    ModuleSetup setup;
    for (int i = 0; i < 10; ++i)
        setup.afterHandshake = concat({setup.afterHandshake, penFrame(0x11, 20000 + 30 * i, 20000, 21000)});
    auto fake = module({setup});

    ASSERT_EQ(LANDEV_Scan(), 0);
    const int seq = rig.pub.GetSeq(kLanComNo);
    ASSERT_GE(seq, 0);
    EXPECT_EQ(rig.pub.SlotConnectInfo(seq)->connectType, CONNECT_LAN);
    for (int i = 0; i < 3000 && rig.rec.count("Down") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(rig.rec.count("Down"), 1);
    EXPECT_EQ(rig.rec.count("BoardConnected 101"), 1);

    CONNECTINFO* slot = rig.pub.SlotConnectInfo(seq);
    const VOS_THREADID id = VOS_THREADID(std::atomic_ref<uint64_t>(slot->hThread).load());
    kp::device::setRunState(slot, 1); // as the pool does when it closes every connection
    EXPECT_EQ(VOS_JoinThread(id, 5000), 0);
    EXPECT_EQ(rig.pub.GetSeq(kLanComNo), -1);
    kp::device::setBoardHost(&host);
}
