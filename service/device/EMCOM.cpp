/*
 * Speaks the serial protocol of the EM boards: the handshakes query firmware and model through a
 * COMDevice and fill the connection record, and the decoders turn later frames into pen, button
 * and pen-tray events for the board host. The firmware number is read first because it decides
 * between the old and the new model query. Frame decoding keeps a brush stroke and the pens'
 * previous status per connection number, under that connection's lock, so the frames of one
 * connection must arrive in order. Zelk boards have their own handshake and a decoder that uses
 * none of this state.
 */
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

// Low byte first: 0x34 0x12 gives 0x1234, or 4660. The caller must have checked that p[i + 1]
// still lies in the frame.
int u16(const uint8_t* p, int i) { return int(p[i]) | (int(p[i + 1]) << 8); }

bool inWindow(int f, int min, int max) { return min <= f && f <= max; }

// The decoder state of one connection: the brush and the two pens' last
// status belong to the board that sent them, so boards read at once never
// continue each other's strokes. Guarded by its own lock around each decode.
struct DecoderState {
    // Held through the whole decode, calls into the board host included. It is not recursive, so
    // code reached from those calls on the same thread must not reset this connection's decoder.
    std::mutex lock;
    // Holds more than brush states: a coil pair read as two pens stores the second pen's type
    // here, which then influences whether the next close pair may be a brush.
    int brushState = 0;
    int lastAngle = 0;
    // Midpoint of the last recognised brush touch, reported again when a later brush frame cannot
    // be decided.
    int midX = 0, midY = 0;
    int32_t lastBrushTime = 0;
    // Status byte of each pen's last reported 0x41 entry, index 0 for pen 1.
    int prevStatus[2] = {0, 0};

    void clear() {
        brushState = 0;
        lastAngle = 0;
        midX = midY = 0;
        lastBrushTime = 0;
        prevStatus[0] = prevStatus[1] = 0;
    }
};

// One state per connection number (serial, LAN, device nodes, USB and HID
// numbers all lie below 1024); fixed storage, so a board that comes and goes
// leaves nothing behind.
constexpr int kDecoderStates = 1024;

DecoderState* decoderTable() {
    // Built on the first call; the language makes that first construction safe against several
    // readers arriving at once.
    static DecoderState table[kDecoderStates];
    return table;
}

DecoderState& decoder(int comNo) {
    // Numbers outside 0 to 1023 share the last entry, so the index stays within the table.
    return decoderTable()[comNo >= 0 && comNo < kDecoderStates ? comNo : kDecoderStates - 1];
}

// Mask byte of the latest Zelk handshake, one for the whole process: the next handshake replaces
// it.
std::atomic<uint8_t> g_zelkRandom{0};

// The order is tied to the subTypes table in EMCOM_ZelkHandShake, which is read with the same
// index; change both together.
const char* const kZelkModels[6] = {"KR412", "KR413", "KR414", "KR415", "KR416", "KR417"};

} // namespace

// --- handshake -------------------------------------------------------------

