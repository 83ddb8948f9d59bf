// The program Marmalo started without a graphical display (no DISPLAY and
// no WAYLAND_DISPLAY, or a display nobody serves): one sentence that names
// what to do instead (QT_QPA_PLATFORM=offscreen, xvfb-run), exit status 2,
// and no abort of the toolkit (no crash, no core file).
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

TEST(NoDisplayTest, WithoutADisplayMarmaloSaysWhatToDoAndExitsWithTwo) {
    kptest::TempRoot root;
    int unused = 4711;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))) ++unused;
    const struct {
        const char* what;
        QString display;
    } cases[] = {{"no display at all", QString()}, {"a display nobody serves", QStringLiteral(":%1").arg(unused)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KP_DATA_ROOT", root.path());
        env.insert("XDG_RUNTIME_DIR", root.file("run"));
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!c.display.isEmpty()) env.insert("DISPLAY", c.display);
        QDir().mkpath(root.file("run"));
        QDir().mkpath(root.file("cwd"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.file("cwd"));
        // The program folder is this test's own.
        p.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/Marmalo"), {"--mode", "0"});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForFinished(30000)) << "the program did not end";
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "the program crashed: " << err.toStdString();
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        // One sentence on one line.
        const QList<QByteArray> lines = err.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("Marmalo: no graphical display (")) << err.toStdString();
        EXPECT_TRUE(lines[0].contains("QT_QPA_PLATFORM=offscreen")) << err.toStdString();
        EXPECT_TRUE(lines[0].contains("xvfb-run")) << err.toStdString();
        EXPECT_TRUE(lines[0].endsWith('.')) << err.toStdString();
        EXPECT_FALSE(err.contains("could not connect to display")) << err.toStdString();
        EXPECT_TRUE(QDir(root.file("cwd")).entryList({"core*"}, QDir::Files).isEmpty()) << "a core file was left";
    }
}
