#include "service/device/HIDBoards.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDRequests.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/HIDScan.h"
#include "service/pen/VOS.h"

#include <atomic>
#include <cstring>
#include <string>

using namespace kp::device;
namespace cmp = kp::device::composite;

namespace {

std::atomic<int> g_mainPen{0};
std::atomic<int> g_dualFlag{1};
std::atomic<uint8_t> g_rover{0};

int32_t now() { return deviceClock().nowMs(); }
void sleepMs(int ms) { deviceClock().sleepMs(ms); }
int32_t since(int32_t t) { return elapsedBetween(t, now()); }

// The slot of a connection number, or null with the thread's error line.
CONNECTINFO* slotOf(const CONNECTINFO* record, const char* tag) {
    IBoardHost& host = boardHost();
    const int seq = host.GetSeq(record->comNo);
    CONNECTINFO* slot = seq >= 0 ? host.SlotConnectInfo(seq) : nullptr;
    if (!slot)
        KP_DEVLOG_AS(tag, 0, "GetSeq return [%d] error.", seq);
    return slot;
}

bool writeReport(HIDDevice* d, std::initializer_list<uint8_t> head, int length) {
    uint8_t buf[64] = {};
    size_t i = 0;
    for (uint8_t b : head)
        buf[i++] = b;
    return d->WriteHID(buf, length < 1 ? 1 : (length > 64 ? 64 : length)) > 0;
}

int emReportLength(int boardType) {
    return HID_GetReportLen(boardType);
}

// The end of a reader: work mode 2, close, the slot released.
void endReader(HIDDevice& hid, CONNECTINFO* slot, const char* tag) {
    sleepMs(250);
    if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, 2) != 0)
        KP_DEVLOG_AS(tag, 3, "[%d]HID_SetWorkMode T0=%d failed.", slot->comNo, 2);
    hid.CloseHID();
    setRunState(slot, 0);
    boardHost().BoardDisconnected(slot->comNo);
    KP_DEVLOG_AS(tag, 6, "[%d] End(%04x)", slot->comNo, unsigned(slot->subType));
}

void penLeft(int comNo) {
    boardHost().PenLeftBoard(comNo, 0, 0, 0);
}

// How a HID board's reader judges its board's silence: a pen that sent
// nothing for liftMs has left the board; a board that sent nothing for
// silenceMs is gone, unless a calibration write-back or another holder keeps
// it. On EM boards every report (a heartbeat too) holds the pen down; on IR
// boards only pen reports do.
struct HIDReaderTimes {
    int liftMs;
    int silenceMs;
    bool anyReportHoldsPen;
};
constexpr HIDReaderTimes kIRHIDTimes{40, 6000, false};
constexpr HIDReaderTimes kEMHIDTimes{80, 8000, true};
constexpr HIDReaderTimes kEMIRHIDTimes{80, 6000, true};

// What one report told the reader.
struct HIDReport {
    enum class Pen { Unchanged, Down, NotAPen };
    bool data = true; // false: nothing usable, the board's time is not renewed
    Pen pen = Pen::Unchanged;
};

// The read loop every single-interface HID board shares: the board's own
// step before each read (heartbeats, write-backs, mode requests; false leaves
// the loop, and it renews the board's time when it talked to it), the pen's
// lift after its silence, the read, and the report's meaning. Leaves when the
// slot stops running, the step says so or the board falls silent.
template <class Before, class Hold, class Report>
void runHIDReader(HIDDevice& hid, CONNECTINFO* slot, const char* tag, HIDReaderTimes times, int readLength,
                  Before&& before, Hold&& holdWhileSilent, Report&& report) {
    const int comNo = slot->comNo;
    int32_t lastData = now(), lastPen = lastData;
    bool penDown = false;
    uint8_t buf[64];
    while (readerMayRun(slot)) {
        if (!before(lastData))
            break;
        if (penDown && since(lastPen) >= times.liftMs) {
            KP_DEVLOG_AS(tag, 7, "Pub_PenLeftBoard, activetime[%d], lastpendownTime:%d", now(), lastPen);
            penLeft(comNo);
            lastPen = now();
            penDown = false;
        }
        std::memset(buf, 0, sizeof buf);
        const int n = hid.ReadHID(buf, readLength);
        if (n <= 0) {
            if (penDown && since(lastData) >= times.liftMs) {
                KP_DEVLOG_AS(tag, 7, "Pub_PenLeftBoard, preTime:%d", lastData);
                penLeft(comNo);
                penDown = false;
            }
            if (since(lastData) >= times.silenceMs) {
                if (!holdWhileSilent()) {
                    KP_DEVLOG_AS(tag, 3, "[%d] End(%04x), long time no data!!", comNo, unsigned(slot->subType));
                    break;
                }
                lastData = now();
            }
            sleepMs(1);
            continue;
        }
        const HIDReport r = report(buf, n);
        if (r.data)
            lastData = now();
        if (r.data && (r.pen == HIDReport::Pen::Down || times.anyReportHoldsPen))
            lastPen = now();
        if (r.pen == HIDReport::Pen::Down) {
            penDown = true;
        } else if (r.pen == HIDReport::Pen::NotAPen) {
            penDown = false;
        }
        if (!r.data && r.pen == HIDReport::Pen::Unchanged)
            sleepMs(1);
    }
}

} // namespace

