/*
 * Holds the shared services the pen layer's dispatcher builds on: its lock with postponed pauses,
 * slot lookups, multi-touch ids and coordinate mapping. A board point enters MapWBToAbsulate,
 * which either hands it to the key handler as a strip key or turns it into an absolute point;
 * PixlMap and toPixels turn absolute points into screen pixels. Functions given a comNo first look
 * up its pool slot and do no mapping when there is none. The Pub_ functions forward to the single
 * object from Pub::instance().
 */
#include "service/pen/Pub.h"

#include "service/pen/PubConfig.h"
#include "service/pen/PubTrace.h"

#include <chrono>
#include <thread>
#include <utility>

Pub::Pub(const PubDeps& deps) {
    setDeps(deps);
}

Pub::~Pub() = default;

Pub& Pub::instance() {
    // Declared before pub because pub keeps a pointer to it: statics are destroyed in reverse
    // order, so the records outlive the object that uses them.
    static PubConfigCalibrations records;
    static Pub pub([] {
        PubDeps d;
        d.calibrations = &records;
        return d;
    }());
    return pub;
}

void Pub::setDeps(const PubDeps& deps) {
    // Replaces the whole set: a pointer left null in deps also clears the one set before. The
    // pointers are borrowed, so their objects must outlive their use here.
    m_deps = deps;
    m_pool.setAppLink(deps.app);
}

int64_t Pub::nowMs() const {
    const kp::win::MonotonicClock& c = m_deps.clock ? *m_deps.clock : kp::win::currentClock();
    return static_cast<int64_t>(c.nanoseconds() / 1000000ull);
}

namespace {
// The calling thread's hold of a dispatcher's lock, and the pause it owes
// when it lets go.
thread_local int t_lockDepth = 0;
// A sum, so several waits asked for during one hold become a single pause: 20 ms and 30 ms are
// taken as 50 ms.
thread_local int t_owedPauseMs = 0;
} // namespace

// Under the lock this only notes the debt and returns at once, so code after the call must not
// count on the time having passed. Without the lock the wait happens here.
void Pub::sleepMs(int ms) const {
    if (!m_deps.sleeps || ms <= 0)
        return;
    if (t_lockDepth > 0)
        t_owedPauseMs += ms;
    else
        takePause(ms);
}

