/*
 * Drives one serial port: opens it exclusively in raw mode, collects its bytes in m_buffer and
 * cuts board frames out of them. After OpenCom the buffer is linear, with the unread bytes between
 * m_nStartPos and m_nEndPos; the readers append at the end and move the start forward as they
 * deliver. After OpenHLCom the same buffer is a ring, filled by a thread and emptied by ReadHLCom
 * under m_ringMutex, so the linear readers must not be used in that mode. A hang-up sets m_lost,
 * which stops further reading until the next successful open. The free functions at the end format
 * bytes, fill in hotkey settings and convert coordinates.
 */
#include "service/device/COMDevice.h"

#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using kp::device::deviceClock;
using kp::device::deviceLogEnabled;

namespace {

// A rate that is not listed gives B0, which configurePort takes as "leave the speed as it is". B0
// must not reach the terminal settings, where it asks for the line to be hung up.
speed_t speedFor(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// Raw 8N1 without flow control; reads never block in the kernel (the
// time-outs are applied with poll()).
void configurePort(int fd, int baud, bool parityCheck) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return; // the port keeps the values the system has
    ::cfmakeraw(&t);
    // CLOCAL makes the port ignore the modem control lines, and CREAD switches the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8;
    if (parityCheck)
        t.c_cflag |= PARENB;
    else
        t.c_cflag &= ~PARENB;
    // With both values at zero a read of an idle line answers 0 at once; readWaiting is built on
    // that.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t s = speedFor(baud);
    if (s != B0) {
        ::cfsetispeed(&t, s);
        ::cfsetospeed(&t, s);
    }
    ::tcsetattr(fd, TCSANOW, &t);
}

// Needs six readable bytes at p. 7E 04 01 02 52 CE matches through p[4], and 7E 04 01 00 33 CE
// through p[3].
bool isHeartbeatAt(const uint8_t* p) {
    return p[0] == 0x7E && p[5] == 0xCE && (p[4] == 0x52 || p[3] == 0x00);
}

} // namespace

COMDevice::COMDevice() { std::memset(m_buffer, 0, sizeof m_buffer); }

COMDevice::~COMDevice() {
    CloseCom();
    m_nStartPos = 0;
    m_nEndPos = 0;
}

// Answers 1 or -1. m_fd is set only once the lock is held, so a failed open leaves the members
// untouched; the callers close an earlier port first, as its descriptor would otherwise be
// overwritten and leak.
int COMDevice::openPort(const char* name, int baudRate, const char* tag) {
    int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Not shared: a second open of the same node fails while this one lasts
    // (the lock also holds against processes running as root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Set after close(), which may itself change errno, so that the caller finds the busy port
        // as the reason.
        errno = EBUSY;
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    (void)tag;
    m_fd = fd;
    m_name = name;
    // readWaiting refuses a port marked as lost, so without this a reopened port would never
    // deliver a byte.
    m_lost.store(false);
    configurePort(fd, baudRate, false);
    return 1;
}

void COMDevice::closePort() {
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        // Makes a repeated close harmless: CloseCom runs before a reopen and again from the
        // destructor.
        m_fd = -1;
    }
}

// The three unnamed parameters have no effect: the port is opened as 8N1 whatever they say.
int COMDevice::OpenCom(const char* name, int baudRate, int, char, char) {
    if (!name)
        return -1;
    if (IsOpen())
        CloseCom();
    if (openPort(name, baudRate, "COMDevice::OpenCom") < 0) {
        KP_DEVLOG_AS("COMDevice::OpenCom", 3, "open (%s) failed.", name);
        return -1;
    }
    KP_DEVLOG_AS("COMDevice::OpenCom", 6, "open (%s) OK.", name);
    m_nBaudRate = baudRate;
    m_cParity = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_nStartPos = 0;
    m_nEndPos = 0;
    // Stream offsets start again at 0 for the new port. The arrival records go with them, because
    // their old end offsets would otherwise be matched to new bytes.
    m_baseOffset = 0;
    m_arrivalCount = 0;
    m_lookedAt = deviceClock().nowMs();
    // Nobody has looked at this port yet, so the bytes of the first read get an unknown earliest
    // time unless an empty look comes before them.
    m_lookKnown = false;
    m_drained = false;
    return 1;
}

