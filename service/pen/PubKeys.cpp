/*
 * Turns presses on the boards' key strips into keyboard shortcuts, messages to the whiteboard
 * application or its start. ProcessKeyPress filters and renumbers a press and remembers it in the
 * m_pre fields; DoKeyPress finds it there by its raw number, looks the key up in the button
 * solutions and carries it out. For boards that isEMFamily accepts, ProcessKeyPress calls
 * DoKeyPress itself; for the others it only times the hold, and DoKeyPress has to be called from
 * outside. Pub_SimulateKeyPress is a separate way in that leaves the m_pre fields alone.
 */
#include "service/pen/PubKeys.h"

#include "platform/win/KpClock.h"
#include "service/pen/PUBComClass.h"
#include "service/pen/Pub.h"
#include "service/pen/PubInjection.h"
#include "service/pen/PubTrace.h"
#include "service/pen/WinAPP.h"

// The three pointers may be null; each use tests for it.
CPubKeys::CPubKeys(Pub& pub, CPubInjection* injection, CWinAppLink* app, PUBComClass* bridge)
    : m_pub(pub), m_inj(injection), m_app(app), m_bridge(bridge) {}

void CPubKeys::setSolutions(QList<ButtonSolution> solutions) {
    if (solutions.size() > 40)
        solutions.resize(40);
    m_solutions = std::move(solutions);
}

int64_t CPubKeys::now() const { return m_pub.nowMs(); }

// The first match wins if an id occurs twice. The pointer leads into m_solutions, so it must not
// be kept across setSolutions.
const ButtonSolution* CPubKeys::findSolution(int id) const {
    for (const ButtonSolution& s : m_solutions)
        if (s.solutionID == id)
            return &s;
    return nullptr;
}

bool CPubKeys::isEMFamily(int t, int compositeSource) {
    return t == BOARD_EM || t == BOARD_EMIR || t == BOARD_EM2 || t == BOARD_NEWEMIR_EM ||
           (t == BOARD_NEWEMIR && compositeSource != 0);
}

