// The program Gallion finds a serial board on a device node named in
// SCANSET/extraports: a simulated EM board on a pseudo-terminal is probed by
// the serial scan of the real process, connected, and its pen reaches the
// window link of a client registered as the application. Every run keeps its
// data under a temporary root and is bounded in time.
#include "BoardSims.h"

#include "platform/win/KpWindowMessages.h"
#include "support/GallionProcess.h"
#include "support/KpPrintingClient.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace kp::win;

namespace {

constexpr UINT kClientQuit = kptest::kPrintingClientQuit;

// The application stand-in: registers its window with the service, asks for
// the main pen as points and prints every message posted to it.
int runAppClient() {
    int argc = 1;
    char name[] = "appclient";
    char* argv[] = {name, nullptr};
    QCoreApplication a(argc, argv);
    HWND own = kptest::createPrintingClientWindow();
    HWND svc = kptest::waitForWindowTitled(QStringLiteral("Tev-Quillpost"), 1500);
    if (!svc)
        return 2;
    const SendOutcome reg = SendMessageEx(svc, 1425, 100, reinterpret_cast<LPARAM>(own), 3000);
    const SendOutcome points = SendMessageEx(svc, 1425, 244, 1, 3000);
    std::printf("R %d %lld %d %lld\n", int(reg.delivered), (long long)reg.result, int(points.delivered),
                (long long)points.result);
    std::printf("READY\n");
    std::fflush(stdout);
    QTimer::singleShot(30000, &a, &QCoreApplication::quit);
    a.exec();
    DestroyWindow(own);
    shutdownMessageBus();
    return 0;
}

const bool g_appClientRole = [] {
    if (qEnvironmentVariable("KP_GALLION_APP_ROLE") == QLatin1String("client"))
        ::_exit(runAppClient());
    return false;
}();

template <typename Pred> bool waitUntil(Pred pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

struct PenPoint {
    int pen, state, x, y;
};

// The pen points (message 1427) in the client's output.
std::vector<PenPoint> penPoints(const QByteArray& out) {
    std::vector<PenPoint> v;
    for (const QByteArray& l : out.split('\n')) {
        const QList<QByteArray> f = l.split(' ');
        if (f.size() != 4 || f[0] != "M" || f[1] != "1427")
            continue;
        const long long wp = f[2].toLongLong();
        const int code = int(wp >> 16);
        v.push_back({code / 3, code % 3, int(wp & 0xFFFF), f[3].toInt()});
    }
    return v;
}

class GallionExtraPortTest : public ::testing::Test {
protected:
    void TearDown() override {
        client.kill();
        client.waitForFinished(5000);
        gallion.stop();
    }

    kptest::TempRoot root;
    kptest::GallionProcess gallion{QStringLiteral(KP_GALLION_PROGRAM), root};
    QProcess& service = gallion.process();
    QProcess client;
};

} // namespace

TEST_F(GallionExtraPortTest, ABoardOnANamedPseudoTerminalIsFoundAndItsPenReachesTheApplication) {
    devtest::Pty pty;
    ASSERT_TRUE(pty.ok());
    devtest::SimulatedEMBoard board(pty, {});
    board.start();
    ASSERT_EQ(gallion.prepare(), "");
    // A node that is not there, a file that is no terminal, the board's node
    // twice and a relative path: only the board is probed, under the COM
    // number of its place among the kept paths (the third: COM 83).
    QFile plain(root.file("not-a-terminal"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_EQ(gallion.configureSerialBoards(QStringLiteral("/dev/kp-no-such-node; %1 relative/path %2,%2")
                                                .arg(root.file("not-a-terminal"), QString::fromLatin1(pty.path()))),
              "");

    ASSERT_TRUE(gallion.start());
    const QByteArray connected = QByteArray("board connected on ") + pty.path();
    ASSERT_TRUE(gallion.waitForLog(connected, 25000)) << gallion.log().toStdString();
    const QByteArray err = gallion.log();
    EXPECT_TRUE(err.contains("(connection 84, board type 1)")) << err.toStdString();
    // The start line names the nodes the serial scan probes besides the bridges.
    EXPECT_TRUE(err.contains(QByteArray("/dev/ttyACM*, /dev/kp-no-such-node, ") +
                             QFile::encodeName(root.file("not-a-terminal")) + ", " + pty.path() + " for EM"))
        << err.toStdString();

    QProcessEnvironment cenv = gallion.environment();
    cenv.insert("KP_GALLION_APP_ROLE", "client");
    client.setProcessEnvironment(cenv);
    client.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        client.waitForReadyRead(20);
        out += client.readAllStandardOutput();
        return out.contains("READY\n") || client.state() == QProcess::NotRunning;
    }, 25000));
    ASSERT_TRUE(out.contains("R 1 1 1 1\n")) << out.toStdString();