void Pub::takePause(int ms) const {
    if (m_deps.pause)
        m_deps.pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Pub::DispatchLock::DispatchLock(Pub& pub) : m_pub(pub) {
    m_pub.m_lock.lock();
    // Counts nested holds of this thread, since the mutex is recursive and only the outermost
    // release really frees it.
    ++t_lockDepth;
}

Pub::DispatchLock::~DispatchLock() {
    // An inner release leaves the debt for the outermost one. The exchange also zeroes it, so the
    // next hold does not pay it again.
    const int pause = --t_lockDepth == 0 ? std::exchange(t_owedPauseMs, 0) : 0;
    m_pub.m_lock.unlock();
    // Must come after the unlock, or the other readers would wait too. It runs in a destructor, so
    // the pause function must not throw.
    if (pause > 0)
        m_pub.takePause(pause);
}

// Gives a pointer into the pool itself, not a copy: what the caller writes through it changes the
// slot.
CONNECTINFO* Pub::SlotConnectInfo(int seq) {
    return m_pool.IsUsed(seq) ? &m_pool.ConInfo[seq] : nullptr;
}

FREQINFO* Pub::SlotFreqInfo(int seq) {
    return m_pool.IsUsed(seq) ? &m_pool.FreqInfo[seq] : nullptr;
}

int Pub::SetCalInfo(int seq, int pointsNum, const int32_t* xy) {
    if (!xy || pointsNum != KP_CAL_POINTS)
        return -1;
    POINT p[KP_CAL_POINTS];
    // The input is x, y pairs in one row: point 3 comes from xy[6] and xy[7].
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        p[i] = POINT{xy[2 * i], xy[2 * i + 1]};
    return m_pool.SetCalInfo(seq, pointsNum, p);
}

int Pub::SlotScreenPoints(int seq, int32_t* xy18) {
    if (!xy18 || !m_pool.IsUsed(seq))
        return -1;
    const CALIBRATEINFO cal = m_pool.CalInfo[seq];
    if (cal.IsCalibrateOK != 1)
        return -1;
    // Standard points: 0 centre, 1..8 the ring from the top-left corner
    // clockwise; the grid runs row by row from the top-left corner.
    static constexpr int kGrid[9] = {1, 2, 3, 8, 0, 4, 7, 6, 5};
    // Example: i = 5, the right end of the middle row, takes standard point 4 (right edge middle)
    // into xy18[10] and xy18[11].
    for (int i = 0; i < 9; ++i) {
        xy18[2 * i] = cal.std[kGrid[i]].x;
        xy18[2 * i + 1] = cal.std[kGrid[i]].y;
    }
    return 0;
}

int Pub::SlotCalibrationValues(int seq, int32_t* values34) {
    if (!values34 || !m_pool.IsUsed(seq))
        return -1;
    const CALIBRATEINFO cal = m_pool.CalInfo[seq];
    if (cal.IsCalibrateOK != 1)
        return -1;
    for (int i = 0; i < KP_CAL_POINTS; ++i) {
        values34[2 * i] = cal.points[i].x;
        values34[2 * i + 1] = cal.points[i].y;
    }
    return 0;
}

// ---- multi-touch ids ---------------------------------------------------------

int Pub::GetMTPenID(int seq, int penID) {
    // Gives the same id on repeated calls until ReleaseMTPenID; -1 when the arguments are out of
    // range or no id is free. It takes no lock itself.
    if (seq < 0 || seq >= KP_POOL_SLOTS || penID < 0 || penID >= KP_SLOT_PENS)
        return -1;
    int& id = m_mtOfPen[seq][penID];
    if (id > 0)
        return id;
    int chosen = -1;
    // Example: pen 2 of one slot gets id 2; pen 2 of a second slot, with 1 and 2 in use, gets 3.
    // Pen 0 has no valid number of its own and always goes to the search.
    if (penID >= 1 && penID < 30 && !m_mtInUse[penID]) {
        chosen = penID;
    } else {
        // Another board's pen holds the pen's own number: the lowest free id,
        // passing over 9, the brush's number on the window link, which the
        // application takes for a finger on its first pen.
        for (int i = 1; i < 30 && chosen < 0; ++i)
            if (i != kBrushContact && !m_mtInUse[i])
                chosen = i;
        // The brush's number is given out by the search only when the other 28 ids are taken.
        if (chosen < 0 && !m_mtInUse[kBrushContact])
            chosen = kBrushContact;
    }
    if (chosen < 0)
        return -1;
    m_mtInUse[chosen] = true;
    id = chosen;
    // The working pen keeps its place when its stroke starts again under a
    // new id: what is injected and mirrored for it carries the new one.
    if (m_workPenID != 0 && m_workSeq == seq && m_workPen == penID)
        m_workPenID = chosen;
    return chosen;
}

void Pub::ReleaseMTPenID(int seq, int penID) {
    if (seq < 0 || seq >= KP_POOL_SLOTS || penID < 0 || penID >= KP_SLOT_PENS)
        return;
    // m_workPenID stays as it is, so GetMTPenID can still recognise the working pen by slot and
    // pen number and move it to its new id.
    int& id = m_mtOfPen[seq][penID];
    if (id > 0 && id < 30)
        m_mtInUse[id] = false;
    id = 0;
}

int Pub::GetPenIndexOfMTPenID(int mtID) const {
    // Zero marks a pen without an id and would match the first such entry, so it is turned away
    // first. The answer 10 means no pen holds the id.
    if (mtID <= 0)
        return 10;
    for (int s = 0; s < KP_POOL_SLOTS; ++s)
        for (int p = 0; p < KP_SLOT_PENS; ++p)
            if (m_mtOfPen[s][p] == mtID)
                return p;
    return 10;
}

// ---- calibration mapping ------------------------------------------------------

int Pub::MapWBToAbsulate(int comNo, int penID, int penType, int x, int y, POINT* abs) {
    // Answers 0 for a mapped point, 3 for a strip key, 2 when not calibrated, -1 for an unknown
    // port and -2 during the hold-off. abs is written only for 0 and 2.
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return -1;
    // Within two seconds after calibration ended the board's points are not
    // used. A clock reading before the hold-off time (which a monotonic clock
    // never gives) does not block either.
    const int64_t since = nowMs() - m_slots[seq].holdOff;
    // With a hold-off time of 10000, a report at 11999 is refused and one at 12000 goes on. Slots
    // start at -1000000, so a clock near zero does not block a new one.
    if (since >= 0 && since < 2000)
        return -2;
    const CALIBRATEINFO& cal = m_pool.CalInfo[seq];
    if (cal.IsCalibrateOK != 1) {
        PUB_LOGN("Pub_MapWBToAbsulate", 7, "   Not yet calibrated!");
        if (abs)
            *abs = POINT{0, 0};
        return 2;
    }
    const CONNECTINFO& con = m_pool.ConInfo[seq];
    const PubExpressKey k = PubFindExpressKey(cal, m_pool.HotInfo[seq], con.boardType, con.mapType,
                                              m_pool.settings().hotkeyFlag, x, y);
    // Side 3 means the point lies on no strip key.
    if (k.side != 3) {
        PUB_LOGN("Pub_MapWBToAbsulate", 6, "   Express Button(side:%d, KeyNo:%d, (%d, %d))", k.side, k.key, x, y);
        if (penID >= 1 && penID < KP_SLOT_PENS) {
            PenState& ps = m_slots[seq].pen[penID];
            ps.hotkeyPressed = 1;
            ps.hotkeyNo = k.key;
        }
        // Remembers the last key hit until a point maps to the screen, which sets it back to -1.
        m_preButtonNo = k.key;
        if (m_deps.keys)
            m_deps.keys->ProcessKeyPress(comNo, penID, penType, k.key, k.side, k.offX, k.offY,
                                         k.centreX, k.centreY);
        return 3;
    }
    POINT p{};
    PubMapPoint(cal, con.boardType, con.mapType, x, y, &p);
    if (abs)
        *abs = p;
    m_preButtonNo = -1;
    return 0;
}

void Pub::PixlMap(int comNo, int x, int y, POINT* pixel) {
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0 || !pixel || m_pool.CalInfo[seq].IsCalibrateOK != 1)
        return;
    const CONNECTINFO& c = m_pool.ConInfo[seq];
    // For a screen 1920 wide starting at 1920, x = 32768 gives 960 + 1920 = 2880, and 65535 gives
    // the last column, 3839. The 64-bit product cannot overflow on wide screens.
    pixel->x = static_cast<LONG>(int64_t(c.ActScreenX) * x / 65536 + c.ActScreenStartX);
    pixel->y = static_cast<LONG>(int64_t(c.ActScreenY) * y / 65536 + c.ActScreenStartY);
}

