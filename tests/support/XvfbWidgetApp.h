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

#include <memory>

namespace kptest {

inline QApplication* xvfbWidgetApp(QSize screen = QSize(1280, 800)) {
    // The server is stopped when the test program ends (a server left behind
    // would outlive the test run).
    static std::unique_ptr<XvfbServer> server;
    static QApplication* app = nullptr;
    if (app) return app;
    if (QCoreApplication::instance()) return nullptr;  // another platform came first
    server = std::make_unique<XvfbServer>();
    if (!server->start(screen)) return nullptr;
    qputenv("DISPLAY", server->name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "kptest";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    return app;
}

// The pointer of the X display, moved and pressed through XTest (in
// XvfbWidgetApp.cpp, so that no X header reaches the tests' sources).
class XTestPointer {
public:
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;
    bool ok() const;
    void moveTo(int x, int y);
    void press();
    void release();

private:
    void* m_display;
};

} // namespace kptest
