/*
 * Draws a test page for a board: grid, board data, hotkey strips, calibration points and marks for
 * pen and hotkey reports. Everything is painted into m_image and paintEvent() copies it, so marks
 * stay until something covers them or ResetPage() wipes the page. ResetPage() also reads the
 * calibration state of pool slot gui_seqNo into m_calibrated, which decides whether reports leave
 * marks or text alone. The constructor prepares sizes and a plain image, so ResetPage() has to run
 * before board data appears.
 */
#include "service/calibration/HotKeyTest.h"

#include "service/calibration/CalibrationState.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>

using namespace kp::calibration;

namespace {

void testLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

int boardKindText(int type) {
    switch (type) {
    case 0: return 2;
    case 1:
    case 10:
    case 12: return 3;
    case 2: return 4;
    case 3: return 5;
    case 7:
    case 11: return 475;
    case 8: return 531;
    case 9: return 532;
    case 13: return 688;
    default: return 0;
    }
}

QFont pageFont() {
    QFont f = QApplication::font();
    f.setPointSize(15);
    return f;
}

} // namespace

HotKeyTest::HotKeyTest(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setCursor(Qt::BlankCursor);
    m_random.seed(uint32_t(QDateTime::currentMSecsSinceEpoch()));
    connect(&m_focusTimer, &QTimer::timeout, this, &HotKeyTest::hotkeytestSetFocus);
    m_focusTimer.start(1000);
    gui_WidgetType = 2;
    const QSize main = PrimaryScreenSize();
    m_mainX = main.width(), m_mainY = main.height();
    m_x0 = 3 * m_mainX / 8, m_y0 = m_mainY / 8;
    const QSize sub = SecondaryScreenSize();
    const QPoint subAt = SecondaryScreenOrigin();
    // The image reaches the far right and bottom edges of both screens, so marks on a second
    // screen to the right or below fit in the same coordinates. The minimum of 1 x 1 below keeps
    // it paintable.
    const int w = std::max(m_mainX, sub.isEmpty() ? 0 : subAt.x() + sub.width());
    const int h = std::max(m_mainY, sub.isEmpty() ? 0 : subAt.y() + sub.height());
    m_image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    m_image.fill(QColor(100, 100, 100));
    CConnectPool& pool = CalPub().pool();
    if (gui_seqNo >= 0 && gui_seqNo < KP_POOL_SLOTS) {
        const HOTKEYINFO& hk = pool.HotInfo[gui_seqNo];
        const int n = hk.nHasLeftKey ? hk.nHasLeftKey : hk.nHasRightKey;
        // Both side strips share one key height, taken from the left count or, if that is 0, the
        // right one. Six keys on 1080 lines give 810 / 8 = 101. A size of 0 makes stripShown()
        // hide the strip.
        m_sideKeyHeight = n > 0 ? 3 * m_mainY / 4 / (n + 2) : 0;
        m_bottomKeyWidth = hk.nHasLevelKey > 0 ? 3 * m_mainX / 4 / (hk.nHasLevelKey + 2) : 0;
    }
}

HotKeyTest::~HotKeyTest() { m_focusTimer.stop(); }

// Takes the keyboard focus back each second, since Esc, C and Delete reach keyPressEvent() only
// while the page has it.
void HotKeyTest::hotkeytestSetFocus() {
    if (isVisible()) setFocus();
}

int HotKeyTest::randomDigit() { return int(m_random() % 10); }

// The point is the text baseline: the box runs from 20 above it to 4 below. Its fill covers
// earlier text, so a row can be rewritten in place. The method opens its own painter on m_image,
// and Qt allows one at a time per image, so callers must end theirs first.
void HotKeyTest::band(QPoint at, int width, const QString& s, QColor colour) {
    QPainter p(&m_image);
    p.setPen(Qt::white);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(at.x(), at.y() - 20, width - 1, 24);
    p.setFont(pageFont());
    p.setPen(colour);
    p.drawText(at, s);
    m_lines.append(s);
    update();
}

