// Infrared (IR) boards that are no HID devices: boards on a serial port,
// reached directly (57600 baud) or through the wireless receiver (115200
// baud, every command in the receiver's frame 7E N node 7B ... CE), and boards
// on USB reached with 8-byte interrupt transfers (USBDevice.h). Both share the
// handshake (stop, get version, detect, start), the two IR rates, the packet
// parsers and the serial number.
//
// 8-byte packet: FF, status S, X tube low bits, X shading a and b, Y tube
// low bits, Y shading c and d; tube indices Xi = ((S >> 2) & 3) * 128 + byte 2,
// Yi = (S & 3) * 128 + byte 5. 16-byte packet: FF, status, two weighted X
// and Y positions, a check byte (sum of bytes 1 to 13, minus 1).
#pragma once

#include "service/device/DeviceTypes.h"

#include <atomic>
#include <cstdint>

class COMDevice;
class USBDevice;

// Parser results.
enum IRPenStatus : int {
    IR_BAD = -1,
    IR_NOTHING = 0,
    IR_DOWN = 1,
    IR_RELEASE = 2,
    IR_RELEASE_USB = 3,
    IR_TRAY = 5,
    IR_OTHER = 6,
    IR_ROVER = 8,
    IR_OTHER_USB = 10,
};

// The X and Y resolution of the last detect answer (rover positions).
extern std::atomic<int> g_nIRXResolution;
extern std::atomic<int> g_nIRYResolution;
// The rate requests of the dialogs, g_nIRRespRateReq and g_nIREquableRateReq,
// are the request words of HIDRequests.h: both readers send and clear them.

// True for the subtypes whose serial boards send 16-byte packets.
bool IR_Is16ByteSubType(int subType);

// 0 when every byte went out (25 ms before the first and after each), 1 else.
int IRCOM_SendCmd(COMDevice* port, const uint8_t* bytes, int count);
int IRCOM_Stop(COMDevice* port, int answerLength, int connectType, int node);
int IRCOM_GetVer(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node);
int IRCOM_Detect(COMDevice* port, int answerLength, int connectType, int node);
int IRCOM_Start(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node);
// which 1: response rate (0 to 254), 0: equable rate (0 to 100); 0 or 1.
int IRCOM_SetParamRate(COMDevice* port, int which, int rate);
int IRCOM_HandShake(COMDevice* port, CONNECTINFO* record, int answerLength, int connectType, int node);

// Applies a version answer (from its byte 0) to the record; false when it
// is none.
bool IR_ApplyVersionAnswer(const uint8_t* answer, int length, CONNECTINFO* record);

// Parsers; X and Y in tube units. length is the bytes the packet holds.
int IRCOM_PressXYPos8(const uint8_t* packet, int length, double* x, double* y, int* tray, int* rover);
int IRCOM_PressXYPos16(const uint8_t* packet, int length, double* x, double* y, int* tray, int* rover);
int IRUSB_PressXYPos8_2202(const uint8_t* packet, int length, double* x, double* y, int* tray, int* rover);
int IRUSB_PressXYPos8(const uint8_t* packet, int length, double* x, double* y, int* tray, int* rover);
// Forgets the remembered pen-tray bytes of the 8-byte parsers.
void IR_ResetParserState();

// Hotkey defaults from ir_usb.dat (then the configured override).
void IR_SetHotkeyInfo(const CONNECTINFO* record, HOTKEYINFO* hotkeys);
void IR_SetSnInfo(CONNECTINFO* record, const HOTKEYINFO* hotkeys);

int IRCOM_Scan(int port, const char* name, int connectType, int base, int node);
int IRCOM_ThreadFn(CONNECTINFO* record);

int IRUSB_SetParamRate(USBDevice* device, int which, int rate);
int IRUSB_HandShake(USBDevice* device, CONNECTINFO* record);
int IRUSB_Scan(int index);
int IRUSB_ThreadFn(CONNECTINFO* record);
