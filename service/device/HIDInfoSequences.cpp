/*
 * Runs flash jobs on HID boards from start to finish: detecting and selecting a board, reading its
 * records, writing them in several forms, and saving the calibration of a running connection. A
 * write job opens a Job by path, switches the board to work mode 1, sends its blocks and returns
 * the code of the first required step that fails. Detection leaves the chosen index in
 * g_nSelHidIndex, so a selection must exist before WriteHotkeyToHidFlash_Start. Calibration saving
 * has two halves: one function raises a request in the slot's record, and HID_ServeCalWriteBack
 * carries it out on a device its caller already holds.
 */
#include "service/device/HIDInfoSequences.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDHandShake.h"

#include <map>
#include <mutex>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using kp::device::deviceClock;

namespace {

// An index into the HID path list, not a path. Its users here check it against a fresh copy of the
// list, because the list can have changed since the selection.
std::atomic<int> g_nSelHidIndex{-1};

// Guards g_mapEMIRPath. DetectHidDevice_Start takes it around the map access only and not across
// HID_DeviceDetect, so a slow probe does not hold up HID_EMIRPath.
std::mutex g_emirLock;
std::map<int, std::string> g_mapEMIRPath;

// HID_SetFlashInfo prefers the first path containing this text when several are listed; with a
// single path it is not consulted.
constexpr const char* kIRMultInterface = "#vid_4623&pid_011a&mi_01";

// In HID_SetFlashInfo these types get their begin before the first block and their end in the same
// job. The other types get the blocks first, and a begin after them only when no hotkeys are
// configured.
bool beginsWithCycle(int type) {
    return type == BOARD_IR || type == BOARD_EMIR || type == BOARD_NEWEMIR;
}

// One job's device: opened by path, closed when the job ends whatever way.
class Job {
public:
    explicit Job(const char* tag) : m_tag(tag) {}
    // Covers the early returns of the jobs. m_opened is false after a failed open and after
    // close(), so CloseHID is not repeated here.
    ~Job() {
        if (m_opened)
            m_device.CloseHID();
    }
    bool open(const std::string& path, int okLevel = 6) {
        // Kept because workMode and close need the path after the open. OpenHID returns a length,
        // and a value below 1 counts as failure.
        m_path = path;
        if (m_device.OpenHID(path.c_str()) < 1) {
            KP_DEVLOG_AS(m_tag, 3, "open (%s) failed.", path.c_str());
            m_device.CloseHID();
            return false;
        }
        m_opened = true;
        KP_DEVLOG_AS(m_tag, okLevel, "open (%s) success.", path.c_str());
        return true;
    }
    // Zero from HID_WB_SetWorkMode means success. The jobs use mode 1 before writing and mode 2
    // after it; okLevel changes nothing but the log level of the success line.
    bool workMode(int mode, int okLevel = 3) {
        if (HID_WB_SetWorkMode(&m_device, m_path.c_str(), mode) != 0) {
            KP_DEVLOG_AS(m_tag, 3, "set work mode (%d) failed.", mode);
            return false;
        }
        KP_DEVLOG_AS(m_tag, okLevel, "set work mode (%d) OK.", mode);
        return true;
    }
    // Begin or end of the write cycle through the write transaction.
    bool cycle(uint8_t command, int length) {
        // Begin and end carry no data of their own, so the payload is a zeroed block and the
        // command byte alone tells them apart.
        const uint8_t zeros[kFlashPayloadBytes] = {};
        return HID_FlashWrite(&m_device, command, zeros, length) == 0;
    }
    // Begin and end of the write cycle; false (logged) when the board did not take it.
    bool begin(int length, int okLevel = 6) {
        if (!cycle(FLASH_BEGIN_WRITE, length)) {
            KP_DEVLOG_AS(m_tag, 3, "can not start flash to write.");
            return false;
        }
        KP_DEVLOG_AS(m_tag, okLevel, "hid device start write OK.");
        return true;
    }
    bool end(int length, int okLevel = 6) {
        if (!cycle(FLASH_END_WRITE, length)) {
            KP_DEVLOG_AS(m_tag, 3, "hid device end failed.");
            return false;
        }
        KP_DEVLOG_AS(m_tag, okLevel, "hid device end OK.");
        return true;
    }
    // The marker and basic blocks; their result code.
    int common(const BOARDINFO* info) {
        // The code is handed on unchanged so that a job can return it as its own result.
        const int code = HID_SetCommonFlashInfo(&m_device, info);
        if (code != OK_HID_FLASH)
            KP_DEVLOG_AS(m_tag, 3, "HID_SetCommonFlashInfo failed with (%d)", code);
        else
            KP_DEVLOG_AS(m_tag, 5, "HID_SetCommonFlashInfo OK");
        return code;
    }
    // Returns the success code so that a job can finish with this call. Clearing m_opened keeps
    // the destructor from closing the device again.
    int close(int okLevel = 6) {
        m_device.CloseHID();
        m_opened = false;
        KP_DEVLOG_AS(m_tag, okLevel, "close (%s) OK.", m_path.c_str());
        return OK_HID_FLASH;
    }
    HIDDevice* device() { return &m_device; }

private:
    // The pointer is stored without copying the text, so the tag has to outlive the Job; the jobs
    // pass string literals.
    const char* m_tag;
    HIDDevice m_device;
    std::string m_path;
    bool m_opened = false;
};

// An empty string stands for an empty list, and the callers test for it before they open anything.
std::string firstPath() {
    const std::vector<std::string> paths = HID_PathList();
    return paths.empty() ? std::string() : paths.front();
}

} // namespace

