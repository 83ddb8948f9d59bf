/*
 * Reads the stacking order of top-level windows from the X server and asks the window manager to
 * change it. desktopStacking picks the implementation: one working on the application's own X
 * connection under xcb, otherwise one that changes nothing. Questions about the windows above go
 * through walkAbove, which turns the widget into its X window, finds it in a bottom-to-top list
 * and looks at what follows. State changes and activation leave as client messages to the root
 * window, so a return from these methods does not mean the manager has acted.
 */
#include "platform/ui/KpWindowStacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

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
    // With False as the last argument the server creates an atom that does not exist yet, so the
    // names are usable even before a window manager has mentioned them.
    X11Stacking(Display* display, xcb_connection_t* connection) : m_display(display), m_connection(connection) {
        m_state = XInternAtom(m_display, "_NET_WM_STATE", False);
        m_above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
        m_stacking = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
        m_active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    }

    bool isAbove(QWidget* window) override {
        const Window w = clientOf(window);
        // A widget whose top-level has no native window yet gets the same answer as on a platform
        // without stacking.
        if (!w) return true;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool above = false;
        // A missing property also returns Success, with no data, so the pointer is tested too.
        // Xlib hands format 32 items over as C longs, which is why they are read as Atom and not
        // as 32-bit numbers.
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
        askAbove(w, true);
        // The message asks for the lasting state, the raise for the top place now; the flush sends
        // both without waiting for the event loop.
        XRaiseWindow(m_display, w);
        XFlush(m_display);
    }

    void clearAbove(QWidget* window) override {
        const Window w = clientOf(window);
        if (!w) return;
        askAbove(w, false);
        XFlush(m_display);
    }

    std::vector<StackedWindow> windowsAbove(QWidget* window) override { return walkAbove(window, -1, false); }

    bool activateWindowOf(int64_t pid) override {
        if (pid <= 0 || !m_connection) return false;
        const xcb_window_t root = xcb_window_t(DefaultRootWindow(m_display));
        const std::vector<xcb_window_t> stack = clientStacking(root);
        std::vector<xcb_get_property_cookie_t> pids;
        std::vector<xcb_get_window_attributes_cookie_t> looks;
        for (xcb_window_t w : stack) {
            pids.push_back(xcb_get_property(m_connection, 0, w, xcb_atom_t(m_pid), XCB_ATOM_CARDINAL, 0, 1));
            looks.push_back(xcb_get_window_attributes(m_connection, w));
        }
        xcb_window_t target = XCB_WINDOW_NONE;
        // The list runs bottom to top and a later match overwrites an earlier one: if the first
        // and third of three viewable windows name the process, the third is activated. The loop
        // runs to the end so that each requested reply is fetched and freed.
        for (size_t i = 0; i < stack.size(); ++i) {
            xcb_get_property_reply_t* named = xcb_get_property_reply(m_connection, pids[i], nullptr);
            xcb_get_window_attributes_reply_t* look = xcb_get_window_attributes_reply(m_connection, looks[i], nullptr);
            // A window without the property answers with format 0 and no bytes; the checks keep
            // the four-byte read inside the reply.
            const bool ours = named && named->format == 32 && xcb_get_property_value_length(named) >= 4 &&
                              int64_t(*static_cast<const uint32_t*>(xcb_get_property_value(named))) == pid;
            if (ours && look && look->map_state == XCB_MAP_STATE_VIEWABLE) target = stack[i]; // the top-most wins
            free(named);
            free(look);
        }
        if (target == XCB_WINDOW_NONE) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(target);
        event.xclient.message_type = m_active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // a normal application asks
        event.xclient.data.l[1] = CurrentTime;
        // The substructure masks on the root window are what deliver the message to the window
        // manager. The true returned below says that the request was sent, not that the window
        // came to the front.
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(m_display);
        return true;
    }

    bool otherProcessAbove(QWidget* window, int64_t ownPid) override { return !walkAbove(window, ownPid, true).empty(); }

