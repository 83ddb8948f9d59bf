// The socket link over 127.0.0.1: requests and their answers, frames split
// across reads and several in one read, bad frames, frames the service sends,
// and a client that never reads.
#include "LinkTestSupport.h"
#include "tests/support/Waits.h"

#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Client {
public:
    explicit Client(int port, int rcvbuf = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (rcvbuf)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    int fd() const { return m_fd; }
    void send(const QByteArray& b) { ::send(m_fd, b.constData(), size_t(b.size()), MSG_NOSIGNAL); }
    // Everything that arrives within ms (stops early once `want` bytes came).
    QByteArray read(int ms, int want = 1 << 20) {
        QByteArray got;
        while (got.size() < want) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                break;
            char buf[512];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, int(n));
        }
        return got;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

struct SocketRig : linktest::LinkRig {
    SocketRig(bool withBoard = true) {
        link.app.settings().useSocket = 1;
        if (withBoard)
            connect(3, 2, 7);
        link.socket.setPort(0);
        link.socket.StartSocketThread(1);
        linktest::spinUntil([&] { return link.socket.boundPort() != 0; }, 3000);
    }
    ~SocketRig() { link.socket.EndSocketThread(); }
    int port() const { return link.socket.boundPort(); }
};

TEST(SocketLink, RequestsAnswersSplitAndJoinedFramesAndBadFrames) {
    SocketRig rig;
    ASSERT_NE(rig.port(), 0);
    Client c(rig.port());
    ASSERT_TRUE(c.ok());
    const QByteArray heartbeat = bytes({0xF3, 0x04, 0x01, 0xF4});
    const QByteArray state = bytes({0xF3, 0x05, 0x03, 0x01, 0xF4});
    const QByteArray type = bytes({0xF3, 0x06, 0x05, 0x02, 0x07, 0xF4});

    c.send(heartbeat);
    EXPECT_EQ(c.read(2000, 4), heartbeat);
    ASSERT_TRUE(linktest::spinUntil([&] { return rig.link.app.IsAppAlive() == 1; }));

    // One frame in two reads.
    c.send(bytes({0xF3, 0x04}));
    kptest::holdStill(std::chrono::milliseconds(50)); // the frame's second half comes apart from the first
    c.send(bytes({0x02, 0xF4}));
    EXPECT_EQ(c.read(2000, 5), state);

    // Several frames in one read, with a garbage byte, a wrong ender, a
    // length below a frame's least and command 3 (not a request) among them.
    c.send(bytes({0x00, 0xF3, 0x04, 0x01, 0xF4, 0xF3, 0x04, 0x01, 0x00, 0xF3, 0x02, 0xF3, 0x04, 0x04, 0xF4,
                  0xF3, 0x05, 0x03, 0x00, 0xF4, 0xF3, 0x04, 0x01, 0xF4}));
    EXPECT_EQ(c.read(1000, 14), heartbeat + type + heartbeat);

    // Requests that change switches; a payload shorter than the command needs is refused.
    c.send(bytes({0xF3, 0x07, 0x07, 0x00, 0x00, 0x00, 0xF4, 0xF3, 0x05, 0x08, 0x00, 0xF4, 0xF3, 0x05, 0x09, 0x00,
                  0xF4, 0xF3, 0x05, 0x06, 0x0A, 0xF4, 0xF3, 0x04, 0x07, 0xF4, 0xF3, 0x04, 0x01, 0xF4}));
    EXPECT_EQ(c.read(2000, 4), heartbeat);
    EXPECT_EQ(rig.pub.settings().pressHoldRight, 0);
    EXPECT_EQ(rig.pub.settings().serviceDoubleClick, 0);
    EXPECT_EQ(rig.link.app.storedSwitch(), 0);
    EXPECT_EQ(rig.pub.settings().rover, 0);
    EXPECT_EQ(rig.pub.settings().roverByService, 0);
    EXPECT_EQ(rig.link.app.language(), 10);

    // A length larger than the data waits for the rest; the rest completes it.
    c.send(bytes({0xF3, 0x06, 0x05}));
    EXPECT_TRUE(c.read(200).isEmpty());
    c.send(bytes({0x00, 0x00, 0xF4}));
    EXPECT_TRUE(c.read(300).isEmpty()); // command 5 is no request
    c.send(heartbeat);
    EXPECT_EQ(c.read(2000, 4), heartbeat);

    // Frames the service sends.
    rig.link.app.SwitchToPen(0, 2, 0, 0);
    rig.link.app.EnterSpecialStatus(6, 0);
    rig.link.app.EnterSpecialStatus(9, 0);
    rig.link.app.EnterSpecialStatus(10, 3 * 65536 + 1);
    rig.link.app.SendButtonToApp(3, 1, 1, 5, 4, 0, 300, 513);
    rig.link.app.SendButtonToApp(3, 1, 3, 5, 4, 0, 300, 513); // not a tip: nothing
    rig.link.app.SendPenSignal(3, 2, 1, 65535, 0, 0, 0);
    rig.link.app.SendPenSignal(3, 2, 3, 65535, 0, 0, 0);
    const int mt = rig.pub.GetMTPenID(rig.pub.pool().GetSeq(3), 2);
    const QByteArray expected = bytes({0xF3, 0x05, 0x40, 0x02, 0xF4}) + bytes({0xF3, 0x05, 0x21, 0x01, 0xF4}) +
                                bytes({0xF3, 0x05, 0x20, 0x00, 0xF4}) + bytes({0xF3, 0x05, 0x11, 0x03, 0xF4}) +
                                bytes({0xF3, 0x0B, 0x10, 0x04, 0x05, 0x00, 0x01, 0x2C, 0x02, 0x01, 0xF4}) +
                                bytes({0xF3, 0x0A, 0x41, mt, 0x00, 0x07, 0x80, 0x00, 0x00, 0xF4}) +
                                bytes({0xF3, 0x0A, 0x41, mt, 0x01, 0x07, 0x80, 0x00, 0x00, 0xF4});
    EXPECT_EQ(c.read(2000, int(expected.size())).toHex(' '), expected.toHex(' '));
}

