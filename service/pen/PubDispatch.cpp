// The pen-data dispatcher: every report of every board passes through here.
#include "service/pen/Pub.h"

#include "service/pen/PubTrace.h"

#include <cmath>
#include <cstdlib>

namespace {

// ProcessCursorData drops what is not listed here, so a new report type has to be added before a
// handler can see it.
bool knownPenType(int t) {
    switch (t) {
    case PEN_LEFTDOWN: case PEN_LEFTUP: case PEN_RIGHTDOWN: case PEN_RESERVED: case PEN_ERASER:
    case PEN_ROVER: case PEN_HEARTBEAT: case PEN_BRUSHDOWN: case PEN_BRUSHUP:
        return true;
    default:
        return false;
    }
}

// Puts x into the high and y into the low 16 bits: (100, 200) gives 6553800. The mask on y keeps a
// negative value from disturbing x.
int packPoint(const POINT& p) {
    return static_cast<int>((p.x & 0xFFFF) * 65536 + (p.y & 0xFFFF));
}

// Tests a square, not a circle, and its edge counts as inside.
bool within(const POINT& a, int x, int y, int d) {
    return std::abs(a.x - x) <= d && std::abs(a.y - y) <= d;
}

} // namespace

int Pub::SlotState::penDownCount() const {
    int n = 0;
    // left is 0 while a pen is on the board. Pen ids start at 1, so entry 0 is not counted.
    for (int p = 1; p < KP_SLOT_PENS; ++p)
        if (pen[p].left == 0)
            ++n;
    return n;
}

// The slot has to match as well as the pen number, because two boards can both have a pen 1.
bool Pub::isWorkPen(int seq, int penID) const {
    return m_workPenID != 0 && m_workSeq == seq && m_workPen == penID;
}

// Silence, in milliseconds, after which releaseSilentPens ends a pen's stroke. The first match
// decides, so a CCD board on a wireless serial link gets 100, not 60.
int Pub::penTimeoutMs(int seq) const {
    const CONNECTINFO& c = m_pool.ConInfo[seq];
    if (isCompositeFamily(c.boardType) || c.boardType == BOARD_IRMULT || c.connectType == CONNECT_WIRELESS_SERIAL)
        return 100;
    if (c.boardType == BOARD_CCD)
        return 60;
    return 120;
}

// Codes 6 and 8 enter the eraser and rover states, 7 and 9 leave them; other codes change no state
// here and just go to the application. The state is set first, so it already holds when the
// application is called.
void Pub::enterSpecialStatus(int status, int param) {
    switch (status) {
    case 6: m_appState = kAppEraser; break;
    case 7: m_appState = kAppNormal; break;
    case 8: m_appState = kAppRover; break;
    case 9: m_appState = kAppNormal; break;
    default: break;
    }
    if (m_deps.app)
        m_deps.app->EnterSpecialStatus(status, param);
}

void Pub::mouseDown(int seq, int comNo, int penID, const POINT& abs) {
    PenState& ps = m_slots[seq].pen[penID];
    if (m_deps.injection)
        m_deps.injection->SimulateMouseDown(1, comNo, abs.x, abs.y);
    // The start of a stroke is recorded once. downTime, downPix and maxMove are what penLeft later
    // uses to tell a click from a drag, so a repeated press must not restart them.
    if (!ps.down) {
        ps.down = 1;
        ps.wasDown = true;
        ps.downTime = nowMs();
        ps.downPix = toPixels(seq, abs);
        ps.maxMove = 0;
    }
}

void Pub::mouseUp(int seq, int comNo, int penID, const POINT& abs) {
    PenState& ps = m_slots[seq].pen[penID];
    if (m_deps.injection)
        m_deps.injection->SimulateMouseUp(1, comNo, abs.x, abs.y);
    // wasDown stays set, so processEMData still recognises the lift of a stroke whose button is
    // already up.
    ps.down = 0;
}

// Forgets the pens of a slot without sending a button release. A caller with strokes in progress
// has to end them first, as BoardDisconnected does through PenLeftBoard.
void Pub::resetSlotPens(int seq) {
    SlotState& s = m_slots[seq];
    for (int p = 0; p < KP_SLOT_PENS; ++p) {
        s.pen[p] = PenState{};
        ReleaseMTPenID(seq, p);
    }
    // holdOff belongs to the slot rather than to its pens and must outlive the reset.
    const int64_t holdOff = s.holdOff;
    s = SlotState{};
    s.holdOff = holdOff;
    // The working pen may have been on this slot; left claimed, it would keep other pens from
    // becoming the working pen.
    if (m_workSeq == seq) {
        m_workPenID = 0;
        m_workSeq = -1;
        m_workPen = 0;
    }
}

// ---- entry points ---------------------------------------------------------------

void Pub::ProcessCursorData(int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                            int parm3, int parm4) {
    // Every board's reader waits its turn: a report dropped because another
    // board's report held the dispatcher would cut holes into both strokes.
    DispatchLock lock(*this);
    // Counted before the checks below, so dropped reports are included.
    m_handled.fetch_add(1, std::memory_order_relaxed);
    const int seq = m_pool.GetSeq(comNo);
    // Unknown boards, pen ids outside 1..9, unknown report types and points
    // outside the board range are dropped.
    if (seq < 0 || penID < 1 || penID >= KP_SLOT_PENS || !knownPenType(penType))
        return;
    if (x < 0 || x > 65535 || y < 0 || y > 65535)
        return;
    dispatch(seq, comNo, penID, penType, x, y, parm1, parm2, parm3, parm4);
}

void Pub::PenLeftBoard(int comNo, int penID, int /*leftType*/, int position) {
    // The reader's end-of-gesture call and the mode changes wait for the
    // dispatcher; nothing of the end of a stroke may be lost.
    DispatchLock lock(*this);
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    // Pen 0 stands for the whole board; ids outside the pen range are ignored.
    if (penID == 0)
        boardLeft(seq, comNo, position);
    else if (penID >= 1 && penID < KP_SLOT_PENS)
        penLeft(seq, comNo, penID, position);
}

void Pub::endGestureLocked(int comNo, int position) {
    PenLeftBoard(comNo, 0, 0, position);
}

// ---- dispatch of one report -------------------------------------------------------