int EMCOM_GetHardwareInfo(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record)
        return 1;
    KP_DEVLOG(6, "Begin.");
    std::memset(record->firmwareVersion, 0, sizeof record->firmwareVersion);
    // The queries differ only in byte 6, and each reply brings two version bytes. Byte 8 of the
    // first reply becomes firmwareType[1], on which the handshake later chooses the model query;
    // bytes 7 and 8 of the second go to firmwareVersion[2] and [3].
    static const uint8_t queryA[9] = {0x7E, 0x07, 0x00, 0x7A, 0xFF, 0x03, 0x03, 0x0A, 0xCE};
    static const uint8_t queryB[9] = {0x7E, 0x07, 0x00, 0x7A, 0xFF, 0x03, 0x02, 0x0A, 0xCE};
    uint8_t a[11];
    bool ok = false;
    // Each query gets two tries with a 250 ms pause after a failed one, so a silent board costs at
    // least 500 ms here on top of the read timeouts.
    for (int tries = 0; tries < 2 && !ok; ++tries) {
        if (port->WriteCom(queryA, 9) == 1 && port->GetData(a, 11, 1) == 11 && a[0] == 0x7E && a[3] == 0xFA &&
            a[4] == 0xFF && a[5] == 0x03 && a[9] == 0x0C && a[10] == 0xCE)
            ok = true;
        else
            deviceClock().sleepMs(250);
    }
    if (!ok)
        return 1;
    // Written before the second query is sent, so a failure from here on leaves the record partly
    // filled.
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
    // The dual setting is looked at before the manufacture. PM506 gives 0x112 with dual 1, 0x116
    // with dual 2 and manufacture 1, and 0 with dual 0 and manufacture 5. A result of 0 means that
    // the combination has no subtype; it is not an error.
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
    // Reached only when neither dual nor manufacture chose a rule above. The 0 of PM503 has the
    // same effect as a name that is not listed.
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
    // The mask s travels in clear and the marker bytes are XORed with it. The name in the reply is
    // masked with the same byte, so a second XOR restores it: with s = 0x5A, 'P' (0x50) travels as
    // 0x0A and comes back as 0x50.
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
    // The five name characters sit in bytes 5 to 9 and carry no terminator; the zero added after
    // them lets oldSubType use strcmp.
    for (int i = 0; i < 5; ++i)
        name[i] = char(a[5 + i] ^ s);
    name[5] = 0;
    KP_DEVLOG(6, "board name (%s)", name);
    record->subType = 0;
    // A name without a subtype still counts as a successful handshake, with subType 0.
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
    // The sum runs over bytes 5 to 10 as received, still masked, and keeps only its low eight
    // bits: 0xF0 + 0x20 gives 0x10. Unmasking before this check would make it fail.
    uint8_t sum = 0;
    for (int i = 5; i <= 10; ++i)
        sum = uint8_t(sum + a[i]);
    if (a[11] != sum) {
        KP_DEVLOG(3, "Failed, check sum error(%02X:%02X)!!", a[11], sum);
        return 1;
    }
    // The record is first written here, after the last check, so a rejected reply leaves it as it
    // was. The firmware bytes replace those that EMCOM_GetHardwareInfo stored.
    record->boardType = a[5] ^ s;
    record->firmwareType[1] = a[6] ^ s;
    record->firmwareVersion[1] = a[6] ^ s;
    record->firmwareVersion[2] = a[8] ^ s;
    record->firmwareVersion[3] = a[9] ^ s;
    const int hardwareSubType = a[7] ^ s;
    KP_DEVLOG(6, "from hardware subType is [%02x].", hardwareSubType);
    record->subType = 0;
    // With manufacture 2 the subtype from the board is ignored and stays 0.
    if (deviceConfig().manufacture != 2)
        HID_SetSubTypeByKind(record, hardwareSubType);
    return 0;
}

void EMCOM_SetRecordDefaults(CONNECTINFO* record, int connectType) {
    // These values overwrite whatever the record held, so settings of a particular family must be
    // written after this call. The board type is left to the caller.
    record->CalibratePoints = 50;
    record->CalibrateOffset = 50;
    record->connectType = connectType;
    record->calibrateFlag = 1;
    record->hotkeyCapability = 1024;
    record->CalibrateJump = 500;
}

int EMCOM_HandShake(COMDevice* port, CONNECTINFO* record) {
    if (!port || !record)
        return 1;
    KP_DEVLOG(6, "Begin.");
    deviceClock().sleepMs(250);
    // One mask byte serves whichever model query follows.
    const int random = GetRandNum() & 0xFF;
    int r = EMCOM_GetHardwareInfo(port, record);
    if (r != 0) {
        KP_DEVLOG(3, "EMCOM_GetHardwareInfo failed, return (%u).", unsigned(r));
        return 1;
    }
    // Firmware below 0x21 gets the old query, whose reply names a model but no family, so the
    // family is set to 1 here. From 0x21 on, EMCOM_GetSubTypeNew takes the family from the reply.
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
    EMCOM_SetRecordDefaults(record, CONNECT_SERIAL);
    // Must follow the defaults, which would otherwise overwrite these values for the AR family.
    if (record->boardType == 2) {
        record->hotkeyCapability = 0;
        record->CalibratePoints = 60;
        record->CalibrateOffset = 10;
        record->CalibrateJump = 100;
    }
    // The last connection record of the service configuration.
    std::atomic_ref<int32_t>(g_stLastConnection.boardType).store(record->boardType);
    // The 30 serial characters need not end in a zero, so the log prints a terminated copy.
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
    // The caller's q goes back unchanged as the third byte. A failed write is logged but not
    // reported to the caller.
    const uint8_t answer[6] = {0x7E, 0x04, q, 0x7A, 0x52, 0xCE};
    if (port->WriteCom(answer, 6) == 1)
        KP_DEVLOG(6, "[%d]SendBackIdle (%s)", comNo, FormatHexBytes(answer, 6).c_str());
    else
        KP_DEVLOG(3, "wirte (%s) failed", port->PortName().c_str());
}