void Pub::MapByStandardPoints(int comNo, int x, int y, POINT* abs) {
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    const CONNECTINFO& c = m_pool.ConInfo[seq];
    // Maps without the hold-off, calibration and strip key checks of MapWBToAbsulate.
    PubMapPoint(m_pool.CalInfo[seq], c.boardType, c.mapType, x, y, abs);
}

int Pub::GetExpressButton(int comNo, int x, int y, int* key, int* side, int* offX, int* offY,
                          int* centreX, int* centreY) {
    const int seq = m_pool.GetSeq(comNo);
    // For an unknown port the defaults of PubExpressKey are what the caller gets. Unlike
    // MapWBToAbsulate, this lookup changes no pen state and presses no key; null out pointers are
    // skipped.
    PubExpressKey k;
    if (seq >= 0) {
        const CONNECTINFO& c = m_pool.ConInfo[seq];
        k = PubFindExpressKey(m_pool.CalInfo[seq], m_pool.HotInfo[seq], c.boardType, c.mapType,
                              m_pool.settings().hotkeyFlag, x, y);
    }
    if (key)
        *key = k.key;
    if (side)
        *side = k.side;
    if (offX)
        *offX = k.offX;
    if (offY)
        *offY = k.offY;
    if (centreX)
        *centreX = k.centreX;
    if (centreY)
        *centreY = k.centreY;
    return k.side;
}

void Pub::SmoothPoints(int boardType, int mtID, POINT* pt) {
    // The levels are read from the settings on each call, so a change takes effect with the next
    // point.
    m_smoother.smooth(boardType, mtID, m_set.phdLevel, m_set.slowSmooth, pt);
}