void Pub::dispatch(int seq, int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                   int parm3, int parm4) {
    // The time is taken once, so the steps that read it from the report judge it by the same
    // moment.
    Report r{seq, comNo, penID, penType, x, y, parm1, parm2, parm3, parm4, nowMs()};
    const int family = m_pool.ConInfo[seq].boardType;

    // With touch off nothing goes further than the strip test that can switch it on again.
    if (enableTouch() == 0) {
        touchOffReport(r);
        return;
    }
    countReport(r);

    // These types are handled under pen 1 whatever number came in. This must precede the gate,
    // which queues by pen number.
    if (r.penType == PEN_ERASER || r.penType == PEN_ROVER || r.penType == PEN_HEARTBEAT)
        r.penID = 1;
    // The gate can hold a tip back and later feed it through dispatch again, so this method must
    // cope with being re-entered.
    if (isCompositeFamily(family) &&
        !compositeGate(seq, comNo, r.penID, r.penType, x, y, parm1, parm2, parm3, parm4))
        return;
    if (isDataJump(r))
        return;
    // A pen that has already left has no stroke to end; its further ups stop here.
    if (r.penType == PEN_LEFTUP && m_slots[seq].pen[r.penID].left == 1)
        return;

    r.penID = oemPenNumber(r);
    PenState& ps = m_slots[seq].pen[r.penID];
    // The id is obtained before the pen is marked present, so a pen refused an id does not count
    // as down in penDownCount.
    const int mtID = GetMTPenID(seq, r.penID);
    if (mtID < 0)
        return; // no multi-touch id left: this pen is not served
    ps.left = 0;

    // Calibration and the linear test take the tip before smoothing and mapping, since they need
    // the board's own coordinates.
    const int status = m_pool.GetComStatus(seq);
    if (status == COMSTATUS_CALIBRATE) {
        calibrationReport(r);
        return;
    }
    if (status == COMSTATUS_LINEARTEST) {
        if (m_deps.events)
            m_deps.events->GetOriginData(family, r.x, r.y);
        return;
    }
    // smoothTip rewrites r.x and r.y, so everything below works with the smoothed position. A
    // point held back here does not refresh lastTime either.
    if (!smoothTip(r, mtID) || filteredOut(r))
        return;
    ps.lastTime = r.now;
    ps.lastBoard = POINT{r.x, r.y};

    if (status == COMSTATUS_TEST) {
        testReport(r, mtID);
        return;
    }
    // Normal mode: only a calibrated board drives input.
    if (m_pool.CalInfo[seq].IsCalibrateOK != 1)
        return;
    claimWorkPen(r, mtID);
    POINT abs{};
    // A result other than 0 ends the report here: it reaches neither the application nor a
    // handler, and lastAbs keeps the previous position.
    if (MapWBToAbsulate(comNo, r.penID, r.penType, r.x, r.y, &abs) != 0)
        return;
    // Depends on lastTime having been set above for the reporting pen.
    releaseSilentPens(r);
    ps.lastAbs = abs;
    ps.hasAbs = true;
    if (applicationTakesReport(r, abs))
        return;
    routeToHandler(r, abs);
    PUB_LOGN("Pub_ProcessCursorData", 8, "Pub_ProcessCursorData(comNo=%d, penID=%d) Normal End!!\n", comNo, r.penID);
}

// Touch input off: a pen resting on a hotkey strip for three seconds arms the
// switch that turns it on again at the end of the gesture.
void Pub::touchOffReport(const Report& r) {
    SlotState& s = m_slots[r.seq];
    const CONNECTINFO& con = m_pool.ConInfo[r.seq];
    const PubExpressKey k = PubFindExpressKey(m_pool.CalInfo[r.seq], m_pool.HotInfo[r.seq], con.boardType,
                                              con.mapType, m_pool.settings().hotkeyFlag, r.x, r.y);
    // Side 3 means the point is on no strip. touchStay holds the time the rest began, or -1 off
    // the strip. A rest begun at 1000 is not yet armed at 4000 but is at 4001; leaving the strip
    // cancels it, and boardLeft does the switching.
    if (k.side != 3) {
        if (s.touchStay < 0)
            s.touchStay = r.now;
        else if (r.now - s.touchStay > 3000)
            s.touchArmed = true;
    } else {
        s.touchStay = -1;
        s.touchArmed = false;
    }
}

// Reports per slot, logged every two seconds.
void Pub::countReport(const Report& r) {
    ++m_slots[r.seq].reportCount;
    // The second test restarts the count when the clock has been set back, which would otherwise
    // stop the log until it caught up.
    if (r.now - m_countStart >= 2000 || r.now < m_countStart) {
        PUB_LOGN("Pub_ProcessCursorData", 4, "  Points in 2 seconds = (%d, %d, %d, %d, %d)", m_slots[0].reportCount,
                m_slots[1].reportCount, m_slots[2].reportCount, m_slots[3].reportCount,
                m_slots[4].reportCount);
        for (auto& sl : m_slots)
            sl.reportCount = 0;
        m_countStart = r.now;
    }
}

// Data jumps: a tip far from the pen's previous point of the same stroke.
bool Pub::isDataJump(const Report& r) const {
    const CONNECTINFO& con = m_pool.ConInfo[r.seq];
    const int family = con.boardType;
    const PenState& pen = m_slots[r.seq].pen[r.penID];
    // On composite boards parm2 equal to 1 marks a report from the EM side; the check skips their
    // IR reports.
    const bool emReport = !isCompositeFamily(family) || r.parm2 == 1;
    // A jump needs a valid earlier point of the same stroke. penLeft clears hasAbs, so a new
    // stroke may start anywhere.
    if (family == BOARD_IR || !emReport || r.penType != PEN_LEFTDOWN || m_appState == kAppRover || pen.left != 0 ||
        !pen.hasAbs || m_pool.CalInfo[r.seq].IsCalibrateOK != 1)
        return false;
    POINT a{};
    PubMapPoint(m_pool.CalInfo[r.seq], family, con.mapType, r.x, r.y, &a);
    // The limit holds per axis in the 0 to 65535 range: from x 10000, a point at 16000 passes and
    // one at 16001 is dropped. lastAbs is not moved by a dropped point, so the next one is
    // compared with the last accepted position.
    if (std::abs(a.x - pen.lastAbs.x) > 6000 || std::abs(a.y - pen.lastAbs.y) > 6000) {
        PUB_LOGN("Pub_ProcessCursorData", 6, "  DATA JUMP!!!!!!!!!   ABANDON (%d, %d) -> (%d, %d)", pen.lastAbs.x,
                pen.lastAbs.y, a.x, a.y);
        return true;
    }
    return false;
}

// The other vendor's pen mode numbers the two EM pens the other way round.
int Pub::oemPenNumber(const Report& r) const {
    const CONNECTINFO& con = m_pool.ConInfo[r.seq];
    const bool emBoard = con.boardType == BOARD_EM || con.boardType == BOARD_EM2;
    // 3 - penID swaps 1 and 2; other pen numbers pass unchanged.
    if (m_set.manufacture == 10 && m_set.supportOEMSoftware == 1 && emBoard &&
        (con.baudrate == 115200 || con.baudrate == 0) && (r.penID == 1 || r.penID == 2))
        return 3 - r.penID;
    return r.penID;
}

// Calibration: five side-button reports in a row quit it; tips are the points.
void Pub::calibrationReport(const Report& r) {
    SlotState& s = m_slots[r.seq];
    const int family = m_pool.ConInfo[r.seq].boardType;
    if (r.penType == PEN_RIGHTDOWN) {
        // A tip or any other report resets the run, so four side-button reports, a tip and four
        // more do not quit.
        if (++s.calSideRun >= 5) {
            s.calSideRun = 0;
            PUB_LOGN("Pub_ProcessCursorData", 6, "  RightDown!!! Quit Calibrate!!!!");
            if (m_deps.events)
                m_deps.events->QuitCalibrate(r.comNo);
        }
        return;
    }
    s.calSideRun = 0;
    if (r.penType != PEN_LEFTDOWN)
        return;
    // The board that gives the first tip is the one being calibrated; SaveCalibrateParm stores the
    // points for the slot kept here.
    if (m_pool.settings().dualMode == 3) {
        if (m_currentSeqNo < 0)
            m_currentSeqNo = r.seq;
        else if (m_currentSeqNo != r.seq)
            return;
    }
    // EndCalibrate turns these readings into the threshold for telling a tip from a rover.
    if (family == BOARD_AR) {
        m_arSum += r.parm1;
        ++m_arCount;
    }
    if (m_deps.events)
        m_deps.events->GetCalibratePoint(family, r.x, r.y);
}

