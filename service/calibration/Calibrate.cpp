/*
 * Runs one calibration on screen. OnInitDialog checks the current board and builds the
 * CalibrateSequence; until that succeeds, points, ticks, saves and paints find no sequence and do
 * next to nothing. Board samples enter through OnWBClicked and move the sequence, paintEvent draws
 * whatever state it is in, and FlashCalibrate counts ticks towards the exits. Once the sequence
 * has finished, a tick starts SaveCalibrate, and the page then closes only after the points were
 * saved or refused, unless the user quits or the board is lost.
 */
#include "service/calibration/Calibrate.h"

#include "service/calibration/CalibrationState.h"
#include "service/device/HIDInfoSequences.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <random>

using namespace kp::calibration;

namespace {

void calLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

// The digit added to a shown coordinate: the same on every repaint.
int labelDigit(int which) {
    // A new generator with a fixed seed on each call gives fixed digits: which 0 yields 1 and
    // which 1 yields 4.
    std::minstd_rand r(1);
    int v = 0;
    for (int i = 0; i <= which; ++i)
        v = int(r() % 10);
    return v;
}

} // namespace

Calibrate::Calibrate(QWidget* parent) : CalPage(parent) {
    m_save.setSingleShot(true);
    connect(&m_save, &QTimer::timeout, this, &Calibrate::SaveCalibrate);
    connect(&m_focus, &QTimer::timeout, this, &Calibrate::CalibrateSetFocus);
}

Calibrate::~Calibrate() {
    m_flash.stop();
    m_focus.stop();
    m_save.stop();
}

bool Calibrate::OnInitDialog() {
    gui_WidgetType = 1;
    CConnectPool& pool = CalPub().pool();
    m_seqNo = gui_seqNo;
    if (m_seqNo < 0 || m_seqNo >= KP_POOL_SLOTS || !pool.IsUsed(m_seqNo)) {
        calLog("OnInitDialog", 3, "no board in slot %d, nothing to calibrate", m_seqNo);
        return false;
    }
    const CalBoard board = CalBoardOfSlot(pool, m_seqNo);
    if (const char* problem = CalBoardProblem(board)) {
        calLog("OnInitDialog", 3, "board type %d cannot be calibrated: %s", board.boardType, problem);
        return false;
    }
    m_comNo = pool.ConInfo[m_seqNo].comNo;
    m_connectType = pool.ConInfo[m_seqNo].connectType;
    // A mode other than the two special ones counts as the normal one.
    m_mode = g_nCalibrateMode == CAL_TWENTYONE    ? CAL_TWENTYONE
             : g_nCalibrateMode == CAL_FOURCORNER ? CAL_FOURCORNER
                                                  : CAL_NORMAL;
    const QSize wh =
        CalibratedArea(g_gui_bIsSubScreen != 0, g_gui_nBoardPosition, PrimaryScreenSize(), SecondaryScreenSize());
    m_W = wh.width();
    m_H = wh.height();
    m_seq = std::make_unique<CalibrateSequence>(m_mode, board);
    m_bBoardConnected = true;
    m_bEscape = false;
    m_nQuitFrames = m_nLostFrames = m_nOkFrames = m_nFlashCount = 0;
    if (!m_focus.isActive()) {
        calLog("OnInitDialog", 6, "calibrate setFocusTimer start!");
        m_focus.start(100);
    }
    return true;
}

void Calibrate::OnWBClicked(int x, int y) {
    calLog("OnWBClicked", 8, "OnWBClicked(%d, %d)", x, y);
    if (!m_seq || m_closing) return;
    // Dual boards: the page follows the board that reports.
    Pub& pub = CalPub();
    const int reporting = pub.currentCalibrateSeq();
    // Only the slot follows; the sequence keeps the board limits read in OnInitDialog. A negative
    // or too large number leaves the slot as it was.
    if (pub.pool().settings().dualMode == 3 && reporting >= 0 && reporting < KP_POOL_SLOTS) m_seqNo = reporting;
    m_seq->sample(x, y);
}

void Calibrate::ResetEffectivePoints() {
    if (m_seq) m_seq->penUp();
}

void Calibrate::SetBoardConnected(int connected) { m_bBoardConnected = connected != 0; }

// Takes the keyboard focus back every 100 ms, which Escape and Backspace need to reach the page.
void Calibrate::CalibrateSetFocus() {
    if (isVisible()) setFocus();
}

