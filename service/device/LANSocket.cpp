#include "service/device/LANSocket.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"

#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <cstring>

using namespace kp::device;

namespace kp::device {

LanNetwork& lanNetwork() {
    static LanNetwork network;
    return network;
}

QString lanBroadcastAddress() {
    const QString forced = qEnvironmentVariable("KP_LAN_BROADCAST").trimmed();
    return forced.isEmpty() ? lanNetwork().broadcastAddress : forced;
}

} // namespace kp::device

namespace {

constexpr uint8_t kHeartbeat[6] = {0x7E, 0x04, 0x00, 0x00, 0x00, 0xCE};
constexpr int kCompactAt = 900;
constexpr int kHoldBackAt = 800;
constexpr int kUdpWaitMs = 200;

} // namespace

// ---- QTcpClientSocket -------------------------------------------------------

QTcpClientSocket::QTcpClientSocket() : m_socket(new QTcpSocket(this)) {
    std::memset(m_ring, 0, sizeof m_ring);
    connect(m_socket, &QTcpSocket::connected, this, &QTcpClientSocket::ConnectedByServer);
    connect(m_socket, &QTcpSocket::readyRead, this, &QTcpClientSocket::DataReceived);
    connect(m_socket, &QTcpSocket::disconnected, this, &QTcpClientSocket::DisconnectedByServer);
}

QTcpClientSocket::~QTcpClientSocket() {
    if (m_connected) {
        m_connected = 0;
        m_socket->close();
    }
    std::memset(m_ring, 0, sizeof m_ring);
    m_start = m_end = m_len = 0;
    delete m_socket;
}

int QTcpClientSocket::ConnectToServer(const char* ip, int port, int timeout) {
    if (!ip || !*ip || port <= 0 || timeout <= 0)
        return 1;
    if (m_connected) {
        m_connected = 0;
        m_socket->close();
    }
    m_socket->abort();
    const QHostAddress address(QString::fromLatin1(ip));
    if (address.isNull()) {
        KP_DEVLOG_AS("QTcpClientSocket::ConnectToServer", 7, "no address in [%s]", ip);
        return 1;
    }
    m_socket->connectToHost(address, quint16(port), QIODevice::ReadWrite);
    if (m_socket->waitForConnected(timeout)) {
        m_connected = 1;
        return 0;
    }
    KP_DEVLOG_AS("QTcpClientSocket::ConnectToServer", 7, "%s", m_socket->errorString().toUtf8().constData());
    return 1;
}

int QTcpClientSocket::SendData(const uint8_t* data, int length) {
    if (!m_connected || !data || length <= 0)
        return 1;
    const qint64 r = m_socket->write(reinterpret_cast<const char*>(data), length);
    m_socket->waitForBytesWritten(100);
    return int(r);
}

void QTcpClientSocket::ConnectedByServer() {
    m_connected = 1;
}

void QTcpClientSocket::DisconnectedByServer() {
    m_connected = 0;
    m_socket->close();
}

void QTcpClientSocket::DataReceived() {
    while (m_socket->bytesAvailable() > 0) {
        KP_DEVLOG_AS("QTcpClientSocket::DataReceived", 7, "before received, start[%d], end[%d], len[%d]", m_start,
                     m_end, m_len);
        if (m_len >= kHoldBackAt) {
            deviceClock().sleepMs(100);
            return;
        }
        const int n = int(std::min<qint64>(m_socket->bytesAvailable(), kRingSize - m_end));
        const int got = int(m_socket->read(reinterpret_cast<char*>(m_ring + m_end), n));
        if (got <= 0)
            return;
        if (got == 6 && std::memcmp(m_ring + m_end, kHeartbeat, 6) == 0)
            continue; // the module's own heartbeat: the next bytes overwrite it
        m_end += got;
        m_len = std::min(m_len + got, int(kRingSize));
        KP_DEVLOG_AS("QTcpClientSocket::DataReceived", 7,
                     "after received, nBytesAvailable[%d], start[%d], end[%d], len[%d]", got, m_start, m_end, m_len);
        if (m_end >= kRingSize)
            m_end = 0;
    }
}

void QTcpClientSocket::compact() {
    if (m_start < kCompactAt)
        return;
    uint8_t tmp[kRingSize];
    for (int i = 0; i < m_len; ++i)
        tmp[i] = m_ring[(m_start + i) % kRingSize];
    std::memcpy(m_ring, tmp, size_t(m_len));
    m_start = 0;
    m_end = m_len % kRingSize;
}

int QTcpClientSocket::ReadData(uint8_t* buffer, int length, int timeout) {
    if (!buffer || length <= 0 || timeout <= 0 || !m_connected)
        return -1;
    KP_DEVLOG_AS("QTcpClientSocket::ReadData", 7, "raw start[%d], end[%d], len[%d]", m_start, m_end, m_len);
    if (m_len <= length)
        m_socket->waitForReadyRead(timeout);
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    while (elapsedBetween(begin, clock.nowMs()) < timeout && m_len > 0) {
        KP_DEVLOG_AS("QTcpClientSocket::ReadData", 7, "while start[%d], end[%d], len[%d]", m_start, m_end, m_len);
        if (m_ring[m_start] != 0x7E) {
            m_start = (m_start + 1) % kRingSize;
            --m_len;
            compact();
            continue;
        }
        if (m_len < 2) {
            clock.sleepMs(10);
            continue;
        }
        const int frame = m_ring[(m_start + 1) % kRingSize] + 2;
        if (frame > length) {
            // Longer than any frame the caller takes (a length byte of 0x80
            // or more among them): not a frame start.
            KP_DEVLOG_AS("QTcpClientSocket::ReadData", 3, "frame of %d bytes exceeds %d, start byte dropped", frame,
                         length);
            m_start = (m_start + 1) % kRingSize;
            --m_len;
            compact();
            continue;
        }
        if (m_len < frame) {
            clock.sleepMs(10);
            continue;
        }
        for (int i = 0; i < frame; ++i)
            buffer[i] = m_ring[(m_start + i) % kRingSize];
        m_start = (m_start + frame) % kRingSize;
        m_len -= frame;
        compact();
        return frame;
    }
    return 0;
}

