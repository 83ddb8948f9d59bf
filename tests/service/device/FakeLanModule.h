// A serial-to-Ethernet module played on 127.0.0.1 for the LAN board tests:
// it answers the search and the port query over UDP and serves EM boards
// over TCP (see ModuleSetup).
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lantest {

using Bytes = std::vector<uint8_t>;

// Plays one or more modules on a thread of their own, so that blocking LAN code can be run against
// them from the test's thread. A test takes free port numbers from here, where binding to port 0
// lets the system choose, and passes them with the setups to FakeLanModule. Its constructor waits
// until the sockets are bound; run() then polls UDP and TCP in turn and builds the replies with
// the static answer functions. Whatever arrives is stored under m_mutex and handed out as copies.
inline int freeUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// A serial-to-Ethernet module: answers the search from its own address (or
// claims another one), answers the port query for its MAC, and serves one
// EM board over TCP that answers the subtype query and then sends frames.
struct ModuleSetup {
    QString address = "127.0.0.1";   // where it sends from and listens
    // Goes only into bytes 5 to 8 of the search answer, so a module can claim an address other
    // than the one its datagrams come from.
    uint8_t claimed[4] = {127, 0, 0, 1}; // the address its answer names
    uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
    // Below 94 the answer is just that many zero bytes, without header or sum; 0 means no answer
    // at all.
    int answerSize = 94;
    bool badSearchSum = false;
    bool badHandshakeSum = false;
    Bytes afterHandshake; // sent once the reader has connected
};

class FakeLanModule {
public:
    FakeLanModule(std::vector<ModuleSetup> setups, int searchPort, int queryPort)
        : m_setups(std::move(setups)), m_searchPort(searchPort), m_queryPort(queryPort) {
        // The thread starts in the body and not in the initialiser list, because m_thread is
        // declared before the mutex, the condition variable and the flags that run() uses.
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also covers the case that the thread was ready before the wait began.
        m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_ready; });
    }
    // The flag must fall before the join, or the join would last until the deadline in run(). The
    // join must end before the members go, since the thread uses them.
    ~FakeLanModule() {
        m_run = false;
        m_thread.join();
    }
    std::vector<Bytes> datagrams() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_datagrams;
    }
    // One element is what one read returned. TCP keeps no message borders, so an element need not
    // be exactly one request.
    std::vector<Bytes> tcpReceived() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tcp;
    }
    int connections() const { return m_connections.load(); }

