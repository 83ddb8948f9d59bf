// Every program's top-level windows on the desktop as they are stacked: the
// window at a point, each window's class (X11 WM_CLASS), rectangle and
// visibility, the windows above one, and the process of the window that has
// the keyboard focus. On an X display the server is asked (xcb: the window
// manager's stacking list when it keeps one, else the root's children, which
// a bare server also orders bottom to top); elsewhere (Wayland, offscreen)
// nobody can be asked: the layer says so once in the log and every answer is
// "unknown" (empty). Tests install a fake with a table of windows.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kp::win {

struct DesktopWindow {
    uint64_t id = 0;    // the program's own window (the one its toolkit made)
    uint64_t frame = 0; // the window manager's frame around it (the same id without one)
    QString instanceName, className; // WM_CLASS
    QRect rect;                      // on the screen, the frame included
    bool visible = false;            // mapped and viewable
    int64_t pid = -1;                // -1: the window names no process
    // Whether the id is this window's own or its frame's.
    bool is(uint64_t window) const { return window != 0 && (window == id || window == frame); }
};

class KpDesktopWindows {
public:
    virtual ~KpDesktopWindows() = default;
    // False where the display cannot be asked; every answer is then empty.
    virtual bool available() const = 0;
    // The top-level windows, bottom to top.
    virtual std::vector<DesktopWindow> stacking() = 0;
    // The process of the window that has the keyboard focus, -1 when unknown.
    virtual int64_t focusProcess() = 0;
    // Whether the pointer's left button is held, wherever it was pressed (on
    // a window manager's frame too, while it moves or sizes a window);
    // nothing when unknown.
    virtual std::optional<bool> leftButtonHeld() { return std::nullopt; }
    // Where a window (its own area, without a window manager's frame) stands
    // on the screen now, as the display holds it; nothing when unknown.
    virtual std::optional<QRect> windowRect(uint64_t window);

    // The topmost visible window holding the point.
    std::optional<DesktopWindow> windowAt(QPoint screen);
    // The window of an id (its own or its frame's).
    std::optional<DesktopWindow> find(uint64_t window);
    // The windows stacked above one, nearest first (none when it is not listed).
    std::vector<DesktopWindow> windowsAbove(uint64_t window);
};

// The layer of the display the application shows on (the one a test installed first).
KpDesktopWindows& desktopWindows();
// Installs a layer in place of the display's (tests); null gives the display's back.
void setDesktopWindows(KpDesktopWindows* windows);

// A desktop of fixed windows (tests and benchmarks): the table is the stacking, bottom to top.
class KpFakeDesktopWindows final : public KpDesktopWindows {
public:
    bool available() const override { return m_available; }
    std::vector<DesktopWindow> stacking() override { return m_available ? windows : std::vector<DesktopWindow>{}; }
    int64_t focusProcess() override { return m_available ? focus : -1; }
    std::optional<bool> leftButtonHeld() override { return m_available ? leftButton : std::nullopt; }
    void setAvailable(bool available) { m_available = available; }

    std::vector<DesktopWindow> windows;
    int64_t focus = -1;
    std::optional<bool> leftButton;

private:
    bool m_available = true;
};

} // namespace kp::win