// Tips of the families without their own smoothing go through the smoother;
// false when the smoother holds the point back.
bool Pub::smoothTip(Report& r, int mtID) {
    const int family = m_pool.ConInfo[r.seq].boardType;
    if (r.penType != PEN_LEFTDOWN || family == BOARD_EM || family == BOARD_AR || family == BOARD_EMIR ||
        family == BOARD_EM2 || family == BOARD_NEWEMIR)
        return true;
    POINT p{r.x, r.y};
    // The history is kept per multi-touch id, which is why penLeft resets the smoother before it
    // releases the id. A result of (0, 0) is the smoother's sign that it has no point to give yet.
    SmoothPoints(family, mtID, &p);
    if (p.x == 0 && p.y == 0)
        return false;
    r.x = p.x;
    r.y = p.y;
    return true;
}

// The rate filter passes two tips of three.
bool Pub::filteredOut(const Report& r) {
    if (m_set.filterRate != 1 || r.penType != PEN_LEFTDOWN)
        return false;
    SlotState& s = m_slots[r.seq];
    // The state runs 0, 1, 2 and the tip met at 0 is dropped: from a fresh state the first, fourth
    // and seventh tips are lost. The pens of a slot share the count.
    const int state = s.filterState;
    s.filterState = (s.filterState + 1) % 3;
    return state == 0;
}

// Test mode: the point goes to the test page in pixels; nothing is injected.
void Pub::testReport(const Report& r, int mtID) {
    const int family = m_pool.ConInfo[r.seq].boardType;
    POINT a{};
    const int mapped = MapWBToAbsulate(r.comNo, r.penID, r.penType, r.x, r.y, &a);
    // Results 0 and 2 both leave a usable point for the page; for others the page gets (0, 0) as
    // the pixel position along with the raw coordinates.
    if (mapped != 0 && mapped != 2)
        a = POINT{0, 0};
    // Scales to the main screen: on a width of 1920, 32768 gives 960 and 65535 gives 1920. The
    // 64-bit product cannot overflow at large widths.
    const int pixX = static_cast<int>(int64_t(m_screen.mainX) * a.x / 65535);
    const int pixY = static_cast<int>(int64_t(m_screen.mainY) * a.y / 65535);
    int type = r.penType;
    // Feeds the same run counter as normal work, so the page shows the type after the fifth low
    // reading.
    if (family == BOARD_AR && arRoverTest(r.seq, r.penType, a.x, a.y, r.parm1, true) == PEN_ROVER_TEST)
        type = PEN_ROVER_TEST;
    CalcPenDownSpeed(r.penID, r.penType, 0);
    if (m_deps.events)
        m_deps.events->GetTestPoint(r.comNo, family, r.penID, mtID, r.x, r.y, pixX, pixY, type, r.parm1,
                                    r.parm2, r.parm3, r.parm4);
}

// The first pen that reports anything but an up becomes the working pen. A
// pen whose stroke already goes to the application as a second pen (the
// working pen's board was lost meanwhile) finishes it so and may become the
// working pen with its next stroke: one contact never changes its road.
void Pub::claimWorkPen(const Report& r, int mtID) {
    // The claim lasts until boardLeft finds no pen down on any board, or the slot is reset; a lift
    // of the working pen alone does not free it.
    if (m_workPenID != 0 || r.penType == PEN_LEFTUP || m_slots[r.seq].pen[r.penID].appDown)
        return;
    m_workPenID = mtID;
    m_workSeq = r.seq;
    m_workPen = r.penID;
    PUB_LOGN("Pub_ProcessCursorData", 6, "  Set as MainID:%d", mtID);
    if (m_deps.app) {
        const CONNECTINFO& con = m_pool.ConInfo[r.seq];
        POINT a{};
        // Mapped separately, because this report's own mapping in dispatch comes after the claim.
        PubMapPoint(m_pool.CalInfo[r.seq], con.boardType, con.mapType, r.x, r.y, &a);
        m_deps.app->SwitchToPen(r.seq, mtID, a.x, a.y);
    }
}

// Pens of the slot that fell silent have left; on composite boards the EM
// side counts as started only while one of its pens reported lately.
void Pub::releaseSilentPens(const Report& r) {
    // There is no timer behind this: a silent pen is ended when another pen of the same board
    // reports.
    SlotState& s = m_slots[r.seq];
    if (m_appState != kAppRover) {
        const int timeout = penTimeoutMs(r.seq);
        for (int p = 1; p < KP_SLOT_PENS; ++p) {
            const PenState& other = s.pen[p];
            // penLeft sends the lift as if the pen had reported it. In the rover state the pens
            // are left alone.
            if (p != r.penID && other.left == 0 && r.now - other.lastTime > timeout)
                penLeft(r.seq, r.comNo, p, 11);
        }
    }
    if (m_set.emirTogether == 1 && isCompositeFamily(m_pool.ConInfo[r.seq].boardType) && s.emStarted) {
        bool recent = false;
        for (int p = 1; p < KP_SLOT_PENS; ++p)
            if (s.pen[p].left == 0 && r.now - s.pen[p].lastTime < 60)
                recent = true;
        // Once the EM side has been silent for 60 ms, IR tips have to prove themselves in
        // compositeGate again, provided irStarted is not set.
        s.emStarted = recent;
    }
}

// The other vendor's running application, or an application that starts on
// the first tip, takes the report instead of the injection.
bool Pub::applicationTakesReport(const Report& r, const POINT& abs) {
    // Returning true ends the handling in dispatch, so neither the mouse nor the pen handlers see
    // the report.
    if (m_set.manufacture == 10 && m_set.supportOEMSoftware == 1 && m_deps.app &&
        m_deps.app->IsPqAppRunning()) {
        m_deps.app->SetPenNoSignal(r.seq, r.penID, 0, r.penType, abs.x, abs.y);
        return true;
    }
    if (m_set.howToStartApp == 2 && m_deps.app) {
        // Until the application lives, reports are swallowed. The pending flag allows one start,
        // on a tip, and is raised again once the application has been seen alive, so a later exit
        // allows another start.
        if (!m_deps.app->IsAppAlive()) {
            if (r.penType == PEN_LEFTDOWN && m_appStartPending) {
                m_appStartPending = false;
                m_deps.app->Start(0);
            }
            return true;
        }
        m_appStartPending = true;
    }
    return false;
}

// The family's pen handler; IR-like families first pass the close-pen rover test.
void Pub::routeToHandler(const Report& r, const POINT& abs) {
    const int family = m_pool.ConInfo[r.seq].boardType;
    int type = r.penType;
    int ax = abs.x, ay = abs.y;
    // The rover test takes type and position by reference: it may turn this tip into a rover
    // report at another place before the handler sees it.
    const bool closePenFamily =
        family == BOARD_IR || family == BOARD_EMIR || family == BOARD_IRMULT || family == BOARD_NEWEMIR;
    if (closePenFamily && type == PEN_LEFTDOWN &&
        !closePenRoverTest(r.seq, r.comNo, r.penID, type, ax, ay, r.parm1, r.parm2, r.parm3, r.parm4))
        return;
    switch (family) {
    case BOARD_EM:
    case BOARD_WB:
    case BOARD_IRSCR:
    case BOARD_EM2:
        processEMData(r.seq, r.comNo, r.penID, type, ax, ay, r.parm1, r.parm2, r.parm3, r.parm4);
        break;
    case BOARD_EMIR:
    case BOARD_NEWEMIR:
    case BOARD_NEWEMIR_EM:
        break;
    // Families not named above are handled as IR boards.
    default:
        processIRData(r.seq, r.comNo, r.penID, type, ax, ay, r.parm1, r.parm2, r.parm3, r.parm4);
        break;
    }
}

