/*
 * Watches one attached window through an event filter and slides it past a screen edge and back.
 * Leave starts the delay, whose end runs slideOut; this picks the edge, notes the present place
 * and sets a target, and step then moves the window there tick by tick. Enter turns it round
 * through slideIn. Both directions share the target and the step timer, and the hidden flag flips
 * when a slide starts, not when it ends, so a slide can be reversed halfway.
 */
#include "plugins/desktop/clock/KpEdgeAutoHide.h"

#include "platform/win/KpScreenInfo.h"

#include <QEvent>
#include <QWidget>

#include <cstdlib>

namespace kp::tramble {

KpEdgeAutoHide::KpEdgeAutoHide(QObject* parent) : QObject(parent) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(100);
    m_step.setInterval(16);
    connect(&m_delay, &QTimer::timeout, this, &KpEdgeAutoHide::slideOut);
    connect(&m_step, &QTimer::timeout, this, &KpEdgeAutoHide::step);
}

void KpEdgeAutoHide::SetPopupEnable(bool enabled) {
    m_enabled = enabled;
    // Switching off must not strand the window outside the screen, so a hidden one is brought
    // back; slideIn works without the enabled flag for this.
    if (!enabled) {
        m_delay.stop();
        if (m_hidden) slideIn();
    }
}

void KpEdgeAutoHide::Attach(QWidget* window) {
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (window) window->installEventFilter(this);
}

QRect KpEdgeAutoHide::screen() const { return kp::win::currentScreenInfo().primaryScreen(); }

// The first match wins, so a window in the top left corner docks left. A window already partly
// past an edge gives a negative distance and counts as docked.
KpEdgeAutoHide::Edge KpEdgeAutoHide::DockedEdge(const QRect& w, const QRect& s, int border) {
    if (w.left() - s.left() <= border) return Left;
    if (s.right() - w.right() <= border) return Right;
    if (w.top() - s.top() <= border) return Top;
    if (s.bottom() - w.bottom() <= border) return Bottom;
    return None;
}

QPoint KpEdgeAutoHide::HiddenPosition(const QRect& w, const QRect& s, Edge edge) {
    switch (edge) {
    case Left: return QPoint(s.left() - w.width() + kStrip, w.top());
    // QRect's right is the last column inside, hence the + 1: on a screen of columns 0 to 1919 the
    // window goes to 1916 and shows four columns.
    case Right: return QPoint(s.right() + 1 - kStrip, w.top());
    case Top: return QPoint(w.left(), s.top() - w.height() + kStrip);
    case Bottom: return QPoint(w.left(), s.bottom() + 1 - kStrip);
    case None: break;
    }
    return w.topLeft();
}

void KpEdgeAutoHide::slideOut() {
    // Without the hidden test a second run would record the place outside the screen as the one to
    // return to.
    if (!m_window || !m_enabled || m_hidden || !m_window->isVisible()) return;
    const QRect w = m_window->frameGeometry();
    m_edge = DockedEdge(w, screen(), m_border);
    if (m_edge == None) return;
    m_shown = w.topLeft();
    m_target = HiddenPosition(w, screen(), m_edge);
    m_hidden = true;
    m_moving = true;
    m_step.start();
}

void KpEdgeAutoHide::slideIn() {
    if (!m_window || !m_hidden) return;
    m_target = m_shown;
    m_hidden = false;
    m_moving = true;
    m_step.start();
}

void KpEdgeAutoHide::step() {
    if (!m_window) {
        m_step.stop();
        return;
    }
    const QPoint at = m_window->pos();
    const QPoint d = m_target - at;
    // A sixth of the way a step, at least 4 pixels, never past the target.
    const auto move = [](int v) {
        if (v == 0) return 0;
        // From 196 pixels away the first step is 32 and the next, from 164, is 27; a last rest of
        // 3 is moved as 3.
        const int s = std::max(4, std::abs(v) / 6);
        return v > 0 ? std::min(v, s) : std::max(v, -s);
    };
    const QPoint next(at.x() + move(d.x()), at.y() + move(d.y()));
    m_window->move(next);
    if (next == m_target) {
        m_step.stop();
        m_moving = false;
    }
}

bool KpEdgeAutoHide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && m_enabled) {
        switch (event->type()) {
        case QEvent::Leave:
            if (!m_hidden) m_delay.start();
            break;
        case QEvent::Enter:
            // Coming back before the delay ends cancels the slide.
            m_delay.stop();
            if (m_hidden) slideIn();
            break;
        case QEvent::Hide:
            m_delay.stop();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kp::tramble
