/*
 * Runs the signal and line tests of IR multi-touch boards and drives the IR tube fixture. A start
 * function finds the device, prepares it over HID, closes it and launches a worker thread, which
 * opens the device again and reads reports until its stop flag is set or, in most loops, data
 * stays away too long. Report values go into maps guarded by g_tablesLock, from which the
 * accessors hand out copies. Device paths and the line sink are guarded by g_pathLock. Stop flags
 * have to be cleared before the thread is launched, as the loops test them first.
 */
#include "service/device/ir/IRBoardTests.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDBoardInfo.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/HIDRequests.h"
#include "service/device/ir/IRMultBoards.h"
#include "service/device/ir/IRTouchEngine.h"
#include "service/pen/VOS.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace kp::device;

namespace {
// Guards the two receiver tables and also the fixture's sample map further down.
std::mutex g_tablesLock;
std::map<int, int32_t> g_mapIRMultBasic[kIRMultTableReceivers];
std::map<int, int32_t> g_mapIRMultCurrent[kIRMultTableReceivers];
constexpr int kAveragingFrames = 100;
} // namespace

// Returns a copy, so the caller can walk it without the lock while a test thread goes on writing.
// An unknown receiver gives an empty map.
std::map<int, int32_t> IRMult_BasicOf(int r) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    return r >= 0 && r < kIRMultTableReceivers ? g_mapIRMultBasic[r] : std::map<int, int32_t>{};
}

std::map<int, int32_t> IRMult_CurrentOf(int r) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    return r >= 0 && r < kIRMultTableReceivers ? g_mapIRMultCurrent[r] : std::map<int, int32_t>{};
}

// Fills both outputs under one lock, so current and basic values belong to the same state. Light
// paths without an entry read as 0, and either output may be null.
void IRMult_CopyRange(int r, int first, int count, int32_t* current, int32_t* basic) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    const bool known = r >= 0 && r < kIRMultTableReceivers;
    for (int k = 0; k < count; ++k) {
        int32_t c = 0, b = 0;
        if (known) {
            const auto& cur = g_mapIRMultCurrent[r];
            const auto& bas = g_mapIRMultBasic[r];
            // Uses find, since operator[] would add an empty entry and TakeTestReport treats a
            // present basic entry as a known value.
            if (auto it = cur.find(first + k); it != cur.end()) c = it->second;
            if (auto it = bas.find(first + k); it != bas.end()) b = it->second;
        }
        if (current) current[k] = c;
        if (basic) basic[k] = b;
    }
}

void IRMult_ClearTables() {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (int r = 0; r < kIRMultTableReceivers; ++r) {
        g_mapIRMultBasic[r].clear();
        g_mapIRMultCurrent[r].clear();
    }
}

void IRMult_CopyEngineSignals(const irtouch::IRTouchEngine& engine) {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (int r = 0; r < engine.base.rcvCount() && r < kIRMultTableReceivers; ++r) {
        irtouch::RCVGROUP g;
        if (!engine.base.GetGroupInfo(r, &g))
            continue;
        // Member m stands for sender kSubMin + m, which becomes the key in the tables.
        for (int m = 0; m < g[irtouch::RCVGROUP::kSndNum] && m < irtouch::kMaxMembers; ++m) {
            const int s = g[irtouch::RCVGROUP::kSubMin] + m;
            g_mapIRMultBasic[r][s] = g.base(m);
            // The engine keeps the change rather than the signal: a baseline of 500 with a
            // difference of -120 gives a current value of 380.
            g_mapIRMultCurrent[r][s] = g.base(m) + g.diff(m);
        }
    }
}

