// The program ended by a signal (a session logging out, Ctrl+C in a
// terminal) closes its frame as the close box does: it ends normally and the
// user's layout is saved.
#include "tests/frame/window/MarmaloProcess.h"

#include <csignal>

TEST(QuitSignal, TermAndInterruptSaveTheLayoutLikeANormalClose) {
    const struct { int sig; const char* name; } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::MarmaloProcess marmalo;
        ASSERT_TRUE(marmalo.startAndFindFrame()) << marmalo.program.readAll().toStdString();
        // The start may write a first layout: only what the close writes counts.
        ASSERT_TRUE(marmalo.removeLayoutFile());
        ASSERT_EQ(::kill(pid_t(marmalo.program.processId()), c.sig), 0);
        ASSERT_TRUE(marmalo.program.waitForFinished(20000)) << marmalo.program.readAll().toStdString();
        EXPECT_EQ(marmalo.program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(marmalo.program.exitCode(), 0);
        const QByteArray layout = marmalo.layoutFile();
        EXPECT_TRUE(layout.contains("<NormalLayout")) << layout.toStdString();
        EXPECT_TRUE(layout.contains("IDR_TOOLBAR_MAIN")) << layout.toStdString();
    }
}
