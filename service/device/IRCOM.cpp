// IR boards on serial ports and on USB: commands, handshakes, parsers,
// serial numbers, scans and reader threads.
#include "service/device/IRCOM.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceScan.h"
#include "service/device/DeviceThreads.h"
#include "service/device/HIDRequests.h"
#include "service/device/USBDevice.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ServerConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace kp::device;

// Finds infrared boards on serial ports and USB, brings them into operation and turns their
// packets into cursor, pen and tray calls on the host. A scan opens the device, runs the handshake
// (stop, version, detect, start), builds the board record and closes the device again. Registering
// the record then starts a reader thread, which reopens the device by the name in the record and
// reads until it is told to stop or meets too many errors. The subtype taken from the version
// answer decides which parser the reader uses. Detect answers and the last pen-tray bytes live in
// process-wide atomics, shared by the boards that use them.
std::atomic<int> g_nIRXResolution{0};
// Both values start at 0, which roverOnScreen treats as unknown, so serial rover positions are
// dropped until a detect answer has filled them. A later detect answer overwrites the pair.
std::atomic<int> g_nIRYResolution{0};

namespace {

// A subtype listed here makes the serial reader expect 16-byte packets with a checksum instead of
// 8-byte ones. The values are the four version digits read as hex, so version 4210 is 0x4210. The
// table is searched from end to end, so its order is free, but the count in the assertion must
// follow each change.
constexpr uint16_t k16ByteSubTypes[] = {
    0x1202, 0x1206, 0x2202, 0x4165, 0x4201, 0x4202, 0x4205, 0x4206, 0x4207, 0x4210, 0x4211, 0x4216,
    0x4226, 0x4247, 0x4290, 0x4301, 0x4302, 0x4305, 0x4310, 0x4311, 0x4312, 0x4316, 0x4320, 0x4321,
    0x4322, 0x4401, 0x4416, 0x4501, 0x4502, 0x4516, 0x4567, 0x4575, 0x4603, 0x4901, 0x4902, 0x4916,
    0x5101, 0x5142, 0x5155, 0x5201, 0x5202, 0x5205, 0x5206, 0x5207, 0x5208, 0x5209, 0x5210, 0x5211,
    0x5216, 0x5220, 0x5301, 0x5311, 0x5313, 0x5314, 0x5320, 0x5321, 0x5322, 0x5501, 0x5601, 0x5610};
static_assert(sizeof k16ByteSubTypes / sizeof k16ByteSubTypes[0] == 60, "sixty 16-byte subtypes");

// The second pen-tray byte each 8-byte parser saw last.
std::atomic<int> g_lastTray8{-1};
// The start value -1 matches no byte, so the first tray packet a parser sees counts as a change.
std::atomic<int> g_lastTrayUsb2202{-1};
std::atomic<int> g_lastTrayUsb{-1};

// The readers compare with "greater than", so the 16th counted error in a row ends a serial reader
// and the 501st a USB reader. A packet the parser accepts sets the count back to 0.
constexpr int kSerialErrorLimit = 15;
constexpr int kUsbErrorLimit = 500;
// Time without fresh pen data after which a reader reports that the pen has left the board.
constexpr int kPenLeftMs = 40;
constexpr int kUsbSilenceMs = 6000;

// Counts boards already connected, so a scan gives up before it opens a device there is no room
// for.
bool poolFull() {
    return boardHost().ConnectedCount() >= deviceConfig().totalConnect;
}

// Ties one bit of a pen-tray byte to the value reported for it. Several bits may be set at once,
// which is why the order of the tables below matters.
struct TrayBit {
    uint8_t mask;
    int value;
};
// The bits of the two pen-tray bytes in the order they are looked at; the
// last set bit wins.
constexpr TrayBit kFirstTrayBits[] = {{0x01, 1}, {0x02, 2}, {0x08, 3}, {0x04, 4}};
constexpr TrayBit kSecondTrayBits[] = {{0x08, 10}, {0x04, 11}, {0x02, 12}, {0x01, 13}};

// Walks the whole table instead of stopping at the first hit. With kFirstTrayBits, 0x0C meets 0x08
// first (3) and then 0x04 (4), so the result is 4. No matching bit gives 0.
template <size_t N>
int lastSetBit(uint8_t byte, const TrayBit (&bits)[N]) {
    int v = 0;
    for (const TrayBit& b : bits)
        if (byte & b.mask)
            v = b.value;
    return v;
}

// Tray value from the two pen-tray bytes (bit 4 of the first gives 5 at
// once); `second` < 0 skips the second byte.
int trayValue(uint8_t first, int second) {
    if (first & 0x10)
        return 5;
    const int v = lastSetBit(first, kFirstTrayBits);
    // The first byte has priority: first 0x02 with second 0x08 gives 2, not 10. The second byte is
    // looked at only when none of the first byte's listed bits is set.
    return v != 0 || second < 0 ? v : lastSetBit(uint8_t(second), kSecondTrayBits);
}

// The second byte counts only when it changed since the parser saw it last.
int trayFrom(const uint8_t* p, std::atomic<int>& last) {
    const int second = p[7];
    // The exchange stores the new byte and fetches the old one in one step. A second byte that
    // stays at 0x04 thus gives 11 once and then 0 until it changes, while a value from the first
    // byte is given for every packet.
    const int before = last.exchange(second);
    return trayValue(p[6], second != before ? second : -1);
}

// Three candidate positions for each axis: the whole step, a refined point about half a step
// further, and one about a full step further. The status of the packet selects which of them
// applies.
struct Tubes {
    double xi, yi, xNear, yNear, xFar, yFar;
};

// The low four bits of p[1] carry the upper parts of X (bits 2 and 3) and Y (bits 0 and 1). With
// p[1] = 0x05, p[2] = 10, p[3] = 200 and p[4] = 72, xi is 128 + 10 = 138 and dx is 128 / 512 =
// 0.25, so xNear is 138.75 and xFar 139.25. The differences stay below half a step either way.
Tubes tubes(const uint8_t* p) {
    const int s = p[1];
    const double xi = ((s >> 2) & 3) * 128 + p[2];
    const double yi = (s & 3) * 128 + p[5];
    const double dx = (double(p[3]) - double(p[4])) / 512.0;
    const double dy = (double(p[6]) - double(p[7])) / 512.0;
    return {xi, yi, xi + 0.5 + dx, yi + 0.5 + dy, xi + 1 + dx, yi + 1 + dy};
}

// Positions of the status nibbles 0x0 to 0xA of an 8-byte packet; false for
// another nibble.
bool nibblePosition(int nibble, const Tubes& t, double* x, double* y) {
    // The upper two bits of the nibble choose X and the lower two choose Y: 0 whole, 1 near, 2
    // far. 0x6 is binary 01 10, so X is near and Y far. 0x3 and 0x7 fall outside this pattern and
    // take the whole steps; callers give them their own meaning. For 0xB to 0xF the outputs stay
    // untouched.
    switch (nibble) {
    case 0x0: case 0x7: case 0x3: *x = t.xi; *y = t.yi; return true;
    case 0x1: *x = t.xi; *y = t.yNear; return true;
    case 0x2: *x = t.xi; *y = t.yFar; return true;
    case 0x4: *x = t.xNear; *y = t.yi; return true;
    case 0x5: *x = t.xNear; *y = t.yNear; return true;
    case 0x6: *x = t.xNear; *y = t.yFar; return true;
    case 0x8: *x = t.xFar; *y = t.yi; return true;
    case 0x9: *x = t.xFar; *y = t.yNear; return true;
    case 0xA: *x = t.xFar; *y = t.yFar; return true;
    default: return false;
    }
}

// 0x80 in both low coordinate bytes marks a lifted pen. The parsers must test it before they
// report a position, because the same bytes would also pass as coordinates.
bool released(const uint8_t* p) {
    return p[2] == 0x80 && p[5] == 0x80;
}

// Lets callers of the parsers pass null for the tray and rover results.
void setOut(int* out, int v) {
    if (out)
        *out = v;
}

// Builds the command as sent: plain on a serial port, framed behind the
// receiver. The length of the framed command.
int frameCommand(const uint8_t* bytes, int count, int connectType, int node, uint8_t* out) {
    // The buffer must have room for count + 5 bytes in the framed case. The single byte 0x10 for
    // node 2 becomes 7E 04 02 7B 10 CE, six bytes, with the length byte being count + 3.
    if (connectType != CONNECT_WIRELESS_SERIAL) {
        std::memcpy(out, bytes, size_t(count));
        return count;
    }
    out[0] = 0x7E;
    out[1] = uint8_t(count + 3);
    out[2] = uint8_t(node);
    out[3] = 0x7B;
    std::memcpy(out + 4, bytes, size_t(count));
    out[4 + count] = 0xCE;
    return count + 5;
}

// Sends a command and reads its answer (behind the receiver 5 more bytes,
// taken from byte 4) every 25 ms until `good` accepts it or the wait passes.
template <class Good>
int exchange(const char* tag, COMDevice* port, const uint8_t* bytes, int count, int answerLength, int connectType,
             int node, int waitMs, Good&& good) {
    if (!port)
        return 1;
    // The longest command passed in here has 4 bytes, which makes 9 once framed.
    uint8_t cmd[16];
    const int n = frameCommand(bytes, count, connectType, node, cmd);
    if (IRCOM_SendCmd(port, cmd, n) != 0)
        return 1;
    const bool framed = connectType == CONNECT_WIRELESS_SERIAL;
    // The cap is the size of the read buffer below; a 16-byte answer behind the receiver needs 21
    // bytes.
    const int length = std::min(answerLength + (framed ? 5 : 0), 32);
    IDeviceClock& clock = deviceClock();
    // The wait starts after the command is out, so the slow sending does not use it up.
    const int32_t begin = clock.nowMs();
    // The time is checked before the pause and the read, so the last attempt may end after the
    // limit. With waitMs 100 there is room for about four reads.
    while (elapsedBetween(begin, clock.nowMs()) < waitMs) {
        clock.sleepMs(25);
        uint8_t a[32] = {};
        // A short read is not an error here; the next round simply tries again. The buffer is
        // fresh in each round, so pieces of two reads are not joined.
        if (port->ReadCom(a, length) != length)
            continue;
        if (deviceLogEnabled(6))
            KP_DEVLOG_AS(tag, 6, "get (%s)", FormatHexBytes(a, length).c_str());
        // The check sees the answer without the four leading frame bytes. The length it gets still
        // includes the closing frame byte, so it is one more than answerLength for a framed
        // answer.
        if (good(a + (framed ? 4 : 0), length - (framed ? 4 : 0)))
            return 0;
    }
    KP_DEVLOG_AS(tag, 3, "waiting too long, give in to it.");
    return 1;
}

// A board may answer with the command code itself or with the code plus 0xC0, so stop (0x15) is
// matched by FF 15 as well as FF D5.
bool answerIs(const uint8_t* a, uint8_t code) {
    return a[0] == 0xFF && (a[1] == code || a[1] == uint8_t(code + 0xC0));
}

} // namespace

