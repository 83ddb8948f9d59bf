/*
 * Runs one line of text from right to left in a white strip, moved by a timer. CreateTool lays out
 * the run and makes the strip once, ShowTool starts the timer, and each tick goes through step,
 * which asks the run for the next position and moves the label there. A click on the strip hides
 * it and stops the timer.
 */
#include "plugins/tools/panels/KpToolsSubtitle.h"

#include "plugins/tools/shell/KpGizmarkManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace kp::gizmark {

// A range 900 wide gives a strip of 600, and six characters give a text width of 180, at 30 pixels
// each whatever the font measures.
void KpSubtitleRun::layout(int rangeWidth, int characters) {
    m_stripWidth = 2 * rangeWidth / 3;
    m_restart = m_position = m_stripWidth;
    m_textWidth = 30 * characters;
}

// From 600 with a text width of 180, 112 ticks of 7 bring the position to -184, past the left
// edge; the next tick only puts it back to 600 and returns false.
bool KpSubtitleRun::tick() {
    if (m_position > -m_textWidth) {
        m_position -= kStep;
        return true;
    }
    m_position = m_restart;
    return false;
}

KpSubtitleStrip::KpSubtitleStrip(QWidget* owner, std::function<void()> clicked)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_clicked(std::move(clicked)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString());
}

void KpSubtitleStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void KpSubtitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_clicked) m_clicked();
}

const kp::DispatchTable<CKpToolsSubtitle>& CKpToolsSubtitle::dispatchTable() {
    static const kp::DispatchTable<CKpToolsSubtitle> table;
    return table;
}

QString CKpToolsSubtitle::text() { return QStringLiteral(u"北京欢迎您！"); }

CKpToolsSubtitle::CKpToolsSubtitle() {
    m_timer.setInterval(300);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
}

CKpToolsSubtitle::~CKpToolsSubtitle() { m_timer.stop(); }

HRESULT CKpToolsSubtitle::CreateTool(LONG parentWindow, LONG nShow, LONG**) {
    const QRect range = m_resetRange.translated(m_origin);
    m_run.layout(range.width(), int(text().size()));
    if (!m_window) {
        QWidget* owner = findWindowWidget(parentWindow);
        m_window = new KpSubtitleStrip(owner ? owner->window() : QApplication::activeWindow(), [this] { click(); });
        auto* label = new QLabel(text(), m_window.data());
        QFont font(QStringLiteral(u"宋体"));
        font.setPixelSize(20);
        font.setBold(true);
        label->setFont(font);
        label->setAutoFillBackground(false);
        // The click on the text is the strip's.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = label;
    }
    // A sixth of the range on either side centres the strip, which is two thirds wide.
    m_window->setGeometry(range.x() + range.width() / 6, range.y() + 40, m_run.stripWidth(), 26);
    m_label->setGeometry(m_run.restart(), 0, m_run.textWidth(), 20);
    if (nShow != 0) m_window->show();
    return S_OK;
}

HRESULT CKpToolsSubtitle::ShowTool(LONG nShow) {
    const HRESULT hr = IKpToolsImpl::ShowTool(nShow);
    // The check keeps a repeated ShowTool from restarting the interval or counting another start.
    if (hr == S_OK && !m_timer.isActive()) {
        m_timer.start();
        ++m_timerStarts;
    }
    return hr;
}

void CKpToolsSubtitle::step() {
    if (!m_run.tick() || !m_label) return;
    m_label->setGeometry(m_run.position(), 3, m_run.textWidth(), 20);
}

void CKpToolsSubtitle::click() {
    m_state = ToolsState_Hide;
    m_timer.stop();
    if (m_window) m_window->hide();
}

} // namespace kp::gizmark