void CPubKeys::ProcessKeyPress(int comNo, int penID, int penType, int keyNo, int side, int offX, int offY,
                               int keyX, int keyY) {
    CConnectPool& pool = m_pub.pool();
    const int seq = pool.GetSeq(comNo);
    if (seq < 0)
        return;
    int solution = pool.HotInfo[seq].expressKey;
    // Side 3 counts keys from 1 and has a fixed solution, so its key 1 becomes 0 here.
    if (side == 3) {
        keyNo -= 1;
        solution = 6;
    }
    PUB_LOG(6, "Pub_ProcessKeyPress(comNo=%d, ButtonNo=%d, status=%d, solutionID=%d, preButtonNo=%d, "
               "preButtomTime=%d, MTPenID=%d, g_nWorkPenID=%d, posFlag=%d)",
            comNo, keyNo, penType, solution, m_preButtonNo, int(m_preTime), 0, m_pub.workPenID(), side);
    const int status = pool.GetComStatus(seq);
    if (status != COMSTATUS_NORMAL) {
        // A board under test only reports the press, with the key number not yet renumbered.
        if (status == COMSTATUS_TEST && penType == PEN_LEFTDOWN && m_bridge)
            m_bridge->EmitGetTestButton(comNo, penID, keyNo, side, offX, offY, 0, 0);
        return;
    }
    if (solution == 0)
        return;
    // A key pressed by a pen other than the working pen (of any board) is not served.
    if (m_pub.workPenID() != 0 && (m_pub.workSeq() != seq || m_pub.workPen() != penID))
        return;
    // DoKeyPress is called with this number, so it is kept apart before keyNo is shifted below.
    const int rawKey = keyNo;
    // Keys 48 and 49 are remembered without a time or position and skip the renumbering;
    // DoKeyPress handles them before any solution is looked up.
    if (keyNo == 48 || keyNo == 49) {
        if (penType == PEN_LEFTDOWN) {
            m_preButtonNo = keyNo;
            m_preRawKey = rawKey;
            m_preSide = side;
        }
        return;
    }
    // Renumbering of bottom strips and of the second board of a pair.
    if (solution == 104 && side == 2)
        keyNo += 100;
    const CONNECTINFO& c = pool.ConInfo[seq];
    // The right-hand board of a pair gets its own key range: key 5 becomes 155 on a board starting
    // at x 1920, or on one at 0 whose partner starts below 0.
    if (m_set.dual == 1) {
        if (c.ActScreenStartX > 0) {
            keyNo += 150;
        } else if (c.ActScreenStartX == 0 && pool.TotalNum() == 2) {
            for (int q = 0; q < KP_POOL_SLOTS; ++q)
                if (q != seq && pool.IsUsed(q) && pool.ConInfo[q].ActScreenStartX < 0)
                    keyNo += 150;
        }
    } else if (m_set.dual == 3 && c.mapType == 2) {
        keyNo += 150;
    }
    // Dividing by 65536 keeps the largest position inside the area: keyX 65535 on a width of 1920
    // gives 1919.
    const int px = int(int64_t(c.ActScreenX) * keyX / 65536 + c.ActScreenStartX);
    const int py = int(int64_t(c.ActScreenY) * keyY / 65536 + c.ActScreenStartY);
    // A pen number outside 0..9 shares the pressed flag of pen 0.
    const int pen = penID >= 0 && penID < 10 ? penID : 0;

    if (isEMFamily(c.boardType, m_pub.compositeSource())) {
        if (penType == PEN_LEFTDOWN && side == 3) {
            // A key the board reports itself is one whole press: no pen-up of
            // it ever comes through here, so it is carried out at once.
            m_preButtonNo = keyNo;
            m_preRawKey = rawKey;
            m_preSide = side;
            m_preX = px;
            m_preY = py;
            DoKeyPress(comNo, rawKey);
            return;
        }
        if (penType == PEN_LEFTDOWN) {
            m_pressedFlag[pen] = true;
            m_preButtonNo = keyNo;
            m_preRawKey = rawKey;
            m_preSide = side;
            m_preX = px;
            m_preY = py;
        } else if (penType == PEN_LEFTUP && m_pressedFlag[pen]) {
            // Runs the key remembered at pen-down, not the one under the pen now: down on 4 and up
            // on 5 carries out 4.
            DoKeyPress(comNo, m_preRawKey);
            m_pressedFlag[pen] = false;
            if (keyNo != m_preButtonNo) {
                m_preButtonNo = keyNo;
                m_preRawKey = rawKey;
                if (m_app)
                    m_app->SendButtonToApp(comNo, m_pub.workPenID(), PEN_LEFTUP, solution, keyNo, side, px, py);
            }
        }
        return;
    }
    if (penType != PEN_LEFTDOWN)
        return;
    // The first report of a key starts the clock; further pen-down reports of the same key measure
    // how long it is held.
    if (keyNo != m_preButtonNo) {
        m_preButtonNo = keyNo;
        m_preRawKey = rawKey;
        m_preSide = side;
        m_preX = px;
        m_preY = py;
        m_preTime = now();
        return;
    }
    if (m_preTime < 0)
        return; // the long press of this key was sent already
    const int64_t held = now() - m_preTime;
    if (m_set.hotkeyMode == 1) {
        if (held > 3000) {
            PUB_LOG(6, "hotkey held %d ms: touch switch armed", int(held));
            m_pub.ArmTouchSwitch(comNo);
            m_preTime = -1;
        }
        return;
    }
    // First report at 1000 ms: one at 1800 is not yet a long press, one at 1801 is. While the
    // application is not alive nothing is marked as sent, so the key can still run as a short
    // press.
    if (held > 800 && m_app && m_app->IsAppAlive()) {
        m_app->SendButtonToApp(comNo, m_pub.workPenID(), PEN_LEFTUP, solution, keyNo, side, px, py);
        m_preTime = -1;
    }
}

