// The program Gallion as a user or an installation check starts it: its
// start-up line, its exit status when it cannot work (no display, a window
// link that cannot listen), and its orderly quit on SIGTERM and SIGINT that
// saves the quit settings and leaves no socket file behind. Every run keeps
// its data under a temporary root and is bounded in time.
#include "service/pen/VOS.h"
#include "support/TempRoot.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <csignal>
#include <thread>

namespace {

class ServiceProgramTest : public ::testing::Test {
protected:
    // The environment of a run: offscreen, data under the temporary root.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KP_DATA_ROOT", root.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("QT_LOGGING_RULES");
        return env;
    }
    void start(QProcess& p, const QProcessEnvironment& env, const QStringList& args = {}) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KP_GALLION_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
    }
    // Runs the program to its end (at most 60 s: a start on a loaded machine is slow): its exit code.
    int run(const QProcessEnvironment& env, const QStringList& args, QByteArray* err) {
        QProcess p;
        start(p, env, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000;
    }
    QString socketFolder() const { return root.file("Runtime/windows"); }
    QStringList socketFiles() const { return QDir(socketFolder()).entryList(QDir::System | QDir::Files); }
    QString userConfig() const { return root.file("AppData/TevDriver/serverconfig.dat"); }

    kptest::TempRoot root;
};

} // namespace

