// Help > Check for Updates... in the running program: the teacher opens the
// Help menu of Marmalo (standard mode, under openbox) and picks the entry; the
// updater of the program folder (a stand-in that records its argument here)
// is started with "<language>;<data folder>".
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(RenovHelpMenu, CheckForUpdatesStartsTheUpdaterOfTheProgramFolder) {
    if (!kptest::XvfbServer::installed()) GTEST_SKIP() << "needs Xvfb";
    kptest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start(QSize(1280, 800)));
    QTemporaryDir home;
    const QString runtime = home.filePath("run"), data = home.filePath("data");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("KP_DATA_ROOT", data);
    env.insert("DISPLAY", xvfb.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    auto x = [&env](const QStringList& command) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(command.front(), command.mid(1));
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    QProcess openbox;
    openbox.setProcessEnvironment(env); // HOME is the test's own: no session files shared
    openbox.start("openbox", {});
    ASSERT_TRUE(openbox.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return x({"xprop", "-root", "_NET_WORKAREA"}).contains(" = "); }, 30000));

    // The program folder: the program copied, the rest linked, a stand-in updater.
    const QString folder = home.filePath("program");
    QDir().mkpath(folder);
    const QDir built(QCoreApplication::applicationDirPath());
    for (const QFileInfo& entry : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == "Marmalo" || entry.fileName() == "Renov") continue;
        QFile::link(entry.absoluteFilePath(), folder + "/" + entry.fileName());
    }
    ASSERT_TRUE(QFile::copy(built.filePath("Marmalo"), folder + "/Marmalo"));
    const QString record = home.filePath("renov-argument.txt");
    QFile standIn(folder + "/Renov");
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.toLocal8Bit() + ".part' && mv '" +
                  record.toLocal8Bit() + ".part' '" + record.toLocal8Bit() + "'\n");
    standIn.close();
    standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder + "/Marmalo", {"--mode", "0"});
    ASSERT_TRUE(program.waitForStarted(10000));
    QString frame;
    ASSERT_TRUE(waitFor([&] { return !(frame = x({"xdotool", "search", "--onlyvisible", "--name", "^Lesson board$"})
                                                   .section('\n', 0, 0)).isEmpty(); }, 60000))
        << program.readAll().toStdString();
    x({"xdotool", "windowactivate", "--sync", frame});

    // Help is the last title of the menu bar (after File, View, Page, Insert,
    // Tools and Voting); its second entry is the update check.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // Places inside the frame's client area (its menu bar is at the top).
        x({"xdotool", "mousemove", "--window", frame, "--sync", "307", "10", "click", "1"});
        QThread::msleep(300); // the popup opens on the program's next event pass
        x({"xdotool", "mousemove", "--window", frame, "--sync", "382", "56", "click", "1"});
        started = waitFor([&] { return QFile::exists(record); }, 5000);
    }
    if (!started) {
        home.setAutoRemove(false);
        x({"import", "-window", "root", home.filePath("help-menu.png")});
    }
    ASSERT_TRUE(started) << program.readAll().toStdString() << "no updater start; screen in " << home.filePath("help-menu.png").toStdString();
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "1"); // one argument
    const QStringList parts = lines[1].split(';');
    ASSERT_EQ(parts.size(), 2) << lines[1].toStdString();
    bool number = false;
    EXPECT_GT(parts[0].toInt(&number), 0);
    EXPECT_TRUE(number);
    EXPECT_TRUE(parts[1].startsWith(QDir(data).absolutePath())) << parts[1].toStdString();
    EXPECT_TRUE(parts[1].endsWith('/'));
    EXPECT_TRUE(QDir(parts[1]).exists());

    program.kill();
    program.waitForFinished(5000);
    openbox.terminate();
    openbox.waitForFinished(5000);
}

} // namespace
