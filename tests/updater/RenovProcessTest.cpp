// Renov as a program under a real X server with a window manager: a second
// start while the dialog is open brings the first one's dialog to the front;
// with the instance lock held and no window, it tells the teacher instead.
#include "tests/support/XvfbServer.h"
#include "tests/updater/RenovTestServer.h"
#include "updater/RenovCore.h"

#include "platform/win/KpNamedMutex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

using kp::updater::test::RawHttpServer;
using kp::updater::test::SigningKey;

// Processes events instead of sleeping because RawHttpServer lives in this thread and answers
// Renov only while events run. The 50 ms are an upper bound for one pass, which returns earlier
// when nothing is pending. The condition is tested at least once, even with a limit of 0.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Gives each test its own X server, window manager, HTTP server, key and program folder. Members
// are destroyed in reverse order, so dir, declared first, outlasts everything that uses files in
// it, and openbox goes before the X server it is connected to.
class RenovProcess : public ::testing::Test {
protected:
    QTemporaryDir dir;
    kptest::XvfbServer xvfb;
    QProcess openbox;
    RawHttpServer server;
    SigningKey key;
    QString program, dataFolder;

    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "needs Xvfb";
        ASSERT_TRUE(xvfb.start(QSize(1024, 768))) << xvfb.log().toStdString();
        QString why;
        ASSERT_TRUE(kptest::startWindowManager(openbox, xvfb.name(), dir.filePath(QStringLiteral("wm")), &why))
            << why.toStdString() << "\nXvfb " << xvfb.name().toStdString() << ": " << xvfb.log().toStdString();

        // A program folder of the test's own, with its own update key.
        const QString bin = QCoreApplication::applicationDirPath();
        const QString folder = dir.filePath("prog");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Copies give the key file written next a folder of its own, so the build folder stays
        // unchanged.
        for (const char* file : {"Renov", "libkp_win_messages.so"})
            ASSERT_TRUE(QFile::copy(bin + u'/' + QLatin1String(file), folder + u'/' + QLatin1String(file)));
        program = folder + QStringLiteral("/Renov");
        QFile keyFile(kp::updater::publicKeyPath(folder));
        ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
        // 32 key bytes become 44 Base64 characters, well within the 256 bytes readPublicKey reads;
        // it trims the newline.
        keyFile.write(key.publicBytes().toBase64() + "\n");
        keyFile.close();

        dataFolder = dir.filePath("data") + u'/';
        ASSERT_TRUE(QDir().mkpath(dataFolder + "Config"));
        QFile config(dataFolder + "Config/Configure.xml");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"(<Configuration><ProductInfo ProductNo="AB12"/><VersionInfo CurrentVersion="3.2"/>)"
                     R"(<ParametersInfo SoftwareName="Board"/><AutoUpdate URL="127.0.0.1" Port=")" +
                     QByteArray::number(server.port()) + R"("/></Configuration>)");
        config.close();
        // Any 64 hex digits will do, since these tests download no package.
        const QByteArray hash(64, 'c');
        server.response = RawHttpServer::answer(
            200, key.signedBody("https://dl.example.org/a.exe " + hash + "&&https://dl.example.org/b.zip " + hash, "notes"));
    }
    void TearDown() override {
        // The window manager may not be running here, as after a skip or a failed start in SetUp.
        if (openbox.state() != QProcess::NotRunning) {
            openbox.terminate();
            openbox.waitForFinished(5000);
        }
    }

    // Renov and the X tools get the same DISPLAY, so the tools see the windows Renov opens.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xvfb.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    // Blocks for up to 20 seconds without processing events, so the test's HTTP server answers
    // nothing meanwhile. Error output is joined to the result, which puts a tool's complaint into
    // the failure messages.
    QString x(const QStringList& command) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(command.front(), command.mid(1));
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    // The X window of that exact title, empty when there is none.
    QString windowNamed(const QString& title) const {
        // xdotool takes the name as a regular expression, hence the anchors. Of several matches
        // the first line is used.
        return x({"xdotool", "search", "--onlyvisible", "--name", '^' + title + '$'}).section(u'\n', 0, 0);
    }
    void startRenov(QProcess& p) {
        p.setProcessEnvironment(environment());
        // One argument with two parts, "1033;" and the folder, which splitCommandLine takes apart
        // at the semicolon.
        p.start(program, {QStringLiteral("1033;") + dataFolder});
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    static void finish(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(20000);
    }
};

