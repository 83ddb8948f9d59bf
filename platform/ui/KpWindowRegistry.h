// The process's one table of window handles: a number that stands for a
// widget (the address plug-ins hand the frame for a panel or a tab, the
// frame window's root window number, a canvas window's number) and the
// widget it stands for, held by a guarded pointer, so a widget that is
// destroyed is simply no longer found. The table lives in one shared library
// (libkp_ui_windows.so) beside the program and its modules: the frame, the
// canvas server and every plug-in link it, so a window one module registers
// is found from any other. GUI thread only, as every widget.
#pragma once

#include "platform/com/KpTypes.h"

#include <cstdint>

class QWidget;

namespace kp::ui {

// Keeps `widget` under `handle` until the widget is destroyed or the entry is
// withdrawn. False for 0 or no widget, and for a handle another living
// widget holds (that entry is kept: a number never names two windows).
KP_EXPORT bool registerWindow(intptr_t handle, QWidget* widget);
// Withdraws the handle's entry when it is `widget`'s (a handle taken over by
// another widget since stays with it).
KP_EXPORT void unregisterWindow(intptr_t handle, const QWidget* widget);
// The living widget of a handle; null for 0 or a handle no living widget holds.
KP_EXPORT QWidget* registeredWindow(intptr_t handle);
// How many living widgets the table holds.
KP_EXPORT int registeredWindowCount();
// The window the teacher sees for a document whose root window is `root`
// (the frame's main window, kept under the number its documents know): the
// dialogs opened for the document belong to it, so the window manager keeps
// them above it. The application's active window when no such window lives.
KP_EXPORT QWidget* dialogOwner(LONG root);

} // namespace kp::ui
