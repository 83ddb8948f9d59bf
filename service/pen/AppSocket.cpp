#include "service/pen/AppSocket.h"

#include "service/pen/Pub.h"
#include "service/pen/PubTrace.h"
#include "service/pen/WinAPP.h"

#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QByteArray hexText(const uint8_t* b, int n, int maxChars) {
    QByteArray out;
    for (int i = 0; i < n && out.size() + 3 <= maxChars; ++i)
        out += QByteArray::number(b[i], 16).rightJustified(2, '0').toUpper() + ' ';
    return out;
}
} // namespace

CAppSocket::CAppSocket(Pub& pub, CWinAppLink* link) : m_pub(pub), m_link(link) {
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CAppSocket::~CAppSocket() {
    EndSocketThread();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

int CAppSocket::StartSocketThread(int useSocket) {
    if (useSocket != 1 || m_threadId.load() != 0)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        for (QByteArray& f : m_ring)
            f.clear();
        m_head = m_end = 0;
    }
    VOS_THREADID id = 0;
    // The identifier is stored before the thread runs.
    if (VOS_CreateThread(&id, [this] { threadFunction(); }) == 0) {
        m_threadId = id;
        PUB_LOG(6, "StartSocketThread() OK， g_nThread_id=%d", int(id));
    }
    return 0;
}

void CAppSocket::EndSocketThread() {
    const VOS_THREADID id = m_threadId.load();
    if (id == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        for (QByteArray& f : m_ring)
            f.clear();
        m_head = m_end = 0;
    }
    VOS_DestroyThread(id);
    wake();
    VOS_JoinThread(id, 5000);
    m_threadId = 0;
    PUB_LOG(6, "EndSocketThread() OK");
}

void CAppSocket::wake() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(m_wakeFd, &one, sizeof one);
    }
}

void CAppSocket::PutToSendBuffer(const uint8_t* frame, int length) {
    if (!frame || length <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        const int held = (m_end - m_head + KP_SEND_RING) % KP_SEND_RING;
        if (held >= KP_SEND_RING - 1) {
            PUB_LOG(3, "Send buffer full, pack dropped. head:%d, end:%d", m_head, m_end);
            return;
        }
        m_ring[m_end] = QByteArray(reinterpret_cast<const char*>(frame), length);
        m_end = (m_end + 1) % KP_SEND_RING;
        PUB_LOG(8, "New pack PutToSendBuffer, head:%d, end:%d", m_head, m_end);
    }
    wake();
}

int CAppSocket::GetSendBuffer(uint8_t* buffer, int* length) {
    std::lock_guard<std::mutex> lock(m_ringLock);
    if (m_head == m_end || !buffer || !length)
        return 0;
    const QByteArray& f = m_ring[m_head];
    const int n = int(std::min<qsizetype>(f.size(), *length));
    std::memcpy(buffer, f.constData(), size_t(n));
    *length = n;
    PUB_LOG(8, "GetSendBuffer() Get one pack. Head=%d, End=%d\n", m_head, m_end);
    return 1;
}

void CAppSocket::FreeSendBuffer() {
    std::lock_guard<std::mutex> lock(m_ringLock);
    if (m_head == m_end)
        return;
    m_ring[m_head].clear();
    m_head = (m_head + 1) % KP_SEND_RING;
}

int CAppSocket::queuedFrames() const {
    std::lock_guard<std::mutex> lock(m_ringLock);
    return (m_end - m_head + KP_SEND_RING) % KP_SEND_RING;
}

void CAppSocket::answer(std::initializer_list<int> bytes) {
    m_answers.append(char(0xF3));
    m_answers.append(char(bytes.size() + 3));
    for (int b : bytes)
        m_answers.append(char(b & 0xFF));
    m_answers.append(char(0xF4));
}

