/*
 * Keeps two companion bars lined up with a managed bar. An event filter on the managed bar calls
 * placeCompanions whenever it moves or resizes, and Attach, Arrange and CenterOnDesktop end in the
 * same call, so positions are computed in one place. The companions are not watched, so moving
 * them starts no further round. The bars are held by QPointer and not owned: one that is destroyed
 * reads as null and is skipped.
 */
#include "frame/window/KpToggleToolBar.h"

#include "platform/win/KpDesktopWindows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

namespace kp::frame {

bool coversMoreThanAThird(const QRect& managed, const QRect& other) {
    const QRect meet = managed.intersected(other);
    if (meet.isEmpty()) return false;
    // The products are 64-bit so that large rectangles cannot overflow. A managed bar of 300 x 100
    // has 30000 pixels, a third is 10000: an overlap of 100 x 100 does not count yet, 101 x 100
    // does.
    const qint64 area = qint64(managed.width()) * managed.height();
    return area / 3 < qint64(meet.width()) * meet.height();
}

CToggleToolBar::~CToggleToolBar() {
    if (m_first) m_first->removeEventFilter(this);
}

int CToggleToolBar::Attach(QWidget* third, QWidget* second, QWidget* first) {
    if (!second || !third || !first) return 0;
    // Without this a bar managed earlier would go on moving the companions after a second Attach.
    if (m_first) m_first->removeEventFilter(this);
    m_first = first;
    m_second = second;
    m_third = third;
    m_first->installEventFilter(this);
    placeCompanions();
    return 1;
}

void CToggleToolBar::BringToTop() {
    for (QWidget* w : {m_first.data(), m_second.data(), m_third.data()}) {
        if (!w) continue;
        // On top without taking the activation from the window the teacher works in.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            const bool shown = w->isVisible();
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown) w->show(); // a flag change hides a window
        }
        w->raise();
    }
}

QList<QRect> CToggleToolBar::rectanglesAbove() const {
    QList<QRect> rects;
    const auto ofSet = [this](const QWidget* w) { return w && (w == m_first || w == m_second || w == m_third); };
    if (windowsAbove) {
        for (QWidget* w : windowsAbove())
            if (w && w->isVisible() && !ofSet(w)) rects << w->frameGeometry();
        return rects;
    }
    // Every program's windows stacked above the managed one, when the desktop can be asked.
    kp::win::KpDesktopWindows& desktop = kp::win::desktopWindows();
    // The caller has checked m_first. internalWinId is 0 until the bar has a native window, and
    // asking for it does not create one.
    if (desktop.available() && m_first->internalWinId()) {
        if (desktop.find(uint64_t(m_first->internalWinId()))) {
            for (const kp::win::DesktopWindow& w : desktop.windowsAbove(uint64_t(m_first->internalWinId()))) {
                // Gives null for a window of another program, which ofSet takes as not of the set,
                // so its rectangle is kept.
                const QWidget* own = QWidget::find(WId(w.id));
                if (w.visible && !ofSet(own)) rects << w.rect;
            }
            return rects;
        }
    }
    // Else the program's active window, when it is not one of the set.
    if (QWidget* active = QApplication::activeWindow(); active && !ofSet(active) && active->isVisible())
        rects << active->frameGeometry();
    return rects;
}

void CToggleToolBar::CenterOnDesktop(const QRect& desktopIn) {
    if (!m_first) return;
    QRect desktop = desktopIn;
    if (desktop.isEmpty() && QGuiApplication::primaryScreen()) desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = m_first->frameGeometry().size();
    m_placing = true; // the companions do not follow this move ...
    m_first->move(desktop.left() + (desktop.width() - size.width()) / 2, desktop.top() + (desktop.height() - size.height()) / 2);
    m_placing = false;
    placeCompanions(); // ... they are placed again afterwards
}

void CToggleToolBar::Show(int mode) {
    if (!m_first) return;
    if (mode == 0) {
        for (QWidget* w : {m_first.data(), m_second.data(), m_third.data()})
            if (w) w->hide();
        return;
    }
    // With -1 a visible set hides only when no window covers enough of the managed bar; a covered
    // or hidden one goes on to be shown and raised.
    if (mode == -1 && m_first->isVisible()) {
        bool covered = false;
        for (const QRect& above : rectanglesAbove())
            if (coversMoreThanAThird(m_first->frameGeometry(), above)) covered = true;
        if (!covered) {
            Show(0);
            return;
        }
    }
    if (!m_userClosed) m_first->show();
    for (QWidget* w : {m_second.data(), m_third.data()})
        if (w) w->show();
    if (mode == -1 && !m_userClosed) {
        m_first->raise();
        m_first->activateWindow();
    }
}

void CToggleToolBar::Arrange(int layout, int rows) {
    m_layout = layout;
    m_rows = std::clamp(rows, 1, 3);
    placeCompanions();
}

// One row becomes two; two or three rows become one. The layout stays.
void CToggleToolBar::SetWrapped() { Arrange(m_layout, m_rows == 1 ? 2 : 1); }

void CToggleToolBar::placeCompanions() {
    if (!m_first || m_placing) return;
    // Side by side (layout 0 and the default) or one under another (1); the
    // rows break the line: one row holds all, two put the companions on the
    // second, three give each its own.
    const bool vertical = m_layout == 1;
    const QRect first = m_first->frameGeometry();
    // QRect::right() and bottom() are the last pixel inside, hence the + 1. With the first bar at
    // 0,0 sized 200 x 40, layout 0 and two rows, the second bar goes to 0,40 and the third beside
    // it; with one row the second goes to 200,0.
    QPoint next = vertical ? QPoint(first.right() + 1, first.top()) : QPoint(first.left(), first.bottom() + 1);
    QPoint along = vertical ? QPoint(first.left(), first.bottom() + 1) : QPoint(first.right() + 1, first.top());
    int index = 0;
    for (QWidget* w : {m_second.data(), m_third.data()}) {
        ++index;
        if (!w) continue;
        const bool newLine = m_rows >= 3 || (m_rows == 2 && index == 1);
        const QPoint at = newLine ? next : along;
        w->move(at);
        const QRect placed(at, w->frameGeometry().size());
        if (newLine) {
            next = vertical ? QPoint(placed.right() + 1, first.top()) : QPoint(first.left(), placed.bottom() + 1);
            along = vertical ? QPoint(placed.left(), placed.bottom() + 1) : QPoint(placed.right() + 1, placed.top());
        } else {
            along = vertical ? QPoint(placed.left(), placed.bottom() + 1) : QPoint(placed.right() + 1, placed.top());
        }
    }
}

bool CToggleToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_first) {
        // A spontaneous close comes from the window system; one made by the program's own close()
        // is not, and leaves the flag alone.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) placeCompanions();
        else if (event->type() == QEvent::Close && event->spontaneous()) m_userClosed = true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kp::frame