    // A stroke from left to right at mid height, then silence.
    for (int i = 0; i <= 20; ++i) {
        board.send(devtest::penFrame(0x11, 16384 + 1000 * i, 32768, 21000));
        QThread::msleep(4);
    }
    const bool released = waitUntil([&] {
        client.waitForReadyRead(20);
        out += client.readAllStandardOutput();
        const std::vector<PenPoint> v = penPoints(out);
        return !v.empty() && v.back().state == 0;
    }, 10000);
    const std::vector<PenPoint> pts = penPoints(out);
    ASSERT_TRUE(released) << out.toStdString() << gallion.log().toStdString();
    ASSERT_GE(pts.size(), 3u) << out.toStdString();
    EXPECT_EQ(pts.front().state, 1) << "the stroke begins with a pen down";
    int lastX = -1;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pts[i].pen, pts.front().pen);
        EXPECT_EQ(pts[i].state, i == 0 ? 1 : 2);
        EXPECT_GE(pts[i].x, lastX) << "the stroke moves right only";
        EXPECT_NEAR(pts[i].y, pts.front().y, 2);
        lastX = pts[i].x;
    }
    EXPECT_GT(lastX, pts.front().x) << "the pen did not move";

    gallion.stop();
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0) << gallion.log().toStdString();
    client.kill();
    client.waitForFinished(5000);
    // The quit saved the board as the last connection: COM 83 at 115200 baud.
    const QSettings saved(gallion.userConfig(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("CONNECTION/port").toInt(), 83);
    EXPECT_EQ(saved.value("CONNECTION/conntype").toInt(), 0);
    EXPECT_EQ(saved.value("CONNECTION/baud").toInt(), 115200);
    // The serial scan leaves the recorded board type as it was.
    EXPECT_EQ(saved.value("CONNECTION/boardType").toInt(), -1);
}

TEST_F(GallionExtraPortTest, ABoardPastTheTotalConnectIsNamedOnceAndPortsPastTheEighthAreNamedInTheStartLine) {
    devtest::Pty first, second;
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    devtest::SimulatedEMBoard a(first, {}), b(second, {});
    a.start();
    b.start();
    ASSERT_EQ(gallion.prepare(), "");
    // Ten nodes: the two boards and eight that are not there; the last two
    // are past the eight extra ports the serial scan takes.
    QStringList nodes{QString::fromLatin1(first.path()), QString::fromLatin1(second.path())};
    for (int i = 3; i <= 10; ++i)
        nodes << QStringLiteral("/dev/kp-no-such-node-%1").arg(i);
    ASSERT_EQ(gallion.configureSerialBoards(nodes.join(QLatin1Char(','))), "");
    {
        QSettings cfg(gallion.userConfig(), QSettings::IniFormat);
        cfg.setValue("COMMON/totalconnect", 1);
        cfg.sync();
    }
    ASSERT_TRUE(gallion.start());
    ASSERT_TRUE(gallion.waitForLog(QByteArray("board connected on ") + first.path(), 25000))
        << gallion.log().toStdString();
    const QByteArray unserved = QByteArray("board on ") + second.path() + " not served: totalconnect is 1";
    // The next pass (8 s later) finds the pool full and says why the second board does not draw.
    ASSERT_TRUE(gallion.waitForLog(unserved, 25000)) << gallion.log().toStdString();
    // A pass later it is not said again (the passes come every 8 s: one passes in this time).
    kptest::letTimePass(9000);
    const QByteArray err = gallion.log();
    EXPECT_EQ(err.count(unserved), 1) << err.toStdString();
    EXPECT_FALSE(err.contains(QByteArray("board on ") + first.path() + " not served")) << err.toStdString();
    EXPECT_TRUE(err.contains("(not scanned, past the 8 extra ports allowed: /dev/kp-no-such-node-9, "
                             "/dev/kp-no-such-node-10)"))
        << err.toStdString();
    gallion.stop();
    EXPECT_EQ(service.exitCode(), 0) << gallion.log().toStdString();
}
