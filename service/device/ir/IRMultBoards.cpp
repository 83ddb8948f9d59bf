/*
 * Reads IR multi-touch boards and turns their reports into pen events for the board host. Boards
 * that send finished points share one loop, which sets a work mode, decodes HID reports and raises
 * pen-left on timeouts. Boards with bulk transport use three threads: a control thread configures
 * the engine and switches the board's modes, a receiver puts USB data into the engine, and a
 * processor pops packets and has the engine process them. They share the slot record, the engine,
 * the stop flags and the time of the last data, so the control thread signals and joins both
 * workers before it disconnects the slot.
 */
#include "service/device/ir/IRMultBoards.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/HIDRequests.h"
#include "service/device/USBDevice.h"
#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/IRTouchEngine.h"
#include "service/device/ir/IRTubeGeometry.h"
#include "service/pen/VOS.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

using namespace kp::device;
using irtouch::IRTouchEngine;

// Set to 0 by the control thread before it starts the workers and to 1 when it shuts down; the
// receiver polls it.
std::atomic<int32_t> g_nIRMultBulkStop{0};
// Clock reading of the last sign of life. The receiver stores it on bulk data, the control thread
// on HID reports and calibration write-backs; the control thread ends the run when it gets too
// old.
std::atomic<int32_t> g_nIRMultLastBulkTime{0};

namespace {

// Nonzero while rover mode is on. The stored value is the character '0', which is not zero, so
// test it for nonzero and never compare it with 1.
std::atomic<uint8_t> g_multRover{0};
std::mutex g_factoryLock;
IRBulkChannelFactory g_factory;

// The board's bulk endpoint through the USB transport (libusb-1.0), used
// unless another channel was installed.
class UsbIRBulkChannel : public IRBulkChannel {
public:
    // The transport reports success as exactly 1; other results count as not open.
    bool Open() override { return m_usb.Open() == 1; }
    // The transport waits its own second; a wait without data reads as nothing.
    int Read(uint8_t* buffer, int length, int) override {
        // The caller's timeout argument is ignored here. Other negative results pass through, so
        // callers must test for n > 0 and not for nonzero.
        const int r = m_usb.BulkRead(buffer, length);
        return r == kTimeout ? 0 : r;
    }
    void Close() override { m_usb.Close(); }

private:
    static constexpr int kTimeout = -7; // libusb's timeout result
    LIBUSBDevice m_usb;
};

int32_t now() { return deviceClock().nowMs(); }
void sleepMs(int ms) { deviceClock().sleepMs(ms); }
int32_t since(int32_t t) { return elapsedBetween(t, now()); }

// One touch record: state, id, then x and y as two bytes each, low byte first. Bytes 34 12 give
// 0x1234.
constexpr int kRecordBytes = 6;
constexpr uint8_t kStateTouch = 7;
constexpr uint8_t kStateRelease = 4;
constexpr int kBulkWorkMode = 170;
constexpr uint32_t kHeartbeatAnswerDate = 0x20120731;
constexpr uint32_t kTwoPointWorkModeDate = 0x20120816;

// Each byte becomes two digits and a space, which with the terminator fills t exactly. The caller
// must have n readable bytes at b.
std::string hex(const uint8_t* b, int n) {
    std::string s;
    char t[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02X ", b[i]);
        s += t;
    }
    return s;
}

// Looks the slot up again by comNo and returns the host's own record, not the one passed in. A
// null record, an unknown comNo or an empty slot gives null, and the thread functions then return
// at once.
CONNECTINFO* slotOf(const CONNECTINFO* record, const char* tag) {
    IBoardHost& host = boardHost();
    const int seq = record ? host.GetSeq(record->comNo) : -1;
    CONNECTINFO* slot = seq >= 0 ? host.SlotConnectInfo(seq) : nullptr;
    if (!slot)
        KP_DEVLOG_AS(tag, 3, "GetSeq return [%d] error.", seq);
    return slot;
}

// Sends head followed by fill bytes. The buffer holds 64 bytes, so neither head nor length may
// exceed that.
bool writeReport(HIDDevice* d, std::initializer_list<uint8_t> head, int length, uint8_t fill = 0) {
    uint8_t buf[64];
    std::memset(buf, fill, sizeof buf);
    size_t i = 0;
    for (uint8_t b : head)
        buf[i++] = b;
    return d->WriteHID(buf, length) > 0;
}

void disconnect(CONNECTINFO* slot) {
    // The run state drops to 0 before the host hears of the disconnect, so the slot no longer
    // counts as running when the host acts on it.
    setRunState(slot, 0);
    boardHost().BoardDisconnected(slot->comNo);
}

std::unique_ptr<IRBulkChannel> openChannel() {
    // The lock is held while the factory runs, so a factory must not call setIRBulkChannelFactory,
    // which takes the same mutex.
    std::lock_guard<std::mutex> lock(g_factoryLock);
    // Each call hands its caller a channel to own. An installed factory may return null, which is
    // why both callers test the pointer before opening it.
    if (g_factory) return g_factory();
    return std::make_unique<UsbIRBulkChannel>();
}

} // namespace

