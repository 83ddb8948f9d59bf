#include "service/device/TevWireless.h"

#include "service/device/COM.h"
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceScan.h"
#include "service/device/DeviceLog.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace kp::device;

std::atomic<uint8_t> g_DongleSignalLevels[20];
std::atomic<uint32_t> g_DongleSignalSeq{0};

uint32_t ReadDongleSignal(uint8_t out[17]) {
    for (;;) {
        const uint32_t before = g_DongleSignalSeq.load(std::memory_order_acquire);
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        for (int k = 0; k < 17; ++k) out[k] = g_DongleSignalLevels[k].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (g_DongleSignalSeq.load(std::memory_order_relaxed) == before) return before;
    }
}

namespace {

// The receiver object and its signal thread write to the Pub layer's log
// channel; the packet-loss test to the device channel.
#define RF_LOG_AS(name, level, ...)                                                                            \
    do {                                                                                                       \
        if (deviceLogEnabled(level))                                                                           \
            WriteDebugLog(LOG_CHANNEL_PUB, (name), (level), __VA_ARGS__);                                      \
    } while (0)
#define RF_LOG(level, ...) RF_LOG_AS(tag, level, __VA_ARGS__)

constexpr int kMaxFrame = 44;

} // namespace

TevWireless& TevWireless::Instance() {
    static TevWireless receiver;
    return receiver;
}

TevWireless::TevWireless() = default;

TevWireless::~TevWireless() {
    CloseCom();
}

void TevWireless::SetHooks(WirelessHooks hooks) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hooks = std::move(hooks);
}

void TevWireless::refreshMenu() {
    if (m_hooks.refreshMenu)
        m_hooks.refreshMenu();
}

int TevWireless::IfDongleExist(int* comNumber, int* innerId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nIsRFSupported.load() != 1)
        return 0;
    if (comNumber)
        *comNumber = m_nCom;
    if (innerId)
        *innerId = m_nTotalActNodes > 0 ? m_act[0].nodeId : -1;
    return 1;
}

void TevWireless::ClearDongle() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nIsRFSupported.load() == 0 && m_nCom == 0)
        return;
    m_nIsRFSupported.store(0);
    m_nCom = 0;
    m_nTotalActNodes = m_nTotalUnactNodes = 0;
    refreshMenu();
}

int TevWireless::OpenCom(int port) {
    static const char* tag = "TevWireless::OpenCom";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RF_LOG(6, "Try to OpenCom(%d)......", port);
    if (m_port)
        CloseCom();
    char name[256] = {};
    if (COM_GetComName(port, name) != 0 || !name[0]) {
        RF_LOG(6, "    OpenCom(%s) failed!!!", name);
        return 1;
    }
    auto dev = std::make_unique<COMDevice>();
    if (dev->OpenCom(name, 115200, 8, '1', 'N') != 1) {
        RF_LOG(6, "    OpenCom(%s) failed!!!", name);
        return 1;
    }
    m_port = std::move(dev);
    SetComState(115200, 8, 'N', '1');
    m_nCom = port;
    RF_LOG(6, "OpenCom(%d)  OK!!!\n", port);
    return 0;
}

void TevWireless::SetComState(int baud, int bits, char parity, char stopBits) {
    // The port object configures the line (raw bytes, no flow control) when
    // it opens; the receiver always runs at 115200 baud, 8N1.
    static const char* tag = "TevWireless::SetComState";
    RF_LOG(7, "baud[%d], bits[%d], parity[%c], stop[%c]", baud, bits, parity, stopBits);
}

int TevWireless::CloseCom() {
    static const char* tag = "TevWireless::CloseCom";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_port) {
        RF_LOG(6, "CloseCom(%d)", m_nCom);
        m_port->CloseCom();
        m_port.reset();
    }
    return 0;
}

void TevWireless::SetReceived(const uint8_t* bytes, int count) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_recvCount = std::clamp(count, 0, int(kRecvSize));
    std::memcpy(m_recv, bytes, size_t(m_recvCount));
}