// ---- composite boards -------------------------------------------------------------

void Pub::replayIrQueue(int seq, int comNo, int onlyPen) {
    SlotState& s = m_slots[seq];
    // The points are copied out first, because dispatch can reach compositeGate and penLeft, which
    // both change the queue.
    QueuedPoint copy[40];
    int n = 0;
    int kept = 0;
    for (int i = 0; i < s.irQueueCount; ++i) {
        // Splits the queue in one pass: with pens 1, 2, 1 queued and onlyPen 1, two points are
        // copied and pen 2's moves to the front. kept never passes i, so no unread entry is
        // overwritten.
        if (onlyPen == 0 || s.irQueue[i].penID == onlyPen)
            copy[n++] = s.irQueue[i];
        else
            s.irQueue[kept++] = s.irQueue[i];
    }
    s.irQueueCount = kept;
    for (int p = 0; p < KP_SLOT_PENS; ++p)
        if (onlyPen == 0 || p == onlyPen)
            s.irPenCount[p] = 0;
    for (int i = 0; i < n; ++i) {
        const QueuedPoint& q = copy[i];
        // The queue holds tips alone, so the type need not be stored.
        dispatch(seq, comNo, q.penID, PEN_LEFTDOWN, q.x, q.y, q.parm1, q.parm2, q.parm3, q.parm4);
    }
}

// Decides whether a report of a composite board goes on, and which of its two sources, IR or EM,
// has the board. IR tips are held first, since an EM pen may also show up as an IR contact.
// Returns false when the report was dropped, queued or already replayed.
bool Pub::compositeGate(int seq, int comNo, int& penID, int penType, int x, int y, int parm1,
                        int parm2, int parm3, int parm4) {
    SlotState& s = m_slots[seq];
    // A choice of 0 or 1 admits that source alone, and 2 admits both.
    const int choice = m_pool.settings().compositeSource;
    const int source = parm2 == 1 ? 1 : 0;
    if (choice != 2 && source != choice)
        return false;
    const int64_t now = nowMs();
    const bool calibrating = m_pool.GetComStatus(seq) == COMSTATUS_CALIBRATE;
    const int emPen = penID >= 1 && penID <= 2 ? penID : 0;

    // Stores the tip and tells whether the IR contact is established: this pen has perPen points
    // queued, or at least three pens have some.
    auto queueTip = [&](int perPen) {
        if (s.irQueueCount < 40 && s.irPenCount[penID] < perPen) {
            s.irQueue[s.irQueueCount++] = QueuedPoint{penID, x, y, parm1, parm2, parm3, parm4};
            ++s.irPenCount[penID];
            PUB_LOGN("Pub_ProcessCursorData", 7, "Put into queue, g_nIRDataSeq=%d(%d, %d)!!!", s.irQueueCount, x, y);
        }
        int pens = 0;
        for (int p = 1; p < KP_SLOT_PENS; ++p)
            if (s.irPenCount[p] > 0)
                ++pens;
        return s.irPenCount[penID] >= perPen || pens >= 3;
    };

    if (m_set.emirTogether == 1) {
        if (source == 0) {
            for (int e = 1; e <= 2; ++e) {
                // An IR point within 1000 units of where an EM pen was less than 200 ms ago is
                // dropped. The test for age >= 0 covers a clock that was set back.
                const int64_t age = now - s.emLastTime[e];
                if (age >= 0 && age < 200 && within(s.emLast[e], x, y, 1000))
                    return false; // the EM pen's own IR shadow
            }
            if (!s.emStarted && !s.irStarted && m_appState != kAppRover) {
                if (penType == PEN_LEFTDOWN) {
                    if (queueTip(10)) {
                        // Set before the replay, since the replayed tips come through this gate
                        // again and would otherwise be queued once more. The current tip is part
                        // of the replay, hence the return of false below.
                        s.irStarted = true;
                        replayIrQueue(seq, comNo, 0);
                    }
                    return false;
                }
                if (penType == PEN_LEFTUP) {
                    replayIrQueue(seq, comNo, penID);
                    boardLeft(seq, comNo, 19);
                    return false;
                }
            }
            s.irStarted = true;
            return true;
        }
        // The working IR stroke lies where the EM pen now reports, so it is the same pen seen
        // twice. It is ended and its claim dropped, which lets the EM pen become the working pen.
        if (m_workPenID != 0 && m_workSeq == seq && s.irStarted &&
            within(s.pen[m_workPen].lastBoard, x, y, 1000) && s.pen[m_workPen].left == 0) {
            PUB_LOGN("Pub_ProcessCursorData", 6, "FORCE Switch2 !!!!!!!!!, IR -->>> EM");
            penLeft(seq, comNo, m_workPen, 21);
            m_workPenID = 0;
            m_workSeq = -1;
            s.irStarted = false;
        }
        // Besides opening the gate for EM reports, this switches off the close-pen rover test.
        s.emStarted = true;
        if (emPen) {
            s.emLast[emPen] = POINT{x, y};
            s.emLastTime[emPen] = now;
        }
        s.closeTestClosed = true;
        return true;
    }

    // From here one source owns the board until boardLeft: owner 0 is nobody, 1 is IR and 2 is EM.
    if (source == 0) {
        if (s.owner == 2 && !calibrating) {
            for (int e = 1; e <= 2; ++e) {
                const int64_t age = now - s.emLastTime[e];
                if (age >= 0 && age < 500 && within(s.emLast[e], x, y, 1000))
                    return false;
            }
            return false; // the EM pen owns the board
        }
        if (s.owner == 0 && !calibrating) {
            if (penType == PEN_LEFTDOWN) {
                // Five tips of one pen or three pens establish IR. Owner 1 is set before the
                // replay, so that the replayed tips find the gate open.
                if (queueTip(5)) {
                    s.owner = 1;
                    enterSpecialStatus(16, 2);
                    replayIrQueue(seq, comNo, 0);
                }
                return false;
            }
            if (penType == PEN_LEFTUP) {
                // A short tap ends before five tips. Taking ownership first lets its queued points
                // through, and boardLeft then ends the stroke and gives the board free again.
                s.owner = 1;
                replayIrQueue(seq, comNo, penID);
                boardLeft(seq, comNo, 19);
                return false;
            }
            s.owner = 1;
        }
        return true;
    }
    if (emPen) {
        s.emLast[emPen] = POINT{x, y};
        s.emLastTime[emPen] = now;
    }
    // During calibration EM reports pass without taking ownership, so the board is still free when
    // normal work resumes.
    if (calibrating)
        return true;
    if (s.owner == 0) {
        s.owner = 2;
        enterSpecialStatus(17, 1);
    } else if (s.owner == 1) {
        PUB_LOGN("Pub_ProcessCursorData", 6, "FORCE Switch !!!!!!!!!, IR -->>> EM");
        // boardLeft ends the IR strokes but also clears the owner, so owner 2 has to be set after
        // it. The pause that follows is spent with the dispatcher held.
        boardLeft(seq, comNo, 20);
        s.owner = 2;
        enterSpecialStatus(17, 1);
        sleepMs(10);
    }
    return true;
}