void setIRBulkChannelFactory(IRBulkChannelFactory factory) {
    std::lock_guard<std::mutex> lock(g_factoryLock);
    g_factory = std::move(factory);
}

void IRMULTHID_ResetState() { g_multRover.store(0); }

// ---- reports ----------------------------------------------------------------------

int IRMULTHID_PressXYPos(int comNo, const uint8_t* r, int pointCount) {
    // Negative results mean a rejected call or an unknown report kind; ignored but known reports
    // return 0.
    if (!r || comNo < 0 || pointCount < 0)
        return -1;
    IBoardHost& host = boardHost();
    switch (r[0]) {
    case 1: {
        auto at = [&](int i, int* state, int* id, int* x, int* y) {
            const uint8_t* p = r + 1 + i * kRecordBytes;
            *state = p[0];
            *id = p[1];
            *x = p[2] | (p[3] << 8);
            *y = p[4] | (p[5] << 8);
        };
        int state = 0, id = 0, x = 0, y = 0;
        // In rover mode only the first record counts, and it is always sent as pen 1 with type 8.
        // A release is therefore visible only in the return value, not in the type passed to the
        // host.
        if (g_multRover.load()) {
            at(0, &state, &id, &x, &y);
            host.ProcessCursorData(comNo, 1, 8, x, y, 0, 0, 0, 0);
            KP_DEVLOG(7, "[%d]penid[%d] pentype[%d] x[%d] y[%d]", comNo, 1, 8, x, y);
            return state == kStateRelease ? kIRMultMoreReleases : kIRMultPoints;
        }
        // The value 9 selects the two-record layout and is not a count; other values read eight
        // records. Eight records need 1 + 8 * 6 = 49 bytes, two need 13.
        const int n = pointCount == 9 ? 2 : 8;
        // Touches minus releases in this report. Two releases and one touch give -1 and report
        // more releases; one of each gives 0 and still counts as points, as does a report without
        // usable records.
        int balance = 0;
        for (int i = 0; i < n; ++i) {
            at(i, &state, &id, &x, &y);
            // Record i may carry id i - 1 or higher, but below n. For i = 3, id 2 passes (3 < 3 is
            // false) and id 1 is skipped (2 < 3). This also drops zero-filled records from i = 2
            // on.
            if (id >= n || id + 1 < i)
                continue;
            int type = 0;
            if (state == kStateTouch) {
                type = 1;
                ++balance;
            } else if (state == kStateRelease) {
                type = 3;
                --balance;
            } else {
                continue;
            }
            // Ids on the wire start at 0, pen numbers for the host at 1.
            host.ProcessCursorData(comNo, id + 1, type, x, y, 0, 0, 0, 0);
            KP_DEVLOG(7, "[%d]penid[%d] pentype[%d] x[%d] y[%d]", comNo, id + 1, type, x, y);
        }
        return balance < 0 ? kIRMultMoreReleases : kIRMultPoints;
    }
    case 2:
        return r[1] == 3 ? kIRMultHeartbeat : 0;
    case 3:
        if (r[1] == 9) {
            if (r[2] == 1) {
                g_multRover.store('0');
                KP_DEVLOG(6, "rover begin");
            } else if (r[2] == 2) {
                g_multRover.store(0);
                KP_DEVLOG(6, "rover end");
            }
        } else if (r[1] == 14) {
            // Pen and color by the lowest set bit of r[2] among bits 0 to 3. For r[2] = 0x06 bit 1
            // wins and gives pen 3, color 12; with none of the four bits set the last row gives 0,
            // 0.
            static const int kPick[5][2] = {{4, 13}, {3, 12}, {2, 11}, {1, 10}, {0, 0}};
            int bit = 0;
            while (bit < 4 && !(r[2] & (1 << bit)))
                ++bit;
            host.ProcessPentrayData(comNo, kPick[bit][0], kPick[bit][1]);
            KP_DEVLOG(6, "select pen[%d], color[%d]", kPick[bit][0], kPick[bit][1]);
        }
        return 0;
    default:
        return -1;
    }
}

