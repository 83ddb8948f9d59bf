// Pieces of the end-to-end runs shared by the test and the benchmark: an X
// server of our own (Xvfb) for the whole program, and bounded waits that
// keep the caller's event loop turning.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include "tests/support/XvfbServer.h"

#include <cstdlib>

namespace e2e {

inline constexpr QSize kScreen(1280, 800);

// An X server of our own; empty name when Xvfb is not installed or does not start.
class XServer {
public:
    bool start() { return m_server.start(kScreen); }
    const QString& name() const { return m_server.name(); }

private:
    kptest::XvfbServer m_server;
};

inline XServer* g_xServer = nullptr;
inline XServer& xServer() {
    if (!g_xServer) {
        g_xServer = new XServer;
        g_xServer->start();
        std::atexit([] {
            delete g_xServer;
            g_xServer = nullptr;
        });
    }
    return *g_xServer;
}

// The test's application object on the run's own X server (made once).
inline void ensureApplicationOnXServer() {
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    qputenv("DISPLAY", xServer().name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    new QGuiApplication(argc, argv);
}

// Waits for `done`, handling the test's own events, at most `ms`.
template <typename Pred> bool waitFor(Pred done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// xdotool's `action` ("windowfocus", "windowactivate") on the visible
// window of that title of the process's display, waited for; asked again
// while the window is still coming (or a closing dialog still holds the
// focus) on a loaded machine, for `ms` at most.
inline bool onWindowTitled(const QString& title, const QString& action, int ms = 30000) {
    const QDeadlineTimer end(ms);
    do {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(title), action,
                                                  QStringLiteral("--sync")});
        if (!xdotool.waitForFinished(10000)) {
            xdotool.kill();
            xdotool.waitForFinished(2000);
        } else if (xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (!end.hasExpired());
    return false;
}

} // namespace e2e
