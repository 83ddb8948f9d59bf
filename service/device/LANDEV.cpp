#include "service/device/LANDEV.h"

#include "service/device/BoardMarkers.h"
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/LANSocket.h"

#include <QHostAddress>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

using namespace kp::device;

namespace {

constexpr uint8_t kSearch[4] = {0xFF, 0x04, 0x02, 0x05};
constexpr int kCollectMs = 300;
constexpr int kPenLeftMs = 80;
constexpr int kSilenceMs = 8000;

std::mutex g_searchLock;
std::mutex g_tableLock;
LanModuleInfo g_modules[kLanMaxModules];
int g_moduleCount = 0;

uint8_t sumOf(const uint8_t* b, int from, int to) {
    uint8_t s = 0;
    for (int i = from; i <= to; ++i)
        s = uint8_t(s + b[i]);
    return s;
}

QString macText(const uint8_t mac[6]) {
    char t[24];
    std::snprintf(t, sizeof t, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return QString::fromLatin1(t);
}

LANPARAMINFO currentParameters() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    return g_stLanParam;
}

// The address and port of the module the last scan found: the reader
// connects there, also when the configuration names the module by its MAC.
char g_servedIP[20] = {};
int g_servedPort = 0;

void storePort(const LANPARAMINFO& found) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    g_stLanParam.port = found.port;
    std::snprintf(g_servedIP, sizeof g_servedIP, "%s", found.IP);
    g_servedPort = found.port;
}

// Collects answers for 300 ms after the datagram went out and a pause of
// 100 ms; `take` handles one block and answers false to end the wait.
template <class Take>
void collect(QUdpBroadcast* socket, int blockSize, Take&& take) {
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    uint8_t block[kLanPortAnswerSize];
    while (elapsedBetween(begin, clock.nowMs()) < kCollectMs) {
        QHostAddress sender;
        if (socket->ReadData(block, blockSize, blockSize, &sender) != blockSize) {
            clock.sleepMs(10);
            continue;
        }
        if (!take(block, sender))
            return;
    }
}

// Searches the modules and looks the configured one up, as one step that no
// other search interleaves with; a found module's address and port are
// kept for the reader. False (with failText logged) when it is not found.
bool searchAndFind(LANPARAMINFO* p, const char* tag, const char* failText) {
    int found;
    {
        std::lock_guard<std::mutex> lock(g_searchLock);
        LAN_SearchModules();
        found = LAN_FindModule(p);
    }
    if (found != 0) {
        KP_DEVLOG_AS(tag, 6, "%s", failText);
        return false;
    }
    storePort(*p);
    KP_DEVLOG_AS(tag, 6, "get ip[%s], mac[%s], port[%d]", p->IP, macText(p->mac).toUtf8().constData(), p->port);
    return true;
}

} // namespace

int LAN_ModuleCount() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    return g_moduleCount;
}

LanModuleInfo LAN_Module(int index) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    return index >= 0 && index < g_moduleCount ? g_modules[index] : LanModuleInfo{};
}

void LAN_BuildPortQuery(const uint8_t mac[6], uint8_t out[9]) {
    out[0] = 0x51;
    out[1] = 0x09;
    std::memcpy(out + 2, mac, 6);
    out[8] = sumOf(out, 0, 7);
}

