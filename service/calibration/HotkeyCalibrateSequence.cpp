/*
 * Turns pen samples into up to six strip end points, and those points into key sizes and
 * rectangles. HotkeyCalibrateSequence averages samples and steps through the strips the board has,
 * leaving absent ones at (0, 0). SaveHotkeyCalibrateParm then scales the nominal key sizes by the
 * measured distances, and SetHotkeyBoundInfo repeats each strip's first rectangle along the strip.
 * The two must run in that order, since the second reads the sizes and points the first stored.
 */
#include "service/calibration/HotkeyCalibrateSequence.h"

#include "service/pen/ServiceLog.h"

#include <algorithm>
#include <cstdlib>

namespace kp::calibration {

HotkeyBoardInfo g_stBoardInfo;
QPoint g_pHotkeyCalibratePoints[6];
REALHOTKEYINFO g_stRealHotkeyInfo;
// The nSeqNo entries must be set before SetHotkeyBoundInfo runs, because it skips each key whose
// entry is 0.
KEYINFO g_stKeyInfo;

namespace {

void hkLog(int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, "HotkeyCalibrate", level, fmt, v...);
}

// The first key's rectangle around point a, oriented towards point b along
// the strip (vertical strips compare y, the bottom strip x). A key measured
// closer to the board's edge than half its size ends at the edge, so that
// the rectangle still holds the key's centre.
void firstKey(QPoint a, bool ascending, int hw, int hh, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    // Only the edge at 0 is clamped. With a = (40, 100), hw = 60 and hh = 30 the rectangle runs
    // from x 0 to 100 and y 70 to 130, not from x = -20.
    const int32_t left = std::max(a.x() - hw, 0), top = std::max(a.y() - hh, 0);
    if (ascending) {
        x0 = left, x1 = a.x() + hw, y0 = top, y1 = a.y() + hh;
    } else {
        // For a strip pressed in descending order both axes are swapped, so x0 and y0 hold the
        // larger values; the example above gives x0 = 100, x1 = 0, y0 = 130, y1 = 70.
        x0 = a.x() + hw, x1 = left, y0 = a.y() + hh, y1 = top;
    }
}

// One side strip measured from its first and last key; false when it
// cannot be (one key, no pitch, both presses at one height).
bool sideStrip(const char* name, QPoint a, QPoint b, int keys, const HotkeyBoardInfo& info, int32_t& h, int32_t& w,
               int32_t& gap, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    const int pitch = info.keyHeight + info.keyInterval;
    const int dist = std::abs(a.y() - b.y());
    // The factor below divides by keys - 1 and by pitch, and a zero distance would shrink the key
    // to nothing. Returning here leaves the output references untouched.
    if (keys < 2 || pitch <= 0 || dist == 0) {
        hkLog(3, "%s strip not measured (keys %d, nominal pitch %d, distance %d): previous sizes kept", name, keys,
              pitch, dist);
        return false;
    }
    // The factor is measured pitch over nominal pitch. Five keys of height 800 and interval 200
    // with end presses 5000 apart give 5000 / 4 / 1000 = 1.25, so height becomes 1000 and interval
    // 250. The width takes the same factor, as only the y distance is measured; fractions are cut
    // off.
    const double f = double(dist) / (keys - 1) / pitch;
    h = int32_t(f * info.keyHeight);
    w = int32_t(f * info.keyWidth);
    gap = int32_t(f * info.keyInterval);
    firstKey(a, a.y() < b.y(), w / 2, h / 2, x0, y0, x1, y1);
    return true;
}

} // namespace

