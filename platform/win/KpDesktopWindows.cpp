/*
 * Answers questions about the desktop's windows by taking a snapshot of the stacking and searching
 * it: the shared lookups call stacking() and work on the bottom-to-top list it returns. On an xcb
 * platform the snapshot comes from the X server over Qt's own connection; a first pass reads the
 * root's children, and further passes look inside frames for the window that carries a class.
 * Elsewhere an empty layer answers. No window data is kept between calls, so two lookups in a row
 * may see different desktops.
 */
#include "platform/win/KpDesktopWindows.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(desktopWindowsLog, "kp.win.desktopwindows")

namespace kp::win {

// The list runs bottom to top, so the walk goes backwards and the first hit is the topmost. If the
// visible windows at indexes 0 and 1 both hold the point, index 1 is returned; an unmapped window
// above them is skipped.
std::optional<DesktopWindow> KpDesktopWindows::windowAt(QPoint screen) {
    const std::vector<DesktopWindow> all = stacking();
    for (auto w = all.rbegin(); w != all.rend(); ++w)
        if (w->visible && w->rect.contains(screen)) return *w;
    return std::nullopt;
}

std::optional<DesktopWindow> KpDesktopWindows::find(uint64_t window) {
    for (const DesktopWindow& w : stacking())
        if (w.is(window)) return w;
    return std::nullopt;
}

std::optional<QRect> KpDesktopWindows::windowRect(uint64_t window) {
    if (std::optional<DesktopWindow> w = find(window)) return w->rect;
    return std::nullopt;
}

std::vector<DesktopWindow> KpDesktopWindows::windowsAbove(uint64_t window) {
    const std::vector<DesktopWindow> all = stacking();
    std::vector<DesktopWindow> above;
    // Copying from one past the match keeps the stacking order, which puts the nearest window
    // first: for A, B, C, D from the bottom up, asking for B gives C, D. The topmost window gives
    // an empty list.
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].is(window)) continue;
        above.assign(all.begin() + qsizetype(i) + 1, all.end());
        return above;
    }
    return above;
}

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller; this pointer does so on
// early returns too. A failed request gives a null reply, so callers test before reading.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* r) { return Reply<T>(r, &std::free); }

// Wayland, offscreen: the display cannot be asked.
class UnknownDesktopWindows final : public KpDesktopWindows {
public:
    UnknownDesktopWindows() {
        qCInfo(desktopWindowsLog) << "the windows of other programs are unknown on the" << QGuiApplication::platformName()
                                  << "platform";
    }
    bool available() const override { return false; }
    std::vector<DesktopWindow> stacking() override { return {}; }
    int64_t focusProcess() override { return -1; }
};

