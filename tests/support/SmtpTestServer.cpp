/*
 * Plays the server side of one scripted SMTP session on a background thread and records what the
 * client sent. The Server constructor opens the listening socket and starts serve(), which wraps
 * the accepted socket in a Conn and answers it line by line, with Behaviour choosing where it
 * refuses or hangs up. Conn hides whether bytes travel plain or through OpenSSL, so the dialogue
 * code stays the same after STARTTLS. The record is shared between threads under m_mutex; finish()
 * joins the thread before copying it, so a test gets the complete session.
 */
#include "support/SmtpTestServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace smtptest {

bool MakeCertificate(const std::string& folder) {
    // -nodes leaves the key without a passphrase, so the server thread can load it unattended. The
    // two file names must match those the Server constructor builds from its folder.
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                            folder + "/key.pem' -out '" + folder + "/cert.pem' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string FromBase64(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '+') d = 62;
        else if (c == '/') d = 63;
        else continue;
        // Each character adds 6 bits and a byte leaves as soon as 8 are there. For "TWFu", T=19
        // and W=22 give v=1238 with 12 bits; 1238 >> 4 is 77, 'M', and 4 bits wait for the next
        // character. Old high bits stay in v, and the 0xFF mask cuts them off. Padding '=' is
        // skipped like a line break, and fewer than 8 bits left at the end are dropped.
        v = v << 6 | unsigned(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(v >> bits & 0xFF);
        }
    }
    return out;
}

namespace {

// One connection, plain or TLS, read by lines with a time limit.
class Conn {
public:
    Conn(int fd, int timeoutMs) : m_fd(fd), m_timeoutMs(timeoutMs) {}
    // Conn owns the socket. The TLS shutdown still writes to it, so the descriptor is closed last.
    ~Conn() {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        if (m_ctx) SSL_CTX_free(m_ctx);
        close(m_fd);
    }
    bool startTls(const std::string& cert, const std::string& key) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_chain_file(m_ctx, cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return false;
        m_ssl = SSL_new(m_ctx);
        SSL_set_fd(m_ssl, m_fd);
        // SSL_accept would block on a client that stays silent, so the first handshake bytes are
        // awaited under the time limit.
        if (!waitReadable()) return false;
        return SSL_accept(m_ssl) == 1;
    }
    bool tls() const { return m_ssl != nullptr; }
    bool send(const std::string& s) {
        if (m_ssl) return SSL_write(m_ssl, s.data(), int(s.size())) == int(s.size());
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error return; a
        // SIGPIPE would end the whole test process.
        return ::send(m_fd, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    // A line without its CRLF; false at the end of the connection or the time limit.
    bool line(std::string* out) {
        // Buffered lines are served before the socket is read again, so commands that arrive in
        // one packet come out one per call.
        for (;;) {
            const size_t nl = m_buffer.find("\r\n");
            if (nl != std::string::npos) {
                *out = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 2);
                return true;
            }
            // poll sees only the socket, not bytes OpenSSL has already decrypted. After a
            // 10000-byte record is read into the 4096-byte buffer, 5904 bytes are pending, and
            // waiting for the socket then could run into the time limit.
            if (!(m_ssl && SSL_pending(m_ssl) > 0) && !waitReadable()) return false;
            char b[4096];
            const int n = m_ssl ? SSL_read(m_ssl, b, sizeof b) : int(::recv(m_fd, b, sizeof b, 0));
            if (n <= 0) return false;
            m_buffer.append(b, size_t(n));
        }
    }

private:
    bool waitReadable() {
        pollfd p{m_fd, POLLIN, 0};
        // The limit applies to each wait, not to the session. A hangup also counts as ready; the
        // read that follows then returns 0 or less and ends the line loop.
        return ::poll(&p, 1, m_timeoutMs) == 1;
    }
    int m_fd;
    int m_timeoutMs;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    std::string m_buffer;
};

std::string upperWord(const std::string& line) {
    std::string w;
    for (char c : line) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        w += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return w;
}

} // namespace

Server::Server(const Behaviour& behaviour, const std::string& certFolder, int timeoutMs)
    : m_behaviour(behaviour), m_cert(certFolder + "/cert.pem"), m_key(certFolder + "/key.pem"), m_timeoutMs(timeoutMs) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    // On failure no thread is started and port() stays 0.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0)
        return;
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Started last: the port is known and the socket is listening by now, so a client may connect
    // as soon as the constructor returns.
    m_thread = std::thread([this] { serve(); });
}

