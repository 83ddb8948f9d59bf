// Flash access of HID boards: one block read or written per transaction over
// the board's HID interface, the state block with its marker, the commands
// that open and close a write cycle, and the work-mode command that frames
// every write cycle.
//
// Reports (64-byte buffer; a 32-byte board carries the first 32 bytes):
//   write request  2 F0 id 0 payload[60]     acknowledgement  2 F1 id 0 status
//   read request   2 F2 id 0 0               read answer      2 F3 id 0 x data[59]
// A board of the old protocol answers with FF in byte 1.
#pragma once

#include <cstdint>

class HIDDevice;

// Block identifiers.
enum HidFlashBlock : uint8_t {
    FLASH_STATE = 0x20,
    FLASH_SUBTYPE = 0x21,
    FLASH_SN = 0x22,
    FLASH_DEFAULT = 0x23,
    FLASH_PRIVATE = 0x24,
    FLASH_HOTKEY = 0x30,
    FLASH_DISPLAY = 0x31,
    FLASH_PENTRAY = 0x32,
    FLASH_POSRATE = 0x33,
    FLASH_EMIR_PRIVATE = 0x34,
    FLASH_EMIR_EM_PRIVATE = 0x35,
    FLASH_CALIBRATE1 = 0x40,
    FLASH_CALIBRATE2 = 0x41,
    FLASH_CALIBRATE3 = 0x42,
    FLASH_INCREMENT = 0x44,
    FLASH_TUBE_GAIN = 0x80,
    FLASH_END_WRITE = 0x50,   // 'P'
    FLASH_BEGIN_WRITE = 0x51, // 'Q'
};

constexpr int kFlashPayloadBytes = 60;
constexpr int kFlashDataBytes = 59;

// Flash states of a board.
enum HidFlashState {
    FLASH_STATE_FAILED = 1,
    FLASH_STATE_OLD_PROTOCOL = 2,
    FLASH_STATE_BLANK = 4,  // new protocol, no information yet
    FLASH_STATE_MARKED = 5, // new protocol with information
};

// Report length of a board type: 64 for types 3, 7, 8, 10, 11, 12, 13, else 32.
int HID_GetReportLen(int boardType);
// 0 accepted, 1 failed or invalid argument. The first answer must be the
// acknowledgement; else a second answer is read, which counts as accepted
// unless it is missing or the board's refusal of the block.
int HID_FlashWrite(HIDDevice* device, uint8_t block, const uint8_t* payload, int reportLength);
// 0 data copied (59 bytes into out, which holds at least 60), 2 old protocol,
// 1 failed or invalid argument. A failed read leaves out unchanged.
int HID_FlashRead(HIDDevice* device, uint8_t block, uint8_t* out, int reportLength);
// 5 marker present, 4 marker absent, 2 old protocol, 1 failed.
int HID_GetFlashState(HIDDevice* device, int boardType, int reportLength);
// Writes the marker; 0, or 1 (the device is closed then) or invalid argument.
int HID_InitFlashState(HIDDevice* device, int reportLength);
// 'Q' begins and 'P' ends a write cycle; 0 done, 1 failed or invalid.
int HID_FlashControl(HIDDevice* device, uint8_t command, int reportLength);
// Switches the board to a work mode (0 EM, 1 configuration, 2 no-driver,
// 3 IR, 6 composite double, 10 line test, 170 bulk); 0, or 1 on failure.
int HID_WB_SetWorkMode(HIDDevice* device, const char* path, int mode);