void TevWireless::SendAndRecv(int timeout) {
    static const char* tag = "TevWireless::SendAndRecv";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int wanted = std::clamp(m_recvCount, 0, int(kRecvSize));
    m_recvCount = 0;
    if (!m_port || m_port->PortLost()) {
        m_nIsRFSupported.store(0);
        m_nCom = 0;
        m_nTotalActNodes = m_nTotalUnactNodes = 0;
        return;
    }
    RF_LOG(6, "   Send(%d)(%s), Need recv(%d)", m_sendLength, FormatHexBytes(m_send, m_sendLength).c_str(), wanted);
    if (m_sendLength > 0 && m_port->WriteCom(m_send, m_sendLength) != 1) {
        RF_LOG(6, "   Send error!!!!");
        return;
    }
    if (wanted == 0 || timeout == 0)
        return;
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    int held = 0;
    while (held < wanted) {
        const int left = timeout - elapsedBetween(begin, clock.nowMs());
        if (left <= 0)
            break;
        if (m_port->WaitReadable(std::min(left, 20)) < 0 || m_port->PortLost()) {
            RF_LOG(6, "   ClearCommError error!");
            m_nIsRFSupported.store(0);
            return;
        }
        const int before = held;
        while (held < wanted && m_port->ReadCom(m_recv + held, 1) == 1)
            ++held;
        if (held > before)
            RF_LOG(6, "   Read (%d) bytes", held - before);
        // Clean the front: what is no answer goes.
        while (held >= 6) {
            const uint8_t* b = m_recv;
            const int length = b[1] + 2;
            int drop = 0;
            if (b[0] != 0x7E || length > kMaxFrame || (held >= length && b[length - 1] != 0xCE))
                drop = 1;
            else if (b[1] == 0x04 && b[4] == 0x52 && b[5] == 0xCE)
                drop = 6; // a board's heartbeat
            else if (b[1] == 0x13 && b[3] == 0xFB && b[4] == 0xFF)
                drop = held >= 21 ? (b[20] == 0xCE ? 21 : 0) : held; // passed-through board data
            else if (b[1] == 0x04 && b[3] == 0x00 && b[5] == 0xCE)
                drop = 6;
            if (drop == 0)
                break;
            held -= drop;
            std::memmove(m_recv, m_recv + drop, size_t(held));
        }
    }
    m_recvCount = held;
    RF_LOG(6, "   Recv(%d)(%s)", held, FormatHexBytes(m_recv, held).c_str());
}

void TevWireless::send(const uint8_t* frame, int length, int wanted, int timeout) {
    m_sendLength = std::min(length, int(kSendSize));
    std::memcpy(m_send, frame, size_t(m_sendLength));
    std::memset(m_recv, 0, sizeof m_recv);
    m_recvCount = wanted;
    SendAndRecv(timeout);
}

bool TevWireless::received(int count, uint8_t b0, uint8_t b3, int endAt) const {
    return m_recvCount == count && m_recv[0] == b0 && m_recv[3] == b3 && m_recv[endAt] == 0xCE;
}

void TevWireless::ProcessRetMsg() {
    static const char* tag = "TevWireless::ProcessRetMsg";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int pos = 0;
    while (m_recvCount - pos >= 20) {
        const uint8_t* f = m_recv + pos;
        if (f[0] != 0x7E) {
            RF_LOG(6, "  Invalid Header(%d)(%02X)", pos, f[0]);
            ++pos;
            continue;
        }
        const int length = f[1] + 2;
        if (pos + length > m_recvCount) {
            RF_LOG(6, "  Frame(%d) of %d bytes past the received %d, dropped", pos, length, m_recvCount);
            break;
        }
        if (f[length - 1] != 0xCE) {
            RF_LOG(6, "  Invalid Ender(%d)(%02X)", pos, f[length - 1]);
            ++pos;
            continue;
        }
        pos += length;
        if (f[3] != 0x06)
            continue;
        if (f[1] == 30) {
            if (f[13] != 0)
                AddActNode(f);
            else
                AddUnactNode(f);
        } else if (f[1] == 42) {
            if (std::memcmp(f + 12, m_ownAddress, 8) == 0 && f[21] == 1)
                AddActNode(f);
            else
                AddUnactNode(f);
        }
    }
}