// The X server, over the application's own connection. The requests of each
// step go out together, so a walk over many windows costs a few round trips,
// not a few per window.
class X11DesktopWindows final : public KpDesktopWindows {
public:
    // Only the first screen's root is used. Without a setup or a screen m_root stays
    // XCB_WINDOW_NONE, which makes available() false and the queries below answer empty.
    explicit X11DesktopWindows(xcb_connection_t* connection) : m_connection(connection) {
        if (const xcb_setup_t* setup = xcb_get_setup(connection)) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
            if (screens.rem) m_root = screens.data->root;
        }
        m_pid = atom("_NET_WM_PID");
    }
    bool available() const override { return m_root != XCB_WINDOW_NONE; }

    std::optional<bool> leftButtonHeld() override {
        if (!available()) return std::nullopt;
        auto pointer = reply(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
        if (!pointer) return std::nullopt;
        return (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    }

    std::optional<QRect> windowRect(uint64_t window) override {
        if (!available() || window == 0) return std::nullopt;
        const auto id = xcb_window_t(window);
        // Both requests go out before either reply is awaited. Geometry alone gives a position
        // relative to the parent, which inside a frame is not the screen, so the window's own
        // corner 0,0 is translated to the root. For a window that has gone the server sends an
        // error, the reply is null and the answer is nothing.
        const xcb_get_geometry_cookie_t size = xcb_get_geometry(m_connection, id);
        const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(m_connection, id, m_root, 0, 0);
        auto g = reply(xcb_get_geometry_reply(m_connection, size, nullptr));
        auto p = reply(xcb_translate_coordinates_reply(m_connection, place, nullptr));
        if (!g || !p) return std::nullopt;
        return QRect(p->dst_x, p->dst_y, g->width, g->height);
    }

    std::vector<DesktopWindow> stacking() override {
        std::vector<DesktopWindow> list;
        if (!available()) return list;
        const std::vector<xcb_window_t> tops = childrenOf(m_root);
        std::vector<xcb_get_window_attributes_cookie_t> looks;
        std::vector<xcb_get_geometry_cookie_t> places;
        looks.reserve(tops.size());
        places.reserve(tops.size());
        for (xcb_window_t w : tops) {
            looks.push_back(xcb_get_window_attributes(m_connection, w));
            places.push_back(xcb_get_geometry(m_connection, w));
        }
        std::vector<Named> names = namesOf(tops);
        list.resize(tops.size());
        std::vector<size_t> framed; // tops without a class of their own: a window manager's frames
        for (size_t i = 0; i < tops.size(); ++i) {
            DesktopWindow& d = list[i];
            d.id = d.frame = tops[i];
            // A window may close between the listing and this reply. Its entry stays in the list,
            // not visible, so index i keeps meaning the same window in tops, looks, places and
            // names.
            auto look = reply(xcb_get_window_attributes_reply(m_connection, looks[i], nullptr));
            // X counts width and height without the border, while x and y name the border's outer
            // corner, so the border is added for both sides: a width of 100 with a border of 2
            // covers 104.
            auto place = reply(xcb_get_geometry_reply(m_connection, places[i], nullptr));
            d.visible = look && look->map_state == XCB_MAP_STATE_VIEWABLE;
            if (place)
                d.rect = QRect(place->x, place->y, place->width + 2 * place->border_width,
                               place->height + 2 * place->border_width);
            if (names[i].named) take(d, names[i]);
            else if (d.visible) framed.push_back(i);
        }
        // The program's window inside a frame: the first window with a class, two levels down at most.
        for (int depth = 0; depth < 2 && !framed.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> trees;
            for (size_t i : framed) trees.push_back(xcb_query_tree(m_connection, xcb_window_t(list[i].id)));
            std::vector<std::vector<xcb_window_t>> kids(framed.size());
            std::vector<xcb_window_t> all;
            for (size_t k = 0; k < framed.size(); ++k) {
                kids[k] = childrenOf(trees[k]);
                all.insert(all.end(), kids[k].begin(), kids[k].end());
            }
            const std::vector<Named> found = namesOf(all);
            std::vector<size_t> still;
            // found is one flat list over the children of all candidates, so this index must
            // advance for every child, even after a match, or later candidates would read their
            // neighbours' names. With 2 children under the first candidate and 3 under the second,
            // the second reads found[2] to found[4].
            size_t at = 0;
            for (size_t k = 0; k < framed.size(); ++k) {
                DesktopWindow& d = list[framed[k]];
                bool named = false;
                for (size_t c = 0; c < kids[k].size(); ++c, ++at)
                    if (!named && found[at].named) {
                        d.id = kids[k][c];
                        take(d, found[at]);
                        named = true;
                    }
                // Without a class at this level only the first child is followed; the next round
                // looks at its children.
                if (!named && !kids[k].empty()) {
                    d.id = kids[k].front(); // one level further down
                    still.push_back(framed[k]);
                }
            }
            framed = std::move(still);
        }
        for (size_t i : framed) list[i].id = list[i].frame; // no program's window found inside
        return list;
    }

    int64_t focusProcess() override {
        if (!available()) return -1;
        auto focus = reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        // The server may answer with none or pointer root instead of a real window. The walk stops
        // on both, as it does at the root and after 16 levels.
        xcb_window_t w = focus ? focus->focus : XCB_WINDOW_NONE;
        // The focus may rest on a child of the program's window: its parents name the process.
        for (int depth = 0; depth < 16 && w != XCB_WINDOW_NONE && w != m_root && w != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
            const std::vector<Named> named = namesOf({w});
            if (named.front().pid >= 0) return named.front().pid;
            auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr));
            w = tree ? tree->parent : XCB_WINDOW_NONE;
        }
        return -1;
    }

