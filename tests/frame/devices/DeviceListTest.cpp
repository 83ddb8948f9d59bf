// The device list: which device becomes current, what the list forwards, the
// base pen routing and the tablet's pressure floor.
#include "DeviceTestKit.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "frame/devices/KpTabletDevice.h"

#include <QRegularExpression>

#include <clocale>

using namespace devtest;

namespace {

// A device that records the commands it is sent.
class RecordingDevice final : public CKpDevice {
public:
    RecordingDevice(int type, bool opens, QStringList* log) : CKpDevice(nullptr, nullptr), m_type(type), m_opens(opens), m_log(log) {}
    ~RecordingDevice() override { *m_log << QStringLiteral("delete %1").arg(m_type); }
    bool Open() override { return m_opens; }
    int GetType() const override { return m_type; }
    void SendCommand(int code, intptr_t value) override { *m_log << QStringLiteral("%1 got %2=%3").arg(m_type).arg(code).arg(value); }

private:
    int m_type;
    bool m_opens;
    QStringList* m_log;
};

class DeviceListTest : public DeviceTest {};

} // namespace

TEST_F(DeviceListTest, BaseRoutingSendsOneDownPerContactInTheCLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // decimal comma where installed
    auto sink = RecordingSink::create();
    CKpDeviceMouse dev(&frame, client);
    dev.PenUp(0, 1, 1, 5, 0.5f, sink.get()); // an up without a down routes nothing
    dev.PenMove(0, 2, 2, 6, 0.5f, sink.get()); // hover routes nothing
    dev.PenDown(3, 10.5f, 20.25f, 100, 0.75f, sink.get());
    dev.PenDown(3, 11, 21, 101, 0.75f, sink.get()); // a second down routes nothing
    dev.PenMove(3, 12, 22, 102, 0.5f, sink.get());
    dev.PenUp(3, 13, 23, 103, 0.0f, sink.get());
    dev.PenUp(3, 13, 23, 104, 0.0f, sink.get());
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(sink->routed, (QStringList{"513:3;10.500000;20.250000;100;0.750000;0;",
                                         "1330:3;12.000000;22.000000;102;0.500000;0;",
                                         "514:3;13.000000;23.000000;103;0.000000;0;"}));
}

TEST_F(DeviceListTest, WithoutServiceBoardOrTabletTheMouseDeviceIsCurrent) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
    KpTabletCtrl::setAssumeTablet(false);
    auto main = RecordingSink::create() /* the main-frame object */;
    CKpDevices list(static_cast<IKpMessageMgr*>(main.get()), &frame);
    ASSERT_TRUE(list.messageMgr());
    EXPECT_FALSE(list.OpenDevices(client));
    ASSERT_TRUE(list.currentDevice());
    EXPECT_EQ(list.currentDevice()->GetType(), kpDeviceMouse);
    EXPECT_EQ(list.GetName(), QStringLiteral("Device"));
    EXPECT_EQ(list.GetSolutionId(), -1);
    EXPECT_FALSE(list.IsPenSwitchAvailable());
    EXPECT_EQ(list.GetTabletDevice(), nullptr);
    // Board messages reach the mouse device, which ignores them.
    EXPECT_EQ(list.OnDeviceMessage(kKpMsgBoardPen, (1 * 3 + 1) << 16, 5), 0);
    EXPECT_TRUE(main->routed.isEmpty());
    KpPureHIDDevice::setBoardQuery(nullptr);
}

TEST_F(DeviceListTest, WithTheServiceTheClientIsCurrentWithoutAMouseDevice) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {0, 1}; return 0; });
    FakeService service;
    service.answers[229] = 1;
    auto main = RecordingSink::create() /* the main-frame object */;
    CKpDevices list(static_cast<IKpMessageMgr*>(main.get()), &frame);
    EXPECT_TRUE(list.OpenDevices(client));
    ASSERT_EQ(list.devices().size(), 1u);
    EXPECT_EQ(list.currentDevice()->GetType(), kpDeviceUnified);
    EXPECT_EQ(list.GetName(), QStringLiteral("UnifiedDevice"));
    EXPECT_EQ(list.GetTabletDevice(), nullptr);
    // The pure HID device asked first and declined; the client registered again.
    EXPECT_EQ(service.codes().mid(0, 5), (QStringList{"100", "100", "103", "100", "245"}));
    // A pen point through the frame's handler reaches the main frame's routing.
    list.OnDeviceMessage(kKpMsgBoardPen, WPARAM(((1 * 3 + 1) << 16) + 300), 400);
    ASSERT_EQ(main->routed.size(), 1);
    EXPECT_TRUE(main->routed[0].startsWith("1326:0;300;400;"));
    KpPureHIDDevice::setBoardQuery(nullptr);
}

