/*
 * Defines the globals shared by the calibration pages and classroom dialogs, and the helpers that
 * read screen sizes and board records. The screen helpers ask CalPub, so one SetCalPub call
 * redirects them along with the pages.
 */
#include "service/calibration/CalibrationState.h"

#include "service/pen/Pub.h"
#include "service/shell/ServerConfig.h"

int g_nCalibrateMode = kp::calibration::CAL_NORMAL;
int g_gui_nBoardPosition = 0;
int g_gui_bIsSubScreen = 0;
int g_nClassRoomSeq = 0;
int g_nClassDlgOpen = 0;
int g_nTestComNo = -1;
int g_nIREMSPECIAL = 0;

namespace kp::calibration {

namespace {
Pub* g_calPub = nullptr;
}

Pub& CalPub() { return g_calPub ? *g_calPub : Pub::instance(); }
// Null returns to the process-wide instance. The pointer is not owned, so the object must outlive
// its use here.
void SetCalPub(Pub* pub) { g_calPub = pub; }

CalBoard CalBoardOfSlot(const CConnectPool& pool, int seq) {
    CalBoard b;
    // A bad slot yields the CalBoard defaults, whose expressKey of 0 makes wantsHotkeys() false.
    if (seq < 0 || seq >= KP_POOL_SLOTS) return b;
    const CONNECTINFO& c = pool.ConInfo[seq];
    const HOTKEYINFO& h = pool.HotInfo[seq];
    b.boardType = c.boardType;
    b.calibratePoints = c.CalibratePoints;
    b.calibrateOffset = c.CalibrateOffset;
    b.calibrateJump = c.CalibrateJump;
    b.hotkeyFlag = g_strForceKey.hotkeyFlag;
    b.expressKey = h.expressKey;
    b.checkKey = h.CheckKey;
    b.hasLeft = h.nHasLeftKey;
    b.hasRight = h.nHasRightKey;
    b.hasLevel = h.nHasLevelKey;
    return b;
}

QSize PrimaryScreenSize() {
    const Pub::ScreenState s = CalPub().screenState();
    // Both sizes must be positive; 1920 x 0 falls back to the configured screen size as a whole.
    if (s.mainX > 0 && s.mainY > 0) return QSize(s.mainX, s.mainY);
    return QSize(g_nMainScreenX, g_nMainScreenY);
}

QSize SecondaryScreenSize() {
    const Pub::ScreenState s = CalPub().screenState();
    return QSize(s.subX, s.subY);
}

QPoint SecondaryScreenOrigin() {
    const Pub::ScreenState s = CalPub().screenState();
    return QPoint(s.subStartX, s.subStartY);
}

QString SlotDescription(CConnectPool& pool, int seq) {
    char driver[256] = {}, firmware[256] = {}, description[256] = {}, serial[256] = {};
    pool.GetBoardDescription(seq, driver, firmware, description, serial);
    return QString::fromLocal8Bit(description);
}

} // namespace kp::calibration