// ---- IR HID reports ---------------------------------------------------------

void IRHID_ResetPenState() {
    g_mainPen.store(0);
    g_dualFlag.store(1);
    g_rover.store(0);
}
int IRHID_MainPen() { return g_mainPen.load(); }
int IRHID_DualFlag() { return g_dualFlag.load(); }

namespace {

struct PenRecord {
    int state, id, x, y;
};
PenRecord record(const uint8_t* r, int at) {
    return {r[at], r[at + 1], r[at + 2] | (r[at + 3] << 8), r[at + 4] | (r[at + 5] << 8)};
}

int singlePen(int comNo, const uint8_t* r, int* x, int* y, uint8_t rover) {
    const bool second = g_mainPen.load() == 2;
    const PenRecord p = record(r, second ? 7 : 1);
    if (p.id != (second ? 1 : 0))
        return 0;
    const int pen = second ? 2 : 1;
    *x = p.x;
    *y = p.y;
    if (p.state == 7) {
        boardHost().ProcessCursorData(comNo, pen, rover ? PEN_ROVER : PEN_LEFTDOWN, p.x, p.y, 0, 0, 0, 0);
        return rover ? 8 : 1;
    }
    if (p.state == 2 || p.state == 4) {
        boardHost().ProcessCursorData(comNo, pen, rover ? PEN_ROVER : PEN_LEFTUP, p.x, p.y, 0, 0, 0, 0);
        g_mainPen.store(0);
        return rover ? 8 : 3;
    }
    return -1;
}

int dualPen(int comNo, const uint8_t* r, int* x, int* y) {
    const PenRecord a = record(r, 1), b = record(r, 7);
    if (a.state != 7 || a.id != 0)
        return -1;
    *x = a.x;
    *y = a.y;
    boardHost().ProcessCursorData(comNo, 1, PEN_LEFTDOWN, a.x, a.y, 0, 0, 0, 0);
    if (b.state == 7 && b.id == 1)
        boardHost().ProcessCursorData(comNo, 2, PEN_LEFTDOWN, b.x, b.y, 0, 0, 0, 0);
    return 1;
}

} // namespace

int IRHID_PressXYPos(int comNo, const uint8_t* r, int length, int* x, int* y, uint8_t* rover) {
    if (!r || !x || !y || !rover || length < 15)
        return -1;
    switch (r[0]) {
    case 1: {
        const PenRecord a = record(r, 1), b = record(r, 7);
        const bool firstTouch = a.state == 7 && a.id == 0, secondTouch = b.state == 7 && b.id == 1;
        if (firstTouch) {
            g_mainPen.store(1);
            g_dualFlag.store(1);
            if (secondTouch) {
                g_dualFlag.store(2);
                return dualPen(comNo, r, x, y);
            }
            return singlePen(comNo, r, x, y, g_rover.load());
        }
        if (secondTouch) {
            g_mainPen.store(2);
            g_dualFlag.store(1);
            return singlePen(comNo, r, x, y, g_rover.load());
        }
        return g_dualFlag.load() == 2 ? dualPen(comNo, r, x, y) : singlePen(comNo, r, x, y, g_rover.load());
    }
    case 2:
        if (r[1] == 3)
            return r[2] == 1 ? kIRBoardHeartbeat : kIRHostHeartbeat;
        return 0;
    case 3:
        if (r[1] == 9) {
            if (r[2] == 1) {
                g_rover.store('0');
                KP_DEVLOG(6, "rover begin.");
            } else if (r[2] == 2) {
                g_rover.store(0);
                KP_DEVLOG(6, "rover end");
            }
            *rover = g_rover.load();
            return 8;
        }
        if (r[1] == 14) {
            static const int codes[5][2] = {{0, 0}, {4, 13}, {3, 12}, {2, 11}, {1, 10}};
            if (r[2] >= 1 && r[2] <= 4)
                boardHost().ProcessPentrayData(comNo, codes[r[2]][0], codes[r[2]][1]);
            return 8;
        }
        return 0;
    default:
        return 0;
    }
}

