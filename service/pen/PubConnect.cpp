// Board connection and modes: where a new board's calibration and screen
// area come from, the switching between normal work, calibration and the test
// pages, the saving of a new calibration and the screen geometry.
#include "service/pen/Pub.h"
#include "service/device/TevWireless.h"

#include "service/pen/PubTrace.h"
#include "service/pen/VOS.h"

#include "platform/win/KpKnownFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace {

// The board's serial number: the first 30 characters of SN, trimmed.
void serialOf(const CONNECTINFO& con, char out[31]) {
    // SN may fill its 30 characters without a terminator, so the copy has a fixed length and gets
    // its own end mark before trimming.
    std::memcpy(out, con.SN, 30);
    out[30] = 0;
    TrimSpaces(out);
}

} // namespace

void Pub::PubInit() {
    DispatchLock lock(*this);
    GetOSVersion();
    PUB_LOGN("PubInit", 6, "Driver version:%s", DriverVersionText().toLatin1().constData());
    PUB_LOGN("PubInit", 6, "g_nManufacture=%d, g_nSupportOEMSoftware=%d, g_nHotKeyFlag=%d", m_set.manufacture,
            m_set.supportOEMSoftware, m_pool.settings().hotkeyFlag);
    if (m_set.portable == 1)
        m_set.enableMT = 0;
    // Pens are reset before the id tables below are cleared, because resetSlotPens gives ids back
    // through ReleaseMTPenID.
    for (int q = 0; q < KP_POOL_SLOTS; ++q) {
        resetSlotPens(q);
        m_pool.ConInfo[q].calibrateWriteRequest = 0;
    }
    for (auto& row : m_mtOfPen)
        for (int& id : row)
            id = 0;
    for (bool& b : m_mtInUse)
        b = false;
    m_workPenID = 0;
    m_workSeq = -1;
    m_appState = kAppNormal;
    m_prevStroke = Stroke{};
    if (IPubCalibrationStore* st = m_deps.calibrations) {
        // A stored record holds a calibration when some point has an x other than 0.
        for (int i = 0; i < st->autoCount(); ++i) {
            POINT pts[KP_CAL_POINTS] = {};
            st->autoPoints(i, pts);
            int has = 0;
            for (const POINT& p : pts)
                if (p.x != 0)
                    has = 1;
            // No board is connected yet, so a slot number left in a record would tie it to
            // whichever board takes that slot next.
            st->setAutoSeq(i, -1);
            st->setAutoHasCal(i, has);
            if (has)
                PUB_LOGN("PubInit", 6, "Seq %d, (%s) has Cal Info!", i, st->autoSerial(i));
        }
    }
    // BoardConnected reads the value 2 as leave to look up 14-character serials too.
    if (m_pool.settings().dualMode == 3)
        m_set.totalConnect = 2; // two boards side by side are expected
    PUB_LOGN("PubInit", 6, "g_nDualMode=%d, g_nTotalConnectNum=%d", m_pool.settings().dualMode, m_set.totalConnect);
}