void CAppSocket::ProcessReceivedData(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0)
        return;
    QByteArray data = m_pending;
    data.append(reinterpret_cast<const char*>(bytes), length);
    m_pending.clear();
    const int n = int(data.size());
    const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
    if (n < 4) {
        // Too short for a frame: kept from the first byte that may start one
        // (a frame may begin after stray bytes and end in the next read).
        const qsizetype start = data.indexOf(char(0xF3));
        if (start >= 0)
            m_pending = data.mid(start);
        return;
    }
    int i = 0;
    while (i < n) {
        if (b[i] != 0xF3) {
            PUB_LOG(3, "Got Client: Invalid header(%02X)", b[i]);
            ++i;
            continue;
        }
        if (n - i < 2) {
            m_pending = data.mid(i);
            return;
        }
        const int len = b[i + 1];
        if (len < 4) {
            // No frame is shorter than its markers, length and command.
            PUB_LOG(3, "Got Client: Invalid length(%02X)", len);
            ++i;
            continue;
        }
        if (n - i < len) {
            m_pending = data.mid(i);
            return;
        }
        if (b[i + len - 1] != 0xF4) {
            PUB_LOG(3, "Got Client: Invalid ender(%02X)", b[i + len - 1]);
            ++i;
            continue;
        }
        const int cmd = b[i + 2];
        const uint8_t* payload = b + i + 3;
        const int plen = len - 4;
        i += len;
        switch (cmd) {
        case 1:
            PUB_LOG(6, "Got Client: heat-beat, return 4 bytes");
            answer({0x01});
            break;
        case 2:
            PUB_LOG(6, "Got Client: connect status request, return 5 bytes");
            answer({0x03, m_pub.pool().TotalNum()});
            break;
        case 4: {
            if (m_pub.pool().TotalNum() <= 0) {
                // No board: nothing answered, the rest of this data dropped.
                return;
            }
            PUB_LOG(6, "Got Client: board-type request, return 6 bytes");
            answer({0x05, m_pub.pool().ConInfo[0].boardType, m_pub.pool().HotInfo[0].expressKey});
            break;
        }
        case 6:
            if (plen < 1)
                goto invalid;
            PUB_LOG(6, "Got Client: set language to %d, no return", payload[0]);
            if (m_link)
                m_link->SetLanguage(payload[0]);
            break;
        case 7:
            if (plen < 3)
                goto invalid;
            PUB_LOG(6, "Got Client: mouse control, no return");
            if (m_link)
                m_link->SetMouseControl(payload[0], payload[1], payload[2]);
            break;
        case 8:
            if (plen < 1)
                goto invalid;
            PUB_LOG(6, "Got Client: Rover control, no return");
            if (m_link)
                m_link->SetRover(payload[0]);
            break;
        case 9:
            if (plen < 1)
                goto invalid;
            PUB_LOG(6, "Got Client: Rover-Mode control, no return");
            if (m_link)
                m_link->SetRoverByService(payload[0]);
            break;
        default:
        invalid:
            PUB_LOG(3, "Got Client: invalid pack(%02X), no return", cmd);
            break;
        }
    }
}

namespace {
// The longest wait of the server thread with nothing to do.
constexpr int kIdleWaitMs = 500;
} // namespace