int COMDevice::OpenHLCom(const char* name, int baudRate, int, char, char parity) {
    if (!name)
        return -1;
    // Also joins a reader thread left from an earlier open; assigning a new thread to a
    // std::thread that is still joinable would end the program.
    CloseCom();
    if (openPort(name, baudRate, "COMDevice::OpenHLCom") < 0) {
        KP_DEVLOG_AS("COMDevice::OpenHLCom", 3, "create read file (%s) failed.", name);
        return -1;
    }
    KP_DEVLOG_AS("COMDevice::OpenHLCom", 6, "create read file (%s) OK.", name);
    // Only the lowest bit counts: 'N' (0x4E) leaves parity off, 'E' (0x45) switches it on.
    if (parity & 1)
        configurePort(m_fd, baudRate, true);
    m_nBaudRate = baudRate;
    m_cParity = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_nStartPos = 0;
    m_nEndPos = 0;
    m_hlUnread = 0;
    // The flag and the ring counters must be ready before the thread starts: the loop quits at
    // once on a cleared flag and writes at m_nEndPos.
    m_hlRun.store(true);
    m_hlThread = std::thread([this] { hlReaderLoop(); });
    KP_DEVLOG_AS("COMDevice::OpenHLCom", 6, "create readthread success.");
    return 1;
}

int COMDevice::CloseCom() {
    // The port reader leaves within about a millisecond of the cleared flag;
    // it is joined so that it never outlives the port or this object.
    m_hlRun.store(false);
    if (m_hlThread.joinable())
        m_hlThread.join();
    // Comes after the join, so the thread can never read from a descriptor number that the system
    // has already given to something else.
    closePort();
    m_nBaudRate = 57600;
    m_nDataBits = 8;
    m_cStopBits = '1';
    m_cParity = 'N';
    return 1;
}

void COMDevice::markLost(const char* tag) {
    // exchange() hands back the previous value, so one hang-up is logged once, however many reads
    // and writes fail after it and on whichever thread.
    if (!m_lost.exchange(true))
        KP_DEVLOG_AS(tag, 3, "port (%s) hung up or failed (%d).", m_name.c_str(), errno);
}

// Does not wait. A positive result is the number of bytes read, 0 means nothing has come yet, and
// -1 means the port is closed or lost; the callers rely on 0 and -1 being kept apart.
int COMDevice::readWaiting(uint8_t* dst, int maxBytes) {
    if (m_fd < 0 || m_lost.load())
        return -1;
    if (maxBytes <= 0)
        return 0;
    for (;;) {
        ssize_t r = ::read(m_fd, dst, size_t(maxBytes));
        if (r > 0)
            return int(r);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (r == 0) {
            // A terminal answers 0 both for "nothing yet" and after a hang-up.
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
                break;
            return 0;
        }
        break;
    }
    markLost("COMDevice::Read");
    return -1;
}

// Reads up to count bytes within kReadTotalMs and answers what it got, which may be 0. If the port
// fails after some bytes, those are still returned; m_lost stays set, so the next call reports the
// failure with -1.
int COMDevice::readTimed(uint8_t* dst, int count) {
    int got = 0;
    const int32_t start = deviceClock().nowMs();
    while (got < count) {
        int n = readWaiting(dst + got, count - got);
        if (n < 0)
            return got > 0 ? got : -1;
        got += n;
        if (got >= count)
            break;
        int left = kReadTotalMs - kp::device::elapsedBetween(start, deviceClock().nowMs());
        if (left <= 0)
            break;
        // Before the first byte the whole remaining time may pass. After it the pause is limited
        // to kReadIntervalMs, so a short burst is returned soon after its last byte.
        int wait = got > 0 ? std::min(kReadIntervalMs, left) : left;
        int r = deviceClock().waitReadable(m_fd, wait);
        if (r < 0)
            break;
        if (r == 0 && got > 0)
            break; // the interval between two bytes ran out
    }
    return got;
}

// Answers the free space behind the unread bytes, which can still be less than wanted. With start
// 900 and end 1000, the 100 unread bytes move to 0..99 and m_baseOffset grows by 900, so each byte
// keeps its stream offset and the arrival records stay valid.
int COMDevice::roomAtEnd(int want) {
    if (kBufferSize - m_nEndPos < want && m_nStartPos > 0) {
        std::memmove(m_buffer, m_buffer + m_nStartPos, size_t(m_nEndPos - m_nStartPos));
        m_nEndPos -= m_nStartPos;
        m_baseOffset += m_nStartPos;
        m_nStartPos = 0;
    }
    return kBufferSize - m_nEndPos;
}

// Moves bytes within m_buffer, so positions worked out earlier no longer hold; the callers run it
// after they have copied their data out. A start of exactly 800 moves nothing.
void COMDevice::compactIfPast800() {
    if (m_nStartPos > 800) {
        std::memmove(m_buffer, m_buffer + m_nStartPos, size_t(m_nEndPos - m_nStartPos));
        m_nEndPos -= m_nStartPos;
        m_baseOffset += m_nStartPos;
        m_nStartPos = 0;
    }
}

