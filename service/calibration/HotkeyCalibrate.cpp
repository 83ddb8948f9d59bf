/*
 * Takes pen samples, paints progress and closes itself for two full-screen calibration pages.
 * OnInitDialog has to run first, because it builds the sequence object; until then samples, ticks
 * and most of the painting return early. OnWBClicked feeds positions into that sequence and, when
 * it completes, ends the board's calibration and runs the finished callback. FlashCalibrate
 * advances the blink, counts ticks until the page closes and requests repaints, while paintEvent
 * only reads the sequence. Completion and closing are separate steps, so the closing message stays
 * visible for some ticks.
 */
#include "service/calibration/HotkeyCalibrate.h"

#include "service/calibration/CalibrationState.h"
#include "service/device/HIDRequests.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

using namespace kp::calibration;

namespace {

void pageLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

QString pointLabel(QPoint p) { return QStringLiteral("[%1,%2]").arg(p.x()).arg(p.y()); }

// The sampling settings of the board the production pages calibrate (slot 0
// of the pool, as the writer opens them for its one board).
CalBoard productionBoard(int* comNo) {
    CConnectPool& pool = CalPub().pool();
    // A negative seq means the pool gave no slot; comNo then becomes -1 and ConInfo is not
    // indexed.
    const int seq = pool.GetFirstSeq();
    *comNo = seq >= 0 ? pool.ConInfo[seq].comNo : -1;
    return CalBoardOfSlot(pool, seq);
}

} // namespace

// --- hotkey strips ------------------------------------------------------------

HotkeyCalibrate::HotkeyCalibrate(QWidget* parent) : CalPage(parent) {}

void HotkeyCalibrate::OnInitDialog() {
    gui_WidgetType = 3;
    pageLog("HotkeyCalibrate::OnInitDialog", 6, "HotkeyCalibrate::OnInitDialog");
    const QSize s = PrimaryScreenSize();
    m_W = s.width(), m_H = s.height();
    // The sequence copies g_stBoardInfo here, so the strip counts must be filled in before this
    // call; later changes do not alter a running calibration.
    m_seq = std::make_unique<HotkeyCalibrateSequence>(g_stBoardInfo, productionBoard(&m_comNo));
}

// Only the sample that completes the sequence gets past the second finished() check, so the part
// below it runs once per sequence. The order matters: SaveHotkeyCalibrateParm fills the stored
// points and strip sizes that SetHotkeyBoundInfo reads, and the callback comes last so that it
// sees the new key rectangles.
void HotkeyCalibrate::OnWBClicked(int x, int y) {
    if (!m_seq || m_seq->finished()) return;
    m_seq->sample(x, y);
    if (!m_seq->finished()) return;
    CalPub().EndCalibrate(m_comNo);
    QPoint six[6];
    m_seq->sixPoints(six);
    SaveHotkeyCalibrateParm(6, six, g_stBoardInfo, g_pHotkeyCalibratePoints, g_stRealHotkeyInfo);
    SetHotkeyBoundInfo(g_stRealHotkeyInfo, g_pHotkeyCalibratePoints, g_stKeyInfo);
    if (finished) finished();
}

void HotkeyCalibrate::FlashCalibrate() {
    blinkTick();
    if (!m_seq) return;
    // The pre-increment makes the page close on the 21st tick after escape, leaving 20 ticks on
    // which the quit message is repainted. The counter moves only while m_bEscape is set.
    if (m_bEscape && ++m_nQuitFrames > 20) {
        pageLog("HotkeyCalibrate::FlashCalibrate", 6, "ESC or RightButton: quit Hotkey calibrate ");
        CalPub().EndCalibrate(m_comNo);
        m_bEscape = false;
        m_flash.stop();
        unsetCursor();
        close();
        return;
    }
    // Closes on the 11th tick after completion. EndCalibrate is not called here because
    // OnWBClicked already did so when the last point came in.
    if (!m_bEscape && m_seq->finished() && ++m_nOkFrames > 10) {
        m_flash.stop();
        unsetCursor();
        close();
        return;
    }
    update();
}

