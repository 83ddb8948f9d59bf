// Electromagnetic (EM) boards on serial ports: the framed EM protocol (frame,
// handshake, heartbeat answer and the frame decoder that turns board frames
// into pen events), the Zelk family with its own handshake and pen records,
// the description tables that complete a board's records after its handshake,
// and the scans and reader threads of both families.
//
// EM frame: 0x7E, length L (bytes after this one, end byte included), byte 2
// (echoed by the heartbeat answer), direction (0x7A host to board, 0xFA board
// to host), command, payload, 0xCE. 16-bit values are little-endian.
#pragma once

#include "service/device/DeviceTypes.h"

#include <cstdint>

class COMDevice;

// Results of EMCOM_PressXYPos besides the pen types.
constexpr int kEMHeartbeat = 10;
constexpr int kEMCompactPosition = 6;

// Handshake: firmware version, board type and subtype into the record; 0 or 1.
int EMCOM_HandShake(COMDevice* port, CONNECTINFO* record);
int EMCOM_GetHardwareInfo(COMDevice* port, CONNECTINFO* record);
int EMCOM_GetSubTypeOld(COMDevice* port, CONNECTINFO* record, int random);
int EMCOM_GetSubTypeNew(COMDevice* port, CONNECTINFO* record, int random);
// The calibration and capability values of an EM board after its handshake.
void EMCOM_SetRecordDefaults(CONNECTINFO* record, int connectType);
// Writes the heartbeat answer 7E 04 q 7A 52 CE.
void EMCOM_SendReplyHB(COMDevice* port, int comNo, uint8_t q);

// Decodes one board frame of `length` bytes into pen, pen-tray and button
// events: the pen type decided, 6 for a compact position, 10 for a heartbeat,
// 0 when nothing was decided and -1 when the brush guard dropped the frame.
int EMCOM_PressXYPos(int comNo, const uint8_t* frame, int length, const FREQINFO* windows, int boardType);
// Direction of the vector from pen 1 to pen 2 in whole degrees.
int EMCOM_GetPenAngle(int dx, int dy);
// Clears the decoder state (brush state, angle, midpoint, time and the
// previous pen statuses) of every connection, as at start, or of one
// connection number (a reader starting on it).
void EMCOM_ResetDecoderState();
void EMCOM_ResetDecoderState(int comNo);

// Zelk boards: 0 success, 1 failure, -1 missing argument.
int EMCOM_ZelkHandShake(COMDevice* port, CONNECTINFO* record);
// Decodes one five-byte Zelk record (already XORed with the Zelk random byte):
// the pen type (0, 1, 3, 4 or 5) or -1.
int EMCOM_ZelkPressXYPos(int comNo, const uint8_t* record);
// The random byte of the last Zelk handshake, which every Zelk reader uses.
uint8_t EMCOM_ZelkRandom();

// Description tables: hotkey layout, frequency windows and base, serial number.
int EMCOM_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hotkeys);
int EMCOM_SetFREQInfo(CONNECTINFO* record, FREQINFO* windows);
void EMCOM_SetSnInfo(CONNECTINFO* record);

// Scans: open the port, handshake, close, fill the records, register the
// board and start its reader thread. EMCOM_Scan: 0 registered (or refused by
// the pool), 1 failure. EMCOM_ZelkScan: 0, 1, or -1 for invalid arguments.
int EMCOM_Scan(int port, const char* name, int connectType, int base);
int EMCOM_ZelkScan(int port, const char* name, int base);
// Reader threads, run on the pool's own record of the board.
int EMCOM_ThreadFn(CONNECTINFO* record);
int EMCOM_ZelkThreadFn(CONNECTINFO* record);
