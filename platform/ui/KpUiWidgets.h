// The widget layer of the frame windows: a main window that asks before it
// closes and reports its first paint, bars and panes made with the names the
// frame keeps them by, and writing what a window shows into a picture file.
#pragma once

#include "platform/ui/KpWindowRegistry.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QSize>
#include <QToolBar>

#include <cstdint>
#include <functional>

namespace kp::ui {

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Asked when the user or the system closes the window: false keeps it open.
    std::function<bool()> closeRequested;
    // Called once, after the window painted for the first time.
    std::function<void()> firstPainted;
    bool painted() const { return m_painted; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_painted = false;
};

// A toolbar kept by object name (the name the layout file stores).
QToolBar* addToolBar(QMainWindow* window, const QString& objectName, const QString& title, Qt::ToolBarArea area,
                     QSize iconSize, bool movable = true);
// A docking pane holding `content`; tabbed with `tabWith` when given. Its
// place as a floating window is kept known (keepPlaceKnownOnEveryMap).
QDockWidget* addPane(QMainWindow* window, const QString& objectName, const QString& title, QWidget* content,
                     Qt::DockWidgetArea area, QDockWidget* tabWith = nullptr);
// Without a desktop session Qt knows no icon theme: the frame then uses the
// installed Adwaita theme (when there is one), so buttons show pictures.
void ensureIconTheme();
// A widget as the window handle that plug-ins hand the frame for a panel or
// a tab (the widget's address, kept in the process's window table of
// KpWindowRegistry.h; 0 for no widget), and back: null for 0 or a value that
// is no living widget handed out so (the value is never dereferenced).
intptr_t windowHandleOf(QWidget* widget);
QWidget* widgetOfHandle(intptr_t handle);
// Renders the window as it stands into a PNG file; false when it cannot be written.
bool writeScreenshot(QWidget* window, const QString& path);
// Whether a window manager runs on the X display the application shows on
// (one that announces itself on the root window). False on other platforms:
// nobody there moves a window into full screen or back on request.
bool windowManagerRunning();
// Whether a compositing manager blends translucent windows over what lies
// below them (the owner of the screen's "_NET_WM_CM_S<n>" selection). Without
// one an X server shows a translucent window's clear pixels black. Other
// platforms answer true.
bool compositorRunning();
// A window just put up takes the keyboard, so Escape puts it away again:
// raised, activated and focused once the window system has it (asked from
// inside its showing, the activation is not taken). Call from showEvent.
void takeKeyboardOnceShown(QWidget* window);

// A window the frame places itself (a floating pane, the side panel's
// handle) keeps the place it stands at on the screen in what Qt knows of it.
// Qt reads a newly mapped window's place from the server when the window
// manager configures it inside the manager's new frame; a manager that moves
// that frame to the asked place only afterwards (a busy one takes its time in
// between) and sends no word of it, because the window stands where it asked
// to, leaves Qt with the frame's first place: menus, the pointer tests and
// the accessibility tools then take the window for another place. So, each
// time the window is mapped, once it is on the screen, its place is read from
// the server again; where Qt holds another, the manager is asked to confirm
// the window's geometry (a request that changes nothing, answered with the
// window's true place). Only on an X display; elsewhere nothing is done.
void keepPlaceKnownOnEveryMap(QWidget* window);

// Puts a main window and the windows it owns (floating bars, tool windows)
// out of the way of a screen capture (`aside`), or brings back exactly those
// it put aside; `keep` stays as it is (the capturing tool's own window).
void putWindowAside(QWidget* window, bool aside, const QWidget* keep = nullptr);

} // namespace kp::ui