bool IR_Is16ByteSubType(int subType) {
    return std::find(std::begin(k16ByteSubTypes), std::end(k16ByteSubTypes), subType) != std::end(k16ByteSubTypes);
}

// Makes the next tray packet of each 8-byte parser count its second byte as changed, even if it
// repeats an earlier one.
void IR_ResetParserState() {
    g_lastTray8.store(-1);
    g_lastTrayUsb2202.store(-1);
    g_lastTrayUsb.store(-1);
}

// Sends one byte at a time with 25 ms before the first and after each, so a 4-byte command takes
// at least 125 ms. When a write fails, the bytes before it have already gone out.
int IRCOM_SendCmd(COMDevice* port, const uint8_t* bytes, int count) {
    if (!port || !bytes || count <= 0)
        return 1;
    IDeviceClock& clock = deviceClock();
    clock.sleepMs(25);
    for (int i = 0; i < count; ++i) {
        if (port->WriteCom(bytes + i, 1) != 1) {
            KP_DEVLOG(3, "write byte %d of %d failed", i, count);
            return 1;
        }
        clock.sleepMs(25);
    }
    return 0;
}

int IRCOM_Stop(COMDevice* port, int answerLength, int connectType, int node) {
    static const uint8_t c[1] = {0x15};
    // The third byte must be 0x20 as well; an answer with the right code but another status is
    // ignored and reading goes on until the wait ends.
    return exchange(__func__, port, c, 1, answerLength, connectType, node, 100,
                    [](const uint8_t* a, int) { return answerIs(a, 0x15) && a[2] == 0x20; });
}

