// Whether a program on an X display has taken the input sent to it so far.
// The X server hands a client its events in the order it makes them, and
// XTest input is made when the server processes the request. A
// _NET_WM_PING sent to one of the program's windows after the input reaches
// the program behind it, and the program's event loop answers it (to the
// root window) only once it got there: an answered ping says that the server
// has processed the input and that the program's event loop has taken it.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>

#include <vector>

namespace kptest {

// Another program's window can go between listing it and asking for its
// name or place (a floating bar closed as full screen ends): Xlib's own
// handler would end the test for that. A gone window is no error here;
// anything else is printed and the test's own checks decide.
inline int tolerateGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "X error: %s (request %d)\n", text, int(error->request_code));
    return 0;
}

// The process of a client window (its _NET_WM_PID), 0 when it names none.
inline qint64 processOfWindow(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The client windows of a process: those the window manager lists
// (_NET_CLIENT_LIST, the oldest first), else its mapped windows.
inline std::vector<Window> windowsOfProcess(Display* display, qint64 pid) {
    std::vector<Window> out;
    const Window root = DefaultRootWindow(display);
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (list != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* windows = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (processOfWindow(display, Window(windows[i])) == pid) out.push_back(Window(windows[i]));
        }
        if (data) XFree(data);
        if (!out.empty()) return out;
    }
    // Without a window manager: the mapped ones (a program's helper windows,
    // which answer no ping, are never mapped).
    std::vector<Window> stack{root};
    while (!stack.empty()) {
        const Window w = stack.back();
        stack.pop_back();
        XWindowAttributes a{};
        if (w != root && processOfWindow(display, w) == pid && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable)
            out.push_back(w);
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(display, w, &r, &parent, &children, &n) && children) {
            for (unsigned i = 0; i < n; ++i) stack.push_back(children[i]);
            XFree(children);
        }
    }
    return out;
}

// A ping to `window`, true once its program answered within `ms`. This
// process's events turn meanwhile (the window may be one of its own).
inline bool pingAnswered(Display* display, Window window, int ms) {
    static long stamp = 0;
    const long mine = ++stamp;
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window for those who listen to its structure.
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root, &rootAttributes);
    if (!(rootAttributes.your_event_mask & StructureNotifyMask))
        XSelectInput(display, root, rootAttributes.your_event_mask | StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = mine;
    event.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const QDeadlineTimer end(ms);
    for (;;) {
        XEvent answer;
        while (XCheckTypedWindowEvent(display, root, ClientMessage, &answer))
            if (answer.xclient.message_type == protocols && answer.xclient.data.l[0] == long(ping) &&
                answer.xclient.data.l[1] == mine)
                return true;
        if (end.hasExpired()) return false;
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 5); // until the server sends something, briefly
    }
}

// True once the X server has processed the input sent on `display` so far
// and the program of process `pid` has taken it (its window answered a
// ping), at most `ms`; true at once while the program shows no window
// (nothing there takes input). A window that goes meanwhile (a dialog
// closed by the input) gives no answer: the ping goes to the next one left.
// Gone windows must not end the test: the display's error handler lets them pass.
inline bool inputTaken(Display* display, qint64 pid, int ms) {
    XSync(display, False);
    const QDeadlineTimer end(ms);
    while (!end.hasExpired()) {
        const std::vector<Window> windows = windowsOfProcess(display, pid);
        if (windows.empty()) return true;
        XWindowAttributes a{};
        while (!end.hasExpired() && XGetWindowAttributes(display, windows.front(), &a))
            if (pingAnswered(display, windows.front(), 500)) return true;
    }
    return false;
}

// True once the X server shows the pointer at `at` with exactly the
// buttons of `buttons` (Button1Mask and the like) held, at most `ms`: input
// sent on another connection (the program's own XTest backend) has been
// processed by then, so what it made is on its way to the windows before
// anything sent after.
inline bool pointerThere(Display* display, int x, int y, unsigned buttons, int ms) {
    const unsigned all = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    const QDeadlineTimer end(ms);
    for (;;) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask) &&
            rootX == x && rootY == y && (mask & all) == buttons)
            return true;
        if (end.hasExpired()) return false;
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::poll(nullptr, 0, 2);
    }
}

} // namespace kptest