TEST_F(ServiceProgramTest, TheInstallationCheckSaysWhatRunsAndFailsWithoutAWindowLink) {
    QByteArray err;
    ASSERT_EQ(run(environment(), {"--exit-after-start"}, &err), 0) << err.toStdString();
    // One start line: data folder, log, injection, window link, scan.
    const QByteArray folder = QFile::encodeName(root.file("AppData/TevDriver"));
    EXPECT_TRUE(err.contains("started: data folder " + folder + ";")) << err.toStdString();
    EXPECT_TRUE(err.contains("log off (COMMON/debuglevel 0)")) << err.toStdString();
    EXPECT_TRUE(err.contains("; input injection ")) << err.toStdString();
    EXPECT_TRUE(err.contains("; window link " + QFile::encodeName(socketFolder()) + "/")) << err.toStdString();
    EXPECT_TRUE(err.contains("; scans serial ports")) << err.toStdString();
    // Injection that cannot work is also said as a warning of its own.
    EXPECT_EQ(err.contains("input injection UNAVAILABLE ("), err.contains("Gallion: input injection is unavailable ("))
        << err.toStdString();
    EXPECT_FALSE(err.contains("kp.win.messages")) << "debug lines of the layers on standard error";
    EXPECT_TRUE(socketFiles().isEmpty()) << socketFiles().join(' ').toStdString();

    // The runtime folder cannot hold the window link's socket: the check fails.
    ASSERT_TRUE(QFile::remove(userConfig()));
    QDir(socketFolder()).removeRecursively();
    QFile blocker(socketFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(run(environment(), {"--exit-after-start"}, &err), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("window link UNAVAILABLE")) << err.toStdString();
    EXPECT_TRUE(err.contains("Gallion: the window link cannot listen")) << err.toStdString();
}

TEST_F(ServiceProgramTest, WithoutADisplayItSaysWhatIsNeededAndExitsNonZero) {
    // An X display number nobody serves.
    int unused = 4711;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const struct {
        const char* what;
        QByteArray display;
    } cases[] = {{"no display at all", QByteArray()}, {"a display nobody serves", ":" + QByteArray::number(unused)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = environment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!c.display.isEmpty())
            env.insert("DISPLAY", QString::fromLatin1(c.display));
        QByteArray err;
        EXPECT_EQ(run(env, {"--exit-after-start"}, &err), 2) << err.toStdString();
        EXPECT_TRUE(err.contains("Gallion: no graphical display")) << err.toStdString();
        EXPECT_TRUE(err.contains("QT_QPA_PLATFORM=offscreen")) << err.toStdString();
        EXPECT_FALSE(err.contains("could not connect to display")) << err.toStdString();
    }
}

// A portable installation keeps its settings in the program's own Config
// folder: the start copies the defaults in beside the files the program
// ships and removes or changes none of them. The program runs from a copy of
// its folder below the temporary root, so the build's folder is never that
// of a portable program.
TEST_F(ServiceProgramTest, APortableStartKeepsTheSettingsBesideTheShippedFilesAndRemovesNone) {
    const QString built = QFileInfo(QStringLiteral(KP_GALLION_PROGRAM)).absolutePath();
    const QString program = root.file("program");
    ASSERT_TRUE(QDir().mkpath(program + "/Config"));
    ASSERT_TRUE(QFile::copy(built + "/Gallion", program + "/Gallion"));
    QFile::copy(built + "/Gallion.qss", program + "/Gallion.qss");
    const auto contents = [](const QString& folder) {
        std::map<QString, QByteArray> files;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(f.absoluteFilePath());
            files[f.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return files;
    };
    const std::map<QString, QByteArray> shipped = contents(built + "/Config");
    ASSERT_TRUE(shipped.count("ClientUpdate.xml")) << "the build's Config folder lacks ClientUpdate.xml";
    for (const auto& [name, bytes] : shipped)
        ASSERT_TRUE(QFile::copy(built + "/Config/" + name, program + "/Config/" + name)) << name.toStdString();

    QByteArray err;
    const auto runCopy = [&] {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program + "/Gallion", {"--exit-after-start"});
        EXPECT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
        EXPECT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000;
    };
    // A first start lays out the defaults of a program shipped without them.
    ASSERT_EQ(runCopy(), 0) << err.toStdString();
    const QString defaults = root.file("LocalAppData/TevDriver/Defaults/serverconfig.dat");
    ASSERT_TRUE(QFileInfo::exists(defaults)) << err.toStdString();
    EXPECT_EQ(contents(program + "/Config"), shipped) << "the Config folder was written";
    {
        QSettings cfg(defaults, QSettings::IniFormat);
        cfg.setValue("COMMON/portable", 1);
    }
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run == 1 ? "the first portable start" : "a second portable start");
        ASSERT_EQ(runCopy(), 0) << err.toStdString();
        EXPECT_TRUE(err.contains("started: data folder " + QFile::encodeName(program + "/Config") + ";"))
            << err.toStdString();
        EXPECT_TRUE(QSettings(program + "/Config/serverconfig.dat", QSettings::IniFormat).contains("COMMON/version"));
        // The shipped files stay; the self-update description of the
        // installation says the version that runs, and holds all else as shipped.
        std::map<QString, QByteArray> now = contents(program + "/Config");
        now.erase("serverconfig.dat");
        ASSERT_EQ(now.count("ClientUpdate.xml"), 1u) << "the self-update description was removed";
        QDomDocument running, asShipped;
        ASSERT_TRUE(running.setContent(now["ClientUpdate.xml"]));
        ASSERT_TRUE(asShipped.setContent(shipped.at("ClientUpdate.xml")));
        const QDomElement version = running.elementsByTagName("Version").item(0).toElement();
        EXPECT_EQ(version.text(), "3." + DriverVersionText());
        asShipped.elementsByTagName("Version").item(0).firstChild().setNodeValue(version.text());
        EXPECT_EQ(running.toString(), asShipped.toString());
        now.erase("ClientUpdate.xml");
        std::map<QString, QByteArray> others = shipped;
        others.erase("ClientUpdate.xml");
        EXPECT_EQ(now, others) << "a shipped file was removed or changed";
    }
    EXPECT_EQ(contents(built + "/Config"), shipped) << "the build's Config folder was written";
}

