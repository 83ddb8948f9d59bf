// The canvas widget of a canvas window handle, for items of this server
// that put a child widget on the canvas (the text box's editor). The canvas
// widget, in the canvas module, is registered under its handle in the
// process's window table (and carries it as the dynamic property "kpCanvasWnd")
// while it has one; without a widget an item works headless.
#pragma once

#include "platform/com/KpTypes.h"

class QWidget;

namespace kp::stowery {

inline constexpr const char* kCanvasHandleProperty = "kpCanvasWnd";

// Null for 0, for a handle no canvas widget has, or without a widget
// application.
QWidget* FindCanvasWidget(LONG canvasWnd);

} // namespace kp::stowery
