/*
 * Moves board settings between the records in memory and the flash blocks of a HID board. Encoders
 * lay a record's fields out in a payload and decoders take them back out of the data read; neither
 * talks to the device. The block writers clear a payload, encode into it and send it through
 * writeBlock. HID_SetCommonFlashInfo initialises the flash state and then runs a fixed series of
 * these writers, while hotkeys, calibration, increments and position rates have writers of their
 * own outside that series. HID_GetFlashInfo reads block after block and relies on the board type
 * already set in the record.
 */
#include "service/device/HIDBoardInfo.h"

#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/HIDDevice.h"
#include "service/device/HIDFlash.h"
#include "service/device/HIDRequests.h"

#include <algorithm>
#include <cstring>
#include <string>

using kp::device::deviceClock;
using kp::device::deviceLogEnabled;

// Both start zeroed. The functions below work on the records passed to them and do not reach for
// these two.
BOARDINFO g_stBoardInfo{};
KEYINFO g_stKeyInfo{};

namespace {

// Low byte first: 0x1234 is stored as 34 12. Only the low 16 bits survive, so -1 is stored as FF
// FF and get16 gives it back as 65535.
void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}

void put32(uint8_t* p, int32_t v) {
    // Shifting the unsigned copy keeps the two's complement bytes of a negative value: -2 is
    // stored as FE FF FF FF.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

int get16(const uint8_t* p) {
    return int(p[0]) | (int(p[1]) << 8);
}

float getFloat(const uint8_t* p) {
    float f;
    // Copied byte by byte because a float may start at an odd address in a payload, as the
    // position rates do at offset 1. The byte order is that of the host.
    std::memcpy(&f, p, 4);
    return f;
}

void putFloat(uint8_t* p, float f) {
    std::memcpy(p, &f, 4);
}

// A text field of the record as a terminated string for the log.
std::string text(const char* field, size_t size) {
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // is not read past its end.
    return std::string(field, strnlen(field, size));
}

// Number of parameter bytes to send: the count, kept within 0 and the 32
// bytes the record holds.
int parameterBytes(int32_t count, const char* what) {
    if (count > 32) {
        KP_DEVLOG_AS("HID_SetFlashPrivateInfo", 3, "%s count %d above 32, sending 32", what, count);
        return 32;
    }
    return count < 0 ? 0 : count;
}

} // namespace

// Gives the constant's name for the log. An unknown code gives an empty string, not null, so the
// answer can go straight into a format; the strings are literals and must not be freed.
const char* HID_FlashResultName(int code) {
    switch (code) {
    case OK_HID_FLASH: return "OK_HID_FLASH";
    case ERR_HID_OPEN: return "ERR_HID_OPEN";
    case ERR_HID_INIT: return "ERR_HID_INIT";
    case ERR_HID_SUBTYPE: return "ERR_HID_SUBTYPE";
    case ERR_HID_SN: return "ERR_HID_SN";
    case ERR_HID_DEFAULT: return "ERR_HID_DEFAULT";
    case ERR_HID_PRIVATE: return "ERR_HID_PRIVATE";
    case ERR_HID_HOTKEY: return "ERR_HID_HOTKEY";
    case ERR_HID_DISPLAY: return "ERR_HID_DISPLAY";
    case ERR_HID_PENTRAY: return "ERR_HID_PENTRAY";
    case ERR_HID_END: return "ERR_HID_END";
    case ERR_HID_BEGIN: return "ERR_HID_BEGIN";
    default: return "";
    }
}

// --- encoders and decoders ---------------------------------------------------------

void HID_EncodeSubType(const BOARDINFO& info, uint8_t* payload) {
    // Bytes 0 to 11 hold the subtype and bytes 12 to 26 the BOM number. No terminator is
    // guaranteed in either part, which is why HID_DecodeSubType adds its own.
    std::memcpy(payload, info.acSubType, 12);
    std::memcpy(payload + 12, info.acBomNo, 15);
}

void HID_DecodeSubType(const uint8_t* data, BOARDINFO& info) {
    std::memcpy(info.acSubType, data, 12);
    // Clears everything behind the 12 bytes read, so the text ends properly even when all 12 are
    // used and nothing of an earlier value remains.
    std::memset(info.acSubType + 12, 0, sizeof info.acSubType - 12);
    std::memcpy(info.acBomNo, data + 12, 15);
    info.acBomNo[15] = 0;
}