// Returns a copy made under the lock. It uses find and not operator[], because a lookup must not
// create key 1: DetectHidDevice_Start tests whether that key exists.
std::string HID_EMIRPath(int key) {
    std::lock_guard<std::mutex> lock(g_emirLock);
    auto it = g_mapEMIRPath.find(key);
    return it == g_mapEMIRPath.end() ? std::string() : it->second;
}

// An empty path is stored as an entry too. HID_EMIRPath gives the same empty string for it as for
// a missing key, while the count test in DetectHidDevice_Start tells the two apart.
void HID_SetEMIRPath(int key, const std::string& path) {
    std::lock_guard<std::mutex> lock(g_emirLock);
    g_mapEMIRPath[key] = path;
}

void HID_ClearEMIRPaths() {
    std::lock_guard<std::mutex> lock(g_emirLock);
    g_mapEMIRPath.clear();
}

// Probes one board with a device of its own and closes it on each way out, so the board is free
// again for the job that follows. The index is checked against the same copy of the list from
// which the path is taken.
int HID_DeviceDetect(int index, int* type) {
    const std::vector<std::string> paths = HID_PathList();
    if (index < 0 || index >= int(paths.size())) {
        KP_DEVLOG(3, "open hid failed.");
        return 1;
    }
    const std::string& path = paths[size_t(index)];
    HIDDevice device;
    const int length = device.OpenHID(path.c_str());
    if (length < 1) {
        device.CloseHID();
        KP_DEVLOG(3, "open hid failed.");
        return 1;
    }
    KP_DEVLOG(6, "open (%s) OK.", path.c_str());
    int value = -1;
    if (HID_HandShake(&device, &value, length) != 0) {
        device.CloseHID();
        KP_DEVLOG(3, "hid handshake failed.");
        return 2;
    }
    KP_DEVLOG(6, "hid handshake OK.");
    // The second handshake needs a record and a type to fill, but the probe cares only whether it
    // succeeds. The type reported to the caller is the value from the first handshake.
    CONNECTINFO scratch{};
    int wbType = -1;
    if (HID_WB_HandShake(&device, &scratch, &wbType, length) != 0) {
        device.CloseHID();
        KP_DEVLOG(3, "hid whiteboard handshake failed.");
        return 3;
    }
    // Reached only after both handshakes, so a failed probe leaves the caller's value as it was.
    if (type)
        *type = value;
    KP_DEVLOG(6, "hid whiteboard handshake OK, boartype[%d].", value);
    device.CloseHID();
    KP_DEVLOG(6, "device (%s) closed.", path.c_str());
    return 0;
}

