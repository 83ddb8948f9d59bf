/*
 * Turns raw board samples into calibration points, step by step. TakeSample averages nearby
 * samples until a point is accepted; accept then counts the step in m_adjust, and the function of
 * the mode stores the point and sets m_paint, the row shown next. After the targets come the
 * hotkey strips the board has, through hotkeyStart and afterStep, and finish closes the run.
 * stepBack moves both counters back together, so a jump made on the way forward needs its
 * counterpart there. CalTarget and CalibratedArea supply the geometry.
 */
#include "service/calibration/CalibrateSequence.h"

#include "service/pen/ServiceLog.h"

#include <QSize>

#include <cstdlib>

namespace kp::calibration {

namespace {
void seqLog(const char* tag, const char* fmt, int a, int p) { WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, fmt, a, p); }
} // namespace

const char* CalBoardProblem(const CalBoard& b) {
    if (b.boardType < 0 || b.boardType > 13) return "the board type has no calibration";
    // TakeSample compares with a strict less-than, so with 0 even the first sample, at distance 0
    // from its own mean, would be rejected.
    if (b.calibrateOffset <= 0) return "CalibrateOffset is not above 0: no sample could be taken";
    if (b.calibratePoints < 0) return "CalibratePoints is below 0";
    if (b.calibrateJump < 0) return "CalibrateJump is below 0";
    return nullptr;
}

SampleResult TakeSample(SampleAccumulator& acc, int x, int y, int oldX, int oldY, int offset, int jump, int need) {
    // preX of 0 marks an empty accumulator: the sample becomes its own mean.
    if (acc.preX == 0) {
        acc.preX = x;
        acc.preY = y;
        acc.meanX = x;
        acc.meanY = y;
        acc.sumX = acc.sumY = 0;
        acc.count = 0;
    }
    // Still near the last accepted point: the pen has not moved on to the new target, so the
    // sample does not count. A jump of 0 turns this test off.
    if (acc.preX != 0 && acc.preY != 0 && std::abs(x - oldX) + std::abs(y - oldY) < jump) {
        acc.preX = x;
        acc.preY = y;
        return SampleResult::Repeat;
    }
    // The mean follows the samples. With offset 10, x values 100, 104 and 108 give means 100, 102
    // and 104; 108 passes because it is compared with 102.
    if (std::abs(x - acc.meanX) < offset && std::abs(y - acc.meanY) < offset) {
        acc.sumX += x;
        acc.sumY += y;
        ++acc.count;
        acc.preX = x;
        acc.preY = y;
        acc.meanX = int(acc.sumX / acc.count);
        acc.meanY = int(acc.sumY / acc.count);
        if (acc.count >= need) {
            acc.clear();
            return SampleResult::Accepted;
        }
        return SampleResult::Collected;
    }
    acc.clear();
    return SampleResult::Strayed;
}

CalibrateSequence::CalibrateSequence(CalMode mode, const CalBoard& board) : m_mode(mode), m_board(board) {
    for (QPoint& h : m_history)
        h = QPoint(kUnset, kUnset);
    // Target 0, the centre, is not used with four corners; the first one shown is target 1.
    if (m_mode == CAL_FOURCORNER) m_paint = 1;
}

// The row that stands for finished, one past the last possible step of the mode.
int CalibrateSequence::finishValue() const {
    if (m_mode == CAL_TWENTYONE) return 28;
    if (m_mode == CAL_NORMAL && m_board.centreKey()) return 20;
    return 18;
}

SampleResult CalibrateSequence::sample(int x, int y) {
    if (m_ok) return SampleResult::Repeat;
    m_penOnTarget = true;
    const SampleResult r = TakeSample(m_acc, x, y, m_oldX, m_oldY, m_board.calibrateOffset, m_board.calibrateJump,
                                      m_board.calibratePoints + 1);
    if (r == SampleResult::Repeat)
        WriteDebugLog(LOG_CHANNEL_GUI, "OnWBClicked", 7, "still click on the last position, will return");
    else if (r == SampleResult::Strayed)
        WriteDebugLog(LOG_CHANNEL_GUI, "OnWBClicked", 7, "OnWBClicked333333333 click on invalid area");
    else if (r == SampleResult::Accepted) {
        WriteDebugLog(LOG_CHANNEL_GUI, "OnWBClicked", 6, "Get One Effective Point (%d, %d)", m_acc.meanX, m_acc.meanY);
        // TakeSample has already called clear, which must therefore leave the means standing.
        accept(m_acc.meanX, m_acc.meanY);
    }
    return r;
}