void HID_EncodeSn(const BOARDINFO& info, uint8_t* payload) {
    // The serial number takes bytes 0 to 29, the BOM number 30 to 45, and three 32-bit counts
    // start at 48, 52 and 56. Bytes 46 and 47 are not written and keep the zeros of the caller's
    // buffer. The payload must hold at least 60 bytes.
    std::memcpy(payload, info.acSN, 30);
    std::memcpy(payload + 30, info.acBomNo, 16);
    put32(payload + 48, info.nExpressKey);
    put32(payload + 52, info.nLeftHotkeyNum);
    put32(payload + 56, info.nRightHotkeyNum);
}

void HID_DecodeSn(const uint8_t* data, BOARDINFO& info) {
    // A first byte of 0xFF counts as no serial number stored, and the record keeps the one it had.
    // This return also makes n at least 1 below, so the index n - 1 is valid.
    if (data[0] == 0xFF)
        return;
    int n = 0;
    // The text ends at the first 0xFF or after 30 bytes, whichever comes first.
    while (n < 30 && data[n] != 0xFF)
        ++n;
    std::memcpy(info.acSN, data, size_t(n));
    info.acSN[n - 1] = 0;
}

void HID_EncodeDefault(const BOARDINFO& info, uint8_t* payload) {
    // The order of this array is the byte order in the block and must match HID_DecodeDefault.
    // Each value is cut to its low byte: 300 would be stored as 44.
    const int32_t v[8] = {info.nExpressKey, info.nLeftHotkeyNum, info.nRightHotkeyNum, info.nBottomHotkeyNum,
                          info.nHardKeyNum, info.nHotkeyWidth, info.nHotkeyHeight, info.nHotkeyInterval};
    for (int i = 0; i < 8; ++i)
        payload[i] = uint8_t(v[i] & 0xFF);
}

void HID_DecodeDefault(const uint8_t* data, BOARDINFO& info) {
    info.nExpressKey = data[0];
    info.nLeftHotkeyNum = data[1];
    info.nRightHotkeyNum = data[2];
    info.nBottomHotkeyNum = data[3];
    info.nHardKeyNum = data[4];
    info.nHotkeyWidth = data[5];
    info.nHotkeyHeight = data[6];
    info.nHotkeyInterval = data[7];
    info.nKeyType = data[8];
}

void HID_EncodePrivate(const BOARDINFO& info, bool em, uint8_t* payload) {
    // The EM part has its own count and buffer and carries no count byte in the payload.
    if (em) {
        const int m = parameterBytes(info.nParmNum2, "EM private parameter");
        std::memcpy(payload, info.acEmPrivateParam, size_t(m));
        return;
    }
    const int n = parameterBytes(info.nParmNum, "private parameter");
    std::memcpy(payload, info.acPrivateParam, size_t(n));
    // The count travels in byte 26, where HID_DecodePrivate picks it up for a BOARD_IRMULT board.
    payload[26] = uint8_t(n);
}

void HID_DecodePrivate(const uint8_t* data, BOARDINFO& info) {
    // For this type HID_GetFlashInfo reads the EM block, so the bytes belong in acEmPrivateParam
    // and acPrivateParam stays as it was. The two counts are fixed here, not read from the block.
    if (info.nBoardType == BOARD_EMIR) {
        std::memcpy(info.acEmPrivateParam, data, 30);
        info.nParmNum = 15;
        info.nParmNum2 = 3;
        return;
    }
    std::memcpy(info.acPrivateParam, data, 30);
    // The count follows from the board type, except for BOARD_IRMULT, which stores it. That byte
    // is taken as it is: 0xFF gives 255, which parameterBytes cuts to 32 when the record is
    // written again.
    switch (info.nBoardType) {
    case BOARD_IR: info.nParmNum = 15; break;
    case BOARD_CCD: info.nParmNum = 7; break;
    case BOARD_EM: info.nParmNum = 3; break;
    case BOARD_IRMULT: info.nParmNum = data[26]; break;
    default: info.nParmNum = 0; break;
    }
}

void HID_EncodeDisplay(const BOARDINFO& info, uint8_t* payload) {
    put16(payload, info.nScrX0);
    put16(payload + 2, info.nScrY0);
    put16(payload + 4, info.nScrX1);
    put16(payload + 6, info.nScrY1);
}

void HID_DecodeDisplay(const uint8_t* data, BOARDINFO& info) {
    info.nScrX0 = get16(data);
    info.nScrY0 = get16(data + 2);
    info.nScrX1 = get16(data + 4);
    info.nScrY1 = get16(data + 6);
}

