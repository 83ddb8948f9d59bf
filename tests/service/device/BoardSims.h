// Simulated boards on the master side of a pseudo-terminal: an EM board that
// answers the hardware and subtype queries, a Zelk board and an HL board.
// Each runs on a thread of its own, records what the host sent and can be
// told to send frames.
#pragma once

#include "DeviceTestSupport.h"

#include "service/device/BoardMarkers.h"

namespace devtest {

class SimulatedBoard {
public:
    explicit SimulatedBoard(Pty& pty, kp::device::IDeviceClock* clock = nullptr) : m_pty(pty), m_clock(clock) {}
    virtual ~SimulatedBoard() { stop(); }

    void start() {
        m_run = true;
        m_thread = std::thread([this] { loop(); });
    }
    void stop() {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Whole frames: the board's own heartbeats and the test's frames never
    // interleave on the line.
    void send(const Bytes& b) {
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_pty.write(b);
    }

    // Frames sent one every `periodMs` as a board draws; a frame due while
    // the sending thread was held up goes at once, as a board's buffered
    // frames come.
    void sendPaced(const std::vector<Bytes>& frames, int periodMs) {
        auto next = std::chrono::steady_clock::now();
        for (const Bytes& frame : frames) {
            send(frame);
            next += std::chrono::milliseconds(periodMs);
            std::this_thread::sleep_until(next);
        }
    }

    // Host messages received so far, with the clock reading at their arrival.
    struct Received {
        Bytes bytes;
        int32_t time;
    };
    std::vector<Received> received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    bool waitReceived(const std::function<bool(const Bytes&)>& pred, int timeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const Received& r : m_received)
                if (pred(r.bytes))
                    return true;
            return false;
        });
    }
    size_t countReceived(const std::function<bool(const Bytes&)>& pred) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Received& r : m_received)
            n += pred(r.bytes);
        return n;
    }
    size_t bytesReceived() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_total;
    }

protected:
    // Takes one whole message from the front of the input, or returns false.
    virtual bool cut(Bytes& in, Bytes& message) = 0;
    // Answers one message.
    virtual void answer(const Bytes& message) = 0;
    // Called on the board's thread every few milliseconds, for what the
    // board sends by itself.
    virtual void tick() {}

    Pty& m_pty;

private:
    void loop() {
        Bytes in;
        while (m_run) {
            tick();
            pollfd p{m_pty.master(), POLLIN, 0};
            if (m_pty.master() < 0 || ::poll(&p, 1, 2) <= 0)
                continue;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (!(p.revents & POLLIN))
                    continue;
            }
            uint8_t buf[512];
            ssize_t r = ::read(m_pty.master(), buf, sizeof buf);
            if (r <= 0)
                continue;
            in.insert(in.end(), buf, buf + r);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_total += size_t(r);
            }
            Bytes msg;
            while (cut(in, msg)) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_received.push_back({msg, m_clock ? m_clock->nowMs() : 0});
                    m_cv.notify_all();
                }
                answer(msg);
            }
        }
    }

    kp::device::IDeviceClock* m_clock;
    std::thread m_thread;
    std::atomic<bool> m_run{false};
    std::mutex m_sendLock;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Received> m_received;
    size_t m_total = 0;
};

// An EM board: hardware queries A and B, the old and the new subtype query,
// heartbeat answers of the host; with a heartbeat period it sends its own
// heartbeat as a real board does, so that a host finds it alive while no pen
// is on it.
class SimulatedEMBoard : public SimulatedBoard {
public:
    struct Config {
        int firmwareMajor = 37;
        uint8_t version3 = 0x12, version4 = 0x34;
        std::string model = "PM504"; // old query
        int boardType = 1;           // new query
        int hardwareSubType = 3;     // new query
        bool badChecksum = false;
        bool answerHardware = true;
        int heartbeatMs = 0; // 0: the board stays silent between pen frames
    };
    SimulatedEMBoard(Pty& pty, Config c, kp::device::IDeviceClock* clock = nullptr)
        : SimulatedBoard(pty, clock), m_c(std::move(c)) {}
    // Another board on the same line: only before start().
    void setConfig(Config c) { m_c = std::move(c); }

    static bool isHeartbeatAnswer(const Bytes& b) {
        return b.size() == 6 && b[0] == 0x7E && b[1] == 0x04 && b[3] == 0x7A && b[4] == 0x52 && b[5] == 0xCE;
    }
    // Waits until the board has answered a subtype query (the last step of
    // the host's identification) since the start; true when it has.
    bool waitIdentified(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_identifyLock);
        return m_identifiedCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_identified > 0; });
    }

