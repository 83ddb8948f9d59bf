#include "frame/window/KpFrameUIStates.h"

#include "platform/ui/KpUiWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kp::frame {

void WindowPlacement::keep(QWidget* window) {
    if (!window) return;
    m_geometry = window->saveGeometry();
    m_normal = window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
    m_maximised = window->isMaximized();
}

void WindowPlacement::giveBack(QWidget* window) const {
    if (!window) return;
    // The window state first (a window manager restores its own frame),
    // then the place itself, which a bare X server needs.
    if (m_maximised) {
        window->showMaximized();
    } else {
        window->showNormal();
        // A window manager keeps the place it had before the mode and gives
        // it back itself (asking for a place while it still leaves the mode
        // races with its own move). Without one the window's own rectangle
        // is put back.
        if (!kp::ui::windowManagerRunning() && m_normal.isValid()) window->setGeometry(m_normal);
    }
    window->raise();
    window->activateWindow();
}

void coverScreen(QWidget* window) {
    if (!window) return;
    // A window manager moves a full-screen window itself; a bare X server
    // (or the offscreen platform) leaves it where it was. The place comes
    // first: moving a window afterwards would end its full-screen state.
    if (!kp::ui::windowManagerRunning())
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            window->setGeometry(screen->geometry());
    window->showFullScreen();
    window->raise();
    window->activateWindow();
}

namespace {

// Full screen: the window covers its screen, bars and panes as they are.
// A window manager still busy with the window's last change (just given
// back from full screen, say) can drop the request: while the shown window
// does not cover its screen the request is made again, every half second
// for a few seconds.
class FullScreenGuard : public FrameModeGuard {
public:
    explicit FullScreenGuard(QMainWindow* window) : m_window(window) {
        m_placement.keep(window);
        coverScreen(window);
        if (!kp::ui::windowManagerRunning()) return;
        auto* again = new QTimer(this);
        again->setInterval(500);
        QObject::connect(again, &QTimer::timeout, this, [this, again, left = 10]() mutable {
            QScreen* screen = m_window ? m_window->screen() : nullptr;
            if (!screen || --left < 0) {
                again->stop();
                return;
            }
            if (!m_window->isVisible() || m_window->isMinimized() || m_window->geometry() == screen->geometry()) return;
            m_window->showFullScreen();
        });
        again->start();
    }
    ~FullScreenGuard() override { m_placement.giveBack(m_window); }

private:
    QPointer<QMainWindow> m_window;
};

// The desktop state: the frame is out of the teacher's way (hidden, only
// its floating bars stay); leaving it brings the window back where it was.
// Hidden, not minimised: a window manager that saw it minimised would keep
// it so when the next state shows it again.
class DesktopGuard : public FrameModeGuard {
public:
    explicit DesktopGuard(QMainWindow* window) : m_window(window) {
        m_placement.keep(window);
        window->hide();
    }
    ~DesktopGuard() override { m_placement.giveBack(m_window); }

private:
    QPointer<QMainWindow> m_window;
};

// Whether a key's receiver belongs to the frame: its window or a window
// the frame owns (item bars, floating bars).
bool ofFrame(QObject* receiver, const QWidget* frame) {
    for (auto* w = qobject_cast<QWidget*>(receiver); w; w = w->parentWidget())
        if (w == frame) return true;
    return false;
}

} // namespace

void FrameUIStates::setWindow(QMainWindow* window) {
    m_guard.reset();
    m_window = window;
    if (qApp) {
        qApp->removeEventFilter(this);
        if (window) qApp->installEventFilter(this);
    }
}

FrameUIStates::~FrameUIStates() {
    if (qApp) qApp->removeEventFilter(this);
    m_guard.reset();
}