private:
    struct Named {
        bool named = false;
        QString instance, klass;
        int64_t pid = -1;
    };
    static void take(DesktopWindow& d, const Named& n) {
        d.instanceName = n.instance;
        d.className = n.klass;
        d.pid = n.pid;
    }

    // WM_CLASS and _NET_WM_PID of each window, asked together.
    std::vector<Named> namesOf(const std::vector<xcb_window_t>& windows) {
        std::vector<xcb_get_property_cookie_t> classes, pids;
        classes.reserve(windows.size());
        pids.reserve(windows.size());
        for (xcb_window_t w : windows) {
            classes.push_back(xcb_get_property(m_connection, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
            pids.push_back(xcb_get_property(m_connection, 0, w, m_pid, XCB_ATOM_CARDINAL, 0, 1));
        }
        std::vector<Named> names(windows.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            auto cls = reply(xcb_get_property_reply(m_connection, classes[i], nullptr));
            auto pid = reply(xcb_get_property_reply(m_connection, pids[i], nullptr));
            if (cls && cls->format == 8 && xcb_get_property_value_length(cls.get()) > 0) {
                // Two zero-terminated texts: the instance, then the class.
                const auto* text = static_cast<const char*>(xcb_get_property_value(cls.get()));
                // The searches for the zero are bounded by the length, as the data need not end in
                // one. For "xterm", a zero, "XTerm", a zero, length is 12 and first is 5, so the
                // class starts at byte 6. A text without an inner zero leaves klass empty.
                const int length = xcb_get_property_value_length(cls.get());
                const int first = int(strnlen(text, size_t(length)));
                names[i].named = true;
                names[i].instance = QString::fromLocal8Bit(text, first);
                if (first + 1 < length)
                    names[i].klass = QString::fromLocal8Bit(text + first + 1, int(strnlen(text + first + 1, size_t(length - first - 1))));
            }
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
                names[i].pid = int64_t(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get())));
        }
        return names;
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t w) { return childrenOf(xcb_query_tree(m_connection, w)); }
    std::vector<xcb_window_t> childrenOf(xcb_query_tree_cookie_t cookie) {
        std::vector<xcb_window_t> kids;
        auto tree = reply(xcb_query_tree_reply(m_connection, cookie, nullptr));
        if (!tree) return kids;
        // The server lists children bottom to top, and stacking() relies on that order. The array
        // lies inside the reply, so it is copied out before the reply is freed.
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        kids.assign(list, list + xcb_query_tree_children_length(tree.get()));
        return kids;
    }

    xcb_atom_t atom(const char* name) {
        auto r = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr));
        return r ? r->atom : XCB_ATOM_NONE;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
};

// Borrowed, not owned: whoever installs a layer must keep it alive until another one or null is
// set.
KpDesktopWindows* g_installed = nullptr;

} // namespace

// The installed layer is tested first on each call, so it can be swapped in after the display's
// layer was built. The static object keeps the connection it was first built with. An xcb platform
// without a connection falls through to the unknown layer.
KpDesktopWindows& desktopWindows() {
    if (g_installed) return *g_installed;
    if (QGuiApplication::platformName() == u"xcb") {
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
            static X11DesktopWindows display(connection);
            return display;
        }
    }
    static UnknownDesktopWindows unknown;
    return unknown;
}

void setDesktopWindows(KpDesktopWindows* windows) { g_installed = windows; }

} // namespace kp::win