// Accepts two answer forms that lead to the same kind of subtype number. The record is written
// only once the answer is accepted, and the minimum of 8 bytes covers the highest index used,
// a[7].
bool IR_ApplyVersionAnswer(const uint8_t* a, int length, CONNECTINFO* record) {
    if (!a || !record || length < 8 || a[0] != 0xFF)
        return false;
    if (a[1] == 0x17) {
        int subType = 0;
        uint8_t digits[4];
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = a[2 + i];
            if (c < '0' || c > '9')
                return false; // no version text
            digits[i] = uint8_t(c - '0');
            // Each decimal digit becomes one hex digit: "4210" goes 4, 66, 1057, 16912, which is
            // 0x4210. This is the notation of the subtype table.
            subType = subType * 16 + digits[i];
        }
        record->subType = subType;
        // Stores the digits as numbers 0 to 9, not as characters.
        std::memcpy(record->firmwareVersion, digits, 4);
        return true;
    }
    if (a[1] == 0xD7) {
        // In this form the digits are already packed two to a byte: 0x42 and 0x10 give 0x4210. The
        // version takes six bytes from a[2], and the type holds the last four of them in reverse
        // order.
        record->subType = a[2] * 256 + a[3];
        std::memcpy(record->firmwareVersion, a + 2, 6);
        for (int i = 0; i < 4; ++i)
            record->firmwareType[i] = a[7 - i];
        return true;
    }
    return false;
}

int IRCOM_GetVer(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node) {
    if (!record)
        return 1;
    static const uint8_t c[4] = {0xFF, 0x17, 0x00, 0x00};
    // The record is filled by the acceptance check itself, so it keeps its old contents when no
    // valid answer arrives in time.
    return exchange(__func__, port, c, 4, answerLength, connectType, node, 100,
                    [record](const uint8_t* a, int n) { return IR_ApplyVersionAnswer(a, n, record); });
}

int IRCOM_Detect(COMDevice* port, int answerLength, int connectType, int node) {
    static const uint8_t c[1] = {0x10};
    return exchange(__func__, port, c, 1, answerLength, connectType, node, 100, [](const uint8_t* a, int n) {
        if (n < 7 || !answerIs(a, 0x10) || a[2] != 0x20)
            return false;
        // Both sizes arrive high byte first: 0x01 and 0x80 give 384. They are stored only after
        // code and status have been checked.
        g_nIRXResolution.store(a[3] * 256 + a[4]);
        g_nIRYResolution.store(a[5] * 256 + a[6]);
        return true;
    });
}

int IRCOM_Start(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node) {
    (void)record;
    static const uint8_t c[4] = {0xFF, 0x16, 0x00, 0x00};
    // Start is given 2000 ms for its answer, where the other commands get 100.
    return exchange(__func__, port, c, 4, answerLength, connectType, node, 2000,
                    [](const uint8_t* a, int) { return answerIs(a, 0x16) && a[2] == 0x20; });
}

namespace {

// The rate command: 0x18 (response) or 0x19 (equable), rate, 0, sum.
bool rateCommand(int which, int rate, int lowest, uint8_t out[4]) {
    // The upper limit depends on the kind of rate, while the lower one comes from the caller: 0
    // for serial boards and 1 for USB boards.
    const int highest = which == 1 ? 254 : 100;
    if (rate < lowest || rate > highest)
        return false;
    const uint8_t code = which == 1 ? 0x18 : 0x19;
    out[0] = code;
    out[1] = uint8_t(rate);
    out[2] = 0;
    // The sum keeps only its low byte: response rate 254 gives 0x18 + 254 = 278, sent as 0x16.
    out[3] = uint8_t(code + rate);
    return true;
}

// The board confirms with the command code plus 0xC0 and repeats the rate, so an answer to an
// earlier request with another rate is refused.
bool rateAnswer(const uint8_t* a, int which, int rate) {
    return a[0] == 0xFF && a[1] == (which == 1 ? 0xD8 : 0xD9) && a[2] == uint8_t(rate);
}

} // namespace

namespace {

// Sends a rate command and checks the answer read 25 ms later; 0 or 1.
template <class Write, class Read>
int setRate(const char* tag, int which, int rate, int lowest, Write&& write, Read&& read) {
    // Makes a single attempt without a retry. A rate out of range fails before anything is
    // written, so the board keeps its setting.
    uint8_t c[4];
    if (!rateCommand(which, rate, lowest, c))
        return 1;
    if (!write(c)) {
        KP_DEVLOG_AS(tag, 3, "write response rate failed");
        return 1;
    }
    deviceClock().sleepMs(25);
    uint8_t a[8] = {};
    if (!read(a)) {
        KP_DEVLOG_AS(tag, 3, "read response rate failed");
        return 1;
    }
    if (rateAnswer(a, which, rate)) {
        KP_DEVLOG_AS(tag, 6, "set response rate success");
        return 0;
    }
    KP_DEVLOG_AS(tag, 3, "get (%s)", FormatHexBytes(a, 8).c_str());
    return 1;
}

} // namespace

// Runs on the calling thread; the paced sending and the pause before the answer hold the caller up
// for at least 150 ms.
int IRCOM_SetParamRate(COMDevice* port, int which, int rate) {
    if (!port)
        return 1;
    return setRate(
        __func__, which, rate, 0, [port](const uint8_t* c) { return IRCOM_SendCmd(port, c, 4) == 0; },
        [port](uint8_t* a) { return port->ReadCom(a, 8) == 8; });
}

