// An X server of a test's own (Xvfb) on a display the server itself picks:
// "-displayfd" makes Xvfb take the first free display atomically and write
// its number once it accepts connections, so tests running side by side
// never meet on one display and nobody has to guess when the server is up.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>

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
    // missing or did not come up within 15 seconds.
    bool start(QSize screen) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000)) return false;
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (!answer.contains('\n') && waited.elapsed() < 15000 && m_process.state() == QProcess::Running)
            if (m_process.waitForReadyRead(200)) answer += m_process.readAllStandardOutput();
        bool number = false;
        const int display = answer.trimmed().toInt(&number);
        if (!number || display < 0) {
            stop();
            return false;
        }
        m_name = QStringLiteral(":%1").arg(display);
        return true;
    }

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) m_process.kill();
            m_process.waitForFinished(1000);
        }
        m_name.clear();
    }

    // The display's name (":N"); empty while no server runs.
    const QString& name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

} // namespace kptest