// Answers 0 for a report that is not a test report, -1 for an invalid one, 1 when values were
// taken, 2 at the start of the data and 3 at the end of a pass. The caller keeps the state across
// reports, because the averaging depends on it.
int IRMult_TakeTestReport(const uint8_t* b, IRMultTestState* st) {
    if (!b || !st || b[0] != 5)
        return 0;
    if (b[1] == 4) {
        if (b[2] != 1) {
            KP_DEVLOG(3, "invalid data");
            return -1;
        }
        if (b[3] == 3) {
            KP_DEVLOG(6, "get test data start...");
            return 2;
        }
        // Byte 3 = 1 marks data, also of receiver 4, whose id stands where an
        // end-of-pass report carries its 4.
        if (b[3] != 1) {
            if (b[4] == 4) {
                KP_DEVLOG(6, "get test data end...");
                return 3;
            }
            KP_DEVLOG(3, "invalid data");
            return -1;
        }
    } else if (b[2] != 1 || b[3] != 1) {
        KP_DEVLOG(3, "invalid data");
        return -1;
    }
    const int r = b[4];
    if (r >= kIRMultTableReceivers) {
        KP_DEVLOG(3, "receiver id %d outside the tables", r);
        return -1;
    }
    // The sender range is inclusive and stands low byte first: 2C 01 is 300.
    const int first = b[5] | (b[6] << 8), last = b[7] | (b[8] << 8);
    // Values stand from byte 9, two bytes each, within the 64-byte report.
    const int fit = (64 - 9) / 2;
    // A report holds at most 27 values. A range of 10 to 60 is therefore cut at 36, and a range
    // whose last is below its first stores nothing.
    const int end = std::min(last, first + fit - 1);
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        for (int s = first; s <= end; ++s) {
            const int v = b[9 + 2 * (s - first)] | (b[10 + 2 * (s - first)] << 8);
            g_mapIRMultCurrent[r][s] = v;
            KP_DEVLOG(7, "rcvid[%d], sndid[%d-%d], sndid-value[%d-%d]", r, first, last, s, v);
            // The first value that sees a refresh request consumes it. The count returns to 0, so
            // basic values are replaced instead of averaged until it moves again.
            if (g_nIRMultTestRefresh.load() == 1) {
                st->counter = 0;
                g_nIRMultTestRefresh.store(0);
            }
            // A light path without a basic value yet starts from its value.
            auto basic = g_mapIRMultBasic[r].find(s);
            // At count 0 the value replaces the basic one, from 1 to 99 it is averaged in, and
            // from 100 on the basic value stays fixed. Averaging halves the sum, so recent values
            // weigh more: 400 with 410 gives 405, and a following 425 gives 415.
            if (st->counter == 0 || basic == g_mapIRMultBasic[r].end())
                g_mapIRMultBasic[r][s] = v;
            else if (st->counter < kAveragingFrames)
                basic->second = (basic->second + v) / 2;
        }
    }
    // Counts changes of receiver rather than reports, so several reports in a row from one
    // receiver advance it once. The cap keeps the count at 100 during a long test.
    if (r != st->lastReceiver) {
        st->counter = std::min(kAveragingFrames, st->counter + 1);
        st->lastReceiver = r;
    }
    return 1;
}

// ---- multi-IR signal test, line test and IR tube fixture --------------------

std::atomic<int32_t> g_nIrTubeTestStop{1};
// The initial -1 selects neither gain, so samples are stored as they come.
std::atomic<int32_t> g_nIrTubeTestMode{-1};

namespace {

constexpr const char* kMultInterface = "#vid_4623&pid_011a&mi_01";
std::mutex g_pathLock;
std::string g_szIRMultTestPath, g_szIRMultLinePath, g_szIrTubePath;
std::function<void(const uint8_t*)> g_lineSink;
std::map<int, int32_t> g_mapIrTubeValue;
std::atomic<uint32_t> g_ulIrTubeResetCurRotateNum{0};
// A factor of 1.0 leaves samples unchanged; it also stands in when the fixture's gains cannot be
// read.
float g_fIrTubeSndGain = 1.0f, g_fIrTubeRcvGain = 1.0f;

int32_t nowMs() { return deviceClock().nowMs(); }
void sleepMs(int ms) { deviceClock().sleepMs(ms); }

// Takes a reference so that the copy is made while the lock is held; passing the global string by
// value would read it unguarded.
std::string path(const std::string& which) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    return which;
}
void setPath(std::string* which, const std::string& value) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    *which = value;
}

// The rest of the 64-byte report is zero. The head is copied without a length check, so it must
// not exceed 64 bytes.
bool write64(HIDDevice& d, std::initializer_list<uint8_t> head) {
    uint8_t b[64] = {};
    size_t i = 0;
    for (uint8_t v : head)
        b[i++] = v;
    return d.WriteHID(b, 64) > 0;
}

// The first HID interface, when it is one of an IR multi-touch board.
int firstMultPath(std::string* out, const char* tag) {
    const int n = HID_FindAllDevice();
    if (n <= 0) {
        KP_DEVLOG_AS(tag, 3, "find no hid dev");
        return 1;
    }
    // Several devices only cause a log line; the first path is used in any case.
    if (n > 1)
        KP_DEVLOG_AS(tag, 6, "too much(%d) hid device", n);
    const std::string first = HID_PathList().front();
    setPath(out, first);
    if (!IRMult_IsMultInterface(first)) {
        KP_DEVLOG_AS(tag, 3, "no ir-mult device found");
        return 1;
    }
    return 0;
}

// Opens the path; false with the failure logged.
bool openLogged(HIDDevice& hid, const std::string& p, const char* tag) {
    if (hid.OpenHID(p.c_str()) < 1) {
        KP_DEVLOG_AS(tag, 3, "open (%s) failed", p.c_str());
        return false;
    }
    KP_DEVLOG_AS(tag, 6, "open (%s) OK", p.c_str());
    return true;
}

