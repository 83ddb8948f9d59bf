// Complete procedures that write or read a HID board's flash information,
// each opening its own device by path and closing it again, and the
// calibration write-back with its budget of 80 flash writes.
#pragma once

#include "service/device/HIDBoardInfo.h"

#include <cstdint>

class HIDDevice;

constexpr int kFlashWriteBudget = 80;

// Full write of the board-information page; a result code.
int HID_SetFlashInfo(const BOARDINFO* info);
int WriteFlashInfo_Start(const BOARDINFO* info);
// One write cycle with the common blocks, hotkeys, position rates and increments.
int HID_SetEasyFlashInfo(const BOARDINFO* info, const KEYINFO* keys);
// Serial number only (IR boards).
int HID_SetIROnlySnFlashInfo(const BOARDINFO* info);
int WriteEasyFlashInfo_Start(const BOARDINFO* info, const KEYINFO* keys);
// Hotkeys after the page's hotkey calibration, to the selected board.
int WriteHotkeyToHidFlash_Start(const KEYINFO* keys, const BOARDINFO* info);
// Index of the selected board in the HID path list (-1 none).
int HID_SelectedIndex();
void HID_SetSelectedIndex(int index);

// Asks the slot's reader to write the saved calibration to the flash when the
// budget allows; 0, -1 for a slot outside 0-7.
int SaveHIDCalibrateInfoToFlash_Start(int slot);
// Writes the calibration values (34) with the flash-use count; 0 written or
// budget spent, 1 failure, -1 invalid argument.
int HID_WriteBackCal(HIDDevice* device, int slot, int flashUsedTimes, int unused, const int32_t* values);
