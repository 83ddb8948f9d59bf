// The handset receiver of classroom voting, as the answer control sees it:
// lines of the receiver's protocol (docs/voting-receiver.md) turned into
// events, and commands sent back. `KpSerialVotingReceiver` speaks it over a
// serial device node (a USB receiver, or a simulator's pseudo-terminal).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;

namespace kp::voting {

// One receiver line, parsed.
struct ReceiverLine {
    enum Kind { Invalid, Hello, Layout, Key, Answer, Present };
    Kind kind = Invalid;
    int number = 0;   // layout, key code or handset number
    QString text;     // the answer, or the receiver's name
};

// Parses one line (without its end); Invalid for anything the protocol
// does not allow.
ReceiverLine parseReceiverLine(const QByteArray& line);

// Cuts a byte stream into lines: '\n' ends one, '\r' is dropped, a line
// longer than kMaxLine is dropped whole (up to its end).
class ReceiverLineSplitter {
public:
    static constexpr int kMaxLine = 128;
    // The complete lines in `bytes` (with what came before); `dropped`
    // counts the oversize lines thrown away.
    QList<QByteArray> feed(const QByteArray& bytes);
    int dropped() const { return m_dropped; }

private:
    QByteArray m_pending;
    bool m_skipping = false;
    int m_dropped = 0;
};

class KpVotingReceiver {
public:
    struct Events {
        std::function<void(const ReceiverLine&)> line; // every valid line
        std::function<void(const QString&)> lost;      // the receiver went away
    };
    virtual ~KpVotingReceiver() = default;
    void setEvents(Events events) { m_events = std::move(events); }

    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Sends one command line ("START 2000", "STOP", "ROLLCALL START", ...).
    virtual bool send(const QByteArray& line) = 0;
    virtual QString name() const = 0;

protected:
    // Splits and parses received bytes, logging what is dropped.
    void received(const QByteArray& bytes);
    void reportLost(const QString& why);

private:
    Events m_events;
    ReceiverLineSplitter m_splitter;
};

// The receiver on a serial device node (raw 8N1 at the given speed). The
// node must be a character device; anything else is refused.
class KpSerialVotingReceiver : public KpVotingReceiver {
public:
    explicit KpSerialVotingReceiver(const QString& node, int baudRate = 115200);
    ~KpSerialVotingReceiver() override;
    bool open() override;
    bool isOpen() const override;
    void close() override;
    bool send(const QByteArray& line) override;
    QString name() const override { return m_node; }

    // Whether the path names a character device (not followed when it is a
    // link to something else).
    static bool isDeviceNode(const QString& path);

private:
    QString m_node;
    int m_baudRate;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace kp::voting
