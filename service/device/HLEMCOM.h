// The HL boards: a second EM board family on serial ports, with 32-byte
// commands (a text or a letter padded with zero bytes), six-byte pen records
// (0xF1 or 0xF2, state, X and Y in 7-bit pairs) and the five-byte heartbeat
// "Wa&l$". The reader uses the HL reading style of COMDevice and sends the
// board an active heartbeat every 1.5 s.
#pragma once

#include "service/device/DeviceTypes.h"

#include <cstdint>

class COMDevice;

// 0 registered (or refused by the pool), 1 failure.
int HLEMCOM_Scan(int port, const char* name, int base, int baud);
// Commands: 0 success, 1 failure; answers of two bytes.
int HLEMCOM_HandShake(COMDevice* port, CONNECTINFO* record);
int HLEMCOM_GetVer(COMDevice* port, uint8_t answer[2]);
int HLEMCOM_GetPenType(COMDevice* port, uint8_t answer[2]);
int HLEMCOM_SendActiveHB(COMDevice* port);
// One six-byte record: the pen type sent (1, 3 or 4), 10 for a heartbeat, 0
// otherwise.
int HLEMCOM_PressXYPos(int comNo, const uint8_t* record, const FREQINFO* windows);
// The fixed hotkey layout of HL boards; 0, or 1 for missing arguments.
int HLEMCOM_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hotkeys);
// The reader thread, run on the pool's own record of the board.
int HLEMCOM_ThreadFn(CONNECTINFO* record);