// ---- rover tests ---------------------------------------------------------------------

bool Pub::closePenRoverTest(int seq, int comNo, int penID, int& penType, int& x, int& y, int parm1,
                            int parm2, int parm3, int parm4) {
    // Detects a palm: three pens close together at the start of a gesture become a rover. True
    // lets the report go on, perhaps changed; false holds it back. Once decided, the test stays
    // closed until boardLeft opens it.
    SlotState& s = m_slots[seq];
    if (m_set.rover == 0 || s.emStarted)
        return true;
    if (m_appState == kAppRover && s.roverReports > 0) {
        // Rover state: every report is a rover report, at the mean of the
        // previous rover point and the new one, passed on every fourth time.
        penType = PEN_ROVER;
        // From 1000 and a new 2000 the point becomes 1500. The counter starts at 1, so two reports
        // are dropped before the first is passed on.
        x = (s.roverCur.x + x) / 2;
        y = (s.roverCur.y + y) / 2;
        s.roverCur = POINT{x, y};
        return (++s.roverReports % 4) == 0;
    }
    if (s.closeTestClosed)
        return true;

    // Plays the held points and closes the test. They go straight to processIRData, since they
    // were smoothed and mapped before being held. The extra parameters are those of the current
    // report; the held ones were not kept.
    auto closeAndReplay = [&]() {
        s.closeTestClosed = true;
        for (int p = 1; p < KP_SLOT_PENS; ++p) {
            const int n = s.closeCount[p];
            s.closeCount[p] = 0;
            for (int i = 0; i < n; ++i)
                processIRData(seq, comNo, p, PEN_LEFTDOWN, s.closeHeld[p][i].x, s.closeHeld[p][i].y, parm1,
                              parm2, parm3, parm4);
        }
    };

    // With one or two pens the wait is bounded: a single pen's first four tips are held, and the
    // fifth releases them and goes on as part of the stroke.
    if (s.closeCount[penID] >= 4) {
        closeAndReplay();
        return true;
    }
    // Counts the reporting pen even when none of its points is held yet.
    int pens = 0;
    for (int p = 1; p < KP_SLOT_PENS; ++p)
        if (s.closeCount[p] > 0 || p == penID)
            ++pens;
    if (pens < 3) {
        s.closeHeld[penID][s.closeCount[penID]++] = POINT{x, y};
        return false;
    }
    // Three pens down: all close together is a palm.
    bool close = true;
    // Compares points of different pens only: held ones with each other and with the current tip.
    // A pair more than 7000 apart on either axis makes this normal multi-pen work.
    for (int p = 1; p < KP_SLOT_PENS && close; ++p) {
        for (int i = 0; i < s.closeCount[p] && close; ++i) {
            const POINT& a = s.closeHeld[p][i];
            if (p != penID && !within(a, x, y, 7000))
                close = false;
            for (int q = p + 1; q < KP_SLOT_PENS && close; ++q)
                for (int j = 0; j < s.closeCount[q] && close; ++j)
                    if (!within(a, s.closeHeld[q][j].x, s.closeHeld[q][j].y, 7000))
                        close = false;
        }
    }
    if (!close) {
        closeAndReplay();
        return true;
    }
    PUB_LOGN("Pub_ProcessCursorData", 6, "    MultiPen very close, set to ROVER!!!, penID=%d, l_preAbsX=%d, l_preAbsY=%d", penID, x, y);
    // The held points are discarded, so a palm leaves no strokes behind.
    for (int p = 0; p < KP_SLOT_PENS; ++p)
        s.closeCount[p] = 0;
    s.closeTestClosed = true;
    penType = PEN_ROVER;
    s.roverCur = POINT{x, y};
    // Starts the averaging branch above, which takes effect once the application state is rover.
    s.roverReports = 1;
    return true;
}

// Classes a tip by its reading in parm1. Returns the type unchanged, a rover type, or -1 for a tip
// to be held back.
int Pub::arRoverTest(int seq, int penType, int x, int y, int parm1, bool testMode) {
    SlotState& s = m_slots[seq];
    if (m_set.rover == 0 || m_pool.CalInfo[seq].IsCalibrateOK != 1 || penType != PEN_LEFTDOWN)
        return penType;
    if (x < 101 || x > 65435 || y < 101 || y > 65435)
        return penType;
    // Once found, the rover stays until boardLeft, even if later readings are high again.
    if (s.arRover)
        return testMode ? PEN_ROVER_TEST : PEN_ROVER;
    const bool corner = (x <= 16000 || x >= 50000) && (y <= 16000 || y >= 50000);
    const int margin = corner ? 20 : 0;
    // Corners are allowed a lower reading: with a threshold of 300 the limit is 260, or 240 where
    // both axes are near an edge.
    if (parm1 >= m_set.threshold - margin - 40) {
        s.arLowRun = 0;
        return penType;
    }
    // Four low readings in a row are held back and the fifth makes a rover. A reading at the limit
    // or above restarts the run.
    if (++s.arLowRun < 5)
        return -1; // held back
    s.arRover = true;
    return testMode ? PEN_ROVER_TEST : PEN_ROVER;
}

// ---- pen handlers ---------------------------------------------------------------------

