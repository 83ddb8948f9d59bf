// The program as a teacher starts it: Marmalo in the standard mode shows its
// frame window, which other processes find by its class and can close.
#include "platform/win/KpWindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(ProgramStart, StandardModeShowsTheFrameAndClosesOnRequest) {
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    // The data root holds the window sockets: the test looks where the program listens.
    ::setenv("KP_DATA_ROOT", home.filePath("data").toLocal8Bit().constData(), 1);
    kp::win::shutdownMessageBus();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("KP_DATA_ROOT", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KP_MARMALO), {"--mode", "0"});
    ASSERT_TRUE(program.waitForStarted(10000));

    HWND frame = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!frame && clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        frame = kp::win::FindWindow(QStringLiteral("TevMainFrame"), QString());
        if (!frame) QThread::msleep(100);
    }
    if (!frame) {
        program.terminate();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(frame) << program.readAll().toStdString();
    DWORD pid = 0;
    kp::win::GetWindowThreadProcessId(frame, &pid);
    EXPECT_EQ(qint64(pid), program.processId());

    EXPECT_TRUE(kp::win::PostMessage(frame, 0x0010 /* WM_CLOSE */, 0, 0));
    const bool ended = program.waitForFinished(20000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended) << program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    // Closing stored the user's layout: the next start finds it.
    QDirIterator files(home.filePath("data"), {"*.Interface.xml"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    QFile layout(files.next());
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const QByteArray text = layout.readAll();
    EXPECT_TRUE(text.contains("<Settings")) << text.toStdString();
    EXPECT_TRUE(text.contains("<NormalLayout")) << text.toStdString();
    EXPECT_TRUE(text.contains("IDR_TOOLBAR_MAIN")) << text.toStdString();
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KP_DATA_ROOT");
}