Server::~Server() {
    // The thread uses m_listen, so it is joined before the socket is closed; without a client this
    // can take the full time limit.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) close(m_listen);
}

Record Server::finish() {
    // A second call finds nothing to join and returns the same record.
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record;
}

void Server::serve() {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, m_timeoutMs) != 1) return;
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) return;
    Conn c(fd, m_timeoutMs);
    const Behaviour& b = m_behaviour;
    auto note = [&](auto&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        f(m_record);
    };
    if (b.implicitTls) {
        if (!c.startTls(m_cert, m_key)) return;
        note([](Record& r) { r.tls = true; });
    }
    // With implicit TLS the handshake has already been done here, so the client loses a TLS
    // session and not a bare connection.
    if (b.dropAt == "GREETING") return;
    c.send("220 127.0.0.1 ESMTP test server\r\n");
    std::string line;
    while (c.line(&line)) {
        const std::string word = upperWord(line);
        // Recorded before the drop and refusal checks, so the command at which the session was cut
        // or refused is in the list too.
        note([&](Record& r) {
            r.commands.push_back(word);
            if (word == "MAIL") r.mailFrom = line;
            if (word == "RCPT") r.rcptTo = line;
        });
        if (b.dropAt == word) return;
        if (b.refuseAt == word) {
            c.send("550 5.7.1 refused by the test server\r\n");
            // A refusal leaves the connection open; the client may go on or send QUIT.
            continue;
        }
        if (word == "EHLO") {
            std::string caps = "250-127.0.0.1\r\n";
            // STARTTLS is no longer offered once TLS is up. The hyphen in "250-" announces further
            // lines; the last one has a space.
            if (b.offerStartTls && !c.tls()) caps += "250-STARTTLS\r\n";
            caps += "250-AUTH PLAIN\r\n250 8BITMIME\r\n";
            c.send(caps);
        } else if (word == "HELO" || word == "NOOP" || word == "RSET") {
            c.send("250 ok\r\n");
        } else if (word == "STARTTLS" && b.offerStartTls && !c.tls()) {
            // The go-ahead must leave in plain text, since the handshake starts right after it.
            c.send("220 go ahead\r\n");
            if (!c.startTls(m_cert, m_key)) return;
            note([](Record& r) { r.tls = true; });
        } else if (word == "AUTH") {
            // "AUTH PLAIN " is 11 characters long. Without data after it, the empty 334 challenge
            // asks for the data on a line of its own.
            std::string data = line.size() > 11 ? line.substr(11) : std::string();
            if (data.empty()) {
                c.send("334 \r\n");
                if (!c.line(&data)) return;
            }
            const std::string plain = FromBase64(data); // authzid \0 user \0 password
            // For \0bob\0pw, first is 0 and second is 4, giving user "bob" and password "pw". With
            // fewer than two zero bytes both stay empty and the login is recorded as ":".
            const size_t first = plain.find('\0');
            const size_t second = first == std::string::npos ? first : plain.find('\0', first + 1);
            std::string user, pass;
            if (second != std::string::npos) {
                user = plain.substr(first + 1, second - first - 1);
                pass = plain.substr(second + 1);
            }
            const bool tls = c.tls();
            note([&](Record& r) {
                r.login = user + ":" + pass;
                r.loginOverTls = tls;
            });
            c.send(!b.password.empty() && pass == b.password ? "235 2.7.0 accepted\r\n"
                                                             : "535 5.7.8 credentials refused\r\n");
        } else if (word == "MAIL" || word == "RCPT") {
            c.send("250 ok\r\n");
        } else if (word == "DATA") {
            c.send("354 end with <CRLF>.<CRLF>\r\n");
            std::string message, l;
            for (;;) {
                if (!c.line(&l)) return;
                // The end mark is tested before the leading dot is removed, so a text line sent as
                // ".." becomes "." in the message and does not end it.
                if (l == ".") break;
                if (!l.empty() && l[0] == '.') l.erase(0, 1);
                message += l + "\r\n";
            }
            note([&](Record& r) {
                r.message = message;
                // "BODY" is no SMTP command; it marks in the list that the whole message arrived,
                // and is the step name for dropping or refusing after it.
                r.commands.push_back("BODY");
            });
            if (b.dropAt == "BODY") return;
            c.send(b.refuseAt == "BODY" ? "554 5.6.0 message refused\r\n" : "250 2.0.0 queued\r\n");
        } else if (word == "QUIT") {
            note([](Record& r) { r.quit = true; });
            c.send("221 bye\r\n");
            return;
        } else {
            c.send("502 not implemented\r\n");
        }
    }
}

} // namespace smtptest