void FrameUIStates::switchTo(int32_t state) {
    m_storedDesktop = false;
    if (!m_window || m_switching) return;
    m_switching = true;
    m_previous = m_state;
    m_state = state;
    // The mode left gives the window back before the next one takes it.
    m_guard.reset();
    m_guard = m_host.makeModeGuard(state);
    if (!m_guard) {
        // The tray state covers the screen without a caption, as full screen does.
        if (state == ID_UISTATE_FULLSCREEN || state == ID_UISTATE_TRAY) m_guard = std::make_unique<FullScreenGuard>(m_window);
        else if (state == ID_UISTATE_DESKTOP) m_guard = std::make_unique<DesktopGuard>(m_window);
    }
    // Every other state shows the window (a hidden or minimised one comes back).
    if (!m_guard && (m_window->isMinimized() || !m_window->isVisible())) {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    m_switching = false;
    m_host.stateChanged();
}

void FrameUIStates::adopt(int32_t state, int32_t previous) {
    m_state = state;
    m_previous = previous;
    m_storedDesktop = state == ID_UISTATE_DESKTOP;
    // Taken while the window is on the screen: it must not claim the desktop.
    if (m_window && m_window->isVisible() && !m_window->isMinimized()) windowShown();
}

void FrameUIStates::enter(int32_t state, int32_t previous) {
    m_state = state;
    m_previous = previous;
    m_storedDesktop = false;
}

int32_t FrameUIStates::stateAfterFullScreen() const {
    return m_previous == ID_UISTATE_FULLSCREEN || m_previous == ID_UISTATE_SLIDESHOW || m_previous == ID_UISTATE_DESKTOP ? ID_UISTATE_WINDOW
                                                                                                          : m_previous;
}

QByteArray FrameUIStates::layoutGeometry() const {
    if (m_guard && m_guard->placement().kept()) return m_guard->placement().geometry();
    return m_window ? m_window->saveGeometry() : QByteArray();
}

void FrameUIStates::windowShown() {
    // The desktop state a layout file gave, without its mode (the window
    // was never put out of the way): the window being shown is the state
    // the desktop returns to, so the frame does not answer "desktop" while
    // it is on the screen. A return to full screen takes the screen after
    // the show.
    if (m_state != ID_UISTATE_DESKTOP || !m_storedDesktop || m_guard || m_switching) return;
    m_storedDesktop = false;
    const bool fullScreen = m_previous == ID_UISTATE_FULLSCREEN;
    const int32_t back = m_previous == ID_UISTATE_FRAME ? ID_UISTATE_FRAME : ID_UISTATE_WINDOW;
    m_state = m_previous = back;
    QPointer<QMainWindow> window = m_window;
    UIStateHost* host = &m_host;
    QTimer::singleShot(0, window, [this, window, host, fullScreen] {
        if (!window) return;
        if (fullScreen && m_state == ID_UISTATE_WINDOW && !m_guard) switchTo(ID_UISTATE_FULLSCREEN);
        else host->stateChanged();
    });
}

bool FrameUIStates::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == m_window) {
        windowShown();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) return false;
    // Escape drops a picture waiting to be placed before it leaves a mode
    // (keys of the frame window itself: menus and dialogs keep theirs).
    if (key->key() == Qt::Key_Escape) {
        auto* receiver = qobject_cast<QWidget*>(watched);
        if (receiver && receiver->window() == m_window && m_host.takesEscape()) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) m_host.escapeTaken();
            event->accept();
            return true;
        }
    }
    // F11 toggles full screen; Escape only leaves it (the slide show keeps
    // its own Escape, other uses of the key keep it outside full screen).
    const bool toggle = key->key() == Qt::Key_F11 && m_state != ID_UISTATE_SLIDESHOW;
    const bool leave = key->key() == Qt::Key_Escape && m_state == ID_UISTATE_FULLSCREEN;
    if (!(toggle || leave) || !ofFrame(watched, m_window)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes as a key press, not as a bar's shortcut
        return true;
    }
    if (key->isAutoRepeat()) return true;
    // The state changes after the key's own handling (the guard may hide the receiver).
    QPointer<QMainWindow> window = m_window;
    UIStateHost* host = &m_host;
    QTimer::singleShot(0, window, [window, host] { if (window) host->runStateCommand(ID_UISTATE_FULLSCREEN); });
    return true;
}

} // namespace kp::frame
