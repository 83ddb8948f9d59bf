// Device discovery: one scan thread, DeviceScan, started through the
// service's thread table, probes the transports once at start and then every
// 8000 ms while fewer boards are connected than the configuration allows: the
// board connected last (pre-connect), the one configured serial port, every
// serial port of a known USB-to-serial bridge and the extra serial device
// nodes of the setting (ExtraPorts.h), the four serial device nodes and the
// HID boards (HIDScan.h). Each probe is a family's scan; a probe that
// succeeds registers the board and starts its reader thread.
//
// Serial ports on Linux: the device nodes /dev/ttyUSB<k> and /dev/ttyACM<k>
// with their COM numbers (COM.h), listed by the libudev catalogue with a
// friendly name (PortCatalogue.h); a port counts as a board's port when its
// friendly name names a known bridge: CP210x, Prolific, CH341 (and the
// "USB Serial Port" of ftdi_sio when COMMON/manufacture is 10).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kp::device {

// One present serial port: COM number, device node, kernel driver name and
// friendly name ("<model> (COM<n>)"; made from the driver when empty).
struct SerialPortEntry {
    int com = 0;
    std::string node;
    std::string driver;
    std::string friendly;
};

// The present serial ports (real: the libudev catalogue, PortCatalogue.h). Tests install
// their own list; an empty function restores the real one.
using SerialPortLister = std::function<std::vector<SerialPortEntry>()>;
void setSerialPortLister(SerialPortLister lister);
std::vector<SerialPortEntry> listSerialPorts();

// True when a port of this driver is probed for boards.
bool isBoardBridgeDriver(const std::string& driver, int manufacture);

// The last connection record (CONNECTION/boardType, conntype, port, baud;
// -1 when absent): read by the pre-connect, overwritten by every successful
// scan. The shell fills it at start and writes it back at quit.
struct LastConnection {
    int boardType = -1, connType = -1, port = -1, baud = -1;
};
LastConnection lastConnection();
void setLastConnection(const LastConnection& record);

// Scan switches (SCANSET and COMMON keys) the discovery reads on every pass.
struct ScanSettings {
    int scanType = 7;    // SCANSET/scantype: 4 serial, 2 USB, 1 HID
    int com12 = 0;       // SCANSET/com12
    int specialCom = 0;  // SCANSET/specialcom
    int portable = 0;    // COMMON/portable
};
ScanSettings& scanSettings();

} // namespace kp::device

// Sets the valid serial port list to -1 (and the HID device table, which has
// no entries on this build, to unused).
void InitDeviceLists();
// Rebuilds the valid serial port list (at most 8 ports); the number found.
int COM_GetValidWBCom();
// The device node of list entry `index` into name (256 characters) and its
// COM number; an empty name when the number is below 1; -1 for a negative
// index, an index past the list or a missing buffer.
int COM_GetValidComName(int index, char* name);

void DevicePreConnScan();
// 0 after a probe or when its board is connected; 1 when no port is
// configured; -1 when a stop was requested or the pool is full.
int SpecialCOMDEV_Scan();
// 0 after the pass; -1 when a stop was requested or the pool is full.
int COMDEV_Scan();
int COM12DEV_Scan();
// The IR USB board (index 0): 0 after the probe or when it is connected; -1
// when a stop was requested or the pool is full.
int USBDEV_Scan();

// 1 when the scan thread was started, 0 when a scan runs (or stops) already
// or the thread cannot be created.
int DeviceScan_Start();
// Asks the scan thread to stop and waits for it (at most 8000 ms); 0.
int DeviceScan_Stop();
// One pass of the scan thread: the steps in their order, each skipped by its
// switch, the pass ending before a step when the pool holds the allowed
// number of boards; the number of steps run.
int DeviceScan_RunPass();
// Time between two passes (8000 ms; tests shorten it, 0 restores it).
void DeviceScan_SetPassInterval(int ms);
// True while a stop of the scan thread is requested.
bool DeviceScan_StopRequested();
// The scan state: 0 stopped, 1 running, 2 stop requested.
int DeviceScan_State();
// Number of scan passes begun since the process started.
int DeviceScan_Passes();
// Closes every pooled connection and waits for the readers to end.
void Threads_Stop();
