// Board input end to end, in one process: the board service (started as its
// main starts it, with a temporary data root) finds a simulated serial EM
// board on a pseudo-terminal; the frame's device list opens the
// board-service client over the window-message layer, and a stroke drawn on
// the board arrives at the routing as pen down, moves and up with screen
// coordinates, in order.
#include "DeviceTestKit.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "service/device/BoardSims.h"
#include "service/pen/PenTestSupport.h"
#include "service/shell/ShellFixture.h"

#include "service/device/DeviceScan.h"
#include "service/shell/ServiceStart.h"

#include <thread>

using namespace kp::win;

namespace {

class ServiceStrokeTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        devtest::ensureApp();
        shutdownMessageBus();
        setScreenInfo(&screens);
        ServerConfig = SERVERCONFIGINFO{};
        g_nTotalConnectNum = 1;
        g_stScanSet = SCANSETINFO{};
        g_stScanSet.scantype = 4; // serial ports only
        g_stLastConnection = CONNECTIONCFG{};
        POINT p[KP_CAL_POINTS];
        pentest::gridPoints(p);
        for (int n = 0; n < 6; ++n) calibrations.setFamilyPoints(n, p);
        DeviceScan_SetPassInterval(50);
        KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
    }
    void TearDown() override {
        KpPureHIDDevice::setBoardQuery(nullptr);
        DeviceScan_SetPassInterval(0);
        kp::device::setSerialPortLister(nullptr);
        setScreenInfo(nullptr);
        shutdownMessageBus();
        ShellTest::TearDown();
    }

    FixedScreenInfo screens{{{QRect(0, 0, 1920, 1080), true}}};
    PubConfigCalibrations calibrations;
};

struct Point {
    int msg, pen, x, y;
};

std::vector<Point> parse(const QStringList& routed) {
    std::vector<Point> out;
    for (const QString& r : routed) {
        const QStringList f = r.split(QRegularExpression("[:;]"));
        out.push_back({f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt()});
    }
    return out;
}

} // namespace

TEST_F(ServiceStrokeTest, ABoardStrokeArrivesAsPenTextsInOrder) {
    devtest::Pty pty;
    ASSERT_TRUE(pty.ok());
    devtest::SimulatedEMBoard board(pty, {});
    board.start();
    const std::string node = pty.path();
    kp::device::setSerialPortLister([&] { return std::vector<kp::device::SerialPortEntry>{{7, node, "cp210x"}}; });

    kp::input::RecordingBackend input;
    CServiceStart service({&input, 0});
    ASSERT_EQ(service.Start(), 0);
    ASSERT_TRUE(devtest::spinUntil([&] { return service.pub().GetSeq(8) >= 0; }, 10000)) << "the scan found no board";
    CONNECTINFO* slot = service.pub().SlotConnectInfo(service.pub().GetSeq(8));
    ASSERT_TRUE(devtest::spinUntil([&] { return kp::device::runState(slot) == 2; }, 10000));

    // The frame window hands the service's messages to the device list.
    devtest::TestFrame frame;
    auto routing = devtest::RecordingSink::create(); // the main frame's routing
    CKpDevices devices(static_cast<IKpMessageMgr*>(routing.get()), &frame);
    HWND frameWindow = CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame"),
                                           [&](HWND, UINT m, WPARAM w, LPARAM l) { return devices.OnDeviceMessage(m, w, l); });
    ASSERT_TRUE(frameWindow);
    ASSERT_TRUE(devices.OpenDevices(frameWindow));
    ASSERT_EQ(devices.currentDevice()->GetType(), kpDeviceUnified);
    EXPECT_EQ(devices.devices().size(), 1u);

    // A stroke from left to right at mid height, then the pen leaves.
    for (int i = 0; i <= 20; ++i) {
        board.send(devtest::penFrame(0x11, 16384 + 1000 * i, 32768, 21000));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ASSERT_TRUE(devtest::spinUntil([&] { return routing->routed.filter(QRegularExpression("^1329:")).size() > 0; }, 8000))
        << "no pen-up reached the routing: " << routing->routed.join(' ').toStdString();

    // The service first selects the pen (event 12, four times) before the stroke.
    const QStringList pen = routing->routed.filter(QRegularExpression("^132[689]:"));
    const std::vector<Point> pts = parse(pen);
    for (const QString& r : routing->routed.filter(QRegularExpression("^1424:")))
        EXPECT_TRUE(r.startsWith("1424:0;")) << r.toStdString();
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts.front().msg, 1326);
    EXPECT_EQ(pts.back().msg, 1329);
    int lastX = -1;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& p = pts[i];
        if (i > 0 && i + 1 < pts.size()) EXPECT_EQ(p.msg, 1328) << i;
        EXPECT_EQ(p.pen, pts.front().pen);
        EXPECT_NEAR(p.y, 540, 20) << i;           // board y 32768 of 65536 on a 1080-pixel screen
        EXPECT_GE(p.x, lastX) << i;               // moving right only
        EXPECT_GE(p.x, 480 - 20);
        EXPECT_LE(p.x, 1066 + 20);
        lastX = p.x;
    }
    EXPECT_GT(lastX, 900) << "the stroke's end did not arrive";
    EXPECT_GE(pts.size(), 10u);

    devices.ClearDevices();
    service.Stop();
    DestroyWindow(frameWindow);
    board.stop();
}