// Must run before m_nEndPos is advanced, because it adds n itself. With base 900, end position 100
// and n 20 the record ends at 1020, one past the last byte of the read.
void COMDevice::noteArrival(int n, int32_t readAt, bool filledRoom) {
    if (m_arrivalCount == kArrivalSlots) { // the oldest read is forgotten: its bytes' time is unknown
        std::memmove(m_arrivals, m_arrivals + 1, sizeof m_arrivals[0] * (kArrivalSlots - 1));
        --m_arrivalCount;
    }
    m_arrivals[m_arrivalCount++] = Arrival{m_baseOffset + m_nEndPos + n, m_lookKnown ? m_lookedAt : kUnknownTime, readAt};
    // Bytes left at the port by a read that filled the buffer were there already.
    m_lookKnown = !filledRoom;
    // This read serves as the "look before" of the next one, so neighbouring records share a time
    // limit.
    m_lookedAt = readAt;
}

// first and last are the stream offsets of a frame's outer bytes. With reads ending at 10 and 20,
// a frame at 8..12 starts in the first read and finishes in the second: earliest comes from the
// first, latest from the second. The first record is then dropped, while the second stays because
// bytes 13..19 may belong to the next frame.
void COMDevice::frameArrival(int64_t first, int64_t last, int32_t* earliest, int32_t* latest) {
    // The read holding a byte is the first whose end lies past it: the
    // frame began after the look before the read of its first byte and was
    // whole by the read of its last byte.
    *earliest = kUnknownTime;
    *latest = deviceClock().nowMs();
    int i = 0;
    while (i < m_arrivalCount && m_arrivals[i].end <= first)
        ++i;
    if (i < m_arrivalCount)
        *earliest = m_arrivals[i].lookedBefore;
    int j = i;
    while (j < m_arrivalCount && m_arrivals[j].end <= last)
        ++j;
    if (j < m_arrivalCount)
        *latest = m_arrivals[j].readAt;
    if (j > 0) { // reads whose bytes were all taken
        std::memmove(m_arrivals, m_arrivals + j, sizeof m_arrivals[0] * size_t(m_arrivalCount - j));
        m_arrivalCount -= j;
    }
}

// Copies without a check of its own; the callers make sure beforehand that n bytes are unread.
void COMDevice::deliver(uint8_t* buffer, int n) {
    std::memcpy(buffer, m_buffer + m_nStartPos, size_t(n));
    m_nStartPos += n;
}

bool COMDevice::writeByte(uint8_t b) {
    // The second try is for a queue that was full and then made room. An interrupted write does
    // not use up a try.
    for (int tries = 0; tries < 2; ++tries) {
        ssize_t r = ::write(m_fd, &b, 1);
        if (r == 1)
            return true;
        if (r < 0 && errno == EINTR) {
            --tries;
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The output queue is full: wait a bounded time for room.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 500) > 0 && (p.revents & POLLOUT))
                continue;
            return false;
        }
        markLost("COMDevice::Write");
        return false;
    }
    // Reached when the queue was full on both tries although poll reported room each time. The
    // port is not marked as lost for this.
    return false;
}

// Answers 1 for success, not a byte count. On 0 after a failed write, the bytes before the failing
// one have already gone out.
int COMDevice::WriteCom(const uint8_t* data, int count) {
    if (!data || count <= 0 || m_fd < 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        if (!writeByte(data[i]))
            return 0;
        // Spaces the bytes out for the receiver: a 15-byte command includes 15 ms of pauses,
        // whereas WriteHLCom sends its bytes back to back.
        deviceClock().sleepMs(1);
    }
    return 1;
}

int COMDevice::WriteHLCom(const uint8_t* data, int count) {
    if (!data || count <= 0 || m_fd < 0)
        return 0;
    for (int i = 0; i < count; ++i)
        if (!writeByte(data[i]))
            return 0;
    return 1;
}

