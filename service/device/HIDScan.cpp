/*
 * Finds HID boards, gives them entries in the path table and turns each entry into a pooled
 * connection with a running reader thread. HIDDEV_Scan is the periodic route: it refreshes the
 * list and calls HID_Scan for the entries that are not pooled. ConnectHidDevice_Start puts one
 * selected board through the same HID_Scan. Table entry i always becomes port number 601 + i,
 * which ties table, pool and scan together. A composite board has two interfaces, and the
 * process-wide state here decides which one connects first and lends the IR side's flash
 * information to the EM side.
 */
#include "service/device/HIDScan.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceScan.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/HIDBoardInfo.h"
#include "service/device/HIDBoards.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDHandShake.h"
#include "service/device/HIDInfoSequences.h"
#include "service/device/ir/IRMultBoards.h"
#include "platform/hid/KpHid.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

using namespace kp::device;

namespace {

// Matched as plain substrings of the device path, with case taken into account.
constexpr const char* kBoardInterfaces[] = {
    "#vid_1cbe&pid_0114&mi_01", "#vid_1cbe&pid_0117&mi_01", "#vid_4623&pid_0117&mi_01",
    "#vid_4623&pid_011a&mi_01", "#vid_1477&pid_1223&mi_01", "#vid_2757&pid_0100&mi_01",
};

// Guards g_useCounts. The list scan raises a path from 0 to 1 when it first sees it, and HID_Scan
// adds one each time it identifies a board on that path.
std::mutex g_useLock;
std::map<std::string, int> g_useCounts;

// Composite board state (process-wide, one such board at a time).
std::atomic<int> g_compositeFlag{0};
// At 0 the two interface paths are paired; at 1 a former composite connection may have to give
// way; at any other value HID_SetNewEMIRConnConfig refuses, and at 2 HID_Scan stops before opening
// anything.
std::atomic<int> g_compositeState{0};
std::atomic<int> g_compositeRun{0};
std::atomic<int> g_irSide{0};
std::atomic<int> g_emSide{0};
std::atomic<int> g_missingSide{-1};
std::atomic<int32_t> g_compositePenTime{0};
std::atomic<bool> g_compositePenDown{false};

// Covers the saved flash information, its valid flag and the saved calibration, which several
// fields make too large for one atomic.
std::mutex g_savedLock;
BOARDINFO g_savedCompositeInfo{};
bool g_hasSavedCompositeInfo = false;
int32_t g_savedCompositeCal[kFlashCalibrateValues] = {};

bool poolFull() {
    return boardHost().ConnectedCount() >= deviceConfig().totalConnect;
}

bool pooled(int comNo) {
    return boardHost().GetSeq(comNo) >= 0;
}

// A path counts as occupied when length and characters both match. The length test is needed
// because a bounded comparison alone does not say whether an unterminated name goes on; empty
// slots are passed over.
bool occupiedByPath(const std::string& path) {
    IBoardHost& host = boardHost();
    for (int seq = 0; seq < 8; ++seq) {
        CONNECTINFO* slot = host.SlotConnectInfo(seq);
        if (slot && strnlen(slot->sDeviceName, sizeof slot->sDeviceName) == path.size() &&
            std::strncmp(slot->sDeviceName, path.c_str(), sizeof slot->sDeviceName) == 0)
            return true;
    }
    return false;
}

void addUse(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_useLock);
    ++g_useCounts[path];
}