// Builds one 13-byte hotkey record. The corners may come in either order and are sorted per axis:
// (500, 40) and (100, 90) are stored as (100, 40) and (500, 90). The count is the total number of
// keys, repeated in each record, while the ordinal tells the records apart.
void HID_EncodeHotkey(int ordinal, int x0, int y0, int x1, int y1, const uint8_t codes[3], int count,
                      uint8_t* payload) {
    payload[0] = uint8_t(ordinal);
    put16(payload + 1, std::min(x0, x1));
    put16(payload + 3, std::min(y0, y1));
    put16(payload + 5, std::max(x0, x1));
    put16(payload + 7, std::max(y0, y1));
    payload[9] = codes[0];
    payload[10] = codes[1];
    payload[11] = codes[2];
    payload[12] = uint8_t(count);
}

// The answer carries the layout of HID_EncodeHotkey behind a four-byte header, so payload byte 0
// is answer byte 4 and payload byte 12 is answer byte 16. One answer holds one record: entry 0 is
// filled and the other entries stay untouched.
void HID_DecodeHotkeyAnswer(const uint8_t* answer, KEYINFO& keys) {
    keys.nSeqNo[0] = answer[4];
    keys.X0[0] = get16(answer + 5);
    keys.Y0[0] = get16(answer + 7);
    keys.X1[0] = get16(answer + 9);
    keys.Y1[0] = get16(answer + 11);
    keys.K0[0] = answer[13];
    keys.K1[0] = answer[14];
    keys.K3[0] = answer[15];
    keys.nKeyNum = answer[16];
}

void HID_EncodePenTray(const BOARDINFO& info, uint8_t* payload) {
    // The upper limit is 254 because HID_DecodePenTray takes 0xFF for an unwritten value and
    // answers 0. A count of 300 is stored as 254, and -1 as 0.
    payload[0] = uint8_t(std::clamp<int32_t>(info.nPenTrayNum, 0, 254));
}

void HID_DecodePenTray(const uint8_t* data, BOARDINFO& info) {
    info.nPenTrayNum = data[0] == 0xFF ? 0 : data[0];
}

void HID_EncodeIncrements(const BOARDINFO& info, uint8_t* payload) {
    // Gains are stored reversed: gain 0 becomes 7 and gain 7 becomes 0. The range 0 to 7 must be
    // checked beforehand, as HID_SetFlashIncrInfo does, since a gain of 8 would wrap to 255.
    payload[0] = uint8_t(7 - info.nLeftGain);
    payload[1] = uint8_t(7 - info.nTopGain);
    payload[2] = uint8_t(7 - info.nRightGain);
    payload[3] = uint8_t(7 - info.nBottomGain);
}

void HID_DecodeIncrements(const uint8_t* data, int32_t gains[4]) {
    for (int i = 0; i < 4; ++i)
        gains[i] = 7 - int32_t(data[i]);
}

namespace {

// First value and number of values of a calibration group, and where they
// start in the block.
struct CalGroup {
    int first, count, offset;
};
// The three groups split 34 values into 10, 12 and 12. Group 0 starts at byte 1 because byte 0
// holds the use count, so it fills 21 bytes and the others 24 each.
constexpr CalGroup kCalGroups[3] = {{0, 10, 1}, {10, 12, 0}, {22, 12, 0}};

} // namespace

// Stores the values high byte first, unlike put16: 1000 becomes 3, 232. On false the payload may
// already be partly filled and must not be sent. The group must be 0, 1 or 2, as it indexes the
// table unchecked.
bool HID_EncodeCalibrateGroup(int group, int flashUsedTimes, const int32_t* values, uint8_t* payload) {
    const CalGroup g = kCalGroups[group];
    if (group == 0) {
        // The use count has a single byte, so 256 is refused instead of wrapping to 0.
        if (flashUsedTimes < 0 || flashUsedTimes > 255)
            return false;
        payload[0] = uint8_t(flashUsedTimes);
    }
    for (int i = 0; i < g.count; ++i) {
        const int32_t v = values[g.first + i];
        if (v < 0 || v > 65535)
            return false;
        payload[g.offset + 2 * i] = uint8_t(v / 256);
        payload[g.offset + 2 * i + 1] = uint8_t(v % 256);
    }
    return true;
}