// Takes the board through stop, version, detect and start, and fills the record on the way. A step
// that fails closes the port, but a request to quit returns 1 with the port still open, so the
// caller must close it.
int IRCOM_HandShake(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node) {
    if (!port || !record)
        return 1;
    KP_DEVLOG(6, "Begin");
    IDeviceClock& clock = deviceClock();
    // Asked before each step, so a scan that is being stopped, or a pool that filled up meanwhile,
    // ends the handshake without waiting for the remaining steps.
    const auto mayGoOn = [] {
        if (DeviceScan_StopRequested() || poolFull()) {
            KP_DEVLOG_AS("IRCOM_HandShake", 3, "get noticed to quit.");
            return false;
        }
        return true;
    };
    const auto fail = [&](const char* text) {
        KP_DEVLOG_AS("IRCOM_HandShake", 3, "%s", text);
        port->CloseCom();
        return 1;
    };
    if (!mayGoOn())
        return 1;
    clock.sleepMs(25);
    if (IRCOM_Stop(port, answerLength, connectType, node) != 0) {
        clock.sleepMs(25);
        if (IRCOM_Stop(port, answerLength, connectType, node) != 0)
            return fail("stop Error!");
    }
    KP_DEVLOG(6, "stop OK.");
    if (!mayGoOn())
        return 1;
    clock.sleepMs(25);
    if (IRCOM_GetVer(port, record, answerLength, connectType, node) != 0) {
        clock.sleepMs(25);
        if (IRCOM_GetVer(port, record, answerLength, connectType, node) != 0)
            return fail("get version Error!");
    }
    KP_DEVLOG(6, "get version OK.");
    if (!mayGoOn())
        return 1;
    bool detected = false;
    // Detect gets up to 11 tries with 50 ms before each, where the other steps get two.
    for (int attempt = 0; attempt < 11 && !detected; ++attempt) {
        clock.sleepMs(50);
        detected = IRCOM_Detect(port, answerLength, connectType, node) == 0;
    }
    if (!detected)
        return fail("detect Error!");
    KP_DEVLOG(6, "detect OK.");
    if (!mayGoOn())
        return 1;
    clock.sleepMs(25);
    // The second start follows at once and runs only if the first failed. With no answer the two
    // waits add up to more than four seconds.
    if (IRCOM_Start(port, record, answerLength, connectType, node) != 0 &&
        IRCOM_Start(port, record, answerLength, connectType, node) != 0)
        return fail("start Error!");
    KP_DEVLOG(6, "start OK.");
    KP_DEVLOG(6, "handshake OK.");
    return 0;
}

// ---- parsers ----------------------------------------------------------------

int IRCOM_PressXYPos8(const uint8_t* p, int length, double* x, double* y, int* tray, int* rover) {
    if (!p || length < 8 || !x || !y)
        return IR_BAD;
    // A wrong first byte gives IR_NOTHING here, so the serial reader does not count it as an
    // error; the USB parsers answer IR_BAD instead.
    if (p[0] != 0xFF)
        return IR_NOTHING;
    // Comes before the nibble is looked at, since nibblePosition would turn the same packet into a
    // position.
    if (released(p))
        return IR_RELEASE;
    const int nibble = p[1] >> 4;
    const Tubes t = tubes(p);
    if (nibblePosition(nibble, t, x, y)) {
        if (nibble == 0x3) {
            setOut(rover, 0);
            return IR_ROVER;
        }
        KP_DEVLOG(7, "%02x(x=%07d,y=%07d)", nibble, int(*x * 100), int(*y * 100));
        return IR_DOWN;
    }
    if (nibble == 0xF) {
        // The tray value may be 0, when no known bit is set or the second byte has not changed.
        setOut(tray, trayFrom(p, g_lastTray8));
        return IR_TRAY;
    }
    return IR_OTHER;
}

int IRCOM_PressXYPos16(const uint8_t* p, int length, double* x, double* y, int* tray, int* rover) {
    if (!p || length < 16 || !x || !y)
        return IR_BAD;
    if (p[0] != 0xFF)
        return IR_NOTHING;
    // The checksum is the sum of bytes 1 to 13, less 1, in eight bits. If they add up to 300, the
    // low byte is 44 and p[14] must be 43.
    uint8_t sum = 0;
    for (int i = 1; i <= 13; ++i)
        sum = uint8_t(sum + p[i]);
    if (uint8_t(sum - 1) != p[14])
        return IR_BAD;
    const int status = p[1];
    if (status == 0x7F || status == 0x7A) {
        // Each axis has two positions with a weight each. Their sums are the divisors below, so a
        // zero sum on either axis must be turned away first.
        const int wx = p[2] + p[5], wy = p[8] + p[11];
        if (wx == 0 || wy == 0)
            return IR_BAD; // no weights: no position
        // Positions are 7-bit pairs, and each is multiplied by the weight of the other. With x1 =
        // 100, x2 = 200, p[2] = 3 and p[5] = 1, X is (100 * 1 + 200 * 3) / 4 = 175.
        const double x1 = p[3] * 128 + p[4], x2 = p[6] * 128 + p[7];
        const double y1 = p[9] * 128 + p[10], y2 = p[12] * 128 + p[13];
        *x = (x1 * p[5] + x2 * p[2]) / wx;
        *y = (y1 * p[11] + y2 * p[8]) / wy;
        KP_DEVLOG(7, "(x=%07d,y=%07d)\n", int(*x * 100), int(*y * 100));
        if (status == 0x7A) {
            setOut(rover, 1);
            return IR_ROVER;
        }
        return IR_DOWN;
    }
    if (status == 0x80)
        return IR_RELEASE;
    if (status == 0x9F) {
        // Unlike the 8-byte parsers, this one has no change filter: a second byte that stays set
        // is reported in every tray packet.
        setOut(tray, trayValue(p[12], p[13]));
        return IR_TRAY;
    }
    return IR_OTHER;
}

// Splits p[1] by its top two bits: 00 pen down, 01 rover, 10 other and 11 tray. For pen down, bits
// 5 and 4 choose the near point for X and Y separately, so 0x25 gives a near X and a whole Y.
int IRUSB_PressXYPos8_2202(const uint8_t* p, int length, double* x, double* y, int* tray, int* rover) {
    if (!p || length < 8 || !x || !y || p[0] != 0xFF)
        return IR_BAD;
    const int s = p[1];
    const Tubes t = tubes(p);
    if (s <= 0x3F) {
        if (released(p))
            return IR_NOTHING;
        *x = (s & 0x20) ? t.xNear : t.xi;
        *y = (s & 0x10) ? t.yNear : t.yi;
        return IR_DOWN;
    }
    if (s <= 0x7F) {
        *x = t.xi;
        *y = t.yi;
        setOut(rover, 0);
        return IR_ROVER;
    }
    if (s <= 0xBF)
        return IR_OTHER;
    setOut(tray, trayFrom(p, g_lastTrayUsb2202));
    return IR_TRAY;
}

