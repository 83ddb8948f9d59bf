#include "service/device/EMCOM.h"

#include "service/device/BoardMarkers.h"
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HID.h"
#include "service/pen/VOS.h"
#include "service/shell/ServerConfig.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

using kp::device::boardHost;
using kp::device::deviceClock;
using kp::device::deviceConfig;
using kp::device::deviceLogEnabled;

namespace {

int u16(const uint8_t* p, int i) { return int(p[i]) | (int(p[i + 1]) << 8); }

bool inWindow(int f, int min, int max) { return min <= f && f <= max; }

// The process-wide decoder state shared by every thread that decodes EM
// frames, guarded by one lock around each decode.
struct DecoderState {
    std::mutex lock;
    int brushState = 0;
    int lastAngle = 0;
    int midX = 0, midY = 0;
    int32_t lastBrushTime = 0;
    int prevStatus[2] = {0, 0};
};

DecoderState& decoder() {
    static DecoderState s;
    return s;
}

std::atomic<uint8_t> g_zelkRandom{0};

const char* const kZelkModels[6] = {"KR412", "KR413", "KR414", "KR415", "KR416", "KR417"};

} // namespace

// --- handshake -------------------------------------------------------------

int EMCOM_GetHardwareInfo(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record)
        return 1;
    KP_DEVLOG(6, "Begin.");
    std::memset(record->firmwareVersion, 0, sizeof record->firmwareVersion);
    static const uint8_t queryA[9] = {0x7E, 0x07, 0x00, 0x7A, 0xFF, 0x03, 0x03, 0x0A, 0xCE};
    static const uint8_t queryB[9] = {0x7E, 0x07, 0x00, 0x7A, 0xFF, 0x03, 0x02, 0x0A, 0xCE};
    uint8_t a[11];
    bool ok = false;
    for (int tries = 0; tries < 2 && !ok; ++tries) {
        if (port->WriteCom(queryA, 9) == 1 && port->GetData(a, 11, 1) == 11 && a[0] == 0x7E && a[3] == 0xFA &&
            a[4] == 0xFF && a[5] == 0x03 && a[9] == 0x0C && a[10] == 0xCE)
            ok = true;
        else
            deviceClock().sleepMs(250);
    }
    if (!ok)
        return 1;
    record->firmwareType[1] = a[8];
    KP_DEVLOG(6, "firmwareversion(%d, %d)", a[7], a[8]);
    for (int tries = 0; tries < 2; ++tries) {
        if (port->WriteCom(queryB, 9) == 1 && port->GetData(a, 11, 1) == 11 && a[0] == 0x7E && a[3] == 0xFA &&
            a[5] == 0x03 && a[6] == 0x02 && a[9] == 0x0C && a[10] == 0xCE) {
            record->firmwareVersion[2] = a[7];
            record->firmwareVersion[3] = a[8];
            KP_DEVLOG(6, "firmwareversion(%d, %d)", a[7], a[8]);
            return 0;
        }
        deviceClock().sleepMs(250);
    }
    return 1;
}

namespace {

int oldSubType(const char* name) {
    const int dual = deviceConfig().dual;
    const int m = deviceConfig().manufacture;
    auto is = [name](const char* model) { return std::strcmp(name, model) == 0; };
    if (dual == 1)
        return is("PM506") ? 0x112 : is("PM507") ? 0x212 : 0;
    if (dual == 2) {
        if (m == 1 || m == 4 || m == 6 || m == 8 || m == 9)
            return is("PM506") ? 0x116 : is("PM507") ? 0x216 : 0;
        if (m == 3 || m == 7)
            return is("PM503") ? 0x125 : is("PM501") ? 0x225 : 0;
        return 0;
    }
    if (m == 5)
        return (is("PM504") || is("PM501") || is("PM502") || is("PM505")) ? 0x323 : 0;
    if (m == 10)
        return (is("PM501") || is("PM505")) ? 0x13 : 0;
    if (m == 2)
        return 0;
    static const struct { const char* name; int sub; } rows[] = {
        {"PM501", 0x115}, {"PM502", 0x125}, {"PM503", 0},     {"PM504", 0x312},
        {"PM505", 0x315}, {"PM506", 0x116}, {"PM507", 0x216}, {"PM508", 0x325},
    };
    for (const auto& r : rows)
        if (is(r.name))
            return r.sub;
    return 0;
}

} // namespace