// Makes one attempt without waiting. -1 can mean a bad argument, a lost port or simply too few
// bytes so far; in the last case the bytes stay buffered and the next call adds to them.
int COMDevice::ReadCom(uint8_t* buffer, int length) {
    if (!buffer || length <= 0 || length > kBufferSize)
        return -1;
    if (m_nEndPos - m_nStartPos < length) {
        int room = roomAtEnd(length);
        int n = readWaiting(m_buffer + m_nEndPos, std::min(length, room));
        if (n > 0) {
            if (deviceLogEnabled(6)) {
                KP_DEVLOG_AS("COMDevice::ReadCom", 6, "In ReadCom, bytes from COM(%d)(%s)", n,
                             FormatHexBytes(m_buffer + m_nEndPos, std::min(n, 30)).c_str());
                KP_DEVLOG_AS("COMDevice::ReadCom", 6, "  m_nEndPos=%d, m_nStartPos=%d, need:%d(First five:%s)",
                             m_nEndPos + n, m_nStartPos, length,
                             FormatHexBytes(m_buffer + m_nStartPos,
                                            std::min(5, m_nEndPos + n - m_nStartPos)).c_str());
            }
            m_nEndPos += n;
            const uint8_t* p = m_buffer + m_nStartPos;
            // A request for 15 bytes drops a heartbeat from the front. If exactly 15 bytes were
            // unread, 9 remain, which is why the count is tested again below and the call then
            // answers -1.
            if (length == 15 && m_nEndPos - m_nStartPos >= 6 && p[0] == 0x7E && p[1] == 0x04 &&
                p[4] == 0x52 && p[5] == 0xCE)
                m_nStartPos += 6;
        }
    }
    if (m_nEndPos - m_nStartPos < length)
        return -1;
    deliver(buffer, length);
    KP_DEVLOG_AS("COMDevice::ReadCom", 6, "In ReadCom, return bytes=%d(%02X), m_nStartPos = %d, m_nEndPos = %d",
                 length, buffer[0], m_nStartPos, m_nEndPos);
    compactIfPast800();
    return length;
}

// The timeout is in milliseconds here, but in seconds in GetData. It is tested between reads, so a
// call can run over it by the length of one readTimed. Bytes that are already buffered are
// delivered even with a timeout of 0.
int COMDevice::GetIRData(uint8_t* buffer, int length, int timeout) {
    if (!buffer || length <= 0 || length > kBufferSize)
        return -1;
    const int32_t start = deviceClock().nowMs();
    while (m_nEndPos - m_nStartPos < length) {
        if (kp::device::elapsedBetween(start, deviceClock().nowMs()) >= timeout)
            return -1;
        int room = roomAtEnd(length);
        int n = readTimed(m_buffer + m_nEndPos, std::min(length, room));
        if (n < 0)
            return -1;
        if (n > 0) {
            if (deviceLogEnabled(6)) {
                KP_DEVLOG_AS("COMDevice::GetIRData", 6, "In GetIRData, (%d)bytes from IRCOM is (%s)", n,
                             FormatHexBytes(m_buffer + m_nEndPos, std::min(n, 20)).c_str());
                KP_DEVLOG_AS("COMDevice::GetIRData", 6, "  m_nEndPos=%d, m_nStartPos=%d, need:%d",
                             m_nEndPos + n, m_nStartPos, length);
            }
            m_nEndPos += n;
        }
    }
    deliver(buffer, length);
    compactIfPast800();
    return length;
}

int COMDevice::GetData(uint8_t* buffer, int length, int timeout) {
    if (timeout <= 0 || !buffer || length <= 0 || length > kBufferSize)
        return -1;
    // The caller gives seconds: 2 becomes 2000 ms.
    const int timeoutMs = timeout * 1000;
    const int32_t start = deviceClock().nowMs();
    for (;;) {
        if (m_nEndPos - m_nStartPos < length) {
            int room = roomAtEnd(length);
            int n = readWaiting(m_buffer + m_nEndPos, std::min(length, room));
            if (n > 0) {
                if (deviceLogEnabled(6)) {
                    KP_DEVLOG_AS("COMDevice::GetData", 6, "[COMDevice::GetData]In GetData, bytes from COM(%d)(%s)",
                                 n, FormatHexBytes(m_buffer + m_nEndPos, std::min(n, 20)).c_str());
                    KP_DEVLOG_AS("COMDevice::GetData", 6, "[COMDevice::GetData] m_nEndPos=%d, m_nStartPos=%d, need:%d",
                                 m_nEndPos + n, m_nStartPos, length);
                }
                m_nEndPos += n;
                // Drops bytes ahead of the next 0x7E, so that the heartbeat test below starts at a
                // possible frame head.
                while (m_nStartPos < m_nEndPos && m_buffer[m_nStartPos] != 0x7E)
                    ++m_nStartPos;
                // Several heartbeats in a row are all removed. One with fewer than six bytes so
                // far stays until the rest has been read.
                while (m_nEndPos - m_nStartPos >= 6 && isHeartbeatAt(m_buffer + m_nStartPos))
                    m_nStartPos += 6;
            }
        }
        if (m_nEndPos - m_nStartPos >= length) {
            deliver(buffer, length);
            compactIfPast800();
            return length;
        }
        // Tested after the buffer, so a request that the bytes already read can fill is still met
        // when the port has hung up.
        if (m_lost.load())
            return -1;
        deviceClock().sleepMs(10);
        if (kp::device::elapsedBetween(start, deviceClock().nowMs()) >= timeoutMs)
            return -1;
    }
}

