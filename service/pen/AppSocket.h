// The socket link to the whiteboard application: with COMMON/usesocket 1 the
// service serves one TCP client at a time and exchanges short frames with it
// (0xF3, the frame's whole length, a command, the payload, 0xF4). The
// service listens on the loopback address only, so no other machine can read
// or steer the pens; the port is the setting COMMON/socketport (9000 when
// absent), so that a second service or a test can use another one.
//
// Frames the pen layer sends wait in a ring of 500 entries; the server
// thread is the only one taking them out.
#pragma once

#include "service/pen/VOS.h"
#include "service/shell/ConfigTable.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>

class CWinAppLink;
class Pub;

constexpr int KP_APP_SOCKET_PORT = KP_CFG_SOCKET_PORT_DEFAULT;
constexpr int KP_SEND_RING = 500;

class CAppSocket {
public:
    CAppSocket(Pub& pub, CWinAppLink* link);
    ~CAppSocket();
    CAppSocket(const CAppSocket&) = delete;
    CAppSocket& operator=(const CAppSocket&) = delete;

    // The port to listen on (0: any free port, see boundPort()).
    void setPort(int port) { m_port = port; }
    // The port listened on, 0 while not listening.
    int boundPort() const { return m_boundPort.load(); }

    // Starts the server thread when useSocket is 1 and none runs; 0.
    int StartSocketThread(int useSocket);
    void EndSocketThread();
    bool running() const { return m_threadId.load() != 0; }

    void PutToSendBuffer(const uint8_t* frame, int length);
    // 0 when the ring is empty, else copies the head frame (up to *length
    // bytes of buffer) and answers 1.
    int GetSendBuffer(uint8_t* buffer, int* length);
    void FreeSendBuffer();
    int queuedFrames() const;

    // Parses received bytes; a frame cut at the end waits for the rest.
    void ProcessReceivedData(const uint8_t* bytes, int length);

    bool IsClientConnected() const { return m_connected.load(); }
    // A frame that cannot leave for this long drops the client.
    void setStallLimitMs(int ms) { m_stallMs = ms; }

private:
    void threadFunction();
    void serveClient(int fd);
    void answer(std::initializer_list<int> bytes);
    void wake();

    Pub& m_pub;
    CWinAppLink* m_link;
    int m_port = KP_APP_SOCKET_PORT;
    std::atomic<int> m_boundPort{0};
    std::atomic<VOS_THREADID> m_threadId{0};
    std::atomic<bool> m_connected{false};
    int m_wakeFd = -1;
    int m_stallMs = 2000;

    mutable std::mutex m_ringLock;
    QByteArray m_ring[KP_SEND_RING];
    int m_head = 0, m_end = 0;

    QByteArray m_pending; // the start of a frame cut by the last read
    QByteArray m_answers; // frames answered while parsing, sent before the ring
};
