// Test support for the board device layer: a clock that moves when the device
// code sleeps (so silences of seconds pass in milliseconds), a recording
// pen-processing host with an eight-slot pool, a pseudo-terminal pair that
// stands in for a serial board, and EM frame builders.
#pragma once

#include "service/device/DeviceHost.h"
#include "service/device/DeviceThreads.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace devtest {

using Bytes = std::vector<uint8_t>;

// Virtual milliseconds that advance by what the device code sleeps or waits;
// each virtual millisecond also takes 1/scale real milliseconds so that the
// other side of a pseudo-terminal gets time to answer. Waits on a port pass
// one virtual millisecond at a time and end early when bytes come; waits of
// several threads at once overlap instead of adding up.
class FakeClock final : public kp::device::IDeviceClock {
public:
    explicit FakeClock(int scale = 10) : m_scale(scale) {}
    int32_t nowMs() override { return m_now.load(); }
    void sleepMs(int ms) override {
        if (ms <= 0) {
            std::this_thread::yield();
            return;
        }
        m_now.fetch_add(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms) * 1000 / m_scale));
    }
    int waitReadable(int fd, int ms) override {
        const int32_t start = m_now.load();
        for (int k = 1;; ++k) {
            pollfd p{fd, POLLIN, 0};
            const timespec slice{0, ms <= 0 ? 0 : long(1000000 / m_scale.load())};
            const int r = ::ppoll(&p, 1, &slice, nullptr);
            if (r != 0 || ms <= 0)
                return r < 0 && errno == EINTR ? 0 : r;
            moveTo(start + k);
            if (k >= ms)
                return 0;
        }
    }
    // A wait for another device thread (the HL port reader): it lasts one
    // virtual millisecond of real time and leaves the clock to the thread
    // waited for, so a starved reader does not make the waiter time out.
    void waitOn(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) override {
        if (ms > 0)
            cv.wait_for(lock, std::chrono::microseconds(1000 / m_scale.load()));
    }
    void advance(int ms) { m_now.fetch_add(ms); }
    // 1: virtual time runs as fast as real time.
    void setScale(int scale) { m_scale = scale; }

private:
    void moveTo(int32_t target) {
        int32_t cur = m_now.load();
        while (cur < target && !m_now.compare_exchange_weak(cur, target)) {
        }
    }

    std::atomic<int32_t> m_now{1000000};
    std::atomic<int> m_scale;
};

// One recorded call of the device layer into the pen-processing layer.
struct Event {
    enum Kind { Cursor, Tray, Button, PenLeft, Connected, Disconnected } kind;
    std::vector<int> v;
    int32_t time;
    bool operator==(const Event& o) const { return kind == o.kind && v == o.v; }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    static const char* names[] = {"Cursor", "Tray", "Button", "PenLeft", "Connected", "Disconnected"};
    os << names[e.kind] << "(";
    for (size_t i = 0; i < e.v.size(); ++i)
        os << (i ? "," : "") << e.v[i];
    return os << ")@" << e.time;
}

inline Event cursor(int c, int pen, int type, int x, int y, int p1, int p2, int p3, int p4) {
    return {Event::Cursor, {c, pen, type, x, y, p1, p2, p3, p4}, 0};
}

// Records every call and keeps a pool of eight slots like the real one.
class RecordingHost final : public kp::device::IBoardHost {
public:
    explicit RecordingHost(kp::device::IDeviceClock* clock) : m_clock(clock) {}

