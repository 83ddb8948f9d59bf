// The pure HID device: declines while the board service serves the board,
// opens for a board on the HID layer, and does not open when the board has
// gone.
#include "DeviceTestKit.h"

#include "frame/devices/KpPureHIDDevice.h"
#include "platform/hid/KpFakeHid.h"
#include "platform/hid/KpHid.h"

using namespace devtest;

namespace {

class PureHIDDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        kp::hid::setHidBackend(&hid);
    }
    void TearDown() override {
        kp::hid::setHidBackend(nullptr);
        KpPureHIDDevice::setBoardQuery(nullptr);
        DeviceTest::TearDown();
    }
    void addBoard(const std::string& path, uint16_t vendor) {
        hid.addDevice(path);
        hid.setAttributes(path, {vendor, 0x0117, 1});
    }
    kp::hid::FakeHidBackend hid;
};

} // namespace

TEST_F(PureHIDDeviceTest, OpensForABoardOnTheHidLayerOnly) {
    const std::string board = kp::hid::interfacePath(0x4623, 0x0117, 1, "/dev/hidraw7");
    const std::string mouse = kp::hid::interfacePath(0x046d, 0xc077, 0, "/dev/hidraw1");
    addBoard(mouse, 0x046d);
    {
        KpPureHIDDevice dev(&frame, client);
        EXPECT_FALSE(dev.Open()); // a mouse is no board
    }
    addBoard(board, 0x4623);
    KpPureHIDDevice dev(&frame, client);
    EXPECT_TRUE(dev.Open());
    EXPECT_EQ(dev.GetName(), QStringLiteral("PureHIDDevice"));
    EXPECT_TRUE(modules().calls.isEmpty()); // the pens stay shared
    EXPECT_EQ(hid.openHandles(board), 0);   // the probe closed what it opened
    // The board unplugged: a new device does not open, nothing crashes.
    hid.removeDevice(board);
    KpPureHIDDevice gone(&frame, client);
    EXPECT_FALSE(gone.Open());
    // A board that refuses to open counts as gone.
    addBoard(board, 0x4623);
    hid.setOpenLimit(board, 0);
    KpPureHIDDevice refused(&frame, client);
    EXPECT_FALSE(refused.Open());
}

TEST_F(PureHIDDeviceTest, TheBoardsAnswersDecide) {
    const struct {
        int result;
        KpBoardInfo info;
        bool opens;
        QStringList calls;
    } cases[] = {
        {0, {0, 1}, true, {}},
        {0, {1, 1}, true, {"PensSame 0"}},
        {0, {1, 0}, false, {}},
        {0, {0, 0}, false, {}},
        {-1, {0, 1}, false, {}},
    };
    for (const auto& c : cases) {
        KpPureHIDDevice::setBoardQuery([&](KpBoardInfo* i) {
            *i = c.info;
            return c.result;
        });
        modules().calls.clear();
        KpPureHIDDevice dev(&frame, client);
        EXPECT_EQ(dev.Open(), c.opens);
        EXPECT_EQ(modules().calls, c.calls);
    }
    // No canvas window: no device.
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {0, 1}; return 0; });
    frame.presentation->canvas = 0;
    KpPureHIDDevice dev(&frame, client);
    EXPECT_FALSE(dev.Open());
}

TEST_F(PureHIDDeviceTest, DeclinesWhileTheServiceRegistersTheFrame) {
    KpPureHIDDevice::setBoardQuery([](KpBoardInfo* i) { *i = {0, 1}; return 0; });
    FakeService service;
    {
        KpPureHIDDevice dev(&frame, client);
        EXPECT_FALSE(dev.Open());
        EXPECT_EQ(service.requests, QStringList{"100 " + QString::number(reinterpret_cast<intptr_t>(client))});
    }
    service.answers[100] = 0; // a refusal counts as no service
    KpPureHIDDevice dev(&frame, client);
    EXPECT_TRUE(dev.Open());
}