// The connection and hotkey records from a board information block.
void setConnInfoFromFlash(const BOARDINFO& info, CONNECTINFO* record, HOTKEYINFO* hot) {
    // Overwrites the fields that flash supplies and leaves the rest of both records alone, so
    // whatever the caller put there beforehand remains.
    hot->expressKey = info.nExpressKey;
    hot->nHasLeftKey = info.nLeftHotkeyNum;
    hot->nHasRightKey = info.nRightHotkeyNum;
    hot->nHasLevelKey = info.nBottomHotkeyNum;
    hot->nWidth = info.nHotkeyWidth;
    hot->nHeight = info.nHotkeyHeight;
    hot->nInterval = info.nHotkeyInterval;
    // Set but not cleared here: with three zero counts, CheckKey keeps the value it had before the
    // call.
    if (info.nLeftHotkeyNum || info.nRightHotkeyNum || info.nBottomHotkeyNum)
        hot->CheckKey = 1;
    const std::string subType(info.acSubType, strnlen(info.acSubType, sizeof info.acSubType));
    record->subType = int32_t(std::strtol(subType.c_str(), nullptr, 10));
    std::string sn = subType.substr(0, subType.find(' '));
    sn += "-";
    sn += std::string(info.acSN, strnlen(info.acSN, sizeof info.acSN));
    // Cut to one character less than the serial field, so a zero from the memset remains between
    // the serial number and the BOM number stored behind it.
    sn.resize(std::min<size_t>(sn.size(), size_t(kSerialNumberChars) - 1));
    std::memset(record->SN, 0, sizeof record->SN);
    std::memcpy(record->SN, sn.data(), sn.size());
    std::memcpy(record->SN + kSerialNumberChars, info.acBomNo, sizeof info.acBomNo);
}

} // namespace

// ---- composite state ---------------------------------------------------------

namespace kp::device::composite {
// Each value is atomic by itself, but two of them read in succession need not belong to the same
// moment. Code that depends on a combination has to allow for that.
void setState(int v) { g_compositeState.store(v); }
// A single atomic step, so two threads that each add or subtract one do not lose a change, as a
// load followed by a store could.
void addState(int d) { g_compositeState.fetch_add(d); }
void setRunState(int v) { g_compositeRun.store(v); }
int runState() { return g_compositeRun.load(); }
void setIRSide(int v) { g_irSide.store(v); }
int irSide() { return g_irSide.load(); }
void setEMSide(int v) { g_emSide.store(v); }
int emSide() { return g_emSide.load(); }
void setMissingSide(int v) { g_missingSide.store(v); }
void setFlag(int v) { g_compositeFlag.store(v); }
void touchPen(int32_t now) { g_compositePenTime.store(now); }
int32_t lastPenTime() { return g_compositePenTime.load(); }
void setPenDown(bool down) { g_compositePenDown.store(down); }
bool penDown() { return g_compositePenDown.load(); }
} // namespace kp::device::composite

int HID_CompositeFlag() { return g_compositeFlag.load(); }
int HID_CompositeState() { return g_compositeState.load(); }
int HID_MissingSideMark() { return g_missingSide.load(); }

void HID_ResetComposite() {
    g_compositeFlag.store(0);
    g_compositeState.store(0);
    g_compositeRun.store(0);
    g_irSide.store(0);
    g_emSide.store(0);
    g_missingSide.store(-1);
    g_compositePenDown.store(false);
    // Taken only for the saved block; the values above are atomics and need no lock. Dropping the
    // flag keeps a later EM board with blank flash from taking over an earlier board's data.
    std::lock_guard<std::mutex> lock(g_savedLock);
    g_hasSavedCompositeInfo = false;
    g_savedCompositeInfo = BOARDINFO{};
}

