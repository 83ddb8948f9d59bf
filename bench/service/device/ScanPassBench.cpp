// Cost of one pass of the scan thread. With the pool full (the allowed number
// of boards connected) a pass ends at its first step after one pool lookup;
// for comparison, a pass with room in the pool and nothing present runs every
// enabled step (extra ports that are not there, no HID interface). Counters:
// pool lookups and steps per pass; the time is the pass time.
#include "service/device/DeviceHost.h"
#include "service/device/DeviceScan.h"
#include "service/device/ExtraPorts.h"
#include "platform/hid/KpFakeHid.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// A pool that reports a fixed number of boards and counts its lookups.
class CountingHost final : public kp::device::IBoardHost {
public:
    explicit CountingHost(int connected) : m_connected(connected) {}
    int BoardConnected(const CONNECTINFO&, const HOTKEYINFO&, const FREQINFO&) override { return -1; }
    void BoardDisconnected(int) override {}
    void ProcessCursorData(int, int, int, int, int, int, int, int, int) override {}
    void ProcessPentrayData(int, int, int) override {}
    void ProcessButtonData(int, int) override {}
    void PenLeftBoard(int, int, int, int) override {}
    void SetMouseRate(int) override {}
    int ConnectedCount() override {
        lookups.fetch_add(1, std::memory_order_relaxed);
        return m_connected;
    }
    int GetSeq(int) override {
        lookups.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    CONNECTINFO* SlotConnectInfo(int) override { return nullptr; }
    FREQINFO* SlotFreqInfo(int) override { return nullptr; }
    std::atomic<long> lookups{0};

private:
    int m_connected;
};

void runPasses(benchmark::State& state, int connected) {
    CountingHost host(connected);
    kp::hid::FakeHidBackend hid;
    kp::device::setBoardHost(&host);
    kp::hid::setHidBackend(&hid);
    kp::device::deviceConfig().totalConnect = 1;
    kp::device::scanSettings() = kp::device::ScanSettings{}; // serial, USB and HID bits
    kp::device::setSerialPortLister([] { return std::vector<kp::device::SerialPortEntry>{}; });
    kp::device::setExtraSerialPorts({"/dev/kp-bench-absent"});
    long steps = 0;
    for (auto _ : state)
        steps += DeviceScan_RunPass();
    state.counters["lookups_per_pass"] = double(host.lookups.load()) / double(state.iterations());
    state.counters["steps_per_pass"] = double(steps) / double(state.iterations());
    kp::device::setExtraSerialPorts({});
    kp::device::setSerialPortLister(nullptr);
    kp::hid::setHidBackend(nullptr);
    kp::device::setBoardHost(nullptr);
}

void BM_IdlePassPoolFull(benchmark::State& state) { runPasses(state, 1); }
void BM_PassWithRoomNothingPresent(benchmark::State& state) { runPasses(state, 0); }

} // namespace

BENCHMARK(BM_IdlePassPoolFull);
BENCHMARK(BM_PassWithRoomNothingPresent);