// Reads nothing; it waits and keeps the look time and m_drained up to date for the arrival records
// and MayHavePack. A timeout of 0 or less answers 0 without looking at the port, and so leaves
// both alone.
int COMDevice::WaitReadable(int timeoutMs) {
    if (m_fd < 0 || m_lost.load())
        return -1;
    if (timeoutMs <= 0)
        return 0;
    const int32_t start = deviceClock().nowMs();
    const int r = deviceClock().waitReadable(m_fd, timeoutMs);
    if (r == 0) {
        // Nothing came for the whole wait: a look at the port that bytes
        // read later must have come after.
        m_lookedAt = start + timeoutMs;
        m_lookKnown = true;
    } else {
        // Bytes may be waiting at the port now, so MayHavePack has to answer true until
        // takeWaiting has emptied it again.
        m_drained = false;
    }
    return r;
}

// Takes nothing out of the buffer. The result is the number of unread bytes, which is below count
// after a time-out or a failure and can be above it when more was buffered already, so the caller
// has to compare.
int COMDevice::WaitForBytes(int count, int timeoutMs) {
    // A larger count could never fit in the buffer and would just use up the whole time-out.
    count = std::min(count, kBufferSize);
    const int32_t start = deviceClock().nowMs();
    while (m_nEndPos - m_nStartPos < count) {
        const int want = count - (m_nEndPos - m_nStartPos);
        int room = roomAtEnd(want);
        int n = readWaiting(m_buffer + m_nEndPos, std::min(want, room));
        if (n < 0)
            break;
        m_nEndPos += n;
        if (m_nEndPos - m_nStartPos >= count)
            break;
        int left = timeoutMs - kp::device::elapsedBetween(start, deviceClock().nowMs());
        if (left <= 0 || deviceClock().waitReadable(m_fd, left) < 0)
            break;
    }
    return m_nEndPos - m_nStartPos;
}

int COMDevice::takeWaiting() {
    // Everything that waits at the port and fits, each time: a reader that
    // fell behind catches up by reading, never by dropping frames, and every
    // byte's arrival is known to lie between two looks at the port.
    const int room = roomAtEnd(1500);
    if (room <= 0)
        return 0;
    // Taken before the read. If the read finds nothing, this becomes the look time, and a byte
    // that slips in just afterwards still counts as later than the look.
    const int32_t now = deviceClock().nowMs();
    const int n = readWaiting(m_buffer + m_nEndPos, room);
    // A read that used all the room may have left bytes at the port, so only a shorter one proves
    // it empty. A failed read clears the flag too.
    m_drained = n >= 0 && n < room;
    if (n > 0) {
        if (deviceLogEnabled(6))
            KP_DEVLOG_AS("COMDevice::GetOnePack1", 6, "In ReadCom, bytes from COM(%d)(%s)", n,
                         FormatHexBytes(m_buffer + m_nEndPos, std::min(n, 30)).c_str());
        noteArrival(n, now, n == room);
        m_nEndPos += n;
    } else if (n == 0) {
        m_lookedAt = now;
        m_lookKnown = true;
    }
    return n;
}

// Collects bytes for ms milliseconds without cutting frames, and answers the unread count. The
// wait is split into looks to narrow the arrival times: with ms 20 and lookEveryMs 5, a byte that
// comes at 12 ms has its earliest time at 10. The port is read before the time is tested, so even
// ms 0 reads once.
int COMDevice::BufferFor(int ms, int lookEveryMs) {
    const int32_t start = deviceClock().nowMs();
    for (;;) {
        const int n = takeWaiting();
        if (n < 0)
            break;
        const int left = ms - kp::device::elapsedBetween(start, deviceClock().nowMs());
        if (left <= 0)
            break;
        if (roomAtEnd(1500) <= 0) {
            // The buffer is full: the rest waits at the port, its arrival unknown.
            deviceClock().sleepMs(left);
            break;
        }
        // Each wait that runs out is a look at the port that later bytes came after.
        if (WaitReadable(std::min(left, std::max(lookEveryMs, 1))) < 0)
            break;
    }
    return m_nEndPos - m_nStartPos;
}