// Opens the path and switches the board to the work mode (after `pause` ms);
// false with the failure logged (and the device closed).
bool openInMode(HIDDevice& hid, const std::string& p, int mode, int pause, const char* tag) {
    if (!openLogged(hid, p, tag))
        return false;
    if (pause > 0)
        sleepMs(pause);
    if (HID_WB_SetWorkMode(&hid, p.c_str(), mode) != 0) {
        // Closed here on failure, so a caller has to close the device only after true was
        // returned.
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "set work mode T0=%d failed.", mode);
        return false;
    }
    return true;
}

bool startThread(std::function<void()> fn) {
    VOS_THREADID id = 0;
    return VOS_CreateThread(&id, std::move(fn)) == 0;
}

// The end of a test start: the thread's creation logged; after a created one
// a pause for it to open its device. 0 started, 1 not.
int startedThread(bool created, const char* what, const char* tag) {
    if (!created) {
        KP_DEVLOG_AS(tag, 3, "%s thread create failed.", what);
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "%s thread create OK.", what);
    sleepMs(250);
    KP_DEVLOG_AS(tag, 6, "start success");
    return 0;
}

// A flash block's answer among the board's reports: 2, 0xF3, block.
bool isBlockAnswer(const uint8_t* r, uint8_t block) { return r[0] == 2 && r[1] == 0xF3 && r[2] == block; }

// The serial number of the board under test (block 0x22). When the request
// gets no answer in time, the answer may still come among the next reports:
// up to 2000 of them are read. 0 read, 1 not.
int readTestSerialNumber(HIDDevice& hid, IRMULTTESTINFO* info, const char* tag) {
    uint8_t d[64] = {};
    if (HID_FlashRead(&hid, FLASH_SN, d, 64) != 0) {
        KP_DEVLOG_AS(tag, 3, "read sn failed.");
        constexpr int kAttempts = 2000;
        int attempt = 0;
        bool got = false;
        // A failed read also counts as an attempt, which bounds the wait on a silent board.
        for (; attempt < kAttempts && !got; ++attempt) {
            uint8_t r[64] = {};
            if (hid.ReadHID(r, 64) <= 0) {
                KP_DEVLOG_AS(tag, 3, "read failed again.");
                sleepMs(1);
            } else if (isBlockAnswer(r, FLASH_SN)) {
                // The raw report carries the block's data from byte 5; moving it to the front of d
                // lets both ways share the decoding below.
                std::memcpy(d, r + 5, kFlashDataBytes);
                got = true;
            }
        }
        if (!got) {
            KP_DEVLOG_AS(tag, 3, "read sn failed too many times[%d]", attempt);
            return 1;
        }
    }
    BOARDINFO b{};
    // Starts from the caller's text, so whatever HID_DecodeSn leaves untouched keeps its old
    // content.
    std::memcpy(b.acSN, info->acSN, sizeof b.acSN);
    HID_DecodeSn(d, b);
    std::memcpy(info->acSN, b.acSN, sizeof info->acSN);
    info->acSN[sizeof info->acSN - 1] = 0;
    KP_DEVLOG_AS(tag, 6, "read sn(%s) OK.", info->acSN);
    return 0;
}

// The subtype of the board under test (block 0x21) when the caller gave none
// (fewer than 3 characters); one more report is read when the answer is late.
// 0 known, -1 unreadable or erased.
int readTestSubType(HIDDevice& hid, IRMULTTESTINFO* info, const char* tag) {
    // The caller's buffer may lack a terminator, and strlen below needs one.
    info->acSubType[sizeof info->acSubType - 1] = 0;
    if (std::strlen(info->acSubType) >= 3)
        return 0;
    uint8_t d[64] = {};
    if (HID_FlashRead(&hid, FLASH_SUBTYPE, d, 64) != 0) {
        KP_DEVLOG_AS(tag, 3, "read subtype failed, try to read one more time");
        sleepMs(50);
        uint8_t r[64] = {};
        const int n = hid.ReadHID(r, 64);
        if (n <= 0) {
            KP_DEVLOG_AS(tag, 3, "read failed again.");
            return -1;
        }
        KP_DEVLOG_AS(tag, 6, "read [%d](%s)", n, FormatHexBytes(r, 17).c_str());
        if (!isBlockAnswer(r, FLASH_SUBTYPE)) {
            KP_DEVLOG_AS(tag, 3, "read subtype failed again");
            return -1;
        }
        std::memcpy(d, r + 5, kFlashDataBytes);
    }
    // Erased flash reads as 0xFF, so two such bytes at the start mean that no subtype was written.
    if (d[0] == 0xFF && d[1] == 0xFF) {
        KP_DEVLOG_AS(tag, 3, "subtype error data");
        return -1;
    }
    std::memcpy(info->acSubType, d, 12);
    info->acSubType[12] = 0;
    KP_DEVLOG_AS(tag, 6, "read subtype(%s) OK.", info->acSubType);
    return 0;
}

} // namespace