    int BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (refuse)
            return -1;
        for (int i = 0; i < 8; ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                m_con[i] = con;
                m_hot[i] = hot;
                m_freq[i] = freq;
                pushLocked(Event::Connected, {con.comNo});
                return 0;
            }
        return -1;
    }
    void BoardDisconnected(int comNo) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < 8; ++i)
            if (m_used[i] && m_con[i].comNo == comNo) {
                m_used[i] = false;
                break;
            }
        pushLocked(Event::Disconnected, {comNo});
    }
    void ProcessCursorData(int c, int pen, int type, int x, int y, int p1, int p2, int p3, int p4) override {
        push(Event::Cursor, {c, pen, type, x, y, p1, p2, p3, p4});
        if (onCursor)
            onCursor(x);
    }
    // Called on the reader's thread after a pen event is recorded: a pen
    // layer that holds the reader up (set before the reader runs).
    std::function<void(int x)> onCursor;
    void ProcessPentrayData(int c, int sel, int code) override { push(Event::Tray, {c, sel, code}); }
    void ProcessButtonData(int c, int key) override { push(Event::Button, {c, key}); }
    void PenLeftBoard(int c, int pen, int type, int pos) override { push(Event::PenLeft, {c, pen, type, pos}); }
    void SetMouseRate(int rate) override {
        mouseRate.store(rate);
        if (rate > maxMouseRate.load())
            maxMouseRate.store(rate);
    }
    int ConnectedCount() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (bool u : m_used)
            n += u;
        return n;
    }
    int GetSeq(int comNo) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < 8; ++i)
            if (m_used[i] && m_con[i].comNo == comNo)
                return i;
        return -1;
    }
    CONNECTINFO* SlotConnectInfo(int seq) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return seq >= 0 && seq < 8 && m_used[seq] ? &m_con[seq] : nullptr;
    }
    FREQINFO* SlotFreqInfo(int seq) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return seq >= 0 && seq < 8 && m_used[seq] ? &m_freq[seq] : nullptr;
    }
    int SetCalInfo(int seq, int pointsNum, const int32_t* xy) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (seq < 0 || seq >= 8 || !m_used[seq] || !xy)
            return -1;
        calibrations.push_back({seq, std::vector<int32_t>(xy, xy + 2 * pointsNum)});
        return 0;
    }
    // Calibrations set through SetCalInfo: slot and the x, y values.
    std::vector<std::pair<int, std::vector<int32_t>>> calibrations;
    // The slot's last calibration set through SetCalInfo (17 points).
    int SlotCalibrationValues(int seq, int32_t* values34) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (seq < 0 || seq >= 8 || !m_used[seq] || !values34)
            return -1;
        for (auto it = calibrations.rbegin(); it != calibrations.rend(); ++it)
            if (it->first == seq && it->second.size() == 34) {
                std::copy(it->second.begin(), it->second.end(), values34);
                return 0;
            }
        return -1;
    }
    // The nine screen points every pooled board reports (none: refused).
    void setScreenPoints(std::vector<int32_t> xy18) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_screenPoints = std::move(xy18);
    }
    int SlotScreenPoints(int seq, int32_t* xy18) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (seq < 0 || seq >= 8 || !m_used[seq] || !xy18 || m_screenPoints.size() != 18)
            return -1;
        std::copy(m_screenPoints.begin(), m_screenPoints.end(), xy18);
        return 0;
    }

    std::vector<Event> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Event> events(Event::Kind kind) {
        std::vector<Event> out;
        for (const Event& e : events())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    // Waits (real time, bounded) until the predicate holds over the events.
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& pred, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_events); });
    }
    bool waitForCount(Event::Kind kind, size_t n, int timeoutMs = 5000) {
        return waitFor([&](const std::vector<Event>& ev) {
            size_t k = 0;
            for (const Event& e : ev)
                k += e.kind == kind;
            return k >= n;
        }, timeoutMs);
    }
    HOTKEYINFO hotkeys(int seq) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hot[seq];
    }
    CONNECTINFO record(int seq) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_con[seq];
    }
    // Asks every reader to stop (as the pool's CloseAllConnect does) and joins
    // the reader threads.
    void stopAll() {
        std::vector<VOS_THREADID> ids;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int i = 0; i < 8; ++i)
                if (m_used[i]) {
                    kp::device::setRunState(&m_con[i], 1);
                    ids.push_back(VOS_THREADID(std::atomic_ref<uint64_t>(m_con[i].hThread).load()));
                }
        }
        for (VOS_THREADID id : ids)
            if (id)
                VOS_JoinThread(id, 10000);
    }

    bool refuse = false;
    std::atomic<int> mouseRate{-1};
    std::atomic<int> maxMouseRate{-1};