void Calibrate::endAndClose() {
    // Set first, so that points and ticks arriving from here on are dropped. Nothing clears it: a
    // page object serves one calibration.
    m_closing = true;
    m_flash.stop();
    unsetCursor();
    CalPub().EndCalibrate(m_comNo);
    close();
}

void Calibrate::FlashCalibrate() {
    // Cycles through 0 to 20; the hotkey picture shows its mark while the value is below 10.
    if (++m_nFlashCount > 20) m_nFlashCount = 0;
    blinkTick();
    if (!m_seq || m_closing) return;
    // The exits are ranked: quitting wins over a lost board, and both win over a finished
    // sequence. Quitting and a lost board each keep their notice up for 20 ticks and close on the
    // 21st, after about 1.05 s at 50 ms.
    if (m_bEscape) {
        if (m_nQuitFrames == 0) calLog("FlashCalibrate", 6, "ESC or RightButton :quit calibrate");
        if (++m_nQuitFrames > 20) {
            m_bEscape = false;
            endAndClose();
            return;
        }
    } else if (!m_bBoardConnected) {
        if (m_nLostFrames == 0) calLog("FlashCalibrate", 6, "  BoardDisconect: quit Calibrate");
        if (++m_nLostFrames > 20) {
            endAndClose();
            return;
        }
    } else if (m_seq->finished()) {
        if (m_nOkFrames == 0) {
            calLog("FlashCalibrate", 6, "calibrate ok  :quit calibrate page");
            m_save.start(1);
        }
        ++m_nOkFrames;
        bool done = m_nOkFrames > 10;
        // A HID board may still be writing the calibration. The page waits until the request has
        // dropped to 0 and at least 21 ticks have passed, but gives up after 1200 ticks, about a
        // minute. A slot without connection info counts as nothing pending.
        if (m_connectType == CONNECT_HID && m_saved && !m_refused) {
            const CONNECTINFO* c = CalPub().SlotConnectInfo(m_seqNo);
            const int pending = c ? std::atomic_ref<const int32_t>(c->calibrateWriteRequest).load() : 0;
            done = (pending == 0 && m_nOkFrames > 20) || m_nOkFrames > 1200;
        }
        // The tick count alone never closes the page: the save must have given its result first.
        if (done && (m_saved || m_refused)) {
            endAndClose();
            return;
        }
    }
    update();
}

void Calibrate::SaveCalibrate() {
    m_save.stop();
    if (!m_seq || m_saved || m_refused) return;
    const QByteArray path = UserCfgFilePath().toLocal8Bit();
    POINT pts[KP_CAL_POINTS];
    for (int i = 0; i < KP_CAL_POINTS; ++i) {
        pts[i] = POINT{m_seq->point(i).x(), m_seq->point(i).y()};
        calLog("SaveCalibrate", 8, "m_Pointsbuf[%d].x == %d, m_Pointsbuf[%d].y == %d", i, pts[i].x, i, pts[i].y);
    }
    // Points that give no mapping are not saved: the board keeps its calibration.
    if (!CConnectPool::CalPointsUsable(pts)) {
        calLog("SaveCalibrate", 3, "the calibration points give no mapping; the previous calibration is kept");
        m_refused = true;
        return;
    }
    Pub& pub = CalPub();
    calLog("SaveCalibrate", 6, "time 1");
    // Dual mode 3 passes 0 in place of m_comNo and also records which board lies on which side.
    if (pub.pool().settings().dualMode != 3) {
        pub.SaveCalibrateParm(m_comNo, KP_CAL_POINTS, pts, g_gui_nBoardPosition);
    } else {
        calLog("SaveCalibrate", 6, "  call Pub_SaveCalibrateParm, g_gui_nBoardPosition== %d", g_gui_nBoardPosition);
        pub.SaveCalibrateParm(0, KP_CAL_POINTS, pts, g_gui_nBoardPosition);
        if (g_gui_nBoardPosition == 1 || g_gui_nBoardPosition == 2) {
            // Position 1 uses entry 0 and the LeftSN key, position 2 entry 1 and RightSN. The
            // record is zeroed first, so a slot without connection info stores an empty SN.
            BOARDPOSINFO& rec = g_stBoardPos[g_gui_nBoardPosition - 1];
            std::memset(&rec, 0, sizeof rec);
            const CONNECTINFO* c = pub.SlotConnectInfo(m_seqNo);
            // strnlen keeps the read inside c->SN when the array is filled without a terminator;
            // at most 30 bytes are copied.
            if (c) std::memcpy(rec.SN, c->SN, std::min<size_t>(30, strnlen(c->SN, sizeof c->SN)));
            rec.position = g_gui_nBoardPosition;
            ChangeConfigInfo(g_gui_nBoardPosition == 1 ? "BoardPosition/LeftSN" : "BoardPosition/RightSN",
                             QString::fromLocal8Bit(rec.SN), path.constData());
        }
    }
    calLog("SaveCalibrate", 6, "time 2");
    ChangeCalibrateInfo(path.constData());
    ChangeConfigInfo("COMMON/threshold", pub.settings().threshold, path.constData());
    calLog("SaveCalibrate", 6, "time 3");
    // Set before the flash write is started: a failed start is only logged, and the page still
    // closes through FlashCalibrate.
    m_saved = true;
    if (m_connectType == CONNECT_HID) {
        calLog("SaveCalibrate", 6, "  save CalibrateInfo to Flash start");
        if (SaveHIDCalibrateInfoToFlash_Start(m_seqNo) == 0)
            calLog("SaveCalibrate", 6, "  save CalibrateInfo to Flash OK");
        else
            calLog("SaveCalibrate", 3, "   save CalibrateInfo to Flash Error");
    }
}