// The buffer needs room for 19 bytes, the longest frame CutFrame hands out. remaining is written
// only when a frame is found. The result of takeWaiting is not used, so whole frames already
// buffered still come out after a hang-up.
int COMDevice::GetOnePack1(uint8_t* buffer, int* remaining) {
    if (!buffer)
        return -1;
    takeWaiting();
    const int len = CutFrame(m_buffer, &m_nStartPos, m_nEndPos, buffer);
    if (len > 0) {
        // CutFrame has moved m_nStartPos past the frame, so the frame lies just before it: with
        // base 900, start 60 and length 8 it covers offsets 952 to 959.
        frameArrival(m_baseOffset + m_nStartPos - len, m_baseOffset + m_nStartPos - 1, &m_frameEarliest,
                     &m_frameLatest);
        if (remaining)
            *remaining = m_nEndPos - m_nStartPos;
    }
    return len;
}

// Answers false only when the last read emptied the port and the buffer holds no whole frame. It
// cuts on a copy of the start position, so the frame is still there for GetOnePack1.
bool COMDevice::MayHavePack() const {
    if (!m_drained)
        return true;
    int start = m_nStartPos;
    uint8_t frame[kMaxFrame + 1];
    return CutFrame(m_buffer, &start, m_nEndPos, frame) > 0;
}

// A frame is 0x7E, a length n, n - 1 bytes and a closing 0xCE, n + 2 bytes in all: 7E 04 01 02 52
// CE has n = 4 and its 0xCE at index 5. Without a frame the answer is -1, but *start still moves
// past the bytes found useless.
int COMDevice::CutFrame(const uint8_t* data, int* start, int end, uint8_t* out) {
    int pos = *start;
    for (;;) {
        while (pos < end && data[pos] != 0x7E)
            ++pos;
        const int unread = end - pos;
        if (unread < 2)
            break; // the 0x7E (if any) stays for the next call
        const int n = data[pos + 1];
        // A larger length cannot belong to a frame, so this 0x7E is passed over at once instead of
        // waiting for bytes that may never come. A length of 0 is passed over as well, since its
        // own byte would have to be the 0xCE.
        if (n < 18) {
            // The frame may still be growing: pos stays on the 0x7E, and the next call tests it
            // again with more bytes.
            if (unread < n + 2)
                break;
            if (data[pos + n + 1] == 0xCE) {
                std::memcpy(out, data + pos, size_t(n + 2));
                *start = pos + n + 2;
                return n + 2;
            }
        }
        ++pos; // not a frame start: drop the 0x7E and search again
    }
    *start = pos;
    return -1;
}

// speedFlag is left untouched when there is no frame, so the caller must test the result before
// reading it.
int COMDevice::GetOnePack(uint8_t* buffer, int* speedFlag) {
    int remaining = 0;
    const int len = GetOnePack1(buffer, &remaining);
    if (len < 0)
        return -1;
    // More than 50 bytes behind the frame: the reader is behind. It still
    // hands on every whole frame in order (the next calls take the ones
    // waiting without a pause); the speed flag only says that it is behind.
    const int flag = remaining > 50 ? 3 : 0;
    if (speedFlag)
        *speedFlag = flag;
    compactIfPast800();
    KP_DEVLOG_AS("COMDevice::GetOnePack", 6,
                 "In GetOnePack, return bytes=%d, m_nStartPos = %d, m_nEndPos = %d, speedFlag=%d", len,
                 m_nStartPos, m_nEndPos, flag);
    return len;
}

int COMDevice::HLUnread() const {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_hlUnread;
}

