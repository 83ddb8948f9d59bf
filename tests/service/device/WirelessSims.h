// A wireless receiver on a pseudo-terminal: it answers the probes of the
// new and the old radio module, reports its nodes, acknowledges bind and
// unbind, stops the signal detection and sends numbered test packets; other
// frames go to the EM board behind it.
#pragma once

#include "BoardSims.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <thread>

namespace devtest {

inline const Bytes kOwn{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

struct WirelessNode {
    Bytes address;
    int id;          // 0: not bound
    std::string description;
    uint8_t link;
    bool allFF = false; // description of sixteen 0xFF bytes
};

inline Bytes newReport(const WirelessNode& n) {
    Bytes f(32, 0);
    f[0] = 0x7E;
    f[1] = 30;
    f[3] = 0x06;
    std::copy(n.address.begin(), n.address.end(), f.begin() + 5);
    f[13] = uint8_t(n.id);
    for (int i = 0; i < 16; ++i)
        f[size_t(14 + i)] = n.allFF ? 0xFF : uint8_t(i < int(n.description.size()) ? n.description[size_t(i)] : 0);
    f[30] = n.link;
    f[31] = 0xCE;
    return f;
}

inline Bytes oldReport(const WirelessNode& n, const Bytes& boundTo) {
    Bytes f(44, 0);
    f[0] = 0x7E;
    f[1] = 42;
    f[2] = uint8_t(n.id);
    f[3] = 0x06;
    std::copy(n.address.begin(), n.address.end(), f.begin() + 4);
    std::copy(boundTo.begin(), boundTo.end(), f.begin() + 12);
    f[20] = n.link;
    f[21] = n.id != 0 ? 1 : 0;
    for (int i = 0; i < 16 && i < int(n.description.size()); ++i)
        f[size_t(24 + i)] = uint8_t(n.description[size_t(i)]);
    f[43] = 0xCE;
    return f;
}

// A receiver with an EM board behind it: receiver commands (byte 3 other
// than 0x7A) are answered by the receiver, the rest by the board.
class SimulatedReceiver : public SimulatedEMBoard {
public:
    SimulatedReceiver(Pty& pty, bool newModule, std::vector<WirelessNode> nodes, kp::device::IDeviceClock* clock)
        : SimulatedEMBoard(pty, {}, clock), m_new(newModule), m_nodes(std::move(nodes)) {}
    ~SimulatedReceiver() override { stop(); }

    std::atomic<int> skipTestFrame{-1};
    std::atomic<bool> answerStop{true};

protected:
    void answer(const Bytes& q) override {
        if (q.size() >= 5 && q[3] == 0x7A) {
            SimulatedEMBoard::answer(q);
            return;
        }
        if (q.size() < 5)
            return;
        const uint8_t cmd = q[3];
        if (m_new && cmd == 0x01) {
            send(concat({{0x7E, 0x0B, 0x00, 0x02}, kOwn, {0xCE}}));
        } else if (!m_new && cmd == 0x00 && q[4] == 0x00) {
            Bytes a(44, 0);
            a[0] = 0x7E;
            a[1] = 0x2A;
            a[3] = 0x06;
            std::copy(kOwn.begin(), kOwn.end(), a.begin() + 4);
            a[43] = 0xCE;
            send(a);
        } else if (m_new && cmd == 0x03) {
            Bytes all{0x7E, 0x04, 0x00, 0x00, 0x00, 0xCE}; // a board heartbeat-like frame first
            for (const WirelessNode& n : m_nodes)
                if (q[4] == 0 || (q[4] == 1) == (n.id != 0))
                    all = concat({all, newReport(n)});
            send(all);
        } else if (!m_new && cmd == 0x00 && q[4] == 0x01) {
            Bytes all;
            const Bytes other(8, 0x55);
            for (const WirelessNode& n : m_nodes)
                all = concat({all, oldReport(n, n.id != 0 ? kOwn : other)});
            send(all);
        } else if (cmd == 0x05 && q.size() == 30) {
            send({0x7E, 0x0C, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xCE});
        } else if (cmd == 0x07 && q.size() == 14) {
            send({0x7E, 0x0C, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xCE});
        } else if (cmd == 0x24 && answerStop) {
            send({0x7E, 0x03, 0x00, 0xF4, 0xCE});
        } else if (cmd == 0x21) {
            for (int i = 0; i < q[4]; ++i)
                if (i != skipTestFrame.load())
                    send({0x7E, 0x0D, 0x00, 0xFA, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(i), q[4], 0xCE});
        }
    }

private:
    bool m_new;
    std::vector<WirelessNode> m_nodes;
};

// Whether the receiver's log (the pen layer's channel) holds `text`, waiting
// up to `timeoutMs` for it.
inline bool rfLogContains(const char* text, int timeoutMs = 3000) {
    QFile f(DebugLogFolder() + "/" + DebugLogFileName(LOG_CHANNEL_PUB));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (f.open(QIODevice::ReadOnly)) {
            if (f.readAll().contains(text))
                return true;
            f.close();
        }
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace devtest