void CPubKeys::DoKeyPress(int comNo, int keyNo) {
    PUB_LOG(6, "DoKeyPress(%d, %d) g_nDoKeyPress=%d\n", comNo, keyNo, 1);
    CConnectPool& pool = m_pub.pool();
    const int seq = pool.GetSeq(comNo);
    if (seq < 0)
        return;
    // The press remembered for this key carries its renumbered key and position;
    // a long press already sent leaves nothing to carry out.
    int key = keyNo;
    int side = 0;
    if (m_preRawKey == keyNo && m_preButtonNo >= 0) {
        key = m_preButtonNo;
        side = m_preSide;
        // A negative m_preTime means "long press sent" only for keys that are timed. The EM family
        // and keys 48 and 49 never set it, so they are left out; otherwise their presses would be
        // swallowed.
        const bool longSent = m_preTime < 0 && !isEMFamily(pool.ConInfo[seq].boardType, m_pub.compositeSource()) &&
                              key != 48 && key != 49;
        // Cleared before any return, so one remembered press is used once. m_preSide, m_preX and
        // m_preY stay; the position is still sent below.
        m_preButtonNo = -1;
        m_preRawKey = -1;
        m_preTime = -1;
        if (longSent)
            return;
    }
    const int64_t t = now();
    // The same key within 200 ms is dropped, whichever board it comes from. A dropped call does
    // not restart the time: of calls at 0, 150 and 210 ms, the first and third run.
    if (m_executedOnce && key == m_lastKey && t - m_lastKeyTime < 200)
        return;
    m_lastKey = key;
    m_lastKeyTime = t;
    m_executedOnce = true;
    if (key == 48) {
        if (m_inj)
            m_inj->SimulateShortcutKey(comNo, 11);
        return;
    }
    if (key == 49) {
        if (m_inj)
            m_inj->SimulateShortcutKey(comNo, 18);
        return;
    }
    const int solution = side == 3 ? 6 : pool.HotInfo[seq].expressKey;
    const int workPen = m_pub.workPenID();
    // These two solutions go straight to the application, with no lookup and no alive test.
    if (solution == 13 || solution == 14) {
        if (m_app)
            m_app->SendButtonToApp(comNo, workPen, PEN_LEFTDOWN, solution, key, side, 0, 0);
        return;
    }
    const ButtonSolution* sol = findSolution(solution);
    if (!sol) {
        PUB_LOG(3, "   Can't find solutionID(%d)", solution);
        return;
    }
    // Undoes the renumbering: 155, 105 and 5 all give button 5. The test for 150 has to come
    // first, as 155 is above 100 too.
    const int index = key >= 150 ? key - 150 : key >= 100 ? key - 100 : key;
    if (index < 0 || index >= sol->buttons.size()) {
        PUB_LOG(3, "   solutionID=%d has no key %d", solution, key);
        return;
    }
    const ButtonSolution::Button& b = sol->buttons[index];
    const int alive = m_app ? m_app->IsAppAlive() : 0;
    PUB_LOG(6, "   solutionID=%d, KeyType=%d, IsAppRuning=%d\n", solution, b.type, alive);
    if (b.type == 1) {
        if (m_inj)
            m_inj->SimulateShortcutKey(comNo, b.function);
    } else if (b.type == 2) {
        // Type 2 prefers the application and falls back to the shortcut when it is not running.
        if (alive && m_app)
            m_app->SendButtonToApp(comNo, workPen, PEN_LEFTDOWN, solution, key, side, m_preX, m_preY);
        else if (m_inj)
            m_inj->SimulateShortcutKey(comNo, b.function);
    } else if (!alive && m_pub.settings().supportOEMSoftware != 1) {
        if (m_app)
            m_app->Start(0);
    } else if (m_app) {
        m_app->SendButtonToApp(comNo, workPen, PEN_LEFTDOWN, solution, key, side, m_preX, m_preY);
    }
}

// Presses a button without a board: comNo and position are 0 and the pen is 1. There is no repeat
// check, and type 1 buttons, which are plain shortcuts, are not sent.
void CPubKeys::Pub_SimulateKeyPress(int solutionID, int buttonID) {
    if (!m_app || !m_app->IsAppAlive())
        return;
    const ButtonSolution* sol = findSolution(solutionID);
    if (!sol) {
        PUB_LOG(3, "Pub_SimulateKeyPress, Can't find solutionID(%d)", solutionID);
        return;
    }
    // buttonNum and the list are separate values, so both limit the index.
    if (buttonID < 0 || buttonID >= sol->buttonNum || buttonID >= sol->buttons.size()) {
        PUB_LOG(3, "Pub_SimulateKeyPress, wrong buttonID(%d)(max=%d)", buttonID, sol->buttonNum);
        return;
    }
    const int type = sol->buttons[buttonID].type;
    PUB_LOG(6, "Pub_SimulateKeyPress(solutionID=%d, buttonID=%d, keyType=%d", solutionID, buttonID, type);
    if (type == 1 || m_app->IsPqAppRunning())
        return;
    m_app->SendButtonToApp(0, 1, PEN_LEFTDOWN, solutionID, buttonID, 0, 0, 0);
}
