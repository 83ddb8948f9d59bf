// A loopback HTTP server for the updater's tests: answers every request with
// the raw bytes it is given (or stays silent) and records the request lines.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <sodium.h>

namespace kp::updater::test {

// Works entirely on the event loop of the thread that owns it: a test that blocks without
// processing events gets no answers. Each connection carries one request and is closed after the
// reply.
class RawHttpServer : public QObject {
public:
    RawHttpServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_pending[s] += s->readAll();
                    // A request head may arrive in pieces; bytes are gathered per socket until the
                    // blank line that ends it.
                    const qsizetype end = m_pending[s].indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = m_pending[s].left(end);
                    requestLines.append(head.left(head.indexOf("\r\n")));
                    // The request is already recorded, and the socket stays open, so the client
                    // runs into its own timeout.
                    if (silent) return;
                    s->write(response);
                    // Closes only after the written bytes have gone out.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free one, which port() then reports.
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    quint16 port() const { return m_server.serverPort(); }

    static QByteArray answer(int status, const QByteArray& body, const QByteArray& reason = "Status") {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    // Chunk sizes are hexadecimal. A body of 20 bytes with piece 7 goes out as chunks of 7, 7 and
    // 6, then the closing 0. piece must be positive, since the loop advances by it.
    static QByteArray chunked(const QByteArray& body, int piece = 7) {
        QByteArray out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (qsizetype i = 0; i < body.size(); i += piece) {
            const QByteArray part = body.mid(i, piece);
            out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        }
        return out + "0\r\n\r\n";
    }

    // Read when a request is answered, so a test can change it between two requests.
    QByteArray response;
    bool silent = false;
    QList<QByteArray> requestLines;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// An Ed25519 key pair of the test and the signed answers made with it.
struct SigningKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    SigningKey() {
        // sodium_init returns 1 when already initialised, so several keys can be made; only a
        // negative result is a failure.
        if (sodium_init() < 0) abort();
        crypto_sign_keypair(publicKey, secretKey);
    }
    QByteArray publicBytes() const { return QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey); }
    // "<signature>&&" + list + "$$" + notes, signed over list + "$$" + notes.
    QByteArray signedBody(const QByteArray& list, const QByteArray& notes) const {
        const QByteArray message = list + "$$" + notes;
        unsigned char sig[crypto_sign_BYTES];
        // The length pointer may be null because a detached signature has a fixed size.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                             quint64(message.size()), secretKey);
        return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64() + "&&" + message;
    }
};

} // namespace kp::updater::test