void Calibrate::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        if (m_seq) m_seq->stepBack();
        update();
        return;
    }
    CalPage::keyPressEvent(event);
}

void Calibrate::closeEvent(QCloseEvent* event) {
    calLog("closeEvent", 6, "close Calibrate page !!! closeEvent");
    m_focus.stop();
    CalPage::closeEvent(event);
}

// --- drawing ------------------------------------------------------------------

QPoint Calibrate::anchor(int index) const {
    const int W = m_W, H = m_H;
    auto fixed = [&](int i) -> QPoint {
        switch (i) {
        case 11: return {30, H / 4 - 25};
        case 12: return {30, H - 110};
        case 13: return {W - 90, H / 4 - 25};
        case 14: return {W - 90, H - 110};
        case 15: return {250, H - 25};
        case 16: return {W - 310, H - 25};
        case 17: return {30, H / 2 - 55};
        case 18: return {W - 90, H / 2 - 55};
        }
        return {};
    };
    if (m_mode == CAL_TWENTYONE) {
        // Hotkey rows start at 21 here and at 11 in the other modes; fixed knows them by the
        // latter numbers.
        if (index >= 21) return fixed(index - 10);
        const QRect r = CalTarget(m_mode, W, H, index);
        const int B = r.top() + 19;
        if (index == 0 || index == 5 || index == 9 || index == 12) return {r.left() - 15, B + 37};
        if (index == 16) return {r.left() - 15, r.top() - 37};
        if (index >= 17) return {r.left() - 35, r.top() - 37};
        return {r.left() - 35, B + 37};
    }
    if (index >= 11) return fixed(index);
    const QRect r = CalTarget(m_mode, W, H, index);
    const int B = r.top() + 19;
    switch (index) {
    case 1:
    case 8: return {r.left() - 10, B + 32};
    case 5:
    case 6: return {r.left() - 30, r.top() - 32};
    case 7: return {r.left() - 10, r.top() - 32};
    default: return {r.left() - 30, B + 32};
    }
}

// Draws from back to front: the targets, then the texts, and the current cross last, over the
// circle it marks.
void Calibrate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    beginPaint(p);
    if (!m_seq) return;
    drawTargets(p);
    if (!m_seq->finished()) DrawNotifyInfo(&p);
    drawCoordinates(p);
    drawHotkeyGuide(p);
    // Number 10 is the centre in the grid of 21, number 0 in the other modes.
    const QRect c = CalTarget(m_mode, m_W, m_H, m_mode == CAL_TWENTYONE ? 10 : 0);
    const QPoint notice(c.left() - 90, c.top() + 130);
    p.setPen(Qt::green);
    // One notice at most. Refused comes before finished because a refused save also has a finished
    // sequence.
    if (m_bEscape)
        text(p, notice, ShellText(102), 2);
    else if (!m_bBoardConnected)
        text(p, notice, ShellText(602), 2);
    else if (m_refused)
        text(p, notice, ShellText(689), 2);
    else if (m_seq->finished())
        text(p, notice, ShellText(103), 2);
    drawCurrent(p);
}