int EMCOM_GetSubTypeOld(COMDevice* port, CONNECTINFO* record, int random) {
    if (!port || !record)
        return 1;
    const uint8_t s = uint8_t(random);
    const uint8_t* m = kp::device::markers::kOldQuery;
    const uint8_t query[11] = {0x7E, 0x09, 0x00, 0x7A, 0x51, s, uint8_t(m[0] ^ s), uint8_t(m[1] ^ s),
                               uint8_t(m[2] ^ s), uint8_t(m[3] ^ s), 0xCE};
    if (port->WriteCom(query, 11) != 1)
        return 1;
    KP_DEVLOG(6, "Send old handshake protocol(11 Bytes)");
    uint8_t a[11];
    if (port->GetData(a, 11, 3) != 11 || a[0] != 0x7E || a[1] < 2)
        return 1;
    if (deviceLogEnabled(6))
        KP_DEVLOG(6, "return(%s)", FormatHexBytes(a, 11).c_str());
    char name[6];
    for (int i = 0; i < 5; ++i)
        name[i] = char(a[5 + i] ^ s);
    name[5] = 0;
    KP_DEVLOG(6, "board name (%s)", name);
    record->subType = 0;
    record->subType = oldSubType(name);
    return 0;
}

int EMCOM_GetSubTypeNew(COMDevice* port, CONNECTINFO* record, int random) {
    if (!port || !record)
        return 1;
    const uint8_t s = uint8_t(random);
    const uint8_t* k = kp::device::markers::kNewQuery;
    const uint8_t query[12] = {0x7E, 0x0A, 0x00, 0x7A, 0x10, s, uint8_t(k[0] ^ s), uint8_t(k[1] ^ s),
                               uint8_t(k[2] ^ s), uint8_t(k[3] ^ s), uint8_t(k[4] ^ s), 0xCE};
    if (port->WriteCom(query, 12) != 1)
        return 1;
    KP_DEVLOG(6, "Send new handshake protocol(12 Bytes)");
    uint8_t a[13];
    if (port->GetData(a, 13, 3) != 13 || a[0] != 0x7E || a[1] < 2)
        return 1;
    if (deviceLogEnabled(6))
        KP_DEVLOG(6, "return(%s)", FormatHexBytes(a, 13).c_str());
    if (a[3] != 0xFA || a[4] != 0x10)
        return 1;
    uint8_t sum = 0;
    for (int i = 5; i <= 10; ++i)
        sum = uint8_t(sum + a[i]);
    if (a[11] != sum) {
        KP_DEVLOG(3, "Failed, check sum error(%02X:%02X)!!", a[11], sum);
        return 1;
    }
    record->boardType = a[5] ^ s;
    record->firmwareType[1] = a[6] ^ s;
    record->firmwareVersion[1] = a[6] ^ s;
    record->firmwareVersion[2] = a[8] ^ s;
    record->firmwareVersion[3] = a[9] ^ s;
    const int hardwareSubType = a[7] ^ s;
    KP_DEVLOG(6, "from hardware subType is [%02x].", hardwareSubType);
    record->subType = 0;
    if (deviceConfig().manufacture != 2)
        HID_SetSubTypeByKind(record, hardwareSubType);
    return 0;
}

int EMCOM_HandShake(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record)
        return 1;
    KP_DEVLOG(6, "Begin.");
    deviceClock().sleepMs(250);
    const int random = GetRandNum() & 0xFF;
    int r = EMCOM_GetHardwareInfo(port, record);
    if (r != 0) {
        KP_DEVLOG(3, "EMCOM_GetHardwareInfo failed, return (%u).", unsigned(r));
        return 1;
    }
    if (record->firmwareType[1] < 0x21) {
        if (EMCOM_GetSubTypeOld(port, record, random) != 0) {
            KP_DEVLOG(3, "EMCOM_GetSubTypeOld failed.");
            return 1;
        }
        record->boardType = 1;
    } else if (EMCOM_GetSubTypeNew(port, record, random) != 0) {
        KP_DEVLOG(3, "[EMCOM_HandShake]EMCOM_GetSubTypeNew failed.");
        return 1;
    }
    record->CalibratePoints = 50;
    record->CalibrateOffset = 50;
    record->connectType = CONNECT_SERIAL;
    record->calibrateFlag = 1;
    record->hotkeyCapability = 1024;
    record->CalibrateJump = 500;
    if (record->boardType == 2) {
        record->hotkeyCapability = 0;
        record->CalibratePoints = 60;
        record->CalibrateOffset = 10;
        record->CalibrateJump = 100;
    }
    // The last connection record of the service configuration.
    std::atomic_ref<int32_t>(g_stLastConnection.boardType).store(record->boardType);
    char sn[kSerialNumberChars + 1];
    std::memcpy(sn, record->SN, kSerialNumberChars);
    sn[kSerialNumberChars] = 0;
    KP_DEVLOG(6, "EMCOM_HandShake OK!!(firmver:%d, boardType:%d, subType:%d, sn[%s])", record->firmwareType[1],
              record->boardType, record->subType, sn);
    return 0;
}