// --- decoder ---------------------------------------------------------------

int EMCOM_GetPenAngle(int dx, int dy) {
    // Degrees grow from dy > 0 (0) through dx < 0 (90) and dy < 0 (180) to dx > 0 (270). For steps
    // of 10 on both axes, (-10, 10) gives 45, (-10, -10) 135, (10, -10) 225 and (10, 10) 315.
    constexpr double kPi = 3.1415;
    // The axes are answered without a division; two coils on the same point give 0.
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
    // The fraction is cut off, not rounded.
    return int(a);
}

void EMCOM_ResetDecoderState() {
    // Each state is locked by itself, so boards on other connections can go on decoding during a
    // full reset.
    for (int i = 0; i < kDecoderStates; ++i)
        EMCOM_ResetDecoderState(i);
}

void EMCOM_ResetDecoderState(int comNo) {
    DecoderState& d = decoder(comNo);
    // Waits for a decode in progress on this connection, so a frame never sees half-cleared state.
    std::lock_guard<std::mutex> lock(d.lock);
    d.clear();
}

namespace {

// Shortest frame that carries each command's payload.
int minimumLength(uint8_t command) {
    // The decoders index the frame without checks of their own and rely on these lengths. One
    // pen's frequency ends at byte 10, so 11 bytes are needed; the tray byte of 0x41 is byte 15,
    // so 16; the second coil's frequency ends at byte 16, so 17.
    switch (command) {
    case 0x11: case 0x31: case 0x91: case 0x32: case 0x13: return 11;
    case 0x41: return 16;
    case 0x92: case 0x33: return 17;
    default: return 5;
    }
}

} // namespace

