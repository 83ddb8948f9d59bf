// The program as another process sees it: Marmalo started in the standard
// mode with a temporary home, runtime folder and data root (this process
// uses the same, so it reaches the program's windows and files), and its
// frame window found by class.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace kptest {

inline bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QThread::msleep(50);
    return done();
}

class RunningProgram {
public:
    RunningProgram() {
        runtime = home.filePath("run");
        data = home.filePath("data");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        // The data root holds the window sockets: this process looks where the program listens.
        ::setenv("KP_DATA_ROOT", data.toLocal8Bit().constData(), 1);
        kp::win::shutdownMessageBus();
    }
    ~RunningProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("KP_DATA_ROOT");
        kp::win::shutdownMessageBus();
    }
    // Starts the program (with further arguments) and waits for its frame window; false (program ended) when none came.
    bool start(const QString& program, const QStringList& more = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("KP_DATA_ROOT", data);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList{"--mode", "0"} + more);
        if (!process.waitForStarted(10000)) return false;
        waitUntil([&] {
            frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
            return frame || process.state() != QProcess::Running;
        }, 30000);
        if (!frame) {
            process.kill();
            process.waitForFinished(5000);
        }
        return frame != nullptr;
    }

    QTemporaryDir home;
    QString runtime, data;
    QProcess process;
    HWND frame = nullptr;
};

} // namespace kptest
