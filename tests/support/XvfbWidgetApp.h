// For test programs whose every case runs on a real X display: the first
// call starts a private Xvfb, points the process at it and makes the widget
// application on the xcb platform; later calls answer the same. Null when
// Xvfb is missing or did not come up (the case then skips). XTest input is
// sent through `XTestPointer`.
#pragma once

#include "support/XvfbServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSize>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kptest {

inline QApplication* xvfbWidgetApp(QSize screen = QSize(1280, 800)) {
    static XvfbServer* server = nullptr;
    static QApplication* app = nullptr;
    if (app) return app;
    if (QCoreApplication::instance()) return nullptr;  // another platform came first
    server = new XvfbServer;
    if (!server->start(screen)) return nullptr;
    qputenv("DISPLAY", server->name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "kptest";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    return app;
}

// The pointer of the X display, moved and pressed through XTest.
class XTestPointer {
public:
    XTestPointer() : m_display(XOpenDisplay(nullptr)) {}
    ~XTestPointer() {
        if (m_display) XCloseDisplay(m_display);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;
    bool ok() const {
        int a, b, c, d;
        return m_display && XTestQueryExtension(m_display, &a, &b, &c, &d);
    }
    void moveTo(int x, int y) { send([&] { XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime); }); }
    void press() { send([&] { XTestFakeButtonEvent(m_display, 1, True, CurrentTime); }); }
    void release() { send([&] { XTestFakeButtonEvent(m_display, 1, False, CurrentTime); }); }

private:
    template <class F>
    void send(F f) {
        f();
        XSync(m_display, False);
        // Let the application take the events before the next one.
        QTest::qWait(60);
    }
    Display* m_display;
};

} // namespace kptest