namespace {

// The header checks every decoded frame passes: start byte (0x80 on the HID
// connection numbers, 0x7E on the others, 0xFE on both), the board-to-host
// direction and an end byte where one of the frame layouts puts it.
bool acceptedFrame(int comNo, const uint8_t* frame, int length) {
    // Five bytes are the least that make the direction byte 3 and the command byte 4 readable.
    if (length < 5)
        return false;
    const bool hidRange = comNo >= 601 && comNo <= 799;
    if (frame[0] != 0xFE && frame[0] != (hidRange ? 0x80 : 0x7E))
        return false;
    if (frame[3] != 0xFA)
        return false;
    const int n = length;
    // The end byte may come before the end of the buffer: 64 bytes with 0xCE at index 12 pass even
    // when the last byte is 0. Each index is compared with the length first, so short frames are
    // not read past their end.
    return frame[n - 1] == 0xCE || (n > 5 && frame[5] == 0xCE) || (n > 12 && frame[12] == 0xCE) ||
           (n > 16 && frame[16] == 0xCE) || (n > 18 && frame[18] == 0xCE);
}

// Within a second of a brush report, frames of other commands are noise.
bool brushGuardDrops(const DecoderState& d, uint8_t command) {
    // While the brush is down, 0x33 and 0x52 pass; after a lift, 0x33 and 0x51 do. The time is
    // taken at touches, not at the lift, so after a lift the second still counts from the last
    // touch report.
    if (d.brushState == PEN_BRUSHDOWN && command != 0x33 && command != 0x52) {
        if (GetElapsedTime(d.lastBrushTime) <= 1000) {
            KP_DEVLOG(6, "invalid data in 2 seconds, abandon...");
            return true;
        }
    } else if (d.brushState == PEN_BRUSHUP && command != 0x33 && command != 0x51) {
        if (GetElapsedTime(d.lastBrushTime) <= 1000) {
            KP_DEVLOG(6, "maybe invalid data in 2 seconds, abandon....");
            return true;
        }
    }
    return false;
}

// Pen type of the first pen's frequency, 0 when no window holds it. The first
// pen of a two-coil frame has no tip window of its own.
int firstPenType(const FREQINFO& w, int f, bool tipWindow) {
    // Both bounds belong to a window and the first match wins. With hover 100 to 200 and tip 200
    // to 300, a frequency of 200 is a hover.
    if (inWindow(f, w.nFREQ_PENUP_MIN, w.nFREQ_PENUP_MAX))
        return PEN_LEFTUP;
    if (tipWindow && inWindow(f, w.nFREQ_PENDOWN_MIN, w.nFREQ_PENDOWN_MAX))
        return PEN_LEFTDOWN;
    if (inWindow(f, w.nFREQ_PENRIGHT_MIN, w.nFREQ_PENRIGHT_MAX))
        return PEN_RIGHTDOWN;
    if (inWindow(f, w.nFREQ_RESERVED_MIN, w.nFREQ_RESERVED_MAX))
        return PEN_RESERVED;
    if (inWindow(f, w.nFREQ_ERASER_MIN, w.nFREQ_ERASER_MAX))
        return PEN_ERASER;
    return 0;
}

// Pen type of the second pen's frequency (no eraser window).
int secondPenType(const FREQINFO& w, int f) {
    // Tests the second set of windows (MIN2/MAX2) in the same order, so hover wins over tip here
    // too.
    return inWindow(f, w.nFREQ_PENUP_MIN2, w.nFREQ_PENUP_MAX2)         ? PEN_LEFTUP
           : inWindow(f, w.nFREQ_PENDOWN_MIN2, w.nFREQ_PENDOWN_MAX2)   ? PEN_LEFTDOWN
           : inWindow(f, w.nFREQ_PENRIGHT_MIN2, w.nFREQ_PENRIGHT_MAX2) ? PEN_RIGHTDOWN
           : inWindow(f, w.nFREQ_RESERVED_MIN2, w.nFREQ_RESERVED_MAX2) ? PEN_RESERVED
                                                                       : 0;
}

// Pen-tray slot of the tray bits: 4 for bit 0 down to 1 for bit 3, 0 for none.
int traySlot(uint8_t tray) {
    // The lowest set bit wins: 0x06 has bits 1 and 2 set and gives slot 3.
    return (tray & 1) ? 4 : (tray & 2) ? 3 : (tray & 4) ? 2 : (tray & 8) ? 1 : 0;
}

// One decode: the frame, its connection and board, and what the steps share.
struct FrameDecode {
    int comNo;
    const uint8_t* frame;
    // The windows, state and host are references, so a FrameDecode is valid only within the
    // EMCOM_PressXYPos call that built it, while that call holds the state's lock.
    const FREQINFO& windows;
    DecoderState& state;
    kp::device::IBoardHost& host;
    bool correctToIR; // composite boards map EM points into the IR frame
    int brushSpan;    // largest coil distance of a brush