int IRUSB_PressXYPos8(const uint8_t* p, int length, double* x, double* y, int* tray, int* rover) {
    if (!p || length < 8 || !x || !y || p[0] != 0xFF)
        return IR_BAD;
    const int nibble = p[1] >> 4;
    const Tubes t = tubes(p);
    // Must stand before nibblePosition, which also accepts 0x7 and would let the eraser pass as a
    // pen.
    if (nibble == 0x7) {
        *x = t.xi;
        *y = t.yi;
        return IR_OTHER; // the eraser
    }
    if (nibblePosition(nibble, t, x, y)) {
        // The release test comes after the position is filled in, so x and y may hold meaningless
        // values when IR_RELEASE_USB is returned.
        if (released(p))
            return IR_RELEASE_USB;
        if (nibble == 0x3) {
            setOut(rover, 0);
            return IR_ROVER;
        }
        return IR_DOWN;
    }
    if (nibble == 0xF) {
        setOut(tray, trayFrom(p, g_lastTrayUsb));
        return IR_TRAY;
    }
    // Kept apart from IR_OTHER, which the USB reader draws as an eraser at x and y; here no
    // position has been set.
    return IR_OTHER_USB;
}

// ---- records ------------------------------------------------------------------

void IR_SetHotkeyInfo(const CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return;
    *hot = HOTKEYINFO{};
    // Limits the count to the size of the table, so a wrong count cannot lead the loop outside it.
    const int n = std::clamp(g_nIRUSBInfoNum, 0, KP_IRUSB_RECORDS);
    for (int i = 0; i < n; ++i) {
        const IRUSBINFO& e = g_stIRUSBInfo[i];
        // The first entry with the board's subtype is used. Without one the cleared defaults
        // remain, and the hotkey setting is still applied to them.
        if (e.type != record->subType)
            continue;
        hot->expressKey = e.hot.expressKey;
        hot->nHasLeftKey = e.hot.nHasLeftKey;
        hot->nHasRightKey = e.hot.nHasRightKey;
        hot->nHasLevelKey = e.hot.nHasLevelKey;
        hot->nHeight = e.hot.nHeight;
        hot->nWidth = e.hot.nWidth;
        hot->nInterval = e.hot.nInterval;
        hot->CheckKey = (e.hot.nHasLeftKey > 0 || e.hot.nHasRightKey > 0 || e.hot.nHasLevelKey > 0) ? 1 : 0;
        hot->nKeyType = 0;
        break;
    }
    ApplyHotkeySetting(hot);
}

// Builds the serial number from the connection, subtype and key counts, so these must be set
// before the call. The board type is checked too, which means fillIRRecord has to come first.
void IR_SetSnInfo(CONNECTINFO* record, const HOTKEYINFO* hot) {
    if (!record || !hot || record->boardType != BOARD_IR)
        return;
    // X covers connections other than plain serial and USB, such as the one behind the receiver.
    const char letter = record->connectType == CONNECT_SERIAL ? 'C' : record->connectType == CONNECT_USB ? 'U' : 'X';
    const int l = hot->nHasLeftKey, r = hot->nHasRightKey, b = hot->nHasLevelKey;
    char layout[16];
    // The digit after V names the combination of key groups and the number after it is a key
    // count. Left and right together show only the left count. A serial board of subtype 0x4210
    // with 5 left keys gets "RZC-C4210-V15".
    if (l && !r && !b)
        std::snprintf(layout, sizeof layout, "-V1%d", l);
    else if (!l && r && !b)
        std::snprintf(layout, sizeof layout, "-V2%d", r);
    else if (!l && !r && b)
        std::snprintf(layout, sizeof layout, "-V0%d", b);
    else if (l && r && !b)
        std::snprintf(layout, sizeof layout, "-V3%d", l);
    else if (l && r && b)
        std::snprintf(layout, sizeof layout, "-V4%d", l);
    else
        std::snprintf(layout, sizeof layout, "-V5xx");
    char text[64];
    std::snprintf(text, sizeof text, "RZC-%c%x%s", letter, unsigned(record->subType), layout);
    text[28] = 0;
    std::memset(record->SN, 0, kSerialNumberChars);
    std::memcpy(record->SN, text, std::strlen(text));
    KP_DEVLOG(6, "set sn[%s]", text);
}

namespace {

// Sets the fields common to IR boards and leaves subtype and firmware data from the handshake
// alone. Only the calibration offset differs: 1200 for serial and 500 for USB.
void fillIRRecord(CONNECTINFO* con, int offset) {
    con->boardType = BOARD_IR;
    con->calibrateFlag = 1;
    con->hotkeyCapability = 256;
    con->CalibratePoints = 50;
    con->CalibrateOffset = offset;
    con->CalibrateJump = 3200;
    con->FlashUsedTimes = -1;
    con->nStatus = 0;
}

// Pen-tray pen of the serial reader from a tray value; 0 keeps the last.
int trayPen(int value) {
    // Maps 10 to 13 onto pens 1 to 4; other tray values name no pen.
    return value >= 10 && value <= 13 ? value - 9 : 0;
}

} // namespace