void CalibrateSequence::accept(int x, int y) {
    ++m_adjust;
    if (m_history_count < 31) ++m_history_count;
    m_history[m_history_count] = QPoint(m_oldX, m_oldY);
    m_oldX = x;
    m_oldY = y;
    switch (m_mode) {
    case CAL_NORMAL: nextNormal(x, y); break;
    case CAL_TWENTYONE: nextTwentyOne(x, y); break;
    case CAL_FOURCORNER: nextFourCorner(x, y); break;
    }
}

// Maps a step, counted from 1, to its place in m_points, or -1 when the point is not kept there.
// The layout is the same in all modes: 0 the centre, 1 to 8 clockwise from the top left, 9 to 14
// the strips, 15 and 16 the extra targets or the centre keys.
int CalibrateSequence::indexOfStep(int step) const {
    if (m_mode == CAL_TWENTYONE) {
        // Only nine of the 21 grid points are kept: step 11, the centre, goes to 0 and step 21,
        // bottom right, to 5.
        static const int grid[22] = {-1, 1, -1, 2, -1, 3, -1, -1, -1, -1, 8, 0, 4, -1, -1, -1, -1, 7, -1, 6, -1, 5};
        if (step >= 1 && step <= 21) return grid[step];
        if (step >= 22 && step <= 27) return step - 13;
        return -1;
    }
    if (m_mode == CAL_FOURCORNER) {
        if (step >= 1 && step <= 4) return 2 * step - 1;
    } else {
        if (step >= 1 && step <= 9) return step - 1;
        if (m_board.elevenTargets() && (step == 10 || step == 11)) return step + 5;
        if (m_board.centreKey() && (step == 18 || step == 19)) return step - 3;
    }
    if (step >= 12 && step <= 17) return step - 3;
    return -1;
}

void CalibrateSequence::nextNormal(int x, int y) {
    seqLog("GotoNextPoint", "  GotoNextPoint: m_nAdjustCount=%d,m_nPaintCount=%d", m_adjust, m_paint);
    const int a = m_adjust;
    const int idx = indexOfStep(a);
    if (idx >= 0) m_points[idx] = QPoint(x, y);
    if (a >= 1 && a <= 8) {
        m_paint = a;
    } else if (a == 9) {
        if (m_board.elevenTargets()) {
            m_paint = 9;
        } else {
            // Jumps over steps 10 and 11, which only eleven-target boards have, so that the first
            // hotkey is step 12.
            m_adjust = 11;
            hotkeyStart(0);
        }
    } else if (a == 10) {
        m_paint = 10;
    } else if (a == 11) {
        hotkeyStart(0);
    } else if (a == 12 || a == 14 || a == 16 || a == 18) {
        m_paint = a;
    } else if (a == 13 || a == 15 || a == 17) {
        afterStep(a, 0);
    } else if (a == 19) {
        m_paint = 19;
        m_adjust = 20;
        finish();
    }
}

void CalibrateSequence::nextTwentyOne(int x, int y) {
    seqLog("FakeGotoNextPoint", "FakeGotoNextPoint: m_nAdjustCount=%d,m_nPaintCount=%d", m_adjust, m_paint);
    const int a = m_adjust;
    if (a < kFakeSteps) m_fake[a] = QPoint(x, y);
    const int idx = indexOfStep(a);
    if (idx >= 0) m_points[idx] = QPoint(x, y);
    if (a < 21)
        m_paint = a;
    else if (a == 21)
        hotkeyStart(10);
    else if (a == 22 || a == 24 || a == 26)
        m_paint = a;
    else if (a == 23 || a == 25 || a == 27)
        afterStep(a - 10, 10);
}

void CalibrateSequence::nextFourCorner(int x, int y) {
    seqLog("Fake4GotoNextPoint", "Fake4GotoNextPoint: m_nAdjustCount=%d,m_nPaintCount=%d", m_adjust, m_paint);
    const int a = m_adjust;
    const int idx = indexOfStep(a);
    if (idx >= 0) m_points[idx] = QPoint(x, y);
    if (a >= 1 && a <= 3) {
        m_paint = 2 * a + 1;
    } else if (a == 4) {
        m_adjust = 11;
        hotkeyStart(0);
    } else if (a == 12 || a == 14 || a == 16) {
        m_paint = a;
    } else if (a == 13 || a == 15 || a == 17) {
        afterStep(a, 0);
    }
}