void HotKeyTest::ResetPage() {
    m_lines.clear();
    GetMainScreenSize();
    m_image.fill(QColor(100, 100, 100));
    {
        QPainter p(&m_image);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (int i = 1; i <= 31; ++i) {
            p.drawLine(i * m_mainX / 32, 0, i * m_mainX / 32, m_mainY);
            p.drawLine(0, i * m_mainY / 32, m_mainX, i * m_mainY / 32);
        }
    }
    CConnectPool& pool = CalPub().pool();
    const int seq = gui_seqNo;
    // The range test comes first because the pool arrays are indexed with seq. A slot not in use
    // counts as uncalibrated, whatever CalInfo holds.
    const bool used = seq >= 0 && seq < KP_POOL_SLOTS && pool.IsUsed(seq);
    m_calibrated = used && pool.CalInfo[seq].IsCalibrateOK == 1;
    if (!m_calibrated) band({m_x0, m_y0 - 40}, 550, ShellText(160), Qt::red);
    band({m_x0, m_y0 - 20}, 550, ShellText(300) + QString::asprintf("(%4d, %4d)", m_mainX, m_mainY), Qt::white);
    QString kind;
    if (used) {
        if (const int id = boardKindText(pool.ConInfo[seq].boardType)) kind = ShellText(id);
    }
    kind += QStringLiteral("   ");
    if (g_nTestComNo != -1) kind += ShellText(307) + QString::number(g_nTestComNo);
    band({m_x0, m_y0}, 550, kind, Qt::white);
    drawLeftKeyImageUp();
    drawRightKeyImageUp();
    drawLevelKeyImageUp();
    drawPoints();
    update();
}

// Gate for drawing a strip and for marking a key in it. It includes the slot range, so
// stripAtRest() and keyImage() may index the pool with gui_seqNo once it answers true.
bool HotKeyTest::stripShown(int side) const {
    const CConnectPool& pool = CalPub().pool();
    const int seq = gui_seqNo;
    if (seq < 0 || seq >= KP_POOL_SLOTS || g_strForceKey.hotkeyFlag == 0) return false;
    const HOTKEYINFO& hk = pool.HotInfo[seq];
    if (hk.nKeyType != 0) return false;
    const int keys = side == 0 ? hk.nHasLeftKey : side == 1 ? hk.nHasRightKey : hk.nHasLevelKey;
    return keys > 0 && (side == 2 ? m_bottomKeyWidth > 0 : m_sideKeyHeight > 0);
}

// Repaints the keys of one strip (0 left, 1 right, 2 bottom) and the row with its table values.
// The filled boxes cover red dots that keyImage() left inside them, which is how PenLeft() clears
// those.
void HotKeyTest::stripAtRest(int side) {
    if (!stripShown(side)) return;
    const CConnectPool& pool = CalPub().pool();
    const HOTKEYINFO& hk = pool.HotInfo[gui_seqNo];
    const CONNECTINFO& c = pool.ConInfo[gui_seqNo];
    const int actX = c.ActScreenX > 0 ? c.ActScreenX : m_mainX, actY = c.ActScreenY > 0 ? c.ActScreenY : m_mainY;
    {
        QPainter p(&m_image);
        p.setPen(Qt::white);
        p.setBrush(QColor(221, 160, 221));
        const int n = side == 0 ? hk.nHasLeftKey : side == 1 ? hk.nHasRightKey : hk.nHasLevelKey;
        for (int i = 0; i < n; ++i) {
            if (side == 0)
                p.drawRect(4, i * (m_sideKeyHeight + 4) + m_mainY / 8, 29, m_sideKeyHeight);
            else if (side == 1)
                p.drawRect(actX - 35, i * (m_sideKeyHeight + 4) + actY / 8, 29, m_sideKeyHeight);
            else
                p.drawRect(i * (m_bottomKeyWidth + 4) + actX / 8, actY - 50, m_bottomKeyWidth, 29);
        }
    }
    const int* t = hk.keyTable;
    if (side == 0)
        band({m_x0, m_y0 + 60}, 550,
             ShellText(313) + QString::asprintf("%d,", t[HK_LEFT_SIZE]) + ShellText(314) +
                 QString::asprintf("%d,", t[HK_LEFT_SIZE + 2]) + ShellText(315) +
                 QString::asprintf("%d,", t[HK_LEFT_OFFSET]),
             Qt::white);
    else if (side == 1)
        band({m_x0, m_y0 + 80}, 550,
             ShellText(318) + QString::number(t[HK_RIGHT_SIZE]) + ShellText(314) +
                 QString::number(t[HK_RIGHT_SIZE + 2]) + ShellText(315) + QString::number(t[HK_RIGHT_OFFSET]),
             Qt::white);
    else
        band({m_x0, m_y0 + 100}, 550,
             ShellText(319) + QString::number(t[HK_LEVEL_SIZE + 1]) + ShellText(314) +
                 QString::number(t[HK_LEVEL_SIZE + 2]) + ShellText(320) + QString::number(t[HK_LEVEL_OFFSET]),
             Qt::white);
}

