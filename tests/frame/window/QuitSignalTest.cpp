// The program ended by a signal (a session logging out, Ctrl+C in a
// terminal) closes its frame as the close box does: it ends normally and the
// user's layout is saved.
#include "tests/frame/window/ProgramKit.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString layoutPath(const QString& data) {
    QDirIterator files(data, {"*.Interface.xml"}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

} // namespace

TEST(QuitSignal, TermAndInterruptSaveTheLayoutLikeANormalClose) {
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    const struct { int sig; const char* name; } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kptest::RunningProgram run;
        ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO))) << run.process.readAll().toStdString();
        // The start may write a first layout: only what the close writes counts.
        if (const QString first = layoutPath(run.data); !first.isEmpty()) ASSERT_TRUE(QFile::remove(first));
        ASSERT_EQ(::kill(pid_t(run.process.processId()), c.sig), 0);
        ASSERT_TRUE(run.process.waitForFinished(20000)) << run.process.readAll().toStdString();
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(run.process.exitCode(), 0);
        QFile layout(layoutPath(run.data));
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << "no layout saved";
        const QByteArray text = layout.readAll();
        EXPECT_TRUE(text.contains("<NormalLayout")) << text.toStdString();
        EXPECT_TRUE(text.contains("IDR_TOOLBAR_MAIN")) << text.toStdString();
    }
}