// Decides whether a composite interface may connect now. A non-zero result makes HID_Scan close
// the device and give up this attempt, which is also the normal way to let the other interface go
// first.
int HID_SetNewEMIRConnConfig(int boardType, const char* path) {
    if (!path || !*path) {
        KP_DEVLOG(3, "device name is null");
        return 1;
    }
    g_compositeFlag.store(1);
    // Changes the shared configuration, so the limit of two also holds for the pool check at the
    // next HID_Scan and for HIDDEV_Scan.
    deviceConfig().totalConnect = 2;
    const std::vector<std::string> list = HID_PathList();
    // Compares the text of the paths and returns the first that differs, or an empty string when
    // this interface is the only one listed.
    const auto other = [&]() -> std::string {
        for (const std::string& p : list)
            if (p != path)
                return p;
        return {};
    };
    const int state = g_compositeState.load();
    if (state == 0) {
        // The IR side may connect right away. The other path is recorded as its EM side only when
        // exactly two boards are listed, since with more it would not be clear which one belongs
        // to it.
        if (boardType == BOARD_NEWEMIR) {
            HID_SetEMIRPath(0, path);
            HID_SetEMIRPath(1, list.size() == 2 ? other() : std::string());
            return 0;
        }
        HID_SetEMIRPath(1, path);
        // The EM side steps back when the IR side is present too. Its refusal leaves the IR path
        // under key 0, and the next HID_Scan opens that path in place of its own entry.
        if (list.size() == 2) {
            KP_DEVLOG(3, "when em+ir, using ir calibrate info");
            HID_SetEMIRPath(0, other());
            return 1;
        }
        HID_SetEMIRPath(0, std::string());
        return 0;
    }
    if (state == 1) {
        IBoardHost& host = boardHost();
        // The single connected board is asked to end if it is a composite interface, and this
        // attempt is refused; a later scan can connect once the state has changed. With another
        // number of connections the new interface is let through.
        if (host.ConnectedCount() == 1) {
            for (int seq = 0; seq < 8; ++seq) {
                CONNECTINFO* slot = host.SlotConnectInfo(seq);
                if (!slot)
                    continue;
                if (slot->boardType == BOARD_NEWEMIR || slot->boardType == BOARD_NEWEMIR_EM) {
                    kp::device::setRunState(slot, 1);
                    KP_DEVLOG(3, "disconnect former emir[%d] connection", slot->comNo);
                    return 1;
                }
                // Just one slot is occupied, so the search ends at the first one found, whatever
                // its type.
                break;
            }
        }
        return 0;
    }
    KP_DEVLOG(3, "emir board is connected");
    return 1;
}

// ---- enumeration and the device table -----------------------------------------