int IRCOM_Scan(int port, const char* name, int connectType, int base, int node) {
    if (poolFull()) {
        KP_DEVLOG(3, "reach max connect num [%d]", deviceConfig().totalConnect);
        return 1;
    }
    if (!name || !*name) {
        KP_DEVLOG(3, "get device name null.");
        return 1;
    }
    const int baud = connectType == CONNECT_WIRELESS_SERIAL ? 115200 : 57600;
    // This port serves the handshake only. It has to be closed before the reader starts, because
    // the reader opens the same device for itself.
    COMDevice dev;
    if (dev.OpenCom(name, baud, 8, '1', 'N') != 1) {
        // Saved at once, since logging could change errno.
        const int err = errno;
        KP_DEVLOG(3, "Open COM (%s) failled with errno(%d), error(%s)!", name, err, std::strerror(err));
        return 1;
    }
    KP_DEVLOG(6, "OpenCom(%s) OK, baud=%d", name, baud);
    CONNECTINFO con{};
    if (IRCOM_HandShake(&dev, &con, baud == 115200 ? 16 : 8, connectType, node) != 0) {
        // Needed for the handshake's early returns on a request to quit, which leave the port
        // open.
        dev.CloseCom();
        KP_DEVLOG(3, "IRCOM_HandShake failed.");
        return 1;
    }
    KP_DEVLOG(6, "IRCOM_HandShake OK");
    dev.CloseCom();
    HOTKEYINFO hot{};
    FREQINFO freq{};
    fillIRRecord(&con, 1200);
    // Numbers start one above the base: port 0 with base 0 becomes board 1.
    con.comNo = port + base + 1;
    con.baudrate = baud;
    con.connectType = connectType;
    con.nPara1 = node; // the node behind the receiver, for the reader's commands
    setDeviceName(&con, name);
    // The hotkeys must be known first, as the serial number is made from their counts.
    IR_SetHotkeyInfo(&con, &hot);
    IR_SetSnInfo(&con, &hot);
    return registerBoardAndStartReader(con, hot, freq, 0, IRCOM_ThreadFn, __func__, "IRCOM_ThreadFn create failed.");
}

namespace {

// The rover position on the screen: the board's screen extent scaled by the
// detected resolution; false when either is unknown.
bool roverOnScreen(int comNo, double x, double y, int* sx, int* sy) {
    // With a screen width of 1920, a resolution of 384 and x = 96, the result is 1920 * 96 / 384 =
    // 480. The test for resolutions of 0 also guards the division.
    int w = 0, h = 0;
    const int xr = g_nIRXResolution.load(), yr = g_nIRYResolution.load();
    if (COM_IRGetRealScreenXY(comNo, &w, &h) != 0 || xr <= 0 || yr <= 0)
        return false;
    *sx = int(w * x / xr);
    *sy = int(h * y / yr);
    return true;
}

// Sends the pending rate requests (and the configured rates once).
template <class SetRate>
void applyRates(bool* configuredSent, SetRate&& setRate) {
    // The flag is set before sending, so a refused or failed rate is not tried again. It belongs
    // to one reader run, so a reconnected board gets the configured rates anew.
    if (!*configuredSent && g_stIRParam.showsetmenu == 1) {
        *configuredSent = true;
        if (g_stIRParam.LMD != 0 || g_stIRParam.WDD != 0) {
            setRate(1, g_stIRParam.LMD);
            setRate(0, g_stIRParam.WDD);
        }
    }
    // Taking the request and putting -1 back is one step, so a request is sent once, by the first
    // reader that gets here. Rate 0 is a request; negative values mean there is none.
    const int resp = g_nIRRespRateReq.exchange(-1);
    if (resp >= 0)
        setRate(1, resp);
    const int equable = g_nIREquableRateReq.exchange(-1);
    if (equable >= 0)
        setRate(0, equable);
}

} // namespace

