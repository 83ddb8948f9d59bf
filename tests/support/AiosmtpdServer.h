// A real SMTP server for the tests of the diagnosis mail: aiosmtpd (Debian's
// python3-aiosmtpd) run by tests/support/aiosmtpd_server.py on 127.0.0.1,
// with STARTTLS required before AUTH or TLS from the first byte (SMTPS), a
// certificate the test made, and one account. It says its port once it takes
// connections and a line for each message it takes; it ends when the object
// goes (its standard input closes), or at the latest after ten minutes.
#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace smtptest {

class Aiosmtpd {
public:
    enum class Mode { StartTls, Smtps };
    ~Aiosmtpd() { stop(); }

    // Empty on success, else why the server did not come up.
    QString start(const QString& certFolder, const QString& user, const QString& password, Mode mode) {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo(python).isExecutable()) return QStringLiteral("no /usr/bin/python3");
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(python, {QStringLiteral(KP_AIOSMTPD_SCRIPT), certFolder + QStringLiteral("/cert.pem"),
                                 certFolder + QStringLiteral("/key.pem"), user, password,
                                 mode == Mode::Smtps ? QStringLiteral("smtps") : QStringLiteral("starttls")});
        if (!m_process.waitForStarted(10000)) return QStringLiteral("the server did not start");
        QElapsedTimer waited;
        waited.start();
        while (m_port == 0 && waited.elapsed() < 30000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput();
            for (const QByteArray& line : m_out.split('\n'))
                if (line.startsWith("PORT ")) m_port = line.mid(5).trimmed().toInt();
        }
        if (m_port == 0)
            return QStringLiteral("aiosmtpd gave no port (package python3-aiosmtpd): ") +
                   QString::fromLocal8Bit(m_process.readAllStandardError());
        return {};
    }
    int port() const { return m_port; }
    // The messages it took ("MAIL <from> <to> <bytes>" lines), within `ms` for the first.
    QStringList mails(int ms = 0) {
        QElapsedTimer waited;
        waited.start();
        do {
            m_out += m_process.readAllStandardOutput();
            if (m_out.contains("\nMAIL ") || m_out.startsWith("MAIL ")) break;
            m_process.waitForReadyRead(50);
        } while (waited.elapsed() < ms && m_process.state() == QProcess::Running);
        QStringList out;
        for (const QByteArray& line : m_out.split('\n'))
            if (line.startsWith("MAIL ")) out << QString::fromUtf8(line.trimmed());
        return out;
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_out;
    int m_port = 0;
};

} // namespace smtptest