void Calibrate::drawTargets(QPainter& p) {
    const bool eleven = m_seq->board().elevenTargets();
    if (m_mode == CAL_FOURCORNER) {
        const int corners[4] = {1, 3, 5, 7};
        for (int k = 0; k < 4; ++k) {
            const QRect r = CalTarget(m_mode, m_W, m_H, corners[k]);
            p.drawEllipse(r.left(), r.top(), 20, 20);
            text(p, {r.left() + 6, r.top() + 18}, QString::number(k + 1), 0);
        }
        return;
    }
    const int n = CalTargetCount(m_mode, m_seq->board().boardType);
    for (int t = 0; t < n; ++t) {
        const QRect r = CalTarget(m_mode, m_W, m_H, t);
        if (m_mode == CAL_TWENTYONE) {
            p.drawEllipse(r.left(), r.top(), 25, 25);
            text(p, {r.left() + (t + 1 >= 10 ? 4 : 9), r.top() + 21}, QString::number(t + 1), 0);
        } else if (eleven && t >= 9) {
            p.drawEllipse(r.left(), r.top(), 25, 25);
            text(p, {r.left() + 1, r.top() + 18}, QString::number(t + 1), 0);
        } else {
            p.drawEllipse(r.left(), r.top(), 20, 20);
            text(p, {r.left() + 6, r.top() + 18}, QString::number(t + 1), 0);
        }
    }
}

void Calibrate::DrawNotifyInfo(QPainter* p) {
    if (!p) {
        calLog("DrawNotifyInfo", 3, "pPainter == NULL");
        return;
    }
    if (CalPub().pool().settings().dualMode == 3 && CalPub().currentCalibrateSeq() < 0) return;
    const int type = m_seq->board().boardType;
    const bool touch = type == 0 || type == 2 || type == 3 || type == 8 || type == 13;
    const QRect c = CalTarget(m_mode, m_W, m_H, m_mode == CAL_TWENTYONE ? 10 : 0);
    const int y = touch && m_mode != CAL_TWENTYONE ? c.top() + 19 + 80 : c.top() + 80;
    text(*p, {c.left() - 90, y}, ShellText(touch ? 101 : 100), 2);
    CConnectPool& pool = CalPub().pool();
    if (pool.TotalNum() >= 1) {
        text(*p, {c.left() - 90, c.top() + 150}, ShellText(686), 2);
        text(*p, {c.left() - 90, c.top() + 170}, SlotDescription(pool, m_seqNo), 2);
    }
}

void Calibrate::drawCoordinates(QPainter& p) {
    const CalBoard& b = m_seq->board();
    const bool keys = b.wantsHotkeys();
    const int times = ServerConfig.frequencetimes > 0 ? ServerConfig.frequencetimes : 1;
    const int base = m_mode == CAL_TWENTYONE ? 10 : 0;
    // Tells whether a hotkey step belongs to a strip the board lacks: 12 and 13 are the left
    // strip, 14 and 15 the right, 16 and 17 the level one. base removes the shift of 10 in the
    // 21-target mode.
    auto absentStrip = [&](int step) {
        const int s = step - base;
        if (s < 12 || s > 17) return false;
        if (!keys) return true;
        if (s <= 13) return !b.hasLeft;
        if (s <= 15) return !b.hasRight;
        return !b.hasLevel;
    };
    for (int step = 1; step <= m_seq->paintCount(); ++step) {
        if (absentStrip(step)) continue;
        QPoint pt;
        QPoint at;
        bool digit = true;
        if (m_mode == CAL_TWENTYONE) {
            if (step > 27) continue;
            pt = m_seq->fakePoint(step);
            at = anchor(step - 1);
            digit = false;
            if (step == 1 || step == 6 || step == 10 || step == 13 || step == 17) at.rx() += 20;
            if (step == 5 || step == 9 || step == 12 || step == 16 || step == 21) at.rx() -= 100;
            if (step == 24 || step == 25) at.rx() -= 85;
        } else {
            if ((step == 10 || step == 11) && !b.elevenTargets()) continue;
            if ((step == 18 || step == 19) && !b.centreKey()) continue;
            // Four-corner steps run over the normal target numbers: step 2 is target 1, the first
            // corner.
            if (m_mode == CAL_FOURCORNER && step < 12 && step != 2 && step != 4 && step != 6 && step != 8) continue;
            if (step > 19) continue;
            // Has to match the layout CalibrateSequence::indexOfStep stores by: steps 1 to 9 are
            // points 0 to 8, and 12 to 17 are points 9 to 14. Steps 10 and 11 read points 15 and
            // 16, and so do steps 18 and 19.
            const int idx = step <= 9 ? step - 1 : step <= 11 ? step + 5 : step <= 17 ? step - 3 : step - 3;
            pt = m_seq->point(idx);
            at = anchor(step - 1);
            if (step == 2 || step == 8 || step == 9) at.rx() += 20;
            if (step == 4 || step == 5 || step == 6) at.rx() -= 100;
            if (step == 14 || step == 15 || step == 19) at.rx() -= 85;
        }
        // With a factor of 1 the point (100, 200) is shown as [101,204], or unchanged in the
        // 21-target mode.
        const int x = pt.x() * times + (digit ? labelDigit(0) : 0);
        const int y = pt.y() * times + (digit ? labelDigit(1) : 0);
        text(p, at, QStringLiteral("[%1,%2]").arg(x).arg(y), 1);
    }
}