TEST(SocketLink, BoardTypeWithoutABoardAnswersNothingAndDropsTheRest) {
    SocketRig rig(false);
    Client c(rig.port());
    ASSERT_TRUE(c.ok());
    c.send(bytes({0xF3, 0x04, 0x04, 0xF4, 0xF3, 0x04, 0x01, 0xF4}));
    EXPECT_TRUE(c.read(300).isEmpty());
    c.send(bytes({0xF3, 0x04, 0x02, 0xF4}));
    EXPECT_EQ(c.read(2000, 5), bytes({0xF3, 0x05, 0x03, 0x00, 0xF4}));
}

TEST(SocketLink, AClientThatNeverReadsIsDroppedAndTheNextOneIsServed) {
    SocketRig rig(false);
    rig.link.socket.setStallLimitMs(200);
    {
        Client idle(rig.port(), 2048);
        ASSERT_TRUE(idle.ok());
        QByteArray many;
        for (int i = 0; i < 1024; ++i)
            many += bytes({0xF3, 0x04, 0x01, 0xF4});
        bool dropped = false;
        QElapsedTimer t;
        t.start();
        while (!dropped && t.elapsed() < 15000) {
            pollfd p{idle.fd(), POLLOUT, 0};
            if (::poll(&p, 1, 50) > 0) {
                if (p.revents & (POLLERR | POLLHUP))
                    dropped = true;
                else if (::send(idle.fd(), many.constData(), size_t(many.size()), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                         errno != EAGAIN)
                    dropped = true;
            }
            if (!rig.link.socket.IsClientConnected() && t.elapsed() > 100)
                dropped = true;
        }
        EXPECT_TRUE(dropped);
    }
    ASSERT_TRUE(linktest::spinUntil([&] { return !rig.link.socket.IsClientConnected(); }, 5000));
    Client next(rig.port());
    ASSERT_TRUE(next.ok());
    next.send(bytes({0xF3, 0x04, 0x01, 0xF4}));
    EXPECT_EQ(next.read(3000, 4), bytes({0xF3, 0x04, 0x01, 0xF4}));
}

TEST(SocketLink, TheRingHoldsAtMost499FramesAndNothingStartsWithTheLinkOff) {
    linktest::LinkRig rig;
    CAppSocket& s = rig.link.socket;
    s.StartSocketThread(0);
    EXPECT_FALSE(s.running());
    const uint8_t f[5] = {0xF3, 0x05, 0x40, 0x01, 0xF4};
    for (int i = 0; i < 600; ++i)
        s.PutToSendBuffer(f, 5);
    EXPECT_EQ(s.queuedFrames(), 499);
    uint8_t buf[8];
    int len = 3; // a buffer smaller than the frame gets only what fits
    EXPECT_EQ(s.GetSendBuffer(buf, &len), 1);
    EXPECT_EQ(len, 3);
    for (int i = 0; i < 499; ++i)
        s.FreeSendBuffer();
    len = 8;
    EXPECT_EQ(s.GetSendBuffer(buf, &len), 0);
}

} // namespace