void HID_DecodeCalibrateGroup(int group, const uint8_t* data, int32_t* values, int* flashUsedTimes) {
    const CalGroup g = kCalGroups[group];
    // Group 0 alone carries the use count; for the other groups the caller's variable keeps its
    // value. A null pointer means the count is not wanted.
    if (group == 0 && flashUsedTimes)
        *flashUsedTimes = data[0];
    for (int i = 0; i < g.count; ++i)
        values[g.first + i] = int32_t(data[g.offset + 2 * i]) * 256 + data[g.offset + 2 * i + 1];
}

// --- block writes -------------------------------------------------------------------

namespace {

int writeBlock(HIDDevice* device, uint8_t block, const uint8_t* payload, int reportLength) {
    // Folds every failure code of HID_FlashWrite into 1, so callers need only test for zero.
    return HID_FlashWrite(device, block, payload, reportLength) == 0 ? 0 : 1;
}

// One block from the record's encoder, in the report length of its board type.
int writeEncoded(HIDDevice* device, const BOARDINFO* info, uint8_t block,
                 void (*encode)(const BOARDINFO&, uint8_t*)) {
    if (!device || !info)
        return 1;
    // Zeroed first, because the encoders fill just the bytes they use and the rest of the report
    // is sent too.
    uint8_t payload[kFlashPayloadBytes] = {};
    encode(*info, payload);
    return writeBlock(device, block, payload, HID_GetReportLen(info->nBoardType));
}

} // namespace

int HID_SetFlashSubTypeInfo(HIDDevice* device, const BOARDINFO* info) {
    return writeEncoded(device, info, FLASH_SUBTYPE, HID_EncodeSubType);
}

int HID_SetFlashSnInfo(HIDDevice* device, const BOARDINFO* info) {
    return writeEncoded(device, info, FLASH_SN, HID_EncodeSn);
}

int HID_SetFlashDefaultInfo(HIDDevice* device, const BOARDINFO* info) {
    return writeEncoded(device, info, FLASH_DEFAULT, HID_EncodeDefault);
}

int HID_SetFlashPrivateInfo(HIDDevice* device, const BOARDINFO* info) {
    if (!device || !info)
        return 1;
    const int length = HID_GetReportLen(info->nBoardType);
    uint8_t p[kFlashPayloadBytes] = {};
    HID_EncodePrivate(*info, false, p);
    // Other boards have a single private block. An EMIR board has two, written one after the
    // other; if the first fails, the EM block is not attempted.
    if (info->nBoardType != BOARD_EMIR)
        return writeBlock(device, FLASH_PRIVATE, p, length);
    if (writeBlock(device, FLASH_EMIR_PRIVATE, p, length) != 0)
        return 1;
    uint8_t em[kFlashPayloadBytes] = {};
    HID_EncodePrivate(*info, true, em);
    return writeBlock(device, FLASH_EMIR_EM_PRIVATE, em, length);
}

int HID_SetFlashDisplayInfo(HIDDevice* device, const BOARDINFO* info) {
    return writeEncoded(device, info, FLASH_DISPLAY, HID_EncodeDisplay);
}

int HID_SetFlashPentrayInfo(HIDDevice* device, const BOARDINFO* info) {
    return writeEncoded(device, info, FLASH_PENTRAY, HID_EncodePenTray);
}

int HID_SetFlashIncrInfo(HIDDevice* device, const BOARDINFO* info) {
    // Missing arguments answer -1 here, while a bad gain or a failed write answers 1.
    if (!device || !info)
        return -1;
    for (int g : {info->nLeftGain, info->nTopGain, info->nRightGain, info->nBottomGain})
        if (g < 0 || g > 7) {
            // Nothing is written: the caller must not take the gains as stored.
            KP_DEVLOG(3, "invalid increment value");
            return 1;
        }
    uint8_t p[kFlashPayloadBytes] = {};
    HID_EncodeIncrements(*info, p);
    if (writeBlock(device, FLASH_INCREMENT, p, 64) != 0) {
        KP_DEVLOG(3, "write increment failed");
        return 1;
    }
    return 0;
}

