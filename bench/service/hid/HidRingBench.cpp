// The HID transport's report ring: a board sends 1000 reports a second while
// the consumer takes one every 2 ms (half the rate). Below the ring's 800
// reports nothing may be lost and no report may come out torn (every byte of
// a report carries the same sequence number). Counters: lost, torn, the
// largest backlog seen, and the reports handed out per second.
#include "platform/hid/KpFakeHid.h"
#include "service/device/HIDDevice.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <ctime>
#include <sys/resource.h>

namespace {

const std::string kPath = "hid#vid_2757&pid_0100&mi_01#/dev/hidraw-bench";

std::vector<uint8_t> numbered(int n) {
    std::vector<uint8_t> r(64);
    r[0] = 1;
    r[1] = uint8_t(n & 0xFF);
    r[2] = uint8_t(n >> 8);
    for (int i = 3; i < 64; ++i)
        r[i] = uint8_t((n * 7 + i) & 0xFF);
    return r;
}

bool whole(const uint8_t* r, int* n) {
    *n = r[1] | (r[2] << 8);
    for (int i = 3; i < 64; ++i)
        if (r[i] != uint8_t((*n * 7 + i) & 0xFF))
            return false;
    return true;
}

void BM_RingSlowConsumer(benchmark::State& state) {
    const int reports = int(state.range(0));
    kp::hid::FakeHidBackend backend;
    kp::hid::setHidBackend(&backend);
    backend.addDevice(kPath);
    HID_FindAllDevice();
    int64_t lost = 0, torn = 0, maxBacklog = 0, handed = 0;
    double seconds = 0;
    for (auto _ : state) {
        HIDDevice device;
        if (device.OpenHID(kPath.c_str()) != 64) {
            state.SkipWithError("open failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        std::thread board([&] {
            for (int i = 0; i < reports; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
                backend.push(kPath, numbered(i));
            }
        });
        int expected = 0;
        uint8_t buf[64];
        while (expected < reports) {
            maxBacklog = std::max<int64_t>(maxBacklog, device.transport().unreadCount());
            if (device.ReadHID(buf, 64) != 64) {
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(reports / 250 + 5))
                    break; // the board is done and nothing more comes
                continue;
            }
            int n = 0;
            if (!whole(buf, &n))
                ++torn;
            if (n > expected)
                lost += n - expected;
            expected = n + 1;
            ++handed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lost += reports - expected;
        board.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        device.CloseHID();
    }
    kp::hid::setHidBackend(nullptr);
    state.counters["lost"] = double(lost);
    state.counters["torn"] = double(torn);
    state.counters["max_backlog"] = double(maxBacklog);
    state.counters["handed_per_s"] = seconds > 0 ? double(handed) / seconds : 0;
}
BENCHMARK(BM_RingSlowConsumer)->Arg(750)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One report at a time through the ring: the time from the board's report to
// the consumer's copy (the consumer sleeps on the ring until the transport's
// thread has stored the report).
void BM_RingThroughput(benchmark::State& state) {
    kp::hid::FakeHidBackend backend;
    kp::hid::setHidBackend(&backend);
    backend.addDevice(kPath);
    HID_FindAllDevice();
    HIDDevice device;
    device.OpenHID(kPath.c_str());
    const std::vector<uint8_t> r = numbered(1);
    uint8_t buf[64];
    int64_t handed = 0;
    for (auto _ : state) {
        backend.push(kPath, r);
        if (device.ReadHID(buf, 64) == 64)
            ++handed;
    }
    device.CloseHID();
    kp::hid::setHidBackend(nullptr);
    state.SetItemsProcessed(handed);
}
BENCHMARK(BM_RingThroughput)->UseRealTime();

// A board sending 200 reports a second, taken by a board reader as the HID
// readers take them (a report at a time, a millisecond's pause when none
// came within the read budget): the reader thread's wake-ups (context
// switches) and processor time per report. A reader that sleeps until its
// report comes wakes about once a report; one that looked at the ring
// every millisecond woke five times.
void BM_BoardReaderAt200Hz(benchmark::State& state) {
    kp::hid::FakeHidBackend backend;
    kp::hid::setHidBackend(&backend);
    backend.addDevice(kPath);
    HID_FindAllDevice();
    constexpr int kReports = 400;
    int64_t switches = 0, cpuNs = 0, handed = 0;
    for (auto _ : state) {
        HIDDevice device;
        if (device.OpenHID(kPath.c_str()) != 64) {
            state.SkipWithError("open failed");
            break;
        }
        std::atomic<bool> done{false};
        std::thread reader([&] {
            rusage r0{};
            ::getrusage(RUSAGE_THREAD, &r0);
            timespec c0{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            uint8_t buf[64];
            int64_t got = 0;
            while (got < kReports && !(done.load() && device.transport().unreadCount() == 0)) {
                if (device.ReadHID(buf, 64) == 64)
                    ++got;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            rusage r1{};
            ::getrusage(RUSAGE_THREAD, &r1);
            timespec c1{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            switches += (r1.ru_nvcsw - r0.ru_nvcsw) + (r1.ru_nivcsw - r0.ru_nivcsw);
            cpuNs += (int64_t(c1.tv_sec) - c0.tv_sec) * 1000000000 + (c1.tv_nsec - c0.tv_nsec);
            handed += got;
        });
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kReports; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(5000 * i));
            backend.push(kPath, numbered(i));
        }
        done = true;
        reader.join();
        device.CloseHID();
    }
    kp::hid::setHidBackend(nullptr);
    const double n = handed > 0 ? double(handed) : 1.0;
    state.counters["reports"] = double(handed);
    state.counters["wakes_per_report"] = double(switches) / n;
    state.counters["cpu_us_per_report"] = double(cpuNs) / 1000.0 / n;
}
BENCHMARK(BM_BoardReaderAt200Hz)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