// Fits the reported keys to the configuration, takes a pool slot, finds the calibration, then sets
// the screen area and mapping. Returns 0, or -1 when the pool refuses the board. The caller's
// structures stay unchanged, since the work is done on copies.
int Pub::BoardConnected(const CONNECTINFO& conIn, const HOTKEYINFO& hotIn, const FREQINFO& freq) {
    PUB_LOGN("Pub_BoardConnected", 6, "Pub_BoardConnected!!!! g_nEnableMT=%d, g_nHotKeyFlag=%d, g_nEnableTouch=%d",
            m_set.enableMT, m_pool.settings().hotkeyFlag, enableTouch());
    CONNECTINFO con = conIn;
    HOTKEYINFO hot = hotIn;
    const PoolSettings& ps = m_pool.settings();
    const bool pqMode = m_set.manufacture == 10 && m_set.supportOEMSoftware == 1;
    // The chain decides whose hotkeys count. Flag 3 takes keys and strip sizes from the settings,
    // even in the OEM mode; otherwise that mode forces its own keys; flag 0 removes them; other
    // flags keep what the board reported.
    if (pqMode && ps.hotkeyFlag != 3) {
        hot.expressKey = 9;
        hot.CheckKey = 1;
        hot.nKeyType = 0;
        hot.nHasLeftKey = 0;
        hot.nHasRightKey = 0;
        hot.nHasLevelKey = 13;
    } else if (ps.hotkeyFlag == 3) {
        hot.expressKey = ps.expressKey;
        hot.CheckKey = 1;
        hot.nKeyType = 0;
        hot.nHasLeftKey = ps.leftKey;
        hot.nHasRightKey = ps.rightKey;
        hot.nHasLevelKey = ps.levelKey;
        hot.nHeight = ps.height;
        hot.nWidth = ps.width;
        hot.nInterval = ps.interval;
    } else if (ps.hotkeyFlag == 0) {
        hot.expressKey = 0;
        hot.nHasLeftKey = hot.nHasRightKey = hot.nHasLevelKey = 0;
    }
    // Stands after the chain so that a 16 from the settings is treated like a 16 from the board.
    if (hot.expressKey == 16) {
        hot.CheckKey = 0;
        hot.nKeyType = 1;
    }
    char serial[31];
    serialOf(con, serial);
    // Clearing first removes the tail of the untrimmed text. The serial has at most 30 characters,
    // so it fits the cleared bytes.
    std::memset(con.SN, 0, 30);
    std::memcpy(con.SN, serial, std::strlen(serial));
    PUB_LOGN("Pub_BoardConnected", 6, "  CONNECTINFO:");
    PUB_LOGN("Pub_BoardConnected", 6, "    comNo=%d, baudrate=%d, boardType=%d, connectType=%d, subType=%d", con.comNo,
            con.baudrate, con.boardType, con.connectType, con.subType);
    PUB_LOGN("Pub_BoardConnected", 6, "    SN=%s, FlashUsedTimes=%d, mapType=%d", serial, con.FlashUsedTimes, con.mapType);
    PUB_LOGN("Pub_BoardConnected", 6, "  HOTKEYINFO:");
    PUB_LOGN("Pub_BoardConnected", 6, "    expressKey=%d, CheckKey=%d, nKeyType=%d, nKeyNum=%d, keys=(%d, %d, %d)",
            hot.expressKey, hot.CheckKey, hot.nKeyType, hot.nKeyNum, hot.nHasLeftKey,
            hot.nHasRightKey, hot.nHasLevelKey);
    PUB_LOGN("Pub_BoardConnected", 6, "  FREQINFO:");
    PUB_LOGN("Pub_BoardConnected", 6, "    PENUP(%d, %d), PENDOWN(%d, %d)", freq.nFREQ_PENUP_MIN, freq.nFREQ_PENUP_MAX,
            freq.nFREQ_PENDOWN_MIN, freq.nFREQ_PENDOWN_MAX);

    // SetScreenParm takes this lock again while it is held here, so DispatchLock must allow
    // nesting on one thread.
    DispatchLock lock(*this);
    con.comStatus = COMSTATUS_NORMAL;
    con.nStatus = conIn.nStatus;
    if (m_pool.AddToPool(con, hot, freq) != 0) {
        PUB_LOGN("Pub_BoardConnected", 3, "Pub_BoardConnected(comNo=%d) refused: the pool is full", con.comNo);
        return -1;
    }
    const int seq = m_pool.GetSeq(con.comNo);
    CONNECTINFO& slot = m_pool.ConInfo[seq];

    // Stays all zero when no stored calibration is found, and is handed to SetCalInfo in that case
    // too.
    POINT points[KP_CAL_POINTS] = {};
    IPubCalibrationStore* store = m_deps.calibrations;
    const size_t snLen = std::strlen(serial);
    // needSaveAndSet steers the calibration from here on: 1 loads the family record below, 0 means
    // the points come from an Auto record or from the board. SaveCalibrateParm reads it again to
    // decide whether an Auto record is written.
    if (con.comNo >= 600 && con.FlashUsedTimes >= 0) {
        // The board keeps its calibration in its own flash.
        slot.needSaveAndSet = con.boardType == 12 ? 1 : 0;
    } else {
        slot.needSaveAndSet = 1;
        // Serials of more than 14 characters identify a board by themselves. One of exactly 14
        // counts only when two boards are expected and it is not all zeros. With totalConnect 1, a
        // 14-character serial therefore leaves needSaveAndSet at 1 and the board uses its family
        // record.
        if (snLen > 14 ||
            (m_set.totalConnect == 2 && snLen == 14 && std::strcmp(serial, "00000000000000") != 0)) {
            slot.needSaveAndSet = 0;
            for (int i = 0; store && i < store->autoCount(); ++i) {
                if (store->autoHasCal(i) && std::strcmp(store->autoSerial(i), serial) == 0) {
                    // Ties the record to the slot, so that a new calibration overwrites this
                    // record and BoardDisconnected can undo the tie.
                    store->setAutoSeq(i, seq);
                    store->autoPoints(i, points);
                    PUB_LOGN("Pub_BoardConnected", 6, "   Found Cal Info(seq=%d, SN=%s)", seq, serial);
                    break;
                }
            }
        }
    }
    if (slot.needSaveAndSet == 1 && store) {
        const int rec = m_pool.GetCalibrateSeq(slot);
        if (rec >= 0)
            store->familyPoints(rec, points);
    }

    // Removes what an earlier board in this slot left behind, including its claim to the working
    // pen.
    resetSlotPens(seq);

    const kp::win::ScreenInfo& scr = m_deps.screens ? *m_deps.screens : kp::win::currentScreenInfo();
    const QRect primary = scr.primaryScreen();
    // Fills in the main size only while it is unknown; FreshScreenInfo replaces it when the
    // screens are read again.
    if (m_screen.mainX <= 0 || m_screen.mainY <= 0) {
        m_screen.mainX = primary.width();
        m_screen.mainY = primary.height();
    }
    // Every board starts on the whole main screen; the branches below may then move it.
    SetScreenParm(con.comNo, m_screen.mainX, m_screen.mainY, 0, 0);
    if (m_pool.settings().dualMode == 3) {
        const int pos = store ? store->boardPosition(serial) : 0;
        if (pos == 1 || pos == 2)
            slot.mapType = pos;
    } else if (m_screen.subX > 0 && m_screen.subY > 0 && store) {
        // Position 1 is the main screen, already set above. Other stored positions move the board
        // to the second screen, and -1 leaves it where it is.
        const int pos = store->boardScreen(serial);
        if (pos >= 0 && pos != 1)
            SetScreenParm(con.comNo, m_screen.subX, m_screen.subY, m_screen.subStartX,
                          m_screen.subStartY);
    }

    m_pool.SetCalInfo(seq, KP_CAL_POINTS, points);
    // Comes after the mapping and the screen area, so a listener finds the slot complete.
    if (m_deps.events)
        m_deps.events->BoardConnected(con.comNo);
    PUB_LOGN("Pub_BoardConnected", 6, "At the end, IsCalibrateOK:%d, needSaveAndSet=%d", m_pool.CalInfo[seq].IsCalibrateOK,
            slot.needSaveAndSet);
    return 0;
}

