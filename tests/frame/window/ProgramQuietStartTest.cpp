// A start of the program in the standard mode as a teacher sees it on the
// terminal: no line that reads like an error for what is only optional, and
// one line at the end that names the window and the data folder.
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/frame/window/ProgramKit.h"

#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(ProgramQuietStart, StartUpSaysOnceThatItIsReadyAndNothingThatReadsLikeAnError) {
    kptest::frameWindowApp();
    kptest::RunningProgram run;
    QProcessEnvironment quiet;
    quiet.insert(QStringLiteral("KP_LOG_VERBOSE"), QStringLiteral("0"));
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {}, quiet)) << run.process.readAll().toStdString();
    QString output;
    ASSERT_TRUE(kptest::waitUntil(
        [&] {
            run.process.waitForReadyRead(100);
            output += QString::fromLocal8Bit(run.process.readAll());
            return output.contains(QLatin1String("ready: window"));
        },
        20000))
        << output.toStdString();
    const QString title = kp::win::GetWindowText(run.frame);
    EXPECT_TRUE(output.contains(QStringLiteral("ready: window \"%1\", data folder ").arg(title))) << output.toStdString();
    EXPECT_TRUE(output.contains(QDir::toNativeSeparators(run.data))) << "the data folder is named";
    const char* noise[] = {"not read: file not found", "no updater program", "no library at",
                           "textures are missing", "not used: file not found"};
    for (const char* n : noise) EXPECT_FALSE(output.contains(QLatin1String(n))) << n << "\n" << output.toStdString();
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    run.waitForExit(20000);
}