namespace {

// A node record from a node report of either module (L = 30 new, 42 old).
RFNodeInfo nodeFromReport(const uint8_t* f, bool active) {
    const bool fresh = f[1] == 30;
    RFNodeInfo n{};
    n.nodeId = active ? (fresh ? f[13] : f[2]) : 0;
    std::memcpy(n.address, f + (fresh ? 5 : 4), 8);
    n.link = f[fresh ? 30 : 20];
    const uint8_t* d = f + (fresh ? 14 : 24);
    for (int i = 0; i < 16; ++i)
        n.description[i] = d[i] == 0xFF ? 0 : char(d[i]);
    return n;
}

// Appends a node unless its address is in the table or the table is full.
void addNode(RFNodeInfo* table, int capacity, int* count, const uint8_t* report, bool active, const char* tag) {
    const RFNodeInfo n = nodeFromReport(report, active);
    for (int i = 0; i < *count; ++i)
        if (std::memcmp(table[i].address, n.address, 8) == 0) {
            RF_LOG_AS(tag, 6, "  %s, Dup IEEE(%d)", tag + std::strlen("TevWireless::"), i);
            return;
        }
    if (*count >= capacity) {
        RF_LOG_AS(tag, 3, "  %s, table full (%d), node dropped", tag + std::strlen("TevWireless::"), capacity);
        return;
    }
    table[(*count)++] = n;
}

} // namespace

void TevWireless::AddActNode(const uint8_t* report) {
    addNode(m_act, kActNodes, &m_nTotalActNodes, report, true, "TevWireless::AddActNode");
}

void TevWireless::AddUnactNode(const uint8_t* report) {
    addNode(m_unact, kUnactNodes, &m_nTotalUnactNodes, report, false, "TevWireless::AddUnactNode");
}

void TevWireless::RefreshAllNodes(int which) {
    static const char* tag = "TevWireless::RefreshAllNodes";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RF_LOG(6, "Beging RefreshAllNodes(%d), m_nProtocol=%d", which, m_nProtocol);
    int limit;
    if (which == 0) {
        m_nTotalActNodes = m_nTotalUnactNodes = 0;
        deviceClock().sleepMs(1000);
        limit = 8000;
    } else if (which == 1) {
        m_nTotalActNodes = 0;
        limit = 3000;
    } else if (which == 2) {
        m_nTotalUnactNodes = 0;
        limit = 8000;
    } else {
        return;
    }
    if (m_nProtocol == 1) {
        const uint8_t f[6] = {0x7E, 0x04, 0x00, 0x03, uint8_t(which), 0xCE};
        send(f, 6, 300, limit);
    } else {
        const uint8_t f[6] = {0x7E, 0x04, 0x00, 0x00, 0x01, 0xCE};
        send(f, 6, 300, 3000);
    }
    ProcessRetMsg();
    RF_LOG(6, "  After RefreshAllNodes, m_nTotalActNodes=%d, m_nTotalUnactNodes=%d\n", m_nTotalActNodes,
           m_nTotalUnactNodes);
}