    // Replaces x and y in place with their place in the IR frame, or leaves them alone when no
    // correction applies.
    void corrected(int& x, int& y) const {
        if (!correctToIR)
            return;
        int out[2];
        MapEMToIR(x, y, out);
        x = out[0];
        y = out[1];
    }
};

// An empty result: nothing decided; the brush stroke may still go on.
constexpr int kUndecided = -2;

// 0x11/0x31 (pen 1) and 0x91/0x32 (pen 2): one pen's position and frequency.
int decodeOnePen(const FrameDecode& f, int pen) {
    int x = u16(f.frame, 5), y = u16(f.frame, 7);
    const int freq = u16(f.frame, 9);
    f.corrected(x, y);
    // Each pen is judged by its own windows. A frequency outside them sends no event and leaves
    // the frame undecided.
    const int type = pen == 1 ? firstPenType(f.windows, freq, true) : secondPenType(f.windows, freq);
    if (!type)
        return kUndecided;
    f.host.ProcessCursorData(f.comNo, pen, type, x, y, freq, 1, 0, 0);
    return type;
}

// 0x13: a compact tip position, or the pen tray when the position is zero.
int decodeCompactPosition(const FrameDecode& f) {
    const int x = u16(f.frame, 5), y = u16(f.frame, 7);
    if (x != 0 || y != 0) {
        f.host.ProcessCursorData(f.comNo, 1, PEN_LEFTDOWN, x, y, f.frame[10], 1, 0, 0);
        return kEMCompactPosition;
    }
    const uint8_t tray = f.frame[9];
    // Reported even when no tray bit is set, with slot 0; a 0x41 frame reports the tray only for a
    // set bit.
    f.host.ProcessPentrayData(f.comNo, traySlot(tray), tray);
    return 0;
}

// 0x41: two pens with a status byte each (7 down, 2 up), or the pen tray.
int decodeTwoPenStatus(const FrameDecode& f) {
    const uint8_t* p = f.frame;
    // Bytes 9 and 14 are the two status bytes; with both zero, byte 15 carries the tray bits.
    if (p[9] == 0 && p[14] == 0) {
        const uint8_t tray = p[15];
        const int selected = traySlot(tray);
        if (selected)
            f.host.ProcessPentrayData(f.comNo, selected, tray);
        return 0;
    }
    int last = 0;
    for (int pen = 0; pen < 2; ++pen) {
        // Each pen takes five bytes: pen 1 lies in bytes 5 to 9, pen 2 in bytes 10 to 14.
        const int o = 5 + pen * 5;
        const int x = u16(p, o), y = u16(p, o + 2), status = p[o + 4];
        int type;
        // A status other than 7 or 2 continues a touch for one frame only, because the odd status
        // is then remembered: 7, 3, 3 reports down, down and then nothing.
        if (status == 7)
            type = PEN_LEFTDOWN;
        else if (status == 2)
            type = PEN_LEFTUP;
        else if (f.state.prevStatus[pen] == 7)
            type = PEN_LEFTDOWN;
        else
            continue;
        f.host.ProcessCursorData(f.comNo, pen + 1, type, x, y, 0, 0, 0, 0);
        KP_DEVLOG(7, "[%d]pen id[%d]type[%d]x[%d]y[%d]preflag[%d]curflag[%d]", f.comNo, pen + 1, type, x, y,
                  f.state.prevStatus[pen], status);
        // Updated after the log line, which prints the former status next to the new one.
        f.state.prevStatus[pen] = status;
        last = type;
    }
    // The type of the last pen reported, so pen 2 hides pen 1 in the result; 0 when neither was
    // reported.
    return last;
}

// 0x92/0x33: two coils. Close together they may be the two coils of a brush
// (a candidate); apart they are two pens.
int decodeCoilPair(const FrameDecode& f) {
    const FREQINFO& w = f.windows;
    DecoderState& d = f.state;
    int x1 = u16(f.frame, 5), y1 = u16(f.frame, 7);
    const int f1 = u16(f.frame, 9);
    int x2 = u16(f.frame, 11), y2 = u16(f.frame, 13);
    const int f2 = u16(f.frame, 15);
    bool candidate;
    // The distances are taken from the raw positions, before any correction. A close pair is no
    // candidate while the state holds a tip, side-button or reserved pen, so two writing pens that
    // meet do not turn into a brush. A wide pair is a candidate only during a brush touch.
    if (std::abs(x2 - x1) <= f.brushSpan && std::abs(y2 - y1) <= f.brushSpan)
        candidate = !(d.brushState == PEN_LEFTDOWN || d.brushState == PEN_RIGHTDOWN || d.brushState == PEN_RESERVED);
    else
        candidate = d.brushState == PEN_BRUSHDOWN;
    f.corrected(x1, y1);
    KP_DEVLOG(7, "dx[%d], dy[%d], freq[%d], min[%d], max[%d]", x1, y1, f1, w.nFREQ_PAIBIL_MIN, w.nFREQ_PAIBIL_MAX);
    if (!candidate) {
        // The tip window is left out here; a first pen that writes is reported further down, once
        // the second frequency is known.
        const int type = firstPenType(w, f1, false);
        if (type)
            f.host.ProcessCursorData(f.comNo, 1, type, x1, y1, f1, 1, 0, 0);
    } else if (inWindow(f1, w.nFREQ_PAIBIUP_MIN, w.nFREQ_PAIBIUP_MAX) && d.brushState == PEN_BRUSHDOWN) {
        // The lift is reported at the first coil, not at the midpoint, with the angle of an
        // earlier pair, because this frame's angle is not computed yet.
        d.brushState = PEN_BRUSHUP;
        f.host.ProcessCursorData(f.comNo, 1, PEN_BRUSHUP, x1, y1, d.lastAngle, 1, f1, f2);
        return PEN_BRUSHUP;
    }
    f.corrected(x2, y2);
    KP_DEVLOG(7, "dxx[%d], dyy[%d], freq[%d], min[%d], max[%d]", x2, y2, f2, w.nFREQ_PAIBIH_MIN,
              w.nFREQ_PAIBIH_MAX);
    const int dx = x2 - x1, dy = y2 - y1;
    // A stricter test than the candidate check. With a span of 260, coils 200 apart in x and 100
    // in y are a candidate, but their sum of 300 keeps them from counting as a brush touch.
    const int sum = std::abs(dx) + std::abs(dy);
    const int angle = EMCOM_GetPenAngle(dx, dy);
    d.lastAngle = angle;
    KP_DEVLOG(7, "relx[%f], rely[%f], rate[%d], sumxy[%d]", double(dx), double(dy), angle, sum);
    if (!candidate) {
        const bool pen1Down = inWindow(f1, w.nFREQ_PENDOWN_MIN, w.nFREQ_PENDOWN_MAX);
        const int type = secondPenType(w, f2);
        if (type) {
            // Pen 1's held-back touch is sent only when pen 2 hovers or writes, and before pen 2's
            // own event.
            if ((type == PEN_LEFTUP || type == PEN_LEFTDOWN) && pen1Down)
                f.host.ProcessCursorData(f.comNo, 1, PEN_LEFTDOWN, x1, y1, f1, 1, 0, 0);
            f.host.ProcessCursorData(f.comNo, 2, type, x2, y2, f2, 1, 0, 0);
            // Remembered for the next pair: a tip, side-button or reserved type rules out a brush,
            // while a hover allows one again.
            d.brushState = type;
            return type;
        }
    } else if (inWindow(f1, w.nFREQ_PAIBIL_MIN, w.nFREQ_PAIBIL_MAX) &&
               inWindow(f2, w.nFREQ_PAIBIH_MIN, w.nFREQ_PAIBIH_MAX) && sum < f.brushSpan) {
        d.midX = (x1 + x2) / 2;
        d.midY = (y1 + y2) / 2;
        d.brushState = PEN_BRUSHDOWN;
        f.host.ProcessCursorData(f.comNo, 1, PEN_BRUSHDOWN, d.midX, d.midY, angle, 1, f1, f2);
        // Restarts the second during which brushGuardDrops discards other commands.
        d.lastBrushTime = deviceClock().nowMs();
        return PEN_BRUSHDOWN;
    }
    return kUndecided;
}

} // namespace

