// A headless LibreOffice of a test's own (private profile, own pipe),
// killed with its children at the end; shared by the tests and the
// benchmarks of the Office link.
#pragma once

#include "canvas/office/KpOfficeBridge.h"
#include "helpers/office/KpLibreOffice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace kptest {

using kp::office::KpLibreOfficeBridge;

// Whether the Python the helper runs on has the UNO bridge.
inline bool unoInstalled() {
    QProcess p;
    p.start(KpLibreOfficeBridge::DefaultPython(), {QStringLiteral("-c"), QStringLiteral("import uno")});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class Office {
public:
    // `helper`: the helper script to talk through.
    Office(const QString& folder, QString helperScript) : helper(std::move(helperScript)) {
        static int n = 0;
        pipe = QStringLiteral("kp-test-%1-%2").arg(::getpid()).arg(++n);
        m_process.setProgram(kp::office::LibreOfficeProgram());
        m_process.setArguments({QStringLiteral("-env:UserInstallation=") +
                                    QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString(),
                                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                QStringLiteral("--nodefault"), QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe)});
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { ::setsid(); });
        m_process.start();
        m_process.waitForStarted(10000);
    }
    ~Office() {
        const qint64 pid = m_process.processId();
        if (pid > 0) ::kill(pid_t(-pid), SIGKILL);
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // A bridge once the office listens (a first profile takes a while).
    std::unique_ptr<KpLibreOfficeBridge> bridge(const QVariantMap& first) {
        auto b = std::make_unique<KpLibreOfficeBridge>(pipe, helper);
        b->askOfficeToListen = false;
        b->requestTimeoutMs = 20000;  // a first start on a loaded machine
        QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (b->request(first)) {
                b->requestTimeoutMs = 10000;
                return b;
            }
            QThread::msleep(200);
        }
        return nullptr;
    }
    QString pipe, helper;

private:
    QProcess m_process;
};

} // namespace kptest
