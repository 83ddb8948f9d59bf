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

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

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
        running().push_back(this);
    }
    ~RunningProgram() {
        running().erase(std::find(running().begin(), running().end(), this));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("KP_DATA_ROOT");
        kp::win::shutdownMessageBus();
    }
    // Starts the program and waits for its frame window; false (program ended) when none came.
    // Further arguments follow the standard mode; `environment` adds to the program's.
    bool start(const QString& program, const QStringList& arguments = {},
               const QProcessEnvironment& environment = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("KP_DATA_ROOT", data);
        // The parts' own account of the run, for the tests' diagnostics.
        env.insert("KP_LOG_VERBOSE", "1");
        // Under Xvfb (DISPLAY set by the test's runner) the program shows real windows.
        if (!env.contains("DISPLAY") || env.value("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(environment);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList{"--mode", "0"} + arguments);
        if (!process.waitForStarted(10000)) return false;
        waitUntil([&] {
            frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
            // waitForFinished(0) lets the process object notice an end.
            return frame || process.waitForFinished(0) || process.state() != QProcess::Running;
        }, 30000);
        if (!frame) {
            process.kill();
            process.waitForFinished(5000);
        }
        return frame != nullptr;
    }

    // A program folder of its own in the home: the program copied (its
    // folder is where its modules come from), every other entry of the
    // built program folder linked, except those named in `left out`.
    QString programCopy(const QString& program, const QStringList& leftOut) {
        const QString folder = home.filePath("program");
        QDir().mkpath(folder);
        const QFileInfo exe(program);
        const QDir built = exe.absoluteDir();
        for (const QFileInfo& entry : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() == exe.fileName() || leftOut.contains(entry.fileName())) continue;
            QFile::link(entry.absoluteFilePath(), folder + "/" + entry.fileName());
        }
        const QString copy = folder + "/" + exe.fileName();
        QFile::copy(program, copy);
        return copy;
    }
    // Waits for the program's end; its exit code, -1 when it did not end in time or crashed.
    int waitForExit(int ms) {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(ms)) return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // What the program wrote (standard and error output) that the test has
    // not read itself from `process`.
    QByteArray output() {
        m_output += process.readAll();
        return m_output;
    }
    // The programs of this process's tests that exist now, oldest first.
    static std::vector<RunningProgram*>& running() {
        static std::vector<RunningProgram*> all;
        return all;
    }

    QTemporaryDir home;
    QString runtime, data;
    QProcess process;
    HWND frame = nullptr;

private:
    QByteArray m_output;
};

} // namespace kptest