bool HID_IsBoardInterface(const std::string& path) {
    for (const char* mark : kBoardInterfaces)
        if (path.find(mark) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> HID_FindBoardDevices() {
    std::vector<std::string> out;
    const std::vector<std::string> present = kp::hid::hidBackend().enumerate();
    for (size_t i = 0; i < present.size(); ++i) {
        const std::string& p = present[i];
        KP_DEVLOG(7, "[%d]device path:%s", int(i), p.c_str());
        // The limit of 255 leaves room for the closing zero in the 256-byte copy that the
        // calibration write-back makes.
        if (p.empty() || p.size() > 255 || !HID_IsBoardInterface(p))
            continue;
        out.push_back(p);
        KP_DEVLOG(6, "get it (%s)", p.c_str());
    }
    // unique removes neighbours only, so the sort has to come first. It also makes list positions
    // independent of the order in which the system reports the devices.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    for (size_t i = 0; i < out.size(); ++i)
        KP_DEVLOG(6, "list[%d] is [%s]", int(i), out[i].c_str());
    return out;
}

int HID_PathUseCount(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_useLock);
    // find leaves the map unchanged, so asking about an unknown path does not create an entry for
    // it.
    auto it = g_useCounts.find(path);
    return it == g_useCounts.end() ? 0 : it->second;
}

void HID_ResetUseCounts() {
    std::lock_guard<std::mutex> lock(g_useLock);
    g_useCounts.clear();
}

// A new path is only noted the first time and reaches the table on a later scan. For one board,
// scan 1 sets its count to 1 and goes on; scan 2 puts the path in the first free entry. The result
// is the number of boards listed, not the number stored.
int HID_ScanDevToList() {
    const std::vector<std::string> list = HID_FindBoardDevices();
    HID_SetPathList(list);
    if (list.empty()) {
        KP_DEVLOG(6, "find no hid dev");
        return 0;
    }
    KP_DEVLOG(6, "find total hid num(%d), connected[%d]", int(list.size()), boardHost().ConnectedCount());
    for (const std::string& path : list) {
        {
            // The inner block releases the lock before the pool and the table are searched; the
            // reference into the map is not used beyond it.
            std::lock_guard<std::mutex> lock(g_useLock);
            int& uses = g_useCounts[path];
            if (uses == 0) {
                uses = 1;
                KP_DEVLOG(6, "first time passed [%s]", path.c_str());
                continue;
            }
        }
        if (occupiedByPath(path)) {
            KP_DEVLOG(7, "connect already exist");
            continue;
        }
        // Takes the first entry that is idle and holds no real path. If there is none, the path
        // stays out of the table during this scan.
        bool stored = false;
        for (int i = 0; i < kHidTableEntries && !stored; ++i) {
            const int state = HID_TableState(i);
            if ((state == -1 || state == 0) && HID_TablePath(i).size() <= 1) {
                HID_SetTablePath(i, path);
                KP_DEVLOG(6, "save to list[%d], name(%s)", i, path.c_str());
                stored = true;
            }
        }
        KP_DEVLOG(6, "find dev name(%s)", path.c_str());
    }
    return int(list.size());
}

// ---- defaults of boards without flash information ----------------------------

void HID_SetDefaultFREQInfo(CONNECTINFO* record, FREQINFO* windows) {
    if (!record || !windows)
        return;
    const int t = record->boardType;
    // Set before EMCOM_SetFREQInfo, which receives this record.
    if (t == BOARD_EMIR)
        record->firmwareType[1] = 0x29;
    if (t == BOARD_EM || t == BOARD_EM2 || t == BOARD_NEWEMIR || t == BOARD_NEWEMIR_EM || t == BOARD_EMIR) {
        EMCOM_SetFREQInfo(record, windows);
        KP_DEVLOG_AS("EMHID_SetFREQInfo", 7, "paibi lmin[%d], lmax[%d], hmin[%d], hmax[%d], upmin[%d], upmax[%d]",
                     windows->nFREQ_PENDOWN_MIN, windows->nFREQ_PENDOWN_MAX, windows->nFREQ_PENRIGHT_MIN,
                     windows->nFREQ_PENRIGHT_MAX, windows->nFREQ_PENUP_MIN, windows->nFREQ_PENUP_MAX);
    }
}

// Fills the hotkey layout of an old-protocol IR board from a table by subtype. The line counts
// come from HID_LastIRXYCount, so the handshake with this board must be the latest one.
void IRHID_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return;
    int xCount = 0, yCount = 0;
    HID_LastIRXYCount(&xCount, &yCount);
    // The count is the divisor below; without it the record is left entirely unchanged.
    if (yCount == 0)
        return;
    std::memset(hot->keyTable, 0, 15 * sizeof hot->keyTable[0]);
    const double r = double(xCount) / double(yCount);
    struct Row {
        int subType, express, check, num, left, right, level;
        double heightFactor; // 0: the fixed height below
        int height, width, interval;
    };
    static const Row rows[] = {
        {0x3175, 104, 1, 13, 13, 13, 11, 82, 0, 67, 0}, {0x3282, 2, 1, 12, 12, 12, 0, 82, 0, 67, 0},
        {0x3283, 6, 1, 15, 15, 15, 0, 7, 0, 7, 0},      {0x3284, 4, 1, 23, 23, 23, 0, 7, 0, 7, 0},
        {0x3285, 3, 1, 25, 25, 25, 0, 7, 0, 7, 0},      {0x3296, 2, 1, 12, 12, 0, 0, 0, 50, 30, 0},
        {0x3297, 6, 1, 15, 15, 0, 0, 7, 0, 7, 0},       {0x3298, 4, 1, 23, 25, 0, 0, 7, 0, 7, 0},
        {0x3299, 3, 1, 25, 25, 0, 0, 7, 0, 7, 0},
    };
    // An unlisted subtype falls back to this row, which sets the key fields to zero and so
    // switches the hotkeys off.
    const Row none{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Row* row = &none;
    for (const Row& x : rows)
        if (x.subType == record->subType)
            row = &x;
    hot->expressKey = row->express;
    hot->CheckKey = row->check;
    hot->nKeyType = 0;
    hot->nKeyNum = row->num;
    hot->nHasLeftKey = row->left;
    hot->nHasRightKey = row->right;
    hot->nHasLevelKey = row->level;
    // The factor scales with the ratio of the line counts and the fraction is dropped. With 160 by
    // 100 lines the ratio is 1.6, so factor 82 gives 131 and factor 7 gives 11; subtype 0x3296 has
    // no factor and uses its fixed 50.
    hot->nHeight = row->heightFactor > 0 ? int(r * row->heightFactor) : row->height;
    hot->nWidth = row->width;
    hot->nInterval = row->interval;
    // Comes after the defaults so that they cannot overwrite what it sets. For boards with flash
    // information HID_Scan uses the opposite order, and there the flash fields win.
    ApplyHotkeySetting(hot);
}

// One fixed layout for the type, with no look at subtype or line counts.
void LXCCDHID_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return;
    std::memset(hot->keyTable, 0, 15 * sizeof hot->keyTable[0]);
    hot->expressKey = 6;
    hot->CheckKey = 1;
    hot->nKeyType = 0;
    hot->nKeyNum = 15;
    hot->nHasLeftKey = 15;
    hot->nHasRightKey = 15;
    hot->nHasLevelKey = 0;
    hot->nHeight = 100;
    hot->nWidth = 100;
    hot->nInterval = 10;
    ApplyHotkeySetting(hot);
}