void EMCOM_SendReplyHB(COMDevice* port, int comNo, uint8_t q) {
    if (!port)
        return;
    const uint8_t answer[6] = {0x7E, 0x04, q, 0x7A, 0x52, 0xCE};
    if (port->WriteCom(answer, 6) == 1)
        KP_DEVLOG(6, "[%d]SendBackIdle (%s)", comNo, FormatHexBytes(answer, 6).c_str());
    else
        KP_DEVLOG(3, "wirte (%s) failed", port->PortName().c_str());
}

// --- decoder ---------------------------------------------------------------

int EMCOM_GetPenAngle(int dx, int dy) {
    constexpr double kPi = 3.1415;
    if (dx == 0)
        return dy < 0 ? 180 : 0;
    if (dy == 0)
        return dx > 0 ? 270 : 90;
    const double x = dx, y = dy;
    double a;
    if (dx < 0 && dy > 0)
        a = std::atan(-x / y) * 180 / kPi;
    else if (dx < 0 && dy < 0)
        a = std::atan(y / x) * 180 / kPi + 90;
    else if (dx > 0 && dy < 0)
        a = std::atan(-x / y) * 180 / kPi + 180;
    else
        a = std::atan(y / x) * 180 / kPi + 270;
    return int(a);
}

void EMCOM_ResetDecoderState() {
    DecoderState& d = decoder();
    std::lock_guard<std::mutex> lock(d.lock);
    d.brushState = 0;
    d.lastAngle = 0;
    d.midX = d.midY = 0;
    d.lastBrushTime = 0;
    d.prevStatus[0] = d.prevStatus[1] = 0;
}

namespace {

// Shortest frame that carries each command's payload.
int minimumLength(uint8_t command) {
    switch (command) {
    case 0x11: case 0x31: case 0x91: case 0x32: case 0x13: return 11;
    case 0x41: return 16;
    case 0x92: case 0x33: return 17;
    default: return 5;
    }
}

} // namespace

