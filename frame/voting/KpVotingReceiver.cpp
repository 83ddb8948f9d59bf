/*
 * Turns the byte stream of a voting receiver into parsed events and sends command lines back over
 * a serial port. Bytes from readyRead go to received(), which cuts them into lines, parses them
 * one by one and hands the valid ones to the line callback. The splitter keeps an unfinished line
 * between reads, so bytes must be fed in the order they came. A fatal port error closes the port
 * first and then reports the loss through the other callback.
 */
#include "frame/voting/KpVotingReceiver.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSerialPort>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcVotingReceiver, "kp.voting.receiver")

namespace kp::voting {

namespace {
// A decimal number of 1..maxDigits digits, nothing else.
bool number(const QByteArray& text, int maxDigits, int* out) {
    // The length limit also keeps toInt() in range, as callers allow at most 4 digits. Leading
    // zeros pass ("0007" gives 7), and *out is untouched on failure.
    if (text.isEmpty() || text.size() > maxDigits) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = text.toInt();
    return true;
}
// Answers: letters A-F (each at most once), T or F, or a number of up to 10 digits.
bool answerText(const QByteArray& text) {
    // An empty text must be refused here: the loop would not run and both flags would stay true.
    if (text.isEmpty() || text.size() > 10) return false;
    bool digits = true, letters = true;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        // Counting the letter in the whole text refuses repeats: "CA" passes in any order, "ABA"
        // does not.
        letters = letters && c >= 'A' && c <= 'F' && text.count(c) == 1;
    }
    return digits || letters || text == "T" || text == "F";
}
} // namespace

// The kind is set after the checks of its branch, so an early return or an unmatched word leaves
// the line Invalid. Words are compared case-sensitively.
ReceiverLine parseReceiverLine(const QByteArray& raw) {
    ReceiverLine out;
    const QByteArray line = raw.trimmed();
    const int space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
    int n = 0;
    if (word == "HELLO") {
        for (char c : rest)
            if (uchar(c) < 0x20 || uchar(c) > 0x7e) return out;
        out.kind = ReceiverLine::Hello;
        out.text = QString::fromLatin1(rest);
    } else if (word == "LAYOUT" && number(rest, 1, &n) && n <= 1) {
        out.kind = ReceiverLine::Layout;
        out.number = n;
    } else if (word == "KEY" && number(rest, 2, &n) && n >= 1 && n <= 31) {
        out.kind = ReceiverLine::Key;
        out.number = n;
    } else if (word == "ROLL" && number(rest, 4, &n) && n >= 1) {
        out.kind = ReceiverLine::Present;
        out.number = n;
    } else if (word == "ANSWER") {
        const int comma = rest.indexOf(',');
        // Splits at the first comma: "ANSWER 12, AC" gives handset 12 and "AC". A second comma
        // lands in the answer and fails answerText().
        if (comma < 0 || !number(rest.left(comma).trimmed(), 4, &n) || n < 1) return out;
        const QByteArray answer = rest.mid(comma + 1).trimmed();
        if (!answerText(answer)) return out;
        out.kind = ReceiverLine::Answer;
        out.number = n;
        out.text = QString::fromLatin1(answer);
    }
    return out;
}

// A line may arrive in pieces: "KEY 1" followed by "7\n" in the next call comes out as the one
// line "KEY 17".
QList<QByteArray> ReceiverLineSplitter::feed(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (char c : bytes) {
        if (c == '\n') {
            // The end of an oversize line only ends the skipping; nothing is emitted for it.
            if (!m_skipping) lines << m_pending;
            m_pending.clear();
            m_skipping = false;
        } else if (c == '\r' || m_skipping) {
            continue;
        } else if (m_pending.size() >= kMaxLine) {
            // Exactly 128 bytes still fit; the 129th drops the line, which is counted once here
            // and not again while skipping.
            m_pending.clear();
            m_skipping = true;
            ++m_dropped;
        } else {
            m_pending.append(c);
        }
    }
    return lines;
}