// Runs on the reader thread until CloseCom clears the flag or the port is lost. The port is read
// into scratch without the lock, so ReadHLCom is held up only while the bytes are copied into the
// ring.
void COMDevice::hlReaderLoop() {
    uint8_t scratch[300];
    while (m_hlRun.load()) {
        if (m_fd < 0) {
            KP_DEVLOG_AS("COMDevice::ReadHLThread", 7, "read handle is null, so quit");
            return;
        }
        // The log line below prints six bytes even when fewer were read; clearing keeps old ones
        // out of it.
        std::memset(scratch, 0, sizeof scratch);
        int n = readWaiting(scratch, 120);
        if (n < 0) {
            m_ringData.notify_all(); // the owner sees PortLost() at once
            return;                 // the port hung up
        }
        if (n == 0) {
            // Nothing waiting: sleep on the port until bytes come (or the
            // read interval passes, to look at the run flag again) rather
            // than waking every millisecond.
            if (deviceClock().waitReadable(m_fd, kReadIntervalMs) < 0)
                deviceClock().sleepMs(1);
            continue;
        }
        if (n > 0) {
            KP_DEVLOG_AS("COMDevice::ReadHLThread", 7, "get[%d], (%02x %02x %02x %02x %02x %02x)", n, scratch[0],
                         scratch[1], scratch[2], scratch[3], scratch[4], scratch[5]);
            {
                std::lock_guard<std::mutex> lock(m_ringMutex);
                // Equal start and end positions can mean an empty or a full ring; m_hlUnread is
                // what tells them apart, so it must change together with them under the lock.
                for (int i = 0; i < n; ++i) {
                    m_buffer[m_nEndPos] = scratch[i];
                    m_nEndPos = (m_nEndPos + 1) % kBufferSize;
                    // A burst longer than the ring overwrites the oldest bytes;
                    // the read position moves with it so the count stays true.
                    if (m_hlUnread == kBufferSize)
                        m_nStartPos = (m_nStartPos + 1) % kBufferSize;
                    else
                        ++m_hlUnread;
                }
            }
            // Told once the bytes are in and the lock is let go: the woken
            // reader finds them at once instead of waiting for the lock.
            m_ringData.notify_all();
        }
    }
}

// Answers one whole record, or -1 after about 20 ms. A record that starts with 57 has 5 bytes, one
// with F1 or F2 has 6, and any other first byte is dropped, one per pass, until a header is in
// front.
int COMDevice::ReadHLCom(uint8_t* buffer, int length) {
    if (!buffer || length <= 0)
        return -1;
    if (m_fd < 0) {
        KP_DEVLOG_AS("COMDevice::ReadHLCom", 3, "read handle[%d] is invalid", m_fd);
        return -1;
    }
    // Reads relative to the first unread byte and wraps at the end of the ring. The mutex must be
    // held, as the reader thread may move the start position.
    auto at = [this](int offset) { return m_buffer[(m_nStartPos + offset) % kBufferSize]; };
    if (deviceLogEnabled(7)) {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        KP_DEVLOG_AS("COMDevice::ReadHLCom", 7, "startpos [%d], endpost[%d], num[%d](%02x %02x %02x %02x %02x %02x)",
                     m_nStartPos, m_nEndPos, m_hlUnread, at(0), at(1), at(2), at(3), at(4), at(5));
    }
    const int32_t start = deviceClock().nowMs();
    while (kp::device::elapsedBetween(start, deviceClock().nowMs()) < 20) {
        {
            std::unique_lock<std::mutex> lock(m_ringMutex);
            // Five bytes are the shortest record. With five bytes of a six-byte one, nothing is
            // taken and the code goes on to the wait below.
            if (m_hlUnread >= 5) {
                const uint8_t h = at(0);
                int plen = h == 0x57 ? 5 : (h == 0xF1 || h == 0xF2) ? 6 : 0;
                bool skip = plen == 0;
                if (!skip && m_hlUnread < plen) {
                    KP_DEVLOG_AS("COMDevice::ReadHLCom", 7, "nReadLen[%d],reallen[%d]", m_hlUnread, plen);
                } else {
                    // Example: in F1 81 10 57 61 26 the heartbeat begins at the fourth byte, so F1
                    // is dropped. The next passes drop 81 and 10, and the 57 then starts a record
                    // of its own.
                    if (!skip && plen == 6) {
                        const uint8_t b1 = at(1);
                        if (b1 == 0x81 || b1 == 0x83 || b1 == 0x85) {
                            // A heartbeat or another header inside the record
                            // means this header byte was not a record start.
                            if ((at(2) == 0x57 && at(3) == 0x61 && at(4) == 0x26 && at(5) == 0x6C) ||
                                (at(3) == 0x57 && at(4) == 0x61 && at(5) == 0x26) ||
                                (at(4) == 0x57 && at(5) == 0x61) ||
                                at(5) == 0x57 || at(5) == 0xF1 || at(5) == 0xF2)
                                skip = true;
                        }
                    }
                    if (skip) {
                        m_nStartPos = (m_nStartPos + 1) % kBufferSize;
                        --m_hlUnread;
                        if (m_nStartPos == m_nEndPos)
                            m_hlUnread = 0;
                        // Leaves the scope and so releases the lock, which lets the reader thread
                        // add bytes between two dropped ones; the 20 ms limit is tested again as
                        // well.
                        continue;
                    }
                    // The record stays in the ring, so a call with a larger buffer can still fetch
                    // it.
                    if (plen > length)
                        return -1;
                    for (int i = 0; i < plen; ++i)
                        buffer[i] = at(i);
                    m_nStartPos = (m_nStartPos + plen) % kBufferSize;
                    m_hlUnread -= plen;
                    return plen;
                }
            }
            // Tested after the ring, so records received before the hang-up are handed out first.
            if (m_lost.load())
                return -1;
            // Sleep until the port reader brings bytes (it wakes this wait)
            // or the 20 ms are over, rather than spinning.
            const int left = 20 - kp::device::elapsedBetween(start, deviceClock().nowMs());
            if (left > 0)
                deviceClock().waitOn(m_ringData, lock, left);
        }
    }
    return -1;
}