bool IRMult_IsMultInterface(const std::string& p) { return p.find(kMultInterface) != std::string::npos; }

void IRMult_SetLineTestSink(std::function<void(const uint8_t*)> sink) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    g_lineSink = std::move(sink);
}

// Reads the board's identity into info in work mode 3, returns the board to mode 2 and then starts
// the test. Answers 0 when started, -1 when the subtype cannot be had and 1 for every other
// failure. Fields of info filled before a failure keep their new values.
int IRMULTDeviceTest_Start(int interval, IRMULTTESTINFO* info) {
    constexpr const char* tag = "IRMULTDeviceTest_Start";
    if (interval < 1 || !info) {
        KP_DEVLOG_AS(tag, 3, "input invalid parameter");
        return 1;
    }
    if (firstMultPath(&g_szIRMultTestPath, tag) != 0)
        return 1;
    const std::string p = path(g_szIRMultTestPath);
    CONNECTINFO scratch{};
    if (HID_GetBasicConnInfo(p.c_str(), &scratch) != 0) {
        KP_DEVLOG_AS(tag, 3, "get device basic info failed");
        return 1;
    }
    info->nBoardType = scratch.boardType;
    HIDDevice hid;
    if (!openInMode(hid, p, 3, 0, tag))
        return 1;
    KP_DEVLOG_AS(tag, 6, "set ir-mult driver work mode OK");
    // A flash without information has no serial number or subtype to read.
    const bool marked = HID_GetFlashState(&hid, scratch.boardType, 64) == FLASH_STATE_MARKED;
    if (!marked)
        KP_DEVLOG_AS(tag, 6, "get flash state flag failed.");
    // Only this board type is asked for a firmware name; 15 bytes are taken and the 16th place
    // ends the text.
    if (scratch.boardType == BOARD_IRMULT2) {
        uint8_t d[64] = {};
        if (HID_FlashRead(&hid, 0x69, d, 64) != 0) {
            hid.CloseHID();
            KP_DEVLOG_AS(tag, 3, "get firmware name failed");
            return 1;
        }
        std::memcpy(info->acFirmwareName, d, 15);
        info->acFirmwareName[15] = 0;
    }
    if (marked && readTestSerialNumber(hid, info, tag) != 0) {
        hid.CloseHID();
        return 1;
    }
    if (marked && readTestSubType(hid, info, tag) != 0) {
        hid.CloseHID();
        return -1;
    }
    if (HID_WB_SetWorkMode(&hid, p.c_str(), 2) != 0) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "set work mode T0=%d failed.", 2);
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "set ir-mult no-driver work mode OK");
    // The device is released before the launch, because the test thread opens it for itself.
    hid.CloseHID();
    KP_DEVLOG_AS(tag, 6, "start test");
    // Has to come before the launch: the thread's loop ends at once while this flag is 1.
    g_nIRMultTestStop.store(0);
    g_nIRMultTestConnStatus.store(1);
    bool started = false;
    if (scratch.boardType == BOARD_IRMULT2) {
        IBoardHost& host = boardHost();
        // This board type is tested through the regular host connection: it is registered like a
        // connected board, and the control thread works on the pool slot it receives.
        host.BoardConnected(scratch, HOTKEYINFO{}, FREQINFO{});
        const int seq = host.GetSeq(scratch.comNo);
        CONNECTINFO* slot = seq >= 0 && seq <= 7 ? host.SlotConnectInfo(seq) : nullptr;
        if (!slot) {
            // The registration is taken back whenever the slot cannot be used, or the pool would
            // keep a board that no thread serves.
            host.BoardDisconnected(scratch.comNo);
            KP_DEVLOG_AS(tag, 3, "getseq from pool is [%d]", seq);
            return 1;
        }
        if (slot->comNo <= 600) {
            host.BoardDisconnected(scratch.comNo);
            KP_DEVLOG_AS(tag, 3, "connect info is invalid");
            return 1;
        }
        // Without the 0xAA capability mark no control thread is launched and the start still
        // counts as successful.
        started = slot->bulkCapability != 0xAA || startThread([slot] { IRMULTCtrlHID_ThreadFn(slot); });
    } else {
        started = startThread([interval] { IRMULTDeviceTst_ThreadFn(interval); });
    }
    return startedThread(started, "ir-mult device test", tag);
}

