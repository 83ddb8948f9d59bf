// The program as a teacher starts it: Marmalo in the standard mode shows its
// frame window, which other processes find by its class and can close.
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/ProgramKit.h"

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
    kptest::RunningProgram run;
    QTemporaryDir& home = run.home;
    QProcess& program = run.process;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << program.readAll().toStdString();
    const HWND frame = run.frame;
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
}
