/*
 * Drops lines above the configured debug level and formats the rest into a fixed buffer for the
 * service log.
 */
#include "service/device/DeviceLog.h"

#include "service/pen/ServiceLog.h"

#include <cstdarg>
#include <cstdio>

namespace kp::device {

bool deviceLogEnabled(int level) {
    // With 5 configured, levels 3 and 5 pass and 6 is dropped; 0 or less silences every level.
    const int configured = g_nDebugLevel.load(std::memory_order_relaxed);
    return configured > 0 && level <= configured;
}

void deviceLog(const char* tag, int level, const char* format, ...) {
    if (!tag || !format || !deviceLogEnabled(level))
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes in as an argument, so a percent sign in it is not read as a format
    // again.
    WriteDebugLog(kDeviceLogChannel, tag, level, "%s", text);
}

} // namespace kp::device