// A board connected after the application started: the service answers the
// registration with 0 (no board), the mouse device stands in and the list
// watches; once the service posts its board event 10 (a board connected),
// the client takes the mouse device's place and the board's pens reach the
// routing without a new start.
TEST_F(DeviceListTest, ABoardConnectedLaterMakesTheClientCurrent) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
    KpTabletCtrl::setAssumeTablet(false);
    FakeService service;
    service.answers[100] = 0;
    auto main = RecordingSink::create();
    CKpDevices list(static_cast<IKpMessageMgr*>(main.get()), &frame);
    EXPECT_FALSE(list.OpenDevices(client));
    ASSERT_EQ(list.currentDevice()->GetType(), kpDeviceMouse);
    EXPECT_TRUE(list.watchingForService());
    const QString w = QString::number(reinterpret_cast<intptr_t>(client));

    // The first look registers with the service window it has not seen yet;
    // later looks ask the service nothing.
    service.requests.clear();
    EXPECT_FALSE(list.LookForBoardService());
    EXPECT_FALSE(list.LookForBoardService());
    EXPECT_EQ(service.requests, (QStringList{"100 " + w}));
    list.OnDeviceMessage(kKpMsgBoardPen, WPARAM(((1 * 3 + 1) << 16) + 300), 400);
    EXPECT_TRUE(main->routed.isEmpty()) << "the mouse device routed a board pen";

    // The board connects: event 10 with 0 (a board gone) changes nothing, with 1 the client opens.
    service.answers[100] = 1;
    list.OnDeviceMessage(kKpMsgBoardEvent, 10, 0);
    EXPECT_EQ(list.currentDevice()->GetType(), kpDeviceMouse);
    service.requests.clear();
    list.OnDeviceMessage(kKpMsgBoardEvent, 10, 1);
    ASSERT_EQ(list.devices().size(), 1u) << "the mouse device was kept beside the client";
    EXPECT_EQ(list.currentDevice()->GetType(), kpDeviceUnified);
    EXPECT_FALSE(list.watchingForService());
    EXPECT_EQ(service.codes().mid(0, 4), (QStringList{"100", "103", "100", "245"}));
    list.OnDeviceMessage(kKpMsgBoardPen, WPARAM(((1 * 3 + 1) << 16) + 300), 400);
    ASSERT_EQ(main->routed.size(), 1);
    EXPECT_TRUE(main->routed[0].startsWith("1326:0;300;400;"));
    KpPureHIDDevice::setBoardQuery(nullptr);
}

// The service started after the application: no window at first; the watch
// (on the event loop) finds the window and registers with it, and when the
// service answers that it serves a board the client is current at once.
TEST_F(DeviceListTest, AServiceStartedLaterIsRegisteredWithByTheWatch) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
    KpTabletCtrl::setAssumeTablet(false);
    auto main = RecordingSink::create();
    CKpDevices list(static_cast<IKpMessageMgr*>(main.get()), &frame);
    EXPECT_FALSE(list.OpenDevices(client));
    EXPECT_FALSE(list.LookForBoardService());
    {
        FakeService service; // no board yet
        service.answers[100] = 0;
        ASSERT_TRUE(spinUntil([&] { return service.codes().contains("100"); }, 5000)) << "the watch never registered";
        EXPECT_EQ(list.currentDevice()->GetType(), kpDeviceMouse);
        EXPECT_TRUE(list.watchingForService());
    }
    // Started again, with a board: registered with and served.
    FakeService again;
    ASSERT_TRUE(spinUntil([&] { return list.currentDevice()->GetType() == kpDeviceUnified; }, 5000))
        << again.requests.join(", ").toStdString();
    EXPECT_EQ(again.codes().mid(0, 4), (QStringList{"100", "100", "103", "100"}));
    EXPECT_FALSE(list.watchingForService());
    KpPureHIDDevice::setBoardQuery(nullptr);
}

