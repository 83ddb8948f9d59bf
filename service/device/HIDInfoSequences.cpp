#include "service/device/HIDInfoSequences.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using kp::device::deviceClock;

namespace {

std::atomic<int> g_nSelHidIndex{-1};

constexpr const char* kIRMultInterface = "#vid_4623&pid_011a&mi_01";

bool beginsWithCycle(int type) {
    return type == BOARD_IR || type == BOARD_EMIR || type == BOARD_NEWEMIR;
}

// One job's device: opened by path, closed when the job ends whatever way.
class Job {
public:
    explicit Job(const char* tag) : m_tag(tag) {}
    ~Job() {
        if (m_opened)
            m_device.CloseHID();
    }
    bool open(const std::string& path, int okLevel = 6) {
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
        const uint8_t zeros[kFlashPayloadBytes] = {};
        return HID_FlashWrite(&m_device, command, zeros, length) == 0;
    }
    int close(int okLevel = 6) {
        m_device.CloseHID();
        m_opened = false;
        KP_DEVLOG_AS(m_tag, okLevel, "close (%s) OK.", m_path.c_str());
        return OK_HID_FLASH;
    }
    HIDDevice* device() { return &m_device; }

private:
    const char* m_tag;
    HIDDevice m_device;
    std::string m_path;
    bool m_opened = false;
};

std::string firstPath() {
    const std::vector<std::string> paths = HID_PathList();
    return paths.empty() ? std::string() : paths.front();
}

} // namespace

int HID_SelectedIndex() {
    return g_nSelHidIndex.load();
}

void HID_SetSelectedIndex(int index) {
    g_nSelHidIndex.store(index);
}

int HID_SetFlashInfo(const BOARDINFO* info) {
    constexpr const char* tag = "HID_SetFlashInfo";
    if (!info)
        return ERR_HID_OPEN;
    const std::vector<std::string> paths = HID_PathList();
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
        if (!job.cycle(FLASH_BEGIN_WRITE, length)) {
            KP_DEVLOG_AS(tag, 3, "can not start flash to write.");
            return ERR_HID_BEGIN;
        }
        KP_DEVLOG_AS(tag, 6, "hid device start write OK.");
    }
    const int common = HID_SetCommonFlashInfo(job.device(), info);
    if (common != OK_HID_FLASH) {
        KP_DEVLOG_AS(tag, 3, "HID_SetCommonFlashInfo failed with (%d)", common);
        return common;
    }
    KP_DEVLOG_AS(tag, 5, "HID_SetCommonFlashInfo OK");
    // A fresh board starts with ten of its flash writes counted and an
    // empty calibration.
    const int32_t zeros[kFlashCalibrateValues] = {};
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
    if (beginsWithCycle(type)) {
        if (!job.cycle(FLASH_END_WRITE, length)) {
            KP_DEVLOG_AS(tag, 3, "hid device end failed.");
            return ERR_HID_END;
        }
        KP_DEVLOG_AS(tag, 6, "hid device end OK.");
        if (!job.workMode(2))
            return ERR_HID_OPEN;
    } else if (info->nLeftHotkeyNum == 0 && info->nRightHotkeyNum == 0 && info->nBottomHotkeyNum == 0) {
        // No hotkey write follows: the board gets its begin now.
        if (!job.cycle(FLASH_BEGIN_WRITE, length)) {
            KP_DEVLOG_AS(tag, 3, "can not start flash to write.");
            return ERR_HID_BEGIN;
        }
        KP_DEVLOG_AS(tag, 6, "hid device start write OK.");
    }
    return job.close();
}

int WriteFlashInfo_Start(const BOARDINFO* info) {
    return info ? HID_SetFlashInfo(info) : ERR_HID_OPEN;
}