void Pub::BoardDisconnected(int comNo) {
    PUB_LOGN("Pub_BoardDisconnected", 6, "Pub_BoardDisconnected(%d)!!!!", comNo);
    // A board lost on the wireless receiver's port may mean the receiver
    // itself is gone; the receiver rebuilds the tray menu then.
    TevWireless::Instance().RecheckAfterDisconnect(comNo);
    // Pen 0 ends the strokes of the whole board. It must run while comNo still resolves to a slot,
    // or a pressed mouse button would not be released.
    PenLeftBoard(comNo, 0, 0, 4);
    DispatchLock lock(*this);
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    if (IPubCalibrationStore* st = m_deps.calibrations) {
        // Frees the tie between record and slot; otherwise the next board given this slot number
        // would save its calibration over this board's record.
        for (int i = 0; i < st->autoCount(); ++i)
            if (st->autoSeq(i) == seq)
                st->setAutoSeq(i, -1);
    }
    // The reset needs seq, and seq was looked up before RemoveFromPool gives the slot away.
    resetSlotPens(seq);
    m_pool.RemoveFromPool(comNo);
    if (m_deps.events)
        m_deps.events->BoardDisconnectd(comNo);
}

// Returns 1 when the port has no board and 0 on success.
int Pub::StartCalibrate(int comNo) {
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return 1;
    DispatchLock lock(*this);
    // In dual mode the first board that reports a tip puts its slot here. The other board's tips
    // are then ignored, and SaveCalibrateParm stores the points for the slot chosen.
    m_currentSeqNo = -1;
    if (m_pool.settings().dualMode == 3) {
        for (int q = 0; q < KP_POOL_SLOTS; ++q) {
            if (!m_pool.IsUsed(q))
                continue;
            m_pool.SetComStatus(q, COMSTATUS_CALIBRATE);
            PUB_LOGN("Pub_StartCalibrate", 6, "Pub_StartCalibrate(seq=%d, comNo=%d, DualMode!!)!!!!", q, m_pool.ConInfo[q].comNo);
        }
    } else {
        m_pool.SetComStatus(seq, COMSTATUS_CALIBRATE);
        PUB_LOGN("Pub_StartCalibrate", 6, "Pub_StartCalibrate(seq=%d, comNo=%d)!!!!", seq, comNo);
    }
    m_slots[seq].calSideRun = 0;
    // Sum and count of the AR readings start again, so that the threshold taken in EndCalibrate
    // rests on this calibration alone.
    m_arSum = 0;
    m_arCount = 0;
    return 0;
}