QPoint HotkeyCalibrate::anchor(int step) const {
    const QPoint a[6] = {{30, m_H / 4 - 25},    {30, m_H - 110}, {m_W - 90, m_H / 4 - 25},
                         {m_W - 90, m_H - 110}, {250, m_H - 25}, {m_W - 310, m_H - 25}};
    return step >= 0 && step < 6 ? a[step] : QPoint();
}

void HotkeyCalibrate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    beginPaint(p);
    if (!m_seq) return;
    const QRect c((m_W - 20) / 2, (m_H - 20) / 2, 20, 20);
    const int type = g_stBoardInfo.boardType;
    if (!m_seq->finished())
        text(p, {c.left() - 90, c.top() - 80}, ShellText(type == 0 || type == 2 || type == 3 ? 101 : 100), 2);
    const int P = m_seq->paintCount();
    // Labels the points already taken. Points count from 1 and anchors from 0, so point 1 belongs
    // to anchor 0. The sequence sets its paint count to 7 when done, hence the cap at 6; steps of
    // strips the board lacks are skipped.
    for (int step = 1; step <= std::min(P, 6); ++step) {
        if (!m_seq->stripOfStep(step - 1)) continue;
        QPoint at = anchor(step - 1);
        if (step == 3 || step == 4) at.rx() -= 85;
        text(p, at, pointLabel(m_seq->point(step)), 1);
    }
    if (P >= 0 && P < 6 && m_seq->stripOfStep(P)) {
        static const int ids[6] = {104, 105, 106, 107, 94, 95};
        const QString s = ShellText(ids[P]);
        // The right-hand prompts start the text's width plus a margin before the screen edge, so a
        // longer text begins further left.
        const int tw = p.fontMetrics().horizontalAdvance(s);
        const QPoint at[6] = {
            {100, m_H / 4},  {100, m_H - 130},         {m_W - tw - 30, m_H / 4 + 10}, {m_W - tw - 30, m_H - 130},
            {140, m_H - 40}, {m_W - tw - 40, m_H - 40}};
        text(p, at[P], s, 2);
    }
    if (m_bEscape)
        text(p, {c.left() - 90, c.top() - 30}, ShellText(102), 2);
    else if (m_seq->finished())
        text(p, {c.left() - 90, c.top() - 30}, ShellText(103), 2);
    if (m_seq->penOnTarget() && P < 6)
        drawProgress(p, anchor(P), m_seq->effectivePoints(), m_seq->board().calibratePoints);
}

// --- composite board ----------------------------------------------------------

ComplexBrdCalibrate::ComplexBrdCalibrate(QWidget* parent) : CalPage(parent) {
    // This is only the default action; an owner may replace it or leave it empty, and closeEvent
    // tests for that.
    returnToNormal = [] { EMIRHID_ChangeDoubleModToNormal(); };
}

void ComplexBrdCalibrate::OnInitDialog() {
    gui_WidgetType = 4;
    pageLog("ComplexBrdCalibrate::OnInitDialog", 6, "ComplexBrdCalibrate::OnInitDialog");
    const QSize s = PrimaryScreenSize();
    m_W = s.width(), m_H = s.height();
    m_seq = std::make_unique<ComplexCalibrateSequence>(productionBoard(&m_comNo));
}

// The board's calibration is ended even when the sequence refuses its targets; only the finished
// callback is held back then.
void ComplexBrdCalibrate::OnWBClicked(int source, int x, int y) {
    if (!m_seq || m_seq->finished()) return;
    if (!m_seq->sample(source, x, y) || !m_seq->finished()) return;
    CalPub().EndCalibrate(m_comNo);
    if (!m_seq->refused() && finished) finished();
}

void ComplexBrdCalibrate::closePage(bool endCalibrate) {
    if (endCalibrate) CalPub().EndCalibrate(m_comNo);
    m_flash.stop();
    unsetCursor();
    close();
}