int DetectHidDevice_Start(int* type) {
    const int count = HID_FindAllDevice();
    if (count == 0) {
        KP_DEVLOG(6, "find no hid dev");
        return 1;
    }
    const std::vector<std::string> paths = HID_PathList();
    int selected = -1;
    int reported = -1;
    // A single board is selected without a probe in this branch; reported stays -1, which sends it
    // through the confirmation probe below. With several boards the loop stops at the first one
    // selected.
    if (count == 1) {
        selected = 0;
    } else {
        KP_DEVLOG(6, "only one hid in burn mode");
        for (int i = 0; i < count && selected < 0; ++i) {
            int t = -1;
            if (HID_DeviceDetect(i, &t) != 0)
                continue;
            // The EM side is remembered under key 1 but is not selected itself. With the list EM,
            // NEWEMIR, pass 0 stores path 0 and goes on, and pass 1 finds key 1 present and
            // selects index 1.
            if (t == BOARD_NEWEMIR_EM) {
                std::lock_guard<std::mutex> lock(g_emirLock);
                g_mapEMIRPath[1] = paths[size_t(i)];
                KP_DEVLOG(6, "emir board, forget em board");
                continue;
            }
            if (t == BOARD_NEWEMIR) {
                std::lock_guard<std::mutex> lock(g_emirLock);
                // When the EM side has not been met yet, the next path in the list is taken for it
                // without a probe. With the list NEWEMIR, EM, pass 0 stores path 1 under key 1,
                // selects index 0 and ends the loop.
                if (!g_mapEMIRPath.count(1)) {
                    KP_DEVLOG(6, "emir board, waiting for em found");
                    if (i + 1 < count)
                        g_mapEMIRPath[1] = paths[size_t(i + 1)];
                }
            }
            selected = i;
            reported = t;
            KP_DEVLOG(6, "open hid device success.");
        }
        if (selected < 0) {
            KP_DEVLOG(6, "find new emir device connect error");
            return 1;
        }
    }
    HID_SetTablePath(0, paths[size_t(selected)]);
    if (reported != BOARD_NEWEMIR) {
        // The confirmation probe gives the type of a single board; a board
        // that does not answer it is not selected.
        int t = -1;
        if (HID_DeviceDetect(0, &t) != 0) {
            KP_DEVLOG(3, "hid device not found.");
            return 1;
        }
        KP_DEVLOG(6, "open hid device success.");
        reported = t;
    }
    if (type)
        *type = reported;
    // Stored last, so a detection that fails leaves the earlier selection in place.
    g_nSelHidIndex = selected;
    return 0;
}

// Always runs a new detection first, so it replaces the stored selection when that succeeds. info
// may already hold the board type when a later step fails.
int ReadHidFlashInfo_Start(BOARDINFO* info, KEYINFO* keys) {
    if (!info || !keys)
        return 1;
    int type = -1;
    if (DetectHidDevice_Start(&type) != 0) {
        KP_DEVLOG(3, "detect hid device failed.");
        return 1;
    }
    // Filled in before HID_GetFlashInfo, which receives this record together with the device;
    // HID_GetBasicConnInfo does the same.
    info->nBoardType = type;
    const int index = g_nSelHidIndex.load();
    const std::vector<std::string> paths = HID_PathList();
    if (index < 0 || index >= int(paths.size())) {
        KP_DEVLOG(3, "get hid index [%d] error", index);
        return 1;
    }
    HIDDevice device;
    if (device.OpenHID(paths[size_t(index)].c_str()) < 1) {
        device.CloseHID();
        KP_DEVLOG(3, "open hid device failed.");
        return 1;
    }
    KP_DEVLOG(6, "open hid device(%s) success.", paths[size_t(index)].c_str());
    // The result is kept until after CloseHID so that success and failure share one close.
    const int r = HID_GetFlashInfo(&device, info, keys);
    device.CloseHID();
    if (r != 0) {
        KP_DEVLOG(3, "get flash info failed.");
        return 1;
    }
    KP_DEVLOG(6, "get flash info success.");
    return 0;
}

