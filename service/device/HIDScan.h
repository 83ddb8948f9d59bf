// Discovery of the HID boards: the enumeration of the board interfaces (the
// six whiteboard interfaces recognised by path), the device table update with
// its use counts (a new interface enters the table on the second pass that
// lists it), the HID step of the scan thread, the connection of one HID
// device (handshakes, flash information, registration in the pool and the
// reader thread of its board type) and the connection of the board that the
// board-information page selected.
#pragma once

#include "service/device/DeviceTypes.h"

#include <string>
#include <vector>

// The whiteboard interfaces among the present HID interfaces: paths that
// contain (case-sensitively) one of the six interface marks, without
// duplicates, in ascending order.
std::vector<std::string> HID_FindBoardDevices();
// True when the path names one of the six whiteboard interfaces.
bool HID_IsBoardInterface(const std::string& path);

// Refreshes the HID path list and the HID device table; the number of paths.
int HID_ScanDevToList();
// How often a path was seen (1 at the first sighting, +1 per open); 0 never.
int HID_PathUseCount(const std::string& path);
// Forgets every use count (a fresh start).
void HID_ResetUseCounts();

// The HID step of the scan thread: 0 after the pass, -1 on a stop request or
// a full pool.
int HIDDEV_Scan();
// Connects the HID device of table entry `index`: 0 connected with its reader
// running (or refused by the pool), 1 on every failure.
int HID_Scan(int index);
// Connects the board the board-information page selected as connection 601;
// 1 when none is selected.
int ConnectHidDevice_Start();

// The reader thread of a board type (the bulk marker 170 chooses the bulk
// reader of the multi-touch boards); null when this build has no reader for
// the type.
using HidReaderFn = int (*)(CONNECTINFO*);
HidReaderFn HID_ReaderForBoard(int boardType, int bulkMarker);
// The reader's name for logs and tests ("IRHID_ThreadFn", ...).
const char* HID_ReaderName(int boardType, int bulkMarker);

// Defaults for boards whose flash holds no information.
void HID_SetDefaultFREQInfo(CONNECTINFO* record, FREQINFO* windows);
void HID_SetDefaultHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hotkeys);
void HID_SetDefaultHardwareInfo(CONNECTINFO* record);
void IRHID_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hotkeys);
void LXCCDHID_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hotkeys);
void IRHID_SetHardwareInfo(CONNECTINFO* record);

// --- the composite EM+IR board with two interfaces --------------------------

// 0 connect this interface, 1 close it and do not connect.
int HID_SetNewEMIRConnConfig(int boardType, const char* path);
// Composite flag of discovery: a two-interface composite board was seen.
int HID_CompositeFlag();
// Composite connection state: 0 none, else the sides that reached their work
// mode (1 also after one side was lost).
int HID_CompositeState();
// Missing-side mark: -1 both sides (or none), 0 only the IR side works, 1
// only the EM side works.
int HID_MissingSideMark();
// Clears the composite state (a fresh start).
void HID_ResetComposite();

namespace kp::device::composite {
// Process-wide state of the two-interface composite board, shared by
// discovery, its main thread and its two side threads.
void setState(int v);
void addState(int d);
void setRunState(int v);
int runState();
void setIRSide(int v);
int irSide();
void setEMSide(int v);
int emSide();
void setMissingSide(int v);
void setFlag(int v);
// Last pen time and the pen flag shared by the side threads and the main one.
void touchPen(int32_t now);
int32_t lastPenTime();
void setPenDown(bool down);
bool penDown();
} // namespace kp::device::composite