int HID_SetFlashPosRateInfo(HIDDevice* device, const BOARDINFO* info, const float rates[8]) {
    if (!device || !info || !rates)
        return 1;
    for (int i = 0; i < 8; ++i)
        KP_DEVLOG(6, "get param[%d] is [%f]", i, double(rates[i]));
    // An EMIR board gets its eight rates in two reports of four, other boards in one. Byte 0 holds
    // the report's index and the floats follow from byte 1, so on an EMIR board report 1 carries
    // rates[4] to rates[7].
    const int reports = info->nBoardType == BOARD_EMIR ? 2 : 1;
    const int perReport = 8 / reports;
    for (int r = 0; r < reports; ++r) {
        uint8_t p[kFlashPayloadBytes] = {};
        p[0] = uint8_t(r);
        for (int i = 0; i < perReport; ++i)
            putFloat(p + 1 + 4 * i, rates[r * perReport + i]);
        if (writeBlock(device, FLASH_POSRATE, p, 64) != 0)
            return 1;
        // The pause follows the last report as well, so a successful call asks for 250 ms of
        // waiting, or 500 ms on an EMIR board.
        deviceClock().sleepMs(250);
    }
    return 0;
}

int HID_SetFlashSpecialHotkeyInfo(HIDDevice* device, const BOARDINFO* info, int reportLength) {
    if (!device || !info)
        return 1;
    struct Area {
        int x0, y0, x1, y1;
        const uint8_t* codes;
    };
    const Area areas[3] = {{info->nHotLX0, info->nHotLY0, info->nHotLX1, info->nHotLY1, info->acLeftKey},
                           {info->nHotRX0, info->nHotRY0, info->nHotRX1, info->nHotRY1, info->acRightKey},
                           {info->nHotBX0, info->nHotBY0, info->nHotBX1, info->nHotBY1, info->acBottomKey}};
    // Only the X values decide: an area whose two X values are 0 counts as absent, whatever its Y
    // values are.
    auto present = [](const Area& a) { return a.x0 != 0 || a.x1 != 0; };
    // Counted before the first write, because each record carries the total.
    const int count = int(std::count_if(std::begin(areas), std::end(areas), present));
    int ordinal = 0;
    for (int i = 0; i < 3; ++i) {
        const Area& a = areas[i];
        if (!present(a))
            continue;
        uint8_t p[kFlashPayloadBytes] = {};
        // The ordinal numbers the areas present, not their places in the table. Without a left
        // area, the right one is sent as 0 and the bottom one as 1, both with a count of 2; the
        // log still names the place.
        HID_EncodeHotkey(ordinal, a.x0, a.y0, a.x1, a.y1, a.codes, count, p);
        if (writeBlock(device, FLASH_HOTKEY, p, reportLength) != 0) {
            KP_DEVLOG(3, "set key[%d] info failed.", i + 1);
            return 1;
        }
        KP_DEVLOG(6, "set key[%d] info [%s] OK.", i + 1, FormatHexBytes(p, 13).c_str());
        ++ordinal;
    }
    KP_DEVLOG(6, "set key info OK");
    return 0;
}

// Writes the used entries, those with a nonzero nSeqNo, and numbers them afresh from 0: with
// entries 0 and 5 in use, the records get ordinals 0 and 1. A failed write ends the call, and the
// records sent before it stay in the flash.
int HID_SetFlashHotkeyInfo(HIDDevice* device, const KEYINFO* keys, const BOARDINFO* info) {
    if (!device || !keys || !info)
        return 1;
    const int length = HID_GetReportLen(info->nBoardType);
    uint8_t p[kFlashPayloadBytes] = {};
    int written = 0;
    for (int i = 0; i < kKeyEntries; ++i) {
        // Reaching 30 records is an error here and after the loop, so 29 is the highest number
        // that answers success. The 30 records have been sent by then.
        if (written >= 30) {
            KP_DEVLOG(3, "get key info error.");
            return 1;
        }
        // A key count of zero means there is nothing to store, which is a success for boards other
        // than BOARD_IRMULT.
        if (keys->nKeyNum == 0) {
            if (info->nBoardType != BOARD_IRMULT)
                break;
            if (keys->nSeqNo[i] != 0)
                continue;
            // An IR multi-touch board without keys gets one empty record.
            if (writeBlock(device, FLASH_HOTKEY, p, length) != 0)
                KP_DEVLOG(3, "set key info[%d][%d] failed.", i, written);
            else
                KP_DEVLOG(3, "set key info[%d][%d][%s] OK.", i, written, FormatHexBytes(p, 13).c_str());
            break;
        }
        if (keys->nSeqNo[i] == 0)
            continue;
        const uint8_t codes[3] = {keys->K0[i], keys->K1[i], keys->K3[i]};
        // The buffer is reused without clearing; that works because the encoder sets all 13 bytes
        // each time.
        HID_EncodeHotkey(written, keys->X0[i], keys->Y0[i], keys->X1[i], keys->Y1[i], codes, keys->nKeyNum, p);
        KP_DEVLOG(7, "X0[%d],Y0[%d],X1[%d],Y1[%d],K0[%d],K1[%d],K3[%d],keynum[%d]", keys->X0[i], keys->Y0[i],
                  keys->X1[i], keys->Y1[i], codes[0], codes[1], codes[2], keys->nKeyNum);
        if (writeBlock(device, FLASH_HOTKEY, p, length) != 0) {
            KP_DEVLOG(3, "set key info[%d][%d] failed.", i, written);
            return 1;
        }
        KP_DEVLOG(3, "set key info[%d][%d][%s] OK.", i, written, FormatHexBytes(p, 13).c_str());
        ++written;
    }
    if (written < 30) {
        KP_DEVLOG(6, "set key info OK.");
        return 0;
    }
    KP_DEVLOG(3, "get key info error.");
    return 1;
}

