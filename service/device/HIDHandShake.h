// The two handshakes every HID board answers: the HID handshake (4, 1, 0)
// and the board identification (2, 1, 0) that fills a connection record, and
// the X/Y count query of IR boards.
#pragma once

#include "service/device/DeviceTypes.h"

class HIDDevice;

// 0 with the answer's value byte (the board type) in value, 1 on failure.
int HID_HandShake(HIDDevice* device, int* value, int reportLength);
// Identifies the board: firmware, date, bulk byte, board type (also into
// type), subtype; 0, or 1 on failure.
int HID_WB_HandShake(HIDDevice* device, CONNECTINFO* record, int* type, int reportLength);
// X and Y counts of an IR board; 0, or 1 on failure.
int HID_GetIRXYCount(HIDDevice* device, int boardType, int* xCount, int* yCount);
// The counts of the last successful query (0 before one).
void HID_LastIRXYCount(int* xCount, int* yCount);