// Worker of the signal test: switches the board to test mode, sends the interval and feeds reports
// to IRMult_TakeTestReport. On leaving the loop it puts the board back into mode 2 and forgets the
// path.
int IRMULTDeviceTst_ThreadFn(int interval) {
    constexpr const char* tag = "IRMULTDeviceTst_ThreadFn";
    if (interval == 0)
        return 1;
    if (interval < 0) {
        KP_DEVLOG_AS(tag, 3, "input invalid interval(%d)", interval);
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "thread begin");
    const std::string p = path(g_szIRMultTestPath);
    HIDDevice hid;
    if (!openInMode(hid, p, 170, 0, tag))
        return 1;
    KP_DEVLOG_AS(tag, 6, "set ir-mult test work mode OK");
    // The interval goes out low byte first: 300 ms becomes 2C 01. Two bytes carry it, so values
    // above 65535 lose their upper part.
    const uint8_t lo = uint8_t(interval & 0xff), hi = uint8_t(interval >> 8);
    if (!write64(hid, {5, 4, 1, 0, lo, hi})) {
        hid.CloseHID();
        KP_DEVLOG_AS(tag, 3, "set time interval [%02x][%02x] failed", lo, hi);
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "set time interval [%02x][%02x] OK", lo, hi);
    IRMultTestState state;
    int32_t last = nowMs();
    const char* reason = "stopped";
    uint8_t b[64];
    while (g_nIRMultTestStop.load() != 1) {
        std::memset(b, 0, sizeof b);
        if (hid.ReadHID(b, 64) <= 0) {
            // Measured from the last good read, so short gaps are tolerated and 2 seconds of
            // silence end the test.
            if (elapsedBetween(last, nowMs()) >= 2000) {
                reason = "connected? long time no data!";
                break;
            }
            continue;
        }
        last = nowMs();
        // Only the end of a pass brings a pause; reports within a pass are read without delay.
        if (IRMult_TakeTestReport(b, &state) == 3)
            sleepMs(interval);
    }
    KP_DEVLOG_AS(tag, 6, "%s", reason);
    g_nIRMultTestConnStatus.store(0);
    sleepMs(125);
    if (HID_WB_SetWorkMode(&hid, p.c_str(), 2) != 0)
        KP_DEVLOG_AS(tag, 3, "set work mode to no-driver(T0=%d) failed", 2);
    hid.CloseHID();
    setPath(&g_szIRMultTestPath, "");
    KP_DEVLOG_AS(tag, 6, "thread end");
    return 0;
}

// Opens the device once merely to prove that it can be opened, so that failure reaches the caller
// instead of showing up only in the thread's log.
int IRMULTDevLineTest_Start() {
    constexpr const char* tag = "IRMULTDevLineTest_Start";
    if (firstMultPath(&g_szIRMultLinePath, tag) != 0)
        return 1;
    const std::string p = path(g_szIRMultLinePath);
    {
        // The inner block destroys this handle before the pause and the thread's own open.
        HIDDevice hid;
        if (!openLogged(hid, p, tag))
            return 1;
        hid.CloseHID();
    }
    sleepMs(800);
    g_nIRMultLineTestStop.store(0);
    KP_DEVLOG_AS(tag, 6, "line test begin to start");
    return startedThread(startThread([] { IRMULTDevLineTst_ThreadFn(); }), "ir-mult device line test", tag);
}

int IRMULTDevLineTst_ThreadFn() {
    constexpr const char* tag = "IRMULTDevLineTst_ThreadFn";
    KP_DEVLOG_AS(tag, 6, "thread begin");
    const std::string p = path(g_szIRMultLinePath);
    HIDDevice hid;
    // The 250 ms pause lies between opening the device and switching its mode.
    if (!openInMode(hid, p, 10, 250, tag))
        return 0;
    KP_DEVLOG_AS(tag, 6, "set ir-mult line test work mode OK");
    uint8_t b[64];
    while (g_nIRMultLineTestStop.load() != 1) {
        std::memset(b, 0, sizeof b);
        if (hid.ReadHID(b, 64) <= 0) {
            sleepMs(1);
            continue;
        }
        std::function<void(const uint8_t*)> sink;
        {
            std::lock_guard<std::mutex> lock(g_pathLock);
            // The sink is copied under the lock and called outside it. It may thus call
            // IRMult_SetLineTestSink itself, which would deadlock on the non-recursive mutex
            // otherwise, and a replaced sink stays alive until its call returns.
            sink = g_lineSink;
        }
        if (sink)
            sink(b);
    }
    KP_DEVLOG_AS(tag, 6, "stopped");
    sleepMs(250);
    if (HID_WB_SetWorkMode(&hid, p.c_str(), 2) != 0)
        KP_DEVLOG_AS(tag, 3, "set work mode to no-driver(T0=%d) failed", 2);
    hid.CloseHID();
    setPath(&g_szIRMultLinePath, "");
    KP_DEVLOG_AS(tag, 6, "thread end");
    return 0;
}