void LAN_SearchS2E21Module(QUdpBroadcast* socket) {
    if (!socket)
        return;
    const LanNetwork net = lanNetwork();
    socket->SetAcceptedSize(kLanSearchAnswerSize);
    if (socket->SetPorts(net.searchTargetPort, net.searchLocalPort)) {
        socket->SendBroadcast(kSearch, sizeof kSearch, 100);
        deviceClock().sleepMs(100);
        collect(socket, kLanSearchAnswerSize, [](const uint8_t* b, const QHostAddress& sender) {
            if (b[0] != 0xFE || b[1] != 0x5E || b[93] != sumOf(b, 0, 92))
                return true;
            const quint32 named = (quint32(b[5]) << 24) | (quint32(b[6]) << 16) | (quint32(b[7]) << 8) | b[8];
            bool ok = false;
            if (sender.toIPv4Address(&ok) != named || !ok) {
                KP_DEVLOG_AS("LAN_SearchS2E21Module", 3, "answer from [%s] names [%d.%d.%d.%d], dropped",
                             sender.toString().toUtf8().constData(), b[5], b[6], b[7], b[8]);
                return true;
            }
            std::lock_guard<std::mutex> lock(g_tableLock);
            if (g_moduleCount >= kLanMaxModules) {
                KP_DEVLOG_AS("LAN_SearchS2E21Module", 6, "too much lan dev, count[%d]", g_moduleCount);
                return false;
            }
            LanModuleInfo& m = g_modules[g_moduleCount];
            m = LanModuleInfo{};
            std::snprintf(m.IP, sizeof m.IP, "%d.%d.%d.%d", b[5], b[6], b[7], b[8]);
            std::memcpy(m.mac, b + 83, 6);
            ++g_moduleCount;
            KP_DEVLOG_AS("LAN_SearchS2E21Module", 6, "index[%d], ip[%s]", g_moduleCount, m.IP);
            return true;
        });
    }
    socket->StopBroardcast();
}

void LAN_GetModulePort(QUdpBroadcast* socket) {
    if (!socket || LAN_ModuleCount() == 0)
        return;
    const LanNetwork net = lanNetwork();
    socket->SetAcceptedSize(kLanPortAnswerSize);
    if (socket->SetPorts(net.queryTargetPort, net.queryLocalPort)) {
        for (int i = 0; i < LAN_ModuleCount(); ++i) {
            const LanModuleInfo entry = LAN_Module(i);
            uint8_t query[9];
            LAN_BuildPortQuery(entry.mac, query);
            socket->SendBroadcast(query, sizeof query, 100);
            deviceClock().sleepMs(100);
            const QHostAddress from(QString::fromLatin1(entry.IP));
            collect(socket, kLanPortAnswerSize, [&](const uint8_t* b, const QHostAddress& sender) {
                if (b[0] != 0x61 || b[1] != 0xFF || std::memcmp(b + 2, entry.mac, 6) != 0)
                    return true;
                if (sender != from) {
                    KP_DEVLOG_AS("LAN_GetModulePort", 3, "port answer for [%s] from [%s], dropped", entry.IP,
                                 sender.toString().toUtf8().constData());
                    return true;
                }
                std::lock_guard<std::mutex> lock(g_tableLock);
                g_modules[i].port = b[126] | (b[127] << 8);
                return false;
            });
        }
    }
    socket->StopBroardcast();
}

void LAN_SearchModules() {
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        g_moduleCount = 0;
    }
    QUdpBroadcast socket;
    LAN_SearchS2E21Module(&socket);
    LAN_GetModulePort(&socket);
    socket.StopBroardcast();
}

int LAN_FindModule(LANPARAMINFO* p) {
    if (!p || p->enableLan == 0)
        return -1;
    std::lock_guard<std::mutex> lock(g_tableLock);
    for (int i = 0; i < g_moduleCount; ++i) {
        const LanModuleInfo& m = g_modules[i];
        if (p->enableLan == 1 && std::strncmp(m.IP, p->IP, sizeof m.IP) == 0) {
            p->port = m.port;
            std::memcpy(p->mac, m.mac, 6);
            return 0;
        }
        if (p->enableLan == 2 && std::memcmp(m.mac, p->mac, 6) == 0) {
            p->port = m.port;
            std::snprintf(p->IP, sizeof p->IP, "%s", m.IP);
            return 0;
        }
    }
    return 1;
}