void Pub::EndCalibrate(int comNo) {
    const int seq = m_pool.GetSeq(comNo);
    // In dual mode StartCalibrate switched every used slot, so they are all switched back here,
    // whatever comNo resolves to.
    if (m_pool.settings().dualMode == 3) {
        DispatchLock lock(*this);
        for (int q = 0; q < KP_POOL_SLOTS; ++q) {
            if (!m_pool.IsUsed(q))
                continue;
            m_pool.SetComStatus(q, COMSTATUS_NORMAL);
            m_slots[q].holdOff = nowMs();
        }
        return;
    }
    if (seq < 0)
        return;
    // Runs before the status changes: penLeft sends its event to the calibration page only while
    // the slot is still in that mode.
    PenLeftBoard(comNo, 0, 0, 2);
    DispatchLock lock(*this);
    PUB_LOGN("Pub_EndCalibrate", 6, "Pub_EndCalibrate(seq=%d, comNo=%d)!!!! totalCalPoints=%d", seq, comNo, m_arCount);
    m_pool.SetComStatus(seq, COMSTATUS_NORMAL);
    m_slots[seq].holdOff = nowMs();
    // The threshold becomes the mean reading once more than 100 tips were gathered: a sum of 30300
    // over 101 tips gives 300. With 100 or fewer the former threshold stays. arRoverTest compares
    // its readings with this value.
    if (m_pool.ConInfo[seq].boardType == 2 && m_arCount > 100) {
        m_set.threshold = static_cast<int>(m_arSum / m_arCount);
        m_arSum = 0;
        m_arCount = 0;
    }
}

// Puts every connected board into test mode; the port number plays no part.
void Pub::StartTestMode(int /*comNo*/) {
    DispatchLock lock(*this);
    for (int q = 0; q < KP_POOL_SLOTS; ++q) {
        if (!m_pool.IsUsed(q))
            continue;
        m_pool.SetComStatus(q, COMSTATUS_TEST);
        PUB_LOGN("Pub_StartTestMode", 6, "Pub_StartTestMode(seq=%d, ComNo=%d)!!!!", q, m_pool.ConInfo[q].comNo);
    }
}

void Pub::EndTestMode() {
    DispatchLock lock(*this);
    for (int q = 0; q < KP_POOL_SLOTS; ++q) {
        if (!m_pool.IsUsed(q))
            continue;
        const int comNo = m_pool.ConInfo[q].comNo;
        // Strokes end while the slot is still in test mode, because penLeft reads the status to
        // choose whether the page gets its event. boardLeft is called directly, as the slot is
        // known and the lock held.
        boardLeft(q, comNo, 3);
        m_pool.SetComStatus(q, COMSTATUS_NORMAL);
        PUB_LOGN("Pub_EndTestMode", 6, "Pub_EndTestMode(seq=%d, ComNo=%d)!!!!", q, comNo);
    }
}

// Switches one board. In this mode dispatch passes raw board coordinates to GetOriginData, ahead
// of smoothing, filtering and mapping.
int Pub::StartLinearTest(int comNo) {
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return 1;
    m_pool.SetComStatus(seq, COMSTATUS_LINEARTEST);
    PUB_LOGN("Pub_StartLinearTest", 6, "Pub_StartLinearTest(seq=%d, comNo=%d)!!!!", seq, comNo);
    return 0;
}