void QTcpClientSocket::PrimeRing(int start, const uint8_t* data, int count) {
    start = ((start % kRingSize) + kRingSize) % kRingSize;
    count = std::clamp(count, 0, int(kRingSize));
    for (int i = 0; i < count; ++i)
        m_ring[(start + i) % kRingSize] = data[i];
    m_start = start;
    m_len = count;
    m_end = (start + count) % kRingSize;
}

// ---- QUdpBroadcast ----------------------------------------------------------

QUdpBroadcast::QUdpBroadcast() : m_socket(new QUdpSocket(this)) {
    std::memset(m_ring, 0, sizeof m_ring);
    connect(m_socket, &QUdpSocket::readyRead, this, &QUdpBroadcast::DataReceived);
}

QUdpBroadcast::~QUdpBroadcast() {
    std::memset(m_ring, 0, sizeof m_ring);
    m_read = m_write = 0;
    delete m_socket;
}

bool QUdpBroadcast::SetPorts(int targetPort, int localPort) {
    m_targetPort = targetPort;
    m_localPort = localPort;
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    const bool ok = m_socket->bind(QHostAddress::AnyIPv4, quint16(localPort));
    if (!ok)
        KP_DEVLOG_AS("QUdpBroadcast::SetPorts", 3, "bind port %d failed(%s)", localPort,
                     m_socket->errorString().toUtf8().constData());
    return ok;
}

int QUdpBroadcast::SendBroadcast(const uint8_t* data, int length, int wait) {
    if (!data || length <= 0 || wait <= 0)
        return -1;
    const QString address = lanBroadcastAddress();
    const QHostAddress target(address);
    if (target.isNull()) {
        KP_DEVLOG_AS("QUdpBroadcast::SendBroadcast", 3, "no broadcast address in [%s]", address.toUtf8().constData());
        return -1;
    }
    const qint64 sent =
        m_socket->writeDatagram(reinterpret_cast<const char*>(data), length, target, quint16(m_targetPort));
    if (sent < 0)
        return -1;
    m_socket->waitForReadyRead(wait);
    return int(sent);
}

int QUdpBroadcast::Stored() const {
    return m_write >= m_read ? m_write - m_read : m_write + kRingSize - m_read;
}

void QUdpBroadcast::StoreDatagram(const uint8_t* data, int size, const QHostAddress& sender) {
    if (m_acceptedSize > 0 && size != m_acceptedSize) {
        KP_DEVLOG_AS("QUdpBroadcast::DataReceived", 3, "datagram of %d bytes from %s dropped (%d expected)", size,
                     sender.toString().toUtf8().constData(), m_acceptedSize);
        return;
    }
    if (size <= 0 || size >= kRingSize) {
        KP_DEVLOG_AS("QUdpBroadcast::DataReceived", 3, "datagram of %d bytes dropped", size);
        return;
    }
    for (int i = 0; i < size; ++i)
        m_ring[(m_write + i) % kRingSize] = data[i];
    m_write = (m_write + size) % kRingSize;
    if (m_acceptedSize > 0) {
        if (m_senderCount == kSenderSlots) { // the oldest sender goes with its overwritten bytes
            m_senderHead = (m_senderHead + 1) % kSenderSlots;
            --m_senderCount;
        }
        m_senders[(m_senderHead + m_senderCount) % kSenderSlots] = sender;
        ++m_senderCount;
    }
}

void QUdpBroadcast::DataReceived() {
    while (m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        QHostAddress sender;
        const qint64 got = m_socket->readDatagram(reinterpret_cast<char*>(m_scratch), sizeof m_scratch, &sender);
        if (got < 0)
            return;
        StoreDatagram(m_scratch, int(size > got ? size : got), sender);
    }
}

int QUdpBroadcast::ReadData(uint8_t* buffer, int length, int timeout, QHostAddress* sender) {
    if (!buffer || length <= 0 || timeout <= 0)
        return -1;
    // Answers that arrived since the last wait are taken in first.
    const bool bound = m_socket->state() == QAbstractSocket::BoundState;
    if (bound && m_socket->hasPendingDatagrams())
        DataReceived();
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    while (elapsedBetween(begin, clock.nowMs()) < kUdpWaitMs) {
        if (m_read == m_write)
            return -1;
        if (Stored() >= length) {
            for (int i = 0; i < length; ++i)
                buffer[i] = m_ring[(m_read + i) % kRingSize];
            m_read = (m_read + length) % kRingSize;
            const bool whole = m_acceptedSize > 0 && length == m_acceptedSize && m_senderCount > 0;
            if (sender)
                *sender = whole ? m_senders[m_senderHead] : QHostAddress();
            if (whole) {
                m_senderHead = (m_senderHead + 1) % kSenderSlots;
                --m_senderCount;
            }
            return length;
        }
        if (bound)
            m_socket->waitForReadyRead(1);
        clock.sleepMs(1);
    }
    return -1;
}

void QUdpBroadcast::StopBroardcast() {
    m_socket->abort();
    m_read = m_write = 0;
    m_senderHead = m_senderCount = 0;
}
