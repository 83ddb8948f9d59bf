// The application window link: a client window in another process sends
// every request code on message 1425 (and the board-communication, dual-pen
// and identity requests) to the service window "Tev-Quillpost" and reports
// the answers; the service then posts pen points, buttons and board state
// back to the registered window.
#include "LinkTestSupport.h"

#include "support/KpPrintingClient.h"
#include "support/KpRawWindowPacket.h"
#include "support/TempRoot.h"

#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace kp::win;

namespace {

constexpr int kDriverVersion = -12345; // stands for the build's driver version
constexpr int kOwnWindow = -777;       // stands for the client's window handle
constexpr UINT kClientQuit = kptest::kPrintingClientQuit;

struct Row {
    UINT msg;
    int code;
    int value;
    bool replied;
    int result;
};

// In order: the state each row sees follows from the rows before it (a board
// of family 11 with hotkey solution 5 is connected; touch is supported but
// not enabled until code 249).
const Row kRows[] = {
    {1425, 100, kOwnWindow, true, 1}, {1425, 101, 0, true, 0}, {1425, 102, 0, true, 0},
    {1425, 103, 0, true, 0}, {1425, 104, 0, true, 0}, {1425, 220, 0, true, 1},
    {1425, 221, 0, true, 1}, {1425, 222, 0, true, 1}, {1425, 223, 1, true, 1},
    {1425, 224, 0, true, 11}, {1425, 225, 0, true, 1}, {1425, 226, 0, true, 5},
    {1425, 227, 0, true, 0}, {1425, 228, 1045, true, 1}, {1425, 229, 0, true, 7},
    {1425, 230, 0, true, 0}, {1425, 231, 0, true, 0}, {1425, 232, 0, true, 0},
    {1425, 233, 0, true, 0}, {1425, 234, 3, false, 0}, {1425, 234, 2, true, 1},
    {1425, 235, 0, true, 0}, {1425, 240, 0, true, 1}, {1425, 241, 500, false, 0},
    {1425, 242, 30, false, 0}, {1425, 243, 40, false, 0}, {1425, 244, 1, true, 1},
    {1425, 245, 0, true, 1}, {1425, 246, 1, true, 1}, {1425, 247, 1, true, 1},
    {1425, 248, 1, true, 1}, {1425, 249, 1, true, 1}, {1425, 241, 500, true, 1},
    {1425, 242, 30, true, 1}, {1425, 243, 40, true, 1}, {1425, 400, 0, false, 0},
    {1425, 460, 0, true, kDriverVersion}, {1425, 999, 0, true, 0}, {1425, -5, 0, true, 0},
    {1584, 1588, 0, true, 0xA1}, {1584, 1585, kOwnWindow, true, 2}, {1584, 1599, 0, false, 0},
    {1590, 0, 0, false, 0},
};

// The client: sends the rows, then prints every message posted to its window.
int runClient() {
    int argc = 1;
    char name[] = "client";
    char* argv[] = {name, nullptr};
    QCoreApplication a(argc, argv);
    HWND own = kptest::createPrintingClientWindow();
    HWND svc = kptest::waitForWindowTitled(QStringLiteral("Tev-Quillpost"), 500);
    if (!svc)
        return 2;
    for (const Row& r : kRows) {
        const LPARAM v = r.value == kOwnWindow ? reinterpret_cast<LPARAM>(own) : LPARAM(r.value);
        const SendOutcome o = SendMessageEx(svc, r.msg, WPARAM(r.code), v, 3000);
        std::printf("R %u %d %d %d %lld\n", r.msg, r.code, int(o.delivered), int(o.replied), (long long)o.result);
    }
    const QByteArray ansi("ClientId");
    COPYDATASTRUCT cds{1589, DWORD(ansi.size()), const_cast<char*>(ansi.data())};
    SendOutcome o = SendMessageEx(svc, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&cds), 3000);
    std::printf("C 1589 %lld\n", (long long)o.result);
    const char16_t wide[] = u"ClientId";
    COPYDATASTRUCT wcds{1587, DWORD(sizeof wide), const_cast<char16_t*>(wide)};
    o = SendMessageEx(svc, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&wcds), 3000);
    std::printf("C 1587 %lld\n", (long long)o.result);
    COPYDATASTRUCT empty{1589, 0, nullptr};
    o = SendMessageEx(svc, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&empty), 3000);
    std::printf("C 0 %lld\n", (long long)o.result);
    std::printf("READY\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, &a, &QCoreApplication::quit);
    a.exec();
    DestroyWindow(own);
    shutdownMessageBus();
    return 0;
}

const bool g_clientRole = [] {
    if (qEnvironmentVariable("KP_LINK_TEST_ROLE") == QLatin1String("client"))
        ::_exit(runClient());
    return false;
}();

struct Counter : QObject {
    int calibrate = 0, refresh = 0;
};