int TevWireless::CheckIfSupportRF(int port) {
    static const char* tag = "TevWireless::CheckIfSupportRF";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RF_LOG(6, "Beging CheckIfSupportRF(%d)", port);
    if (port == 0)
        return 0;
    if (m_nIsRFSupported.load() == 1 && m_nCom != port && m_nCom > 0) {
        if (boardHost().GetSeq(m_nCom + 1) >= 0)
            return 0;
        if (CheckIfSupportRF(m_nCom) == 1)
            return 0;
    }
    const bool knownHere = m_nIsRFSupported.load() == 1 && m_nCom == port;
    m_nIsRFSupported.store(0);
    if (OpenCom(port) != 0) {
        if (knownHere)
            refreshMenu();
        return 0;
    }
    const uint8_t probeNew[5] = {0x7E, 0x03, 0x00, 0x01, 0xCE};
    send(probeNew, 5, 13, 1000);
    if (m_recvCount == 13 && m_recv[0] == 0x7E && m_recv[1] == 0x0B && m_recv[3] == 0x02 && m_recv[12] == 0xCE) {
        RF_LOG(6, "  Found New RF-Module!!\n");
        std::memcpy(m_ownAddress, m_recv + 4, 8);
        m_nIsRFSupported.store(1);
        m_nCom = port;
        m_nProtocol = 1;
        RefreshAllNodes(1);
        refreshMenu();
        CloseCom();
        return 1;
    }
    const uint8_t probeOld[6] = {0x7E, 0x04, 0x00, 0x00, 0x00, 0xCE};
    send(probeOld, 6, 44, 1000);
    if (m_recvCount == 44 && m_recv[0] == 0x7E && m_recv[1] == 0x2A && m_recv[3] == 0x06 && m_recv[43] == 0xCE) {
        RF_LOG(6, "  Found Old RF-Module!!\n");
        std::memcpy(m_ownAddress, m_recv + 4, 8);
        m_nIsRFSupported.store(1);
        m_nCom = port;
        m_nProtocol = 0;
        RefreshAllNodes(1);
        refreshMenu();
    }
    CloseCom();
    if (m_nIsRFSupported.load() != 1 && knownHere)
        refreshMenu();
    return m_nIsRFSupported.load();
}

int TevWireless::RecheckAfterDisconnect(int comNo) {
    static const char* tag = "TevWireless::RecheckAfterDisconnect";
    if (m_nIsRFSupported.load() != 1)
        return -1; // no receiver known: nothing to wait for
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nIsRFSupported.load() != 1 || m_nCom <= 0 || comNo != m_nCom + 1)
        return -1;
    RF_LOG(6, "board of COM%d disconnected, checking the receiver again", m_nCom);
    return CheckIfSupportRF(m_nCom) == 1 ? 1 : 0;
}

void TevWireless::StartSet() {
    static const char* tag = "TevWireless::StartSet";
    RF_LOG(6, "Beging StartSet, m_nIsRFSupported=%d, COM%d", m_nIsRFSupported.load(), m_nCom);
    if (m_nIsRFSupported.load() != 1)
        return;
    m_savedTotalConnect = deviceConfig().totalConnect;
    deviceConfig().totalConnect = 0;
    deviceClock().sleepMs(1000);
    RF_LOG(6, "In StartSet, Scan stop!");
    Threads_Stop();
    while (boardHost().ConnectedCount() > 0)
        deviceClock().sleepMs(10);
    RF_LOG(6, "In StartSet, disconnected all!");
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (OpenCom(m_nCom) == 0) {
        RF_LOG(6, "In StartSet, COM%d Opened OK!", m_nCom);
        RefreshAllNodes(0);
    }
}

void TevWireless::QuitSet() {
    static const char* tag = "TevWireless::QuitSet";
    CloseCom();
    if (m_hooks.reinitPen)
        m_hooks.reinitPen();
    if (m_savedTotalConnect > 0)
        deviceConfig().totalConnect = m_savedTotalConnect;
    RF_LOG(6, "QuitSet!!!!!!");
}

int TevWireless::GetActNode(int i, RFNodeInfo* record) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (i < 0 || i >= m_nTotalActNodes || !record)
        return 0;
    *record = m_act[i];
    return 1;
}

int TevWireless::GetUnactNode(int i, RFNodeInfo* record) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (i < 0 || i >= m_nTotalUnactNodes || !record)
        return 0;
    *record = m_unact[i];
    return 1;
}

int TevWireless::BindNode(int table, int i, const char* description) {
    static const char* tag = "TevWireless::BindNode";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RF_LOG(6, "Bind(%d, %d, %s).....", table, i, description ? description : "");
    const RFNodeInfo* node = nullptr;
    if (table == 0 && i >= 0 && i < m_nTotalActNodes)
        node = &m_act[i];
    else if (table == 1 && i >= 0 && i < m_nTotalUnactNodes)
        node = &m_unact[i];
    if (!node)
        return 0;
    uint8_t f[30] = {0x7E, 0x1C, 0x00, 0x05};
    std::memcpy(f + 4, node->address, 8);
    if (description)
        std::memcpy(f + 12, description, std::min<size_t>(std::strlen(description), 16));
    f[28] = node->link;
    f[29] = 0xCE;
    send(f, 30, 14, 3000);
    if (received(14, 0x7E, 0x08, 13) && m_recv[12] != 0) {
        deviceClock().sleepMs(200);
        return 1;
    }
    return 0;
}