private:
    void push(Event::Kind k, std::vector<int> v) {
        std::lock_guard<std::mutex> lock(m_mutex);
        pushLocked(k, std::move(v));
    }
    void pushLocked(Event::Kind k, std::vector<int> v) {
        m_events.push_back({k, std::move(v), m_clock ? m_clock->nowMs() : 0});
        m_cv.notify_all();
    }

    kp::device::IDeviceClock* m_clock;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
    bool m_used[8] = {};
    CONNECTINFO m_con[8] = {};
    HOTKEYINFO m_hot[8] = {};
    FREQINFO m_freq[8] = {};
    std::vector<int32_t> m_screenPoints;
};

// A pseudo-terminal pair: the device layer opens the slave by its path, the
// test plays the board on the master.
class Pty {
public:
    Pty() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        // A program the test starts must not inherit either side: a master
        // still open in a child keeps the terminal from hanging up.
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        m_path = name;
    }
    ~Pty() {
        hangUp();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool ok() const { return !m_path.empty(); }
    const char* path() const { return m_path.c_str(); }
    int master() const { return m_master; }

    void write(const Bytes& b) {
        size_t off = 0;
        while (off < b.size() && m_master >= 0) {
            ssize_t r = ::write(m_master, b.data() + off, b.size() - off);
            if (r > 0)
                off += size_t(r);
            else if (r < 0 && errno != EINTR && errno != EAGAIN)
                return;
            else if (r < 0 && errno == EAGAIN)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reads until `n` bytes came or the (real) time-out passed.
    Bytes read(size_t n, int timeoutMs) {
        Bytes out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n && m_master >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                break;
            uint8_t buf[512];
            ssize_t r = ::read(m_master, buf, std::min(sizeof buf, n - out.size()));
            if (r <= 0)
                break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }
    // The board side goes away: the device layer sees the terminal hang up.
    void hangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

// 7E L 00 FA cmd payload CE, L counting the bytes after itself.
inline Bytes emFrame(uint8_t cmd, const Bytes& payload, uint8_t byte2 = 0, uint8_t start = 0x7E) {
    Bytes f{start, uint8_t(4 + payload.size()), byte2, 0xFA, cmd};
    for (uint8_t b : payload)
        f.push_back(b);
    f.push_back(0xCE);
    return f;
}

inline void putU16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}

// A position frame: X, Y, F for commands 0x11, 0x31, 0x91, 0x32.
inline Bytes penFrame(uint8_t cmd, int x, int y, int f) {
    Bytes p;
    putU16(p, x);
    putU16(p, y);
    putU16(p, f);
    return emFrame(cmd, p);
}

inline Bytes dualFrame(uint8_t cmd, int x1, int y1, int f1, int x2, int y2, int f2) {
    Bytes p;
    putU16(p, x1);
    putU16(p, y1);
    putU16(p, f1);
    putU16(p, x2);
    putU16(p, y2);
    putU16(p, f2);
    return emFrame(cmd, p);
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Installs a fake clock and a recording host, points the service log at a
// temporary folder and keeps the device configuration at its defaults.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CloseDebugLogs();
        appDir = root.file("app");
        QDir().mkpath(appDir + "/Config");
        SetServiceAppDir(appDir);
        g_nPortable = 1;
        g_nDebugLevel = 6;
        kp::device::setDeviceClock(&clock);
        kp::device::setBoardHost(&host);
        kp::device::deviceConfig() = kp::device::DeviceConfig{};
    }
    void TearDown() override {
        host.stopAll();
        kp::device::setBoardHost(nullptr);
        kp::device::setDeviceClock(nullptr);
        kp::device::deviceConfig() = kp::device::DeviceConfig{};
        CloseDebugLogs();
        g_nDebugLevel = 0;
        g_nPortable = 0;
        SetServiceAppDir(QString());
    }
    // Everything the device layer wrote to its log so far.
    QByteArray deviceLog() {
        QFile f(DebugLogFolder() + "/" + DebugLogFileName(LOG_CHANNEL_COM));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // Waits (real time, bounded) until the log holds the text.
    bool logContains(const char* text, int timeoutMs = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!deviceLog().contains(text)) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    kptest::TempRoot root;
    QString appDir;
    FakeClock clock;
    RecordingHost host{&clock};
};

} // namespace devtest