int HID_GetBasicConnInfo(const char* path, CONNECTINFO* record) {
    if (!path || !record)
        return -1;
    const int maximum = kp::device::deviceConfig().totalConnect;
    if (kp::device::boardHost().ConnectedCount() >= maximum) {
        KP_DEVLOG(3, "reach max connect num [%d]", maximum);
        return 1;
    }
    // A count of -1 marks a record without a usable flash count. SaveHIDCalibrateInfoToFlash_Start
    // accepts 0 to 79, so such a record cannot raise a write request.
    record->FlashUsedTimes = -1;
    HIDDevice device;
    const int length = device.OpenHID(path);
    if (length < 1) {
        device.CloseHID();
        KP_DEVLOG(3, "Open (%s) failed.", path);
        return 1;
    }
    KP_DEVLOG(6, "OpenHID(%s) return [%d] OK.", path, length);
    int value = -1, type = -1;
    if (HID_HandShake(&device, &value, length) != 0) {
        device.CloseHID();
        KP_DEVLOG(3, "hid handshake failed.");
        return 1;
    }
    if (HID_WB_HandShake(&device, record, &type, length) != 0) {
        device.CloseHID();
        KP_DEVLOG(3, "hid wb handshake failed.");
        return 1;
    }
    // This type returns success early. Its record holds what the handshakes filled in and the
    // count of -1; the connection type, port number and device name set further down are not
    // assigned.
    if (record->boardType == BOARD_IRMULT) {
        KP_DEVLOG(6, "irmult board, no need further info");
        device.CloseHID();
        return 0;
    }
    const int state = HID_GetFlashState(&device, record->boardType, length);
    if (state == FLASH_STATE_FAILED) {
        device.CloseHID();
        KP_DEVLOG(3, "HID_GetFlashState failed.");
        return 1;
    }
    record->comNo = 601;
    record->connectType = CONNECT_HID;
    record->baudrate = 0;
    // Only the blank and marked states change the serial number here. For any other state except
    // failure, SN stays as the whiteboard handshake left it.
    if (state == FLASH_STATE_BLANK) {
        KP_DEVLOG(5, "HID_GetFlashState get new protocol, but uninit flash");
        std::memset(record->SN, 0, sizeof record->SN);
        std::strcpy(record->SN, "none");
    } else if (state == FLASH_STATE_MARKED) {
        KP_DEVLOG(5, "HID_GetFlashState get new protocol.");
        BOARDINFO info{};
        KEYINFO keys{};
        info.nBoardType = record->boardType;
        if (HID_GetFlashInfo(&device, &info, &keys) != 0) {
            device.CloseHID();
            KP_DEVLOG(3, "HID_GetFlashInfo failed.");
            return 1;
        }
        KP_DEVLOG(5, "HID_GetFlashInfo OK");
        // strnlen bounds the read, since a full field need not end in a zero. A subtype of "4100
        // B" with serial "77" gives subType 4100 and SN "4100-77"; a subtype without a blank is
        // used whole.
        const std::string subType(info.acSubType, strnlen(info.acSubType, sizeof info.acSubType));
        record->subType = int32_t(std::strtol(subType.c_str(), nullptr, 10));
        // SN: the subtype up to its first blank, "-", the serial number; at
        // most 30 characters; the BOM number from position 30.
        std::string sn = subType.substr(0, subType.find(' '));
        sn += "-";
        sn += std::string(info.acSN, strnlen(info.acSN, sizeof info.acSN));
        // The minimum makes this a cut and not a fill: a shorter text keeps its length, and the
        // cleared bytes behind it end the string.
        sn.resize(std::min<size_t>(sn.size(), size_t(kSerialNumberChars)));
        std::memset(record->SN, 0, sizeof record->SN);
        std::memcpy(record->SN, sn.data(), sn.size());
        std::memcpy(record->SN + kSerialNumberChars, info.acBomNo, 16);
        int32_t values[kFlashCalibrateValues];
        // A calibration that cannot be read does not fail the call. The count goes back to -1,
        // which keeps the board out of calibration saving; the values themselves are not passed to
        // the caller.
        if (HID_SetConnCaliInfo(&device, record, values) != 0) {
            record->FlashUsedTimes = -1;
            KP_DEVLOG(3, "set calibrate info to pool failed");
        }
    }
    device.CloseHID();
    // A constant and not a handle: the device has been closed by this point.
    record->hDevice = 1;
    record->CalibratePoints = 50;
    record->CalibrateOffset = 500;
    record->CalibrateJump = 1200;
    record->nStatus = 0;
    std::memset(record->sDeviceName, 0, sizeof record->sDeviceName);
    // Copying one byte less than the field keeps the last zero from the memset. The name must be
    // the full path, as the calibration write-back uses it to set the work mode.
    std::strncpy(record->sDeviceName, path, sizeof record->sDeviceName - 1);
    return 0;
}

int HID_SelectedIndex() {
    return g_nSelHidIndex.load();
}

void HID_SetSelectedIndex(int index) {
    g_nSelHidIndex.store(index);
}