bool SaveHotkeyCalibrateParm(int pointsNum, const QPoint* points, const HotkeyBoardInfo& info, QPoint* stored,
                             REALHOTKEYINFO& r) {
    hkLog(6, "HotkeyCalibrate::SaveHotkeyCalibrateParm   pointsNum[%d]", pointsNum);
    // Nothing is stored or measured on this path, so the previous points and sizes remain.
    if (!points || pointsNum < 6) return false;
    for (int i = 0; i < 6; ++i) {
        stored[i] = points[i];
        hkLog(6, "g_pHotkeyCalibratePoints[%d] x:%d, y:%d", i, points[i].x(), points[i].y());
    }
    bool ok = true;
    // The &= always evaluates its right side, so a left strip that cannot be measured does not
    // keep the right one from being measured.
    if (info.nLeftHotkeyNum > 0 && points[0].x() > 0)
        ok &= sideStrip("left", points[0], points[1], info.nLeftHotkeyNum, info, r.nHeight, r.nWidth, r.nInterval,
                        r.nX0L, r.nY0L, r.nX1L, r.nY1L);
    if (info.nRightHotkeyNum > 0 && points[2].x() > 0)
        ok &= sideStrip("right", points[2], points[3], info.nRightHotkeyNum, info, r.nHeightR, r.nWidthR, r.nIntervalR,
                        r.nX0R, r.nY0R, r.nX1R, r.nY1R);
    // The bottom strip keeps the nominal sizes unscaled and therefore cannot fail; its second
    // point only decides the direction.
    if (info.nBottomHotkeyNum > 0 && points[4].x() > 0) {
        r.nWidthB = info.keyWidth;
        r.nHeightB = info.keyHeight;
        r.nIntervalB = info.keyInterval;
        firstKey(points[4], points[4].x() < points[5].x(), r.nWidthB / 2, r.nHeightB / 2, r.nX0B, r.nY0B, r.nX1B,
                 r.nY1B);
    }
    hkLog(6, "g_stRealHotkeyInfo.nHeight == %d, nWidth == %d, nInterval == %d", r.nHeight, r.nWidth, r.nInterval);
    hkLog(6, "g_stRealHotkeyInfo.nHeightR == %d, nWidthR == %d, nIntervalR == %d", r.nHeightR, r.nWidthR, r.nIntervalR);
    hkLog(6, "g_stRealHotkeyInfo.nHeightB == %d, nWidthB == %d, nIntervalB == %d", r.nHeightB, r.nWidthB, r.nIntervalB);
    return ok;
}

void SetHotkeyBoundInfo(const REALHOTKEYINFO& r, const QPoint* p, KEYINFO& k) {
    hkLog(6, "SetHotkeyBoundInfo()");
    for (int j = 0; j < kKeyTableKeys; ++j) {
        if (k.nSeqNo[j] == 0) continue;
        if (j <= 49) {
            // Each key is the first rectangle moved by j pitches, downwards or upwards according
            // to the two presses. With height 1000, interval 250 and nY0L = 500, key 2 gets d =
            // 2500 and Y0 = 3000. The branches below subtract 50 or 100 to count from their own
            // strip's first key.
            const int d = j * (r.nHeight + r.nInterval) * (p[0].y() < p[1].y() ? 1 : -1);
            k.X0[j] = r.nX0L, k.X1[j] = r.nX1L, k.Y0[j] = r.nY0L + d, k.Y1[j] = r.nY1L + d;
        } else if (j <= 99) {
            const int d = (j - 50) * (r.nHeightR + r.nIntervalR) * (p[2].y() < p[3].y() ? 1 : -1);
            k.X0[j] = r.nX0R, k.X1[j] = r.nX1R, k.Y0[j] = r.nY0R + d, k.Y1[j] = r.nY1R + d;
        } else {
            const int d = (j - 100) * (r.nWidthB + r.nIntervalB) * (p[4].x() < p[5].x() ? 1 : -1);
            k.Y0[j] = r.nY0B, k.Y1[j] = r.nY1B, k.X0[j] = r.nX0B + d, k.X1[j] = r.nX1B + d;
        }
        // A key towards the board's edge ends there, as the first one does.
        for (int32_t* v : {&k.X0[j], &k.X1[j], &k.Y0[j], &k.Y1[j]})
            *v = std::max(*v, 0);
        hkLog(7, "  g_stKeyInfo[%d]: X0 %d X1 %d Y0 %d Y1 %d K0 %d K1 %d K3 %d", j, k.X0[j], k.X1[j], k.Y0[j], k.Y1[j],
              k.K0[j], k.K1[j], k.K3[j]);
    }
    // This has to follow the loop, since it replaces whatever was computed for keys 100 to 102,
    // and it does so even if their nSeqNo is 0. Key 102 lies between 100 and 101 here, which an
    // even pitch could not produce.
    if (k.layout == 16) {
        static const int32_t fixed[3][4] = {
            {588, 14297, 31757, 32298}, {18417, 32158, 31990, 32474}, {15452, 17426, 31941, 32442}};
        for (int i = 0; i < 3; ++i) {
            k.X0[100 + i] = fixed[i][0], k.X1[100 + i] = fixed[i][1];
            k.Y0[100 + i] = fixed[i][2], k.Y1[100 + i] = fixed[i][3];
        }
    }
}

