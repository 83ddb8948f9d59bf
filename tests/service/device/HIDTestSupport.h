// Test support for the HID layers: a scripted HID board on the in-process
// fake backend (flash blocks, acknowledgements, work-mode echoes, silences,
// single and repeated refusals on chosen blocks, stray reports ahead of a
// read answer, an old-protocol mode) and a fixture that installs
// the backend and a clock whose long sleeps pass at once.
#pragma once

#include "DeviceTestSupport.h"

#include "platform/hid/KpFakeHid.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/HIDRequests.h"

#include <array>
#include <map>
#include <set>

namespace hidtest {

using Bytes = std::vector<uint8_t>;

// The paths of a 64-byte and of a 32-byte board interface.
inline const std::string kPath64 = "hid#vid_2757&pid_0100&mi_01#/dev/hidraw-test64";
inline const std::string kPath32 = "hid#vid_1cbe&pid_0114&mi_01#/dev/hidraw-test32";

// Virtual time that moves by what the code sleeps. A one-millisecond poll
// takes three real ones, so that the transport's reader thread has time to
// store a board's answer even on a loaded machine before a 50 ms budget is
// spent; longer pauses (a 5-second work-mode wait) take at most 10 ms.
class HidClock final : public kp::device::IDeviceClock {
public:
    int32_t nowMs() override { return m_now.load(); }
    void sleepMs(int ms) override {
        if (ms > 0)
            m_now.fetch_add(ms);
        const int real = ms <= 0 ? 0 : ms == 1 ? 3 : std::min(ms, 10);
        std::this_thread::sleep_for(real ? std::chrono::microseconds(real * 1000) : std::chrono::microseconds(50));
    }
    // A wait for the transport's reader thread passes like a one-millisecond
    // sleep, ended early when the thread stores a report.
    void waitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) override {
        if (ms <= 0)
            return;
        m_now.fetch_add(1);
        cv.wait_for(lock, std::chrono::milliseconds(3));
    }

private:
    std::atomic<int32_t> m_now{500000};
};

// A HID board: answers flash writes with acknowledgements, flash reads with
// its stored block data, work-mode reports with their echo.
struct FakeBoard {
    int reportLength = 64;
    bool oldProtocol = false;
    std::set<int> silent;  // blocks (and 0x100 + work mode) that get no answer
    std::set<int> refused; // blocks acknowledged with a nonzero status
    std::set<int> refusedTwice; // refused blocks whose refusal comes twice
    std::map<int, Bytes> flash; // block -> 59 data bytes
    std::map<int, std::vector<Bytes>> strayBefore; // block -> reports sent ahead of its read answer
    std::vector<int> workModes;
    // Handshakes: the HID handshake's value, the identification's kind
    // (board type + 1), firmware bytes, subtype index and bulk byte, and
    // the X/Y counts of IR boards. 0x200/0x201 in silent mute them.
    int handshakeValue = 8;
    int kind = 9;
    Bytes firmware = {0x11, 0x22, 0x33, 0x44, 0x20, 0x12, 0x07, 0x31};
    uint8_t firmwareType = 0x41;
    uint8_t subtypeIndex = 4;
    uint8_t bulk = 0;
    int xCount = 0, yCount = 0;

    Bytes pad(Bytes b) const {
        b.resize(size_t(reportLength), 0);
        return b;
    }
    std::vector<Bytes> operator()(const Bytes& w) {
        if (w.size() >= 3 && w[0] == 4 && w[1] == 1)
            return silent.count(0x200) ? std::vector<Bytes>{}
                                       : std::vector<Bytes>{pad({4, 1, 0, 0, uint8_t(handshakeValue), 0})};
        if (w.size() >= 2 && w[0] == 3 && w[1] == 7)
            return {pad({3, 7, uint8_t(xCount), uint8_t(xCount >> 8), uint8_t(yCount), uint8_t(yCount >> 8)})};
        if (w.size() < 3 || w[0] != 2)
            return {};
        const int block = w[2];
        if (w[1] == 1) {
            if (silent.count(0x201))
                return {};
            Bytes a = {2, 1, uint8_t(kind)};
            a.insert(a.end(), firmware.begin(), firmware.end());
            a.insert(a.end(), {firmwareType, 0, 0, subtypeIndex, bulk});
            return {pad(a)};
        }
        if (w[1] == 4) {
            workModes.push_back(block);
            if (silent.count(0x100 + block))
                return {};
            return {pad({2, 4, w[2]})};
        }
        if (w[1] == 0xF0) {
            if (silent.count(block))
                return {};
            Bytes data(59, 0);
            for (size_t i = 0; i < 59 && 4 + i < w.size(); ++i)
                data[i] = w[4 + i];
            const Bytes ack = pad({2, 0xF1, w[2], 0, uint8_t(refused.count(block) ? 1 : 0)});
            if (refused.count(block))
                return refusedTwice.count(block) ? std::vector<Bytes>{ack, ack} : std::vector<Bytes>{ack};
            flash[block] = data;
            return {ack};
        }
        if (w[1] == 0xF2) {
            if (oldProtocol)
                return {pad({2, 0xFF})};
            if (silent.count(block))
                return {};
            Bytes data = flash.count(block) ? flash[block] : Bytes(59, 0);
            Bytes a = {2, 0xF3, w[2], 0, 0};
            // A hotkey record comes back as written, from byte 4 on.
            if (block == FLASH_HOTKEY)
                a.pop_back();
            a.insert(a.end(), data.begin(), data.end());
            std::vector<Bytes> out;
            if (strayBefore.count(block))
                for (const Bytes& r : strayBefore[block])
                    out.push_back(pad(r));
            out.push_back(pad(a));
            return out;
        }
        return {};
    }
};

class HidFixture : public devtest::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        kp::device::setDeviceClock(&hidClock);
        kp::hid::setHidBackend(&backend);
        HID_ResetDeviceTable();
        kp::device::ResetDeviceRequests();
        kp::device::g_nBoardInfoWriterOpen = 0;
        HID_SetSelectedIndex(-1);
        HID_ClearEMIRPaths();
    }
    void TearDown() override {
        kp::hid::setHidBackend(nullptr);
        HID_ResetDeviceTable();
        kp::device::ResetDeviceRequests();
        kp::device::g_nBoardInfoWriterOpen = 0;
        DeviceFixture::TearDown();
    }
    // Adds a scripted board at the path and refreshes the path list.
    FakeBoard& addBoard(const std::string& path, int reportLength) {
        auto board = std::make_shared<FakeBoard>();
        board->reportLength = reportLength;
        boards[path] = board;
        backend.addDevice(path, [board](const Bytes& w) { return (*board)(w); });
        HID_FindAllDevice();
        return *board;
    }
    // Waits (bounded) until the device's ring holds n unread reports.
    static bool waitUnread(HIDDevice& d, int n, int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (d.transport().unreadCount() != n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    HidClock hidClock;
    kp::hid::FakeHidBackend backend;
    std::map<std::string, std::shared_ptr<FakeBoard>> boards;
};

// The bytes followed by zeros up to n bytes.
inline Bytes padded(Bytes b, int n) {
    b.resize(size_t(n), 0);
    return b;
}

// A report of n bytes whose bytes are all `v` (bytes past n stay 0).
inline Bytes report(int n, uint8_t v) {
    return Bytes(size_t(n), v);
}

} // namespace hidtest