// ---- IR tube fixture --------------------------------------------------------------

namespace {
// The fixture's path, searched for when none is known.
int fixturePath(std::string* out) {
    std::string p = path(g_szIrTubePath);
    // A path of 3 characters or fewer counts as unknown. Stopping a test or resetting the state
    // empties it, which leads to a new search here.
    if (p.size() <= 3) {
        if (IRTubeSearchDev() != 0)
            return 1;
        p = path(g_szIrTubePath);
    }
    *out = p;
    return 0;
}
// Finds the fixture and opens it after `pause` ms; false with the failure
// logged.
bool openFixture(HIDDevice& hid, int pause, const char* tag) {
    std::string p;
    if (fixturePath(&p) != 0)
        return false;
    if (pause > 0)
        sleepMs(pause);
    return openLogged(hid, p, tag);
}
bool command(HIDDevice& hid, std::initializer_list<uint8_t> bytes) {
    // Leaves room for the 10 bytes that IRTubeDevSndCmd accepts at most; the bytes are copied
    // unchecked, so a longer list must not be passed.
    uint8_t c[11] = {};
    int n = 0;
    for (uint8_t b : bytes)
        c[n++] = b;
    return IRTubeDevSndCmd(&hid, c, n) == 0;
}
} // namespace

std::map<int, int32_t> IRTube_Values() {
    std::lock_guard<std::mutex> lock(g_tablesLock);
    return g_mapIrTubeValue;
}

uint32_t IRTube_ResetRotateNum() { return g_ulIrTubeResetCurRotateNum.load(); }

// Puts the fixture's state back to its initial values. Setting the stop flag also ends a fixture
// loop that is still running.
void IRTube_ResetState() {
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        g_mapIrTubeValue.clear();
    }
    setPath(&g_szIrTubePath, "");
    g_nIrTubeTestStop.store(1);
    g_nIrTubeTestMode.store(-1);
    g_ulIrTubeResetCurRotateNum.store(0);
    g_fIrTubeSndGain = g_fIrTubeRcvGain = 1.0f;
}

// Stores the samples of one report under consecutive indexes starting at *base and advances *base
// by their number. Returns that number, or 0 for a report of another kind or one whose byte 2 is
// not above byte 3.
int IRTube_TakeSampleReport(const uint8_t* b, int* base) {
    if (!b || !base || b[0] != 6 || b[1] != 4 || b[2] <= b[3])
        return 0;
    // The count the report states is capped at the 29 values that fit behind its 5 header bytes,
    // so the loop stays within the 64-byte buffer.
    const int n = std::min<int>(b[4], (64 - 5) / 2);
    const int mode = g_nIrTubeTestMode.load();
    std::lock_guard<std::mutex> lock(g_tablesLock);
    for (int k = 0; k < n; ++k) {
        const int sample = b[5 + 2 * k] | (b[6 + 2 * k] << 8);
        int32_t v = sample;
        // Mode 1 applies the sender gain and mode 0 the receiver gain, with the fraction cut off:
        // 1001 at a gain of 1.5 gives 1501. In other modes the sample is stored unscaled.
        if (mode == 1)
            v = int32_t(std::trunc(sample * g_fIrTubeSndGain));
        else if (mode == 0)
            v = int32_t(std::trunc(sample * g_fIrTubeRcvGain));
        g_mapIrTubeValue[*base + k] = v;
        KP_DEVLOG(7, "rotate index[%d], value[%d]", *base + k, v);
    }
    *base += n;
    return n;
}

int IRTubeSearchDev() { return firstMultPath(&g_szIrTubePath, "IRTubeSearchDev"); }

// Sends one command behind the report id 6 and waits for one reply. Success means that the reply
// carries the same id and echoes the first command byte. Returns 0 on success and 1 otherwise.
int IRTubeDevSndCmd(HIDDevice* device, const uint8_t* cmd, int length) {
    if (!device || !cmd || length < 1 || length > 10)
        return 1;
    uint8_t b[64] = {6};
    std::memcpy(b + 1, cmd, size_t(length));
    if (device->WriteHID(b, 64) <= 0) {
        KP_DEVLOG(3, "write failed.");
        return 1;
    }
    KP_DEVLOG(6, "write (%02X %02X %02X)", b[0], b[1], b[2]);
    sleepMs(1);
    uint8_t a[64] = {};
    const int n = device->ReadHID(a, 64);
    if (n <= 0) {
        KP_DEVLOG(3, "read failed.");
        return 1;
    }
    KP_DEVLOG(6, "return (%d)-(%02X %02X).", n, a[0], a[1]);
    if (a[0] != 6 || a[1] != cmd[0]) {
        KP_DEVLOG(3, "wrong data");
        return 1;
    }
    return 0;
}

