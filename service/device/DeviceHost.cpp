/*
 * Keeps the process-wide host, clock and configuration that the device code reaches through
 * boardHost(), deviceClock() and deviceConfig(). The two atomic pointers start out null, and each
 * accessor call turns a null one into a built-in object, so a caller gets a usable reference
 * before anything is installed. A reference already handed out does not follow a later install.
 */
#include "service/device/DeviceHost.h"

#include "service/pen/VOS.h"

#include <poll.h>

#include <cerrno>


namespace kp::device {

namespace {

// Refuses every board: used until the pen-processing layer installs itself.
class RefusingHost final : public IBoardHost {
public:
    int BoardConnected(const CONNECTINFO&, const HOTKEYINFO&, const FREQINFO&) override { return -1; }
    void BoardDisconnected(int) override {}
    void ProcessCursorData(int, int, int, int, int, int, int, int, int) override {}
    void ProcessPentrayData(int, int, int) override {}
    void ProcessButtonData(int, int) override {}
    void PenLeftBoard(int, int, int, int) override {}
    void SetMouseRate(int) override {}
    int ConnectedCount() override { return 0; }
    int GetSeq(int) override { return -1; }
    CONNECTINFO* SlotConnectInfo(int) override { return nullptr; }
    FREQINFO* SlotFreqInfo(int) override { return nullptr; }
};

class ServiceClock final : public IDeviceClock {
public:
    int32_t nowMs() override { return VOS_GetTickCount(); }
    void sleepMs(int ms) override { VOS_Sleep(ms); }
};

RefusingHost g_refusingHost;
std::atomic<IBoardHost*> g_host{nullptr};
ServiceClock g_serviceClock;
std::atomic<IDeviceClock*> g_clock{nullptr};

} // namespace

int IDeviceClock::waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A negative wait is turned into 0, because poll() takes a negative time-out as "wait for
    // ever". A hang-up also ends the wait, since poll() reports it unasked.
    int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    // A signal that interrupts the wait counts as a time-out, so 0 can come back before ms have
    // passed.
    return r < 0 ? (errno == EINTR ? 0 : -1) : r;
}

void IDeviceClock::waitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) {
    // The wait can also end without a notify, so the caller has to test its own condition again
    // afterwards.
    if (ms > 0)
        cv.wait_for(lock, std::chrono::milliseconds(ms));
}

std::atomic<int> g_nEMIRDoubleMode{0};
std::atomic<int> g_nBoardInfoWriterOpen{0};

IBoardHost& boardHost() {
    IBoardHost* h = g_host.load();
    return h ? *h : g_refusingHost;
}

void setBoardHost(IBoardHost* host) { g_host.store(host); }

IDeviceClock& deviceClock() {
    IDeviceClock* c = g_clock.load();
    return c ? *c : g_serviceClock;
}

void setDeviceClock(IDeviceClock* clock) { g_clock.store(clock); }

DeviceConfig& deviceConfig() {
    static DeviceConfig config;
    return config;
}

} // namespace kp::device
