// What the wireless receiver tools ask of the receiver and the service; the
// real one goes to TevWireless and the packet-loss test, tests script it.
// The node exchanges block (a refresh up to 9 s, a bind or unbind up to
// 3.5 s): the node dialog calls them on its worker thread only.
#pragma once

#include "service/diagnostics/DiagnosticPages.h"
#include "service/device/TevWireless.h"
#include "service/pen/ServiceLog.h"

#include <functional>

struct WirelessDevice {
    // Node exchanges (worker thread).
    std::function<void(int which)> refreshAllNodes;
    std::function<int()> totalAct, totalUnact, protocol;
    std::function<int(int i, RFNodeInfo* out)> getAct, getUnact;
    std::function<int(int table, int i, const char* description)> bindNode;
    std::function<int(int i)> unbindNode;
    // Signal detection: 0 when started/stopped.
    std::function<int()> signalStart, signalStop;
    // One consistent reading: bytes 0 (channel) to 16.
    std::function<void(uint8_t out[17])> signalReading;
    // Packet-loss test.
    std::function<int(int count)> pkgStart;
    std::function<void(int* received, int* expected)> pkgStatus;
    std::function<void()> pkgStop;
    // Enters the setting mode: saves and zeroes the connect count, lets the
    // boards go, opens the receiver's port and refreshes its lists (blocks).
    std::function<void()> startSet;
    // Leaves the setting mode (closes the port, restores the connect count)
    // and starts the normal scan and socket again.
    std::function<void()> quitSet;
    std::function<void()> restartService;
};
WirelessDevice RealWirelessDevice();
// The same for another receiver object (tests of a receiver of their own).
WirelessDevice WirelessDeviceOf(TevWireless& receiver);

// The wireless tools write to the service window's log channel.
template <class... V>
void wirelessLog(const char* tag, int level, const char* fmt, V... v) {
    diagnostics::GuiLog(tag, level, fmt, v...);
}