void HotKeyTest::drawLeftKeyImageUp() { stripAtRest(0); }
void HotKeyTest::drawRightKeyImageUp() { stripAtRest(1); }
void HotKeyTest::drawLevelKeyImageUp() { stripAtRest(2); }

// Writes the offsets of a hotkey press as text and, on a calibrated board, adds a red dot for it.
// An area without width or height draws no dot, as both are divisors. penID goes to the log only.
void HotKeyTest::keyImage(int side, int penID, int buttonNo, int offX, int offY) {
    if (!stripShown(side)) return;
    testLog("disWorkerea", 7, "penID == %d", penID);
    const int times = ServerConfig.frequencetimes > 0 ? ServerConfig.frequencetimes : 1;
    static const char* const names[3] = {"Left", "Right", "Level"};
    // The shown offsets are scaled and get a random last digit: 37 with times 10 appears as 370 to
    // 379. The dot below uses the plain offsets.
    const QString line =
        ShellText(331) + QString::asprintf("  %s Button:%d, offSetX:%d, offSetY:%d", names[side], buttonNo,
                                           offX * times + randomDigit(), offY * times + randomDigit());
    testLog("disWorkerea", 7, "  HotkeyButton Info: %s", line.toLocal8Bit().constData());
    band({m_x0, 5 * m_y0 - 20}, 550, line, Qt::red);
    if (!m_calibrated) return;
    const CConnectPool& pool = CalPub().pool();
    const CONNECTINFO& c = pool.ConInfo[gui_seqNo];
    const int* area = pool.HotInfo[gui_seqNo].keyTable + (side == 0   ? HK_LEFT_AREA
                                                          : side == 1 ? HK_RIGHT_AREA
                                                                      : HK_LEVEL_AREA);
    const int ex = std::abs(area[0] - area[2]), ey = std::abs(area[1] - area[3]);
    if (ex == 0 || ey == 0) return;
    const int actX = c.ActScreenX > 0 ? c.ActScreenX : m_mainX, actY = c.ActScreenY > 0 ? c.ActScreenY : m_mainY;
    int x = 0, y = 0;
    if (side == 0) {
        // Scales the offset from the key's area to its box: offX 150 of ex 300 gives 15 + 4 = 19.
        // With key height 101 on 1080 lines, button 2 and offY 50 of 100 give 210 + 135 + 50 =
        // 395, so buttons count from 0.
        x = 30 * offX / ex + 4;
        y = (m_sideKeyHeight + 4) * buttonNo + m_mainY / 8 + offY * m_sideKeyHeight / ey;
    } else if (side == 1) {
        x = 30 * offX / ex + actX - 35;
        y = (m_sideKeyHeight + 4) * buttonNo + m_mainY / 8 + m_sideKeyHeight * offY / ey;
    } else {
        x = (4 + m_bottomKeyWidth) * buttonNo + actX / 8 + m_bottomKeyWidth * offX / ex;
        y = 30 * offY / ey + actY - 50;
    }
    QPainter p(&m_image);
    p.setPen(QPen(Qt::red, 3));
    p.drawPoint(x, y);
    update();
}

void HotKeyTest::drawLeftKeyImage(int penID, int buttonNo, int offX, int offY, int, int) {
    keyImage(0, penID, buttonNo, offX, offY);
}
void HotKeyTest::drawRightKeyImage(int penID, int buttonNo, int offX, int offY, int, int) {
    keyImage(1, penID, buttonNo, offX, offY);
}
void HotKeyTest::drawLevelKeyImage(int penID, int buttonNo, int offX, int offY, int, int) {
    keyImage(2, penID, buttonNo, offX, offY);
}