void Pub::processIRData(int seq, int comNo, int penID, int penType, int x, int y, int parm1,
                        int parm2, int parm3, int parm4) {
    SlotState& s = m_slots[seq];
    PenState& ps = s.pen[penID];
    const CONNECTINFO& con = m_pool.ConInfo[seq];
    // f and g are the movement allowed during press and hold, turned from pixels into absolute
    // units: 3 pixels on a width of 1920 give 102, and 6 give 204. An unknown screen size gives 0,
    // so the pen must then rest exactly.
    const int mul = con.boardType == BOARD_LXCCD ? 6 : 3;
    const int f = con.ActScreenX > 0 ? mul * 65536 / con.ActScreenX : 0;
    const int g = con.ActScreenY > 0 ? mul * 65536 / con.ActScreenY : 0;
    const POINT abs{x, y};

    if (con.boardType == BOARD_AR) {
        const int r = arRoverTest(seq, penType, x, y, parm1, false);
        if (r < 0)
            return;
        if (r == PEN_ROVER && penType != PEN_ROVER) {
            PUB_LOGN("ProcessIRData", 6, "    AR-Board, Actual type:ROVER(ret=%d)", r);
            // The tip had already pressed the button; it is released so that the rover does not go
            // on drawing.
            if (ps.down && m_appState != kAppRover) {
                mouseUp(seq, comNo, penID, abs);
                sleepMs(5);
            }
            penType = PEN_ROVER;
        }
    }
    if (penType == PEN_LEFTUP) {
        // In the rover state single lifts are ignored; the gesture ends through boardLeft.
        if (m_appState != kAppRover)
            penLeft(seq, comNo, penID, 5);
        return;
    }
    if (penType == PEN_ROVER) {
        // Here the service turns rover movement into scrolling and page gestures itself, and no
        // button is pressed.
        if (m_set.roverByService == 1) {
            m_appState = kAppRover;
            if (s.roverCount == 0) {
                s.roverStart = abs;
                s.roverCur = abs;
                s.roverCount = 1;
                PUB_LOGN("ProcessIRData", 6, "Begin Rover, (%d, %d)", x, y);
                return;
            }
            s.roverCur = abs;
            ++s.roverCount;
            // A nearly vertical move of more than 2500 gives one wheel step, positive for upwards.
            // The start then moves to this point, so a long move gives several steps. Sideways
            // movement is judged in boardLeft.
            if (std::abs(x - s.roverStart.x) < 1000 && std::abs(y - s.roverStart.y) > 2500) {
                PUB_LOGN("ProcessIRData", 6, "One-Scroll, (%d, %d) ->> (%d, %d)", s.roverStart.x, s.roverStart.y, x, y);
                if (m_deps.injection) {
                    m_deps.injection->SimulateMouseMove(comNo, s.roverStart.x, s.roverStart.y);
                    m_deps.injection->SimulateMouseWheel(y < s.roverStart.y ? 1 : -1);
                }
                s.roverStart = abs;
                s.roverCount = 1;
            }
            return;
        }
        if (m_appState != kAppRover) {
            // The stroke in progress is lifted at its own last position before the rover presses
            // the button as pen 1.
            if (m_workPenID != 0 && m_workSeq == seq && s.pen[m_workPen].down)
                mouseUp(seq, comNo, m_workPen, s.pen[m_workPen].lastAbs);
            enterSpecialStatus(8, 0);
            m_workSeq = seq;
            m_workPen = 1;
            m_workPenID = GetMTPenID(seq, 1);
            mouseDown(seq, comNo, 1, abs);
        } else if (m_deps.injection) {
            m_deps.injection->SimulateMouseMove(comNo, x, y);
        }
        return;
    }
    if (!isWorkPen(seq, penID)) {
        // A second pen shows that this is no press and hold, so the held points of the first are
        // given up.
        if (s.holdActive) {
            s.holdActive = 0;
            s.holdCount = 0;
            PUB_LOGN("ProcessIRData", 6, "    Begin double pen, don't simulate rightMouse!");
        }
        if (m_deps.app)
            m_deps.app->SendPenSignal(comNo, penID, PEN_LEFTDOWN, x, y, parm1, parm2);
        // Keeps the pen on the application's side until it lifts: claimWorkPen refuses it, and
        // penLeft sends the matching up.
        ps.appDown = true;
        return;
    }
    if (penType != PEN_LEFTDOWN)
        return;
    (void)parm3;
    (void)parm4;

    // Press and hold: a pen that rests for 600 ms gives a right click.
    if (s.holdDone)
        return;
    // The press is delayed while a hold is possible, so no button goes down at this point. If the
    // hold fails, the stored points are played as the start of the stroke.
    if (m_set.pressHoldRight == 1 && s.holdArmed) {
        const int64_t now = nowMs();
        if (!s.holdActive && !ps.down) {
            s.holdActive = 1;
            s.holdStart = now;
            s.holdPoint = abs;
            s.holdCount = 0;
            s.holdQueue[s.holdCount++] = abs;
            return;
        }
        if (s.holdActive) {
            if (std::abs(x - s.holdPoint.x) <= f && std::abs(y - s.holdPoint.y) <= g) {
                const int64_t held = now - s.holdStart;
                if (held > 600) {
                    if (m_deps.injection)
                        m_deps.injection->SimulateMouseRight(1, comNo, s.holdPoint.x, s.holdPoint.y);
                    s.holdActive = 0;
                    s.holdCount = 0;
                    // The rest of the stroke is ignored after the right click, until penLeft
                    // clears the flag.
                    s.holdDone = 1;
                    return;
                }
                // A full queue drops further points but the hold goes on.
                if (s.holdCount < 199)
                    s.holdQueue[s.holdCount++] = abs;
                return;
            }
            // Moved out: the held points become the start of a stroke.
            const int n = s.holdCount;
            s.holdActive = 0;
            s.holdCount = 0;
            // Disarmed until the working pen lifts, so a pause later in the same stroke cannot
            // give a right click.
            s.holdArmed = 0;
            for (int i = 0; i < n; ++i) {
                if (!ps.down)
                    mouseDown(seq, comNo, penID, s.holdQueue[i]);
                else if (m_deps.injection)
                    m_deps.injection->SimulateMouseMove(comNo, s.holdQueue[i].x, s.holdQueue[i].y);
            }
        }
    }
    if (!ps.down) {
        mouseDown(seq, comNo, penID, abs);
    } else {
        if (m_deps.injection)
            m_deps.injection->SimulateMouseMove(comNo, x, y);
        const POINT pix = toPixels(seq, abs);
        // The farthest distance from the press in pixels, not the path length. penLeft takes less
        // than 10 as a click.
        const int d = static_cast<int>(std::hypot(pix.x - ps.downPix.x, pix.y - ps.downPix.y));
        if (d > ps.maxMove)
            ps.maxMove = d;
    }
}

void Pub::processEMData(int seq, int comNo, int penID, int penType, int x, int y, int parm1,
                        int parm2, int /*parm3*/, int /*parm4*/) {
    SlotState& s = m_slots[seq];
    PenState& ps = s.pen[penID];
    const POINT abs{x, y};

    if (penType == PEN_BRUSHDOWN && m_appState != kAppBrush) {
        boardLeft(seq, comNo, 20);
        sleepMs(20);
        m_workSeq = seq;
        m_workPen = penID;
        m_workPenID = GetMTPenID(seq, penID);
        // boardLeft has just marked this pen as gone, and its later lift would be ignored without
        // this.
        ps.left = 0;
    }
    // Pens other than the working one may draw and lift, but not use buttons, eraser, rover or
    // brush.
    if (!isWorkPen(seq, penID) && penType != PEN_LEFTDOWN && penType != PEN_LEFTUP)
        return;

    // Length of the run of equal report types. The cases below wait for five in a row, so a few
    // stray reports switch nothing.
    if (penType == ps.runType) {
        ++ps.typeRun;
    } else {
        ps.runType = penType;
        ps.typeRun = 1;
    }
    if (penType != PEN_LEFTUP)
        ps.upRun = 0;

    switch (penType) {
    case PEN_RIGHTDOWN:
        // The right click itself is sent at the lift.
        if (ps.typeRun >= 5)
            s.rightKeyFlag = 1;
        return;
    case PEN_RESERVED:
        // Testing for exactly 5 sends the status once, however long the button is held.
        if (ps.typeRun == 5 && m_deps.app && m_deps.app->IsAppAlive())
            enterSpecialStatus(5, packPoint(toPixels(seq, ps.lastAbs)));
        return;
    case PEN_ERASER:
    case PEN_ROVER:
        if (ps.typeRun < 5)
            return;
        // The status goes out once, at the fifth report, while the button or the movement follows
        // from every report on.
        if (ps.typeRun == 5)
            enterSpecialStatus(penType == PEN_ERASER ? 6 : 8, 0);
        if (!ps.down)
            mouseDown(seq, comNo, penID, abs);
        else if (m_deps.injection)
            m_deps.injection->SimulateMouseMove(comNo, x, y);
        return;
    case PEN_BRUSHDOWN:
    case PEN_BRUSHUP:
        if (m_deps.app && m_deps.app->IsAppAlive()) {
            if (penType == PEN_BRUSHDOWN)
                m_appState = kAppBrush;
            m_deps.app->SendPenSignal(comNo, penID, penType, x, y, parm1, parm2);
            ps.wasDown = true;
            return;
        }
        // Without the application a brush draws like an ordinary tip, so the converted type runs
        // on into the code below the switch.
        penType = penType == PEN_BRUSHDOWN ? PEN_LEFTDOWN : PEN_LEFTUP;
        break;
    default:
        break;
    }

    if (penType == PEN_LEFTDOWN) {
        if (isWorkPen(seq, penID)) {
            if (ps.down) {
                if (m_deps.injection)
                    m_deps.injection->SimulateMouseMove(comNo, x, y);
                const POINT pix = toPixels(seq, abs);
                const int d = static_cast<int>(std::hypot(pix.x - ps.downPix.x, pix.y - ps.downPix.y));
                if (d > ps.maxMove)
                    ps.maxMove = d;
            } else {
                mouseDown(seq, comNo, penID, abs);
            }
        } else {
            if (m_deps.app)
                m_deps.app->SendPenSignal(comNo, penID, PEN_LEFTDOWN, x, y, parm1, parm2);
            ps.appDown = true;
            ps.wasDown = true;
        }
        return;
    }
    if (penType == PEN_LEFTUP) {
        // Sent at the first up. Clearing the flag here keeps penLeft from sending a second right
        // click.
        if (isWorkPen(seq, penID) && s.rightKeyFlag) {
            s.rightKeyFlag = 0;
            if (m_deps.injection)
                m_deps.injection->SimulateMouseRight(1, comNo, x, y);
        }
        if (ps.down || ps.wasDown || ps.appDown) {
            // A single up between two tips does not break the stroke, as the next tip resets
            // upRun.
            if (++ps.upRun >= 2)
                penLeft(seq, comNo, penID, isWorkPen(seq, penID) ? 8 : 7);
        }
    }
}

