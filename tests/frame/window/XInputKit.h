// Keys, clicks and the screen of an X display through the XTest extension,
// for the frame tests that drive windows as a teacher does; and a bounded
// wait that keeps this process's events turning.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/Waits.h"
#include "support/XInputTaken.h"

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace kptest {

// The default bound holds on a machine loaded by a build beside the tests: a
// wait that is met returns at once, only a failing one takes that long.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}


// Called right after a window was placed (its geometry is then the place
// asked for): waits until the X server holds the window there and this
// process has taken every event the server sent until then, so that a late
// configure of an earlier place can no longer overwrite the new one. Off an
// X display a place is taken at once.
inline bool waitUntilPlaced(QWidget* window, int ms = 30000) {
    const QRect asked = window->geometry();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return true;
    const Window id = Window(window->winId());
    const bool there = waitFor(
        [&] {
            XWindowAttributes a;
            Window child = 0;
            int x = 0, y = 0;
            if (!XGetWindowAttributes(display, id, &a) ||
                !XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child))
                return false;
            return QRect(x, y, a.width, a.height) == asked;
        },
        ms);
    // A round trip: whatever the server sent before it is in this process now.
    XSync(display, False);
    QCoreApplication::processEvents();
    return there && window->geometry() == asked;
}

// The viewable windows of a class (WM_CLASS) anywhere on the display, with
// their places on the screen, in no particular order.
inline std::vector<std::pair<Window, QRect>> viewableWindowsOfClass(Display* display, const QByteArray& windowClass) {
    std::vector<std::pair<Window, QRect>> out;
    std::vector<Window> stack{DefaultRootWindow(display)};
    while (!stack.empty()) {
        const Window w = stack.back();
        stack.pop_back();
        XClassHint hint{};
        if (XGetClassHint(display, w, &hint)) {
            const bool same = hint.res_class && windowClass == hint.res_class;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            XWindowAttributes a{};
            if (same && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
                out.emplace_back(w, QRect(x, y, a.width, a.height));
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &count) && children) {
            for (unsigned i = 0; i < count; ++i) stack.push_back(children[i]);
            XFree(children);
        }
    }
    return out;
}

// A system tray on the display (trayer, a panel at an edge of the screen):
// true once it owns the screen's tray selection and takes icons, within
// `ms`. `edge` is "top" or "bottom"; the panel stands at its right end.
inline bool startSystemTray(QProcess& tray, Display* display, const QString& displayName, const QString& home,
                            const QString& edge, int ms = 30000) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("HOME"), home);
    tray.setProcessEnvironment(env);
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
                                          QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                                          QStringLiteral("32")});
    if (!tray.waitForStarted(10000)) return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    return waitFor([&] { return XGetSelectionOwner(display, selection) != 0; }, ms);
}

