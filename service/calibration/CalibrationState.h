// State the calibration, test and classroom pages share with the rest of the
// service's user interface, the pen layer they drive, and the board record a
// page reads from the connection pool.
#pragma once

#include "service/calibration/CalibrateSequence.h"

#include <QPoint>
#include <QSize>
#include <QString>

class Pub;
class CConnectPool;

extern int g_nCalibrateMode;     // mode of the next calibration page (CalMode)
extern int g_gui_nBoardPosition; // 0 whole screen, 1 left half, 2 right half
extern int g_gui_bIsSubScreen;   // the board being calibrated sits on the secondary screen
extern int g_nClassRoomSeq;      // slot the classroom dialogs work on
extern int g_nClassDlgOpen;      // a classroom dialog is open
extern int g_nTestComNo;         // board shown on the test page (-1 none)
extern int g_nIREMSPECIAL;       // composite board in double mode for its calibration page

namespace kp::calibration {

// The pen layer the pages drive: the process-wide one unless a test gives another.
Pub& CalPub();
void SetCalPub(Pub* pub);

// The board record of a slot as the sequences need it (hotkey flag from
// HOTKEYSET/hotkeyflag).
CalBoard CalBoardOfSlot(const CConnectPool& pool, int seq);

// Primary and secondary screen sizes as the pen layer measured them.
QSize PrimaryScreenSize();
QSize SecondaryScreenSize();
QPoint SecondaryScreenOrigin();

// The board description of a slot (the third text of the pool's description).
QString SlotDescription(CConnectPool& pool, int seq);

} // namespace kp::calibration
