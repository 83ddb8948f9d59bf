// Where the standard frame puts its floating bars back when they left the
// screen: the rules of the 200 ms tick on the primary screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <QList>

#include <optional>

class QWidget;

namespace kp::frame {

// A window stays where it is while a fair part of it lies on the primary
// screen: the part on the screen starts more than 60 pixels above its
// bottom and left of its right edge and ends more than 60 pixels after its
// top and left edge. Otherwise it is centred on the screen (its size kept):
// the new top-left corner; nothing when it stays.
std::optional<QPoint> windowBackOnScreen(const QRect& window, const QRect& primary);
// Moves a visible window back on the primary screen by that rule; true when it moved.
bool EnsureWindowOnScreen(QWidget* window);
// The desktop mode bar's place on the primary screen: its left edge at the
// whole free width, its top at 0.78 of the free height (screen minus bar).
QPoint desktopBarHome(const QSize& bar, const QRect& primary);
// Whether no part of the window lies on the primary screen.
bool whollyOffScreen(const QRect& window, const QRect& primary);
// The place of the main toolbar floated over full screen: centred along the
// top of the primary screen, or, where other bars stand there, just below
// the lowest of those it would cover (again until it covers none); along
// the bottom when no such place is left.
QPoint mainBarPlaceClearOf(const QSize& bar, const QRect& primary, const QList<QRect>& others);

} // namespace kp::frame