// ---- end of strokes -------------------------------------------------------------------

void Pub::penLeft(int seq, int comNo, int penID, int position) {
    // Ends one pen's stroke: it settles a pending hold, releases button or application contact,
    // detects double clicks and clears the pen. The position argument only marks the calling place
    // in the log.
    SlotState& s = m_slots[seq];
    PenState& ps = s.pen[penID];
    if (ps.left == 1)
        return;
    // Marked first, so that a second call for the same stroke returns at once.
    ps.left = 1;
    PUB_LOGN("Pub_PenLeftBoard", 7, "Pub_PenLeftBoard(comNo=%d, penID=%d, position=%d)", comNo, penID, position);
    // The pen's queued IR points and smoothing history go with it.
    int kept = 0;
    for (int i = 0; i < s.irQueueCount; ++i)
        if (s.irQueue[i].penID != penID)
            s.irQueue[kept++] = s.irQueue[i];
    s.irQueueCount = kept;
    s.irPenCount[penID] = 0;
    const int mtID = m_mtOfPen[seq][penID];
    if (mtID > 0)
        m_smoother.reset(mtID);
    const int64_t now = nowMs();
    const int status = m_pool.GetComStatus(seq);

    // Clears the stroke's state but keeps lastAbs and lastTime. It runs last, because the steps
    // before it read down, appDown and the position, and because it gives up the multi-touch id.
    auto finish = [&]() {
        if (m_set.manufacture == 10 && m_set.supportOEMSoftware == 1 && m_deps.app &&
            m_deps.app->IsPqAppRunning())
            m_deps.app->SetPenNoSignal(seq, penID, 1, PEN_LEFTUP, ps.lastAbs.x, ps.lastAbs.y);
        ReleaseMTPenID(seq, penID);
        const PenState fresh{};
        ps.down = 0;
        ps.hasAbs = false;
        ps.hotkeyPressed = 0;
        ps.hotkeyNo = -1;
        ps.typeRun = fresh.typeRun;
        ps.runType = fresh.runType;
        ps.upRun = 0;
        ps.wasDown = false;
        ps.appDown = false;
        ps.maxMove = 0;
        s.closeCount[penID] = 0;
    };

    const bool work = isWorkPen(seq, penID);
    bool click = false;
    if (work) {
        if (s.holdActive) {
            // A hold that ends before it became a right click is a tap.
            s.holdActive = 0;
            const int n = s.holdCount;
            s.holdCount = 0;
            // The hold time can run out without another report from the pen; the right click is
            // then made up for at the lift. A shorter hold becomes a press with its stored points,
            // and the release follows below.
            if (now - s.holdStart > 600) {
                if (m_deps.injection)
                    m_deps.injection->SimulateMouseRight(1, comNo, s.holdPoint.x, s.holdPoint.y);
            } else if (n > 0) {
                mouseDown(seq, comNo, penID, s.holdQueue[0]);
                for (int i = 1; i < n && m_deps.injection; ++i)
                    m_deps.injection->SimulateMouseMove(comNo, s.holdQueue[i].x, s.holdQueue[i].y);
            }
        }
        if (ps.down) {
            const int64_t lasted = now - ps.downTime;
            // A click stays within 10 pixels and 2 seconds and did not begin on a hotkey.
            click = ps.hotkeyPressed == 0 && ps.maxMove < 10 && lasted >= 0 && lasted < 2000;
        }
        // Hotkeys act when the pen lifts, not when it touches.
        if (ps.hotkeyPressed && m_deps.keys)
            m_deps.keys->DoKeyPress(comNo, ps.hotkeyNo);
        if (s.rightKeyFlag) {
            s.rightKeyFlag = 0;
            if (m_deps.injection)
                m_deps.injection->SimulateMouseRight(1, comNo, ps.lastAbs.x, ps.lastAbs.y);
        }
        // Press and hold is armed again for the next stroke, except where the
        // board drives touch contacts (the desktop handles press and hold).
        s.holdArmed = s.mouseOnly ? 1 : 0;
        s.holdDone = 0;
    } else {
        // A second pen's stroke went to the application: its lift goes there
        // too, also when no working pen is left (its board was lost), so that
        // the contact ends and its number is free for another stroke.
        if (ps.appDown && m_deps.app)
            m_deps.app->SendPenSignal(comNo, penID, PEN_LEFTUP, ps.lastAbs.x, ps.lastAbs.y, 0, 0);
        ps.appDown = false;
        // While another pen is the working pen, this one must not touch the mouse button or the
        // eraser, rover and brush states.
        if (m_workPenID != 0) {
            finish();
            return;
        }
    }

    if (m_appState == kAppEraser) {
        // The button goes up before the mode is left, so the application sees the stroke end in
        // the mode it was made in. mouseUp clears down, so neither a second release nor a double
        // click follows below.
        mouseUp(seq, comNo, penID, ps.lastAbs);
        enterSpecialStatus(7, packPoint(toPixels(seq, ps.lastAbs)));
    } else if (m_appState == kAppRover && m_set.roverByService == 0) {
        mouseUp(seq, comNo, penID, ps.lastAbs);
        enterSpecialStatus(9, packPoint(toPixels(seq, ps.lastAbs)));
    } else if (m_appState == kAppBrush) {
        if (m_deps.app)
            m_deps.app->SendPenSignal(comNo, penID, PEN_BRUSHUP, ps.lastAbs.x, ps.lastAbs.y, 0, 0);
        m_appState = kAppNormal;
    }
    // Copied before mouseUp clears the pen's down state.
    const bool wasDown = ps.down != 0;
    const POINT downPix = ps.downPix;
    const int64_t downTime = ps.downTime;
    if (ps.down)
        mouseUp(seq, comNo, penID, ps.lastAbs);

    if (work && wasDown && m_set.serviceDoubleClick == 1) {
        // Compares the places where the two strokes were pressed, with 6 pixels allowed per axis.
        const bool near = std::abs(downPix.x - m_prevStroke.pix.x) <= 6 &&
                          std::abs(downPix.y - m_prevStroke.pix.y) <= 6;
        const int64_t apart = downTime - m_prevStroke.time;
        if (click && m_prevStroke.valid && m_prevStroke.click && apart >= 0 && apart < 2000 && near) {
            if (m_deps.injection)
                m_deps.injection->SimulateMouseDClick(1, comNo, m_prevStroke.abs.x, m_prevStroke.abs.y);
            // Forgotten after a double click, so a third quick click starts a new pair.
            m_prevStroke = Stroke{};
        } else {
            if (!click)
                PUB_LOGN("Pub_PenLeftBoard", 6, "    Not click, don't SimulateMouseDClick!");
            else if (m_prevStroke.valid)
                PUB_LOGN("Pub_PenLeftBoard", 6, "    Too Far or Too close, don't SimulateMouseDClick!");
            // A stroke that was no click is stored too, so that click, drag, click does not count
            // as a double click.
            m_prevStroke = Stroke{true, click, downTime, downPix, ps.lastAbs};
        }
    }
    if (status >= COMSTATUS_CALIBRATE && status <= COMSTATUS_LINEARTEST && m_deps.events)
        m_deps.events->PenLeftBoard(comNo);
    finish();
}