// Escape takes precedence over a lost board, and a lost board over completion, so only one of the
// three counters can advance per tick. Escape and loss close on the 21st counted tick and must
// still end the calibration; completion closes on the 11th, after OnWBClicked has ended it.
void ComplexBrdCalibrate::FlashCalibrate() {
    blinkTick();
    if (!m_seq) return;
    if (m_bEscape) {
        if (++m_nQuitFrames > 20) {
            m_bEscape = false;
            return closePage(true);
        }
    } else if (!m_bBoardConnected) {
        if (++m_nLostFrames > 20) return closePage(true);
    } else if (m_seq->finished() && ++m_nOkFrames > 10) {
        return closePage(false);
    }
    update();
}

void ComplexBrdCalibrate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    beginPaint(p);
    if (!m_seq) return;
    const int W = m_W, H = m_H;
    const QRect em[4] = {QRect(W / 32 - 10, H / 32 - 10, 20, 20), QRect(W * 31 / 32 - 10, H / 32 - 10, 20, 20),
                         QRect(W * 31 / 32 - 10, H * 31 / 32 - 10, 20, 20),
                         QRect(W / 32 - 10, H * 31 / 32 - 10, 20, 20)};
    // Places text towards the middle of the screen: below the two top targets, above the two
    // bottom ones, and further left for the right-hand pair. At 1920 x 1080 target 0 has its
    // corner at (50, 23) and its label at (40, 74); target 2 has (1850, 1036) and (1820, 1004).
    auto labelAt = [](QRect r, int k) -> QPoint {
        const int B = r.top() + 19;
        switch (k) {
        case 0: return {r.left() - 10, B + 32};
        case 1: return {r.left() - 30, B + 32};
        case 2: return {r.left() - 30, r.top() - 32};
        default: return {r.left() - 10, r.top() - 32};
        }
    };
    for (int k = 0; k < 4; ++k) {
        p.drawEllipse(em[k].left(), em[k].top(), 20, 20);
        text(p, {em[k].left() + 6, em[k].top() + 18}, QString::number(k + 1), 0);
    }
    const QRect c((W - 20) / 2, (H - 20) / 2, 20, 20);
    if (!m_seq->finished()) text(p, {c.left() - 90, c.top() + 80}, ShellText(100), 2);
    for (int step = 1; step <= std::min(m_seq->adjustCount(), 4); ++step) {
        const int k = step - 1;
        const int dx = (step == 1 || step == 4) ? 20 : -100;
        const QPoint emAt = labelAt(em[k], k) + QPoint(dx, 0);
        // Moving the target up 10 and the label down 30 puts the IR coordinates 20 pixels below
        // the EM ones at each corner.
        const QPoint irAt = labelAt(em[k].translated(0, -10), k) + QPoint(dx, 30);
        text(p, emAt, pointLabel(m_seq->emPoint(step)), 1);
        text(p, irAt, pointLabel(m_seq->irPoint(step)), 1);
    }
    // Tested in the same order as in FlashCalibrate, so the message shown matches the counter that
    // is running.
    if (m_bEscape)
        text(p, {c.left() - 90, c.top() + 30}, ShellText(102), 2);
    else if (!m_bBoardConnected)
        text(p, {c.left() - 90, c.top() + 130}, ShellText(602), 2);
    else if (m_seq->refused())
        text(p, {c.left() - 90, c.top() + 30}, ShellText(689), 2);
    else if (m_seq->finished())
        text(p, {c.left() - 90, c.top() + 30}, ShellText(103), 2);
    const int P = m_seq->paintCount();
    if (P >= 0 && P <= 3) {
        drawCross(p, em[P], blink());
        if (m_seq->penOnTarget()) {
            drawProgress(p, labelAt(em[P], P), m_seq->emEffective(), m_seq->board().calibratePoints);
            drawProgress(p, labelAt(em[P].translated(0, -10), P), m_seq->irEffective(), m_seq->board().calibratePoints);
        }
    }
}

// Every way of closing the window passes through here, including close() from closePage, so the
// return to normal mode does not depend on how the calibration ended.
void ComplexBrdCalibrate::closeEvent(QCloseEvent* event) {
    pageLog("ComplexBrdCalibrate::closeEvent", 6, "  Close complexBrd calibrate, EMIRHID_ChangeDoubleModToNormal");
    g_nIREMSPECIAL = 0;
    CalPage::closeEvent(event);
    if (returnToNormal) returnToNormal();
}