// Starts at the first strip that has keys: a board with only right and bottom strips begins at
// step 2. With no strips both counters stay 0 and sample() takes nothing.
HotkeyCalibrateSequence::HotkeyCalibrateSequence(const HotkeyBoardInfo& info, const CalBoard& board)
    : m_info(info), m_board(board) {
    hkLog(6, "HotkeyCalibrate::OnInitDialog");
    if (info.nLeftHotkeyNum > 0)
        m_adjust = m_paint = 0;
    else if (info.nRightHotkeyNum > 0)
        m_adjust = m_paint = 2;
    else if (info.nBottomHotkeyNum > 0)
        m_adjust = m_paint = 4;
}

bool HotkeyCalibrateSequence::stripOfStep(int p) const {
    if (p == 0 || p == 1) return m_info.nLeftHotkeyNum > 0;
    if (p == 2 || p == 3) return m_info.nRightHotkeyNum > 0;
    if (p == 4 || p == 5) return m_info.nBottomHotkeyNum > 0;
    return false;
}

// Without any strip this returns Repeat each time and the sequence never finishes. Otherwise
// samples gather in m_acc, and an accepted result passes its mean position on to next().
SampleResult HotkeyCalibrateSequence::sample(int x, int y) {
    hkLog(8, "g_stBoardInfo.nLeftHotkeyNum == %d, nRightHotkeyNum == %d, nBottomHotkeyNum == %d", m_info.nLeftHotkeyNum,
          m_info.nRightHotkeyNum, m_info.nBottomHotkeyNum);
    if (m_ok || (m_info.nLeftHotkeyNum <= 0 && m_info.nRightHotkeyNum <= 0 && m_info.nBottomHotkeyNum <= 0))
        return SampleResult::Repeat;
    m_penOnTarget = true;
    const SampleResult r = TakeSample(m_acc, x, y, m_oldX, m_oldY, m_board.calibrateOffset, m_board.calibrateJump,
                                      m_board.calibratePoints + 1);
    if (r == SampleResult::Accepted) next(m_acc.meanX, m_acc.meanY);
    return r;
}

// m_adjust is raised before storing, so the point of step p lands in m_points[p + 1]. The switch
// then picks the next strip that exists or finishes.
void HotkeyCalibrateSequence::next(int x, int y) {
    ++m_adjust;
    hkLog(6, "HotkeyCalibrate::m_nAdjustCount == %d", m_adjust);
    if (m_adjust > 6) return;
    m_points[m_adjust] = QPoint(x, y);
    m_oldX = x, m_oldY = y;
    const bool right = m_info.nRightHotkeyNum > 0, bottom = m_info.nBottomHotkeyNum > 0;
    switch (m_adjust) {
    case 1: m_paint = 1; break;
    case 2:
        // Without a right strip m_adjust jumps to 4, so the next two points still land in slots 5
        // and 6. A board with left and bottom strips thus fills 1, 2, 5 and 6.
        if (right)
            m_paint = 2;
        else if (bottom)
            m_adjust = m_paint = 4;
        else
            finish();
        break;
    case 3: m_paint = 3; break;
    case 4:
        if (bottom)
            m_paint = 4;
        else
            finish();
        break;
    case 5: m_paint = 5; break;
    case 6:
        m_paint = 6;
        finish();
        break;
    }
}

// The value 7 lies past the last step, so the page labels all points and prompts for none. Absent
// strips are left at (0, 0), which fails the x > 0 tests in SaveHotkeyCalibrateParm.
void HotkeyCalibrateSequence::finish() {
    hkLog(6, "GtoNextPoint:: m_nAdjustCount >=7");
    m_adjust = m_paint = 7;
    m_penOnTarget = false;
    m_ok = true;
    if (m_info.nLeftHotkeyNum <= 0) m_points[1] = m_points[2] = QPoint();
    if (m_info.nRightHotkeyNum <= 0) m_points[3] = m_points[4] = QPoint();
    if (m_info.nBottomHotkeyNum <= 0) m_points[5] = m_points[6] = QPoint();
    hkLog(6, "Hotkey Calibrate Ok,exit");
}

// Shifts the one-based points down by one; out must have room for six.
void HotkeyCalibrateSequence::sixPoints(QPoint* out) const {
    for (int i = 0; i < 6; ++i)
        out[i] = m_points[i + 1];
}

} // namespace kp::calibration
