// Complete procedures that write or read a HID board's flash information,
// each opening its own device by path and closing it again, and the
// calibration write-back with its budget of 80 flash writes.
#pragma once

#include "service/device/HIDBoardInfo.h"

#include <cstdint>
#include <string>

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

// Detects the board at an index of the HID path list: 0 found (its type in
// type), 1 not opened, 2 HID handshake failed, 3 identification failed.
int HID_DeviceDetect(int index, int* type);
// Selects the board of the board-information page; 0 with the selection
// set, 1 failure.
int DetectHidDevice_Start(int* type);
// Reads all information of the selected board into the page's records.
int ReadHidFlashInfo_Start(BOARDINFO* info, KEYINFO* keys);
// The path of a composite board's EM interface (key 1), empty when unknown.
std::string HID_EMIRPath(int key);
void HID_ClearEMIRPaths();
// Stores a composite board's interface path: key 0 IR, key 1 EM.
void HID_SetEMIRPath(int key, const std::string& path);
// Builds a connection record from a board's handshakes and flash; 0 filled,
// 1 failure, -1 missing argument.
int HID_GetBasicConnInfo(const char* path, CONNECTINFO* record);

// Asks the slot's reader to write the saved calibration to the flash when the
// budget allows; 0, -1 for a slot outside 0-7.
int SaveHIDCalibrateInfoToFlash_Start(int slot);
// Writes the calibration values (34) with the flash-use count; 0 written or
// budget spent, 1 failure, -1 invalid argument.
int HID_WriteBackCal(HIDDevice* device, int slot, int flashUsedTimes, int unused, const int32_t* values);
// The reader thread's side of the write-back: when its board's record asks for
// it, writes the slot's calibration with the reader's own device and clears
// the request. The board is left in `readerWorkMode` (-1 leaves the mode the
// write restores). True when a request was pending.
bool HID_ServeCalWriteBack(HIDDevice* device, CONNECTINFO* record, int readerWorkMode);
// True while the record asks its reader for a write-back.
bool HID_CalWriteBackPending(const CONNECTINFO* record);