POINT Pub::toPixels(int seq, const POINT& abs) const {
    // seq is not checked here; the caller must pass a valid slot. The cast drops the fraction:
    // width 1920 from 0 with abs.x = 32768 gives 960.01, so 960.
    const CONNECTINFO& c = m_pool.ConInfo[seq];
    return POINT{static_cast<LONG>(double(c.ActScreenX) * abs.x / 65535.0 + c.ActScreenStartX),
                 static_cast<LONG>(double(c.ActScreenY) * abs.y / 65535.0 + c.ActScreenStartY)};
}

// ---- process-wide entry points ---------------------------------------------------

void Pub_ProcessCursorData(int comNo, int penID, int penType, int x, int y, int parm1, int parm2,
                           int parm3, int parm4) {
    // Whichever process-wide function runs first builds the object.
    Pub::instance().ProcessCursorData(comNo, penID, penType, x, y, parm1, parm2, parm3, parm4);
}
void Pub_PenLeftBoard(int comNo, int penID, int leftType, int position) {
    Pub::instance().PenLeftBoard(comNo, penID, leftType, position);
}
int Pub_BoardConnected(const CONNECTINFO& con, const HOTKEYINFO& hot, const FREQINFO& freq) {
    return Pub::instance().BoardConnected(con, hot, freq);
}
void Pub_BoardDisconnected(int comNo) {
    Pub::instance().BoardDisconnected(comNo);
}
int Pub_MapWBToAbsulate(int comNo, int penID, int penType, int x, int y, POINT* abs) {
    return Pub::instance().MapWBToAbsulate(comNo, penID, penType, x, y, abs);
}
void Pub_PixlMap(int comNo, int x, int y, POINT* pixel) {
    Pub::instance().PixlMap(comNo, x, y, pixel);
}
void Pub_MapByStandardPoints(int comNo, int x, int y, POINT* abs) {
    Pub::instance().MapByStandardPoints(comNo, x, y, abs);
}
int Pub_StartCalibrate(int comNo) {
    return Pub::instance().StartCalibrate(comNo);
}
void Pub_EndCalibrate(int comNo) {
    Pub::instance().EndCalibrate(comNo);
}
void Pub_StartTestMode(int comNo) {
    Pub::instance().StartTestMode(comNo);
}
void Pub_EndTestMode() {
    Pub::instance().EndTestMode();
}
int Pub_StartLinearTest(int comNo) {
    return Pub::instance().StartLinearTest(comNo);
}
void Pub_EndLinearTest(int comNo) {
    Pub::instance().EndLinearTest(comNo);
}
void Pub_SaveCalibrateParm(int comNo, int pointsNum, const POINT* points, int pos) {
    Pub::instance().SaveCalibrateParm(comNo, pointsNum, points, pos);
}
int Pub_SetScreenParm(int comNo, int width, int height, int startX, int startY) {
    return Pub::instance().SetScreenParm(comNo, width, height, startX, startY);
}
void Pub_FreshScreenInfo() {
    Pub::instance().FreshScreenInfo();
}

// ---- switches set by the other parts of the service ---------------------------------

void Pub::ArmTouchSwitch(int comNo) {
    DispatchLock lock(*this);
    const int seq = m_pool.GetSeq(comNo);
    if (seq < 0)
        return;
    // Only sets the flag; enableTouch() does not change here.
    m_slots[seq].touchArmed = true;
    PUB_LOGN("Pub_ProcessKeyPress", 6, "   touch switch armed on COM%d", comNo);
}

void Pub::SetWorkPen(int seq, int penID) {
    if (seq < 0 || seq >= KP_POOL_SLOTS || penID < 0 || penID >= KP_SLOT_PENS)
        return;
    DispatchLock lock(*this);
    // May give the pen an id it did not have yet. When none is free, the old working pen stays.
    const int id = GetMTPenID(seq, penID);
    if (id < 1)
        return;
    // The three fields change together under the lock, because GetMTPenID compares slot and pen
    // before it renews m_workPenID.
    m_workSeq = seq;
    m_workPen = penID;
    m_workPenID = id;
}
