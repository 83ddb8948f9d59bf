// The frame's user-interface states as one owned part: the current and the
// previous state, the keys that change them (F11 toggles full screen,
// Escape leaves it) and one guard object per mode. A guard takes the window
// into its mode when it is made and gives the window back as it was (size,
// place, maximised or not, bars and panes) when it is destroyed, so leaving
// a mode is the same whichever way it was entered, with or without a window
// manager. Only one guard lives at a time: switching states destroys the old
// mode's guard before the new one is made.
#pragma once

#include "frame/commands/BuiltinCommands.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <memory>

class QMainWindow;
class QWidget;

namespace kp::frame {

// User-interface states (the frame keeps their command ids).
using cmd::ID_UISTATE_DESKTOP;
using cmd::ID_UISTATE_WINDOW;
using cmd::ID_UISTATE_FRAME;
using cmd::ID_UISTATE_FULLSCREEN;
using cmd::ID_UISTATE_WRITE_PANEL;
// The tray state (index 5): the frame covers the screen under the tool tray.
constexpr int32_t ID_UISTATE_TRAY = 35338;
// The slide show's look, a state of its own outside the offered ones (no command, no index).
constexpr int32_t ID_UISTATE_SLIDESHOW = 35342;

// The place of a top-level window kept while a mode has it: its geometry
// (frame and all, as the window manager placed it) and whether it was
// maximised. giveBack() returns the window to exactly that.
class WindowPlacement {
public:
    void keep(QWidget* window);
    void giveBack(QWidget* window) const;
    bool kept() const { return !m_geometry.isEmpty(); }
    QRect normalGeometry() const { return m_normal; }
    const QByteArray& geometry() const { return m_geometry; }

private:
    QByteArray m_geometry;
    QRect m_normal;
    bool m_maximised = false;
};

// Covers the window's screen at its origin without waiting for a window
// manager to honour the full-screen request (there may be none).
void coverScreen(QWidget* window);

// The guard of one mode: made when the mode is entered, destroyed when it is
// left; what it changed on the window it gives back in its destructor.
class FrameModeGuard : public QObject {
public:
    // Where the window stood before the mode took it.
    const WindowPlacement& placement() const { return m_placement; }

protected:
    WindowPlacement m_placement;
};

// What the state machine asks of the frame it serves.
class UIStateHost {
public:
    // The guard of a mode the frame keeps itself (the slide show's look);
    // null when the machine's own guard serves (full screen, desktop).
    virtual std::unique_ptr<FrameModeGuard> makeModeGuard(int32_t state) = 0;
    // A state key was pressed: the frame runs the state command (it may
    // refuse, e.g. while a desktop annotation asks to be kept).
    virtual void runStateCommand(int32_t command) = 0;
    // After every change of state.
    virtual void stateChanged() = 0;
    // Escape in the frame window: whether the frame has a use for it now (a
    // picture waiting to be placed, which it drops), and that use.
    virtual bool takesEscape() { return false; }
    virtual void escapeTaken() {}

protected:
    ~UIStateHost() = default;
};

class FrameUIStates : public QObject {
public:
    explicit FrameUIStates(UIStateHost& host) : m_host(host) {}
    ~FrameUIStates() override;
    // The window the states move (the frame's, once made); its keys are watched from then on.
    void setWindow(QMainWindow* window);

    int32_t state() const { return m_state; }
    int32_t previous() const { return m_previous; }
    // Whether the state's window is full screen under this machine's guard.
    bool fullScreen() const { return m_state == ID_UISTATE_FULLSCREEN && m_guard; }

    // Switches to a state: the old mode's guard gives the window back, the
    // new mode's guard takes it; the previous state is the one left.
    void switchTo(int32_t state);
    // Takes the states a layout file or the launch configuration names
    // without moving the window (the frame applies them as it starts). A
    // desktop state taken so gives way to the state it returns to once the
    // window is shown.
    void adopt(int32_t state, int32_t previous);
    // Takes a state the frame has just put itself in by its own means (the
    // young-pupil frame's desktop): kept as it is when the window shows.
    void enter(int32_t state, int32_t previous);
    // The command that leaves full screen: the state before it, the window
    // when that was full screen too (or no state at all).
    int32_t stateAfterFullScreen() const;
    // The window's geometry to keep in the layout file: while a mode holds
    // the window, the geometry from before the mode; else the window's own.
    QByteArray layoutGeometry() const;
    // The guard of the current mode (null in the window and frame states).
    FrameModeGuard* guard() const { return m_guard.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowShown();
    bool m_storedDesktop = false;  // the desktop state came from a layout file

    QPointer<QMainWindow> m_window;
    UIStateHost& m_host;
    int32_t m_state = ID_UISTATE_WINDOW;
    int32_t m_previous = ID_UISTATE_WINDOW;
    std::unique_ptr<FrameModeGuard> m_guard;
    bool m_switching = false;
};

} // namespace kp::frame