// ---- commands -----------------------------------------------------------------------

int IRMULTHID_BulkSwitchMode(HIDDevice* device, int mode, int threshold) {
    if (!device)
        return 1;
    // Returns 0 on success and 1 on failure. The threshold goes out as one byte, so it must lie
    // within 0 to 255.
    if (!writeReport(device, {5, 6, 1, 0, uint8_t(mode), 0, uint8_t(threshold), 0}, 64)) {
        KP_DEVLOG(3, "write failed");
        return 1;
    }
    uint8_t a[64] = {};
    if (device->ReadHID(a, 64) <= 0) {
        KP_DEVLOG(3, "read failed");
        return 1;
    }
    // The reply must echo the command and the mode; otherwise the switch counts as failed even
    // though the write went through.
    if (a[0] != 5 || a[2] != 1 || a[3] != 0 || a[4] != mode || a[5] != 0) {
        KP_DEVLOG(3, "response data is invalid");
        return 1;
    }
    // Only the reply to mode 0 is read for a size, low byte first: 0x40, 0x02 gives 576. It is
    // logged and not stored.
    if (mode == 0)
        KP_DEVLOG(6, "bulk transport size [%d]", a[6] | (a[7] << 8));
    return 0;
}

int IRMULTHID_BulkSetIncrInfo(HIDDevice* device) {
    if (!device)
        return 1;
    uint8_t g[4];
    // The board gets the increments reversed and limited to 0..7: a setting of 2 is sent as 5, 9
    // is clamped to 7 and sent as 0, and -1 is sent as 7.
    for (int i = 0; i < 4; ++i)
        g[i] = uint8_t(7 - std::clamp(int(g_anIRMultIncr[i].load()), 0, 7));
    if (!writeReport(device, {5, 7, g[0], g[1], g[2], g[3]}, 64)) {
        KP_DEVLOG(3, "write increment failed");
        return 1;
    }
    KP_DEVLOG(3, "write increment OK");
    return 0;
}

int HID_ResetFirmware(HIDDevice* device) {
    if (!device)
        return 1;
    // The padding is 0xFF too, so after the leading 4 the whole report consists of 0xFF.
    if (!writeReport(device, {4, 0xFF}, 64, 0xFF)) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    sleepMs(60);
    uint8_t a[64] = {};
    // An answer of whatever content counts as success; its first bytes are only logged.
    if (device->ReadHID(a, 64) <= 0) {
        KP_DEVLOG(3, "read failed.");
        return 1;
    }
    KP_DEVLOG(6, "%s", hex(a, 8).c_str());
    KP_DEVLOG(6, "OK");
    return 0;
}

// ---- boards with finished touch points ------------------------------------------------

