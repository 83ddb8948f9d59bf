// The point sequence of the calibration page, without any window: the targets
// of the three modes (nine screen points, twenty-one grid points, four
// corners), the acceptance of pen samples, the hotkey strips that follow the
// screen points, the step back and the finish. The page (Calibrate) feeds it
// the samples of the board and draws what it holds.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>

namespace kp::calibration {

// Calibration modes: nine screen points, twenty-one grid points (nine of them
// used for the mapping), four corners (the other five derived).
enum CalMode : int { CAL_NORMAL = 0, CAL_TWENTYONE = 1, CAL_FOURCORNER = 2 };

constexpr int kCalPoints = 17;
constexpr int kFakeSteps = 28; // twenty-one-point steps 1..27
constexpr int kUnset = 0xffff;

// What the sequence needs of the board being calibrated.
struct CalBoard {
    int boardType = 0;
    int calibratePoints = 3;    // samples per point: one more than this is needed
    int calibrateOffset = 1000; // largest distance of a sample from the running mean
    int calibrateJump = 1000;   // smallest distance of a new point from the last one
    int hotkeyFlag = 1;         // HOTKEYSET/hotkeyflag
    int expressKey = 0;         // hotkey layout code
    int checkKey = 0;
    int hasLeft = 0, hasRight = 0, hasLevel = 0; // keys on each strip

    bool wantsHotkeys() const { return hotkeyFlag != 0 && expressKey != 0 && checkKey != 0 && expressKey != 16; }
    bool centreKey() const { return boardType == 2 && expressKey == 3; }
    bool elevenTargets() const { return boardType == 3; }
};

// Why a board cannot be calibrated with its settings; nullptr when it can.
const char* CalBoardProblem(const CalBoard& b);

// Samples of one point: a point is taken when more than calibratePoints
// consecutive samples stay within calibrateOffset of their running mean.
struct SampleAccumulator {
    int count = 0;
    int preX = 0, preY = 0;
    int64_t sumX = 0, sumY = 0;
    int meanX = 0, meanY = 0;
    void clear() {
        count = 0;
        preX = preY = 0;
        sumX = sumY = 0;
    }
};

// What one sample did.
enum class SampleResult { Repeat, Collected, Strayed, Accepted };

// The shared acceptance of the calibration pages: a sample near the last
// accepted point (sum of the absolute differences below jump) is ignored, a
// sample within offset of the mean is added, any other clears the samples.
// need is the number of samples that completes a point; the mean is in
// acc.meanX/meanY when the answer is Accepted (the accumulator is cleared).
SampleResult TakeSample(SampleAccumulator& acc, int x, int y, int oldX, int oldY, int offset, int jump, int need);

class CalibrateSequence {
public:
    CalibrateSequence(CalMode mode, const CalBoard& board);

    CalMode mode() const { return m_mode; }
    const CalBoard& board() const { return m_board; }

    // One sample in board coordinates.
    SampleResult sample(int x, int y);
    // The pen left the board: the samples of the current point are dropped.
    void penUp() { m_acc.clear(); }
    // Backspace: one step back (nothing after the finish or at step 0).
    void stepBack();

    int adjustCount() const { return m_adjust; } // A
    int paintCount() const { return m_paint; }   // the target shown
    bool finished() const { return m_ok; }
    bool penOnTarget() const { return m_penOnTarget; }
    int effectivePoints() const { return m_acc.count; }
    int finishValue() const;
    QPoint lastPoint() const { return {m_oldX, m_oldY}; }

    const QPoint* points() const { return m_points; } // 17 points for the mapping
    QPoint point(int i) const { return i >= 0 && i < kCalPoints ? m_points[i] : QPoint(); }
    QPoint fakePoint(int step) const { return step >= 0 && step < kFakeSteps ? m_fake[step] : QPoint(); }

    // The point a step stores (normal and four-corner steps 1..17,
    // twenty-one-point steps 1..27); -1 when it stores none.
    int indexOfStep(int step) const;

private:
    void accept(int x, int y);
    void nextNormal(int x, int y);
    void nextTwentyOne(int x, int y);
    void nextFourCorner(int x, int y);
    // The hotkey strips after the screen points; base 0 (normal, four
    // corners) or 10 (twenty-one points) is added to every step number.
    void hotkeyStart(int base);
    void afterStep(int row, int base);
    void finish();
    void backNormal();
    void backFourCorner();
    void backTwentyOne();
    bool backOverStrips(int& a);

    CalMode m_mode;
    CalBoard m_board;
    QPoint m_points[kCalPoints];
    QPoint m_fake[kFakeSteps];
    QPoint m_history[32];
    int m_history_count = 0;
    int m_adjust = 0;
    int m_paint = 0;
    int m_oldX = kUnset, m_oldY = kUnset;
    SampleAccumulator m_acc;
    bool m_penOnTarget = false;
    bool m_ok = false;
};

// Target squares (20 x 20, left and top edge) of a calibrated area W x H.
// Normal and four-corner mode: targets 0..10 (0 centre, 1..8 the ring from
// the top-left clockwise, 9 and 10 the extra top points of eleven-target
// boards). Twenty-one-point mode: the grid targets 0..20 row by row.
QRect CalTarget(CalMode mode, int W, int H, int target);
int CalTargetCount(CalMode mode, int boardType);

// The size of the calibrated area: the secondary screen when the board sits
// there, else the primary screen, its width halved for a half-screen page.
QSize CalibratedArea(bool subScreen, int boardPosition, QSize primary, QSize secondary);

} // namespace kp::calibration