void KpVotingReceiver::received(const QByteArray& bytes) {
    const int droppedBefore = m_splitter.dropped();
    const QList<QByteArray> lines = m_splitter.feed(bytes);
    // The counter is compared across the call, so several oversize lines in one read give one
    // warning.
    if (m_splitter.dropped() != droppedBefore)
        qCWarning(lcVotingReceiver).noquote() << "an oversize line from the receiver" << name() << "was dropped";
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty()) continue;
        const ReceiverLine parsed = parseReceiverLine(line);
        if (parsed.kind == ReceiverLine::Invalid) {
            // Percent encoding keeps control bytes out of the log while spaces and commas stay
            // readable.
            qCWarning(lcVotingReceiver).noquote() << "the receiver" << name() << "sent a line that is not understood:"
                                                  << QString::fromLatin1(line.toPercentEncoding(" ,"));
            continue;
        }
        if (m_events.line) m_events.line(parsed);
    }
}

void KpVotingReceiver::reportLost(const QString& why) {
    qCWarning(lcVotingReceiver).noquote() << "the receiver" << name() << "went away:" << why;
    if (m_events.lost) m_events.lost(why);
}

KpSerialVotingReceiver::KpSerialVotingReceiver(const QString& node, int baudRate) : m_node(node), m_baudRate(baudRate) {}

KpSerialVotingReceiver::~KpSerialVotingReceiver() { close(); }

bool KpSerialVotingReceiver::isDeviceNode(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    struct stat st {};
    // stat() follows links, so a link to a character device passes and a link to an ordinary file
    // does not.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISCHR(st.st_mode);
}

bool KpSerialVotingReceiver::open() {
    if (isOpen()) return true;
    if (!isDeviceNode(m_node)) {
        qCWarning(lcVotingReceiver).noquote() << "the receiver node" << m_node << "is no serial device";
        return false;
    }
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_node);
    if (!m_port->open(QIODevice::ReadWrite)) {
        qCWarning(lcVotingReceiver).noquote() << "the receiver node" << m_node << "cannot be opened:" << m_port->errorString();
        m_port.reset();
        return false;
    }
    m_port->setBaudRate(m_baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    QSerialPort* port = m_port.get();
    QObject::connect(port, &QSerialPort::readyRead, port, [this, port] { received(port->readAll()); });
    QObject::connect(port, &QSerialPort::errorOccurred, port, [this, port](QSerialPort::SerialPortError error) {
        // Other errors, such as a timeout, leave the port open.
        if (error != QSerialPort::ResourceError && error != QSerialPort::DeviceNotFoundError &&
            error != QSerialPort::PermissionError && error != QSerialPort::ReadError)
            return;
        // The text is copied now because close() gives up the port before the report is made.
        const QString why = port->errorString();
        // Closed after the signal has returned: the port is not deleted inside its own handler.
        QMetaObject::invokeMethod(port, [this, why] {
            // Closing first means isOpen() is already false in the lost callback, which can then
            // call open() for a fresh port.
            close();
            reportLost(why);
        }, Qt::QueuedConnection);
    });
    return true;
}

bool KpSerialVotingReceiver::isOpen() const { return m_port && m_port->isOpen(); }

void KpSerialVotingReceiver::close() {
    if (!m_port) return;
    // Disconnected before closing, so that closing cannot call our handlers.
    m_port->disconnect();
    m_port->close();
    // The receiver counts as closed at once, but the port object lives until the event loop runs,
    // because close() may be called from a callback inside the port's own readyRead signal.
    m_port.release()->deleteLater();
}

// Adds the line end itself, so callers pass none. True means that the port took all the bytes, not
// that the receiver has answered.
bool KpSerialVotingReceiver::send(const QByteArray& line) {
    if (!isOpen()) return false;
    const QByteArray bytes = line + '\n';
    if (m_port->write(bytes) != bytes.size()) return false;
    m_port->flush();
    return true;
}

} // namespace kp::voting
