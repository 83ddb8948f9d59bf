// A small SMTP server on 127.0.0.1 for the tests of the diagnosis mail: one
// connection on a port of its own, STARTTLS or TLS from the start with a
// self-signed certificate made by openssl, AUTH PLAIN, and a step at which
// it refuses or drops the connection. It records what it was told.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace smtptest {

struct Behaviour {
    bool offerStartTls = true;
    bool implicitTls = false;   // TLS from the first byte (SMTPS)
    std::string password = "";  // the password AUTH PLAIN accepts; empty: any login is refused
    std::string refuseAt;       // "EHLO", "MAIL", "RCPT", "DATA" or "BODY": answered with a 5xx code
    std::string dropAt;         // "GREETING", "EHLO", "MAIL", "RCPT", "DATA" or "BODY": closed without an answer
};

struct Record {
    std::vector<std::string> commands; // command words in order (AUTH lines without their data)
    std::string login;                  // user and password of AUTH PLAIN, "user:password"
    bool loginOverTls = false;
    bool tls = false;                   // a TLS session was set up
    std::string mailFrom, rcptTo;
    std::string message;                // what came after DATA, CRLF lines, without the final dot
    bool quit = false;
};

// A key and a self-signed certificate for 127.0.0.1 in folder (cert.pem,
// key.pem); false when openssl cannot make them.
bool MakeCertificate(const std::string& folder);

class Server {
public:
    // Listens on 127.0.0.1 (a free port) and serves one connection; the
    // thread ends by itself after timeoutMs without a connection or traffic.
    Server(const Behaviour& behaviour, const std::string& certFolder, int timeoutMs = 20000);
    ~Server();
    int port() const { return m_port; }
    // Waits until the connection has ended (bounded) and gives what was recorded.
    Record finish();

private:
    void serve();
    Behaviour m_behaviour;
    std::string m_cert, m_key;
    int m_timeoutMs;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    Record m_record;
};

// Decodes base64 (line breaks ignored).
std::string FromBase64(const std::string& text);

} // namespace smtptest