int EMCOM_PressXYPos(int c, const uint8_t* p, int n, const FREQINFO* W, int b) {
    if (!p || n < 1 || !W)
        return 0;
    if (n < 5)
        return 0;
    const bool hidRange = c >= 601 && c <= 799;
    if (p[0] != 0xFE && p[0] != (hidRange ? 0x80 : 0x7E))
        return 0;
    if (p[3] != 0xFA)
        return 0;
    if (!(p[n - 1] == 0xCE || (n > 5 && p[5] == 0xCE) || (n > 12 && p[12] == 0xCE) || (n > 16 && p[16] == 0xCE) ||
          (n > 18 && p[18] == 0xCE)))
        return 0;
    const int D = (b == 11 || b == 12) ? 460 : 260;
    if (deviceLogEnabled(6))
        KP_DEVLOG(6, "(%s)", FormatHexBytes(p, n).c_str());

    kp::device::IBoardHost& host = boardHost();
    const uint8_t cmd = p[4];
    if (cmd == 0x15 && p[1] == 5 && n > 5)
        host.ProcessButtonData(c, p[5]);

    DecoderState& d = decoder();
    std::lock_guard<std::mutex> lock(d.lock);
    if (d.brushState == 11 && cmd != 0x33 && cmd != 0x52) {
        if (GetElapsedTime(d.lastBrushTime) <= 1000) {
            KP_DEVLOG(6, "invalid data in 2 seconds, abandon...");
            return -1;
        }
    } else if (d.brushState == 13 && cmd != 0x33 && cmd != 0x51) {
        if (GetElapsedTime(d.lastBrushTime) <= 1000) {
            KP_DEVLOG(6, "maybe invalid data in 2 seconds, abandon....");
            return -1;
        }
    }
    if (n < minimumLength(cmd)) {
        KP_DEVLOG(6, "frame too short for command %02X (%d bytes)", cmd, n);
        return 0;
    }

    const bool correct = kp::device::g_nEMIRDoubleMode.load() == 0 &&
                         kp::device::g_nBoardInfoWriterOpen.load() == 0 && (b == 11 || b == 12);
    auto corrected = [correct](int& x, int& y) {
        if (correct) {
            int out[2];
            MapEMToIR(x, y, out);
            x = out[0];
            y = out[1];
        }
    };

    switch (cmd) {
    case 0x11:
    case 0x31: {
        int x = u16(p, 5), y = u16(p, 7);
        const int f = u16(p, 9);
        corrected(x, y);
        int type = inWindow(f, W->nFREQ_PENUP_MIN, W->nFREQ_PENUP_MAX)         ? PEN_LEFTUP
                   : inWindow(f, W->nFREQ_PENDOWN_MIN, W->nFREQ_PENDOWN_MAX)   ? PEN_LEFTDOWN
                   : inWindow(f, W->nFREQ_PENRIGHT_MIN, W->nFREQ_PENRIGHT_MAX) ? PEN_RIGHTDOWN
                   : inWindow(f, W->nFREQ_RESERVED_MIN, W->nFREQ_RESERVED_MAX) ? PEN_RESERVED
                   : inWindow(f, W->nFREQ_ERASER_MIN, W->nFREQ_ERASER_MAX)     ? PEN_ERASER
                                                                               : 0;
        if (type) {
            host.ProcessCursorData(c, 1, type, x, y, f, 1, 0, 0);
            return type;
        }
        break;
    }
    case 0x91:
    case 0x32: {
        int x = u16(p, 5), y = u16(p, 7);
        const int f = u16(p, 9);
        corrected(x, y);
        int type = inWindow(f, W->nFREQ_PENUP_MIN2, W->nFREQ_PENUP_MAX2)         ? PEN_LEFTUP
                   : inWindow(f, W->nFREQ_PENDOWN_MIN2, W->nFREQ_PENDOWN_MAX2)   ? PEN_LEFTDOWN
                   : inWindow(f, W->nFREQ_PENRIGHT_MIN2, W->nFREQ_PENRIGHT_MAX2) ? PEN_RIGHTDOWN
                   : inWindow(f, W->nFREQ_RESERVED_MIN2, W->nFREQ_RESERVED_MAX2) ? PEN_RESERVED
                                                                                 : 0;
        if (type) {
            host.ProcessCursorData(c, 2, type, x, y, f, 1, 0, 0);
            return type;
        }
        break;
    }
    case 0x13: {
        const int x = u16(p, 5), y = u16(p, 7);
        if (x != 0 || y != 0) {
            host.ProcessCursorData(c, 1, PEN_LEFTDOWN, x, y, p[10], 1, 0, 0);
            return kEMCompactPosition;
        }
        const uint8_t tray = p[9];
        const int selected = (tray & 1) ? 4 : (tray & 2) ? 3 : (tray & 4) ? 2 : (tray & 8) ? 1 : 0;
        host.ProcessPentrayData(c, selected, tray);
        return 0;
    }
    case 0x41: {
        if (p[9] == 0 && p[14] == 0) {
            const uint8_t tray = p[15];
            const int selected = (tray & 1) ? 4 : (tray & 2) ? 3 : (tray & 4) ? 2 : (tray & 8) ? 1 : 0;
            if (selected)
                host.ProcessPentrayData(c, selected, tray);
            return 0;
        }
        int last = 0;
        for (int pen = 0; pen < 2; ++pen) {
            const int o = 5 + pen * 5;
            const int x = u16(p, o), y = u16(p, o + 2), s = p[o + 4];
            int type;
            if (s == 7)
                type = PEN_LEFTDOWN;
            else if (s == 2)
                type = PEN_LEFTUP;
            else if (d.prevStatus[pen] == 7)
                type = PEN_LEFTDOWN;
            else
                continue;
            host.ProcessCursorData(c, pen + 1, type, x, y, 0, 0, 0, 0);
            KP_DEVLOG(7, "[%d]pen id[%d]type[%d]x[%d]y[%d]preflag[%d]curflag[%d]", c, pen + 1, type, x, y,
                      d.prevStatus[pen], s);
            d.prevStatus[pen] = s;
            last = type;
        }
        return last;
    }
    case 0x52:
        return kEMHeartbeat;
    case 0x92:
    case 0x33: {
        int x1 = u16(p, 5), y1 = u16(p, 7);
        const int f1 = u16(p, 9);
        int x2 = u16(p, 11), y2 = u16(p, 13);
        const int f2 = u16(p, 15);
        bool candidate;
        if (std::abs(x2 - x1) <= D && std::abs(y2 - y1) <= D)
            candidate = !(d.brushState == 1 || d.brushState == 4 || d.brushState == 5);
        else
            candidate = d.brushState == 11;
        corrected(x1, y1);
        KP_DEVLOG(7, "dx[%d], dy[%d], freq[%d], min[%d], max[%d]", x1, y1, f1, W->nFREQ_PAIBIL_MIN,
                  W->nFREQ_PAIBIL_MAX);
        if (!candidate) {
            int type = inWindow(f1, W->nFREQ_PENUP_MIN, W->nFREQ_PENUP_MAX)         ? PEN_LEFTUP
                       : inWindow(f1, W->nFREQ_PENRIGHT_MIN, W->nFREQ_PENRIGHT_MAX) ? PEN_RIGHTDOWN
                       : inWindow(f1, W->nFREQ_RESERVED_MIN, W->nFREQ_RESERVED_MAX) ? PEN_RESERVED
                       : inWindow(f1, W->nFREQ_ERASER_MIN, W->nFREQ_ERASER_MAX)     ? PEN_ERASER
                                                                                    : 0;
            if (type)
                host.ProcessCursorData(c, 1, type, x1, y1, f1, 1, 0, 0);
        } else if (inWindow(f1, W->nFREQ_PAIBIUP_MIN, W->nFREQ_PAIBIUP_MAX) && d.brushState == 11) {
            d.brushState = PEN_BRUSHUP;
            host.ProcessCursorData(c, 1, PEN_BRUSHUP, x1, y1, d.lastAngle, 1, f1, f2);
            return PEN_BRUSHUP;
        }
        corrected(x2, y2);
        KP_DEVLOG(7, "dxx[%d], dyy[%d], freq[%d], min[%d], max[%d]", x2, y2, f2, W->nFREQ_PAIBIH_MIN,
                  W->nFREQ_PAIBIH_MAX);
        const int dx = x2 - x1, dy = y2 - y1;
        const int sum = std::abs(dx) + std::abs(dy);
        const int angle = EMCOM_GetPenAngle(dx, dy);
        d.lastAngle = angle;
        KP_DEVLOG(7, "relx[%f], rely[%f], rate[%d], sumxy[%d]", double(dx), double(dy), angle, sum);
        if (!candidate) {
            const bool pen1Down = inWindow(f1, W->nFREQ_PENDOWN_MIN, W->nFREQ_PENDOWN_MAX);
            int type = inWindow(f2, W->nFREQ_PENUP_MIN2, W->nFREQ_PENUP_MAX2)         ? PEN_LEFTUP
                       : inWindow(f2, W->nFREQ_PENDOWN_MIN2, W->nFREQ_PENDOWN_MAX2)   ? PEN_LEFTDOWN
                       : inWindow(f2, W->nFREQ_PENRIGHT_MIN2, W->nFREQ_PENRIGHT_MAX2) ? PEN_RIGHTDOWN
                       : inWindow(f2, W->nFREQ_RESERVED_MIN2, W->nFREQ_RESERVED_MAX2) ? PEN_RESERVED
                                                                                      : 0;
            if (type) {
                if ((type == PEN_LEFTUP || type == PEN_LEFTDOWN) && pen1Down)
                    host.ProcessCursorData(c, 1, PEN_LEFTDOWN, x1, y1, f1, 1, 0, 0);
                host.ProcessCursorData(c, 2, type, x2, y2, f2, 1, 0, 0);
                d.brushState = type;
                return type;
            }
        } else if (inWindow(f1, W->nFREQ_PAIBIL_MIN, W->nFREQ_PAIBIL_MAX) &&
                   inWindow(f2, W->nFREQ_PAIBIH_MIN, W->nFREQ_PAIBIH_MAX) && sum < D) {
            d.midX = (x1 + x2) / 2;
            d.midY = (y1 + y2) / 2;
            d.brushState = PEN_BRUSHDOWN;
            host.ProcessCursorData(c, 1, PEN_BRUSHDOWN, d.midX, d.midY, angle, 1, f1, f2);
            d.lastBrushTime = deviceClock().nowMs();
            return PEN_BRUSHDOWN;
        }
        break;
    }
    default:
        break;
    }
    if (d.brushState == PEN_BRUSHDOWN && cmd == 0x33) {
        host.ProcessCursorData(c, 1, PEN_BRUSHDOWN, d.midX, d.midY, d.lastAngle, 1, 0, 0);
        d.lastBrushTime = deviceClock().nowMs();
        return PEN_BRUSHDOWN;
    }
    return 0;
}