// Two applications register with one service: the service keeps the window
// registered last and posts its board event there; that frame takes the
// board, and the other does not take the registration back by itself.
TEST_F(DeviceListTest, OfTwoFramesRegisteringWithOneServiceTheLastGetsTheBoard) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {}; return 0; });
    KpTabletCtrl::setAssumeTablet(false);
    FakeService service;
    service.answers[100] = 0;
    HWND second = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Frame 2"),
                                               [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    const QString w2 = QString::number(reinterpret_cast<intptr_t>(second));
    CKpDevices one(nullptr, &frame), two(nullptr, &frame);
    one.OpenDevices(client);
    two.OpenDevices(second);
    for (int i = 0; i < 3; ++i) {
        one.LookForBoardService();
        two.LookForBoardService();
    }
    // Each start registers three times (the pure HID device, the client's
    // first request and its Open), each list's first look once: no more.
    QStringList registrations = service.requests.filter(QRegularExpression("^100 "));
    EXPECT_EQ(registrations.size(), 8);
    EXPECT_EQ(registrations.last(), "100 " + w2);
    // A board connects: the event goes to the window registered last.
    service.answers[100] = 1;
    two.OnDeviceMessage(kKpMsgBoardEvent, 10, 1);
    EXPECT_EQ(two.currentDevice()->GetType(), kpDeviceUnified);
    EXPECT_EQ(one.currentDevice()->GetType(), kpDeviceMouse);
    service.requests.clear();
    one.LookForBoardService();
    EXPECT_TRUE(service.requests.isEmpty()) << service.requests.join(", ").toStdString();
    kp::win::DestroyWindow(second);
    KpPureHIDDevice::setBoardQuery(nullptr);
}

TEST_F(DeviceListTest, TheFirstCreatedDeviceEndsTheSearchAndCommandsReachEveryDevice) {
    struct Case {
        std::vector<std::pair<int, bool>> makes; // type -> opens
        bool found;
        int current;
        size_t count;
    } cases[] = {
        {{{512, false}, {256, false}, {4, true}}, true, 4, 1},   // tablet, no mouse device
        {{{512, false}, {256, true}, {4, true}}, true, 256, 1},  // the client; the tablet is not tried
        {{{512, false}, {256, false}, {4, false}}, false, 0, 1}, // nothing: mouse
        {{{512, true}}, true, 512, 1},
    };
    for (const Case& c : cases) {
        QStringList log;
        CKpDevices list(nullptr, &frame);
        list.setDeviceMaker([&](int type, HWND) -> std::unique_ptr<CKpDevice> {
            for (const auto& [t, opens] : c.makes)
                if (t == type) return std::make_unique<RecordingDevice>(type, opens, &log);
            if (type == 0) return std::make_unique<RecordingDevice>(0, true, &log);
            return nullptr;
        });
        EXPECT_EQ(list.OpenDevices(client), c.found);
        ASSERT_TRUE(list.currentDevice());
        EXPECT_EQ(list.currentDevice()->GetType(), c.current);
        EXPECT_EQ(list.devices().size(), c.count);
        log.clear();
        list.SendCommand(249, 1);
        EXPECT_EQ(log, QStringList{QStringLiteral("%1 got 249=1").arg(c.current)});
        EXPECT_EQ(list.GetTabletDevice() != nullptr, c.current == 4);
        list.ClearDevices();
        EXPECT_EQ(list.currentDevice(), nullptr);
        EXPECT_EQ(log.last(), QStringLiteral("delete %1").arg(c.current));
    }
}

TEST_F(DeviceListTest, TheProximityMessageSwitchesTheTabletsPressureFloor) {
    KpTabletCtrl::setAssumeTablet(true);
    CKpDevices list(nullptr, &frame);
    list.setDeviceMaker([&](int type, HWND h) -> std::unique_ptr<CKpDevice> {
        if (type == kpDeviceTablet) return std::make_unique<Kp180Device>(&frame, h);
        return nullptr;
    });
    ASSERT_TRUE(list.OpenDevices(client));
    CKpDevice* tablet = list.GetTabletDevice();
    ASSERT_TRUE(tablet);
    auto sink = RecordingSink::create();
    const struct {
        LPARAM lParam;
        const char* pressure;
    } cases[] = {{0x00010000, "0.005000"}, {0x00000001, "0.010000"}, {0, "0.005000"}, {0x00020003, "0.010000"}};
    for (const auto& c : cases) {
        list.OnDeviceMessage(kKpMsgTabletProximity, 0, c.lParam);
        sink->routed.clear();
        tablet->PenDown(0, 1, 1, 7, 0.005f, sink.get());
        tablet->PenUp(0, 1, 1, 8, 0.005f, sink.get());
        ASSERT_FALSE(sink->routed.isEmpty());
        EXPECT_EQ(sink->routed[0].section(u';', 4, 4), QLatin1String(c.pressure)) << c.lParam;
    }
    KpTabletCtrl::setAssumeTablet(false);
}