// The order depends on the type. BOARD_IR runs open, mode 1, begin, common blocks, calibration,
// end, mode 2, close. BOARD_IRMULT2 without hotkeys runs open, mode 1, common blocks, calibration,
// increments, begin, close. A required step that fails returns at once, and the Job closes the
// device.
int HID_SetFlashInfo(const BOARDINFO* info) {
    constexpr const char* tag = "HID_SetFlashInfo";
    if (!info)
        return ERR_HID_OPEN;
    const std::vector<std::string> paths = HID_PathList();
    // The first path is the fallback when several are present and none carries the preferred
    // interface.
    std::string path = paths.empty() ? std::string() : paths.front();
    if (paths.size() > 1)
        for (const std::string& p : paths)
            if (p.find(kIRMultInterface) != std::string::npos) {
                path = p;
                break;
            }
    if (path.empty()) {
        KP_DEVLOG_AS(tag, 3, "find no hid dev");
        return ERR_HID_OPEN;
    }
    const int type = info->nBoardType;
    const int length = HID_GetReportLen(type);
    Job job(tag);
    if (!job.open(path) || !job.workMode(1))
        return ERR_HID_OPEN;
    if (beginsWithCycle(type)) {
        if (!job.begin(length))
            return ERR_HID_BEGIN;
    }
    if (const int code = job.common(info); code != OK_HID_FLASH)
        return code;
    // A fresh board starts with ten of its flash writes counted and an
    // empty calibration.
    const int32_t zeros[kFlashCalibrateValues] = {};
    // The one write in this job whose failure is logged without ending it; the remaining steps
    // still run.
    if (HID_SetFlashCalibrateInfo(job.device(), 10, zeros, length) != 0)
        KP_DEVLOG_AS(tag, 3, "set initial calibrate info to flash failed");
    else
        KP_DEVLOG_AS(tag, 3, "set initial calibrate info to flash success");
    if (type == BOARD_IRMULT2) {
        if (HID_SetFlashIncrInfo(job.device(), info) != 0) {
            KP_DEVLOG_AS(tag, 3, "set increment info failed.");
            return ERR_HID_HOTKEY;
        }
        KP_DEVLOG_AS(tag, 6, "set increment info OK.");
    }
    // The same test as before the blocks, so that a cycle opened there is ended here, before the
    // board leaves mode 1.
    if (beginsWithCycle(type)) {
        if (!job.end(length))
            return ERR_HID_END;
        if (!job.workMode(2))
            return ERR_HID_OPEN;
    } else if (info->nLeftHotkeyNum == 0 && info->nRightHotkeyNum == 0 && info->nBottomHotkeyNum == 0) {
        // No hotkey write follows: the board gets its begin now.
        if (!job.begin(length))
            return ERR_HID_BEGIN;
    }
    return job.close();
}

int WriteFlashInfo_Start(const BOARDINFO* info) {
    return info ? HID_SetFlashInfo(info) : ERR_HID_OPEN;
}