// Enters the first strip present. A skipped strip sets m_adjust as if its keys had been pressed:
// without a left strip it becomes 13, and the next point counts as step 14, the first right key.
// base is 10 with 21 targets.
void CalibrateSequence::hotkeyStart(int base) {
    WriteDebugLog(LOG_CHANNEL_GUI, "GotoNextPoint", 6,
                  "g_strForceKey.hotkeyFlag == %d, expressKey == %d, CheckKey == %d", m_board.hotkeyFlag,
                  m_board.expressKey, m_board.checkKey);
    if (m_board.wantsHotkeys()) {
        if (m_board.hasLeft) {
            m_paint = 11 + base;
            return;
        }
        if (m_board.hasRight) {
            m_adjust = 13 + base;
            afterStep(13, base);
            return;
        }
        if (m_board.hasLevel) {
            m_adjust = 15 + base;
            afterStep(15, base);
            return;
        }
    }
    m_adjust = finishValue();
    finish();
}

// What follows rows 13, 15 and 17 (reached by a point or by a jump).
void CalibrateSequence::afterStep(int row, int base) {
    const bool centre = m_mode == CAL_NORMAL && m_board.centreKey();
    const auto done = [&] {
        m_adjust = finishValue();
        finish();
    };
    if (row == 13) {
        if (m_board.hasRight) {
            m_paint = 13 + base;
        } else if (m_board.hasLevel) {
            m_adjust = 15 + base;
            afterStep(15, base);
        } else if (centre) {
            m_adjust = m_paint = 17;
        } else {
            done();
        }
    } else if (row == 15) {
        m_paint = 15 + base;
        if (m_board.hasLevel) return;
        if (centre)
            m_adjust = m_paint = m_board.hasLeft ? 17 : 18;
        else
            done();
    } else if (row == 17) {
        if (centre) {
            if (m_board.hasLeft)
                m_paint = 17;
            else
                m_adjust = m_paint = 18;
        } else {
            done();
        }
    }
}

void CalibrateSequence::finish() {
    WriteDebugLog(LOG_CHANNEL_GUI, "GotoNextPoint", 6, "Calibrate Ok, exit calibrate page");
    m_paint = finishValue();
    m_penOnTarget = false;
    m_ok = true;
    const bool keys = m_board.wantsHotkeys();
    if (!keys || !m_board.hasLeft) m_points[9] = m_points[10] = QPoint();
    if (!keys || !m_board.hasRight) m_points[11] = m_points[12] = QPoint();
    if (!keys || !m_board.hasLevel) m_points[13] = m_points[14] = QPoint();
    if (m_mode == CAL_FOURCORNER) {
        const QPoint* p = m_points;
        // The side targets and the centre are computed from the corners: (100, 100), (900, 104),
        // (904, 700) and (96, 696) give the top middle (500, 102) and the centre (500, 400).
        const auto mean = [](QPoint a, QPoint b) { return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); };
        m_points[2] = mean(p[1], p[3]);
        m_points[4] = mean(p[3], p[5]);
        m_points[6] = mean(p[5], p[7]);
        m_points[8] = mean(p[7], p[1]);
        m_points[0] =
            QPoint((p[1].x() + p[3].x() + p[5].x() + p[7].x()) / 4, (p[1].y() + p[3].y() + p[5].y() + p[7].y()) / 4);
    }
}

void CalibrateSequence::stepBack() {
    if (m_ok || m_adjust == 0) return;
    if (m_history_count > 0) --m_history_count;
    m_oldX = m_history[m_history_count].x();
    m_oldY = m_history[m_history_count].y();
    // Samples collected for the row being left must not count towards the earlier one.
    m_acc.clear();
    switch (m_mode) {
    case CAL_NORMAL: backNormal(); break;
    case CAL_TWENTYONE: backTwentyOne(); break;
    case CAL_FOURCORNER: backFourCorner(); break;
    }
    seqLog("GotoPrePoint", "  GotoPrePoint: m_nAdjustCount=%d,m_nPaintCount=%d", m_adjust, m_paint);
}