void Calibrate::drawHotkeyGuide(QPainter& p) {
    const CalBoard& b = m_seq->board();
    if (m_seq->finished() || !b.wantsHotkeys()) return;
    const int step = m_seq->paintCount() - (m_mode == CAL_TWENTYONE ? 10 : 0);
    if (step < 11 || step > 18) return;
    if (m_mode != CAL_NORMAL && step > 16) return;
    const bool present[8] = {bool(b.hasLeft),  bool(b.hasLeft),  bool(b.hasRight), bool(b.hasRight),
                             bool(b.hasLevel), bool(b.hasLevel), b.centreKey(),    b.centreKey() && b.hasLeft};
    if (!present[step - 11]) return;
    static const int ids[8] = {104, 105, 106, 107, 94, 95, 565, 566};
    const QString s = ShellText(ids[step - 11]);
    // Right-hand texts are placed from the right edge: 200 pixels wide on a 1920 page, the text
    // for step 14 starts at 1690.
    const int tw = p.fontMetrics().horizontalAdvance(s);
    const int W = m_W, H = m_H;
    const QPoint at[8] = {{100, H / 4},           {100, H - 130},      {W - tw - 30, H / 4 + 10},
                          {W - tw - 30, H - 130}, {140, H - 40},       {W - tw - 40, H - 40},
                          {100, H / 2},           {W - tw - 30, H / 2}};
    text(p, at[step - 11], s, 2);
    const QImage pic = HotkeyGuidePicture(step, m_nFlashCount < 10, b.hasLeft, b.hasRight, b.hasLevel);
    QPoint picAt;
    if (step <= 16) {
        const QRect tc = CalTarget(CAL_NORMAL, W, H, 2);
        picAt = QPoint(tc.left() - 150, tc.top() + 19 + 50);
    } else {
        const QRect corner = CalTarget(CAL_NORMAL, W, H, step == 17 ? 1 : 3);
        picAt = QPoint(corner.left() - (step == 17 ? 0 : 200), corner.top() + 19 + 150);
    }
    p.drawImage(picAt, pic);
}

void Calibrate::drawCurrent(QPainter& p) {
    if (m_seq->finished()) return;
    const int P = m_seq->paintCount();
    const int lastTarget = m_mode == CAL_TWENTYONE ? 20 : 10;
    const bool onTarget = m_seq->penOnTarget();
    // Rows up to lastTarget are targets and get a cross; later ones are hotkey rows, which get
    // only a progress frame here.
    if (P >= 0 && P <= lastTarget) {
        const QRect r = CalTarget(m_mode, m_W, m_H, P);
        if (m_mode == CAL_TWENTYONE)
            drawCross(p, r, blink(), 25, 12);
        else
            drawCross(p, r, blink());
    } else {
        const int s = P - (m_mode == CAL_TWENTYONE ? 10 : 0);
        if (s < 11 || s > 18 || (s == 18 && !m_seq->board().centreKey())) return;
    }
    if (!onTarget) return;
    // A point takes one sample more than calibratePoints: with 5 the bar is full at the fifth
    // sample and the sixth completes the point.
    drawProgress(p, anchor(P), m_seq->effectivePoints(), m_seq->board().calibratePoints);
}