// Unlike HID_SetFlashInfo, this sends begin for every board type before the first block and end
// after the last, so hotkeys and the type-specific block share one cycle.
int HID_SetEasyFlashInfo(const BOARDINFO* info, const KEYINFO* keys) {
    constexpr const char* tag = "HID_SetEasyFlashInfo";
    if (!info || !keys)
        return ERR_HID_OPEN;
    const std::string path = firstPath();
    const int type = info->nBoardType;
    const int length = HID_GetReportLen(type);
    Job job(tag);
    // The tests run from left to right, so an empty path is never opened and the mode is set only
    // on an open device.
    if (path.empty() || !job.open(path, 5) || !job.workMode(1, 5))
        return ERR_HID_OPEN;
    if (!job.begin(length, 5))
        return ERR_HID_BEGIN;
    if (const int code = job.common(info); code != OK_HID_FLASH)
        return code;
    int hotkeys = 0;
    bool wroteHotkeys = false;
    // nSpecialKey equal to 1 takes precedence over the hotkey counts, and keys is then not used.
    // Otherwise BOARD_IRMULT gets the hotkey block even when its three counts are zero.
    if (info->nSpecialKey == 1) {
        hotkeys = HID_SetFlashSpecialHotkeyInfo(job.device(), info, length);
        wroteHotkeys = true;
    } else if (info->nLeftHotkeyNum || info->nRightHotkeyNum || info->nBottomHotkeyNum || type == BOARD_IRMULT) {
        hotkeys = HID_SetFlashHotkeyInfo(job.device(), keys, info);
        wroteHotkeys = true;
    }
    if (hotkeys != 0) {
        KP_DEVLOG_AS(tag, 3, "set hotkey info failed.");
        return ERR_HID_HOTKEY;
    }
    // hotkeys is also 0 when nothing had to be written; the flag keeps the log from reporting a
    // write that did not take place.
    if (wroteHotkeys)
        KP_DEVLOG_AS(tag, 5, "set hotkey info OK.");
    if (type == BOARD_NEWEMIR) {
        if (HID_SetFlashPosRateInfo(job.device(), info, kp::device::deviceConfig().posRate) != 0) {
            KP_DEVLOG_AS(tag, 3, "set emir position rate info failed.");
            return ERR_HID_HOTKEY;
        }
        KP_DEVLOG_AS(tag, 6, "set emir position rate info OK.");
    } else if (type == BOARD_IRMULT2) {
        if (HID_SetFlashIncrInfo(job.device(), info) != 0) {
            KP_DEVLOG_AS(tag, 3, "set increment info failed.");
            return ERR_HID_HOTKEY;
        }
        KP_DEVLOG_AS(tag, 6, "set increment info OK.");
    }
    if (!job.end(length, 5))
        return ERR_HID_END;
    // BOARD_IR gets three seconds between the end of the cycle and the mode change; the other
    // types go on at once.
    if (type == BOARD_IR)
        deviceClock().sleepMs(3000);
    // The result is ignored on purpose of control flow: the cycle has already ended, so a failed
    // mode change is logged by the Job and the write still counts as done.
    job.workMode(2);
    return job.close(5);
}

int HID_SetIROnlySnFlashInfo(const BOARDINFO* info) {
    constexpr const char* tag = "HID_SetIROnlySnFlashInfo";
    if (!info) {
        KP_DEVLOG_AS(tag, 3, "get input parameter invalid.");
        return ERR_HID_OPEN;
    }
    const std::string path = firstPath();
    // The length is chosen here and not through HID_GetReportLen: 64 for BOARD_IRMULT and 32 for
    // any other type.
    const int length = info->nBoardType == BOARD_IRMULT ? 64 : 32;
    Job job(tag);
    if (path.empty() || !job.open(path, 5) || !job.workMode(1, 5))
        return ERR_HID_OPEN;
    if (!job.begin(length, 5))
        return ERR_HID_BEGIN;
    if (HID_SetFlashSnInfo(job.device(), info) != 0) {
        KP_DEVLOG_AS(tag, 3, "set sn info failed");
        return ERR_HID_SN;
    }
    KP_DEVLOG_AS(tag, 5, "set sn info OK.");
    if (!job.end(length, 5))
        return ERR_HID_END;
    // The pause applies to whatever type is passed in, while HID_SetEasyFlashInfo waits for
    // BOARD_IR alone.
    deviceClock().sleepMs(3000);
    job.workMode(2);
    return job.close(5);
}

int WriteEasyFlashInfo_Start(const BOARDINFO* info, const KEYINFO* keys) {
    if (!info || !keys)
        return ERR_HID_OPEN;
    // A BOARD_IR record with a non-empty serial number takes the short route, and its hotkeys and
    // other blocks are not written. keys must still be non-null, because it is checked before the
    // choice.
    if (info->nBoardType == BOARD_IR && info->acSN[0] != 0)
        return HID_SetIROnlySnFlashInfo(info);
    return HID_SetEasyFlashInfo(info, keys);
}