// Gives the pen type reported, kEMHeartbeat or kEMCompactPosition, -1 when the brush guard drops
// the frame, and otherwise 0. A 0 does not prove that no event was sent: tray and button reports
// return it, and so does a coil pair that reported only pen 1.
int EMCOM_PressXYPos(int comNo, const uint8_t* frame, int length, const FREQINFO* windows, int boardType) {
    if (!frame || !windows || !acceptedFrame(comNo, frame, length))
        return 0;
    const bool secondComposite = boardType == BOARD_NEWEMIR || boardType == BOARD_NEWEMIR_EM;
    if (deviceLogEnabled(6))
        KP_DEVLOG(6, "(%s)", FormatHexBytes(frame, length).c_str());

    kp::device::IBoardHost& host = boardHost();
    const uint8_t cmd = frame[4];
    // Sent before the brush guard, so a button also works during a stroke. Decoding goes on
    // afterwards, and the command matches no case of the switch below.
    if (cmd == 0x15 && frame[1] == 5 && length > 5)
        host.ProcessButtonData(comNo, frame[5]);

    DecoderState& d = decoder(comNo);
    std::lock_guard<std::mutex> lock(d.lock);
    if (brushGuardDrops(d, cmd))
        return -1;
    if (length < minimumLength(cmd)) {
        KP_DEVLOG(6, "frame too short for command %02X (%d bytes)", cmd, length);
        return 0;
    }

    // Correction needs a second-generation composite board with both the double mode and the board
    // info writer off.
    const bool correct = kp::device::g_nEMIRDoubleMode.load() == 0 &&
                         kp::device::g_nBoardInfoWriterOpen.load() == 0 && secondComposite;
    const FrameDecode f{comNo, frame, *windows, d, host, correct, secondComposite ? 460 : 260};
    int result = kUndecided;
    switch (cmd) {
    case 0x11: case 0x31: result = decodeOnePen(f, 1); break;
    case 0x91: case 0x32: result = decodeOnePen(f, 2); break;
    case 0x13: result = decodeCompactPosition(f); break;
    case 0x41: result = decodeTwoPenStatus(f); break;
    case 0x52: result = kEMHeartbeat; break;
    case 0x92: case 0x33: result = decodeCoilPair(f); break;
    default: break;
    }
    // The undecided value never reaches the caller. A 0 from a tray report is a decision and
    // returns here.
    if (result != kUndecided)
        return result;
    // A brush stroke goes on at its midpoint while the brush frames keep coming.
    if (d.brushState == PEN_BRUSHDOWN && cmd == 0x33) {
        // Repeats the stored midpoint with zeros for the coil frequencies. The angle is fresh,
        // since decodeCoilPair stored it from this very frame, and the new time keeps the guard
        // active.
        host.ProcessCursorData(comNo, 1, PEN_BRUSHDOWN, d.midX, d.midY, d.lastAngle, 1, 0, 0);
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
    // Rejects masks that would turn a marker byte into 0x00 or 0xFF, the query's last and first
    // byte. The test on 'K' (0x4B), the first letter of each model name, excludes 0xB4, which
    // would make the answer begin with 0xFF.
    auto excluded = [m](uint8_t s) {
        if (s == 0xFF || uint8_t('K' ^ s) == 0xFF)
            return true;
        for (int i = 0; i < 4; ++i)
            if (s == m[i] || uint8_t(m[i] ^ s) == 0xFF)
                return true;
        return false;
    };
    // At most ten of the 256 byte values are excluded, so a usable one turns up after a few draws.
    uint8_t s;
    do
        s = uint8_t(gen());
    while (excluded(s));
    // Stored before the query goes out, so the new mask stays even when the handshake fails.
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
    EMCOM_SetRecordDefaults(record, CONNECT_SERIAL);
    // The answer names only the model, so family and baud rate are fixed values here.
    record->boardType = 1;
    record->baudrate = 19200;
    static const int subTypes[6] = {0x312, 0, 0x112, 0, 0x312, 0}; // KR412 .. KR417
    // KR414 is index 2 and gives 0x112. KR413, KR415 and KR417 get subtype 0 and still succeed.
    record->subType = subTypes[model];
    return 0;
}

int EMCOM_ZelkPressXYPos(int c, const uint8_t* r) {
    if (c < 0 || !r)
        return -1;
    // Position bytes carry seven bits, so a set top bit means that the five bytes are not one
    // whole report. The caller must supply five readable bytes.
    for (int i = 1; i <= 4; ++i)
        if (r[i] & 0x80)
            return -1;
    int type = r[0] == 0x81 ? PEN_LEFTUP : r[0] == 0x83 ? PEN_LEFTDOWN : r[0] == 0x85 ? PEN_RIGHTDOWN
             : r[0] == 0x87 ? PEN_RESERVED : 0;
    // The second byte of each pair counts in steps of 128: 0x10 and 0x02 give 16 + 256 = 272, and
    // the largest coordinate is 16383.
    const int x = r[1] + 128 * r[2], y = r[3] + 128 * r[4];
    boardHost().ProcessCursorData(c, 1, type, x, y, 0, 0, 0, 0);
    KP_DEVLOG(6, "pentype[%d], x[%d], y[%d]", type, x, y);
    return type;
}