void Pub::EndLinearTest(int comNo) {
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    m_pool.SetComStatus(seq, COMSTATUS_NORMAL);
    PUB_LOGN("Pub_EndLinearTest", 6, "Pub_EndLinearTest(seq=%d, comNo=%d)!!!!", seq, comNo);
}

// Applies a new calibration to the connected board at once and stores it in up to two places: the
// record of its family and, for boards identified by serial, an Auto record. A wrong point count
// or unusable points change nothing.
void Pub::SaveCalibrateParm(int comNo, int pointsNum, const POINT* points, int pos) {
    PUB_LOGN("Pub_SaveCalibrateParm", 6, "Pub_SaveCalibrateParm(comNo=%d, pointsNum=%d, pos=%d)!!!!", comNo, pointsNum, pos);
    if (!points || pointsNum != KP_CAL_POINTS)
        return;
    for (int i = 0; i < pointsNum; ++i)
        PUB_LOGN("Pub_SaveCalibrateParm", 6, "    Point%d(%d, %d)", i, points[i].x, points[i].y);
    DispatchLock lock(*this);
    // In dual mode comNo is not used: the slot is the one that gave the first calibration tip. It
    // is still -1 when no tip came, so IsUsed must turn that value away.
    const int seq = m_pool.settings().dualMode == 3 ? m_currentSeqNo : m_pool.GetSeq(comNo);
    if (!m_pool.IsUsed(seq))
        return;
    // A calibration that cannot give a mapping is refused as a whole: the
    // board keeps its previous calibration and no record is overwritten.
    if (!CConnectPool::CalPointsUsable(points)) {
        PUB_LOGN("Pub_SaveCalibrateParm", 3, "Pub_SaveCalibrateParm(seq=%d) refused: degenerate calibration points", seq);
        return;
    }
    CONNECTINFO& con = m_pool.ConInfo[seq];
    IPubCalibrationStore* store = m_deps.calibrations;
    const int rec = m_pool.GetCalibrateSeq(con);
    if (rec >= 0 && store) {
        PUB_LOGN("Pub_SaveCalibrateParm", 6, "   GetCalibrateSeq() = %d", rec);
        store->setFamilyPoints(rec, points);
    }
    con.calibrateSaved = 1;
    // The side given by the caller becomes the board's mapType before the points are applied.
    if (m_pool.settings().dualMode == 3)
        con.mapType = pos;
    m_pool.SetCalInfo(seq, KP_CAL_POINTS, points);
    // An Auto record is written for boards with FlashUsedTimes -1 whose serial was accepted in
    // BoardConnected. The count test also keeps the modulo below from dividing by zero.
    if (con.FlashUsedTimes == -1 && con.needSaveAndSet == 0 && store && store->autoCount() > 0) {
        char serial[31];
        serialOf(con, serial);
        // Chooses the record in three steps: the one tied to this slot, then the first without a
        // calibration, then a random one. If records 0 and 1 are calibrated for other boards and 2
        // is empty, idx becomes 2. With all records taken, another board's calibration is
        // replaced.
        int idx = -1;
        for (int i = 0; i < store->autoCount(); ++i)
            if (store->autoSeq(i) == seq) {
                idx = i;
                PUB_LOGN("Pub_SaveCalibrateParm", 6, "   Found, Save Cal Info(seq=%d, SN=%s)", seq, serial);
                break;
            }
        if (idx < 0)
            for (int i = 0; i < store->autoCount(); ++i)
                if (!store->autoHasCal(i)) {
                    idx = i;
                    PUB_LOGN("Pub_SaveCalibrateParm", 6, "   Not Found, Save Cal Info(seq=%d, SN=%s)", seq, serial);
                    break;
                }
        if (idx < 0) {
            idx = GetRandNum() % store->autoCount();
            PUB_LOGN("Pub_SaveCalibrateParm", 6, "   Full, Save Cal Info(seq=%d, SN=%s)", seq, serial);
        }
        store->setAuto(idx, serial, points);
        // setAuto does not touch the tie, so it is set here. The next calibration in this
        // connection then finds the same record in the first step.
        store->setAutoSeq(idx, seq);
        store->saveAuto();
    }
}