void CAppSocket::threadFunction() {
    const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lfd < 0) {
        PUB_LOG(1, "Create socket error:%s", std::strerror(errno));
        return;
    }
    const int on = 1;
    ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(m_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        PUB_LOG(1, "Bind ip[%s] port[%d] error:%s", "127.0.0.1", m_port, std::strerror(errno));
        ::close(lfd);
        return;
    }
    socklen_t alen = sizeof addr;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &alen);
    PUB_LOG(6, "bind ip[%s] port[%d] success.", "127.0.0.1", ntohs(addr.sin_port));
    if (::listen(lfd, 1) != 0) {
        PUB_LOG(1, "Listen error:%s", std::strerror(errno));
        ::close(lfd);
        return;
    }
    m_boundPort = ntohs(addr.sin_port);
    PUB_LOG(6, "Waiting for App......");
    const VOS_THREADID self = VOS_GetCurrentThreadId();
    while (VOS_GetThreadStopFlag(self) == 0) {
        // A client or the wake-up (a stop) ends the wait; the time-out only
        // looks at the stop flag now and then.
        pollfd p[2] = {{lfd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(p, 2, kIdleWaitMs) <= 0)
            continue;
        if (p[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t r = ::read(m_wakeFd, &v, sizeof v);
        }
        if (!(p[0].revents & POLLIN))
            continue;
        PUB_LOG(6, "Try to accept......");
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        const int cfd = ::accept4(lfd, reinterpret_cast<sockaddr*>(&peer), &plen, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (cfd < 0) {
            PUB_LOG(3, "accept error:%s", std::strerror(errno));
            continue;
        }
        m_connected = true;
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
        PUB_LOG(6, "server: got connection from %s, port = %d, socket = %d, g_nAppRunning=%d", ip,
                ntohs(peer.sin_port), cfd, 1);
        serveClient(cfd);
        m_connected = false;
        m_pending.clear();
        m_answers.clear();
        PUB_LOG(6, "Current connection closed, g_nAppRunning=%d", 0);
        ::close(cfd);
    }
    PUB_LOG(6, "Quit Socket thread");
    m_boundPort = 0;
    ::close(lfd);
}

void CAppSocket::serveClient(int fd) {
    const VOS_THREADID self = VOS_GetCurrentThreadId();
    QByteArray out;       // the frame now leaving
    int sent = 0;
    uint64_t stuckSince = 0;
    uint8_t buf[1024];
    while (VOS_GetThreadStopFlag(self) == 0) {
        if (out.isEmpty()) {
            if (!m_answers.isEmpty()) {
                out = m_answers;
                m_answers.clear();
            } else {
                uint8_t frame[256];
                int len = sizeof frame;
                if (GetSendBuffer(frame, &len)) {
                    out = QByteArray(reinterpret_cast<const char*>(frame), len);
                    FreeSendBuffer();
                    PUB_LOG(8, "Send(%d)(%s)", len, hexText(frame, len, 500).constData());
                }
            }
            sent = 0;
            stuckSince = 0;
        }
        // While answers pile up unsent, the client's requests wait unread.
        const bool takeMore = m_answers.size() < 16384;
        pollfd p[2] = {{fd, short((takeMore ? POLLIN : 0) | (out.isEmpty() ? 0 : POLLOUT)), 0},
                       {m_wakeFd, POLLIN, 0}};
        // Idle, the thread sleeps until the client sends, a frame is queued
        // or a stop comes (all wake the poll); a frame that cannot leave is
        // retried every 20 ms for the stall limit.
        const int r = ::poll(p, 2, out.isEmpty() ? kIdleWaitMs : 20);
        if (r < 0 && errno != EINTR) {
            PUB_LOG(3, "select error:%s", std::strerror(errno));
            return;
        }
        if (p[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t rr = ::read(m_wakeFd, &v, sizeof v);
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n == 0) {
                PUB_LOG(6, "Client quit");
                return;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                PUB_LOG(3, "recv error:%d(%s)", errno, std::strerror(errno));
                return;
            }
            if (n > 0) {
                PUB_LOG(7, "Received(len:%d):%s", int(n), hexText(buf, int(n), 500).constData());
                ProcessReceivedData(buf, int(n));
            }
        }
        if (!out.isEmpty()) {
            const ssize_t n = ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                PUB_LOG(3, "Send(%d) Error!(%s)", int(out.size()), std::strerror(errno));
                return;
            }
            if (n > 0) {
                sent += int(n);
                stuckSince = 0;
            } else {
                const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch()).count());
                if (stuckSince == 0)
                    stuckSince = now;
                else if (now - stuckSince > uint64_t(m_stallMs)) {
                    PUB_LOG(3, "Send(%d) Error!(the client does not read; connection dropped)", int(out.size()));
                    return;
                }
            }
            if (sent >= out.size()) {
                int head, end;
                {
                    std::lock_guard<std::mutex> lock(m_ringLock);
                    head = m_head;
                    end = m_end;
                }
                PUB_LOG(8, "Send(%d) OK. Free buffer. Head=%d, End=%d", int(out.size()), head, end);
                out.clear();
            }
        }
    }
}
