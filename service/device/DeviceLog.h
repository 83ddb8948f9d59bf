// Logging of the board device layer: every function logs on the device channel
// of the service log under its own name (class name, two colons and operation
// for class members). Levels: 3 errors, 5 and 6 progress, 7 byte dumps.
#pragma once

namespace kp::device {

// The service log's device channel (debug_com.txt).
constexpr int kDeviceLogChannel = 2;

// True when a line of this level would be written; callers test it before
// building expensive texts such as byte dumps.
bool deviceLogEnabled(int level);

void deviceLog(const char* tag, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace kp::device

// Logs under the enclosing free function's name.
#define KP_DEVLOG(level, ...) ::kp::device::deviceLog(__func__, (level), __VA_ARGS__)
// Logs under an explicit name ("COMDevice::ReadCom").
#define KP_DEVLOG_AS(tag, level, ...) ::kp::device::deviceLog((tag), (level), __VA_ARGS__)
