/*
 * Sends a window the close message a window manager would send, over a display connection of its
 * own that is opened and closed within the call; without a display it returns false.
 */
#include "tests/frame/young/dialogs/x11/CloseRequest.h"

#include <X11/Xlib.h>

namespace kptest {

bool sendCloseRequest(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    // True means only that the event was sent, so callers have to wait for the window to react.
    return sent != 0;
}

} // namespace kptest