// Ends the gesture of a whole board: it lifts the pens, resets the source, palm and AR decisions
// and judges the rover movement.
void Pub::boardLeft(int seq, int comNo, int position) {
    SlotState& s = m_slots[seq];
    if (s.touchArmed) {
        s.touchArmed = false;
        s.touchStay = -1;
        setEnableTouch(enableTouch() == 0 ? 1 : 0);
        PUB_LOGN("Pub_PenLeftBoard", 6, "   touch input switched %s", enableTouch() ? "on" : "off");
        if (m_deps.events)
            m_deps.events->RefreshMenu();
    }
    // Comes before the resets below, as penLeft still works with the slot's queue and hold state.
    // Pens that have already left return at once.
    for (int p = 1; p < KP_SLOT_PENS; ++p)
        penLeft(seq, comNo, p, 1);
    s.irQueueCount = 0;
    for (int& c : s.irPenCount)
        c = 0;
    s.closeTestClosed = false;
    for (int& c : s.closeCount)
        c = 0;
    s.owner = 0;
    s.emStarted = false;
    s.irStarted = false;
    s.arRover = false;
    s.arLowRun = 0;
    s.roverReports = 0;

    // Looks at every connected board: while a pen is still down on another one, the working pen
    // stays claimed.
    bool anyDown = false;
    for (int q = 0; q < KP_POOL_SLOTS && !anyDown; ++q)
        if (m_pool.IsUsed(q) && m_slots[q].penDownCount() > 0)
            anyDown = true;
    if (!anyDown && m_workPenID != 0) {
        PUB_LOGN("Pub_PenLeftBoard", 6, "   g_nWorkPenID(%d) Released!!!!", m_workPenID);
        m_workPenID = 0;
        m_workSeq = -1;
        m_workPen = 0;
    }
    if (s.roverCount > 2) {
        const int dx = s.roverCur.x - s.roverStart.x;
        const int dy = s.roverCur.y - s.roverStart.y;
        // A sideways move of over 1000 that is at least as wide as it is high sends a shortcut:
        // code 1 to the left, 2 to the right. From (30000, 20000) to (26000, 21000) dx is -4000,
        // which gives code 1.
        if (std::abs(dx) > 1000 && std::abs(dx) >= std::abs(dy)) {
            const int code = dx < 0 ? 1 : 2;
            PUB_LOGN("Pub_PenLeftBoard", 6, "End Rover, (%d)(%d, %d) ->> (%d, %d), dir=%d, diff=%d", s.roverCount,
                    s.roverStart.x, s.roverStart.y, s.roverCur.x, s.roverCur.y, code, dx);
            if (m_deps.injection)
                m_deps.injection->SimulateShortcutKey(comNo, code);
        }
    }
    // Leaves the rover state entered by the service itself; otherwise the next tips would still be
    // taken in that state.
    if (s.roverCount > 0 && m_appState == kAppRover && m_set.roverByService == 1)
        m_appState = kAppNormal;
    s.roverCount = 0;
    (void)position;
}

// ---- test page helpers ---------------------------------------------------------------

int Pub::CalcPenDownSpeed(int pen, int penType, int final) {
    if (pen < 0 || pen >= 12)
        return -1;
    Speed& sp = m_speed[pen];
    const int64_t now = nowMs();
    // Returns tips per second and starts anew: 101 tips over 1000 ms give 101. With no time
    // between first and last tip the result is -1. Since an up clears the count, the value must be
    // asked for before one is counted.
    if (final == 1) {
        const int64_t elapsed = sp.latest - sp.first;
        const int speed = elapsed > 0 ? static_cast<int>(int64_t(sp.count) * 1000 / elapsed) : -1;
        PUB_LOGN("Pub_CalcPenDownSpeed", 6, "pen[%d] counts[%d] in [%d]ms, speed[%d]", pen, sp.count, int(elapsed), speed);
        sp = Speed{};
        return speed;
    }
    if (penType == PEN_LEFTDOWN) {
        if (sp.count == 0)
            sp.first = now;
        ++sp.count;
        sp.latest = now;
    } else if (penType == PEN_LEFTUP) {
        sp = Speed{};
    }
    return -1;
}

void Pub::ProcessPentrayData(int comNo, int selectedPen, int code) {
    DispatchLock lock(*this);
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    const int status = m_pool.GetComStatus(seq);
    PUB_LOGN("Pub_ProcessPentrayData", 6, "Pub_ProcessPentrayData(seq=%d, comNo=%d, penSelected=%d, parm1=%d) status=%d", seq,
            comNo, selectedPen, code, status);
    // The tray is ignored while points are being collected.
    if (status == COMSTATUS_CALIBRATE || status == COMSTATUS_LINEARTEST)
        return;
    if (status == COMSTATUS_TEST) {
        // The test page tells the tray's point by its family field 2 and its type 10.
        constexpr int kTrayFamilyField = 2;
        if (m_deps.events)
            m_deps.events->GetTestPoint(comNo, kTrayFamilyField, 1, 1, 0, 0, 0, 0, PEN_HEARTBEAT, selectedPen, code, 0, 0);
        return;
    }
    // Pen in the high and code in the low 16 bits: pen 2 with code 3 gives 131075.
    enterSpecialStatus(10, selectedPen * 65536 + code);
}

// Unlike the pen tray, board buttons are passed on without a look at the slot's mode.
void Pub::ProcessButtonData(int comNo, int key) {
    PUB_LOGN("Pub_ProcessButtonData", 6, "Pub_ProcessButtonData(comNo=%d, ButtonNo=%d)", comNo, key);
    if (m_pool.GetSeq(comNo) < 0 || !m_deps.keys)
        return;
    DispatchLock lock(*this);
    m_deps.keys->ProcessKeyPress(comNo, 1, PEN_LEFTDOWN, key, 3, 0, 0, 0, 0);
}
