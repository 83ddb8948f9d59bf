// Frame cutting plus decoding of a large captured EM byte stream, as the EM
// serial reader does it, and the decoder alone. A board sends about 200
// frames a second; the figures are frames per second on one core.
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/EMCOM.h"
#include "service/pen/ServiceLog.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Counts what the decoder hands on, like a pen dispatcher that does nothing.
class CountingHost final : public kp::device::IBoardHost {
public:
    int BoardConnected(const CONNECTINFO&, const HOTKEYINFO&, const FREQINFO&) override { return -1; }
    void BoardDisconnected(int) override {}
    // `x & 0` is zero for every x, so each call counts as exactly one event.
    void ProcessCursorData(int, int, int, int x, int, int, int, int, int) override { events += 1 + (x & 0); }
    void ProcessPentrayData(int, int, int) override { ++events; }
    void ProcessButtonData(int, int) override { ++events; }
    void PenLeftBoard(int, int, int, int) override {}
    void SetMouseRate(int) override {}
    int ConnectedCount() override { return 0; }
    int GetSeq(int) override { return -1; }
    CONNECTINFO* SlotConnectInfo(int) override { return nullptr; }
    FREQINFO* SlotFreqInfo(int) override { return nullptr; }
    long events = 0;
};

// Low byte first: 21000 is 0x5208 and goes out as 08 52. Bits above the sixteenth are dropped.
void put16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The length byte counts everything after itself: the two fixed bytes, the command, the payload
// and the closing 0xCE. A 6-byte payload gives length 10 and 12 bytes in all. The payload is
// written raw, so 0x7E and 0xCE may also occur inside a frame.
void frame(Bytes& out, uint8_t cmd, const Bytes& payload) {
    out.push_back(0x7E);
    out.push_back(uint8_t(4 + payload.size()));
    out.push_back(0x00);
    out.push_back(0xFA);
    out.push_back(cmd);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(0xCE);
}

// A capture of a dual-pen board: mostly pen positions, some dual frames and
// status reports, a heartbeat now and then and a little line noise.
Bytes capture(int frames, int* count) {
    // The fixed seed yields the same stream in every run, which keeps results comparable.
    std::mt19937 gen(42);
    Bytes out;
    out.reserve(size_t(frames) * 16);
    int x = 10000, y = 10000;
    for (int i = 0; i < frames; ++i) {
        // Each step adds 0 to 39 and wraps below 32768: 32760 + 30 becomes 22. The second pen's
        // offset of 3000 therefore still fits in 16 bits.
        x = (x + int(gen() % 40)) & 0x7FFF;
        y = (y + int(gen() % 40)) & 0x7FFF;
        Bytes p;
        // Out of 100 draws on average 70 give single positions, 15 dual frames, 12 frames with
        // command 0x41, 2 with 0x52, and 1 gives noise.
        const int kind = int(gen() % 100);
        if (kind < 70) {
            put16(p, x);
            put16(p, y);
            put16(p, kind < 35 ? 21000 : 23500);
            frame(out, kind % 2 ? 0x11 : 0x91, p);
        } else if (kind < 85) {
            put16(p, x);
            put16(p, y);
            put16(p, 21000);
            put16(p, x + 3000);
            put16(p, y + 3000);
            put16(p, 12000);
            frame(out, 0x33, p);
        } else if (kind < 97) {
            put16(p, x);
            put16(p, y);
            p.push_back(7);
            put16(p, x + 100);
            put16(p, y + 100);
            p.push_back(2);
            p.push_back(0);
            frame(out, 0x41, p);
        } else if (kind < 99) {
            frame(out, 0x52, {});
        } else {
            // The mask clears bit 1, which 0x7E has set, so the noise byte itself can never look
            // like a frame start.
            out.push_back(uint8_t(gen() & 0x7D));
            out.push_back(0x7E); // a false start
            // Noise takes no place in the count; the loop still writes exactly `frames` complete
            // frames.
            --i;
            continue;
        }
    }
    *count = frames;
    return out;
}

struct Setup {
    Setup() {
        g_nDebugLevel = 0;
        // The decoder's host is registered by address. It lives in the static `Setup`, so the
        // pointer stays good for both benchmarks.
        kp::device::setBoardHost(&host);
        CONNECTINFO con{};
        con.firmwareType[1] = 37;
        EMCOM_SetFREQInfo(&con, &windows);
        data = capture(200000, &frames);
    }
    CountingHost host;
    FREQINFO windows{};
    Bytes data;
    int frames = 0;
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_CutAndDecode(benchmark::State& state) {
    Setup& s = setup();
    uint8_t out[COMDevice::kMaxFrame + 1];
    long cut = 0;
    for (auto _ : state) {
        // Each pass replays the stream from its beginning, so decoder state left over from the end
        // of the previous pass must be dropped first.
        EMCOM_ResetDecoderState();
        int start = 0;
        const int end = int(s.data.size());
        int len;
        // `CutFrame` moves `start` forward through the stream itself; a result of zero or less
        // ends the pass.
        while ((len = COMDevice::CutFrame(s.data.data(), &start, end, out)) > 0) {
            // frame() puts 0xFA at index 3. A cut without it is counted but not decoded.
            if (out[3] == 0xFA)
                benchmark::DoNotOptimize(EMCOM_PressXYPos(5, out, len, &s.windows, 1));
            ++cut;
        }
    }
    state.SetItemsProcessed(cut);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
    state.counters["frames_per_s"] = benchmark::Counter(double(cut), benchmark::Counter::kIsRate);
    // The number of boards one core could keep up with: 2,000,000 frames a second would show as
    // 10,000.
    state.counters["x_board_rate"] = benchmark::Counter(double(cut) / 200.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutAndDecode)->Unit(benchmark::kMillisecond);

// Same stream without the decoder, so the difference from `BM_CutAndDecode` is roughly the cost of
// decoding.
void BM_CutOnly(benchmark::State& state) {
    Setup& s = setup();
    uint8_t out[COMDevice::kMaxFrame + 1];
    long cut = 0;
    for (auto _ : state) {
        int start = 0;
        const int end = int(s.data.size());
        while (COMDevice::CutFrame(s.data.data(), &start, end, out) > 0)
            ++cut;
        // Makes the compiler treat memory as read here, so writes that nobody looks at are not
        // optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(cut);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}
BENCHMARK(BM_CutOnly)->Unit(benchmark::kMillisecond);

} // namespace
