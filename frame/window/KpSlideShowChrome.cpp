/*
 * Strips the main window down to the page for a slide show and undoes that when the object is
 * destroyed. The constructor saves the window's place, hides and records the visible chrome,
 * covers the screen and then filters the application's events; the filter turns presenter keys
 * into frame commands posted to the event loop. The destructor removes the filter first, then
 * shows the recorded parts and gives the place back.
 */
#include "frame/window/KpSlideShowChrome.h"
#include "frame/commands/BuiltinCommands.h"

#include "frame/window/KpMFCMainFrame.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace kp::frame {

namespace {
constexpr int32_t kNextSlide = cmd::ID_SLIDE_NEXT, kPreviousSlide = cmd::ID_SLIDE_PRE, kEndShow = cmd::ID_SLIDE_SHOW_OVER;

// isAncestorOf() stops at window borders, so a key typed in a dialog opened over the frame stays
// with that dialog.
bool insideFrame(QObject* watched, QWidget* window) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && window && (widget == window || window->isAncestorOf(widget));
}
} // namespace

SlideShowChrome::SlideShowChrome(CKpMFCMainFrame& frame) : m_frame(frame) {
    setObjectName(QStringLiteral("SlideShowChrome"));
    QMainWindow* w = frame.window();
    m_placement.keep(w);
    QList<QWidget*> chrome{w->menuBar(), w->statusBar()};
    for (QToolBar* bar : w->findChildren<QToolBar*>()) chrome << bar;
    for (QDockWidget* pane : w->findChildren<QDockWidget*>()) chrome << pane;
    for (QWidget* part : chrome)
        if (part && part->isVisible()) {
            // A bar that was already hidden is not recorded, so it stays hidden after the show;
            // the QPointer turns null if a part is destroyed meanwhile.
            m_hidden << part;
            part->hide();
        }
    coverScreen(w);
    qApp->installEventFilter(this);
}

SlideShowChrome::~SlideShowChrome() {
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& part : std::as_const(m_hidden))
        if (part) part->show();
    m_placement.giveBack(m_frame.window());
}

int32_t SlideShowChrome::commandOfKey(int key) {
    switch (key) {
    case Qt::Key_Space: case Qt::Key_Right: case Qt::Key_Down: case Qt::Key_PageDown: case Qt::Key_Return:
    case Qt::Key_Enter:
        return kNextSlide;
    case Qt::Key_Backspace: case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_PageUp:
        return kPreviousSlide;
    case Qt::Key_Escape: return kEndShow;
    default: return 0;
    }
}

bool SlideShowChrome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (!insideFrame(watched, m_frame.window())) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad flag are let through, so the keypad's Enter still goes on.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int32_t command = commandOfKey(key->key());
    if (!command) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes as a key press, not as a shortcut of a hidden bar
        return true;
    }
    // Ending the show leaves this object behind: the command runs after the key's own handling.
    CKpMFCMainFrame* frame = &m_frame;
    // The window is the timer's context, so a pending command is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, frame->window(), [frame, command] { frame->OnFrameCommand(command); });
    return true;
}

bool SlideShowChrome::hid(const QWidget* part) const {
    for (const QPointer<QWidget>& p : m_hidden)
        if (p && p.data() == part) return true;
    return false;
}

} // namespace kp::frame