TEST(WindowLink, EveryRequestCodeFromAnotherProcessAndTheMessagesPostedBack) {
    kptest::TempRoot root;
    linktest::LinkRig rig;
    shutdownMessageBus();
    rig.pub.settings().mtSupport = 1;
    rig.pub.settings().enableMT = 0;
    ASSERT_GE(rig.connect(3, 11, 5), 0);
    Counter counter;
    QObject::connect(&rig.bridge, &PUBComClass::DoCalibrate, &counter, [&](int comNo) {
        EXPECT_EQ(comNo, 3);
        ++counter.calibrate;
    });
    QObject::connect(&rig.bridge, &PUBComClass::RefreshMenu, &counter, [&] { ++counter.refresh; });
    ASSERT_NE(rig.link.app.CreateServiceWindow(), nullptr);

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KP_LINK_TEST_ROLE"), QStringLiteral("client"));
    client.setProcessEnvironment(env);
    client.setProgram(QCoreApplication::applicationFilePath());
    client.start();
    ASSERT_TRUE(client.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(linktest::spinUntil([&] {
        out += client.readAllStandardOutput();
        return out.contains("READY\n") || client.state() == QProcess::NotRunning;
    }, 15000));
    ASSERT_TRUE(out.contains("READY\n")) << out.constData();

    char version[16];
    GetDriverVersion(version, sizeof version);
    const QList<QByteArray> lines = out.split('\n');
    int row = 0;
    for (const QByteArray& l : lines) {
        if (!l.startsWith("R "))
            continue;
        ASSERT_LT(row, int(std::size(kRows)));
        const Row& r = kRows[row++];
        const QList<QByteArray> f = l.split(' ');
        ASSERT_EQ(f.size(), 6) << l.constData();
        SCOPED_TRACE(l.constData());
        EXPECT_EQ(f[1].toInt(), int(r.msg));
        EXPECT_EQ(f[2].toInt(), r.code);
        EXPECT_EQ(f[3].toInt(), 1); // the window received it
        EXPECT_EQ(f[4].toInt(), int(r.replied));
        if (r.replied) {
            EXPECT_EQ(f[5].toLongLong(), r.result == kDriverVersion ? g_nDriverVersion.load() : r.result);
        }
    }
    EXPECT_EQ(row, int(std::size(kRows)));
    EXPECT_TRUE(out.contains(QByteArray("C 1589 ") +
                             QByteArray::number(CWinAppLink::IdentityAnswer("ClientId", "TevBoardServiceA"))));
    EXPECT_TRUE(out.contains(QByteArray("C 1587 ") +
                             QByteArray::number(CWinAppLink::IdentityAnswer("ClientId", "TevBoardServiceW"))));
    EXPECT_TRUE(out.contains("C 0 0\n"));

    // What the requests changed.
    CWinAppLink& app = rig.link.app;
    EXPECT_TRUE(app.isRegistered());
    EXPECT_EQ(app.language(), 3);
    EXPECT_EQ(app.penMode(), 2);
    EXPECT_EQ(app.mainPenAsPoints(), 1);
    EXPECT_EQ(rig.link.injection.mtPressure.load(), 500);
    EXPECT_EQ(rig.link.injection.mtWidth.load(), 30);
    EXPECT_EQ(rig.link.injection.mtHeight.load(), 40);
    EXPECT_EQ(rig.pub.compositeSource(), 1);
    EXPECT_EQ(rig.pub.settings().enableMT, 1);
    EXPECT_EQ(rig.pub.settings().roverByService, 1);
    linktest::spinUntil([&] { return counter.calibrate > 0; }, 1000);
    EXPECT_EQ(counter.calibrate, 1);
    EXPECT_EQ(counter.refresh, 2); // language and pen mode

    // Posting back: a second pen, a hotkey, the connection state and a pen button.
    rig.pub.settings().enableMT = 0;
    EXPECT_EQ(app.IsAppAlive(), 1);
    app.SendPenSignal(3, 2, 1, 1000, 2000, 0, 0);
    app.SendPenSignal(3, 2, 1, 1100, 2100, 0, 0);
    app.SendPenSignal(3, 2, 3, 1100, 2100, 0, 0);
    app.SendButtonToApp(3, 1, 1, 5, 3, 0, 100, 200);
    app.SendButtonToApp(3, 1, 3, 5, 3, 1, 100, 200);
    app.ConnectedChanged(1);
    app.EnterSpecialStatus(5, 0);
    const QByteArray expected[] = {
        "M 1605 2 0",                                          // sub-code 1585
        "M 1605 2 0",                                          // dual-pen check
        "M 1427 " + QByteArray::number((2 * 3 + 1) * 65536 + 1000) + " 2000",
        "M 1427 " + QByteArray::number((2 * 3 + 2) * 65536 + 1100) + " 2100",
        "M 1427 " + QByteArray::number((2 * 3 + 0) * 65536 + 1100) + " 2100",
        "M 1426 10 " + QByteArray::number(200 + (3 + 1000) * 10000),
        "M 1426 11 " + QByteArray::number(200 + (53 + 1000) * 10000),
        "M 1425 10 1",
        "M 1425 22 " + QByteArray::number(rig.link.injection.lastX() * 65536 + rig.link.injection.lastY()),
    };
    ASSERT_TRUE(linktest::spinUntil([&] {
        out += client.readAllStandardOutput();
        return out.contains(expected[std::size(expected) - 1] + "\n");
    }, 5000)) << out.constData();
    QList<QByteArray> posted;
    for (const QByteArray& l : out.split('\n'))
        if (l.startsWith("M "))
            posted << l;
    ASSERT_EQ(posted.size(), int(std::size(expected))) << out.constData();
    for (int i = 0; i < posted.size(); ++i)
        EXPECT_EQ(posted[i], expected[i]);

    PostMessage(app.registeredWindow(), kClientQuit, 0, 0);
    ASSERT_TRUE(client.waitForFinished(5000));
    // The application is gone: the link is not alive and the switches fall back.
    rig.pub.settings().serviceDoubleClick = 0;
    EXPECT_EQ(app.IsAppAlive(), 0);
    EXPECT_EQ(rig.pub.settings().serviceDoubleClick, 1);
    EXPECT_EQ(rig.pub.compositeSource(), 2);
    shutdownMessageBus();
}

TEST(WindowLink, WithTheSocketLinkOnWindowRequestsAreIgnored) {
    linktest::LinkRig rig;
    rig.link.app.settings().useSocket = 1;
    ASSERT_GE(rig.connect(3, 2), 0);
    rig.link.app.ProcessWinMsg(220, 0);
    rig.link.app.ProcessWinMsg(100, 1234);
    EXPECT_EQ(rig.pub.settings().serviceDoubleClick, 1);
    EXPECT_FALSE(rig.link.app.isRegistered());
}

TEST(WindowLink, LanguageIdsAndStartingTheApplicationWithArguments) {
    const struct { int id, lang; } langs[] = {{2052, 1}, {1045, 3}, {2073, 8}, {3082, 12}, {4108, 13},
                                               {1, 16}, {16385, 16}, {1029, 24}, {1033, 2}, {0, 2}};
    for (const auto& l : langs)
        EXPECT_EQ(CWinAppLink::LanguageOfWindowsId(l.id), l.lang) << l.id;

    linktest::LinkRig rig;
    QStringList started;
    WinAppHooks hooks;
    hooks.startProgram = [&](const QString& program, const QStringList& args) {
        started << program + QLatin1Char('|') + args.join(QLatin1Char(','));
        return true;
    };
    rig.link.app.setHooks(hooks);
    rig.link.app.settings().appPath = QStringLiteral("/opt/board/Marmalo");
    ASSERT_GE(rig.connect(3, 2, 13), 0);
    rig.link.app.SendButtonToApp(3, 1, 1, 13, 5, 0, 0, 0);
    rig.link.app.SendButtonToApp(3, 1, 3, 13, 5, 0, 0, 0); // not a tip: nothing
    rig.link.app.Start(1);
    rig.link.app.Start(7);
    rig.link.app.settings().appPath = QStringLiteral("Marmalo; rm -rf /"); // not absolute: refused
    rig.link.app.Start(0);
    EXPECT_EQ(started, QStringList({QStringLiteral("/opt/board/Marmalo|drawing,pen,black"),
                                    QStringLiteral("/opt/board/Marmalo|-redpen"),
                                    QStringLiteral("/opt/board/Marmalo|")}));
}

} // namespace