int HID_SetFlashCalibrateInfo(HIDDevice* device, int flashUsedTimes, const int32_t* values, int reportLength) {
    if (!device || !values || flashUsedTimes < 0)
        return 1;
    // All three groups are encoded before the first is written, so a value that does not fit in
    // the last group still leaves the flash as it was. A write that fails later does not undo the
    // groups already sent.
    uint8_t groups[3][kFlashPayloadBytes] = {};
    for (int g = 0; g < 3; ++g)
        if (!HID_EncodeCalibrateGroup(g, flashUsedTimes, values, groups[g])) {
            // Values outside the two flash bytes would come back as other values.
            KP_DEVLOG(3, "calibrate values of group %d do not fit the flash (count %d)", g + 1, flashUsedTimes);
            return 1;
        }
    static const char* const kOk[3] = {"write first group info success", "write seconds group info success",
                                       "write third group info success"};
    static const uint8_t kBlock[3] = {FLASH_CALIBRATE1, FLASH_CALIBRATE2, FLASH_CALIBRATE3};
    for (int g = 0; g < 3; ++g) {
        if (writeBlock(device, kBlock[g], groups[g], reportLength) != 0) {
            KP_DEVLOG(3, "%s", g == 0 ? "write first group info failed" : "write second group info failed");
            return 1;
        }
        KP_DEVLOG(6, "%s", kOk[g]);
    }
    KP_DEVLOG(6, "write calibrate info OK");
    return 0;
}

int HID_SetCommonFlashInfo(HIDDevice* device, const BOARDINFO* info) {
    if (!device || !info) {
        KP_DEVLOG(3, "get input parameters invalid");
        return ERR_HID_OPEN;
    }
    // Has to succeed before any block is written; no step runs after a failure here.
    if (HID_InitFlashState(device, HID_GetReportLen(info->nBoardType)) != 0) {
        KP_DEVLOG(3, "flash init failed.");
        return ERR_HID_INIT;
    }
    KP_DEVLOG(5, "hid device init OK.");
    // Ties each writer to the code answered when it fails, so the caller can tell which block was
    // not stored. The array order is the order of writing.
    struct Step {
        int (*write)(HIDDevice*, const BOARDINFO*);
        int code;
        const char* failed;
        const char* ok;
        int okLevel;
    };
    const Step steps[] = {
        {HID_SetFlashSubTypeInfo, ERR_HID_SUBTYPE, "set subtype info failed", "set subtype info OK.", 5},
        {HID_SetFlashSnInfo, ERR_HID_SN, "set sn info failed", "set sn info OK.", 5},
        {HID_SetFlashDefaultInfo, ERR_HID_DEFAULT, "set default info failed", "set default info OK.", 5},
        {HID_SetFlashPrivateInfo, ERR_HID_PRIVATE, "set private info failed", "set private info OK.", 6},
        {HID_SetFlashDisplayInfo, ERR_HID_DISPLAY, "set display info failed", "set display info OK.", 5},
        {HID_SetFlashPentrayInfo, ERR_HID_PENTRAY, "set pentray info failed.", "set pentray info OK.", 5},
    };
    for (const Step& s : steps) {
        // BOARD_IR gets no serial number block; the step is passed over and the following ones
        // still run.
        if (s.code == ERR_HID_SN && info->nBoardType == BOARD_IR)
            continue;
        // Leaving the loop is enough because the pen tray is the last step. A step added behind it
        // would be left out for these two board types as well.
        if (s.code == ERR_HID_PENTRAY && (info->nBoardType == BOARD_EM || info->nBoardType == BOARD_EM2))
            break;
        // The first failure ends the series. Blocks written by earlier steps keep their new
        // content.
        if (s.write(device, info) != 0) {
            KP_DEVLOG(3, "%s", s.failed);
            return s.code;
        }
        KP_DEVLOG(s.okLevel, "%s", s.ok);
    }
    return OK_HID_FLASH;
}