// --- Zelk boards -----------------------------------------------------------

uint8_t EMCOM_ZelkRandom() { return g_zelkRandom.load(); }

int EMCOM_ZelkHandShake(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record)
        return -1;
    const uint8_t* m = kp::device::markers::kOldQuery;
    std::minstd_rand gen(uint32_t(std::time(nullptr)));
    auto excluded = [m](uint8_t s) {
        if (s == 0xFF || uint8_t('K' ^ s) == 0xFF)
            return true;
        for (int i = 0; i < 4; ++i)
            if (s == m[i] || uint8_t(m[i] ^ s) == 0xFF)
                return true;
        return false;
    };
    uint8_t s;
    do
        s = uint8_t(gen());
    while (excluded(s));
    g_zelkRandom.store(s);
    const uint8_t query[7] = {0xFF, s, uint8_t(m[0] ^ s), uint8_t(m[1] ^ s), uint8_t(m[2] ^ s), uint8_t(m[3] ^ s),
                              0x00};
    if (port->WriteCom(query, 7) != 1) {
        KP_DEVLOG(3, "write (%s) failed", port->PortName().c_str());
        return 1;
    }
    uint8_t a[6] = {};
    port->WaitForBytes(5, COMDevice::kReadTotalMs);
    if (port->ReadCom(a, 5) != 5) {
        KP_DEVLOG(3, "read failed");
        return 1;
    }
    for (int i = 0; i < 5; ++i)
        a[i] ^= s;
    const char* answer = reinterpret_cast<const char*>(a); // a[5] is 0
    KP_DEVLOG(6, "get (%s)", answer);
    int model = -1;
    for (int i = 0; i < 6; ++i)
        if (std::memcmp(answer, kZelkModels[i], 5) == 0)
            model = i;
    if (model < 0) {
        KP_DEVLOG(6, "zelk handshake failed");
        return 1;
    }
    record->CalibratePoints = 50;
    record->CalibrateOffset = 50;
    record->boardType = 1;
    record->baudrate = 19200;
    record->connectType = CONNECT_SERIAL;
    record->calibrateFlag = 1;
    record->hotkeyCapability = 1024;
    record->CalibrateJump = 500;
    static const int subTypes[6] = {0x312, 0, 0x112, 0, 0x312, 0}; // KR412 .. KR417
    record->subType = subTypes[model];
    return 0;
}

int EMCOM_ZelkPressXYPos(int c, const uint8_t* r) {
    if (c < 0 || !r)
        return -1;
    for (int i = 1; i <= 4; ++i)
        if (r[i] & 0x80)
            return -1;
    int type = r[0] == 0x81 ? PEN_LEFTUP : r[0] == 0x83 ? PEN_LEFTDOWN : r[0] == 0x85 ? PEN_RIGHTDOWN
             : r[0] == 0x87 ? PEN_RESERVED : 0;
    const int x = r[1] + 128 * r[2], y = r[3] + 128 * r[4];
    boardHost().ProcessCursorData(c, 1, type, x, y, 0, 0, 0, 0);
    KP_DEVLOG(6, "pentype[%d], x[%d], y[%d]", type, x, y);
    return type;
}