// Types without a branch here keep the record they came with, which in HID_Scan is all zeros.
void HID_SetDefaultHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return;
    if (record->boardType == BOARD_IR)
        IRHID_SetHotkeyInfo(record, hot);
    else if (record->boardType == BOARD_EM) {
        EMCOM_SetHotkeyInfo(record, hot);
        ApplyHotkeySetting(hot);
    } else if (record->boardType == BOARD_LXCCD)
        LXCCDHID_SetHotkeyInfo(record, hot);
}

void IRHID_SetHardwareInfo(CONNECTINFO* record) {
    const int s = record->subType;
    // The same nine subtypes as the rows in IRHID_SetHotkeyInfo. A new subtype has to be entered
    // in both places, or it gets a layout without the capability or the reverse.
    const bool keys = s == 0x3175 || (s >= 0x3282 && s <= 0x3285) || (s >= 0x3296 && s <= 0x3299);
    record->hotkeyCapability = keys ? 256 : 0;
    record->calibrateFlag = keys ? 1 : 0;
}

void HID_SetDefaultHardwareInfo(CONNECTINFO* record) {
    if (!record)
        return;
    if (record->boardType == BOARD_IR)
        IRHID_SetHardwareInfo(record);
    // The old serial number is saved before its field is cleared. Subtype 0x3282 with
    // "123456789AB" becomes "3282-123456789": the subtype in hexadecimal and the first nine
    // characters. Only the serial part of SN is rewritten, so the bytes behind it stay.
    char old[10] = {};
    std::memcpy(old, record->SN, 9);
    char sn[kSerialNumberChars + 1] = {};
    std::snprintf(sn, sizeof sn, "%X-%s", unsigned(record->subType), old);
    std::memset(record->SN, 0, kSerialNumberChars);
    std::memcpy(record->SN, sn, std::min<size_t>(std::strlen(sn), kSerialNumberChars - 1));
}

// ---- reader choice -------------------------------------------------------------

HidReaderFn HID_ReaderForBoard(int boardType, int bulkMarker) {
    // Types without a case of their own fall to the EM reader.
    switch (boardType) {
    case BOARD_IR: return IRHID_ThreadFn;
    case BOARD_EMIR: return EMIRHID_ThreadFn;
    case BOARD_IRMULT:
    case BOARD_IRMULT2:
        // Bulk transport needs both the board's marker 0xAA and useBulk in the configuration; if
        // either is missing, the multi-IR board is read through HID reports.
        return bulkMarker == 0xAA && deviceConfig().useBulk != 0 ? IRMULTCtrlHID_ThreadFn : IRMULTHID_ThreadFn;
    case BOARD_LXCCD: return LXCCDHID_ThreadFn;
    case BOARD_NEWEMIR:
    case BOARD_NEWEMIR_EM: return NEWEMIRHID_ThreadFn;
    default: return EMHID_ThreadFn;
    }
}

