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

// A peer's transport that also takes the records due together in one call,
// so that they leave in one write: the publisher asks each sink for this
// interface and, where it is offered, hands it every record that waits at a
// tick at once (in order, each one's files announced with SendFileData
// before); other sinks get one SendCMDData per record. The records live only
// during the call. A failure refuses them all, as a refused SendCMDData does.
struct KpRecordSpan {
    const char* data;
    uint32_t size;
};
struct IKpGatheredRecords : IUnknown {
    virtual HRESULT SendRecords(const KpRecordSpan* records, int32_t count) = 0;
};
KP_DECLARE_IID(IKpGatheredRecords, "5C0E7A34-2B19-4D8F-9E61-7A3F2C8D4B90")

// A transport that also takes records without waiting. The publisher's tick
// thread hands every such peer the records due at a tick in one pass; a peer
// whose transport would have to wait (or whose next entry announces files)
// is handed to a writer thread of its own until it has taken what waited,
// then comes back to the tick. The calls of one peer never overlap.
struct IKpGatheredRecordsNow : IKpGatheredRecords {
    // Writes the records, in order, as far as the transport takes them now
    // without waiting; *taken is how many it took. One it began to write
    // counts as taken: it keeps the rest of it and writes that before
    // anything else. S_OK when it took them all and keeps nothing; S_FALSE
    // when it would have to wait (what it keeps leaves with FinishRecords,
    // the records not taken are handed again); a failure refuses them all.
    virtual HRESULT SendRecordsNow(const KpRecordSpan* records, int32_t count, int32_t* taken) = 0;
    // Writes what the transport kept of a record it began, waiting as long
    // as that takes; S_OK at once when it keeps nothing.
    virtual HRESULT FinishRecords() = 0;
};
KP_DECLARE_IID(IKpGatheredRecordsNow, "9B3D61F2-7C48-4E05-A1D7-3E6B5F28C0A4")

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

// The publisher: every connected sink (a peer) has a queue of its own,
// bounded in bytes, sent on the 100 ms tick, strictly in order: by the
// publisher's one tick thread for every transport that takes records without
// waiting while it does, and otherwise by a writer thread of the peer's own. A peer that stops taking its records
// holds up nobody else: once its queue would pass the bound it is dropped
// with one log line, and a sink that refuses a write is dropped after that
// first failure with one log line. Dropped sinks are handed back to the owner
// (TakeDroppedSinks) to be unsubscribed. A peer that joins later, or rejoins
// by connecting again after it was dropped, is first sent every entry
// published so far, in order (the lesson as the class has shared it), then
// what follows; the publisher keeps those entries up to a bound in bytes and
// past it gives the catching up away, with one line. Append never waits on a
// writer or a sink.
class CKpNetworkPublisher {
public:
    // 8 MB waiting for one peer at most by default.
    static constexpr qsizetype kDefaultPeerLimitBytes = qsizetype(8) << 20;
    // 64 MB of published entries kept for peers joining later by default.
    static constexpr qsizetype kDefaultLessonLimitBytes = qsizetype(64) << 20;

    explicit CKpNetworkPublisher(int periodMs = 100, qsizetype peerLimitBytes = kDefaultPeerLimitBytes,
                                 qsizetype lessonLimitBytes = kDefaultLessonLimitBytes);
    // Stops the writers, drops the entries not yet sent, and waits a short
    // while for records being sent; a writer stuck in a sink is left to end
    // on its own (it keeps what it touches).
    ~CKpNetworkPublisher();
    CKpNetworkPublisher(const CKpNetworkPublisher&) = delete;
    CKpNetworkPublisher& operator=(const CKpNetworkPublisher&) = delete;

    // Queues the entry for each of its sinks. False (with a log line) when
    // the publisher is stopping; a peer whose queue it would overfill is
    // dropped instead and the others get it.
    bool Append(KpPublishEntry&& entry);
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const;
    // Entries not yet sent to every live peer they were queued for.
    qsizetype Pending() const;
    // Entries sent to every live peer they were queued for.
    qsizetype Sent() const;
    // Waits until nothing is pending or the time is up; true when idle.
    bool WaitIdle(int ms) const;
    // Bytes of records and file names waiting for the peers (each entry
    // counted once however many peers it waits for), and the most that
    // waited at any time.
    qsizetype QueuedBytes() const;
    qsizetype PeakQueuedBytes() const;
    // Peers with a writer now (dropped ones excluded).
    int PeerCount() const;
    // The sinks dropped since the last call, to be unsubscribed by the owner.
    QList<kp::ComPtr<IDispatch>> TakeDroppedSinks();

    struct State;
    struct Peer;

private:
    std::shared_ptr<State> m_state;
};
