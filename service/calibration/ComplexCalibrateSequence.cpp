/*
 * Averages the reports of the two sensors apart at each of four targets and solves one map from
 * the four pairs of means. sample() filters and accumulates until both sensors have enough
 * samples, then next() stores the pair and, at the fourth target, computes the map and copies it
 * to the globals. A finished run takes no more reports, whether its map was accepted or refused.
 */
#include "service/calibration/ComplexCalibrateSequence.h"

#include "service/pen/PubMap.h"
#include "service/pen/ServiceLog.h"

#include <cmath>
#include <cstdlib>

namespace kp::calibration {

QPoint g_pEmCalibratePoints[4];
QPoint g_pIrCalibratePoints[4];
double g_dTransforParam[8];
float g_fTransforParam[8];

namespace {
void cxLog(int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, "ComplexBrdCalibrate", level, fmt, v...);
}
// True when three of the four points lie (nearly) on one line: such targets
// cannot span the surface, whatever the matrix inversion says.
bool threeOnALine(const double p[4][2]) {
    // The wrap-around makes the four passes cover every choice of three points. cross / scale is
    // the sine of the angle at a, so 0.01 is about 0.6 degrees: (0,0), (100,0), (200,1) give 100
    // against 200 and count as a line.
    for (int i = 0; i < 4; ++i) {
        const double* a = p[i];
        const double* b = p[(i + 1) % 4];
        const double* c = p[(i + 2) % 4];
        const double ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
        const double cross = ux * vy - uy * vx;
        const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
        if (scale == 0.0 || std::abs(cross) < 0.01 * scale) return true;
    }
    return false;
}
} // namespace

bool ComplexCalibrateSequence::sample(int source, int x, int y) {
    if (m_ok) return false;
    if (source != SOURCE_EM && source != SOURCE_IR) {
        cxLog(6, "report of source %d ignored", source);
        return false;
    }
    const bool em = source == SOURCE_EM;
    SampleAccumulator& acc = em ? m_em : m_ir;
    QPoint& old = em ? m_emOld : m_irOld;
    int& skip = em ? m_emSkip : m_irSkip;
    m_penOnTarget = true;
    if (acc.preX == 0) {
        acc.preX = acc.meanX = x;
        acc.preY = acc.meanY = y;
        acc.sumX = acc.sumY = 0;
        acc.count = 0;
    }
    // The pen is still near the previous target. A mean seeded here belongs to that old spot, and
    // the offset test below discards it once the pen is far enough away.
    if (acc.preX != 0 && std::abs(x - old.x()) + std::abs(y - old.y()) < m_board.calibrateJump) {
        cxLog(7, em ? "Em still click on the last position will Return"
                    : "IR still click on the last position will Return");
        acc.preX = x, acc.preY = y;
        return false;
    }
    // The skip count restarts only when a target completes, not after a drift. With kEmSkip 15, 14
    // reports are dropped and the 15th is the first that can count.
    if (++skip < (em ? kEmSkip : kIrSkip)) return false;
    if (std::abs(x - acc.meanX) >= m_board.calibrateOffset || std::abs(y - acc.meanY) >= m_board.calibrateOffset) {
        cxLog(7, em ? "----------Em click on invalid area" : "----------IR click on invalid area");
        acc.clear();
        return false;
    }
    acc.sumX += x, acc.sumY += y, ++acc.count;
    acc.preX = x, acc.preY = y;
    acc.meanX = int(acc.sumX / acc.count), acc.meanY = int(acc.sumY / acc.count);
    cxLog(8, "  EmEffectivePoints == %d, IrEffectivePoints == %d, PointsNeed == %d", m_em.count, m_ir.count,
          m_board.calibratePoints);
    // The quicker sensor keeps averaging while the other catches up.
    if (m_em.count < m_board.calibratePoints || m_ir.count < m_board.calibratePoints) return false;
    const QPoint emMean(m_em.meanX, m_em.meanY), irMean(m_ir.meanX, m_ir.meanY);
    m_em.clear(), m_ir.clear();
    m_emSkip = m_irSkip = 0;
    next(emMean, irMean);
    return true;
}

void ComplexCalibrateSequence::next(QPoint em, QPoint ir) {
    // Counting up first numbers the targets 1 to 4, so entry 0 of the point arrays stays unused.
    ++m_adjust;
    m_emOld = em, m_irOld = ir;
    m_emPts[m_adjust] = em, m_irPts[m_adjust] = ir;
    cxLog(6, "ComplexBrdCalibrate::m_nAdjustCount == %d", m_adjust);
    if (m_adjust < 4) {
        m_paint = m_adjust;
        return;
    }
    m_penOnTarget = false;
    m_paint = 5;
    // Set before the map is tried, so finished() is also true for a refused run and refused()
    // tells the two apart.
    m_ok = true;
    double src[4][2], dst[4][2];
    for (int i = 0; i < 4; ++i) {
        src[i][0] = m_emPts[i + 1].x(), src[i][1] = m_emPts[i + 1].y();
        dst[i][0] = m_irPts[i + 1].x(), dst[i][1] = m_irPts[i + 1].y();
    }
    if (threeOnALine(src) || threeOnALine(dst) || !CalcTransforParam(src, dst, m_params)) {
        // The corners do not span the surface: the previous map stays.
        cxLog(3, "ComplexBrd Calibrate: the four targets give no map, the previous parameters are kept");
        m_refused = true;
        return;
    }
    cxLog(6, "ComplexBrd Calibrate Ok,exit");
    for (int i = 0; i < 4; ++i) {
        g_pEmCalibratePoints[i] = m_emPts[i + 1];
        g_pIrCalibratePoints[i] = m_irPts[i + 1];
    }
    for (int i = 0; i < 8; ++i) {
        g_dTransforParam[i] = m_params[i];
        g_fTransforParam[i] = float(m_params[i]);
        cxLog(6, "g_dTransforParam[%d] == %.32f", i, m_params[i]);
    }
}

} // namespace kp::calibration