// Sets the part of the desktop a board works on, with its start relative to the primary screen.
// Returns -1 and keeps the old area for an unknown port or an empty size.
int Pub::SetScreenParm(int comNo, int width, int height, int startX, int startY) {
    DispatchLock lock(*this);
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return -1;
    // A screen area without size cannot hold a pen position.
    if (width <= 0 || height <= 0) {
        PUB_LOGN("Pub_SetScreenParm", 3, "Pub_SetScreenParm(seqNo=%d, comNo=%d) refused size (%d, %d)", seq, comNo, width, height);
        return -1;
    }
    CONNECTINFO& c = m_pool.ConInfo[seq];
    c.ActScreenX = width;
    c.ActScreenY = height;
    c.ActScreenStartX = startX;
    c.ActScreenStartY = startY;
    PUB_LOGN("Pub_SetScreenParm", 6, "Pub_SetScreenParm(seqNo=%d, comNo=%d)(%d, %d)(%d, %d)", seq, comNo, width, height,
            startX, startY);
    // mouseOnly is 0 only when touch is supported and enabled and the area starts at the origin,
    // so a board on a second screen with another start gets mouse input alone. penLeft reads the
    // flag when it arms press and hold.
    m_slots[seq].mouseOnly =
        (m_set.mtSupport == 1 && m_set.enableMT == 1 && startX == 0 && startY == 0) ? 0 : 1;
    return 0;
}

// Reads the screens again, looks for a second one next to the primary and gives each connected
// board its area anew.
void Pub::FreshScreenInfo() {
    const kp::win::ScreenInfo& scr = m_deps.screens ? *m_deps.screens : kp::win::currentScreenInfo();
    const QRect primary = scr.primaryScreen();
    const QRect desk = scr.virtualDesktop();
    ScreenState st;
    st.mainX = primary.width();
    st.mainY = primary.height();
    // A desktop larger than the primary screen shows that there is a second one.
    if (desk.width() > primary.width() || desk.height() > primary.height()) {
        const int w = primary.width(), h = primary.height();
        const int l = primary.left(), t = primary.top();
        // Five probe points per side, 10 pixels outside the edge. A primary 1920 wide is probed at
        // x 0, 480, 960, 1440 and 1920. The sides are tried in the order top, right, bottom, left,
        // and the first hit wins, so a screen above is preferred to one on the right.
        const int fx[5] = {0, w / 4, w / 2, w * 3 / 4, w};
        const int fy[5] = {0, h / 4, h / 2, h * 3 / 4, h};
        QPoint probes[20];
        for (int i = 0; i < 5; ++i) {
            probes[i] = QPoint(l + fx[i], t - 10);
            probes[5 + i] = QPoint(l + w + 10, t + fy[i]);
            probes[10 + i] = QPoint(l + fx[i], t + h + 10);
            probes[15 + i] = QPoint(l - 10, t + fy[i]);
        }
        for (const QPoint& p : probes) {
            QRect r;
            if (scr.screenAt(p, &r)) {
                st.subX = r.width();
                st.subY = r.height();
                // Starts are relative to the primary screen: one directly right of a 1920 wide
                // primary starts at 1920, and a 1920 wide one on its left at -1920.
                st.subStartX = r.left() - l;
                st.subStartY = r.top() - t;
                break;
            }
        }
    }
    PUB_LOGN("Pub_FreshScreenInfo", 6, "Screen(%d, %d) (%d, %d -- %d, %d)", st.mainX, st.mainY, st.subStartX, st.subStartY,
            st.subX, st.subY);
    // The screens were read into a local state first, so the dispatcher is held just for the
    // switch to the new values.
    DispatchLock lock(*this);
    m_screen = st;
    const bool hasSub = st.subX > 0 && st.subY > 0;
    for (int q = 0; q < KP_POOL_SLOTS; ++q) {
        if (!m_pool.IsUsed(q))
            continue;
        CONNECTINFO& c = m_pool.ConInfo[q];
        if (hasSub && m_deps.calibrations) {
            char serial[31];
            serialOf(c, serial);
            const int pos = m_deps.calibrations->boardScreen(serial);
            if (pos == 1)
                SetScreenParm(c.comNo, st.mainX, st.mainY, 0, 0);
            else if (pos >= 0)
                SetScreenParm(c.comNo, st.subX, st.subY, st.subStartX, st.subStartY);
        }
        // c refers to the slot SetScreenParm has just written, so this test sees the stored choice
        // applied above. Boards without a stored position stay on the screen they were on, and
        // without a second screen all go back to the main one.
        if ((c.ActScreenStartX != 0 || c.ActScreenStartY != 0) && hasSub)
            SetScreenParm(c.comNo, st.subX, st.subY, st.subStartX, st.subStartY);
        else
            SetScreenParm(c.comNo, st.mainX, st.mainY, 0, 0);
    }
}

