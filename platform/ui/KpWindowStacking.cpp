#include "platform/ui/KpWindowStacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kp::ui {

namespace {

// Wayland, offscreen: no stacking to ask or change.
class NoStacking final : public WindowStacking {
public:
    bool isAbove(QWidget*) override { return true; }
    void setAbove(QWidget*) override {}
    std::vector<StackedWindow> windowsAbove(QWidget*) override { return {}; }
};

class X11Stacking final : public WindowStacking {
public:
    explicit X11Stacking(Display* display) : m_display(display) {
        m_state = XInternAtom(m_display, "_NET_WM_STATE", False);
        m_above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
    }

    bool isAbove(QWidget* window) override {
        const Window w = clientOf(window);
        if (!w) return true;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool above = false;
        if (XGetWindowProperty(m_display, w, m_state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) above = above || atoms[i] == m_above;
        }
        if (data) XFree(data);
        return above;
    }

    void setAbove(QWidget* window) override {
        const Window w = clientOf(window);
        if (!w) return;
        // A mapped window asks the window manager; it also keeps the state on its own window.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = m_state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = long(m_above);
        event.xclient.data.l[3] = 1; // a normal application
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XRaiseWindow(m_display, w);
        XFlush(m_display);
    }

    std::vector<StackedWindow> windowsAbove(QWidget* window) override {
        std::vector<StackedWindow> found;
        const Window w = clientOf(window);
        if (!w) return found;
        const Window top = topLevelOf(w);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return found;
        // The root's children stand bottom to top: the ones after ours lie above it.
        unsigned int at = count;
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == top) at = i;
        for (unsigned int i = at + 1; i < count; ++i) {
            StackedWindow s;
            s.id = children[i];
            XWindowAttributes attributes{};
            s.viewable = XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable;
            s.pid = pidOf(children[i], 2);
            found.push_back(s);
        }
        if (children) XFree(children);
        return found;
    }

private:
    Window clientOf(QWidget* widget) const {
        if (!widget) return 0;
        QWidget* top = widget->window();
        return top->windowHandle() ? Window(top->winId()) : 0;
    }
    // The child of the root that holds the window (the window manager's frame around it).
    Window topLevelOf(Window w) const {
        const Window rootWindow = DefaultRootWindow(m_display);
        for (int depth = 0; depth < 16; ++depth) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, w, &root, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == rootWindow || !parent) return w;
            w = parent;
        }
        return w;
    }
    // The process a window (or, below a frame, its client) names.
    int64_t pidOf(Window w, int depth) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int64_t pid = -1;
        if (XGetWindowProperty(m_display, w, m_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && format == 32 && count == 1)
            pid = int64_t(*reinterpret_cast<const unsigned long*>(data));
        if (data) XFree(data);
        if (pid >= 0 || depth == 0) return pid;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &n)) return -1;
        for (unsigned int i = 0; i < n && pid < 0; ++i) pid = pidOf(children[i], depth - 1);
        if (children) XFree(children);
        return pid;
    }

    Display* m_display;
    Atom m_state = None, m_above = None, m_pid = None;
};

} // namespace

WindowStacking& desktopStacking() {
    static NoStacking none;
    if (QGuiApplication::platformName() != u"xcb") return none;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return none;
    static X11Stacking stacking(display);
    return stacking;
}

} // namespace kp::ui