void HotKeyTest::PenLeft() {
    drawLeftKeyImageUp();
    drawRightKeyImageUp();
    drawLevelKeyImageUp();
    testLog("disWorkereaUp", 6, "Enter disWorkereaUp Function");
    band({m_x0, 5 * m_y0 - 70}, 250, ShellText(330), Qt::white);
}

// Draws the stored points at their mapped pixels, labelled with the raw coordinates. m_calibrated
// also stands for a valid gui_seqNo as of the last ResetPage(), so the slot is indexed without a
// further check.
void HotKeyTest::drawPoints() {
    if (!m_calibrated) return;
    Pub& pub = CalPub();
    const CConnectPool& pool = pub.pool();
    const int seq = gui_seqNo;
    const int type = pool.ConInfo[seq].boardType;
    QPainter p(&m_image);
    p.setFont(pageFont());
    for (int i = 0; i < KP_CAL_POINTS; ++i) {
        // Points 0 to 8 are shown for every type; type 3 adds 15 and 16.
        if (i > 8 && !(type == 3 && (i == 15 || i == 16))) continue;
        const POINT raw = pool.CalInfo[seq].points[i];
        POINT pix{};
        pub.PixlMap(pool.ConInfo[seq].comNo, raw.x, raw.y, &pix);
        testLog("drawPoints", 7, "  After Pub_PixlMap, pixPoint[%d]: x:%6d, y:%6d", i, pix.x, pix.y);
        p.setPen(QPen(QColor(255, 255, 200), 5));
        p.drawPoint(pix.x, pix.y);
        QPoint at(pix.x, pix.y + (type == 3 && i == 3 ? 50 : 20));
        if (i >= 3 && i <= 5) at.rx() -= 150;
        p.drawText(at, QStringLiteral("[%1,%2]").arg(raw.x).arg(raw.y));
    }
    update();
}