int IRHID_SwitchPenStatus(HIDDevice* device, int status, int reportLength) {
    if (!device || (status != 0 && status != 1) || reportLength < 1)
        return 1;
    if (!writeReport(device, {3, 13, uint8_t(status)}, reportLength)) {
        KP_DEVLOG(3, "write irhid(%d) failed", status);
        return 1;
    }
    KP_DEVLOG(5, "write irhid(%d) OK", status);
    sleepMs(25);
    uint8_t buf[64] = {};
    if (device->ReadHID(buf, reportLength > 64 ? 64 : reportLength) > 0)
        KP_DEVLOG(5, "get (%02X %02X) OK", buf[0], buf[1]);
    else
        KP_DEVLOG(3, "read failed");
    sleepMs(25);
    return 0;
}

int IRHID_SendActiveHB(HIDDevice* device, const char* path, int reportLength) {
    (void)path;
    return device && writeReport(device, {2, 3, 0}, reportLength) ? 0 : 1;
}

int IRHID_SendReplyHB(HIDDevice* device, int value, int reportLength) {
    return device && writeReport(device, {2, 3, uint8_t(value)}, reportLength) ? 0 : 1;
}

void EMHID_SendReplyHB(HIDDevice* device, int comNo, int reportLength) {
    if (!device || reportLength <= 0)
        return;
    if (writeReport(device, {0x80, 0x04, 0x00, 0x7A, 0x52, 0xCE}, reportLength))
        KP_DEVLOG(6, "[%d]SendBackIdle (%s)", comNo, "80 04 00 7A 52 CE");
    else
        KP_DEVLOG(3, "wirte (%s) failed", "80 04 00 7A 52 CE");
}

// ---- IR HID reader ------------------------------------------------------------

int IRHID_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "IRHID_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    KP_DEVLOG_AS(tag, 6, "Begin");
    sleepMs(250);
    HIDDevice hid;
    if (hid.OpenHID(slot->sDeviceName) < 1) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "[%d]Open hid(%s) failed.", comNo, slot->sDeviceName);
        return 0;
    }
    if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, 3) != 0) {
        hid.CloseHID();
        setRunState(slot, 0);
        boardHost().BoardDisconnected(comNo);
        KP_DEVLOG_AS(tag, 3, "[%d]HID_SetWorkMode T0=%d failed.", comNo, 3);
        return 0;
    }
    if (!enterRunState(slot)) {
        endReader(hid, slot, tag);
        return 0;
    }
    int32_t lastHostBeat = now();
    bool boardDrivesBeat = false;
    runHIDReader(
        hid, slot, tag, kIRHIDTimes, 32,
        [&](int32_t& lastData) {
            if (!boardDrivesBeat && since(lastHostBeat) > 2000) {
                if (IRHID_SendActiveHB(&hid, slot->sDeviceName, 32) != 0) {
                    KP_DEVLOG_AS(tag, 3, "send active heartbeat failed");
                    return false;
                }
                lastHostBeat = now();
            }
            const int req = g_nIRHIDPenModeReq.exchange(-1);
            if (req != -1) {
                if (IRHID_SwitchPenStatus(&hid, req, 32) != 0)
                    KP_DEVLOG_AS(tag, 3, "IRHID_SwitchPenStatus(0x%02x) failed.", unsigned(req));
                else
                    KP_DEVLOG_AS(tag, 5, "IRHID_SwitchPenStatus(%02x) OK", unsigned(req));
            }
            if (HID_ServeCalWriteBack(&hid, slot, 3))
                lastData = now();
            return true;
        },
        [&] { return HID_CalWriteBackPending(slot); },
        [&](uint8_t* buf, int n) {
            HIDReport out;
            if (buf[0] == 0 && buf[1] == 0) {
                out.data = false;
                return out;
            }
            KP_DEVLOG_AS(tag, 7, "[%d]Get data(%d):%02X %02X", comNo, n, buf[0], buf[1]);
            int x = 0, y = 0;
            uint8_t rover = 0;
            const int r = IRHID_PressXYPos(comNo, buf, n, &x, &y, &rover);
            KP_DEVLOG_AS(tag, 7, "[%d]IRHID_PressXYPos return(%d), x[%d], y[%d]", comNo, r, x, y);
            if (r == 1 || r == 3 || r == 8) {
                out.pen = HIDReport::Pen::Down;
            } else if (r == kIRHostHeartbeat) {
                boardDrivesBeat = false;
                lastHostBeat = now();
            } else if (r == kIRBoardHeartbeat) {
                boardDrivesBeat = true;
                if (IRHID_SendReplyHB(&hid, 1, 32) != 0)
                    KP_DEVLOG_AS(tag, 3, "send reply heartbeat failed");
            } else {
                out.pen = HIDReport::Pen::NotAPen;
            }
            return out;
        });
    if (runState(slot) < 2)
        KP_DEVLOG_AS(tag, 6, "[%d] Status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
    g_nIRHIDPenModeReq.store(-1);
    endReader(hid, slot, tag);
    return 0;
}