int IRTubeDevHandshake(HIDDevice* device) {
    if (!device || !write64(*device, {2, 1, 0}))
        return 1;
    sleepMs(60);
    uint8_t a[64] = {};
    const int n = device->ReadHID(a, 64);
    KP_DEVLOG(6, "return (%d)-(%02X %02X %02X).", n, a[0], a[1], a[2]);
    // The buffer was zeroed, so the log line above prints zeros after a failed read; the result is
    // judged only here.
    if (n <= 0 || a[0] != 2 || a[1] != 1 || a[12] != 0) {
        KP_DEVLOG(3, "get data wrong.");
        return 1;
    }
    // The answer's byte 2 tells the fixture apart from other boards that reply to the same
    // request.
    if (a[2] != 90) {
        KP_DEVLOG(3, "not irtube device");
        return 1;
    }
    KP_DEVLOG(6, "get irtube device OK");
    return 0;
}

// Identifies the fixture, reads its gains, sends the test command and launches the sampling
// thread. The gain outputs are optional and are written before the command goes out, so they may
// be set even when the start fails.
int IRTubeDevTest_Start(int scanCircle, int stepCount, int sampleCircle, int lightType, float* sndGain,
                        float* rcvGain) {
    constexpr const char* tag = "IRTubeDevTest_Start";
    if (scanCircle < 1 || sampleCircle < 1 || lightType < 0)
        return 1;
    HIDDevice hid;
    if (!openFixture(hid, 250, tag))
        return 1;
    if (IRTubeDevHandshake(&hid) != 0) {
        KP_DEVLOG_AS(tag, 3, "irtube handshake failed");
        hid.CloseHID();
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "irtube handshake OK");
    float s = 1.0f, r = 1.0f;
    if (HID_GetFlashTubDevGainInfo(&hid, &s, &r) != 0) {
        // Both gains are reset together, as the failed call may have changed one of them; the test
        // goes on unscaled.
        s = r = 1.0f;
        KP_DEVLOG_AS(tag, 3, "get tube gain info failed");
    }
    g_fIrTubeSndGain = s;
    g_fIrTubeRcvGain = r;
    if (sndGain)
        *sndGain = s;
    if (rcvGain)
        *rcvGain = r;
    KP_DEVLOG_AS(tag, 6, "get snder gain[%f], rcver gain[%f]", double(s), double(r));
    // The size of stepCount gives the steps and its sign the direction: -300 is sent as 2C 01 with
    // direction byte 0. Zero also sends direction 0.
    const int steps = std::abs(stepCount);
    if (!command(hid, {1, uint8_t(steps & 0xff), uint8_t(steps >> 8), uint8_t(scanCircle & 0xff),
                       uint8_t(scanCircle >> 8), uint8_t(stepCount > 0 ? 1 : 0), uint8_t(sampleCircle & 0xff),
                       uint8_t(sampleCircle >> 8)})) {
        KP_DEVLOG_AS(tag, 3, "send irtube test command failed");
        hid.CloseHID();
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "send irtube test command OK");
    hid.CloseHID();
    g_nIrTubeTestStop.store(0);
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        // Emptied before the launch, because the new thread numbers its samples from 0 again and
        // old entries beyond the new range would remain.
        g_mapIrTubeValue.clear();
    }
    KP_DEVLOG_AS(tag, 6, "irtube test begin to start");
    return startedThread(startThread([] { IRTubeDevTst_ThreadFn(); }), "irtube device test", tag);
}

namespace {
// The loop of the fixture's test and motor-reset threads; `take` handles one
// report and answers true when the thread is done.
void fixtureLoop(const char* tag, const char* stopText, const std::function<bool(const uint8_t*, const char**)>& take) {
    KP_DEVLOG_AS(tag, 6, "thread begin");
    HIDDevice hid;
    if (!openLogged(hid, path(g_szIrTubePath), tag))
        return;
    int32_t last = nowMs();
    const char* reason = stopText;
    uint8_t b[64];
    for (;;) {
        if (g_nIrTubeTestStop.load() == 1)
            break;
        if (take(nullptr, &reason))
            break;
        if (elapsedBetween(last, nowMs()) > 500) {
            reason = "long time no data";
            break;
        }
        std::memset(b, 0, sizeof b);
        if (hid.ReadHID(b, 64) <= 0) {
            sleepMs(1);
            continue;
        }
        last = nowMs();
        take(b, &reason);
    }
    KP_DEVLOG_AS(tag, 3, "%s", reason);
    sleepMs(125);
    hid.CloseHID();
    KP_DEVLOG_AS(tag, 6, "thread end");
}
} // namespace