namespace {

// What differs between the boards served by touchReader. Times are in milliseconds; reportLength
// is used both for reading and for the heartbeat answer, and pointCount goes to
// IRMULTHID_PressXYPos.
struct TouchReaderKind {
    const char* tag;
    int firstSleep;
    int reportLength;
    int pointCount;
    int penLeftMs;
    bool twoPoint;
    bool realtime;
};

// Raises the calling thread itself to the highest FIFO priority. The system may refuse this
// without the needed privilege; the reader then goes on at its normal priority.
void raiseToRealtime(const char* tag) {
    sched_param p{};
    p.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0)
        KP_DEVLOG_AS(tag, 3, "set thread priority success");
    else
        KP_DEVLOG_AS(tag, 3, "set thread priority to realtime failed");
}

// Runs until the slot's state changes, the data stops or the reports turn empty. Once the slot is
// found, every way out closes the device and disconnects the slot, so callers have nothing to
// release.
int touchReader(CONNECTINFO* record, const TouchReaderKind& k) {
    CONNECTINFO* slot = slotOf(record, k.tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    if (k.realtime)
        raiseToRealtime(k.tag);
    KP_DEVLOG_AS(k.tag, 6, "Begin");
    sleepMs(k.firstSleep);
    HIDDevice hid;
    if (hid.OpenHID(slot->sDeviceName) < 1) {
        hid.CloseHID();
        KP_DEVLOG_AS(k.tag, 3, "[%d]Open hid(%s) failed.", comNo, slot->sDeviceName);
        disconnect(slot);
        return 0;
    }
    // Two-point boards get work mode commands only from a certain firmware date on, and a failed
    // command does not stop them. For the other boards a failure to enter mode 3 ends the thread.
    const bool workModes = !k.twoPoint || slot->firmwareDate >= kTwoPointWorkModeDate;
    if (workModes && HID_WB_SetWorkMode(&hid, slot->sDeviceName, 3) != 0 && !k.twoPoint) {
        hid.CloseHID();
        disconnect(slot);
        KP_DEVLOG_AS(k.tag, 3, "[%d]HID_SetWorkMode T0=%d failed.", comNo, 3);
        return 0;
    }
    if (!enterRunState(slot)) {
        hid.CloseHID();
        disconnect(slot);
        return 0;
    }
    // lastData moves with each usable report, heartbeats included, and measures silence. lastDown
    // moves with reports that bring points and measures how long the pen has gone without one.
    int32_t lastData = now(), lastDown = lastData;
    bool penDown = false;
    int empty = 0;
    uint8_t buf[64];
    while (readerMayRun(slot)) {
        // Zero-filled reports do not refresh lastData; five of them without a usable report in
        // between end the loop. Failed reads leave the count as it is.
        if (!k.twoPoint && empty >= 5) {
            KP_DEVLOG_AS(k.tag, 3, "Invalid data lasts [%d] times, need refresh", empty);
            break;
        }
        // Serving a write-back uses the same device and takes time, so the silence clock restarts
        // afterwards.
        if (!k.twoPoint && HID_ServeCalWriteBack(&hid, slot, 3))
            lastData = now();
        // Lifts a pen that other reports kept alive without new points. On eight-point boards this
        // also completes a release: with points at 1000 and releases at 1010, penDown stays true
        // and lastDown stays 1000, so pen-left follows from 1080 on.
        if (penDown && since(lastDown) >= k.penLeftMs) {
            KP_DEVLOG_AS(k.tag, 7, "Pub_PenLeftBoard, lastpendownTime:%d", lastDown);
            boardHost().PenLeftBoard(comNo, 0, 0, 0);
            lastDown = now();
            penDown = false;
        }
        std::memset(buf, 0, sizeof buf);
        const int n = hid.ReadHID(buf, k.reportLength);
        if (n <= 0) {
            // The same limit for a board that has gone quiet, measured from the last usable report
            // of whatever kind.
            if (penDown && since(lastData) >= k.penLeftMs) {
                KP_DEVLOG_AS(k.tag, 7, "Pub_PenLeftBoard, preTime:%d", lastData);
                boardHost().PenLeftBoard(comNo, 0, 0, 0);
                penDown = false;
            }
            // Six seconds of silence end the loop unless a calibration write-back is pending; then
            // the wait starts anew so that the device stays open for it.
            if (since(lastData) >= 6000 && !k.twoPoint && HID_CalWriteBackPending(slot)) {
                lastData = now();
            } else if (since(lastData) >= 6000) {
                KP_DEVLOG_AS(k.tag, 3, "[%d] End(%04x), long time no data!!", comNo, unsigned(slot->subType));
                break;
            }
            sleepMs(1);
            continue;
        }
        // Such a report means nothing was delivered and must not reach the decoder or count as
        // data.
        if (!k.twoPoint && buf[0] == 0 && buf[1] == 0) {
            ++empty;
            sleepMs(1);
            continue;
        }
        empty = 0;
        KP_DEVLOG_AS(k.tag, 7, "[%d]get data[%d]:(%s)", comNo, n, hex(buf, 16).c_str());
        const int r = IRMULTHID_PressXYPos(comNo, buf, k.pointCount);
        KP_DEVLOG_AS(k.tag, 7, "[%d]IRHID_PressXYPos return(%d)", comNo, r);
        lastData = now();
        // A heartbeat leaves the pen state alone. Eight-point boards get an answer only from a
        // certain firmware date on, two-point boards always.
        if (r == kIRMultHeartbeat) {
            if (k.twoPoint || slot->firmwareDate >= kHeartbeatAnswerDate)
                if (!writeReport(&hid, {2, 3, 0}, k.reportLength))
                    KP_DEVLOG_AS(k.tag, 3, "send reply heartbeat failed");
        } else if (k.twoPoint) {
            // Two-point boards lift the pen as soon as releases outnumber touches, without waiting
            // for the timeout.
            if (r == kIRMultPoints) {
                penDown = true;
                lastDown = now();
            } else if (r == kIRMultMoreReleases) {
                KP_DEVLOG_AS(k.tag, 7, "Pub_PenLeftBoard, get PEN_LEFTUP");
                boardHost().PenLeftBoard(comNo, 0, 0, 0);
                penDown = false;
            } else {
                penDown = false;
            }
        } else {
            // Here releases do not clear penDown; they only leave lastDown unrefreshed, so the
            // timeout at the top of the loop sends pen-left.
            penDown = true;
            if (r == kIRMultPoints)
                lastDown = now();
        }
    }
    sleepMs(250);
    // Takes the board back out of mode 3, which needs the device still open. It is skipped for
    // boards that never received a mode command.
    if (workModes && HID_WB_SetWorkMode(&hid, slot->sDeviceName, 2) != 0)
        KP_DEVLOG_AS(k.tag, 3, "[%d]HID_SetWorkMode T0=%d failed.", comNo, 2);
    hid.CloseHID();
    disconnect(slot);
    KP_DEVLOG_AS(k.tag, 6, "[%d] End(%04x)", comNo, unsigned(slot->subType));
    return 0;
}

} // namespace