// Works on its own copies of the board number, connection and node. Except for a null record, each
// way out passes the closing steps at the end, even when the port could not be opened.
int IRCOM_ThreadFn(CONNECTINFO* record) {
    if (!record)
        return 0;
    IBoardHost& host = boardHost();
    IDeviceClock& clock = deviceClock();
    const int comNo = record->comNo;
    const int connectType = record->connectType;
    const int node = record->nPara1;
    const bool framed = connectType == CONNECT_WIRELESS_SERIAL;
    const bool wide = IR_Is16ByteSubType(record->subType);
    const int packet = wide ? 16 : 8;
    // Must equal the length the board sends per packet, with 5 frame bytes added behind the
    // receiver; other read lengths count as errors.
    const int readLength = packet + (framed ? 5 : 0);
    KP_DEVLOG(6, "Begin");
    clock.sleepMs(25);
    COMDevice port;
    bool stopCommands = true;
    // The run state is entered only after the port has opened, because the second test is skipped
    // when the first fails.
    if (port.OpenCom(record->sDeviceName, record->baudrate, 8, '1', 'N') == 1 && enterRunState(record)) {
        KP_DEVLOG(6, "m_Com_OpenCom OK( %04x )", unsigned(comNo));
        int errors = 0;
        bool penDown = false;
        int32_t penDownTime = clock.nowMs();
        int selectedPen = 0;
        bool ratesSent = false;
        KP_DEVLOG(6, "[%d] Status nStatus[%d],nErr[%04d]", comNo, runState(record), errors);
        while (readerMayRun(record)) {
            if (errors > kSerialErrorLimit) {
                host.PenLeftBoard(comNo, 0, 0, 0);
                KP_DEVLOG(3, "[%d]have no patient on so much error data.", comNo);
                // After too many errors the stop commands at the end are skipped; the other ways
                // out of the loop still send them.
                stopCommands = false;
                break;
            }
            // This is how the pen gets lifted: a release packet has no branch of its own below, it
            // just does not renew penDownTime. After 40 ms without a new pen or rover position the
            // host is told once.
            if (penDown && elapsedBetween(penDownTime, clock.nowMs()) >= kPenLeftMs) {
                KP_DEVLOG(6, "Pub_PenLeftBoard, lastpendownTime:%d", int(penDownTime));
                host.PenLeftBoard(comNo, 0, 0, 0);
                penDownTime = clock.nowMs();
                penDown = false;
            }
            applyRates(&ratesSent, [&](int which, int rate) { IRCOM_SetParamRate(&port, which, rate); });
            uint8_t buf[32] = {};
            if (port.GetIRData(buf, readLength, 100) != readLength) {
                ++errors;
                clock.sleepMs(10);
                KP_DEVLOG(3, "IRCOM_Data Error (%03d)", errors);
                // A lost port ends the loop at once instead of using up the error limit.
                if (port.PortLost())
                    break;
                continue;
            }
            const uint8_t* p = buf + (framed ? 4 : 0);
            double x = 0, y = 0;
            int tray = 0, rover = 0;
            const int r = wide ? IRCOM_PressXYPos16(p, packet, &x, &y, &tray, &rover)
                               : IRCOM_PressXYPos8(p, packet, &x, &y, &tray, &rover);
            KP_DEVLOG(6, "[%d]get len[%d], penstatus[%d](%s)", comNo, readLength, r,
                      FormatHexBytes(buf, readLength).c_str());
            if (r == IR_BAD) {
                ++errors;
                continue;
            }
            errors = 0;
            if (r == IR_DOWN) {
                penDown = true;
                // Positions go to the host in hundredths, so 138.75 is passed as 13875.
                host.ProcessCursorData(comNo, 1, PEN_LEFTDOWN, int(x * 100), int(y * 100), 0, 0, 0, 0);
                penDownTime = clock.nowMs();
                KP_DEVLOG(6, "[%d]IRCOM_Data PenDown (dx=%05d,dy=%05d)", comNo, int(x * 100), int(y * 100));
            } else if (r == IR_TRAY) {
                KP_DEVLOG(6, "[%d]IRCOM_Data heart-beat (%s)", comNo, FormatHexBytes(p, packet).c_str());
                KP_DEVLOG(6, "pen[%d], flag[%d]", selectedPen, tray);
                if (tray != 0) {
                    // The chosen pen is remembered between packets: tray value 11 selects pen 2,
                    // and a following value 3 is then reported together with pen 2.
                    if (trayPen(tray) != 0)
                        selectedPen = trayPen(tray);
                    host.ProcessPentrayData(comNo, selectedPen, tray);
                }
            } else if (r == IR_ROVER) {
                int sx = 0, sy = 0;
                if (!roverOnScreen(comNo, x, y, &sx, &sy)) {
                    KP_DEVLOG(3, "[%d]COM_IRGetRealScreenXY failed.", comNo);
                } else {
                    host.ProcessCursorData(comNo, 1, PEN_ROVER, sx, sy, 0, 0, 0, 0);
                    // Marks the rover as down too, so the 40 ms check lifts it like a pen.
                    penDown = true;
                    penDownTime = clock.nowMs();
                }
            }
            KP_DEVLOG(6, "[%d]end one data process circle.", comNo);
            KP_DEVLOG(6, "[%d] Status nStatus[%d],nErr[%04d]", comNo, runState(record), errors);
        }
    }
    // The port may never have opened, hence the test. Stop is sent twice and its results are
    // ignored, since the reader ends either way.
    if (stopCommands && port.IsOpen()) {
        const int answer = record->subType == 0x4210 || record->subType == 0x4302 ? 16 : 8;
        IRCOM_Stop(&port, answer, connectType, node);
        clock.sleepMs(200);
        IRCOM_Stop(&port, answer, connectType, node);
        clock.sleepMs(200);
    }
    port.CloseCom();
    // The state is cleared before the host hears of the disconnect, and the record is not touched
    // afterwards; the last log line uses the copied number.
    setRunState(record, 0);
    host.BoardDisconnected(comNo);
    KP_DEVLOG(3, "[%d] End(%04x)", comNo, unsigned(comNo));
    return 0;
}

// ---- IR USB -------------------------------------------------------------------

int IRUSB_SetParamRate(USBDevice* device, int which, int rate) {
    if (!device)
        return 1;
    // Any read of at least one byte is taken as an answer. The buffer starts as zeros, so bytes
    // missing from a short answer fail the comparison unless zero is expected.
    return setRate(
        __func__, which, rate, 1, [device](const uint8_t* c) { return device->SendCmd("IRUSB_SetParamRate", c); },
        [device](uint8_t* a) { return device->ReadUSB(a, 8) > 0; });
}

// Runs the same four steps as the serial handshake, with two tries each, but does not look for a
// request to quit. A failed step closes the device, so IRUSB_Scan need not do it.
int IRUSB_HandShake(USBDevice* device, CONNECTINFO* record) {
    if (!device || !record)
        return 1;
    KP_DEVLOG(6, "Begin!");
    IDeviceClock& clock = deviceClock();
    const auto fail = [&](const char* text) {
        KP_DEVLOG_AS("IRUSB_HandShake", 3, "%s", text);
        device->CloseUSB();
        return 1;
    };
    if (device->CMD_Stop() != 0) {
        KP_DEVLOG(3, "CMD_Stop Error!");
        clock.sleepMs(25);
        if (device->CMD_Stop() != 0)
            return fail("CMD_Stop Error!");
    }
    KP_DEVLOG(6, "CMD_Stop OK!");
    struct Step {
        const char* ok;
        const char* error;
        std::function<int()> run;
    };
    // The order counts: the version fills the record, and start comes last so that the board
    // begins only when the other steps have succeeded.
    const Step steps[] = {
        {"CMD_GetVer OK!", "CMD_GetVer Error!", [&] { return device->CMD_GetVer(record); }},
        {"CMD_Detect OK!", "CMD_Detect Error.", [&] { return device->CMD_Detect(); }},
        {"CMD_Start OK!", "CMD_Start Error.", [&] { return device->CMD_Start(); }},
    };
    for (const Step& s : steps) {
        clock.sleepMs(25);
        if (s.run() != 0) {
            clock.sleepMs(25);
            if (s.run() != 0)
                return fail(s.error);
        }
        KP_DEVLOG(6, "%s", s.ok);
    }
    clock.sleepMs(25);
    KP_DEVLOG(6, "End.");
    return 0;
}