int IRTubeDevTst_ThreadFn() {
    // Lives across reports, so samples are numbered through the whole run: a first report of 29
    // samples fills 0 to 28 and the next one starts at 29.
    int base = 0;
    fixtureLoop("IRTubeDevTst_ThreadFn", "called stopped", [&](const uint8_t* b, const char**) {
        if (!b)
            return false;
        if (b[0] != 6 || b[1] != 4) {
            KP_DEVLOG_AS("IRTubeDevTst_ThreadFn", 3, "invalid data");
            sleepMs(1);
            return false;
        }
        IRTube_TakeSampleReport(b, &base);
        return false;
    });
    return 0;
}

// The mode set here also decides which gain IRTube_TakeSampleReport applies. It is stored before
// the command is sent and stays set when sending fails.
int IRTubeDevTestSwitchMode_Start(int mode) {
    constexpr const char* tag = "IRTubeDevTestSwitchMode_Start";
    if (mode < 0)
        return 1;
    HIDDevice hid;
    if (!openFixture(hid, 0, tag))
        return 1;
    g_nIrTubeTestMode.store(mode);
    if (!command(hid, {6, uint8_t(mode)})) {
        KP_DEVLOG_AS(tag, 3, "send irtube test command failed");
        hid.CloseHID();
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "irtube test switch mode[%d] OK", mode);
    hid.CloseHID();
    sleepMs(250);
    return 0;
}

int IRTubeTestMotor_Reset(int stepCount) {
    constexpr const char* tag = "IRTubeTestMotor_Reset";
    HIDDevice hid;
    if (!openFixture(hid, 250, tag))
        return 1;
    // Cleared before the thread starts, or the count of an earlier reset could meet the target at
    // once.
    g_ulIrTubeResetCurRotateNum.store(0);
    // The thread waits for the unsigned number of steps; the direction travels only in the
    // command's last byte.
    const int steps = std::abs(stepCount);
    if (!command(hid, {3, uint8_t(steps & 0xff), uint8_t(steps >> 8), uint8_t(stepCount > 0 ? 1 : 0)})) {
        KP_DEVLOG_AS(tag, 3, "send irtube motor reset command failed");
        hid.CloseHID();
        return 1;
    }
    KP_DEVLOG_AS(tag, 3, "send irtube motor reset[%d] command OK", stepCount);
    hid.CloseHID();
    sleepMs(200);
    g_nIrTubeTestStop.store(0);
    if (!startThread([steps] { IRTubeDevRst_ThreadFn(steps); })) {
        KP_DEVLOG_AS(tag, 3, "irtube device reset thread create failed.");
        return 1;
    }
    KP_DEVLOG_AS(tag, 6, "irtube device reset thread create OK.");
    return 0;
}

int IRTubeDevRst_ThreadFn(int target) {
    fixtureLoop("IRTubeDevRst_ThreadFn", "called to stopped", [&](const uint8_t* b, const char** reason) {
        if (!b) {
            // Checked on the null call, thus before each read. A target of 0 ends the thread in
            // its first round without waiting for a report.
            if (int(g_ulIrTubeResetCurRotateNum.load()) >= target) {
                *reason = "reset data end";
                return true;
            }
            return false;
        }
        if (b[0] == 6 && b[1] == 5)
            g_ulIrTubeResetCurRotateNum.store(uint32_t(b[2] | (b[3] << 8)));
        sleepMs(1);
        return false;
    });
    return 0;
}

// Ends the sampling or reset loop first and only then opens the device to send the stop command.
// The collected samples are dropped, so a caller who needs them has to fetch them beforehand.
int IRTubeDevTest_Stop() {
    constexpr const char* tag = "IRTubeDevTest_Stop";
    KP_DEVLOG_AS(tag, 6, "device name[%s]", path(g_szIrTubePath).c_str());
    std::string p;
    if (fixturePath(&p) != 0)
        return 1;
    {
        std::lock_guard<std::mutex> lock(g_tablesLock);
        g_mapIrTubeValue.clear();
    }
    g_nIrTubeTestStop.store(1);
    // Gives the loop time to notice the flag and close its handle; it waits 125 ms itself before
    // closing.
    sleepMs(200);
    HIDDevice hid;
    if (!openLogged(hid, p, tag))
        return 1;
    write64(hid, {6, 2});
    uint8_t a[64] = {};
    // Takes the reply off the device; its content does not affect the result.
    hid.ReadHID(a, 32);
    KP_DEVLOG_AS(tag, 3, "send irtube stop command OK");
    hid.CloseHID();
    // With the path emptied, the next fixture call searches for the device anew.
    setPath(&g_szIrTubePath, "");
    KP_DEVLOG_AS(tag, 6, "called to stop irtube test");
    return 0;
}