const char* HID_ReaderName(int boardType, int bulkMarker) {
    // Must follow the same cases and the same bulk test as HID_ReaderForBoard, or the log names a
    // reader that was not chosen.
    switch (boardType) {
    case BOARD_IR: return "IRHID_ThreadFn";
    case BOARD_EMIR: return "EMIRHID_ThreadFn";
    case BOARD_IRMULT:
    case BOARD_IRMULT2:
        return bulkMarker == 0xAA && deviceConfig().useBulk != 0 ? "IRMULTCtrlHID_ThreadFn" : "IRMULTHID_ThreadFn";
    case BOARD_LXCCD: return "LXCCDHID_ThreadFn";
    case BOARD_NEWEMIR:
    case BOARD_NEWEMIR_EM: return "NEWEMIRHID_ThreadFn";
    default: return "EMHID_ThreadFn";
    }
}

// ---- connecting one device ------------------------------------------------------

int HID_Scan(int index) {
    // Takes one table entry from path to running reader. The result 0 also covers a board that the
    // pool refused, so a caller that needs to know must look in the pool as HIDDEV_Scan does.
    const int maximum = deviceConfig().totalConnect;
    if (poolFull()) {
        KP_DEVLOG(3, "reach max connect num [%d]", maximum);
        return 1;
    }
    if (g_compositeState.load() == 2) {
        KP_DEVLOG(3, "only one emir is allowed");
        return 1;
    }
    if (index < 0 || index >= kHidTableEntries) {
        KP_DEVLOG(3, "hid index [%d] error", index);
        return 1;
    }
    CONNECTINFO con{};
    HOTKEYINFO hot{};
    FREQINFO freq{};
    // Stays -1 unless flash information supplies a count, and with -1 no calibration save is
    // accepted for the board.
    con.FlashUsedTimes = -1;
    std::string path = HID_TablePath(index);
    // With both interfaces of a composite board listed, the IR path recorded under key 0 replaces
    // the entry's own, so the IR side connects first whichever entry is being scanned. Very short
    // strings count as no path.
    if (g_compositeFlag.load() && HID_PathList().size() == 2) {
        const std::string ir = HID_EMIRPath(0);
        if (ir.size() > 3)
            path = ir;
    }
    if (path.empty()) {
        KP_DEVLOG(3, "Open () failed.");
        return 1;
    }
    HIDDevice hid;
    const int length = hid.OpenHID(path.c_str());
    if (length < 1) {
        hid.CloseHID();
        KP_DEVLOG(3, "Open (%s) failed.", path.c_str());
        return 1;
    }
    KP_DEVLOG(6, "OpenHID(%s) return [%d] OK.", path.c_str(), length);
    // Sent before the handshakes. The result is not checked; a board that does not respond is
    // caught by the handshake that follows.
    HID_WB_SetWorkMode(&hid, path.c_str(), 2);
    KP_DEVLOG(6, "set work mode to no-driver");
    int value = -1, type = -1; // the handshake's value byte and the identified board type
    if (HID_HandShake(&hid, &value, length) != 0) {
        hid.CloseHID();
        KP_DEVLOG(3, "hid handshake failed.");
        return 1;
    }
    if (HID_WB_HandShake(&hid, &con, &type, length) != 0) {
        hid.CloseHID();
        KP_DEVLOG(3, "hid wb handshake failed.");
        return 1;
    }
    if (con.boardType == BOARD_NEWEMIR || con.boardType == BOARD_NEWEMIR_EM) {
        con.firmwareType[1] = 37;
        if (HID_SetNewEMIRConnConfig(con.boardType, path.c_str()) != 0) {
            hid.CloseHID();
            return 1;
        }
    } else {
        // Any other identified board ends composite handling, so the path replacement above no
        // longer applies.
        g_compositeFlag.store(0);
    }
    addUse(path);
    KP_DEVLOG(6, "hid name[%s], used times[%d]", path.c_str(), HID_PathUseCount(path));

    // BOARD_LXCCD is not asked for its flash state. It is treated as an old-protocol board and
    // gets the defaults.
    const int state =
        con.boardType == BOARD_LXCCD ? int(FLASH_STATE_OLD_PROTOCOL) : HID_GetFlashState(&hid, con.boardType, length);
    if (state == FLASH_STATE_FAILED) {
        hid.CloseHID();
        KP_DEVLOG(3, "HID_GetFlashState failed.");
        return 1;
    }
    // HIDDEV_Scan looks for this same number in the pool, so the two expressions have to change
    // together.
    con.comNo = 601 + index;
    con.connectType = CONNECT_HID;
    con.baudrate = 0;
    HID_SetDefaultFREQInfo(&con, &freq);
    int32_t cal[kFlashCalibrateValues] = {};
    bool calValid = false;
    if (state == FLASH_STATE_OLD_PROTOCOL) {
        KP_DEVLOG(5, "HID_GetFlashState get old protocol.");
        HID_SetDefaultHotkeyInfo(&con, &hot);
        HID_SetDefaultHardwareInfo(&con);
    } else if (state == FLASH_STATE_BLANK) {
        KP_DEVLOG(5, "HID_GetFlashState get new protocol, but uninit flash");
        std::lock_guard<std::mutex> lock(g_savedLock);
        // An EM side with blank flash takes over the serial number and hotkeys of the IR side,
        // provided that side was connected earlier and saved them. The lock is held from the flag
        // test through the copy.
        if (con.boardType == BOARD_NEWEMIR_EM && g_hasSavedCompositeInfo) {
            setConnInfoFromFlash(g_savedCompositeInfo, &con, &hot);
            // A count within the budget, so calibration can be saved for this side although its
            // own flash supplied no count.
            con.FlashUsedTimes = 1;
            KP_DEVLOG(6, "special setting for em(ir)");
        } else {
            std::memset(con.SN, 0, sizeof con.SN);
            std::strcpy(con.SN, "none");
        }
    } else if (state == FLASH_STATE_MARKED) {
        KP_DEVLOG(5, "HID_GetFlashState get new protocol.");
        BOARDINFO info{};
        KEYINFO keys{};
        info.nBoardType = con.boardType;
        if (HID_GetFlashInfo(&hid, &info, &keys) != 0) {
            hid.CloseHID();
            KP_DEVLOG(3, "HID_GetFlashInfo failed.");
            return 1;
        }
        KP_DEVLOG(5, "HID_GetFlashInfo OK");
        // Called before the flash fields are filled in, so that values from flash replace its
        // settings where both touch the same field.
        ApplyHotkeySetting(&hot);
        setConnInfoFromFlash(info, &con, &hot);
        if (con.boardType == BOARD_NEWEMIR) {
            std::lock_guard<std::mutex> lock(g_savedLock);
            g_savedCompositeInfo = info;
            g_hasSavedCompositeInfo = true;
        }
        // A failed read does not stop the connection: the board goes on without calibration values
        // and with saving blocked by the count of -1.
        if (HID_SetConnCaliInfo(&hid, &con, cal) != 0) {
            con.FlashUsedTimes = -1;
            KP_DEVLOG(3, "set calibrate info to pool failed");
        } else {
            calValid = true;
            // A spent count starts again at 1 for BOARD_IRMULT, which lets
            // SaveHIDCalibrateInfoToFlash_Start accept requests again; BOARD_IRMULT2 keeps its
            // count.
            if (con.boardType == BOARD_IRMULT && con.FlashUsedTimes >= 80)
                con.FlashUsedTimes = 1;
        }
    }
    // Closed before the reader starts. What the thread is given is the pooled record, which
    // carries the path as its device name.
    hid.CloseHID();
    con.CalibratePoints = 50;
    con.CalibrateOffset = 500;
    con.CalibrateJump = 1200;
    con.hDevice = 1;
    con.nStatus = 0;
    setDeviceName(&con, path.c_str());

    HidReaderFn reader = HID_ReaderForBoard(con.boardType, con.bulkCapability);
    if (!reader) {
        KP_DEVLOG(3, "no reader for board type [%d] (%s)", con.boardType,
                  HID_ReaderName(con.boardType, con.bulkCapability));
        return 1;
    }
    IBoardHost& host = boardHost();
    if (host.BoardConnected(con, hot, freq) != 0)
        return 0; // the pool refused the board: no reader
    // The pool's own record is fetched because the reader goes on after this function returns,
    // while con is a local variable.
    const int seq = host.GetSeq(con.comNo);
    CONNECTINFO* slot = seq >= 0 && seq <= 7 ? host.SlotConnectInfo(seq) : nullptr;
    if (!slot) {
        host.BoardDisconnected(con.comNo);
        KP_DEVLOG(3, "getseq from pool is [%d]", seq);
        return 1;
    }
    if (calValid) {
        // Done after the board is in the pool, since it needs the slot number, and before the
        // reader starts, so the thread finds the calibration in place.
        host.SetCalInfo(seq, 17, cal);
        if (con.boardType == BOARD_NEWEMIR) {
            std::lock_guard<std::mutex> lock(g_savedLock);
            std::memcpy(g_savedCompositeCal, cal, sizeof cal);
        }
    }
    if (slot->comNo > 600) {
        if (startReaderThread(slot, reader) != 0) {
            // Takes the board out of the pool again; otherwise its slot would stay occupied
            // without a reader.
            host.BoardDisconnected(con.comNo);
            KP_DEVLOG(3, "thread create failed.");
            return 1;
        }
        KP_DEVLOG(6, "thread create success.");
    }
    return 0;
}

