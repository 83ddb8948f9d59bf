// The two sockets of a LAN board: QUdpBroadcast sends the module search and
// port queries and collects the modules' answers; QTcpClientSocket keeps the
// TCP connection to one module and cuts the board's EM frames (0x7E, length,
// ..., 0xCE) out of the byte stream. Each keeps its received bytes in a ring
// of 4096 bytes.
//
// Each object is created, used and destroyed on one thread that runs no
// event loop: the sockets' signals reach the slots from within the sockets'
// own waiting calls on that thread.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>

class QTcpSocket;
class QUdpSocket;

namespace kp::device {

// Where the module search goes and which ports it uses. The defaults are the
// modules' own; the shell may point the search at another broadcast address
// (a subnet's), and tests at 127.0.0.1 with ports of their own.
struct LanNetwork {
    QString broadcastAddress = QStringLiteral("255.255.255.255");
    int searchTargetPort = 11823;
    int searchLocalPort = 10823;
    int queryTargetPort = 11822;
    int queryLocalPort = 10822;
};
LanNetwork& lanNetwork();
// The address the search is sent to: the environment's KP_LAN_BROADCAST when
// set (test rigs keep every search on their own machine with it), else the
// setting.
QString lanBroadcastAddress();

} // namespace kp::device

class QTcpClientSocket : public QObject {
public:
    static constexpr int kRingSize = 4096;

    QTcpClientSocket();
    ~QTcpClientSocket() override;

    // 0 when connected within timeout ms, 1 otherwise or for bad arguments.
    int ConnectToServer(const char* ip, int port, int timeout);
    // The socket's result (bytes taken or -1); 1 without a connection.
    int SendData(const uint8_t* data, int length);
    // Delivers the next whole frame (at most `length` bytes) and returns its
    // length; 0 when none came in time; -1 for bad arguments or no
    // connection. A frame longer than the buffer is dropped.
    int ReadData(uint8_t* buffer, int length, int timeout);

    void ConnectedByServer();
    void DisconnectedByServer();
    void DataReceived();

    bool IsConnected() const { return m_connected != 0; }
    int Start() const { return m_start; }
    int End() const { return m_end; }
    int Len() const { return m_len; }
    // Places bytes into the ring at a position, as if received there (tests
    // of the ring's wrap-around).
    void PrimeRing(int start, const uint8_t* data, int count);

private:
    void compact();

    QTcpSocket* m_socket;
    int m_connected = 0;
    uint8_t m_ring[kRingSize];
    int m_start = 0;
    int m_end = 0;
    int m_len = 0;
};

class QUdpBroadcast : public QObject {
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kSenderSlots = 64;

    QUdpBroadcast();
    ~QUdpBroadcast() override;

    // Stores both ports and binds to the local port on every address.
    bool SetPorts(int targetPort, int localPort);
    // Datagrams of another size than `size` are dropped on arrival (0 takes
    // every size); with a size set, each stored datagram's sender is kept.
    void SetAcceptedSize(int size) { m_acceptedSize = size; }
    // Sends one datagram to the broadcast address at the target port, then
    // waits at most `wait` ms for answers; bytes sent or -1.
    int SendBroadcast(const uint8_t* data, int length, int wait);
    // The next `length` bytes of the ring or -1 (empty ring, fewer bytes
    // after 200 ms, bad arguments). When a datagram size is set and length
    // equals it, *sender receives the datagram's sender.
    int ReadData(uint8_t* buffer, int length, int timeout, QHostAddress* sender = nullptr);

    void DataReceived();
    void StopBroardcast();

    int ReadPos() const { return m_read; }
    int WritePos() const { return m_write; }
    int Stored() const;
    // Stores a datagram as if it had arrived (tests of the ring).
    void StoreDatagram(const uint8_t* data, int size, const QHostAddress& sender);

private:
    QUdpSocket* m_socket;
    int m_localPort = 0;
    int m_targetPort = 0;
    int m_acceptedSize = 0;
    uint8_t m_ring[kRingSize];
    int m_read = 0;
    int m_write = 0;
    uint8_t m_scratch[kRingSize];
    QHostAddress m_senders[kSenderSlots];
    int m_senderHead = 0;
    int m_senderCount = 0;
};