int IRUSB_Scan(int index) {
    if (poolFull()) {
        KP_DEVLOG(3, "reach max connect num [%d]", deviceConfig().totalConnect);
        return 1;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/dev/tevwb-usb%d", index);
    USBDevice dev;
    if (dev.OpenUSB(name) != 1) {
        const int err = errno;
        KP_DEVLOG(3, "Open USB %s failled with errno(%d)(%s)!", name, err, std::strerror(err));
        return 1;
    }
    KP_DEVLOG(6, "OpenUSB(%s) OK", name);
    CONNECTINFO con{};
    if (IRUSB_HandShake(&dev, &con) != 0) {
        KP_DEVLOG(3, "IRUSB_HandShake failed.");
        return 1;
    }
    KP_DEVLOG(6, "IRUSB_HandShake OK");
    dev.CloseUSB();
    HOTKEYINFO hot{};
    FREQINFO freq{};
    fillIRRecord(&con, 500);
    // USB boards are numbered from 301, so index 0 is board 301 on /dev/tevwb-usb0.
    con.comNo = 301 + index;
    con.baudrate = 0;
    con.connectType = CONNECT_USB;
    setDeviceName(&con, name);
    IR_SetHotkeyInfo(&con, &hot);
    IR_SetSnInfo(&con, &hot);
    return registerBoardAndStartReader(con, hot, freq, 0, IRUSB_ThreadFn, __func__, "IRUSB_ThreadFn create failed");
}

int IRUSB_ThreadFn(CONNECTINFO* record) {
    if (!record)
        return 0;
    IBoardHost& host = boardHost();
    IDeviceClock& clock = deviceClock();
    const int comNo = record->comNo;
    const bool board2202 = record->subType == 0x2202;
    KP_DEVLOG(6, "Begin");
    clock.sleepMs(25);
    USBDevice dev;
    // Opening or entering the run state may fail; both cases release the device, clear the state
    // and report the disconnect, as the normal end does.
    if (dev.OpenUSB(record->sDeviceName) != 1 || !enterRunState(record)) {
        KP_DEVLOG(3, "[%d]openUSB(%s) failed.", comNo, record->sDeviceName);
        clock.sleepMs(25);
        dev.CloseUSB();
        setRunState(record, 0);
        host.BoardDisconnected(comNo);
        return 1;
    }
    KP_DEVLOG(6, "[%d] m_Usb_OpenUSB OK( %04x )", comNo, unsigned(comNo));
    int32_t lastData = clock.nowMs();
    bool armed = false;
    bool ratesSent = false;
    int errors = 0, count = 0;
    // The permission to run is tested at the bottom, so at least one read takes place before the
    // reader can be told to stop.
    for (;;) {
        if (errors > kUsbErrorLimit) {
            host.PenLeftBoard(comNo, 0, 0, 0);
            KP_DEVLOG(3, "Pub_PenLeftBoard, [%d]have no patient on so much error data.", comNo);
            break;
        }
        applyRates(&ratesSent, [&](int which, int rate) { IRUSB_SetParamRate(&dev, which, rate); });
        uint8_t p[8] = {};
        const int n = dev.ReadUSB(p, 8);
        if (n <= 0) {
            // Reports the pen as gone once per quiet spell: clearing armed keeps the following
            // empty reads from repeating the call.
            if (armed && elapsedBetween(lastData, clock.nowMs()) >= kPenLeftMs) {
                KP_DEVLOG(6, "Pub_PenLeftBoard, preTime:%d", int(lastData));
                host.PenLeftBoard(comNo, 0, 0, 0);
                armed = false;
            }
            if (elapsedBetween(lastData, clock.nowMs()) >= kUsbSilenceMs) {
                KP_DEVLOG(6, "[%d]End(%04x), long time no data!!", comNo, unsigned(comNo));
                clock.sleepMs(25);
                dev.CMD_Stop();
                break;
            }
            clock.sleepMs(1);
            // An empty read counts as an error as well, so fast empty reads can reach the error
            // limit before the 6000 ms of silence have passed.
            ++errors;
        } else {
            lastData = clock.nowMs();
            ++count;
            double x = 0, y = 0;
            int tray = 0, rover = 0;
            const int r = board2202 ? IRUSB_PressXYPos8_2202(p, n, &x, &y, &tray, &rover)
                                    : IRUSB_PressXYPos8(p, n, &x, &y, &tray, &rover);
            if (r < 0) {
                KP_DEVLOG(3, "[%d]IRUSB_PressXYPos8 return -1", comNo);
                ++errors;
            } else {
                KP_DEVLOG(6, "[%d]IRUSB_PressXYPos8 return nPenStatus(%d)-(%s).", comNo, r,
                          FormatHexBytes(p, 8).c_str());
                errors = 0;
                if (r == IR_DOWN) {
                    host.ProcessCursorData(comNo, 1, PEN_LEFTDOWN, int(x * 100), int(y * 100), 0, 0, 0, 0);
                } else if (r == IR_TRAY) {
                    KP_DEVLOG(6, "pentray Pub_PenLeftBoard2222");
                    // The pen is lifted before the tray data goes out. No pen is remembered here:
                    // tray values outside 10 to 13 are passed on with pen 0.
                    host.PenLeftBoard(comNo, 0, 0, 0);
                    if (tray != 0)
                        host.ProcessPentrayData(comNo, trayPen(tray), tray);
                } else if (r == IR_ROVER) {
                    // The rover is passed in hundredths of board units here, not scaled to the
                    // screen as in the serial reader.
                    host.ProcessCursorData(comNo, 1, PEN_ROVER, int(x * 100), int(y * 100), 0, 0, 0, 0);
                } else if (r == IR_OTHER) {
                    host.ProcessCursorData(comNo, 1, PEN_ERASER, int(x * 100), int(y * 100), 0, 0, 0, 0);
                } else {
                    KP_DEVLOG(6, "Pub_PenLeftBoard4444");
                    host.PenLeftBoard(comNo, 0, 0, 0);
                }
                // Set after each accepted packet except pen down, so the 40 ms check on empty
                // reads applies only after those.
                armed = r != IR_DOWN;
            }
        }
        KP_DEVLOG(7, "[%d] Status nStatus = %04d,nDataCount = %04d,nErr = %04d", comNo, runState(record), count,
                  errors);
        // Tested after empty reads as well as packets, so a quiet board can still be told to stop.
        // The board gets a stop command before the device is closed.
        if (!readerMayRun(record)) {
            clock.sleepMs(25);
            dev.CMD_Stop();
            break;
        }
    }
    clock.sleepMs(1);
    dev.CloseUSB();
    setRunState(record, 0);
    host.BoardDisconnected(comNo);
    KP_DEVLOG(6, "[%d] End(%04x)", comNo, unsigned(comNo));
    return 0;
}