private:
    static Bytes searchAnswer(const ModuleSetup& s) {
        Bytes a(size_t(s.answerSize), 0);
        if (a.size() < 94)
            return a;
        a[0] = 0xFE;
        a[1] = 0x5E;
        std::memcpy(&a[5], s.claimed, 4);
        std::memcpy(&a[83], s.mac, 6);
        uint8_t sum = 0;
        // The sum covers bytes 0 to 92 modulo 256. With the default setup the header adds 348, the
        // address 128 and the MAC 207; 683 leaves 171, which goes into byte 93, or 172 when a bad
        // sum is wanted.
        for (int i = 0; i <= 92; ++i)
            sum = uint8_t(sum + a[size_t(i)]);
        a[93] = uint8_t(s.badSearchSum ? sum + 1 : sum);
        return a;
    }
    static Bytes portAnswer(const ModuleSetup& s, int port) {
        Bytes a(255, 0);
        a[0] = 0x61;
        a[1] = 0xFF;
        std::memcpy(&a[2], s.mac, 6);
        // The port travels low byte first: 50000 is 0xC350, so byte 126 is 0x50 and byte 127 is
        // 0xC3.
        a[126] = uint8_t(port & 0xFF);
        a[127] = uint8_t(port >> 8);
        return a;
    }
    static Bytes handshakeAnswer(const Bytes& q, bool badSum) {
        // Byte 5 of the request masks the six payload bytes by XOR. For 0x10 they become 0x11,
        // 0x35, 0x13, 0x02, 0x24 and 0x10, and their sum, taken after masking and without the
        // header, is 0x8F.
        const uint8_t r = q[5];
        Bytes a{0x7E, 0x0B, 0x00, 0xFA, 0x10, uint8_t(1 ^ r), uint8_t(37 ^ r), uint8_t(3 ^ r),
                uint8_t(0x12 ^ r), uint8_t(0x34 ^ r), uint8_t(0 ^ r)};
        uint8_t sum = 0;
        for (size_t i = 5; i <= 10; ++i)
            sum = uint8_t(sum + a[i]);
        a.push_back(uint8_t(badSum ? sum + 1 : sum));
        a.push_back(0xCE);
        return a;
    }

    void run() {
        // The search and the query reach every module through the sockets
        // on 127.0.0.1; each module answers from its own address.
        struct Unit {
            ModuleSetup setup;
            std::unique_ptr<QUdpSocket> out;
            std::unique_ptr<QTcpServer> server;
            // Must stay declared after the server. The accepted sockets are Qt children of the
            // server, and members are destroyed in reverse order, so the clients are deleted first
            // and not a second time by their parent.
            std::vector<std::unique_ptr<QTcpSocket>> clients;
        };
        QUdpSocket search, query;
        search.bind(QHostAddress::LocalHost, quint16(m_searchPort));
        query.bind(QHostAddress::LocalHost, quint16(m_queryPort));
        std::vector<Unit> units;
        for (const ModuleSetup& s : m_setups) {
            Unit u{s, std::make_unique<QUdpSocket>(), std::make_unique<QTcpServer>(), {}};
            const QHostAddress at(s.address);
            u.out->bind(at, 0);
            // Port 0 lets the system choose the TCP port; the host learns it only through the port
            // answer.
            u.server->listen(at, 0);
            units.push_back(std::move(u));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready = true;
        }
        m_cv.notify_all();
        // The thread ends by itself after 20 seconds, even if the object lives on; from then on
        // nothing is answered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_run && std::chrono::steady_clock::now() < deadline) {
            for (QUdpSocket* sock : {&search, &query}) {
                // No event loop runs in this thread, so the short waits are what moves data
                // through the sockets.
                sock->waitForReadyRead(1);
                while (sock->hasPendingDatagrams()) {
                    QHostAddress from;
                    quint16 fromPort = 0;
                    QByteArray d(int(sock->pendingDatagramSize()), 0);
                    sock->readDatagram(d.data(), d.size(), &from, &fromPort);
                    const Bytes b(d.begin(), d.end());
                    {
                        // Stored before any reply is sent, so a test that has received an answer
                        // also finds its request in datagrams().
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_datagrams.push_back(b);
                    }
                    for (Unit& u : units) {
                        Bytes answer;
                        if (sock == &search && b == Bytes{0xFF, 0x04, 0x02, 0x05})
                            answer = searchAnswer(u.setup);
                        else if (sock == &query && b.size() == 9 && std::memcmp(&b[2], u.setup.mac, 6) == 0)
                            answer = portAnswer(u.setup, u.server->serverPort());
                        // The reply leaves through the module's own socket, so its sender address
                        // is the one in the setup.
                        if (!answer.empty())
                            u.out->writeDatagram(reinterpret_cast<const char*>(answer.data()),
                                                 qint64(answer.size()), from, fromPort);
                    }
                }
            }
            for (Unit& u : units) {
                if (u.server->waitForNewConnection(1) || u.server->hasPendingConnections()) {
                    while (QTcpSocket* c = u.server->nextPendingConnection()) {
                        ++m_connections;
                        u.clients.emplace_back(c);
                        // The count runs over all modules. The first connection gets handshake
                        // answers only; from the second one on, the frames are sent right after
                        // accepting, without waiting for a request.
                        if (m_connections.load() >= 2 && !u.setup.afterHandshake.empty()) {
                            c->write(reinterpret_cast<const char*>(u.setup.afterHandshake.data()),
                                     qint64(u.setup.afterHandshake.size()));
                            c->flush();
                        }
                    }
                }
                for (auto& c : u.clients) {
                    c->waitForReadyRead(1);
                    const QByteArray d = c->readAll();
                    if (d.isEmpty())
                        continue;
                    const Bytes b(d.begin(), d.end());
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_tcp.push_back(b);
                    }
                    // The length check also guarantees that handshakeAnswer can read byte 5.
                    if (b.size() == 12 && b[4] == 0x10) {
                        const Bytes a = handshakeAnswer(b, u.setup.badHandshakeSum);
                        c->write(reinterpret_cast<const char*>(a.data()), qint64(a.size()));
                        c->flush();
                    }
                }
            }
        }
    }

    std::vector<ModuleSetup> m_setups;
    int m_searchPort, m_queryPort;
    std::thread m_thread;
    std::atomic<bool> m_run{true};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ready = false;
    std::vector<Bytes> m_datagrams;
    std::vector<Bytes> m_tcp;
};

} // namespace lantest
