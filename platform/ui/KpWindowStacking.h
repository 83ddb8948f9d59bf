// Keeping windows above the others on the desktop: the window manager's
// "above" state (_NET_WM_STATE_ABOVE) and the stacking order of the
// top-level windows (the manager's _NET_CLIENT_LIST_STACKING, else the
// root's children), whose owning process each window names in its
// _NET_WM_PID. On an X display this talks to the server; elsewhere (Wayland,
// offscreen) nobody can be asked and every operation is a no-op that answers
// "nothing to do".
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

class QWidget;

namespace kp::ui {

// One top-level window of the screen as the stacking order lists it.
struct StackedWindow {
    uint64_t id = 0;
    int64_t pid = -1; // -1: the window names no process
    bool viewable = false;
};

class WindowStacking {
public:
    virtual ~WindowStacking() = default;
    // Whether the window is kept above the normal windows.
    virtual bool isAbove(QWidget* window) = 0;
    // Asks for the window to be kept above the normal windows and brings it
    // to the top of them.
    virtual void setAbove(QWidget* window) = 0;
    // Asks for the window to be stacked with the normal windows again, so
    // the windows the teacher opens next come above it.
    virtual void clearAbove(QWidget* window) { (void)window; }
    // The top-level windows stacked above the window, nearest first.
    virtual std::vector<StackedWindow> windowsAbove(QWidget* window) = 0;
    // Brings the top-most viewable client window that names the process to
    // the front through the window manager (_NET_ACTIVE_WINDOW); false when
    // the process shows no window (or nobody can be asked).
    virtual bool activateWindowOf(int64_t pid) { (void)pid; return false; }
    // Whether a viewable window of another process than `ownPid` lies above
    // the window; the walk stops at the first one.
    virtual bool otherProcessAbove(QWidget* window, int64_t ownPid) {
        for (const StackedWindow& w : windowsAbove(window))
            if (w.viewable && w.pid != ownPid) return true;
        return false;
    }
};

// The stacking of the display the application shows on: the X server's when
// the platform is xcb, else the no-op one.
WindowStacking& desktopStacking();

} // namespace kp::ui