TEST_F(RenovProcess, SecondStartBringsTheOpenDialogToTheFront) {
    QProcess first;
    startRenov(first);
    QString dialog;
    // Renov's request is answered during this polling, so the dialog can appear only if waitFor
    // keeps events running.
    const bool shown = waitFor([&] { return !(dialog = windowNamed("Board Update")).isEmpty(); }, 20000);
    ASSERT_TRUE(shown)
        << first.readAllStandardError().toStdString() << " requests " << server.requestLines.join(' ').toStdString() << " windows "
        << x({"xdotool", "search", "--onlyvisible", "--name", "."}).toStdString() << " "
        << x({"sh", "-c", "for w in $(xdotool search --onlyvisible --name .); do xdotool getwindowname $w; done"}).toStdString();
    ASSERT_EQ(server.requestLines.size(), 1);

    // Another window takes the front; the second start gives it back to the dialog.
    x({"xdotool", "windowminimize", "--sync", dialog});
    // A minimized window drops out of the --onlyvisible search. Waiting for that makes the later
    // reappearance the work of the second start.
    ASSERT_TRUE(waitFor([&] { return windowNamed("Board Update").isEmpty(); }, 30000));
    QProcess second;
    startRenov(second);
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().contains("raised the running updater"));
    EXPECT_EQ(server.requestLines.size(), 1); // the second start asked nothing
    // The same window id shows that the first dialog came back and no new one was opened.
    EXPECT_TRUE(waitFor([&] { return windowNamed("Board Update") == dialog; }, 30000));
    // A visible window need not be the active one, and the window manager changes focus in its own
    // time, so this is polled separately.
    EXPECT_TRUE(waitFor([&] { return x({"xdotool", "getactivewindow"}) == dialog; }, 30000));

    // Escape closes it and the program ends.
    x({"xdotool", "key", "--window", dialog, "Escape"});
    EXPECT_TRUE(waitFor([&] { return first.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(first.exitCode(), 0);
    finish(first);
}

TEST_F(RenovProcess, HeldLockWithoutWindowShowsTheRunningMessage) {
    // The test process itself holds the lock, so Renov finds it taken but has no dialog to raise.
    kp::win::NamedMutex held(QStringLiteral("TEVUPDATE"));
    ASSERT_TRUE(held.isOwned());
    QProcess second;
    startRenov(second);
    QString box;
    // The message box bears the same title as the dialog; the empty request list below tells the
    // two cases apart.
    ASSERT_TRUE(waitFor([&] { return !(box = windowNamed("Board Update")).isEmpty(); }, 20000));
    EXPECT_EQ(second.state(), QProcess::Running); // waits for the teacher
    x({"xdotool", "windowactivate", "--sync", box});
    x({"xdotool", "key", "--window", box, "Return"});
    EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_TRUE(server.requestLines.isEmpty());
    finish(second);
}

} // namespace

namespace {

// Started without a screen (as the frame's own tests start it), the program
// says what it would have shown and ends instead of waiting for an answer.
TEST(RenovWithoutScreen, UnconfiguredServerEndsWithTheNetworkError) {
    // With no AutoUpdate element the address and port stay unset, so requestUrl returns an invalid
    // URL and runCheck fails without touching the network.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Config"));
    QFile config(dir.filePath("Config/Configure.xml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"(<Configuration><ProductInfo ProductNo="AB12"/><VersionInfo CurrentVersion="3.2"/>)"
                 R"(<ParametersInfo SoftwareName="Board"/></Configuration>)");
    config.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/Renov", {"1033;" + dir.path() + "/"});
    // A plain blocking wait is enough, as no server in this thread has to answer.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("Update error: Network error, error code"));
}

TEST(RenovWithoutScreen, NoDataFolderPartEndsAtOnceAndAsksNothing) {
    RawHttpServer server;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // Without a semicolon splitCommandLine yields one part, so there is no data folder to read a
    // configuration from.
    p.start(QCoreApplication::applicationDirPath() + "/Renov", {"1033"});
    // waitFor keeps events running, so a request reaching the server would be recorded before the
    // list is checked.
    ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardError().contains("Update error")); // nothing was read or asked
    EXPECT_TRUE(server.requestLines.isEmpty());
}

} // namespace