// ---- EM HID reader -------------------------------------------------------------

int EMHID_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "EMHID_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    const int length = emReportLength(slot->boardType);
    KP_DEVLOG_AS(tag, 6, "Begin");
    sleepMs(250);
    HIDDevice hid;
    if (hid.OpenHID(slot->sDeviceName) < 1) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "[%d]Open (%s) failed.", comNo, slot->sDeviceName);
        setRunState(slot, 0);
        boardHost().BoardDisconnected(comNo);
        return 0;
    }
    const int modes[2] = {2, 0};
    for (int m = slot->boardType == BOARD_EM ? 0 : 1; m < 2; ++m)
        if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, modes[m]) != 0) {
            hid.CloseHID();
            setRunState(slot, 0);
            boardHost().BoardDisconnected(comNo);
            KP_DEVLOG_AS(tag, 3, "[%d]HID_SetWorkMode T0=%d failed.", comNo, modes[m]);
            return 0;
        }
    if (!enterRunState(slot)) {
        endReader(hid, slot, tag);
        return 0;
    }
    FREQINFO windows{};
    if (FREQINFO* f = boardHost().SlotFreqInfo(boardHost().GetSeq(comNo)))
        windows = *f;
    runHIDReader(
        hid, slot, tag, kEMHIDTimes, length,
        [&](int32_t& lastData) {
            if (HID_ServeCalWriteBack(&hid, slot, 0)) {
                if (slot->boardType == BOARD_EM2) {
                    KP_DEVLOG_AS(tag, 3, "emir2, need to re-connect after saving calibration");
                    return false;
                }
                lastData = now();
            }
            return true;
        },
        [&] { return HID_CalWriteBackPending(slot); },
        [&](uint8_t* buf, int n) {
            HIDReport out;
            KP_DEVLOG_AS(tag, 7, "[%d] Get data(%d):%02X %02X", comNo, n, buf[3], buf[4]);
            if (buf[3] != 0xFA) {
                KP_DEVLOG_AS(tag, 3, "[%d] Data type error(%02X[%02X])", comNo, buf[3], 0xFA);
                out.data = false;
                return out;
            }
            const int r = EMCOM_PressXYPos(comNo, buf, n, &windows, slot->boardType);
            KP_DEVLOG_AS(tag, 7, "[%d]EMCOM_PressXYPos return(%d)", comNo, r);
            out.data = r != -1;
            if (r == kEMHeartbeat)
                EMHID_SendReplyHB(&hid, comNo, length);
            else
                out.pen = HIDReport::Pen::Down;
            return out;
        });
    if (runState(slot) < 2)
        KP_DEVLOG_AS(tag, 6, "[%d]Status changed, thread exit(%04x)", comNo, unsigned(slot->subType));
    endReader(hid, slot, tag);
    return 0;
}

// ---- one-interface composite board -----------------------------------------------

