// Board information kept in a HID board's flash: the board-information
// record the board-information page edits, the key table of hotkeys and the
// calibration values of a connection slot; one encoder and decoder per block
// and the operations that write and read the blocks over the flash
// transactions.
#pragma once

#include "service/device/DeviceTypes.h"

#include <cstdint>

class HIDDevice;

struct BOARDINFO {
    char acSubType[20];
    int32_t nBoardType;
    char acSN[30];
    char acBomNo[16];
    int32_t nExpressKey;
    int32_t nLeftHotkeyNum, nRightHotkeyNum, nBottomHotkeyNum;
    int32_t nHotkeyWidth, nHotkeyHeight, nHotkeyInterval;
    int32_t nHardKeyNum;
    int32_t nKeyType;
    int32_t nScrX0, nScrY0, nScrX1, nScrY1;
    int32_t nHotLX0, nHotLY0, nHotLX1, nHotLY1;
    int32_t nHotRX0, nHotRY0, nHotRX1, nHotRY1;
    int32_t nHotBX0, nHotBY0, nHotBX1, nHotBY1;
    int32_t nParmNum;
    uint8_t acPrivateParam[32];
    int32_t nLeftGain, nTopGain, nRightGain, nBottomGain;
    int32_t nParmNum2;
    uint8_t acEmPrivateParam[32];
    int32_t nSpecialKey;
    uint8_t acLeftKey[3], acRightKey[3], acBottomKey[3];
    // Pens the board's pen tray holds (0: the board has no tray).
    int32_t nPenTrayNum;
};

constexpr int kKeyEntries = 150;

struct KEYINFO {
    int32_t nExpressKey;
    int32_t nKeyNum;
    int32_t reserved[3];
    int32_t nSeqNo[kKeyEntries];
    int32_t X0[kKeyEntries], X1[kKeyEntries], Y0[kKeyEntries], Y1[kKeyEntries];
    uint8_t K0[kKeyEntries], K1[kKeyEntries], K3[kKeyEntries];
};

constexpr int kFlashCalibrateValues = 34;

// Result codes of the information writes.
enum HidFlashResult {
    OK_HID_FLASH = 0,
    ERR_HID_OPEN = 1,
    ERR_HID_INIT = 20,
    ERR_HID_SUBTYPE = 21,
    ERR_HID_SN = 22,
    ERR_HID_DEFAULT = 23,
    ERR_HID_PRIVATE = 24,
    ERR_HID_HOTKEY = 30,
    ERR_HID_DISPLAY = 31,
    ERR_HID_PENTRAY = 32,
    ERR_HID_END = 50,
    ERR_HID_BEGIN = 51,
};
// The code's name as the board-information page shows it ("" for unknown codes).
const char* HID_FlashResultName(int code);

// The board information record and key table of the board-information page.
extern BOARDINFO g_stBoardInfo;
extern KEYINFO g_stKeyInfo;

// --- block encoders (payload of 60 bytes) and decoders (59 data bytes) ---------

void HID_EncodeSubType(const BOARDINFO& info, uint8_t* payload);
void HID_DecodeSubType(const uint8_t* data, BOARDINFO& info);
void HID_EncodeSn(const BOARDINFO& info, uint8_t* payload);
void HID_DecodeSn(const uint8_t* data, BOARDINFO& info);
void HID_EncodeDefault(const BOARDINFO& info, uint8_t* payload);
void HID_DecodeDefault(const uint8_t* data, BOARDINFO& info);
// Private parameters (block 0x24/0x34, em false) or EM private parameters
// (0x35, em true); counts above the 32 parameter bytes send the 32 bytes.
void HID_EncodePrivate(const BOARDINFO& info, bool em, uint8_t* payload);
// Reads block 0x24 (0x35 for type 7) data into the record and sets the counts.
void HID_DecodePrivate(const uint8_t* data, BOARDINFO& info);
void HID_EncodeDisplay(const BOARDINFO& info, uint8_t* payload);
void HID_DecodeDisplay(const uint8_t* data, BOARDINFO& info);
// One hotkey record: ordinal, two corners (ordered), three key codes, count.
void HID_EncodeHotkey(int ordinal, int x0, int y0, int x1, int y1, const uint8_t codes[3], int count,
                      uint8_t* payload);
// Key entry 0 of the key table from a whole hotkey answer report.
void HID_DecodeHotkeyAnswer(const uint8_t* answer, KEYINFO& keys);
// Pen tray (block 0x32): byte 0 the number of pens; erased flash (0xFF) reads as no tray.
void HID_EncodePenTray(const BOARDINFO& info, uint8_t* payload);
void HID_DecodePenTray(const uint8_t* data, BOARDINFO& info);
void HID_EncodeIncrements(const BOARDINFO& info, uint8_t* payload);
void HID_DecodeIncrements(const uint8_t* data, int32_t gains[4]);
// Calibration group 0, 1 or 2; false when a value does not fit the two
// bytes of the flash (negative or above 65535) or the count is not 0..255.
bool HID_EncodeCalibrateGroup(int group, int flashUsedTimes, const int32_t* values, uint8_t* payload);
void HID_DecodeCalibrateGroup(int group, const uint8_t* data, int32_t* values, int* flashUsedTimes);

// --- block operations (0 success) ------------------------------------------------

int HID_SetFlashSubTypeInfo(HIDDevice* device, const BOARDINFO* info);
int HID_SetFlashSnInfo(HIDDevice* device, const BOARDINFO* info);
int HID_SetFlashDefaultInfo(HIDDevice* device, const BOARDINFO* info);
int HID_SetFlashPrivateInfo(HIDDevice* device, const BOARDINFO* info);
int HID_SetFlashDisplayInfo(HIDDevice* device, const BOARDINFO* info);
// Block 0x32 from the record's pen tray; 1 on failure or a missing argument.
int HID_SetFlashPentrayInfo(HIDDevice* device, const BOARDINFO* info);
// Block 0x44 from the four gains; 1 (nothing written) when a gain lies
// outside 0 to 7 or the write fails, -1 for a missing argument.
int HID_SetFlashIncrInfo(HIDDevice* device, const BOARDINFO* info);
int HID_SetFlashPosRateInfo(HIDDevice* device, const BOARDINFO* info, const float rates[8]);
int HID_SetFlashSpecialHotkeyInfo(HIDDevice* device, const BOARDINFO* info, int reportLength);
int HID_SetFlashHotkeyInfo(HIDDevice* device, const KEYINFO* keys, const BOARDINFO* info);
int HID_SetFlashCalibrateInfo(HIDDevice* device, int flashUsedTimes, const int32_t* values, int reportLength);
// Marker and basic blocks in order; 0, 1, 20-24, 31 or 32.
int HID_SetCommonFlashInfo(HIDDevice* device, const BOARDINFO* info);
// Every block of the board type; 1 at the first failure.
int HID_GetFlashInfo(HIDDevice* device, BOARDINFO* info, KEYINFO* keys);
// Reads the hotkey record (block 0x30) into key entry 0; reports without its
// header are passed over, and 1 (the table unchanged) when none comes.
int HID_GetFlashHotkeyInfo(HIDDevice* device, KEYINFO* keys, int reportLength);
// Calibration groups into values (34) and the record's FlashUsedTimes.
int HID_SetConnCaliInfo(HIDDevice* device, CONNECTINFO* record, int32_t* values);
int HID_GetFlashTubDevGainInfo(HIDDevice* device, float* senderGain, float* receiverGain);
