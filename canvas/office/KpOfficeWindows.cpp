#include "canvas/office/KpOfficeWindows.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace kp::office {

OfficeKind KindOfWindowClass(const QString& c) {
    if (c == QLatin1String("libreoffice-writer")) return OfficeKind::Writer;
    if (c == QLatin1String("libreoffice-impress")) return OfficeKind::Impress;
    if (c == QLatin1String("libreoffice-calc")) return OfficeKind::Calc;
    // LibreOffice names the windows that are no document frame after itself
    // and its version ("LibreOffice 7.4"): among them the full-screen window
    // of an Impress slide show, which the callers tell by its size.
    static const QRegularExpression product(QStringLiteral("^LibreOffice \\d+(\\.\\d+)*$"));
    if (product.match(c).hasMatch()) return OfficeKind::Impress;
    return OfficeKind::None;
}

DesktopWindow TopOfficeFrame(KpOfficeWindows& windows) {
    for (const DesktopWindow& w : windows.topDown())
        if (KindOfWindowClass(w.windowClass) != OfficeKind::None) return w;
    return {};
}

} // namespace kp::office

// Xlib's macros (None, Below, ...) come after the last use of OfficeKind::None.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace kp::office {

namespace {

class NoWindows : public KpOfficeWindows {
public:
    DesktopWindow windowAt(const QPoint&) override { return {}; }
    std::vector<DesktopWindow> topDown() override { return {}; }
    bool isWindow(uint64_t) override { return false; }
    void raiseBelow(uint64_t, uint64_t) override {}
};

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Over Xlib on a connection of its own; windows of this process (their
// _NET_WM_PID) are left out.
class X11Windows : public KpOfficeWindows {
public:
    X11Windows() : m_display(XOpenDisplay(nullptr)) {}
    ~X11Windows() override {
        if (m_display) XCloseDisplay(m_display);
    }
    bool usable() const { return m_display != nullptr; }

    std::vector<DesktopWindow> topDown() override {
        std::vector<DesktopWindow> out;
        if (!m_display) return out;
        auto old = XSetErrorHandler(ignoreErrors);
        std::vector<Window> stack = stacking();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(m_display, *it, &a) || a.map_state != IsViewable) continue;
            if (pidOf(*it) == ::getpid()) continue;
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(m_display, *it, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
            out.push_back({uint64_t(*it), classOf(*it), QRect(x, y, a.width, a.height)});
        }
        XSync(m_display, False);
        XSetErrorHandler(old);
        return out;
    }
    DesktopWindow windowAt(const QPoint& p) override {
        for (const DesktopWindow& w : topDown())
            if (w.rect.contains(p)) return w;
        return {};
    }
    bool isWindow(uint64_t id) override {
        if (!m_display || !id) return false;
        auto old = XSetErrorHandler(ignoreErrors);
        XWindowAttributes a{};
        const bool ok = XGetWindowAttributes(m_display, Window(id), &a) != 0;
        XSetErrorHandler(old);
        return ok;
    }
    void raiseBelow(uint64_t id, uint64_t anchor) override {
        if (!m_display || !id) return;
        auto old = XSetErrorHandler(ignoreErrors);
        XWindowChanges c{};
        unsigned mask = CWStackMode;
        c.stack_mode = anchor ? Below : Above;
        if (anchor) {
            c.sibling = Window(anchor);
            mask |= CWSibling;
        }
        // The window manager decides; the request goes through it, and the
        // new order is waited for (bounded) so that a probe right after sees it.
        XReconfigureWMWindow(m_display, Window(id), DefaultScreen(m_display), mask, &c);
        XSync(m_display, False);
        XSetErrorHandler(old);
        QDeadlineTimer deadline(1000);
        while (!deadline.hasExpired() && !stackedAsAsked(id, anchor)) QThread::msleep(10);
    }
private:
    // Whether the window is now the topmost of the other programs' windows
    // (the anchor, this program's frame window, is not among them).
    bool stackedAsAsked(uint64_t id, uint64_t /*anchor*/) {
        const std::vector<DesktopWindow> list = topDown();
        return list.empty() || list.front().id == id;
    }
    // Bottom to top: the manager's client list, else the root's children.
    std::vector<Window> stacking() {
        std::vector<Window> out;
        const Window root = DefaultRootWindow(m_display);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        const Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False);
        if (XGetWindowProperty(m_display, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &n, &rest, &data) ==
                Success &&
            data && format == 32 && n > 0) {
            auto* w = reinterpret_cast<Window*>(data);
            out.assign(w, w + n);
        }
        if (data) XFree(data);
        if (!out.empty()) return out;
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, root, &r, &parent, &children, &count) && children) out.assign(children, children + count);
        if (children) XFree(children);
        return out;
    }
    long pidOf(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        const Atom atom = XInternAtom(m_display, "_NET_WM_PID", False);
        if (XGetWindowProperty(m_display, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest, &data) ==
                Success &&
            data && n == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    QString classOf(Window w) {
        XClassHint hint{};
        QString out;
        if (XGetClassHint(m_display, w, &hint)) {
            out = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        return out;
    }
    Display* m_display = nullptr;
};

} // namespace

KpOfficeWindows& DesktopOfficeWindows() {
    static NoWindows none;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return none;
    static X11Windows x11;
    if (!x11.usable()) return none;
    return x11;
}

} // namespace kp::office
