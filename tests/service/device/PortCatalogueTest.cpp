// The serial port catalogue: the friendly names made for the bridges' drivers
// and the filter that reads a board port's COM number from a friendly name,
// and the real libudev catalogue of this machine.
#include "DeviceTestSupport.h"

#include "service/device/COM.h"
#include "service/device/DeviceScan.h"
#include "service/device/PortCatalogue.h"

using kp::device::friendlyNamePort;
using kp::device::friendlyPortName;

TEST(PortCatalogue, TheFilterReadsTheNumberOfBoardPortsOnly) {
    const struct {
        const char* name;
        int manufacture;
        int port;
    } rows[] = {
        {"Prolific USB-to-Serial Comm Port (COM4)", 1, 4},   // "Comm" does not match: COM4 does
        {"Silicon Labs CP210x USB to UART Bridge (COM12)", 1, 12},
        {"USB-SERIAL CH341 (COM3)", 1, 3},
        {"USB-SERIAL CH340 (COM3)", 1, 0},                   // no known bridge word
        {"prolific usb-to-serial (COM4)", 1, 0},             // case-sensitive
        {"USB Serial Port (COM7)", 1, 0},
        {"USB Serial Port (COM7)", 10, 7},
        {"CP210x bridge without a port", 1, 0},              // no "COM" at all
        {"CP210x (COM)", 1, -1},                             // a board port without a number
        {"CP210x (COMx)", 1, -1},
        {"CP210x (COM1x2) (COM9)", 1, 12},                   // digits up to the first ")"
        {"CP210x (COM99999999999)", 1, -1},                  // no port has such a number
        {"", 1, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(friendlyNamePort(r.name, r.manufacture), r.port) << r.name << " / " << r.manufacture;
}

TEST(PortCatalogue, DriverNamesBecomeFriendlyNamesThatTheFilterReadsBack) {
    const struct {
        const char* driver;
        int manufacture;
        bool board;
    } rows[] = {
        {"cp210x", 1, true}, {"pl2303", 1, true}, {"ch341", 1, true}, {"ch341-uart", 1, true},
        {"ftdi_sio", 1, false}, {"ftdi_sio", 10, true}, {"cdc_acm", 1, false}, {"", 1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.driver);
        const std::string name = friendlyPortName(r.driver, "", 5);
        EXPECT_EQ(friendlyNamePort(name, r.manufacture), r.board ? 5 : 0) << name;
        EXPECT_EQ(kp::device::isBoardBridgeDriver(r.driver, r.manufacture), r.board);
    }
    EXPECT_EQ(friendlyPortName("cp210x", "", 0), "") << "a node without a COM number";
    EXPECT_EQ(friendlyPortName("cdc_acm", "Some Modem", 41), "Some Modem (COM41)");
}

TEST(PortCatalogue, ThePortListTakesTheNumberOfTheFriendlyName) {
    kp::device::deviceConfig() = kp::device::DeviceConfig{};
    kp::device::setSerialPortLister([] {
        return std::vector<kp::device::SerialPortEntry>{
            {1, "/dev/ttyUSB0", "pl2303", "Prolific USB-to-Serial Comm Port (COM4)"},
            {2, "/dev/ttyUSB1", "cp210x", "CP210x (COM)"},
            {3, "/dev/ttyUSB2", "cp210x", ""},
        };
    });
    EXPECT_EQ(COM_GetValidWBCom(), 2);
    char name[256] = {};
    EXPECT_EQ(COM_GetValidComName(0, name), 4);
    EXPECT_STREQ(name, "/dev/ttyUSB0");
    EXPECT_EQ(COM_GetValidComName(1, name), 3);
    EXPECT_STREQ(name, "/dev/ttyUSB2");
    kp::device::setSerialPortLister(nullptr);
    InitDeviceLists();
}

TEST(PortCatalogue, TheMachinesCatalogueListsOnlyNodesWithTheirOwnNumbers) {
    for (const kp::device::SerialPortEntry& p : kp::device::udevSerialPorts()) {
        SCOPED_TRACE(p.node);
        EXPECT_EQ(COM_NumberForDeviceNode(p.node.c_str()), p.com);
        const int port = friendlyNamePort(p.friendly, 10);
        EXPECT_TRUE(port == p.com || port == 0) << p.friendly;
    }
}
