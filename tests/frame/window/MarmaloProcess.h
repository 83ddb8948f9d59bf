// The whiteboard program as a real process for the frame tests: Marmalo in
// the standard mode, offscreen, over a temporary home and data root; its
// frame window found by class over the message bus.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace kptest {

class MarmaloProcess {
public:
    MarmaloProcess() {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        const QString runtime = m_home.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        // The data root holds the window sockets: the test looks where the program listens.
        ::setenv("KP_DATA_ROOT", m_home.filePath("data").toLocal8Bit().constData(), 1);
        kp::win::shutdownMessageBus();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("KP_DATA_ROOT", m_home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~MarmaloProcess() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        kp::win::shutdownMessageBus();
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("KP_DATA_ROOT");
    }
    // Starts the standard mode and waits for its frame window (null when none came).
    HWND startAndFindFrame() {
        program.start(QStringLiteral(KP_MARMALO), {"--mode", "0"});
        if (!program.waitForStarted(10000)) return nullptr;
        HWND frame = nullptr;
        QElapsedTimer clock;
        clock.start();
        while (!frame && clock.elapsed() < 30000 && program.state() == QProcess::Running) {
            frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
            if (!frame) QThread::msleep(100);
        }
        return frame;
    }
    // The user's layout file the program wrote (empty text when none).
    QByteArray layoutFile() const {
        const QString path = layoutPath();
        QFile layout(path);
        return !path.isEmpty() && layout.open(QIODevice::ReadOnly) ? layout.readAll() : QByteArray();
    }
    // Removes the layout file the start wrote; true when there is none left.
    bool removeLayoutFile() const {
        const QString path = layoutPath();
        return path.isEmpty() || QFile::remove(path);
    }
    QProcess program;

private:
    QString layoutPath() const {
        QDirIterator files(m_home.filePath("data"), {"*.Interface.xml"}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext() ? files.next() : QString();
    }
    QTemporaryDir m_home;
};

} // namespace kptest
