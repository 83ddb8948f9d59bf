// What the board diagnostics' pages share besides their texts: the log line
// on the service window's channel and the desktop size their full-screen
// windows take (the main screen the service measured, 1280 x 800 before it
// has measured one).
#pragma once

#include "service/pen/ServiceLog.h"
#include "service/shell/ServerConfig.h"

#include <QSize>

namespace diagnostics {

template <class... V>
void GuiLog(const char* tag, int level, const char* fmt, V... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

inline QSize DesktopSize() {
    if (g_nMainScreenX > 0 && g_nMainScreenY > 0) return {g_nMainScreenX, g_nMainScreenY};
    return {1280, 800};
}

} // namespace diagnostics