// Waiting at a hotkey row whose strip is absent falls through to the row
// before it, so that the step back always reaches the last target shown.
void CalibrateSequence::backNormal() {
    const auto set = [this](int a, int p) { m_adjust = a, m_paint = p; };
    int a = m_adjust;
    if (m_board.centreKey()) {
        if (a == 18) return set(17, 17);
        if (a == 17) {
            if (m_board.hasLevel) return set(16, 16);
            a = 15;
        }
    }
    // a is passed by reference: it comes back as 11 when no strip lies before, although m_adjust
    // may still hold 13, 15 or 17.
    if (backOverStrips(a)) return;
    // With nine targets the way forward jumped m_adjust from 9 to 11, so a plain decrement would
    // not reach target 8.
    if (a == 11) return set(8, 8);
    set(m_adjust - 1, m_adjust - 1);
}

// Rows 15 and 13 of the normal and four-corner modes: back to the last key
// of the strip before (true), or on to row 11 when no such strip exists.
bool CalibrateSequence::backOverStrips(int& a) {
    if (a == 15) {
        if (m_board.hasRight) return m_adjust = m_paint = 14, true;
        a = 13;
    }
    if (a == 13) {
        if (m_board.hasLeft) return m_adjust = m_paint = 12, true;
        a = 11;
    }
    return false;
}

void CalibrateSequence::backFourCorner() {
    const auto set = [this](int a, int p) { m_adjust = a, m_paint = p; };
    int a = m_adjust;
    if (backOverStrips(a)) return;
    if (a == 11) return set(3, 7);
    // Undoes the step of nextFourCorner: with 3 corners accepted, b is 2 and target 5 is shown
    // again.
    const int b = m_adjust - 1;
    set(b, b <= 3 ? 2 * b + 1 : b);
}

void CalibrateSequence::backTwentyOne() {
    const auto set = [this](int a, int p) { m_adjust = a, m_paint = p; };
    if (m_adjust < kFakeSteps) m_fake[m_adjust] = QPoint();
    int a = m_adjust;
    // Rows 25 and 23 may have been reached by a jump, so the strip before is looked up; without a
    // left strip the way back leads to target 20.
    if (a == 25) {
        if (m_board.hasRight) return set(24, 24);
        a = 23;
    }
    if (a == 23) return m_board.hasLeft ? set(22, 22) : set(20, 20);
    set(m_adjust - 1, m_adjust - 1);
}

int CalTargetCount(CalMode mode, int boardType) {
    if (mode == CAL_TWENTYONE) return 21;
    if (mode == CAL_FOURCORNER) return 4;
    return boardType == 3 ? 11 : 9;
}

QRect CalTarget(CalMode mode, int W, int H, int target) {
    if (mode == CAL_TWENTYONE) {
        const int rows[5] = {H / 32, H * 17 / 64, (H - 20) / 2 + 10, H * 47 / 64, H * 31 / 32};
        // The - 10 below cancels the + 10 of the middle entries, so the centre falls on the same
        // pixel as in the other modes: (950, 530) on 1920 x 1080.
        const int cols[5] = {W / 32, W * 17 / 64, (W - 20) / 2 + 10, W * 47 / 64, W * 31 / 32};
        static const int rowOf[21] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
        static const int colOf[21] = {0, 1, 2, 3, 4, 0, 1, 3, 4, 0, 2, 4, 0, 1, 3, 4, 0, 1, 2, 3, 4};
        if (target < 0 || target > 20) return {};
        return QRect(cols[colOf[target]] - 10, rows[rowOf[target]] - 10, 20, 20);
    }
    // The outer target centres lie at 1/32 and 31/32 of the page; at a width of 1920 the left
    // edges are 50, 950 and 1850.
    const int l = W / 32 - 10, c = (W - 20) / 2, r = W * 31 / 32 - 10;
    const int t = H / 32 - 10, m = (H - 20) / 2, b = H * 31 / 32 - 10;
    const QPoint at[11] = {
        {c, m}, {l, t}, {c, t}, {r, t}, {r, m}, {r, b}, {c, b}, {l, b}, {l, m}, {W / 4 - 10, t}, {W * 3 / 4 - 10, t}};
    if (target < 0 || target > 10) return {};
    return QRect(at[target], QSize(20, 20));
}

QSize CalibratedArea(bool subScreen, int boardPosition, QSize primary, QSize secondary) {
    if (subScreen) return secondary;
    // A position other than 0 takes half the primary width, so 1920 becomes 960; the height stays
    // whole.
    return QSize(boardPosition != 0 ? primary.width() / 2 : primary.width(), primary.height());
}

} // namespace kp::calibration