// One pass over the table. It gives -1 when a stop was requested or the pool is full while a board
// is still waiting, and 0 otherwise, also when individual boards failed to connect.
int HIDDEV_Scan() {
    int n = HID_ScanDevToList();
    if (n == 0)
        KP_DEVLOG(6, "find no hid dev");
    const int allowed = deviceConfig().totalConnect;
    // With three boards listed and two allowed, entries 0 and 1 are tried. The second limit keeps
    // the index inside the table.
    if (n > allowed) {
        KP_DEVLOG(6, "find hid num[%d] > allow connect num[%d]", n, allowed);
        n = allowed;
    }
    n = std::min(n, kHidTableEntries);
    for (int i = 0; i < n; ++i) {
        if (pooled(601 + i))
            continue;
        // Tested before every attempt, because connecting a board can fill the pool and a stop can
        // be requested in the meantime.
        if (DeviceScan_StopRequested() || poolFull())
            return -1;
        // The pool is asked again because HID_Scan also returns 0 for a refused board, which must
        // not be remembered as the last connection.
        if (HID_Scan(i) == 0 && pooled(601 + i)) {
            LastConnection r = lastConnection();
            if (CONNECTINFO* slot = boardHost().SlotConnectInfo(boardHost().GetSeq(601 + i)))
                r.boardType = slot->boardType;
            r.connType = CONNECT_HID;
            r.baud = -1;
            r.port = i;
            setLastConnection(r);
            // After one side of a composite board has connected the pass ends, and the other side
            // is left to a later scan.
            if (g_compositeFlag.load())
                break;
        }
    }
    return 0;
}

int ConnectHidDevice_Start() {
    const int selected = HID_SelectedIndex();
    const std::vector<std::string> list = HID_PathList();
    if (selected < 0 || selected >= int(list.size())) {
        KP_DEVLOG(3, "get hid index [%d] error", selected);
        return 1;
    }
    // The selected board goes into entry 0 whatever its place in the list, so its port number is
    // 601. Selection 2, for example, copies list path 2 to entry 0 and scans that entry.
    HID_SetTablePath(0, list[size_t(selected)]);
    return HID_Scan(0);
}
