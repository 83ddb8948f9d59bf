// Pieces of the end-to-end runs shared by the test and the benchmark: an X
// server of our own (Xvfb) for the whole program, and bounded waits that
// keep the caller's event loop turning.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <cstdlib>

namespace e2e {

inline constexpr QSize kScreen(1280, 800);

// An X server of our own; empty name when Xvfb is not installed or does not start.
class XServer {
public:
    ~XServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) m_process.kill();
        }
    }
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        for (int n = 300 + int(QCoreApplication::applicationPid() % 200), tries = 0; tries < 20; ++n, ++tries) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000)) return false;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && m_process.state() == QProcess::Running &&
                   !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                QThread::msleep(50);
            if (m_process.state() == QProcess::Running) {
                m_name = QStringLiteral(":%1").arg(n);
                return true;
            }
        }
        return false;
    }
    const QString& name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

// One X server for the whole test program: the test's own GUI connection
// stays on it from the first test to the last; it ends with the program.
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

} // namespace e2e