// Records the system name and turns on mtSupport, which SetScreenParm needs for touch. On failure
// it returns -1 and leaves mtSupport as it was.
int Pub::GetOSVersion() {
    const QByteArray name = QSysInfo::prettyProductName().toUtf8();
    if (name.isEmpty()) {
        PUB_LOGN("GetOSVersion", 3, "   the operating system name cannot be read; touch injection stays off");
        return -1;
    }
    std::snprintf(m_osText, sizeof m_osText, "%s (%s %s)", name.constData(),
                  QSysInfo::kernelType().toUtf8().constData(),
                  QSysInfo::kernelVersion().toUtf8().constData());
    // Touch contacts are injected through the system's input layer, which
    // every edition offers.
    m_set.mtSupport = 1;
    PUB_LOGN("GetOSVersion", 6, "%s", m_osText);
    return 0;
}

// The program path as a desktop-entry Exec value: quoted, with the
// characters the format reserves inside quotes escaped and "%" doubled.
QByteArray Pub_DesktopExecValue(const QString& program) {
    QByteArray out = "\"";
    // Working byte by byte is sound for UTF-8: the bytes of a multi-byte character lie above the
    // ASCII range and match none of the tests.
    for (char ch : program.toUtf8()) {
        // Inside quotes '"', '`', '$' and '\\' take a backslash; the key
        // file's own escaping then doubles every backslash.
        if (ch == '"' || ch == '`' || ch == '$')
            out += "\\\\";
        else if (ch == '\\')
            out += "\\\\\\";
        else if (ch == '%')
            out += '%';
        // The character follows its prefix: a backslash ends up as four, a percent sign as two,
        // and a path /opt/a$b is written as /opt/a\\$b between quotes.
        out += ch;
    }
    return out + "\"";
}

int Pub_ConfigAppAutoStart(int enable) {
    // Start at log-on on a Linux desktop: an XDG autostart entry in the
    // user's configuration folder; switching it off removes the entry.
    const QString folder = kp::win::knownFolder(kp::win::KnownFolder::XdgConfig) + QStringLiteral("/autostart");
    const QString file = folder + QStringLiteral("/Brevboard.desktop");
    if (!enable) {
        PUB_LOGN("Pub_ConfigAppAutoStart", 6, "disable app to autostart");
        // An entry that does not exist is success, so switching off twice is harmless.
        if (QFile::exists(file) && !QFile::remove(file)) {
            PUB_LOGN("Pub_ConfigAppAutoStart", 3, "operation failed: %s cannot be removed", file.toLocal8Bit().constData());
            return -1;
        }
        return 0;
    }
    PUB_LOGN("Pub_ConfigAppAutoStart", 6, "enable app to autostart");
    const QString program = kp::win::programPath();
    // The entry is read line by line, so a line break in the path would start a new key; paths
    // with control characters are refused.
    const bool printable = std::none_of(program.begin(), program.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (program.isEmpty() || !printable || !QDir().mkpath(folder)) {
        PUB_LOGN("Pub_ConfigAppAutoStart", 3, "operation failed: no program path or no folder %s",
                 folder.toLocal8Bit().constData());
        return -1;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier entry intact.
    QSaveFile out(file);
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Brevboard\n"
                             "Comment=Board service: pens of the connected boards become mouse and touch input\n"
                             "Exec=" + Pub_DesktopExecValue(program) + "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit()) {
        PUB_LOGN("Pub_ConfigAppAutoStart", 3, "operation failed: %s cannot be written", file.toLocal8Bit().constData());
        return -1;
    }
    return 0;
}