// A registration (code 100) from a process of another user gets no answer
// and registers nothing; the same packet from this user registers its window.
TEST(WindowLink, ARegistrationFromAnotherUsersProcessIsRefused) {
    kptest::TempRoot root;
    shutdownMessageBus();
    linktest::LinkRig rig;
    const HWND service = rig.link.app.CreateServiceWindow();
    ASSERT_NE(service, nullptr);
    const auto registerRaw = [&](bool* answered) {
        std::atomic<bool> done{false};
        ssize_t got = 0;
        std::thread t([&] {
            const int fd = kptest::rawConnect();
            kptest::RawWire w;
            w.kind = 1;
            w.msg = 1425;
            w.hwnd = reinterpret_cast<uintptr_t>(service);
            w.wParam = 100;
            w.lParam = 0x4242;
            ::send(fd, &w, sizeof w, MSG_NOSIGNAL);
            kptest::RawWire reply{};
            got = ::recv(fd, &reply, sizeof reply, 0); // 0: closed without an answer
            ::close(fd);
            done = true;
        });
        EXPECT_TRUE(linktest::spinUntil([&] { return done.load(); }));
        t.join();
        *answered = got > 0;
    };
    // Every peer counts as another user's.
    setPeerUidCheck([](uid_t, uid_t) { return false; });
    bool answered = true;
    registerRaw(&answered);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(rig.link.app.isRegistered());
    EXPECT_EQ(rig.link.app.registeredWindow(), nullptr);
    setPeerUidCheck(nullptr);
    registerRaw(&answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(rig.link.app.registeredWindow(), reinterpret_cast<HWND>(intptr_t(0x4242)));
    shutdownMessageBus();
}