int EMIRHID_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "EMIRHID_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    KP_DEVLOG_AS(tag, 6, "Begin");
    sleepMs(250);
    HIDDevice hid;
    if (hid.OpenHID(slot->sDeviceName) < 1) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "[%d]Open hid(%s) failed.", comNo, slot->sDeviceName);
        return 0;
    }
    const int mode = g_nBoardInfoWriterOpen.load() ? 6 : 0;
    if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, mode) != 0) {
        hid.CloseHID();
        setRunState(slot, 0);
        boardHost().BoardDisconnected(comNo);
        KP_DEVLOG_AS(tag, 3, "[%d]set work mode T0=%d failed", comNo, mode);
        return 0;
    }
    if (!enterRunState(slot)) {
        endReader(hid, slot, tag);
        return 0;
    }
    FREQINFO windows{};
    if (FREQINFO* f = boardHost().SlotFreqInfo(boardHost().GetSeq(comNo)))
        windows = *f;
    runHIDReader(
        hid, slot, tag, kEMIRHIDTimes, 64,
        [&](int32_t& lastData) {
            if (HID_ServeCalWriteBack(&hid, slot, g_nBoardInfoWriterOpen.load() ? 6 : 0))
                lastData = now();
            if (g_nEMIRDoubleMode.load() == 1) {
                if (HID_WB_SetWorkMode(&hid, slot->sDeviceName, 6) == 0) {
                    KP_DEVLOG_AS(tag, 6, "[%d]set to double mode OK", comNo);
                    g_nEMIRDoubleMode.store(0);
                } else {
                    KP_DEVLOG_AS(tag, 3, "[%d]set to double work mode T0=%d failed", comNo, 6);
                }
            }
            return true;
        },
        // The board-information writer keeps the board while it works.
        [&] { return g_nBoardInfoWriterOpen.load() || HID_CalWriteBackPending(slot); },
        [&](uint8_t* buf, int n) {
            HIDReport out;
            KP_DEVLOG_AS(tag, 7, "[%d]Get data(%d):%02X %02X", comNo, n, buf[3], buf[4]);
            int r;
            if (buf[0] == 0x80) {
                r = EMCOM_PressXYPos(comNo, buf, n, &windows, slot->boardType);
                KP_DEVLOG_AS(tag, 7, "[%d]EMCOM_PressXYPos return(%d)", comNo, r);
            } else {
                int x = 0, y = 0;
                uint8_t rover = 0;
                r = IRHID_PressXYPos(comNo, buf, n, &x, &y, &rover);
                KP_DEVLOG_AS(tag, 7, "[%d]IRHID_PressXYPos return(%d)", comNo, r);
            }
            if (r == kEMHeartbeat)
                EMHID_SendReplyHB(&hid, comNo, 64);
            else
                out.pen = HIDReport::Pen::Down;
            return out;
        });
    if (runState(slot) < 2)
        KP_DEVLOG_AS(tag, 6, "[%d] status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
    endReader(hid, slot, tag);
    return 0;
}

// ---- two-interface composite board ------------------------------------------------

