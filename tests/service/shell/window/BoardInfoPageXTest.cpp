// The production start of Gallion (COMMON/writeflash 1) on an X display with
// a window manager: the board-information page is open at start in place of
// the scan; the operator clicks "Detect board" (no HID board here: the page
// stays empty and usable) and leaves with Escape, and the service runs on
// until it is asked to quit. A picture of the screen is written for a person
// to look at.
#include "support/GallionProcess.h"
#include "support/XvfbServer.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QDir>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(BoardInfoPageX, TheProductionStartOpensThePageThatDetectsAndClosesWithEscape) {
    if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "needs Xvfb";
    kptest::TempRoot root;
    kptest::GallionProcess gallion(QStringLiteral(KP_GALLION_PROGRAM), root, QSize(1024, 768));
    ASSERT_EQ(gallion.prepare(), "");
    {
        QSettings cfg(gallion.userConfig(), QSettings::IniFormat);
        cfg.setValue("COMMON/writeflash", 1);
    }
    kptest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start(QSize(1024, 768)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("DISPLAY", xvfb.name());
    auto x = [&env](const QStringList& command) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(command.front(), command.mid(1));
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    QProcess openbox;
    openbox.setProcessEnvironment(env);
    openbox.start("openbox", {});
    ASSERT_TRUE(openbox.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return x({"xprop", "-root", "_NET_WORKAREA"}).contains(" = "); }, 30000));

    gallion.setPlatform("xcb", xvfb.name());
    ASSERT_TRUE(gallion.start());
    QString page;
    ASSERT_TRUE(waitUntil([&] {
        return !(page = x({"xdotool", "search", "--onlyvisible", "--name", "^Board information$"}).section('\n', 0, 0))
                    .isEmpty();
    }, 60000)) << gallion.log().toStdString();
    x({"xdotool", "windowactivate", "--sync", page});
    // "Detect board" heads the right column of the 650 x 600 page.
    x({"xdotool", "mousemove", "--window", page, "--sync", "568", "30", "click", "1"});
    kptest::letTimePass(500); // a detection without a board that ended the program would have done so
    ASSERT_EQ(gallion.process().state(), QProcess::Running) << gallion.log().toStdString();
    const QString shot = kptest::testOutputFile(QStringLiteral("board-information-xvfb.png"));
    x({"import", "-window", "root", shot});
    EXPECT_TRUE(QFile::exists(shot));
    EXPECT_FALSE(x({"xdotool", "search", "--onlyvisible", "--name", "^Board information$"}).isEmpty())
        << "the page stays after a detection without a board";

    x({"xdotool", "windowactivate", "--sync", page, "key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return x({"xdotool", "search", "--onlyvisible", "--name", "^Board information$"}).isEmpty(); },
                          10000))
        << "Escape leaves the page";
    EXPECT_EQ(gallion.process().state(), QProcess::Running) << "the service runs on after the page";
    gallion.stop();
    EXPECT_EQ(gallion.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallion.process().exitCode(), 0) << gallion.log().toStdString();
    openbox.terminate();
    openbox.waitForFinished(5000);
}

} // namespace