private:
    // A mapped window asks the window manager to add or remove the state; it
    // also keeps the state on its own window.
    void askAbove(Window w, bool add) {
        // Zeroing the event leaves the third data field 0, which tells the manager that only one
        // state is to change.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = m_state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = add ? 1 : 0; // add or remove
        event.xclient.data.l[1] = long(m_above);
        event.xclient.data.l[3] = 1; // a normal application
        XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }

    // The windows above, nearest first; with `firstOther` only the first
    // viewable one of another process than `ownPid`. The window manager's
    // stacking list of client windows (_NET_CLIENT_LIST_STACKING, bottom to
    // top) when it keeps one, else the root's children; the requests of each
    // step go out together (xcb), so a walk over many windows costs a few
    // round trips to the server, not a few per window.
    std::vector<StackedWindow> walkAbove(QWidget* window, int64_t ownPid, bool firstOther) {
        std::vector<StackedWindow> found;
        const Window w = clientOf(window);
        if (!w || !m_connection) return found;
        const xcb_window_t root = xcb_window_t(DefaultRootWindow(m_display));
        std::vector<xcb_window_t> stack = clientStacking(root);
        xcb_window_t self = xcb_window_t(w);
        // Both the list and the number searched for change together: under a manager that puts
        // frames around windows, the root's children are the frames, so the client's own number
        // would not be found among them.
        if (stack.empty() || std::find(stack.begin(), stack.end(), self) == stack.end()) {
            stack = childrenOf(root);
            self = topLevelOf(self);
        }
        const auto at = std::find(stack.begin(), stack.end(), self);
        if (at == stack.end()) return found;
        // With a stack of 5, 7, 9 and self 7 this holds just 9; for the top-most window it is
        // empty.
        const std::vector<xcb_window_t> above(at + 1, stack.end());
        std::vector<xcb_get_window_attributes_cookie_t> looks;
        std::vector<xcb_get_property_cookie_t> pids;
        looks.reserve(above.size());
        pids.reserve(above.size());
        for (xcb_window_t a : above) {
            looks.push_back(xcb_get_window_attributes(m_connection, a));
            pids.push_back(xcb_get_property(m_connection, 0, a, xcb_atom_t(m_pid), XCB_ATOM_CARDINAL, 0, 1));
        }
        for (size_t i = 0; i < above.size(); ++i) {
            xcb_get_window_attributes_reply_t* look = xcb_get_window_attributes_reply(m_connection, looks[i], nullptr);
            xcb_get_property_reply_t* pid = xcb_get_property_reply(m_connection, pids[i], nullptr);
            StackedWindow s;
            s.id = above[i];
            s.viewable = look && look->map_state == XCB_MAP_STATE_VIEWABLE;
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid) >= 4)
                s.pid = int64_t(*static_cast<const uint32_t*>(xcb_get_property_value(pid)));
            free(look);
            free(pid);
            // Comes after both replies are freed, so a skipped window leaks nothing. With ownPid
            // 500, a viewable window of 500 and a hidden one of 600 are skipped, while a viewable
            // one naming no process (-1) counts as another's.
            if (firstOther && (!s.viewable || s.pid == ownPid)) continue;
            found.push_back(s);
        }
        if (firstOther && found.size() > 1) found.resize(1);
        return found;
    }

    // Empty when the property is missing or unreadable: walkAbove then turns to the root's
    // children, and activateWindowOf finds no target.
    std::vector<xcb_window_t> clientStacking(xcb_window_t root) const {
        std::vector<xcb_window_t> list;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, root, xcb_atom_t(m_stacking), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            // The length is in bytes, so 12 bytes give 3 windows. The ids lie inside the reply and
            // must be copied before it is freed.
            list.assign(ids, ids + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return list;
    }

    // The server lists children bottom to top, the same order as the manager's list, so walkAbove
    // can treat both alike.
    std::vector<xcb_window_t> childrenOf(xcb_window_t w) const {
        std::vector<xcb_window_t> kids;
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr);
        if (!r) return kids;
        const xcb_window_t* list = xcb_query_tree_children(r);
        kids.assign(list, list + xcb_query_tree_children_length(r));
        free(r);
        return kids;
    }

    Window clientOf(QWidget* widget) const {
        if (!widget) return 0;
        QWidget* top = widget->window();
        // The handle is tested first because winId() would otherwise create a native window just
        // for the question.
        return top->windowHandle() ? Window(top->winId()) : 0;
    }
    // The child of the root that holds the window (the window manager's frame around it).
    xcb_window_t topLevelOf(xcb_window_t w) const {
        const xcb_window_t rootWindow = xcb_window_t(DefaultRootWindow(m_display));
        // Climbs one parent per round trip: client 30 inside frame 20 on the root yields 20. If a
        // query fails or the depth runs out, the last window reached is returned.
        for (int depth = 0; depth < 16; ++depth) {
            xcb_query_tree_reply_t* r = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr);
            if (!r) return w;
            const xcb_window_t parent = r->parent;
            free(r);
            if (parent == rootWindow || parent == XCB_WINDOW_NONE) return w;
            w = parent;
        }
        return w;
    }

    Display* m_display;
    xcb_connection_t* m_connection;
    Atom m_state = None, m_above = None, m_pid = None, m_stacking = None, m_active = None;
};

} // namespace

WindowStacking& desktopStacking() {
    static NoStacking none;
    if (QGuiApplication::platformName() != u"xcb") return none;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!display || !connection) return none;
    // Built on the first call that finds a display and connection, then kept for the rest of the
    // process with those two pointers; earlier calls get the no-op object and may try again.
    static X11Stacking stacking(display, connection);
    return stacking;
}

} // namespace kp::ui