int LAN_HandShake(QTcpClientSocket* socket, CONNECTINFO* record) {
    if (!socket || !record)
        return -1;
    KP_DEVLOG(6, "Begin");
    std::srand(unsigned(std::time(nullptr)));
    const uint8_t r = uint8_t(std::rand() & 0xFF);
    const uint8_t* k = kp::device::markers::kNewQuery;
    const uint8_t query[12] = {0x7E, 0x0A, 0x00, 0x7A, 0x10, r, uint8_t(k[0] ^ r), uint8_t(k[1] ^ r),
                               uint8_t(k[2] ^ r), uint8_t(k[3] ^ r), uint8_t(k[4] ^ r), 0xCE};
    const std::string hex = FormatHexBytes(query, 12);
    if (socket->SendData(query, 12) <= 0) {
        KP_DEVLOG(3, "send data(%s) failed", hex.c_str());
        return 1;
    }
    KP_DEVLOG(6, "send [%d]data(%s) OK", 12, hex.c_str());
    uint8_t a[13] = {};
    int got = 0;
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    while (elapsedBetween(begin, clock.nowMs()) < 3000) {
        uint8_t b[13];
        const int n = socket->ReadData(b, 13, 100);
        if (n <= 0) {
            KP_DEVLOG(3, "read data failed");
            if (n < 0)
                clock.sleepMs(100);
            continue;
        }
        std::memcpy(a, b, size_t(n));
        got = n;
        KP_DEVLOG(6, "get data(%s)", FormatHexBytes(b, n).c_str());
        if (b[1] == 0x0B)
            break;
    }
    // The answer is checked within the bytes actually delivered.
    const int n = got >= 2 ? a[1] + 2 : 0;
    if (got < 13 || n != got || a[0] != 0x7E || a[n - 1] != 0xCE) {
        KP_DEVLOG(3, "invalid reply data");
        return 1;
    }
    if (a[n - 2] != sumOf(a, 5, 10)) {
        KP_DEVLOG(3, "check data sum failed");
        return 1;
    }
    for (int i = 5; i <= 10; ++i) {
        a[i] ^= r;
        KP_DEVLOG(7, "[%02x]", a[i]);
    }
    record->boardType = a[5];
    record->firmwareType[1] = a[6];
    EMCOM_SetRecordDefaults(record, CONNECT_LAN);
    KP_DEVLOG(6, "EMCOM_HandShake OK!!(firmver:%d, boardType:%d, subType:%d)", record->firmwareType[1],
              record->boardType, record->subType);
    KP_DEVLOG(6, "OK");
    return 0;
}

int LANDEV_Scan() {
    CONNECTINFO con{};
    HOTKEYINFO hot{};
    FREQINFO freq{};
    LANPARAMINFO p = currentParameters();
    if (p.enableLan == 0) {
        KP_DEVLOG(3, "no need to scan lan board");
        return 1;
    }
    if (boardHost().GetSeq(kLanComNo) >= 0)
        return 0;
    if (!searchAndFind(&p, __func__, "failed to get port"))
        return 1;
    {
        QTcpClientSocket socket;
        if (socket.ConnectToServer(p.IP, p.port, 1000) != 0) {
            KP_DEVLOG(3, "connect to IP(%s), Port(%d) failed", p.IP, p.port);
            return 1;
        }
        KP_DEVLOG(6, "connect to IP(%s), Port(%d) OK", p.IP, p.port);
        if (LAN_HandShake(&socket, &con) != 0) {
            KP_DEVLOG(3, "lan handshake failed");
            return 1;
        }
        KP_DEVLOG(6, "lan handshake OK");
        socket.DisconnectedByServer();
    }
    con.comNo = kLanComNo;
    con.nStatus = 0;
    con.FlashUsedTimes = -1;
    setDeviceName(&con, p.IP);
    EMCOM_SetFREQInfo(&con, &freq);
    EMCOM_SetHotkeyInfo(&con, &hot);
    EMCOM_SetSnInfo(&con);
    return registerBoardAndStartReader(con, hot, freq, 0, EMLAN_ThreadFn, __func__, "thread create failed.",
                                       "put to connect pool failed.");
}

