// The network command channel. Outgoing: on the user-interface thread each
// published command copy gives its attached files new names below "Temp/"
// and its record is built; with a snapshot of the connected sinks it goes to
// a publisher whose 100 ms timer thread sends one entry at a time, strictly
// in order: the files' announcements (SendFileData), then the record
// (SendCMDData). Incoming: the record reader checks a peer's bytes before
// anything of them is parsed.
//
// The record: int32 X, int32 A (little-endian), X bytes of UTF-16LE XML, A
// attached bytes; 8 + X + A bytes in all.
#pragma once

#include "interfaces/IKpCommand.h"
#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpUnknown.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace kp::network {

// Builds the record of a command's XML text and its attached bytes.
QByteArray BuildRecord(const QString& xml, const char* attach, int32_t attachLength);

// A record that passed the checks.
struct Record {
    QString xml;           // the command's text, trailing terminators dropped
    QByteArray attachment; // the A attached bytes (empty when A is 0)
};

// Reads a peer's record: X and A not negative, X even and not 0, 8 + X + A
// within `size`. False with the reason in `why` when refused; nothing of the
// bytes beyond the checked lengths is read.
bool ReadRecord(const uint8_t* data, int64_t size, Record* record, QString* why = nullptr);

// The name a peer's record asks for, when it is one the factory may be asked
// for as it stands: no list separator, no spaces, no control characters.
bool IsPlainCommandName(const QString& name);

// The new name of a published file: "NET_" (for a slide-create command) or
// nothing, a fresh nanosecond count (strictly increasing within the
// process), "." and the file's extension.
QString PublishedFileName(const QString& commandName, const QString& path);

// The folder below a user data folder where announced files are stored.
inline QString TempFolder() { return QStringLiteral("Temp/"); }

} // namespace kp::network

// One command ready to be sent: its files' announcements and its record,
// made on the user-interface thread, so that the sending thread touches no
// command and nothing of the presentation.
struct KpPublishEntry {
    QString name;                          // the command's name, for the log
    QList<kp::ComPtr<IDispatch>> sinks;    // snapshot of the connected sinks
    QList<QPair<QString, QString>> files;  // (local file, place announced to peers), in file order
    QByteArray record;                     // the command record
};

// Makes the entry of a published copy: each attached file gets its new name
// below "Temp/" (the copy is told, so its text names the file so), then the
// record is built from the copy's network text and attached bytes.
// `dataFolder` is the sender's user data folder.
KpPublishEntry MakePublishEntry(IKpCommand* copy, const QString& dataFolder, QList<kp::ComPtr<IDispatch>> sinks);

// The publish timer and its sending thread. Append never waits on the
// thread or a sink; a list that grows past its limit (a stalled sink) drops new copies
// with a log line.
class CKpNetworkPublisher {
public:
    explicit CKpNetworkPublisher(int periodMs = 100, qsizetype limit = 4096);
    // Stops the timer, drops the entries not yet sent, and waits a short
    // while for a record being sent; a thread stuck in a sink is left to end
    // on its own (it owns everything it touches).
    ~CKpNetworkPublisher();
    CKpNetworkPublisher(const CKpNetworkPublisher&) = delete;
    CKpNetworkPublisher& operator=(const CKpNetworkPublisher&) = delete;

    // False (with a log line) when the list is full and the entry dropped.
    bool Append(KpPublishEntry&& entry);
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const;
    // Entries waiting, plus the one being sent.
    qsizetype Pending() const;
    // Copies sent since the publisher was made.
    qsizetype Sent() const;
    // Waits until nothing is pending or the time is up; true when idle.
    bool WaitIdle(int ms) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