TEST_F(ServiceProgramTest, TermAndInterruptQuitInOrderSaveTheQuitSettingsAndRemoveTheSocket) {
    // The program's own Config folder is only read: what changes goes into the user's folder.
    const QString programConfig = QFileInfo(QStringLiteral(KP_GALLION_PROGRAM)).absolutePath() + QStringLiteral("/Config");
    const auto contents = [&] {
        QStringList files;
        for (const QFileInfo& f : QDir(programConfig).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(f.absoluteFilePath());
            files << f.fileName() + QLatin1Char(' ') + (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString());
        }
        return files;
    };
    const QStringList shipped = contents();
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        QFile::remove(userConfig());
        QProcess p;
        start(p, environment());
        // Running: the window link's socket is there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (socketFiles().isEmpty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(socketFiles().size(), 1) << p.readAllStandardError().toStdString();
        // The default file the service copied has no position rates; the
        // quit path writes them.
        EXPECT_FALSE(QSettings(userConfig(), QSettings::IniFormat).contains("EMIRPARAM/posrate0"));

        ASSERT_EQ(::kill(pid_t(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(15000)) << "no quit on the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(socketFiles().isEmpty()) << socketFiles().join(' ').toStdString();
        const QSettings saved(userConfig(), QSettings::IniFormat);
        EXPECT_NEAR(saved.value("EMIRPARAM/posrate0").toDouble(), 1.931526, 1e-5);
        EXPECT_EQ(saved.value("CONNECTION/boardType").toInt(), -1);
        EXPECT_EQ(contents(), shipped) << "the program's Config folder was written";
        EXPECT_TRUE(QFileInfo::exists(root.file("AppData/TevDriver/ClientUpdate.xml")));
    }
}

// With the debug log on (COMMON/debuglevel 6) the service warns that it
// writes one. The warning waits for nobody: offscreen (nobody could close a
// box) it is the notice on standard error only, and on an X display its box
// is shown without a modal loop once the links are up. Either way the service
// comes up (its start line) with its socket link listening, and SIGTERM ends
// it in order, its quit settings saved. Nobody closes a box here, so a box
// that held the start or the quit would hold it for good: the bounds below
// only end such a run, and are long because a start on a loaded machine is
// slow.
TEST_F(ServiceProgramTest, TheDebugLogWarningHoldsNeitherTheStartNorTheQuit) {
    kptest::XvfbServer xvfb;
    const bool hasX = kptest::XvfbServer::installed() && xvfb.start(QSize(1024, 768));
    for (const bool onX : {false, true}) {
        SCOPED_TRACE(onX ? "on an X display" : "offscreen");
        if (onX && !hasX) {
            std::fprintf(stderr, "Xvfb is not installed or did not start: the X display case is left out\n");
            continue;
        }
        QFile::remove(userConfig());
        QByteArray err;
        ASSERT_EQ(run(environment(), {"--exit-after-start"}, &err), 0) << err.toStdString();
        // A free loopback port for the socket link.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        {
            QSettings cfg(userConfig(), QSettings::IniFormat);
            cfg.setValue("COMMON/debuglevel", 6);
            cfg.setValue("COMMON/usesocket", 1);
            cfg.setValue("COMMON/socketport", port);
        }
        QProcessEnvironment env = environment();
        if (onX) {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", xvfb.name());
        }
        QProcess p;
        start(p, env);
        // The service comes up and its link answers.
        err.clear();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool started = false;
        bool linked = false;
        while (!linked && std::chrono::steady_clock::now() < until && p.state() == QProcess::Running) {
            p.waitForReadyRead(50);
            err += p.readAllStandardError();
            started = started || err.contains(" started: data folder ");
            if (!started) continue;
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, port);
            linked = client.waitForConnected(1000);
            if (!linked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(started) << "the start was held: " << err.toStdString();
        EXPECT_TRUE(linked) << "no socket link on port " << port << ": " << err.toStdString();
        ASSERT_EQ(p.state(), QProcess::Running) << err.toStdString();
        ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
        const bool quit = p.waitForFinished(60000);
        if (!quit) {
            p.kill();
            p.waitForFinished(5000);
        }
        err += p.readAllStandardError();
        ASSERT_TRUE(quit) << "the quit on SIGTERM was held: " << err.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(err.contains("Gallion: warning: The board service writes a debug log")) << err.toStdString();
        EXPECT_TRUE(err.contains("log level 6, logs in ")) << err.toStdString();
        const QSettings saved(userConfig(), QSettings::IniFormat);
        EXPECT_NEAR(saved.value("EMIRPARAM/posrate0").toDouble(), 1.931526, 1e-5) << "the quit settings were not saved";
        EXPECT_TRUE(socketFiles().isEmpty()) << socketFiles().join(' ').toStdString();
    }
}