int IRMULTHID_ThreadFn(CONNECTINFO* record) {
    return touchReader(record, {"IRMULTHID_ThreadFn", 250, 64, 8, 80, false, true});
}

int LXCCDHID_ThreadFn(CONNECTINFO* record) {
    // The 9 selects two records, 13 bytes of the 32-byte report.
    return touchReader(record, {"LXCCDHID_ThreadFn", 25, 32, 9, 40, true, false});
}

// ---- boards with bulk transport -------------------------------------------------------

int IRMULTCtrlHID_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "IRMULTCtrlHID_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    const int seq = boardHost().GetSeq(comNo);
    IRTouchEngine* engine = irtouch::IREngine(seq);
    KP_DEVLOG_AS(tag, 6, "Begin");
    sleepMs(250);
    HIDDevice hid;
    // Cleanup for exits before the worker threads exist. Later exits must go through the end of
    // the function, which joins the workers first.
    auto finish = [&](bool disconnectBoard) {
        hid.CloseHID();
        if (disconnectBoard)
            disconnect(slot);
        g_nIRMultTestConnStatus.store(0);
    };
    if (!engine || hid.OpenHID(slot->sDeviceName) < 1) {
        KP_DEVLOG_AS(tag, 3, "[%d]Open hid(%s) failed.", comNo, slot->sDeviceName);
        finish(true);
        return 0;
    }
    engine->Reset();
    bool configured = false;
    for (int attempt = 0; attempt < kIRMultTubeConfigAttempts && !configured; ++attempt) {
        if (attempt > 0)
            sleepMs(60);
        // FinishSet runs only after the flash read succeeded, and both must succeed in the same
        // attempt. Reset comes before the loop so that it cannot wipe the configuration read here.
        configured = HID_GetFlashIRTubConfigInfo(&hid, comNo) == 0 && engine->base.FinishSet(seq) == 1;
    }
    if (!configured) {
        KP_DEVLOG_AS(tag, 3, "[%d]fetch irtube config failed too much", comNo);
        finish(true);
        return 0;
    }
    engine->comNo = comNo;
    engine->base.SetIncrInfo(g_anIRMultIncr[0], g_anIRMultIncr[1], g_anIRMultIncr[2], g_anIRMultIncr[3]);
    // The previous run left this at 1; without clearing it the new receiver would quit on its
    // first pass.
    g_nIRMultBulkStop.store(0);
    // Reads once to take up to 64 leftover bytes from the endpoint, then closes so that the
    // receiver can open its own channel. Failure here does not stop the start.
    if (auto channel = openChannel(); channel && channel->Open()) {
        KP_DEVLOG_AS(tag, 6, "open libusb OK");
        uint8_t flush[64] = {};
        const int n = channel->Read(flush, 64, 50);
        if (n > 0)
            KP_DEVLOG_AS(tag, 6, "libusb read[%d](%s)", n, hex(flush, 8).c_str());
        else
            KP_DEVLOG_AS(tag, 3, "libusb read failed");
        channel->Close();
    }
    if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, kBulkWorkMode) != 0) {
        KP_DEVLOG_AS(tag, 3, "[%d]set to bulk transport mode(T0=%d) failed", comNo, kBulkWorkMode);
        finish(true);
        return 0;
    }
    if (!enterRunState(slot)) {
        finish(true);
        return 0;
    }
    // Must be set before the loop, or the time left from an earlier run could look like silence at
    // once.
    g_nIRMultLastBulkTime.store(now());
    VOS_THREADID rcv = 0, proc = 0;
    // The thread is created inside the log call's argument, so removing the log line would remove
    // the receiver. The same holds for the process thread and the mode switches below.
    KP_DEVLOG_AS(tag, 3, VOS_CreateThread(&rcv, [slot] { IRMULTLIBUSBRcv_ThreadFn(slot); }) == 0
                             ? "create receiver thread OK"
                             : "create receiver thread failed");
    KP_DEVLOG_AS(tag, 3, VOS_CreateThread(&proc, [slot] { IRMULTLIBUSBProc_ThreadFn(slot); }) == 0
                             ? "create process thread OK"
                             : "create process thread failed");
    uint8_t buf[64];
    while (readerMayRun(slot)) {
        if (HID_ServeCalWriteBack(&hid, slot, kBulkWorkMode))
            g_nIRMultLastBulkTime.store(now());
        // A pending write-back postpones the silence exit; the next pass gets another chance to
        // serve it.
        if (since(g_nIRMultLastBulkTime.load()) >= kIRMultSilenceMs && HID_CalWriteBackPending(slot)) {
            g_nIRMultLastBulkTime.store(now());
            continue;
        }
        if (since(g_nIRMultLastBulkTime.load()) >= kIRMultSilenceMs) {
            KP_DEVLOG_AS(tag, 3, "[%d] End(%04x), long time no data!!", comNo, unsigned(slot->subType));
            // The firmware reset is meant for a board that went silent by itself. When the test
            // was stopped, the receiver quits and silence is expected, so the reset is left out.
            if (g_nIRMultTestStop.load() != 1) {
                HID_ResetFirmware(&hid);
                KP_DEVLOG_AS(tag, 3, "[%d]End(%04x)reset firmware", comNo, unsigned(slot->subType));
                sleepMs(500);
            }
            break;
        }
        // A request is sent once: the flag is cleared even when the write fails.
        if (g_nIRMultIncrReq.load() == 1) {
            IRMULTHID_BulkSetIncrInfo(&hid);
            g_nIRMultIncrReq.store(0);
        }
        // The engine asks for a transfer mode through its status: 3 gives mode 0, 4 or -1 gives
        // mode 1 and 5 gives mode 2, the last two with threshold 30. The pending mark is cleared
        // whatever the board answered.
        const int status = engine->bulk.GetStatus();
        KP_DEVLOG_AS(tag, 7, "get status [%d]", status);
        if (status == 3) {
            KP_DEVLOG_AS(tag, 6, "switch to simple full data mode return(%d)", IRMULTHID_BulkSwitchMode(&hid, 0, 0));
            engine->bulk.ClearSwitchPending();
        } else if (status == 4 || status == -1) {
            KP_DEVLOG_AS(tag, 6, "switch to benchmark full data mode return(%d)", IRMULTHID_BulkSwitchMode(&hid, 1, 30));
            engine->bulk.ClearSwitchPending();
        } else if (status == 5) {
            KP_DEVLOG_AS(tag, 6, "switch to diff data mode return(%d)", IRMULTHID_BulkSwitchMode(&hid, 2, 30));
            engine->bulk.ClearSwitchPending();
        }
        std::memset(buf, 0, sizeof buf);
        const int n = hid.ReadHID(buf, 64);
        if (n <= 0) {
            sleepMs(1);
            continue;
        }
        // HID reports count as life too, so a board that sends no bulk data but still talks over
        // HID is kept.
        g_nIRMultLastBulkTime.store(now());
        KP_DEVLOG_AS(tag, 7, "[%d]get data[%d]:(%s)", comNo, n, hex(buf, 16).c_str());
        // Bulk status reports and reports starting with a touch or release record are dropped
        // here, because in this mode the engine handles the touch data. Heartbeats, rover and pen
        // tray reports go on to the decoder.
        const bool bulkStatus = buf[0] == 5 && buf[1] == 8 && buf[2] == 1 && buf[3] == 8 && buf[4] == 8 && buf[5] == 8;
        const bool touch = buf[0] == 1 && (buf[1] == 7 || buf[1] == 4);
        if (bulkStatus || touch) {
            sleepMs(1);
            continue;
        }
        KP_DEVLOG_AS(tag, 7, "[%d]IRHID_PressXYPos return(%d)", comNo, IRMULTHID_PressXYPos(comNo, buf, 8));
        KP_DEVLOG_AS(tag, 7, "[%d]end one process data circle.", comNo);
    }
    if (runState(slot) < 2)
        KP_DEVLOG_AS(tag, 6, "[%d] Status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
    sleepMs(250);
    if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, 2) != 0)
        KP_DEVLOG_AS(tag, 3, "[%d]set to no driver mode(T0=%d) failed", comNo, 2);
    sleepMs(250);
    // The two workers watch different signals: the receiver this flag, the processor a run state
    // below 2. Both must be given before the joins.
    g_nIRMultBulkStop.store(1);
    // The worker threads use the slot's record: they end before it is released.
    setRunState(slot, 1);
    VOS_JoinThread(rcv, 3000);
    VOS_JoinThread(proc, 3000);
    hid.CloseHID();
    disconnect(slot);
    KP_DEVLOG_AS(tag, 6, "[%d] End(%04x)", comNo, unsigned(slot->subType));
    // Turns a stop request of 1 into -1, after a pause, so that the workers of the next run do not
    // quit at once. The tables are copied only while the value is 0.
    if (g_nIRMultTestStop.load() == 1) {
        sleepMs(500);
        g_nIRMultTestStop.store(-1);
    }
    g_nIRMultTestConnStatus.store(0);
    return 0;
}