int EMLAN_ThreadFn(CONNECTINFO* record) {
    FREQINFO* windows = slotWindows(record);
    if (!windows)
        return 0;
    IBoardHost& host = boardHost();
    KP_DEVLOG(6, "Begin");
    LANPARAMINFO p = currentParameters();
    if (p.enableLan == 0) {
        KP_DEVLOG(3, "no need to scan lan board");
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        std::snprintf(p.IP, sizeof p.IP, "%s", g_servedIP);
        p.port = g_servedPort;
    }
    QTcpClientSocket socket;
    if (socket.ConnectToServer(p.IP, p.port, 3000) != 0) {
        KP_DEVLOG(3, "connect to IP(%s), Port(%d) failed", p.IP, p.port);
        return 1;
    }
    KP_DEVLOG(6, "connect to IP(%s), Port(%d) OK", p.IP, p.port);
    if (!enterRunState(record)) {
        socket.DisconnectedByServer();
        host.BoardDisconnected(kLanComNo);
        return 1;
    }
    IDeviceClock& clock = deviceClock();
    int32_t lastData = clock.nowMs();
    bool penDown = false;
    const int boardType = record->boardType;
    const char* leaving = nullptr;
    char text[96];
    while (true) {
        if (!readerMayRun(record)) {
            std::snprintf(text, sizeof text, "[%d] Status changed, thread exit( %04x )", kLanComNo,
                          unsigned(runState(record)));
            leaving = text;
            break;
        }
        uint8_t data[13];
        const int n = socket.ReadData(data, sizeof data, 100);
        if (n > 0) {
            KP_DEVLOG(6, "[%d] Get data(%d):%02X %02X", kLanComNo, n, n > 3 ? data[3] : 0, n > 4 ? data[4] : 0);
            if (n < 6 || data[3] != 0xFA) {
                KP_DEVLOG(6, "[%d]Data type error(%02X:%02X)", kLanComNo, n > 3 ? data[3] : 0, n > 4 ? data[4] : 0);
            } else {
                lastData = clock.nowMs();
                const int r = EMCOM_PressXYPos(kLanComNo, data, n, windows, boardType);
                KP_DEVLOG(6, "[%d]EMCOM_PressXYPos return(%d)", kLanComNo, r);
                if (r == kEMHeartbeat) {
                    const uint8_t reply[6] = {0x7E, 0x04, 0x00, 0x7A, 0x52, 0xCE};
                    socket.SendData(reply, 6);
                    KP_DEVLOG(6, "send reply heart beat");
                } else {
                    penDown = true;
                }
                KP_DEVLOG(6, "[%d]end one data process circle.", kLanComNo);
            }
            continue;
        }
        const int32_t silence = elapsedBetween(lastData, clock.nowMs());
        if (penDown && silence >= kPenLeftMs) {
            KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d", int(lastData));
            host.PenLeftBoard(kLanComNo, 0, 0, 0);
            penDown = false;
        }
        if (silence >= kSilenceMs) {
            std::snprintf(text, sizeof text, "[%d] End(%04x), long time no receive!!", kLanComNo,
                          unsigned(runState(record)));
            leaving = text;
            break;
        }
        clock.sleepMs(n < 0 ? 100 : 1);
    }
    KP_DEVLOG(6, "%s", leaving);
    clock.sleepMs(250);
    socket.DisconnectedByServer();
    setRunState(record, 0);
    host.BoardDisconnected(kLanComNo);
    KP_DEVLOG(6, "[%d]End(%04x)", kLanComNo, 0u);
    return 0;
}

int LAN_DeviceDetect(const LANPARAMINFO* p, int timeout) {
    if (!p || timeout <= 0) {
        KP_DEVLOG(3, "input invalid parameter");
        return -1;
    }
    QTcpClientSocket socket;
    if (socket.ConnectToServer(p->IP, p->port, timeout) != 0) {
        KP_DEVLOG(3, "connect to IP(%s), Port(%d) failed", p->IP, p->port);
        return 1;
    }
    KP_DEVLOG(6, "connect to IP(%s), Port(%d) OK", p->IP, p->port);
    socket.DisconnectedByServer();
    return 0;
}

int LanDeviceDetect_Start(const LANPARAMINFO* parameters, int size) {
    if (!parameters || size <= 0 || parameters->enableLan == 0)
        return -1;
    LANPARAMINFO p = *parameters;
    if (!searchAndFind(&p, __func__, "failed to get specified port"))
        return 1;
    LAN_DeviceDetect(&p, 1000);
    return 0;
}
