// Reader threads of the HID board families: IR HID boards (single and dual
// pen reports, the pen-status switch and the two-owner heartbeat), EM HID
// boards (EM frames inside HID reports), the one-interface composite EM+IR
// board and the two-interface composite board served by a main thread and one
// thread per interface.
#pragma once

#include "service/device/DeviceTypes.h"

#include <cstdint>

class HIDDevice;

// Results of IRHID_PressXYPos besides the pen types 1, 3 and 8.
constexpr int kIRHostHeartbeat = 10;  // the board acknowledges: the host drives the heartbeat
constexpr int kIRBoardHeartbeat = 11; // the board drives the heartbeat and asks for an answer

// Parses one IR HID report: 1 pen down, 3 pen up, 8 rover or tray, 10/11
// heartbeats, 0 nothing, -1 a short report or missing argument.
int IRHID_PressXYPos(int comNo, const uint8_t* report, int length, int* x, int* y, uint8_t* rover);
// The process-wide pen bookkeeping of IR HID boards (main pen 0-2, dual flag
// 1 single, 2 dual, rover "0" or 0); reset as at start.
void IRHID_ResetPenState();
int IRHID_MainPen();
int IRHID_DualFlag();

int IRHID_SwitchPenStatus(HIDDevice* device, int status, int reportLength);
int IRHID_SendActiveHB(HIDDevice* device, const char* path, int reportLength);
int IRHID_SendReplyHB(HIDDevice* device, int value, int reportLength);
// Writes the EM heartbeat answer 80 04 00 7A 52 CE padded to the length.
void EMHID_SendReplyHB(HIDDevice* device, int comNo, int reportLength);

int IRHID_ThreadFn(CONNECTINFO* record);
int EMHID_ThreadFn(CONNECTINFO* record);
int EMIRHID_ThreadFn(CONNECTINFO* record);
int NEWEMIRHID_ThreadFn(CONNECTINFO* record);
int NEWEMIR_IRThreadFn(CONNECTINFO record);
int NEWEMIR_EMThreadFn(CONNECTINFO record);
