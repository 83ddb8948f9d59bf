// The catalogue of present serial ports, read through libudev: every tty
// device on a USB serial bridge with its device node, its kernel driver and a
// friendly name in the form the port filter reads, "<model> (COM<n>)". The
// friendly name is made from the bridge's driver (cp210x: "Silicon Labs CP210x
// USB to UART Bridge", pl2303: "Prolific USB-to-Serial Comm Port", ch341:
// "USB-SERIAL CH341", ftdi_sio: "USB Serial Port"), or the device's model
// text for other drivers, and the COM number of the node (COM.h).
#pragma once

#include <string>
#include <vector>

namespace kp::device {

struct SerialPortEntry;

// The friendly name of a port (empty for a node without a COM number).
std::string friendlyPortName(const std::string& driver, const std::string& model, int com);

// The port filter: the COM number when the friendly name contains "COM" and
// one of "CP210", "Proli", "CH341" (or "USB Serial Port" with manufacture
// 10), all case-sensitive; the digits after the first "COM" up to the first
// ")" form the number. 0 when the name is no board port's; -1 when it is, but
// carries no number.
int friendlyNamePort(const std::string& friendly, int manufacture);

// The present USB serial ports through libudev, sorted by COM number.
std::vector<SerialPortEntry> udevSerialPorts();

} // namespace kp::device