int IRMULTLIBUSBRcv_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "IRMULTLIBUSBRcv_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    IRTouchEngine* engine = irtouch::IREngine(boardHost().GetSeq(comNo));
    KP_DEVLOG_AS(tag, 6, "Begin");
    auto channel = openChannel();
    if (!engine || !channel || !channel->Open()) {
        KP_DEVLOG_AS(tag, 3, "[%d]Open libusb failed.", comNo);
        return 0;
    }
    KP_DEVLOG_AS(tag, 6, "[%d]Open libusb OK.", comNo);
    // Static per thread: the large buffer stays off the stack, and receivers of different boards
    // do not share it.
    static thread_local uint8_t buf[irtouch::kMaxTransferPackets * irtouch::kPacketBytes];
    for (;;) {
        if (g_nIRMultBulkStop.load() == 1 || VOS_GetThreadStopFlag(VOS_GetCurrentThreadId()) == 1) {
            KP_DEVLOG_AS(tag, 6, "[%d] Status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
            break;
        }
        if (g_nIRMultTestStop.load() == 1) {
            KP_DEVLOG_AS(tag, 3, "[%d]irmult test is stopped", comNo);
            break;
        }
        std::memset(buf, 0, sizeof buf);
        // Asked again on each pass, because the size of a transfer can change while the thread
        // runs.
        const int packs = engine->base.GetBulkPackNum();
        // Keeps the read within buf. The thread waits for a smaller size instead of ending.
        if (packs > irtouch::kMaxTransferPackets) {
            KP_DEVLOG_AS(tag, 3, "[%d]transfer of %d packets does not fit the receive buffer", comNo, packs);
            sleepMs(1);
            continue;
        }
        KP_DEVLOG_AS(tag, 7, "need read len[%d]", packs * irtouch::kPacketBytes);
        const int n = channel->Read(buf, packs * irtouch::kPacketBytes, 50);
        if (n > 0) {
            // Keeps the control thread from taking the board for silent.
            g_nIRMultLastBulkTime.store(now());
            KP_DEVLOG_AS(tag, 7, "[%d]get data[%d]:(%s)", comNo, n, hex(buf, 8).c_str());
            engine->bulk.PutOneBulkData(n, buf);
        } else {
            sleepMs(1);
        }
    }
    channel->Close();
    KP_DEVLOG_AS(tag, 6, "[%d] End(%04x)", comNo, unsigned(slot->subType));
    return 0;
}