// Shows one pen report as text and, if a colour was chosen, as a dot. boardType belongs to the
// report and slotType to the pool slot; penType selects the format and what the parm values mean.
// The dot uses pixX and pixY as passed in, while the text shows x and y scaled with a random last
// digit.
void HotKeyTest::drawAdjustPointImage(int comNo, int boardType, int penID, int x, int y, int pixX, int pixY,
                                      int penType, int parm1, int parm2, int parm3, int parm4) {
    const CConnectPool& pool = CalPub().pool();
    const int seq = gui_seqNo;
    const int slotType = seq >= 0 && seq < KP_POOL_SLOTS ? pool.ConInfo[seq].boardType : -1;
    testLog("drawAdjustPointImage", 7,
            "drawAdjustPointImage   "
            "(g_cPool.ConInfo[gui_seqNo].boardType=%d)(boardType=%d)(penType=%d)(penID=%d)(comNo==%d)(OrgX=%d "
            ",OrgY=%d) (pixX=%d, pixY=%d)",
            slotType, boardType, penType, penID, comNo, x, y, pixX, pixY);
    const int times = ServerConfig.frequencetimes > 0 ? ServerConfig.frequencetimes : 1;
    const int X = x * times + randomDigit(), Y = y * times + randomDigit();
    band({m_x0, 5 * m_y0 - 70}, 250, QString::asprintf(" penID: %d, penType: %d", penID, penType), Qt::white);
    // Held as a double so the quotient keeps its fraction: 1000 / 400 shows as 2.50. A period of 0
    // shows as 0.00.
    const double B = seq >= 0 && seq < KP_POOL_SLOTS ? pool.ConInfo[seq].nFreqBase : 0;
    auto freq = [B](int period) { return period != 0 ? B / period : 0.0; };
    // A composite slot can bring reports of either sensor, so there the report's own boardType
    // picks the branch.
    const bool composite = slotType == 7 || slotType == 11;
    const bool em =
        slotType == 1 || slotType == 10 || slotType == 12 || slotType == 13 || (composite && boardType == 1);
    QColor dot;
    int width = 2;
    QString line;
    QPoint at(m_x0, 5 * m_y0 - 20);
    if (em) {
        if (penID == 2) at.setY(5 * m_y0);
        const int idx = penID == 2 ? 1 : 0;
        switch (penType) {
        case 1:
            // Pens 1 and 2 store their colour by id. Another id reads entry 0 as it stands, and no
            // dot follows if that is not a valid colour.
            if (penID == 1 || penID == 2)
                m_penColour[idx] =
                    composite ? (idx ? QColor(153, 51, 0) : QColor(128, 0, 128)) : (idx ? Qt::green : Qt::red);
            dot = m_penColour[idx];
            line = QString::asprintf("PenID:%d, X:%6d, Y:%6d, Freq:%6.2f", penID, X, Y, freq(parm1));
            break;
        case 3:
            dot = QColor(240, 255, 240);
            line = QString::asprintf("PenID:%d, X:%6d, Y:%6d, Freq:%6.2f", penID, X, Y, freq(parm1));
            break;
        case 4:
            dot = QColor(255, 255, 0);
            line = QString::asprintf("X:%6d, Y:%6d, Freq:%6.2f", X, Y, freq(parm1));
            break;
        case 5:
            dot = QColor(0, 0, 255);
            line = QString::asprintf("X:%6d, Y:%6d Freq1:%6.2f", X, Y, freq(parm1));
            break;
        case 6:
            dot = QColor(255, 255, 0), width = 4;
            line = QString::asprintf("X:%6d, Y:%6d, Freq:%6.2f", X, Y, freq(parm1));
            break;
        case 11:
            dot = QColor(30, 144, 255), width = 4;
            line = QString::asprintf("X:%6d, Y:%6d  Angle:%6d", X, Y, parm1);
            // Type 11 adds the frequency row to its angle line; type 13 writes that row alone,
            // with no dot.
            [[fallthrough]];
        case 13:
            band({m_x0, 5 * m_y0 + 30 + (penID == 2 ? 20 : 0)}, 550,
                 QString::asprintf("Freq1:%6.2f, Freq2:%6.2f", freq(parm3), freq(parm4)), Qt::white);
            break;
        default: break;
        }
    } else if (penType == 1 || penType == 8 || penType == 14 || penType == 15) {
        static const QColor byPen[4] = {Qt::red, Qt::green, Qt::magenta, Qt::blue};
        // Four colours repeat over the pens: id 6 gives (6 - 1) % 4 = 1, green. The clamp keeps
        // ids below 1 from giving a negative index.
        dot = byPen[(std::clamp(penID, 1, 10) - 1) % 4];
        at = QPoint(m_x0, 5 * m_y0);
        line = slotType == 2 ? QString::asprintf("PenID:%d, X:%6d, Y:%6d   Resistance:%6d", penID, X, Y, parm1)
                             : QString::asprintf("PenID:%d, X:%6d, Y:%6d", penID, X, Y);
    } else if (penType == 10) {
        // Prints the low four bits of parm2 from bit 3 down, so 0xA shows 1 0 1 0. The colour
        // stays invalid, so this report leaves no dot.
        line = QString::asprintf("PEN_TRAY: %4x, params:(0x%x) %d %d %d %d", parm1, parm2, (parm2 >> 3) & 1,
                                 (parm2 >> 2) & 1, (parm2 >> 1) & 1, parm2 & 1);
    }
    if (!line.isEmpty()) band(at, 550, line, Qt::white);
    if (m_calibrated && dot.isValid()) {
        QPainter p(&m_image);
        p.setPen(QPen(dot, width));
        p.drawPoint(pixX, pixY);
        update();
    }
}

void HotKeyTest::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void HotKeyTest::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CalPub().EndTestMode();
        unsetCursor();
        testLog("keyPressEvent", 6, "quit hotkeytest page !!!");
        close();
        gui_WidgetType = -1;
        return;
    }
    // Besides wiping the marks this reads the slot again, so a changed calibration state takes
    // effect here.
    if (event->key() == Qt::Key_C || event->key() == Qt::Key_Delete) {
        ResetPage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HotKeyTest::closeEvent(QCloseEvent* event) {
    m_focusTimer.stop();
    // Resets the type only while it is still the 2 set by the constructor, so a value another page
    // has set survives.
    if (gui_WidgetType == 2) gui_WidgetType = -1;
    event->accept();
}
