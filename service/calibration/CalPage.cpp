/*
 * Gives the service's pages their common window behaviour and drawing. The flash timer calls the
 * derived page's FlashCalibrate; a repaint starts with beginPaint, which empties the text list
 * that text then refills. Escape only raises a flag that the derived page acts on in its ticks.
 */
#include "service/calibration/CalPage.h"

#include "service/shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace kp::calibration {

CalPage::CalPage(QWidget* parent) : QDialog(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setCursor(Qt::BlankCursor);
    connect(&m_flash, &QTimer::timeout, this, &CalPage::FlashCalibrate);
}

CalPage::~CalPage() { m_flash.stop(); }

void CalPage::keyPressEvent(QKeyEvent* event) {
    // QDialog would close at once on Escape; keeping the key here leaves time for the quit notice.
    if (event->key() == Qt::Key_Escape)
        m_bEscape = true;
    else
        QDialog::keyPressEvent(event);
}

void CalPage::closeEvent(QCloseEvent* event) {
    gui_WidgetType = -1;
    m_flash.stop();
    event->accept();
}

void CalPage::beginPaint(QPainter& p) {
    m_texts.clear();
    p.setPen(QPen(Qt::green, 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    QFont f = QApplication::font();
    f.setPointSize(15);
    p.setFont(f);
}

void CalPage::text(QPainter& p, QPoint at, const QString& s, int kind) {
    p.drawText(at, s);
    m_texts.append(PageText{at, s, kind});
}

void CalPage::drawCross(QPainter& p, QRect r, bool visible, int arm, int mid) {
    // Black on the black background wipes the cross out in the dark half of the blink.
    p.setPen(QPen(visible ? Qt::green : Qt::black, 1));
    p.drawLine(r.left() - arm, r.top() + mid, r.left() + 19 + arm, r.top() + mid);
    p.drawLine(r.left() + mid, r.top() - arm, r.left() + mid, r.top() + 19 + arm);
}

void CalPage::drawProgress(QPainter& p, QPoint at, int have, int need) {
    p.setPen(QPen(Qt::green, 1));
    p.drawRect(at.x(), at.y(), 60, 10);
    // With nothing needed the frame stays empty and the division is avoided. Otherwise 1 of 2
    // samples fills 30 of the 60 pixels, and more samples than needed stop at 60.
    if (need <= 0) return;
    const int w = std::min(60, int(double(have) / need * 60));
    p.fillRect(at.x(), at.y(), w, 10, Qt::yellow);
}

void CalPage::blinkTick() {
    // Flips on every tenth tick, so at 50 ms a phase lasts half a second.
    if (++m_blinkCount > 9) {
        m_blinkCount = 0;
        m_blink = !m_blink;
    }
}

QImage HotkeyGuidePicture(int step, bool flash, bool left, bool right, bool bottom) {
    QImage img(300, 180, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawRect(20, 10, 260, 150);
    const QColor strip(120, 120, 120), mark(255, 220, 0);
    p.setPen(Qt::NoPen);
    auto keys = [&](bool present, int x, int y, int w, int h, int n, bool vertical, int marked) {
        if (!present) return;
        for (int i = 0; i < n; ++i) {
            const QRect r = vertical ? QRect(x, y + i * (h + 4), w, h) : QRect(x + i * (w + 4), y, w, h);
            p.fillRect(r, flash && i == marked ? mark : strip);
        }
    };
    // -1 matches no key, so a strip without the current step shows no mark. Step 12 marks the last
    // of the six left keys, index 5.
    const int lMark = step == 11 ? 0 : step == 12 ? 5 : step == 17 ? 3 : -1;
    const int rMark = step == 13 ? 0 : step == 14 ? 5 : step == 18 ? 3 : -1;
    const int bMark = step == 15 ? 0 : step == 16 ? 7 : -1;
    keys(left || step == 17, 24, 16, 12, 18, 6, true, lMark);
    keys(right || step == 18, 264, 16, 12, 18, 6, true, rMark);
    keys(bottom, 44, 146, 22, 10, 8, false, bMark);
    return img;
}

} // namespace kp::calibration
