// A pseudo-terminal playing the handset receiver: the answer control opens
// the slave by its path, the test writes receiver lines on the master and
// reads the commands sent back.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kptest {

class VotingPty {
public:
    VotingPty() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return;
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        m_path = QString::fromLocal8Bit(name);
    }
    ~VotingPty() {
        hangUp();
        if (m_slave >= 0) ::close(m_slave);
    }
    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    void write(const QByteArray& bytes) {
        qsizetype off = 0;
        while (off < bytes.size() && m_master >= 0) {
            const ssize_t r = ::write(m_master, bytes.constData() + off, size_t(bytes.size() - off));
            if (r > 0) off += r;
            else if (errno != EINTR && errno != EAGAIN) return;
        }
    }
    // What came from the application until `until` is in it or the time ran out.
    QByteArray readUntil(const QByteArray& until, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_read.contains(until) && m_master >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, int(std::min<long>(left.count(), 50))) <= 0) continue;
            char buf[512];
            const ssize_t r = ::read(m_master, buf, sizeof buf);
            if (r > 0) m_read.append(buf, r);
        }
        return m_read;
    }
    // The receiver unplugged: the master goes, the slave reads an error.
    void hangUp() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }
    // The slave side is kept open by the test too; closing it lets the
    // application's side see the hang-up.
    void closeSlave() {
        if (m_slave >= 0) ::close(m_slave);
        m_slave = -1;
    }

private:
    int m_master = -1, m_slave = -1;
    QString m_path;
    QByteArray m_read;
};

} // namespace kptest