// Input through the X server's XTest extension on a display.
class XInput {
public:
    explicit XInput(const QByteArray& display = QByteArray())
        : m_display(XOpenDisplay(display.isEmpty() ? nullptr : display.constData())) {
        XSetErrorHandler(tolerateGoneWindows);
    }
    ~XInput() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    Display* display() const { return m_display; }
    // The program whose windows take the input (this process unless told).
    void inputFor(qint64 pid) { m_program = pid; }
    // True once the X server has processed the input sent so far and the
    // program's event loop has taken it (XInputTaken.h), at most `ms`.
    bool taken(int ms = 30000) const {
        return inputTaken(m_display, m_program ? m_program : QCoreApplication::applicationPid(), ms);
    }
    void key(KeySym sym, KeySym modifier = 0) {
        const KeyCode held = modifier ? XKeysymToKeycode(m_display, modifier) : 0;
        if (held) XTestFakeKeyEvent(m_display, held, True, 0);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (held) XTestFakeKeyEvent(m_display, held, False, 0);
        XFlush(m_display);
    }
    // Types letters (capitals with Shift), digits, spaces and / . - _ (a path), and other signs.
    void type(const QString& text) {
        for (QChar c : text) {
            if (c == u' ') key(XK_space);
            else if (c == u'/') key(XK_slash);
            else if (c == u'.') key(XK_period);
            else if (c == u'-') key(XK_minus);
            else if (c == u'_') key(XK_minus, XK_Shift_L);
            else if (c.isUpper()) key(XStringToKeysym(QString(c.toLower()).toLatin1().constData()), XK_Shift_L);
            else if (c.isLetterOrNumber()) key(XStringToKeysym(QString(c).toLatin1().constData()));
            else typeSign(c);
        }
    }
    // A printable Latin-1 sign (+ = ( ) and the like): its keysym is its code;
    // Shift when the key gives it on its second level.
    void typeSign(QChar c) {
        const KeySym sym = KeySym(c.unicode());
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code) return;
        key(sym, XkbKeycodeToKeysym(m_display, code, 0, 0) == sym ? 0 : XK_Shift_L);
    }
    // Input sent by another connection (the program's XTest backend): true
    // once the server shows the pointer there with those buttons held and
    // this process's windows have taken what it made, at most `ms`.
    bool pointerTaken(QPoint at, unsigned buttons, int ms = 30000) const {
        return pointerThere(m_display, at.x(), at.y(), buttons, ms) && taken(ms);
    }
    void moveTo(QPoint at) {
        XTestFakeMotionEvent(m_display, 0, at.x(), at.y(), 0);
        XFlush(m_display);
    }
    // A click of a button (1 left, 3 right) at a place.
    void click(QPoint at, unsigned button = 1) {
        moveTo(at);
        XTestFakeButtonEvent(m_display, button, True, 0);
        XTestFakeButtonEvent(m_display, button, False, 0);
        XFlush(m_display);
    }
    // A drag with the left button from `from` to `to` in `steps` steps.
    void drag(QPoint from, QPoint to, int steps = 24) {
        moveTo(from);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XFlush(m_display);
        // Each step taken by the program before the next, as a hand moves.
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * i / steps);
            taken();
        }
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
        taken();
    }
    // The whole screen as the X server holds it.
    QImage screen() const {
        const Window root = DefaultRootWindow(m_display);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, root, &attributes);
        XImage* image = XGetImage(m_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image) return {};
        QImage shot(attributes.width, attributes.height, QImage::Format_RGB32);
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                            image->green_mask == 0xff00 && image->blue_mask == 0xff;
        for (int y = 0; y < attributes.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(shot.scanLine(y));
            if (direct) {
                const auto* from = reinterpret_cast<const quint32*>(image->data + std::ptrdiff_t(y) * image->bytes_per_line);
                for (int x = 0; x < attributes.width; ++x) row[x] = from[x] | 0xff000000u;
            } else {
                for (int x = 0; x < attributes.width; ++x) row[x] = QRgb(XGetPixel(image, x, y)) | 0xff000000u;
            }
        }
        XDestroyImage(image);
        return shot;
    }
    // The screen once it has not changed for `quietMs` (at least two
    // pictures a moment apart the same), at most `ms` (then the last picture).
    QImage screenAtRest(int ms = 20000, int quietMs = 0) const {
        QImage last = screen();
        QElapsedTimer still;
        still.start();
        const QDeadlineTimer end(ms);
        while (!end.hasExpired()) {
            for (const QDeadlineTimer look(50); !look.hasExpired();) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(5);
            }
            QImage now = screen();
            if (now != last) {
                last = std::move(now);
                still.restart();
            } else if (still.elapsed() >= quietMs) {
                return now;
            }
        }
        return last;
    }

private:
    Display* m_display;
    qint64 m_program = 0;
};

// What the program's own XTest backend (a connection of its own) sent:
// processed by the X server (the pointer at `at` with `buttons` held),
// taken by this process's windows, and what that posted handled; at most `ms`.
inline bool backendInputTaken(QPoint at, unsigned buttons, int ms = 30000) {
    static XInput observer;
    return observer.pointerTaken(at, buttons, ms) && eventsDrained(ms);
}

} // namespace kptest

// Xlib's macros that clash with Qt's names in the files including this one.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef None
#undef Bool
#undef Status
#undef CursorShape
#undef Unsorted
