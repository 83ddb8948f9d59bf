// Extra serial device nodes (SCANSET/extraports): serial boards on nodes
// outside the USB-bridge pattern, such as a Bluetooth serial board on
// /dev/rfcomm0, or a simulated board on a pseudo-terminal. The serial port
// scan probes them after the bridge ports, exactly like those.
//
// Each node keeps the COM number of its place in the setting, COM 81 for the
// first to COM 88 for the eighth (connection numbers 82 to 89), so its board
// keeps its connection number and its saved last connection like a bridge
// port does.
#pragma once

#include <string>
#include <vector>

namespace kp::device {

constexpr int kExtraPortFirstCom = 81;
constexpr int kExtraPortMax = 8;

// Splits the setting's text into node paths: separated by commas,
// semicolons or white space; empty parts are dropped.
std::vector<std::string> parseExtraPortList(const std::string& text);

// Installs the node list: paths that are not absolute, are longer than 255
// characters, repeat an earlier path or come after the eighth are skipped with
// a log line. Answers the number of nodes kept.
int setExtraSerialPorts(const std::vector<std::string>& paths);
std::vector<std::string> extraSerialPorts();
// The paths of the last list that came after the eighth kept node.
std::vector<std::string> extraSerialPortsLeftOut();

// The node of extra COM number `com` into name (256 characters); false when
// the number belongs to no extra node.
bool extraPortName(int com, char* name);
// The extra COM number of a node path, 0 when it is none.
int extraPortNumber(const char* path);

// True when the node exists and is a terminal; otherwise logs why it is
// skipped and answers false.
bool extraPortUsable(const std::string& path);

} // namespace kp::device
