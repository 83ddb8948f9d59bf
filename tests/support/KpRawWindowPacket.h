// Raw packets of the window-message layer, written straight to a process's
// socket, for tests that play a peer which does not go through the layer.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kptest {

// The packet header as the layer puts it on the socket.
struct RawWire {
    uint32_t magic = 0x4D57504Bu;
    uint8_t kind = 1; // 1 send, 2 post, 3 answer, 4 find, 5 is-window, 6 title
    uint8_t flags = 0;
    uint16_t text1 = 0;
    uint32_t seq = 1;
    uint32_t msg = WM_USER + 1;
    uint32_t dataLen = 0;
    uint32_t pad = 0;
    uint64_t hwnd = 0;
    int64_t wParam = 2;
    int64_t lParam = 3;
    uint64_t extra = 0;
};
static_assert(sizeof(RawWire) == 56);

// Connects to the message socket of process pid (this one by default) with a
// receive limit of two seconds; -1 when nobody listens there.
inline int rawConnect(qint64 pid = ::getpid()) {
    const QByteArray path = QFile::encodeName(kp::win::messageFolder() + QStringLiteral("/%1.sock").arg(pid));
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (fd < 0 || size_t(path.size()) >= sizeof a.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// One packet: the header (its data length set here) and its data.
inline bool rawSend(int fd, RawWire w, const QByteArray& data = {}) {
    w.dataLen = uint32_t(data.size());
    QByteArray pkt(reinterpret_cast<const char*>(&w), sizeof w);
    pkt += data;
    return ::send(fd, pkt.constData(), size_t(pkt.size()), MSG_NOSIGNAL) == pkt.size();
}

} // namespace kptest