// Writes to the selected board and not to the first path, so detection or HID_SetSelectedIndex
// must have run. The board type comes from info and is not read back from the board.
int WriteHotkeyToHidFlash_Start(const KEYINFO* keys, const BOARDINFO* info) {
    constexpr const char* tag = "WriteHotkeyToHidFlash_Start";
    if (!keys || !info)
        return ERR_HID_HOTKEY;
    const int index = g_nSelHidIndex.load();
    const std::vector<std::string> paths = HID_PathList();
    if (index < 0 || index >= int(paths.size())) {
        KP_DEVLOG_AS(tag, 3, "get hid index [%d] error", index);
        return ERR_HID_HOTKEY;
    }
    const int type = info->nBoardType;
    const int length = HID_GetReportLen(type);
    Job job(tag);
    if (!job.open(paths[size_t(index)]))
        return ERR_HID_OPEN;
    // The board gets half a second between the open and the first mode command.
    deviceClock().sleepMs(500);
    if (!job.workMode(1))
        return ERR_HID_OPEN;
    // Only these types get a begin from this job. The end further down is sent for every type.
    if (beginsWithCycle(type)) {
        if (!job.begin(length))
            return ERR_HID_BEGIN;
    }
    if (HID_SetFlashHotkeyInfo(job.device(), keys, info) != 0) {
        KP_DEVLOG_AS(tag, 3, "set hotkey info failed.");
        return ERR_HID_HOTKEY;
    }
    KP_DEVLOG_AS(tag, 6, "set hotkey info OK.");
    // The two composite types get their position rates inside the same cycle. Every other type,
    // BOARD_IR included, has mode 1 set a second time before the end.
    if (type == BOARD_EMIR || type == BOARD_NEWEMIR) {
        if (HID_SetFlashPosRateInfo(job.device(), info, kp::device::deviceConfig().posRate) != 0) {
            KP_DEVLOG_AS(tag, 3, "set emir position rate info failed.");
            return ERR_HID_HOTKEY;
        }
        KP_DEVLOG_AS(tag, 6, "set emir position rate info OK.");
    } else if (!job.workMode(1)) {
        return ERR_HID_OPEN;
    }
    if (!job.end(length))
        return ERR_HID_END;
    if (!job.workMode(2))
        return ERR_HID_OPEN;
    job.close();
    return OK_HID_FLASH;
}

// --- calibration write-back -------------------------------------------------------

int SaveHIDCalibrateInfoToFlash_Start(int slot) {
    // Returns 0 whether or not a request was raised, so the caller cannot tell a spent budget or
    // an empty slot from an accepted request.
    if (slot < 0 || slot > 7) {
        KP_DEVLOG(3, "invalid parameter, seqno is [%d]", slot);
        return -1;
    }
    CONNECTINFO* c = kp::device::boardHost().SlotConnectInfo(slot);
    if (!c)
        return 0;
    // The record's fields are plain integers that another thread also uses; atomic_ref makes these
    // single accesses atomic without changing the record's layout.
    std::atomic_ref<int32_t> saved(c->calibrateSaved);
    std::atomic_ref<int32_t> used(c->FlashUsedTimes);
    const int count = used.load();
    // With a count of 79 the request is raised and the count becomes 80, which HID_WriteBackCal
    // still accepts. The next call finds 80 and raises nothing.
    if (c->connectType == CONNECT_HID && saved.load() == 1 && count >= 0 && count < kFlashWriteBudget) {
        // Clearing the mark first means a repeated call raises no second request until the
        // calibration is marked as saved again.
        saved.store(0);
        used.store(count + 1);
        // The reader thread acts on the flag; the count is in place before it.
        std::atomic_ref<int32_t>(c->calibrateWriteRequest).store(1);
    }
    return 0;
}