namespace {

// One side of the composite board: opens its interface, switches its work
// mode, reads and parses until the run state drops or it falls silent.
void compositeSide(CONNECTINFO rec, bool ir) {
    const char* tag = ir ? "NEWEMIR_IRThreadFn" : "NEWEMIR_EMThreadFn";
    const int comNo = rec.comNo;
    KP_DEVLOG_AS(tag, 6, ir ? "IR Begin" : "EM Begin");
    const bool own = ir ? rec.boardType == BOARD_NEWEMIR : rec.boardType == BOARD_NEWEMIR_EM;
    const std::string path = own ? std::string(rec.sDeviceName) : HID_EMIRPath(ir ? 0 : 1);
    const auto clearSide = [ir] { ir ? cmp::setIRSide(0) : cmp::setEMSide(0); };
    HIDDevice hid;
    if (path.empty() || hid.OpenHID(path.c_str()) < 1) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 0, "failed to open(%s)", path.c_str());
        clearSide();
        return;
    }
    if (HID_WB_SetWorkMode(&hid, path.c_str(), ir ? 3 : 0) != 0) {
        KP_DEVLOG_AS(tag, 3, ir ? "[%d]set ir to driver mode failed" : "[%d]set em to driver mode failed", comNo);
        hid.CloseHID();
        clearSide();
        return;
    }
    cmp::addState(1);
    FREQINFO windows{};
    if (FREQINFO* f = boardHost().SlotFreqInfo(boardHost().GetSeq(comNo)))
        windows = *f;
    int32_t lastData = now();
    // The side reads from a copy of the record; write-back requests arrive in
    // the pool's own record.
    CONNECTINFO* pooled = ir ? boardHost().SlotConnectInfo(boardHost().GetSeq(comNo)) : nullptr;
    uint8_t buf[64];
    while (cmp::runState() == 2) {
        if (pooled && HID_ServeCalWriteBack(&hid, pooled, 3)) {
            lastData = now();
            cmp::touchPen(lastData);
        }
        std::memset(buf, 0, sizeof buf);
        const int n = hid.ReadHID(buf, 64);
        if (n <= 0) {
            if (!g_nBoardInfoWriterOpen.load() && since(lastData) >= 6000) {
                clearSide();
                KP_DEVLOG_AS(tag, 3, ir ? "[%d]ir long time no data" : "[%d]em long time no data", comNo);
                break;
            }
            sleepMs(1);
            continue;
        }
        int r;
        if (ir) {
            if (buf[0] == 0 && buf[1] == 0)
                continue;
            int x = 0, y = 0;
            uint8_t rover = 0;
            r = IRHID_PressXYPos(comNo, buf, n, &x, &y, &rover);
            KP_DEVLOG_AS(tag, 7, "[%d]IRMULTHID_PressXYPos return(%d)", comNo, r);
        } else {
            r = EMCOM_PressXYPos(comNo, buf, n, &windows, rec.boardType);
            KP_DEVLOG_AS(tag, 7, "[%d]EMCOM_PressXYPos return(%d)", comNo, r);
            if (r == -1) {
                sleepMs(1);
                continue;
            }
        }
        lastData = now();
        cmp::touchPen(lastData);
        if (r == kEMHeartbeat) {
            if (ir)
                IRHID_SendActiveHB(&hid, path.c_str(), 64);
            else
                EMHID_SendReplyHB(&hid, comNo, 64);
        } else {
            cmp::setPenDown(true);
        }
    }
    if (cmp::runState() < 2)
        KP_DEVLOG_AS(tag, 6, "[%d] status changed, thread exit( %04x )", comNo, unsigned(rec.subType));
    if (ir ? cmp::irSide() : cmp::emSide())
        if (HID_WB_SetWorkMode(&hid, path.c_str(), 2) != 0)
            KP_DEVLOG_AS(tag, 3, ir ? "[%d]set ir to no driver mode failed." : "[%d]set em to no driver mode failed.",
                         comNo);
    hid.CloseHID();
    clearSide();
    KP_DEVLOG_AS(tag, 6, ir ? "IR end" : "EM end");
}

bool probeOpen(const std::string& path) {
    if (path.empty())
        return false;
    HIDDevice probe;
    const bool ok = probe.OpenHID(path.c_str()) >= 1;
    probe.CloseHID();
    return ok;
}

} // namespace

int NEWEMIR_IRThreadFn(CONNECTINFO record) {
    compositeSide(record, true);
    return 0;
}

int NEWEMIR_EMThreadFn(CONNECTINFO record) {
    compositeSide(record, false);
    return 0;
}

