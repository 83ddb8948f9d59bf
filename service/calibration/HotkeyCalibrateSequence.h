// The hotkey calibration of production: the first and the last key of each
// hotkey strip are pressed with the pen, and from these six points the real
// key size and spacing of each strip and the rectangle of every key follow.
// HotkeyCalibrateSequence is the page's point sequence without a window;
// SaveHotkeyCalibrateParm and SetHotkeyBoundInfo are the two computations,
// also used by the board-information writer with points it already has.
#pragma once

#include "service/calibration/CalibrateSequence.h"

#include <cstdint>

namespace kp::calibration {

// What the board-information writer knows of the board's strips.
struct HotkeyBoardInfo {
    int nLeftHotkeyNum = 0, nRightHotkeyNum = 0, nBottomHotkeyNum = 0; // keys per strip, 0 none
    int boardType = 0;
    int keyWidth = 0, keyHeight = 0, keyInterval = 0; // nominal, board units
};

// Measured strips: sizes and the first key's rectangle of each strip.
struct REALHOTKEYINFO {
    int32_t nHeight = 0, nWidth = 0, nInterval = 0;
    int32_t nHeightR = 0, nWidthR = 0, nIntervalR = 0;
    int32_t nHeightB = 0, nWidthB = 0, nIntervalB = 0;
    int32_t nX0L = 0, nY0L = 0, nX1L = 0, nY1L = 0;
    int32_t nX0R = 0, nY0R = 0, nX1R = 0, nY1R = 0;
    int32_t nX0B = 0, nY0B = 0, nX1B = 0, nY1B = 0;
};

constexpr int kKeyTableKeys = 150; // 0..49 left, 50..99 right, 100..149 bottom

// The key table: layout code and the rectangle of every key that exists.
struct KEYINFO {
    int32_t layout = 0;
    int32_t nSeqNo[kKeyTableKeys] = {};
    int32_t X0[kKeyTableKeys] = {}, X1[kKeyTableKeys] = {};
    int32_t Y0[kKeyTableKeys] = {}, Y1[kKeyTableKeys] = {};
    int32_t K0[kKeyTableKeys] = {}, K1[kKeyTableKeys] = {}, K3[kKeyTableKeys] = {};
};

// Process-wide records the page and the writer share.
extern HotkeyBoardInfo g_stBoardInfo;
extern QPoint g_pHotkeyCalibratePoints[6];
extern REALHOTKEYINFO g_stRealHotkeyInfo;
extern KEYINFO g_stKeyInfo;

// Copies the six points (0/1 first and last left key, 2/3 right, 4/5 bottom)
// and measures each strip. A strip whose first point has x <= 0, which has a
// single key, or whose nominal pitch or measured distance is 0 keeps its
// previous measured sizes (there is nothing to measure from); false when a
// strip with keys was left so.
bool SaveHotkeyCalibrateParm(int pointsNum, const QPoint* points, const HotkeyBoardInfo& info, QPoint* stored,
                             REALHOTKEYINFO& real);
// Fills the rectangle of every existing key from the measured strips; no
// rectangle reaches past the board's edge at 0.
void SetHotkeyBoundInfo(const REALHOTKEYINFO& real, const QPoint* points, KEYINFO& keys);

class HotkeyCalibrateSequence {
public:
    HotkeyCalibrateSequence(const HotkeyBoardInfo& info, const CalBoard& board);

    const CalBoard& board() const { return m_board; }
    SampleResult sample(int x, int y);
    void penUp() { m_acc.clear(); }

    int adjustCount() const { return m_adjust; }
    int paintCount() const { return m_paint; }
    bool finished() const { return m_ok; }
    bool penOnTarget() const { return m_penOnTarget; }
    int effectivePoints() const { return m_acc.count; }
    // Points 1..6 as taken (0 unused).
    QPoint point(int i) const { return i >= 0 && i < 7 ? m_points[i] : QPoint(); }
    // The six points 0..5 in the order the computations take them.
    void sixPoints(QPoint* out) const;
    // Whether the strip of step p (0..5) exists.
    bool stripOfStep(int p) const;

private:
    void next(int x, int y);
    void finish();

    HotkeyBoardInfo m_info;
    CalBoard m_board;
    QPoint m_points[7];
    int m_adjust = 0, m_paint = 0;
    int m_oldX = kUnset, m_oldY = kUnset;
    SampleAccumulator m_acc;
    bool m_penOnTarget = true;
    bool m_ok = false;
};

} // namespace kp::calibration