// Writes with a device the caller has opened and keeps open. The slot supplies the path, the board
// type and the bulk byte; unused is checked for a negative value and has no other effect.
int HID_WriteBackCal(HIDDevice* device, int slot, int flashUsedTimes, int unused, const int32_t* values) {
    if (!device || !values || slot < 0 || flashUsedTimes < 0 || unused < 0) {
        KP_DEVLOG(3, "Invalid input parameter");
        return -1;
    }
    // The limit itself still passes, because the caller's count already includes this write. Above
    // it nothing is sent and 0 is returned, the same as after a write.
    if (flashUsedTimes > kFlashWriteBudget) {
        KP_DEVLOG(5, "reach max number(80) to burn flash(%d)", flashUsedTimes);
        return 0;
    }
    const CONNECTINFO* c = kp::device::boardHost().SlotConnectInfo(slot);
    if (!c) {
        KP_DEVLOG(3, "Invalid input parameter");
        return -1;
    }
    char path[256];
    std::memcpy(path, c->sDeviceName, sizeof path);
    // Ends the copied name even if the field is full, since it is passed on as a C string.
    path[255] = 0;
    const int type = c->boardType;
    const uint8_t workModeByte = c->bulkCapability;
    const int length = HID_GetReportLen(type);
    // BOARD_CCD skips the mode change and the begin here and the mode change at the end; it does
    // get the values and the end command.
    if (type != BOARD_CCD) {
        if (HID_WB_SetWorkMode(device, path, 1) != 0) {
            KP_DEVLOG(3, "set work mode to config (%d) failed.", 1);
            return 1;
        }
        KP_DEVLOG(3, "set work mode to config (%d) OK.", 1);
        if (HID_FlashControl(device, FLASH_BEGIN_WRITE, length) != 0) {
            KP_DEVLOG(3, "can not start flash to write.");
            return 1;
        }
        KP_DEVLOG(6, "hid device start writing OK.");
    }
    if (HID_SetFlashCalibrateInfo(device, flashUsedTimes, values, length) != 0) {
        KP_DEVLOG(3, "set calibrate info to flash failed");
        return 1;
    }
    KP_DEVLOG(6, "set calibrate info to flash success");
    const uint8_t zeros[kFlashPayloadBytes] = {};
    if (HID_FlashWrite(device, FLASH_END_WRITE, zeros, length) != 0) {
        KP_DEVLOG(3, "Can't end flash writing.");
        return 1;
    }
    KP_DEVLOG(6, "hid device end writing OK.");
    if (type != BOARD_CCD) {
        // 170 is the decimal form of 0xAA. HID_ServeCalWriteBack derives the same mode to decide
        // whether the reader's own must be set again, so the two expressions have to agree.
        const int mode = workModeByte == 0xAA ? 170 : 3;
        const int r = HID_WB_SetWorkMode(device, path, mode);
        // The result is tested after the pause, so bulk boards get their 10 ms even when the mode
        // change failed.
        if (mode == 170)
            deviceClock().sleepMs(10);
        if (r != 0) {
            KP_DEVLOG(3, "set work mode to driver (%d) failed.", mode);
            return 1;
        }
        if (mode == 170)
            deviceClock().sleepMs(10);
        KP_DEVLOG(3, "set work mode to driver (%d) OK.", mode);
    }
    KP_DEVLOG(6, "save calibrate info OK");
    return 0;
}

bool HID_CalWriteBackPending(const CONNECTINFO* record) {
    return record && std::atomic_ref<const int32_t>(record->calibrateWriteRequest).load() == 1;
}

// The record is matched to its slot through comNo on each call. A slot that is gone or has no
// calibration is logged, and the request counts as served.
bool HID_ServeCalWriteBack(HIDDevice* device, CONNECTINFO* record, int readerWorkMode) {
    if (!device || !HID_CalWriteBackPending(record))
        return false;
    kp::device::IBoardHost& host = kp::device::boardHost();
    const int seq = host.GetSeq(record->comNo);
    int32_t values[34] = {};
    if (seq < 0 || host.SlotCalibrationValues(seq, values) != 0) {
        KP_DEVLOG(3, "[%d]no calibration of slot (%d) to write back", record->comNo, seq);
    } else {
        // SaveHIDCalibrateInfoToFlash_Start raised the count before the request, so this is the
        // number to store with the values and must not be increased again.
        const int count = std::atomic_ref<int32_t>(record->FlashUsedTimes).load();
        const int r = HID_WriteBackCal(device, seq, count, 0, values);
        KP_DEVLOG(r == 0 ? 6 : 3, "[%d]HID_WriteBackCal return(%d)", record->comNo, r);
        // The write ends in bulk transport for boards that offer it; a reader
        // that reads HID reports needs its own mode back.
        const int restored = record->bulkCapability == 0xAA ? 170 : 3;
        // The mode is set again only after a successful write and only if it differs. A reader in
        // mode 3 on a board without bulk needs nothing; one in mode 2 gets its mode back.
        if (r == 0 && readerWorkMode >= 0 && readerWorkMode != restored && record->boardType != BOARD_CCD &&
            HID_WB_SetWorkMode(device, record->sDeviceName, readerWorkMode) != 0)
            KP_DEVLOG(3, "[%d]HID_SetWorkMode T0=%d failed.", record->comNo, readerWorkMode);
    }
    // Cleared after a failure as well, so one request leads to one attempt and the reader does not
    // repeat it on every pass.
    std::atomic_ref<int32_t>(record->calibrateWriteRequest).store(0);
    return true;
}
