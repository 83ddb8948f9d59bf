// An X server of a test's own (Xvfb) on a display no other server takes:
// the display's lock file in /tmp is made first, atomically, naming this
// process (so "xvfb-run -a" and every Xvfb started on a number skip it), and
// the server, without a lock of its own, writes the number ("-displayfd")
// once it takes connections. A server that finds the number taken all the
// same (one started by "-displayfd" alone makes no lock file) ends, and the
// next number is tried. So dozens of tests starting side by side never meet
// on one display and nobody has to guess when the server is up. The server
// does not start over when its last client goes ("-noreset"): a client that
// comes a moment later (the next program of a test, the window manager after
// a first look) finds it as it was. The x-session script does the same for
// whole test programs.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QSize>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kptest {

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    // Whether Xvfb is installed at all (a test without it skips).
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // Starts the server with one screen of that size; false when Xvfb is
    // missing or did not come up within a minute (the bound holds on a
    // loaded machine).
    bool start(QSize screen) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        int number = 100 + int(::getpid() % 800);
        for (int attempt = 0; attempt < 40; ++attempt) {
            number = number + 1 < 1000 ? number + 1 : 100;
            if (!takeLock(number)) continue;
            if (startOn(xvfb, number, screen)) return true;
            stop();
        }
        return false;
    }
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) m_process.kill();
            m_process.waitForFinished(1000);
        }
        if (!m_lock.isEmpty()) ::unlink(m_lock.toLocal8Bit().constData());
        m_lock.clear();
        m_name.clear();
    }

    // The display's name (":N"); empty while no server runs.
    const QString& name() const { return m_name; }
    // What the server said on its error output so far, and whether it still
    // runs (for the messages of a test that found the display unusable).
    QString log() {
        m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_process.state() == QProcess::Running ? m_log : m_log + QStringLiteral(" (the server has ended)");
    }

private:
    // The display's lock file made with this process's number, as Xvfb writes it.
    bool takeLock(int number) {
        const QByteArray path = "/tmp/.X" + QByteArray::number(number) + "-lock";
        if (::access(("/tmp/.X11-unix/X" + QByteArray::number(number)).constData(), F_OK) == 0) return false;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd < 0) return false;
        char pid[16];
        const int n = std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
        const bool written = ::write(fd, pid, size_t(n)) == n;
        ::close(fd);
        m_lock = QString::fromLocal8Bit(path);
        return written;
    }
    bool startOn(const QString& xvfb, int number, QSize screen) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_log.clear();
        m_process.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-nolock"), QStringLiteral("-displayfd"),
                               QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process.waitForStarted(30000)) return false;
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (!answer.contains('\n') && waited.elapsed() < 60000 && m_process.state() == QProcess::Running)
            if (m_process.waitForReadyRead(200)) answer += m_process.readAllStandardOutput();
        bool isNumber = false;
        if (answer.trimmed().toInt(&isNumber) != number || !isNumber || m_process.state() != QProcess::Running) return false;
        m_name = QStringLiteral(":%1").arg(number);
        return true;
    }

    QProcess m_process;
    QString m_name;
    QString m_lock;
    QString m_log;
};

// Whether a client can connect to the display now (xprop reads the root window).
inline bool displayAnswers(const QString& display) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-len"),
                                          QStringLiteral("1"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    if (!xprop.waitForFinished(20000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return false;
    }
    return xprop.exitStatus() == QProcess::NormalExit && xprop.exitCode() == 0;
}

// Whether a window manager has announced itself on the display's root
// window: its check window (_NET_SUPPORTING_WM_CHECK, set as it takes the
// screen) and its work area (_NET_WORKAREA, set later in its start; a window
// mapped in between may never show).
inline bool windowManagerAnnounced(const QString& display) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK"), QStringLiteral("_NET_WORKAREA")});
    if (!xprop.waitForFinished(20000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return false;
    }
    const QByteArray said = xprop.readAllStandardOutput();
    return said.contains("window id") && said.contains("_NET_WORKAREA(CARDINAL) = ");
}

// openbox started on the display with a home of its own (so runs side by
// side share no session files), once a client can connect to the display;
// true once it manages windows, within a minute (a bound that holds on a
// loaded machine). Its output stays in `manager` (readAll) for the test's
// messages; on failure `why` says which step did not come.
inline bool startWindowManager(QProcess& manager, const QString& display, const QString& home, QString* why = nullptr) {
    const auto fail = [&](const QString& reason) {
        if (why) *why = reason + QStringLiteral(": ") + QString::fromLocal8Bit(manager.readAll());
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!displayAnswers(display))
        if (waited.elapsed() > 60000) return fail(QStringLiteral("the display %1 takes no client").arg(display));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("XAUTHORITY")); // the test's own server asks for no key
    env.insert(QStringLiteral("HOME"), home);
    QDir().mkpath(home);
    manager.setProcessEnvironment(env);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(QStringLiteral("openbox"), {});
    if (!manager.waitForStarted(30000)) return fail(QStringLiteral("openbox did not start"));
    waited.restart();
    while (manager.state() == QProcess::Running && waited.elapsed() < 60000) {
        if (windowManagerAnnounced(display)) return true;
        manager.waitForReadyRead(50); // its output read as it comes; a short turn while it starts
    }
    return fail(manager.state() == QProcess::Running ? QStringLiteral("openbox did not announce itself within a minute")
                                                    : QStringLiteral("openbox ended"));
}

} // namespace kptest