int IRMULTLIBUSBProc_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "IRMULTLIBUSBProc_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    IRTouchEngine* engine = irtouch::IREngine(boardHost().GetSeq(comNo));
    if (!engine)
        return 0;
    KP_DEVLOG_AS(tag, 6, "Begin");
    irtouch::BulkPacket packet;
    for (;;) {
        // Unlike the receiver, this thread does not look at g_nIRMultBulkStop; it ends when the
        // control thread lowers the run state.
        if (runState(slot) < 2 || VOS_GetThreadStopFlag(VOS_GetCurrentThreadId()) == 1) {
            KP_DEVLOG_AS(tag, 6, "[%d] Status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
            break;
        }
        if (g_nIRMultTestStop.load() == 1) {
            KP_DEVLOG_AS(tag, 3, "[%d]irmult test is stopped, process quit", comNo);
            break;
        }
        // Read before the pop, so the packet is processed with the status that held before it was
        // taken from the queue.
        const int status = engine->bulk.GetStatus();
        if (!engine->bulk.PopPack(&packet)) {
            sleepMs(1);
            continue;
        }
        KP_DEVLOG_AS(tag, 7, "[%d]get type[%d] data(%s)", comNo, packet.kind, hex(packet.data, 8).c_str());
        engine->ProcessPacket(status, packet);
        // Only a running signal test, value 0, needs the tables; -1 skips the copy and 1 ends the
        // loop on the next pass.
        if (g_nIRMultTestStop.load() == 0)
            IRMult_CopyEngineSignals(*engine);
        KP_DEVLOG_AS(tag, 7, "[%d]end one process data circle.", comNo);
    }
    return 0;
}
