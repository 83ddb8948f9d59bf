// Alignment of the two sensors of a composite board (EM pen sensor and IR
// touch frame): at each of four corner targets the EM pen is pressed, both
// sensors report, their samples are averaged apart, and after the fourth
// target the bilinear map from EM onto IR coordinates follows. The page
// (ComplexBrdCalibrate) feeds it; this part has no window.
#pragma once

#include "service/calibration/CalibrateSequence.h"

namespace kp::calibration {

// Report sources of a composite board in double mode.
enum : int { SOURCE_IR = 0, SOURCE_EM = 1 };

// Results of the last composite calibration (the writer stores the floats in
// the board's flash).
extern QPoint g_pEmCalibratePoints[4];
extern QPoint g_pIrCalibratePoints[4];
extern double g_dTransforParam[8];
extern float g_fTransforParam[8];

class ComplexCalibrateSequence {
public:
    explicit ComplexCalibrateSequence(const CalBoard& board) : m_board(board) {}

    const CalBoard& board() const { return m_board; }
    // One report; answers whether it completed a target.
    bool sample(int source, int x, int y);

    int adjustCount() const { return m_adjust; }
    int paintCount() const { return m_paint; }
    bool finished() const { return m_ok; }
    // The four targets gave no map (three or more on one line): nothing was stored.
    bool refused() const { return m_refused; }
    bool penOnTarget() const { return m_penOnTarget; }
    int emEffective() const { return m_em.count; }
    int irEffective() const { return m_ir.count; }
    QPoint emPoint(int step) const { return step >= 1 && step <= 4 ? m_emPts[step] : QPoint(); }
    QPoint irPoint(int step) const { return step >= 1 && step <= 4 ? m_irPts[step] : QPoint(); }
    const double* params() const { return m_params; }

    // Reports dropped after each target before samples count.
    static constexpr int kEmSkip = 15, kIrSkip = 5;

private:
    void next(QPoint em, QPoint ir);

    CalBoard m_board;
    SampleAccumulator m_em, m_ir;
    int m_emSkip = 0, m_irSkip = 0;
    QPoint m_emOld{kUnset, kUnset}, m_irOld{kUnset, kUnset};
    QPoint m_emPts[5], m_irPts[5];
    int m_adjust = 0, m_paint = 0;
    bool m_penOnTarget = false, m_ok = false, m_refused = false;
    double m_params[8] = {};
};

} // namespace kp::calibration