int TevWireless::UnbindNode(int i) {
    static const char* tag = "TevWireless::UnbindNode";
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RF_LOG(6, "UnbindNode(%d).....", i);
    if (i < 0 || i >= m_nTotalActNodes)
        return 0;
    uint8_t f[14] = {0x7E, 0x0C, 0x00, 0x07};
    std::memcpy(f + 4, m_act[i].address, 8);
    f[12] = uint8_t(m_act[i].nodeId & 0xFF);
    f[13] = 0xCE;
    send(f, 14, 14, 3000);
    if (received(14, 0x7E, 0x0A, 13) && m_recv[12] != 0) {
        deviceClock().sleepMs(500);
        return 1;
    }
    return 0;
}

int TevWireless::DongleSignalDetech_Start() {
    static const char* tag = "TevWireless::DongleSignalDetech_Start";
    if (m_nIsRFSupported.load() != 1) {
        RF_LOG(3, "Dongle not exist, return [%d]", 0);
        return 1;
    }
    m_signalStop.store(false);
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const uint8_t f[5] = {0x7E, 0x03, 0x00, 0x23, 0xCE};
        send(f, 5, 0, 0);
    }
    VOS_THREADID id = 0;
    if (VOS_CreateThread(&id, [this] { signalThread(); }) != 0 || id == 0) {
        KP_DEVLOG_AS(tag, 3, "dongle signal detech thread create failed.");
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "dongle signal detech thread create OK.");
    RF_LOG(3, "start success");
    return 0;
}

void TevWireless::signalThread() {
    static const char* tag = "DongleSignalDetech_ThreadFn";
    while (!m_signalStop.load()) {
        std::unique_lock<std::recursive_mutex> lock(m_lock);
        if (!m_port || m_port->PortLost()) {
            RF_LOG(3, "receiver port closed");
            break;
        }
        // Wait for a report without sending anything.
        m_recvCount = 22;
        m_sendLength = 0;
        SendAndRecv(1000);
        if (received(22, 0x7E, 0xFC, 21) && m_recv[1] == 0x14) {
            RF_LOG(6, "get dongle signal detech value");
            // Readers see either the old or the new reading (sequence odd while writing).
            g_DongleSignalSeq.fetch_add(1, std::memory_order_acq_rel);
            std::atomic_thread_fence(std::memory_order_release);
            for (auto& level : g_DongleSignalLevels)
                level.store(0);
            if (m_recv[4] > 10) {
                g_DongleSignalLevels[0].store(uint8_t(m_recv[4] - 10));
                for (int k = 1; k <= 16; ++k)
                    g_DongleSignalLevels[k].store(uint8_t(255 - m_recv[4 + k]));
                RF_LOG(6, "get dongle signal value");
            } else {
                RF_LOG(3, "drop invalid data");
            }
            g_DongleSignalSeq.fetch_add(1, std::memory_order_release);
        } else if (m_recvCount == 5 && m_recv[0] == 0x7E && m_recv[1] == 0x03 && m_recv[3] == 0xF4 &&
                   m_recv[4] == 0xCE) {
            RF_LOG(6, "received stop data");
            break;
        }
        lock.unlock();
        deviceClock().sleepMs(1);
    }
    if (m_signalStop.load())
        RF_LOG(6, "get stopped status");
    RF_LOG(6, "thread end");
}