// A negative start counts as "no time taken" and answers 0.
int32_t GetElapsedTime(int32_t start) {
    if (start < 0)
        return 0;
    return kp::device::elapsedBetween(start, deviceClock().nowMs());
}

// Writes at most 65 bytes, each as two digits and a space: 7E 04 becomes "7E 04 " with the space
// at the end. Null or an empty range gives an empty text.
std::string FormatHexBytes(const uint8_t* bytes, int count) {
    std::string text;
    if (!bytes || count <= 0)
        return text;
    static const char digits[] = "0123456789ABCDEF";
    const int n = std::min(count, 65);
    text.reserve(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
        text.push_back(' ');
    }
    return text;
}

// Flag 0 clears the hotkey fields and 3 replaces them with the configured ones. With other flag
// values the structure keeps what the caller put in.
void ApplyHotkeySetting(HOTKEYINFO* hotkey) {
    if (!hotkey)
        return;
    const kp::device::DeviceConfig& c = kp::device::deviceConfig();
    if (c.hotkeyFlag == 0) {
        hotkey->expressKey = 0;
        hotkey->nHasLeftKey = hotkey->nHasRightKey = hotkey->nHasLevelKey = 0;
        hotkey->nHeight = hotkey->nWidth = hotkey->nInterval = 0;
    } else if (c.hotkeyFlag == 3) {
        hotkey->expressKey = c.hotkeyExpressKey;
        hotkey->nHasLeftKey = c.hotkeyLeftKey;
        hotkey->nHasRightKey = c.hotkeyRightKey;
        hotkey->nHasLevelKey = c.hotkeyLevelKey;
        hotkey->nHeight = c.hotkeyHeight;
        hotkey->nWidth = c.hotkeyWidth;
        hotkey->nInterval = c.hotkeyInterval;
    }
}

// Answers 0 on success; on -1 the two outputs are left unwritten.
int COM_IRGetRealScreenXY(int comNo, int* width, int* height) {
    if (!width || !height) {
        KP_DEVLOG(3, "get invalid input parameter.");
        return -1;
    }
    kp::device::IBoardHost& host = kp::device::boardHost();
    const int seq = host.GetSeq(comNo);
    if (seq < 0) {
        KP_DEVLOG(3, "GetSeq return (%d).", seq);
        return -1;
    }
    // E0 top-left, E2 top-right, E6 bottom-left of the 3 x 3 screen points.
    int32_t e[18] = {};
    // Point k of the grid lies at e[2k] (x) and e[2k + 1] (y), so the width compares e[0] with
    // e[4] and the height e[1] with e[13]. The absolute values allow for axes that run the other
    // way.
    if (host.SlotScreenPoints(seq, e) != 0) {
        KP_DEVLOG(3, "slot (%d) has no calibrated screen points.", seq);
        return -1;
    }
    *width = std::abs(e[0] - e[4]);
    *height = std::abs(e[1] - e[13]);
    return 0;
}

float GetFloatValue(const float* value) { return value ? *value : 0.0f; }

// Cuts toward zero instead of rounding: value 1.5, range 4 and scale 100 give 37.5 and so 37. A
// range of 0 answers 0, avoiding a division by zero.
int ScaleValue(float value, float range, int scale) {
    if (range == 0.0f)
        return 0;
    return int(double(scale) * double(value) / double(range));
}

// The first four factors give x and the last four y, each as a*x + b*y + c*x*y + d, cut toward
// zero. With factors 2, 0, 0, 5 an x of 10 becomes 25. The products are formed in floating point,
// so x*y cannot overflow an int.
void MapEMToIR(int x, int y, int out[2]) {
    if (!out)
        return;
    const float* p = kp::device::deviceConfig().posRate;
    const long double fx = float(x), fy = float(y);
    out[0] = int(p[0] * fx + p[1] * fy + p[2] * fx * fy + p[3]);
    out[1] = int(p[4] * fx + p[5] * fy + p[6] * fx * fy + p[7]);
}