protected:
    void tick() override {
        if (m_c.heartbeatMs <= 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextHeartbeat)
            return;
        m_nextHeartbeat = now + std::chrono::milliseconds(m_c.heartbeatMs);
        send({0x7E, 0x04, 0x01, 0xFA, 0x52, 0xCE});
    }
    bool cut(Bytes& in, Bytes& msg) override {
        while (!in.empty() && in[0] != 0x7E)
            in.erase(in.begin());
        if (in.size() < 2 || in.size() < size_t(in[1]) + 2)
            return false;
        msg.assign(in.begin(), in.begin() + in[1] + 2);
        in.erase(in.begin(), in.begin() + in[1] + 2);
        return true;
    }
    void answer(const Bytes& q) override {
        if (q.size() < 5 || q[3] != 0x7A)
            return;
        if (q[4] == 0xFF && q.size() == 9 && m_c.answerHardware) {
            if (q[6] == 0x03)
                send({0x7E, 0x09, 0x00, 0xFA, 0xFF, 0x03, 0x03, 0x01, uint8_t(m_c.firmwareMajor), 0x0C, 0xCE});
            else
                send({0x7E, 0x09, 0x00, 0xFA, 0xFF, 0x03, 0x02, m_c.version3, m_c.version4, 0x0C, 0xCE});
        } else if (q[4] == 0x51 && q.size() == 11) {
            const uint8_t s = q[5];
            for (int i = 0; i < 4; ++i)
                if (uint8_t(q[size_t(6 + i)] ^ s) != kp::device::markers::kOldQuery[i])
                    return; // not the maker's software: no answer
            Bytes a{0x7E, 0x09, 0x00, 0xFA, 0x51};
            for (int i = 0; i < 5; ++i)
                a.push_back(uint8_t(uint8_t(i < int(m_c.model.size()) ? m_c.model[size_t(i)] : ' ') ^ s));
            a.push_back(0xCE);
            send(a);
            identified();
        } else if (q[4] == 0x10 && q.size() == 12) {
            const uint8_t s = q[5];
            for (int i = 0; i < 5; ++i)
                if (uint8_t(q[size_t(6 + i)] ^ s) != kp::device::markers::kNewQuery[i])
                    return;
            Bytes a{0x7E, 0x0B, 0x00, 0xFA, 0x10,
                    uint8_t(m_c.boardType ^ s), uint8_t(m_c.firmwareMajor ^ s), uint8_t(m_c.hardwareSubType ^ s),
                    uint8_t(m_c.version3 ^ s), uint8_t(m_c.version4 ^ s), uint8_t(0x00 ^ s)};
            uint8_t sum = 0;
            for (size_t i = 5; i <= 10; ++i)
                sum = uint8_t(sum + a[i]);
            a.push_back(m_c.badChecksum ? uint8_t(sum + 1) : sum);
            a.push_back(0xCE);
            send(a);
            identified();
        }
    }

private:
    void identified() {
        std::lock_guard<std::mutex> lock(m_identifyLock);
        ++m_identified;
        m_identifiedCv.notify_all();
    }

    Config m_c;
    std::mutex m_identifyLock;
    std::condition_variable m_identifiedCv;
    int m_identified = 0;
    std::chrono::steady_clock::time_point m_nextHeartbeat{};
};

// A Zelk board: answers the seven-byte handshake with its model name, XORed
// with the host's random byte.
class SimulatedZelkBoard : public SimulatedBoard {
public:
    SimulatedZelkBoard(Pty& pty, std::string model, kp::device::IDeviceClock* clock = nullptr)
        : SimulatedBoard(pty, clock), m_model(std::move(model)) {}
    uint8_t random() const { return m_s.load(); }
    // Sends a five-byte record XORed with the random byte of the handshake.
    void sendRecord(const Bytes& r) {
        Bytes x = r;
        for (uint8_t& b : x)
            b ^= m_s.load();
        send(x);
    }

protected:
    bool cut(Bytes& in, Bytes& msg) override {
        while (!in.empty() && in[0] != 0xFF)
            in.erase(in.begin());
        if (in.size() < 7)
            return false;
        msg.assign(in.begin(), in.begin() + 7);
        in.erase(in.begin(), in.begin() + 7);
        return true;
    }
    void answer(const Bytes& q) override {
        const uint8_t s = q[1];
        for (int i = 0; i < 4; ++i)
            if (uint8_t(q[size_t(2 + i)] ^ s) != kp::device::markers::kOldQuery[i])
                return;
        if (q[6] != 0x00)
            return;
        m_s = s;
        Bytes a;
        for (char ch : m_model)
            a.push_back(uint8_t(uint8_t(ch) ^ s));
        send(a);
    }

private:
    std::string m_model;
    std::atomic<uint8_t> m_s{0};
};

// An HL board: 32-byte commands "ATRFH\r\n", "V", "M" and the active heartbeat "C".
class SimulatedHLBoard : public SimulatedBoard {
public:
    SimulatedHLBoard(Pty& pty, Bytes version, Bytes penType, kp::device::IDeviceClock* clock = nullptr)
        : SimulatedBoard(pty, clock), m_version(std::move(version)), m_penType(std::move(penType)) {}
    static bool isActiveHeartbeat(const Bytes& b) { return b.size() == 32 && b[0] == 'C'; }

protected:
    bool cut(Bytes& in, Bytes& msg) override {
        if (in.size() < 32)
            return false;
        msg.assign(in.begin(), in.begin() + 32);
        in.erase(in.begin(), in.begin() + 32);
        return true;
    }
    void answer(const Bytes& q) override {
        if (std::memcmp(q.data(), "ATRFH\r\n", 7) == 0)
            send(Bytes(kp::device::markers::kHLIdentification, kp::device::markers::kHLIdentification + 5));
        else if (q[0] == 'V' && q[1] == 0)
            send(m_version);
        else if (q[0] == 'M' && q[1] == 0)
            send(m_penType);
    }

private:
    Bytes m_version, m_penType;
};

} // namespace devtest