int TevWireless::DongleSignalDetech_Stop() {
    static const char* tag = "TevWireless::DongleSignalDetech_Stop";
    if (m_nIsRFSupported.load() != 1) {
        RF_LOG(3, "Dongle not exist, return [%d]", 0);
        return 1;
    }
    m_signalStop.store(true);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const uint8_t f[5] = {0x7E, 0x03, 0x00, 0x24, 0xCE};
    send(f, 5, 5, 100);
    if (m_recvCount == 5 && m_recv[0] == 0x7E && m_recv[1] == 0x03 && m_recv[3] == 0xF4 && m_recv[4] == 0xCE) {
        RF_LOG(6, "stop dongle signal detech success");
        return 0;
    }
    RF_LOG(3, "stop dongle signal detech failed");
    deviceClock().sleepMs(50);
    return 1;
}

// ---- packet-loss test --------------------------------------------------------

namespace {

std::mutex g_pkgLock;
std::string g_pkgPortName;
std::atomic<int> g_pkgWanted{0};
std::atomic<int> g_pkgReceived{0};
std::atomic<int> g_pkgNext{0};
std::atomic<bool> g_pkgStop{false};

} // namespace

void DongleDataPkgTest_SetPortName(const char* name) {
    std::lock_guard<std::mutex> lock(g_pkgLock);
    g_pkgPortName = name ? std::string(name).substr(0, 255) : std::string();
}

int DongleDataPkgTest_Start(int n) {
    if (n <= 0 || n > 255) {
        KP_DEVLOG(3, "invalid package count (%d), 1 to 255", n);
        return 1;
    }
    g_pkgStop.store(false);
    g_pkgWanted.store(n);
    KP_DEVLOG(6, "start (%d) packages test", n);
    VOS_THREADID id = 0;
    if (VOS_CreateThread(&id, [] { DongleDataPkgTst_ThreadFn(); }) != 0 || id == 0) {
        KP_DEVLOG(3, "data package test thread create failed.");
        return 1;
    }
    KP_DEVLOG(6, "data package test thread create OK.");
    KP_DEVLOG(6, "start success");
    return 0;
}

int DongleDataPkgTst_ThreadFn() {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(g_pkgLock);
        name = g_pkgPortName;
    }
    COMDevice port;
    if (name.empty() || port.OpenCom(name.c_str(), 115200, 8, '1', 'N') != 1) {
        KP_DEVLOG(3, "open (%s) with 115200 failed", name.c_str());
        return 1;
    }
    KP_DEVLOG(6, "open (%s), baud=115200 OK", name.c_str());
    g_pkgReceived.store(0);
    g_pkgNext.store(0);
    int last = -1;
    const int n = g_pkgWanted.load();
    const uint8_t cmd[6] = {0x7E, 0x04, 0x00, 0x21, uint8_t(n), 0xCE};
    const std::string hex = FormatHexBytes(cmd, 6);
    if (port.WriteCom(cmd, 6) != 1) {
        KP_DEVLOG(3, "send cmd(%s) failed", hex.c_str());
        port.CloseCom();
        return 1;
    }
    KP_DEVLOG(6, "send cmd(%s) OK", hex.c_str());
    while (n > g_pkgNext.load()) {
        if (g_pkgStop.load()) {
            g_pkgNext.store(n);
            break;
        }
        if (port.PortLost()) {
            KP_DEVLOG(3, "port (%s) lost", name.c_str());
            break;
        }
        uint8_t f[15];
        if (port.WaitReadable(20) > 0 && port.ReadCom(f, 15) == 15) {
            if (f[0] == 0x7E && f[1] == 0x0D && f[2] == 0x00 && f[3] == 0xFA && f[13] == uint8_t(n) &&
                f[14] == 0xCE && f[12] != last) {
                last = f[12];
                g_pkgReceived.fetch_add(1);
                g_pkgNext.store(f[12] + 1);
            }
        }
        deviceClock().sleepMs(1);
    }
    port.CloseCom();
    g_pkgWanted.store(0);
    return 0;
}

int DongleDataPkgTest_Status(int* received, int* expected) {
    const int r = g_pkgReceived.load(), e = g_pkgNext.load();
    if (received)
        *received = r;
    if (expected)
        *expected = e;
    KP_DEVLOG(6, "real num[%d], need num[%d]", r, e);
    return 0;
}

void DongleDataPkgTest_Stop() {
    g_pkgStop.store(true);
    KP_DEVLOG(6, "stopped");
}