int HID_SetEasyFlashInfo(const BOARDINFO* info, const KEYINFO* keys) {
    constexpr const char* tag = "HID_SetEasyFlashInfo";
    if (!info || !keys)
        return ERR_HID_OPEN;
    const std::string path = firstPath();
    const int type = info->nBoardType;
    const int length = HID_GetReportLen(type);
    Job job(tag);
    if (path.empty() || !job.open(path, 5) || !job.workMode(1, 5))
        return ERR_HID_OPEN;
    if (HID_FlashControl(job.device(), FLASH_BEGIN_WRITE, length) != 0) {
        KP_DEVLOG_AS(tag, 3, "can not start flash to write.");
        return ERR_HID_BEGIN;
    }
    KP_DEVLOG_AS(tag, 5, "hid device start write OK.");
    const int common = HID_SetCommonFlashInfo(job.device(), info);
    if (common != OK_HID_FLASH) {
        KP_DEVLOG_AS(tag, 3, "HID_SetCommonFlashInfo failed with (%d)", common);
        return common;
    }
    KP_DEVLOG_AS(tag, 5, "HID_SetCommonFlashInfo OK");
    int hotkeys = 0;
    bool wroteHotkeys = false;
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
    if (HID_FlashControl(job.device(), FLASH_END_WRITE, length) != 0) {
        KP_DEVLOG_AS(tag, 3, "hid device end failed.");
        return ERR_HID_END;
    }
    KP_DEVLOG_AS(tag, 5, "hid device end OK.");
    if (type == BOARD_IR)
        deviceClock().sleepMs(3000);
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
    const int length = info->nBoardType == BOARD_IRMULT ? 64 : 32;
    Job job(tag);
    if (path.empty() || !job.open(path, 5) || !job.workMode(1, 5))
        return ERR_HID_OPEN;
    if (!job.cycle(FLASH_BEGIN_WRITE, length)) {
        KP_DEVLOG_AS(tag, 3, "can not start flash to write.");
        return ERR_HID_BEGIN;
    }
    KP_DEVLOG_AS(tag, 5, "hid device start write OK.");
    if (HID_SetFlashSnInfo(job.device(), info) != 0) {
        KP_DEVLOG_AS(tag, 3, "set sn info failed");
        return ERR_HID_SN;
    }
    KP_DEVLOG_AS(tag, 5, "set sn info OK.");
    if (!job.cycle(FLASH_END_WRITE, length)) {
        KP_DEVLOG_AS(tag, 3, "hid device end failed.");
        return ERR_HID_END;
    }
    KP_DEVLOG_AS(tag, 5, "hid device end OK.");
    deviceClock().sleepMs(3000);
    job.workMode(2);
    return job.close(5);
}

int WriteEasyFlashInfo_Start(const BOARDINFO* info, const KEYINFO* keys) {
    if (!info || !keys)
        return ERR_HID_OPEN;
    if (info->nBoardType == BOARD_IR && info->acSN[0] != 0)
        return HID_SetIROnlySnFlashInfo(info);
    return HID_SetEasyFlashInfo(info, keys);
}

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
    deviceClock().sleepMs(500);
    if (!job.workMode(1))
        return ERR_HID_OPEN;
    if (beginsWithCycle(type)) {
        if (HID_FlashControl(job.device(), FLASH_BEGIN_WRITE, length) != 0) {
            KP_DEVLOG_AS(tag, 3, "can not start flash to write.");
            return ERR_HID_BEGIN;
        }
        KP_DEVLOG_AS(tag, 6, "hid device start write OK.");
    }
    if (HID_SetFlashHotkeyInfo(job.device(), keys, info) != 0) {
        KP_DEVLOG_AS(tag, 3, "set hotkey info failed.");
        return ERR_HID_HOTKEY;
    }
    KP_DEVLOG_AS(tag, 6, "set hotkey info OK.");
    if (type == BOARD_EMIR || type == BOARD_NEWEMIR) {
        if (HID_SetFlashPosRateInfo(job.device(), info, kp::device::deviceConfig().posRate) != 0) {
            KP_DEVLOG_AS(tag, 3, "set emir position rate info failed.");
            return ERR_HID_HOTKEY;
        }
        KP_DEVLOG_AS(tag, 6, "set emir position rate info OK.");
    } else if (!job.workMode(1)) {
        return ERR_HID_OPEN;
    }
    if (HID_FlashControl(job.device(), FLASH_END_WRITE, length) != 0) {
        KP_DEVLOG_AS(tag, 3, "hid device end failed.");
        return ERR_HID_END;
    }
    KP_DEVLOG_AS(tag, 6, "hid device end OK.");
    if (!job.workMode(2))
        return ERR_HID_OPEN;
    job.close();
    return OK_HID_FLASH;
}

// --- calibration write-back -------------------------------------------------------

int SaveHIDCalibrateInfoToFlash_Start(int slot) {
    if (slot < 0 || slot > 7) {
        KP_DEVLOG(3, "invalid parameter, seqno is [%d]", slot);
        return -1;
    }
    CONNECTINFO* c = kp::device::boardHost().SlotConnectInfo(slot);
    if (!c)
        return 0;
    std::atomic_ref<int32_t> saved(c->calibrateSaved);
    std::atomic_ref<int32_t> used(c->FlashUsedTimes);
    const int count = used.load();
    if (c->connectType == CONNECT_HID && saved.load() == 1 && count >= 0 && count < kFlashWriteBudget) {
        saved.store(0);
        used.store(count + 1);
        // The reader thread acts on the flag; the count is in place before it.
        std::atomic_ref<int32_t>(c->calibrateWriteRequest).store(1);
    }
    return 0;
}

int HID_WriteBackCal(HIDDevice* device, int slot, int flashUsedTimes, int unused, const int32_t* values) {
    if (!device || !values || slot < 0 || flashUsedTimes < 0 || unused < 0) {
        KP_DEVLOG(3, "Invalid input parameter");
        return -1;
    }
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
    path[255] = 0;
    const int type = c->boardType;
    const uint8_t workModeByte = c->bulkCapability;
    const int length = HID_GetReportLen(type);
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
        const int mode = workModeByte == 0xAA ? 170 : 3;
        const int r = HID_WB_SetWorkMode(device, path, mode);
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