int NEWEMIRHID_ThreadFn(CONNECTINFO* record) {
    constexpr const char* tag = "NEWEMIRHID_ThreadFn";
    CONNECTINFO* slot = slotOf(record, tag);
    if (!slot)
        return 0;
    const int comNo = slot->comNo;
    const int type = slot->boardType;
    KP_DEVLOG_AS(tag, 6, "emir main thread Begin");
    sleepMs(250);
    KP_DEVLOG_AS(tag, 6, "current board type[%d]", type);
    const std::string first = slot->sDeviceName;
    const std::string second = HID_EMIRPath(type == BOARD_NEWEMIR ? 1 : 0);
    const auto fail = [&] {
        setRunState(slot, 0);
        boardHost().BoardDisconnected(comNo);
        cmp::setState(0);
    };
    if (!probeOpen(first)) {
        KP_DEVLOG_AS(tag, 3, "[%d]Open first hid failed.", comNo);
        fail();
        return 0;
    }
    KP_DEVLOG_AS(tag, 6, "[%d]Open first board(%04x)OK.", comNo, unsigned(slot->subType));
    const bool secondOk = probeOpen(second);
    if (type == BOARD_NEWEMIR) {
        cmp::setIRSide(1);
        cmp::setEMSide(secondOk ? 1 : 0);
        if (secondOk)
            KP_DEVLOG_AS(tag, 6, "[%d]Open second board(em) OK.", comNo);
        else
            KP_DEVLOG_AS(tag, 3, "[%d]Open second hid(em) failed.", comNo);
    } else {
        cmp::setEMSide(1);
        cmp::setIRSide(secondOk ? 1 : 0);
        if (secondOk)
            KP_DEVLOG_AS(tag, 6, "[%d]Open second board(ir) OK.", comNo);
        else
            KP_DEVLOG_AS(tag, 3, "[%d]Open second hid(ir) failed.", comNo);
    }
    cmp::setRunState(2);
    const CONNECTINFO copy = *slot;
    VOS_THREADID irThread = 0, emThread = 0;
    if (cmp::irSide()) {
        if (VOS_CreateThread(&irThread, [copy] { NEWEMIR_IRThreadFn(copy); }) == 0 && irThread != 0) {
            KP_DEVLOG_AS(tag, 6, "ir thread create success.");
        } else {
            KP_DEVLOG_AS(tag, 3, "ir thread create failed.");
            cmp::setIRSide(0);
        }
    }
    if (cmp::emSide()) {
        if (VOS_CreateThread(&emThread, [copy] { NEWEMIR_EMThreadFn(copy); }) == 0 && emThread != 0) {
            KP_DEVLOG_AS(tag, 6, "em thread create success.");
        } else {
            KP_DEVLOG_AS(tag, 3, "em thread create failed.");
            cmp::setEMSide(0);
        }
    }
    if (!cmp::irSide() && !cmp::emSide()) {
        cmp::setRunState(0);
        fail();
        return 0;
    }
    if (type == BOARD_NEWEMIR)
        cmp::setMissingSide(!cmp::emSide() ? 0 : (!cmp::irSide() ? 1 : -1));
    if (!enterRunState(slot)) {
        cmp::setRunState(1);
    }
    cmp::touchPen(now());
    cmp::setPenDown(false);
    while (cmp::runState() == 2) {
        if (!readerMayRun(slot)) {
            cmp::setRunState(1);
            KP_DEVLOG_AS(tag, 6, "[%d] status changed, thread exit( %04x )", comNo, unsigned(slot->subType));
            break;
        }
        if (cmp::penDown() && since(cmp::lastPenTime()) >= 80) {
            KP_DEVLOG_AS(tag, 7, "Pub_PenLeftBoard, emtime[%d], lastpenTime:%d", now(), cmp::lastPenTime());
            penLeft(comNo);
            cmp::setPenDown(false);
        }
        if (!cmp::irSide()) {
            if (!cmp::emSide()) {
                KP_DEVLOG_AS(tag, 3, "em+ir disconnected");
                cmp::setRunState(1);
                break;
            }
            cmp::setState(1);
            cmp::setMissingSide(1);
            const std::string em = type == BOARD_NEWEMIR ? second : first;
            if (em != slot->sDeviceName)
                setDeviceName(slot, em.c_str());
        } else if (!cmp::emSide()) {
            cmp::setState(1);
            cmp::setMissingSide(0);
        }
        sleepMs(5);
    }
    cmp::setRunState(1);
    const int32_t waitStart = now();
    while (cmp::irSide() || cmp::emSide()) {
        if (since(waitStart) >= 120000) {
            KP_DEVLOG_AS(tag, 3, "waiting too long...quit");
            break;
        }
        KP_DEVLOG_AS(tag, 7, "waiting for sub thread to quit");
        sleepMs(10);
    }
    if (irThread)
        VOS_JoinThread(irThread, 3000);
    if (emThread)
        VOS_JoinThread(emThread, 3000);
    cmp::setState(0);
    cmp::setMissingSide(-1);
    sleepMs(250);
    setRunState(slot, 0);
    boardHost().BoardDisconnected(comNo);
    KP_DEVLOG_AS(tag, 6, "[%d] End(%04x)", comNo, unsigned(slot->subType));
    return 0;
}
