// A peer's transport over a loopback socket, for the channel's tests and
// benchmarks: each record the publisher hands the sink goes over a TCP
// connection on 127.0.0.1 as its length and bytes, and a reader thread on
// the other end (a pupil's machine) notes when each record arrived. A peer
// may be made without a reader: it stops reading, and its writer stalls once
// the sockets' small buffers are full; or its reader may be held for a while
// and let go. The sink takes records without waiting too (the publisher's
// tick hands them so), keeping the rest of one it began when the socket is
// full.
#pragma once

#include "canvas/commands/KpNetworkChannel.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpDispatch.h"
#include "tests/support/KpEventSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace kptest {

using PeerClock = std::chrono::steady_clock;

// A connected pair of loopback sockets with small buffers, so that a reader
// that stops reading stalls its writer after a few hundred kilobytes.
inline bool socketPair(int* writer, int* reader) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 1) == 0 &&
              ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    *writer = ok ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    const int small = 64 * 1024;
    if (*writer >= 0) ::setsockopt(*writer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ok = ok && *writer >= 0 && ::connect(*writer, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    *reader = ok ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    if (*reader >= 0) ::setsockopt(*reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    return ok && *reader >= 0;
}

// A peer's transport: each record goes over its socket as a length and the
// record's bytes; its reader on the other end notes when each one arrived.
// Records handed over together leave in one gathered write.
class SocketPeerSink : public EventSink<SocketPeerSink, _IPresentationNetworkEvents, IKpGatheredRecordsNow,
                                        kp::Via<IKpGatheredRecords, IKpGatheredRecordsNow>> {
public:
    ~SocketPeerSink() override { close(); }

    bool open(bool reading) {
        if (!socketPair(&m_writer, &m_reader)) return false;
        if (reading) m_thread = std::thread([this] { readLoop(); });
        return true;
    }
    // The reader stops reading until let go (the socket fills meanwhile).
    void holdReading(bool held) {
        {
            std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_heldChanged.notify_all();
    }
    // The pupil's end goes away: a writer stuck in the socket returns.
    void hangUp() {
        if (m_reader < 0) return;
        ::shutdown(m_reader, SHUT_RDWR);
        // Without a reader the end is closed at once: its unread bytes make
        // the connection reset, so a writer blocked on it returns now.
        if (!m_thread.joinable()) ::close(std::exchange(m_reader, -1));
    }
    void close() {
        m_stop = true;
        holdReading(false);
        hangUp();
        if (m_thread.joinable()) m_thread.join();
        if (m_reader >= 0) ::close(std::exchange(m_reader, -1));
        if (m_writer >= 0) ::close(std::exchange(m_writer, -1));
    }

    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override {
        if (id == kp::presentation_network_events::SendFileData) {
            // Where in the stream of records the file was announced: after
            // how many records, -1 while one was half written.
            std::lock_guard lock(m_mutex);
            m_announcements.push_back(m_kept.empty() ? m_recordsTaken.load() : -1);
            return S_OK;
        }
        if (id != kp::presentation_network_events::SendCMDData) return S_OK;
        if (!params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        const KpRecordSpan record{reinterpret_cast<const char*>(uintptr_t(params->rgvarg[1].ui8())),
                                  params->rgvarg[0].ui4()};
        return SendRecords(&record, 1);
    }
    HRESULT SendRecords(const KpRecordSpan* records, int32_t count) override {
        if (!records || count < 1) return E_INVALIDARG;
        ++calls;
        if (writeKept(true) < 0) return E_FAIL;
        gather(records, count);
        if (!writeAll(m_parts.data(), m_parts.size())) return E_FAIL;
        m_recordsTaken += count;
        return S_OK;
    }
    HRESULT SendRecordsNow(const KpRecordSpan* records, int32_t count, int32_t* taken) override {
        if (!records || count < 1 || !taken) return E_INVALIDARG;
        ++calls;
        *taken = 0;
        const int kept = writeKept(false);
        if (kept < 0) return E_FAIL;
        if (kept == 0) {
            ++wouldWait;
            return S_FALSE;
        }
        gather(records, count);
        size_t written = 0;
        iovec* part = m_parts.data();
        iovec* const end = part + m_parts.size();
        while (part < end) {
            msghdr m{};
            m.msg_iov = part;
            m.msg_iovlen = std::min<size_t>(size_t(end - part), IOV_MAX);
            const ssize_t w = ::sendmsg(m_writer, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (w <= 0) return E_FAIL;
            written += size_t(w);
            size_t left = size_t(w);
            while (part < end && left >= part->iov_len) left -= (part++)->iov_len;
            if (left > 0) break; // stopped within a part: the socket is full
        }
        // Records written whole, and the one begun: its rest is kept.
        int32_t whole = 0;
        size_t at = 0;
        while (whole < count && at + 4 + records[whole].size <= written) at += 4 + records[whole++].size;
        *taken = whole;
        m_recordsTaken += whole;
        if (whole == count) return S_OK;
        if (written > at) {
            const size_t done = written - at;
            m_kept.clear();
            const char* length = reinterpret_cast<const char*>(&m_sizes[size_t(whole)]);
            if (done < 4) m_kept.assign(length + done, length + 4);
            const char* data = records[whole].data;
            m_kept.insert(m_kept.end(), data + (done < 4 ? 0 : done - 4), data + records[whole].size);
            ++*taken;
        }
        ++wouldWait;
        return S_FALSE;
    }
    HRESULT FinishRecords() override { return writeKept(true) < 0 ? E_FAIL : S_OK; }

    // After how many records each announced file came (-1: while one was half written).
    std::vector<int> announcements() {
        std::lock_guard lock(m_mutex);
        return m_announcements;
    }

    // Waits until `count` records arrived or the time is up; true when they did.
    bool waitForArrivals(size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, limit, [&] { return m_arrivals.size() >= count; });
    }
    // Arrival times of the records by their number (the record's attached bytes begin with it).
    std::vector<std::pair<int, PeerClock::time_point>> arrivals() {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    std::atomic<int> calls{0};     // the publisher's handings of records
    std::atomic<int> wouldWait{0}; // of which the socket would have made wait

private:
    // The parts of one gathered write: each record's length and its bytes.
    void gather(const KpRecordSpan* records, int32_t count) {
        m_sizes.resize(size_t(count));
        m_parts.clear();
        for (int32_t i = 0; i < count; ++i) {
            m_sizes[size_t(i)] = records[i].size;
            m_parts.push_back(iovec{&m_sizes[size_t(i)], 4});
            m_parts.push_back(iovec{const_cast<char*>(records[i].data), records[i].size});
        }
    }
    // Writes the kept rest of a record begun: 1 when nothing is kept any
    // more, 0 when the socket would make wait (without `wait`), -1 on failure.
    int writeKept(bool wait) {
        while (!m_kept.empty()) {
            const ssize_t w = ::send(m_writer, m_kept.data(), m_kept.size(), MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
            if (w < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
            if (w <= 0) return -1;
            m_kept.erase(m_kept.begin(), m_kept.begin() + w);
            if (m_kept.empty()) ++m_recordsTaken;
        }
        return 1;
    }

    // One gathered write for all the parts, continued where the socket took less.
    bool writeAll(iovec* parts, size_t count) {
        while (count > 0) {
            msghdr m{};
            m.msg_iov = parts;
            m.msg_iovlen = std::min<size_t>(count, IOV_MAX);
            ssize_t w = ::sendmsg(m_writer, &m, MSG_NOSIGNAL);
            if (w <= 0) return false;
            while (count > 0 && size_t(w) >= parts->iov_len) {
                w -= ssize_t(parts->iov_len);
                ++parts;
                --count;
            }
            if (count > 0) {
                parts->iov_base = static_cast<char*>(parts->iov_base) + w;
                parts->iov_len -= size_t(w);
            }
        }
        return true;
    }
    bool readAll(void* p, size_t n) {
        char* c = static_cast<char*>(p);
        while (n > 0 && !m_stop) {
            if (m_held) {
                std::unique_lock lock(m_mutex);
                m_heldChanged.wait(lock, [&] { return !m_held || m_stop; });
            }
            pollfd f{m_reader, POLLIN, 0};
            if (::poll(&f, 1, 50) <= 0) continue;
            const ssize_t r = ::recv(m_reader, c, n, 0);
            if (r <= 0) return false;
            c += r;
            n -= size_t(r);
        }
        return n == 0;
    }
    void readLoop() {
        std::vector<char> buf;
        uint32_t size = 0;
        while (!m_stop && readAll(&size, 4)) {
            buf.resize(size);
            if (!readAll(buf.data(), size)) break;
            int32_t xmlLength = 0, attachLength = 0;
            if (size >= 8) {
                std::memcpy(&xmlLength, buf.data(), 4);
                std::memcpy(&attachLength, buf.data() + 4, 4);
            }
            // A record whose lengths do not add up to its size is noted as -2.
            int32_t number = -2;
            if (size >= 8 && int64_t(size) == 8 + int64_t(xmlLength) + int64_t(attachLength)) {
                number = -1;
                if (attachLength >= 4) std::memcpy(&number, buf.data() + 8 + xmlLength, 4);
            }
            std::lock_guard lock(m_mutex);
            m_arrivals.emplace_back(number, PeerClock::now());
            m_arrived.notify_all();
        }
    }

    int m_writer = -1, m_reader = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::condition_variable m_heldChanged;
    std::condition_variable m_arrived;
    // The sending side's (one caller at a time).
    std::vector<uint32_t> m_sizes;
    std::vector<iovec> m_parts;
    std::vector<char> m_kept;             // the rest of a record begun
    std::atomic<int> m_recordsTaken{0};   // records written whole
    std::vector<int> m_announcements;     // guarded by m_mutex
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::pair<int, PeerClock::time_point>> m_arrivals;
};

// A stroke's record of about 16 kB: its text and its points as attached bytes,
// the first four of which carry its number.
inline QByteArray strokeRecord(int number) {
    QByteArray points(16 * 1024, char(number & 0x7F));
    std::memcpy(points.data(), &number, 4);
    const QString xml = QStringLiteral("<Command Name=\"Item_Create\" Stroke=\"%1\"/>").arg(number);
    return kp::network::BuildRecord(xml, points.constData(), int32_t(points.size()));
}

} // namespace kptest
