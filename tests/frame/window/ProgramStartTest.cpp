// The program as a teacher starts it: Marmalo in the standard mode shows its
// frame window, which other processes find by its class and can close.
#include "tests/frame/window/MarmaloProcess.h"

TEST(ProgramStart, StandardModeShowsTheFrameAndClosesOnRequest) {
    kptest::MarmaloProcess marmalo;
    QProcess& program = marmalo.program;
    const HWND frame = marmalo.startAndFindFrame();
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
    const QByteArray text = marmalo.layoutFile();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("<Settings")) << text.toStdString();
    EXPECT_TRUE(text.contains("<NormalLayout")) << text.toStdString();
    EXPECT_TRUE(text.contains("IDR_TOOLBAR_MAIN")) << text.toStdString();
}