// --- reads -----------------------------------------------------------------------------

namespace {

// Reports read for one hotkey record before the read gives up.
constexpr int kHotkeyAnswerReads = 4;

} // namespace

int HID_GetFlashHotkeyInfo(HIDDevice* device, KEYINFO* keys, int reportLength) {
    // The request and answer buffers hold 64 bytes, so a longer report would run past them.
    if (!device || !keys || reportLength <= 0 || reportLength > 64)
        return 1;
    const uint8_t request[64] = {2, 0xF2, FLASH_HOTKEY, 0, 0};
    if (device->WriteHID(request, reportLength) <= 0) {
        KP_DEVLOG(3, "write(%s) failed.", FormatHexBytes(request, 5).c_str());
        return 1;
    }
    KP_DEVLOG(6, "write [%d](%s) OK.", reportLength, FormatHexBytes(request, 5).c_str());
    deviceClock().sleepMs(60);
    // Reports of another kind (pen data, a late answer) may come before the
    // record: they are passed over, a few at most.
    for (int reads = 0; reads < kHotkeyAnswerReads; ++reads) {
        uint8_t answer[64] = {};
        // A failed or empty read ends the call at once; only reports that arrive but do not match
        // use up the allowed reads.
        if (device->ReadHID(answer, reportLength) <= 0) {
            KP_DEVLOG(3, "read data failed.");
            return 1;
        }
        // The record is recognised by the request's first byte, 0xF3 in place of 0xF2, the same
        // block number and a zero in byte 3.
        if (answer[0] == request[0] && answer[1] == 0xF3 && answer[2] == FLASH_HOTKEY && answer[3] == 0) {
            KP_DEVLOG(6, "read data [%d](%s) OK.", reportLength, FormatHexBytes(answer, reportLength).c_str());
            HID_DecodeHotkeyAnswer(answer, *keys);
            return 0;
        }
        KP_DEVLOG(6, "not the hotkey record, ignored [%d](%s)", reportLength, FormatHexBytes(answer, reportLength).c_str());
    }
    KP_DEVLOG(3, "read data failed.");
    return 1;
}

