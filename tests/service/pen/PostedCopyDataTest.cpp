// A second process of the same user plays a hostile peer of the service
// window: it posts WM_COPYDATA (and sends other address-carrying messages)
// with parameters that would be addresses of its choosing in the service.
// The service refuses them, logs the refusal, and keeps answering.
#include "LinkTestSupport.h"

#include "support/KpRawWindowPacket.h"
#include "support/TempRoot.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

using namespace kp::win;

namespace {

constexpr const char* kRoleVar = "KP_POSTED_COPYDATA_ROLE";

// The hostile peer: raw packets at the service's socket, then one proper
// identity request whose answer it prints.
int runHostilePeer() {
    int argc = 1;
    char name[] = "hostile";
    char* argv[] = {name, nullptr};
    QCoreApplication a(argc, argv);
    const qint64 servicePid = qEnvironmentVariable("KP_POSTED_COPYDATA_PID").toLongLong();
    const uint64_t hwnd = qEnvironmentVariable("KP_POSTED_COPYDATA_HWND").toULongLong();
    const int fd = kptest::rawConnect(servicePid);
    if (fd < 0)
        return 2;
    const int64_t bogus[] = {0, 1, 0x4141414141414141ll, -8};
    for (int64_t address : bogus) {
        kptest::RawWire post;
        post.kind = 2;
        post.msg = WM_COPYDATA;
        post.hwnd = hwnd;
        post.lParam = address;
        post.extra = 1589;
        if (!kptest::rawSend(fd, post, QByteArray("ClientId")))
            return 3;
    }
    // WM_SETTEXT sent with an address for its text: refused, answered "not delivered".
    kptest::RawWire setText;
    setText.kind = 1;
    setText.seq = 7;
    setText.msg = 0x000C;
    setText.hwnd = hwnd;
    setText.lParam = 0x4141414141414141ll;
    kptest::rawSend(fd, setText);
    kptest::RawWire reply{};
    if (::recv(fd, &reply, sizeof reply, 0) != sizeof reply || reply.seq != 7)
        return 4;
    std::printf("SETTEXT %u\n", unsigned(reply.flags));
    // The block of a sent WM_COPYDATA travels in the packet: served.
    kptest::RawWire send;
    send.kind = 1;
    send.seq = 8;
    send.msg = WM_COPYDATA;
    send.hwnd = hwnd;
    send.lParam = 0x4141414141414141ll; // ignored: the block is the packet's data
    send.extra = 1589;
    kptest::rawSend(fd, send, QByteArray("ClientId"));
    reply = {};
    if (::recv(fd, &reply, sizeof reply, 0) != sizeof reply || reply.seq != 8)
        return 5;
    std::printf("COPYDATA %u %lld\n", unsigned(reply.flags), (long long)reply.lParam);
    std::fflush(stdout);
    ::close(fd);
    return 0;
}

const bool g_hostileRole = [] {
    if (qEnvironmentVariable(kRoleVar) == QLatin1String("hostile"))
        ::_exit(runHostilePeer());
    return false;
}();

std::mutex g_logLock;
QStringList g_log;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log << text;
}

} // namespace

TEST(PostedCopyData, ServiceRefusesAPostedBlockWithAForeignAddressAndKeepsRunning) {
    kptest::TempRoot root;
    linktest::LinkRig rig;
    shutdownMessageBus();
    HWND service = rig.link.app.CreateServiceWindow();
    ASSERT_NE(service, nullptr);
    const MessageBusStats before = messageBusStats();
    g_log.clear();
    QtMessageHandler previous = qInstallMessageHandler(keepLog);

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVar), QStringLiteral("hostile"));
    env.insert(QStringLiteral("KP_POSTED_COPYDATA_PID"), QString::number(::getpid()));
    env.insert(QStringLiteral("KP_POSTED_COPYDATA_HWND"),
               QString::number(quint64(reinterpret_cast<uintptr_t>(service))));
    peer.setProcessEnvironment(env);
    peer.setProgram(QCoreApplication::applicationFilePath());
    peer.start();
    ASSERT_TRUE(peer.waitForStarted(5000));
    const qint64 peerPid = peer.processId();
    const bool ended = linktest::spinUntil([&] { return peer.state() == QProcess::NotRunning; }, 15000);
    // Posted calls queued on the window run now, if any got through.
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    if (!ended) {
        peer.kill();
        peer.waitForFinished(1000);
    }
    ASSERT_TRUE(ended);
    const QByteArray out = peer.readAllStandardOutput();
    EXPECT_EQ(peer.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("SETTEXT 0\n")) << out.constData();
    EXPECT_TRUE(out.contains("COPYDATA 3 " +
                             QByteArray::number(CWinAppLink::IdentityAnswer("ClientId", "TevBoardServiceA")) + "\n"))
        << out.constData();

    const QString refusal = QStringLiteral("refused message 74 posted by process %1").arg(peerPid);
    int refusals = 0;
    for (const QString& line : g_log)
        refusals += line.contains(refusal);
    EXPECT_EQ(refusals, 4) << g_log.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(messageBusStats().rejectedPackets - before.rejectedPackets, 5u);

    // The service window still answers this process as before.
    QByteArray text("ClientId");
    COPYDATASTRUCT cds{1589, DWORD(text.size()), text.data()};
    EXPECT_EQ(SendMessage(service, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)),
              CWinAppLink::IdentityAnswer("ClientId", "TevBoardServiceA"));
    shutdownMessageBus();
}