// Reads the blocks in a fixed order and decodes each as soon as it arrives. When a later read
// fails, the answer is 1 but the records already hold the blocks before it, so they are a mix of
// old and new values.
int HID_GetFlashInfo(HIDDevice* device, BOARDINFO* info, KEYINFO* keys) {
    if (!device || !info || !keys)
        return 1;
    const int type = info->nBoardType;
    const int length = HID_GetReportLen(type);
    uint8_t d[64] = {};
    auto read = [&](uint8_t block, const char* failed) {
        // One buffer serves all the blocks; clearing it keeps bytes of the previous block from
        // being decoded as part of a shorter one.
        std::memset(d, 0, sizeof d);
        if (HID_FlashRead(device, block, d, length) != 0) {
            KP_DEVLOG(3, "%s", failed);
            return false;
        }
        return true;
    };
    if (!read(FLASH_SUBTYPE, "read subtype failed."))
        return 1;
    HID_DecodeSubType(d, *info);
    KP_DEVLOG(6, "read subtype(%s), bom(%s) OK.", text(info->acSubType, 20).c_str(), text(info->acBomNo, 16).c_str());
    if (!read(FLASH_SN, "read sn failed."))
        return 1;
    HID_DecodeSn(d, *info);
    KP_DEVLOG(6, "read sn(%s) OK.", text(info->acSN, 30).c_str());
    if (!read(FLASH_DEFAULT, "read default parameters failed."))
        return 1;
    HID_DecodeDefault(d, *info);
    KP_DEVLOG(6, "read default parameters OK.");
    if (type == BOARD_EMIR) {
        if (!read(FLASH_EMIR_EM_PRIVATE, "read emir em private parameters failed."))
            return 1;
        KP_DEVLOG(3, "read emir em private parameters success.");
    } else if (!read(FLASH_PRIVATE, "read private parameters failed.")) {
        return 1;
    }
    // Works for both branches above, since HID_DecodePrivate looks at the same board type to
    // decide which buffer the bytes go to.
    HID_DecodePrivate(d, *info);
    KP_DEVLOG(6, "read private parameters OK.");
    if (HID_GetFlashHotkeyInfo(device, keys, length) != 0) {
        KP_DEVLOG(3, "get hotkey info failed.");
        return 1;
    }
    KP_DEVLOG(6, "get hotkey info OK.");
    if (!read(FLASH_DISPLAY, "read display failed."))
        return 1;
    HID_DecodeDisplay(d, *info);
    KP_DEVLOG(6, "read display OK.");
    if (type != BOARD_EM) {
        std::memset(d, 0, sizeof d);
        if (HID_FlashRead(device, FLASH_PENTRAY, d, length) != 0) {
            KP_DEVLOG(6, "read pentray failed.");
            return 1;
        }
        HID_DecodePenTray(d, *info);
        KP_DEVLOG(6, "read pentray OK.");
    }
    // The rates go into the shared device configuration, not into the record: eight floats from
    // byte 0 to byte 31.
    if (type == BOARD_EMIR || type == BOARD_NEWEMIR) {
        if (!read(FLASH_POSRATE, "read emir pos rate failed."))
            return 1;
        for (int i = 0; i < 8; ++i) {
            kp::device::deviceConfig().posRate[i] = getFloat(d + 4 * i);
            KP_DEVLOG(6, "em2ir rate[%d] [%f]", i, double(kp::device::deviceConfig().posRate[i]));
        }
        KP_DEVLOG(6, "read emir pos rate OK.");
    }
    if (type == BOARD_IRMULT2) {
        if (!read(FLASH_INCREMENT, "read increment failed"))
            return 1;
        // The decoded gains end up in the global g_anIRMultIncr in the order left, top, right,
        // bottom; the gain fields of the record are not changed.
        int32_t gains[4];
        HID_DecodeIncrements(d, gains);
        for (int i = 0; i < 4; ++i)
            kp::device::g_anIRMultIncr[i] = gains[i];
        KP_DEVLOG(6, "read increment OK");
    }
    return 0;
}

int HID_SetConnCaliInfo(HIDDevice* device, CONNECTINFO* record, int32_t* values) {
    if (!device || !record || !values)
        return 1;
    const int length = HID_GetReportLen(record->boardType);
    static const uint8_t kBlock[3] = {FLASH_CALIBRATE1, FLASH_CALIBRATE2, FLASH_CALIBRATE3};
    static const char* const kOk[3] = {"read first group success", "read second group success",
                                       "read third group success"};
    // Values are collected here first, so the caller's array and the record's use count change
    // only once all three groups have been read.
    int32_t read[kFlashCalibrateValues] = {};
    int count = -1;
    for (int g = 0; g < 3; ++g) {
        uint8_t d[64] = {};
        const int r = HID_FlashRead(device, kBlock[g], d, length);
        // A result of 2 is logged as a board without calibration data, but the caller gets the
        // same 1 as for a failed read.
        if (r == 2) {
            KP_DEVLOG(3, "don't support calibrate info");
            return 1;
        }
        if (r != 0) {
            KP_DEVLOG(3, "read calibrate info failed.");
            return 1;
        }
        HID_DecodeCalibrateGroup(g, d, read, &count);
        KP_DEVLOG(6, "%s", kOk[g]);
    }
    // The starting -1 is gone by now, as group 0 is read first and sets the count to 0 to 255.
    record->FlashUsedTimes = count;
    std::memcpy(values, read, sizeof read);
    KP_DEVLOG(6, "read calibate info OK");
    return 0;
}

int HID_GetFlashTubDevGainInfo(HIDDevice* device, float* senderGain, float* receiverGain) {
    if (!device)
        return -1;
    uint8_t d[64] = {};
    if (HID_FlashRead(device, FLASH_TUBE_GAIN, d, 64) != 0) {
        KP_DEVLOG(3, "write gain failed");
        return 1;
    }
    // Four 0xFF bytes at the start mean no gains were stored, and both are then answered as 1.0.
    // The receiver's own bytes, 4 to 7, are not tested separately.
    const bool blank = d[0] == 0xFF && d[1] == 0xFF && d[2] == 0xFF && d[3] == 0xFF;
    // Either pointer may be null when the caller wants just one of the gains.
    if (senderGain)
        *senderGain = blank ? 1.0f : getFloat(d);
    if (receiverGain)
        *receiverGain = blank ? 1.0f : getFloat(d + 4);
    return 0;
}
