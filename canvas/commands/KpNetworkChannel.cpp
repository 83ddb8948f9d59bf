#include "canvas/commands/KpNetworkChannel.h"

#include "canvas/commands/KpCommandImpl.h"
#include "canvas/commands/KpCommandsBuffer.h"

#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpAttachFileInfo.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpVariant.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <algorithm>
#include <deque>
#include <vector>
#include <mutex>
#include <thread>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcKpNetwork, "kp.canvas.network")

// --- record --------------------------------------------------------------------------------------

QByteArray kp::network::BuildRecord(const QString& xml, const char* attach, int32_t attachLength) {
    const int32_t xmlLength = int32_t(xml.size() * 2);
    if (!attach || attachLength < 0) attachLength = 0;
    QByteArray record(8 + qsizetype(xmlLength) + attachLength, Qt::Uninitialized);
    char* out = record.data();
    // Little-endian on every platform this runs on; written byte by byte all the same.
    for (int i = 0; i < 4; ++i) {
        out[i] = char((uint32_t(xmlLength) >> (8 * i)) & 0xFF);
        out[4 + i] = char((uint32_t(attachLength) >> (8 * i)) & 0xFF);
    }
    const char16_t* units = reinterpret_cast<const char16_t*>(xml.utf16());
    for (qsizetype i = 0; i < xml.size(); ++i) {
        out[8 + 2 * i] = char(units[i] & 0xFF);
        out[9 + 2 * i] = char(units[i] >> 8);
    }
    if (attachLength > 0) std::memcpy(out + 8 + xmlLength, attach, size_t(attachLength));
    return record;
}

namespace {
int32_t readInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
bool refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}
} // namespace

bool kp::network::ReadRecord(const uint8_t* data, int64_t size, Record* record, QString* why) {
    if (!data || size < 8) return refuse(why, QStringLiteral("shorter than its two lengths"));
    const int32_t xmlLength = readInt32(data);
    const int32_t attachLength = readInt32(data + 4);
    if (xmlLength <= 0 || attachLength < 0)
        return refuse(why, QStringLiteral("negative or empty lengths %1, %2").arg(xmlLength).arg(attachLength));
    if (xmlLength % 2 != 0) return refuse(why, QStringLiteral("odd text length %1").arg(xmlLength));
    if (8 + int64_t(xmlLength) + int64_t(attachLength) > size)
        return refuse(why, QStringLiteral("lengths %1 + %2 beyond the %3 bytes given").arg(xmlLength).arg(attachLength).arg(size));
    if (!record) return true;
    const qsizetype units = xmlLength / 2;
    record->xml.resize(units);
    char16_t* text = reinterpret_cast<char16_t*>(record->xml.data());
    for (qsizetype i = 0; i < units; ++i) text[i] = char16_t(data[8 + 2 * i] | (data[9 + 2 * i] << 8));
    while (!record->xml.isEmpty() && record->xml.back() == QChar(0)) record->xml.chop(1);
    record->attachment = QByteArray(reinterpret_cast<const char*>(data) + 8 + xmlLength, attachLength);
    return true;
}

bool kp::network::IsPlainCommandName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 0x7F) return false;
    return true;
}

QString kp::network::PublishedFileName(const QString& commandName, const QString& path) {
    static std::atomic<int64_t> last{0};
    int64_t now = int64_t(KpHelperSystem::GetTimeNanoseconds());
    int64_t seen = last.load();
    // Two files in the same nanosecond must not share a name.
    while (true) {
        const int64_t next = now > seen ? now : seen + 1;
        if (last.compare_exchange_weak(seen, next)) {
            now = next;
            break;
        }
    }
    QString name;
    if (commandName.compare(QLatin1String("Slide_Create"), Qt::CaseInsensitive) == 0) name = QStringLiteral("NET_");
    name += QString::number(now);
    name += QLatin1Char('.');
    name += QFileInfo(path).suffix();
    return name;
}

// --- publisher -----------------------------------------------------------------------------------
//
// Who sends for a peer: a peer whose transport takes records without waiting
// is served by the publisher's one tick thread (`onTick`), which at each tick
// hands every such peer its records due, one peer after the other, and never
// waits on one. A peer whose transport would have to wait, or whose next
// entry announces files, is handed to a writer thread of its own (started
// the first time it is needed), which sends what waits then, as slowly as
// the transport takes it, and hands the peer back to the tick. A transport
// that cannot take records without waiting keeps its writer for good, which
// sends on the tick itself. One thread at a time sends for a peer.
//
// Locks: the state's mutex guards the list of peers, the lesson kept for
// joining peers, the counts, the dropped sinks and the tick thread's flags;
// each peer's own mutex guards its queue and its flags. The tick thread waits
// on the state's condition variable `tickWake`, a writer on its peer's
// `wake`; either goes from tick to tick while each finds work, and after one
// that found none waits for work, woken only by the entry that brings some
// (or the publisher stops, the timer starts, the peer is dropped or handed
// over), never by another peer's traffic. The state's mutex is taken before a
// peer's, never the other way round; a sending thread takes the state's mutex
// only when the last peer is done with an entry, when a sink refused, and a
// writer when it hands its peer back to the tick with work waiting.

namespace {

// What one entry sends, shared by the queues of every peer it goes to.
struct Payload {
    QString name;
    QList<QPair<QString, QString>> files;
    QByteArray record;
    qsizetype bytes = 0;              // what it holds, as the queues count it
    std::atomic<int> waitingPeers{0}; // peers that have yet to send it
    bool counted = false;             // counted as sent once (guarded by the state's mutex)
};

qsizetype payloadBytes(const KpPublishEntry& e) {
    qsizetype n = e.record.size();
    for (const auto& [path, remote] : e.files) n += 2 * (path.size() + remote.size());
    return n;
}

} // namespace

struct CKpNetworkPublisher::Peer {
    kp::ComPtr<IDispatch> sink;
    kp::ComPtr<IKpGatheredRecords> gathered; // the sink's own, when it takes records due together at once
    kp::ComPtr<IKpGatheredRecordsNow> now;   // the same, when it takes them without waiting too
    std::mutex mutex;            // guards what follows, up to the writer
    std::condition_variable wake; // the writer's only wait
    std::deque<std::shared_ptr<Payload>> queue;
    qsizetype queuedBytes = 0;
    // The lesson so far, queued ahead of everything else when the peer
    // joined: it is held for the lesson anyway, so it does not count against
    // the peer's bound.
    size_t catchUpLeft = 0;
    qsizetype catchUpBytes = 0;
    // The entries being sent (they still count as waiting for the peer, the
    // first inFlightCatchUp of them as its catching up).
    std::vector<std::shared_ptr<Payload>> inFlight;
    size_t inFlightCatchUp = 0;
    bool onTick = false;         // served by the tick thread, not by its writer
    bool handedOver = false;     // the tick thread gave it to its writer, which sends at once
    bool waitingForWork = false; // the writer waits for an entry (not for a tick)
    bool dropped = false;              // no longer served; its writer ends (set with both mutexes held)
    std::atomic<bool> exited{true};    // no writer runs for it (none was started, or it has ended)
    bool handedBack = false;           // dropped, and handed to the owner (state's mutex)
    std::thread writer;                // started with the peer, or the first time the tick hands it over
};

struct CKpNetworkPublisher::State {
    mutable std::mutex mutex;
    mutable std::condition_variable idle;  // pending fell to 0
    mutable std::condition_variable ended; // a writer ended
    std::vector<std::shared_ptr<Peer>> peers;    // in the order they first appeared
    QList<kp::ComPtr<IDispatch>> dropped;        // dropped sinks for the owner to unsubscribe
    std::atomic<bool> timerRunning{false};
    std::atomic<bool> stopping{false};
    std::thread tick;                       // the tick thread, started with the first peer it serves
    std::condition_variable tickWake;       // the tick thread's only wait
    bool tickWork = false;                  // an entry was queued for a peer on the tick since the last tick began
    bool tickWaitingForWork = false;        // the tick thread waits for work (not for a tick)
    qsizetype pending = 0;                        // entries some live peer has yet to send
    qsizetype sent = 0;
    qsizetype queuedBytes = 0;                    // distinct payloads waiting
    qsizetype peakBytes = 0;
    std::chrono::milliseconds period{100};
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    qsizetype peerLimit = CKpNetworkPublisher::kDefaultPeerLimitBytes;
    // Every entry published so far, in order, for a peer that joins later or
    // rejoins after it was dropped; given up (with one line) past its bound.
    std::vector<std::shared_ptr<Payload>> lesson;
    qsizetype lessonBytes = 0;
    qsizetype lessonLimit = CKpNetworkPublisher::kDefaultLessonLimitBytes;
    bool lessonWhole = true;

    // Called with the state's mutex held: one more peer is to send the payload.
    void hold(const std::shared_ptr<Payload>& p) {
        if (p->waitingPeers.fetch_add(1) == 0) {
            queuedBytes += p->bytes;
            ++pending;
        }
    }
    // Called with the state's mutex held: one peer is done with a payload (sent or dropped).
    void releaseLocked(const std::shared_ptr<Payload>& p) {
        if (p->waitingPeers.fetch_sub(1) != 1) return;
        queuedBytes -= p->bytes;
        --pending;
        if (!std::exchange(p->counted, true)) ++sent;
        if (pending == 0) idle.notify_all();
    }
    // The same from a writer, which holds no mutex: only the last peer done
    // with the payload takes the state's mutex.
    void release(const std::shared_ptr<Payload>& p) {
        int left = p->waitingPeers.load();
        while (left > 1)
            if (p->waitingPeers.compare_exchange_weak(left, left - 1)) return;
        std::lock_guard lock(mutex);
        releaseLocked(p);
    }
    // Called with the state's mutex and the peer's held: a peer new to the
    // publisher is sent the lesson so far before anything else.
    void queueLesson(Peer& peer) {
        if (lesson.empty()) return;
        if (!lessonWhole) {
            qCWarning(lcKpNetwork) << "network peer joined: the lesson passed" << lessonLimit
                                   << "bytes earlier, so it gets the commands from now on only";
            return;
        }
        for (const std::shared_ptr<Payload>& p : lesson) {
            hold(p);
            peer.queue.push_back(p);
            peer.queuedBytes += p->bytes;
            peer.catchUpBytes += p->bytes;
        }
        peer.catchUpLeft = lesson.size();
        qCInfo(lcKpNetwork) << "network peer joined: the lesson's" << lesson.size() << "commands go first";
    }
    // Called with the state's mutex held: the entry becomes part of the lesson kept
    // for peers joining later.
    void keep(const std::shared_ptr<Payload>& p) {
        if (!lessonWhole) return;
        if (lessonBytes + p->bytes > lessonLimit) {
            lessonWhole = false;
            lesson.clear();
            lesson.shrink_to_fit();
            lessonBytes = 0;
            qCWarning(lcKpNetwork) << "network lesson passed" << lessonLimit
                                   << "bytes: a peer joining from now on gets the commands from then on only";
            return;
        }
        lesson.push_back(p);
        lessonBytes += p->bytes;
    }
    // Called with the state's mutex held (not the peer's): the peer is served
    // no longer; its writer is woken to end.
    void drop(Peer& peer) {
        std::lock_guard peerLock(peer.mutex);
        if (peer.dropped) return;
        peer.dropped = true;
        for (const std::shared_ptr<Payload>& p : std::exchange(peer.inFlight, {})) releaseLocked(p);
        peer.inFlightCatchUp = 0;
        for (const std::shared_ptr<Payload>& p : peer.queue) releaseLocked(p);
        peer.queue.clear();
        peer.queuedBytes = 0;
        peer.catchUpLeft = 0;
        peer.catchUpBytes = 0;
        dropped.append(peer.sink);
        peer.wake.notify_one();
    }
    // Wakes the tick thread and every writer (the publisher stops or its timer starts).
    void wakeAll() {
        tickWake.notify_all();
        for (const std::shared_ptr<Peer>& peer : peers) {
            std::lock_guard peerLock(peer->mutex);
            peer->wake.notify_one();
        }
    }
    // The next tick of the publish timer after now.
    std::chrono::steady_clock::time_point nextTick() const {
        const auto now = std::chrono::steady_clock::now();
        const auto ticks = (now - epoch) / period + 1;
        return epoch + ticks * period;
    }
};

namespace {

// A sink's refusal of one event.
struct Refusal {
    DISPID id = 0;
    HRESULT hr = S_OK;
};

// Sending the entries due at one tick to one peer, in order: each entry's
// files, then its record. A sink that takes records together is handed every
// record between two announcements of files at once; stops at the first
// event the sink refuses.
Refusal sendPayloads(IDispatch* sink, IKpGatheredRecords* gathered, const std::vector<std::shared_ptr<Payload>>& due) {
    using namespace kp::presentation_network_events;
    std::vector<KpRecordSpan> run;
    const auto flush = [&]() -> Refusal {
        if (run.empty()) return {};
        const HRESULT hr = gathered->SendRecords(run.data(), int32_t(run.size()));
        run.clear();
        return FAILED(hr) ? Refusal{SendCMDData, hr} : Refusal{};
    };
    for (const std::shared_ptr<Payload>& p : due) {
        if (!p->files.isEmpty())
            if (const Refusal r = flush(); FAILED(r.hr)) return r;
        for (const auto& [path, remote] : p->files) {
            const HRESULT hr = kp::invokeDispatch(sink, SendFileData, DISPATCH_METHOD, {KpVariant(path), KpVariant(remote)});
            if (FAILED(hr)) return {SendFileData, hr};
        }
        if (gathered) {
            run.push_back(KpRecordSpan{p->record.constData(), uint32_t(p->record.size())});
            continue;
        }
        const HRESULT hr = kp::invokeDispatch(sink, SendCMDData, DISPATCH_METHOD,
                                              {KpVariant::fromUI8(uint64_t(reinterpret_cast<uintptr_t>(p->record.constData()))),
                                               KpVariant::fromUI4(uint32_t(p->record.size()))});
        if (FAILED(hr)) return {SendCMDData, hr};
    }
    return flush();
}

using PublisherState = CKpNetworkPublisher::State;
using PublisherPeer = CKpNetworkPublisher::Peer;

// Called with the peer's mutex held: its first `count` entries go in flight
// (they still count against the peer's bound, the first ones as its catching
// up, until they are settled).
void takeInFlight(PublisherPeer& peer, size_t count) {
    peer.inFlight.assign(peer.queue.begin(), peer.queue.begin() + std::ptrdiff_t(count));
    peer.inFlightCatchUp = std::min(peer.catchUpLeft, count);
    peer.queue.erase(peer.queue.begin(), peer.queue.begin() + std::ptrdiff_t(count));
}

// Called with the peer's mutex held, after a send: the first `sent` entries
// in flight are done and go to `done`, to be released without the lock; the
// others go back to the front of the queue, in their order. Nothing is in
// flight for a peer dropped meanwhile.
void settleInFlight(PublisherPeer& peer, size_t sent, std::vector<std::shared_ptr<Payload>>& done) {
    sent = std::min(sent, peer.inFlight.size());
    for (size_t i = 0; i < sent; ++i) {
        peer.queuedBytes -= peer.inFlight[i]->bytes;
        if (i < peer.inFlightCatchUp) {
            --peer.catchUpLeft;
            peer.catchUpBytes -= peer.inFlight[i]->bytes;
        }
    }
    const auto notSent = peer.inFlight.begin() + std::ptrdiff_t(sent);
    peer.queue.insert(peer.queue.begin(), std::make_move_iterator(notSent), std::make_move_iterator(peer.inFlight.end()));
    done.assign(std::make_move_iterator(peer.inFlight.begin()), std::make_move_iterator(notSent));
    peer.inFlight.clear();
    peer.inFlightCatchUp = 0;
}

void releaseDone(PublisherState& state, std::vector<std::shared_ptr<Payload>>& done) {
    for (const std::shared_ptr<Payload>& p : done) state.release(p);
    done.clear();
}

// Called without a mutex held, after the sink refused an event: the first
// refusal drops the peer, with one line (none when it was dropped for its
// full queue while the write hung).
void dropRefusing(PublisherState& state, PublisherPeer& peer, const Refusal& refused) {
    std::lock_guard stateLock(state.mutex);
    if (peer.dropped) return;
    qCWarning(lcKpNetwork).noquote() << "network sink refused event" << refused.id
                                     << QString::number(uint32_t(refused.hr), 16) + QStringLiteral(": it is unsubscribed");
    state.drop(peer);
}

void writerLoop(std::shared_ptr<PublisherState> state, std::shared_ptr<PublisherPeer> peer);

// Called with the peer's mutex held: the tick thread gives the peer to its
// writer, which sends what waits at once.
void handOver(const std::shared_ptr<PublisherState>& state, const std::shared_ptr<PublisherPeer>& peer) {
    peer->onTick = false;
    peer->handedOver = true;
    if (peer->writer.joinable()) {
        peer->wake.notify_one();
        return;
    }
    peer->exited = false;
    peer->writer = std::thread(writerLoop, state, peer);
}

// What the tick thread reuses from tick to tick.
struct TickScratch {
    std::vector<std::shared_ptr<PublisherPeer>> peers;
    std::vector<std::shared_ptr<Payload>> due, done;
    std::vector<KpRecordSpan> records;
};

// The tick thread's turn at one peer: the records due, up to the first entry
// that announces files, handed to the transport at once to take without
// waiting; what it would have to wait for, and the entries with files, go to
// the peer's writer. True when the peer had work.
bool serveOnTick(const std::shared_ptr<PublisherState>& state, const std::shared_ptr<PublisherPeer>& peer, TickScratch& s) {
    std::unique_lock lock(peer->mutex);
    if (!peer->onTick || peer->dropped || peer->queue.empty() || state->stopping.load()) return false;
    size_t run = 0;
    while (run < peer->queue.size() && peer->queue[run]->files.isEmpty()) ++run;
    bool toWriter = run < peer->queue.size();
    if (run > 0) {
        takeInFlight(*peer, run);
        s.due.assign(peer->inFlight.begin(), peer->inFlight.end());
        IKpGatheredRecordsNow* now = peer->now.get();
        lock.unlock();
        s.records.clear();
        for (const std::shared_ptr<Payload>& p : s.due) s.records.push_back(KpRecordSpan{p->record.constData(), uint32_t(p->record.size())});
        int32_t taken = 0;
        const HRESULT hr = now->SendRecordsNow(s.records.data(), int32_t(s.records.size()), &taken);
        s.due.clear();
        if (FAILED(hr)) dropRefusing(*state, *peer, Refusal{kp::presentation_network_events::SendCMDData, hr});
        lock.lock();
        settleInFlight(*peer, hr == S_OK ? run : size_t(std::max(taken, 0)), s.done);
        toWriter = toWriter || hr != S_OK;
    }
    if (toWriter && !peer->dropped && !state->stopping.load()) handOver(state, peer);
    lock.unlock();
    releaseDone(*state, s.done);
    return true;
}

// The tick thread: waits for work, then for the next tick, and serves every
// peer on the tick in turn; goes on from tick to tick while each finds work
// and waits for work again after one that found none. Ends when the
// publisher stops.
void tickLoop(std::shared_ptr<PublisherState> state) {
    pthread_setname_np(pthread_self(), "kp-net-tick");
    TickScratch scratch;
    std::unique_lock lock(state->mutex);
    const auto over = [&] { return state->stopping.load(); };
    while (!over()) {
        state->tickWaitingForWork = true;
        state->tickWake.wait(lock, [&] { return over() || (state->timerRunning.load() && state->tickWork); });
        state->tickWaitingForWork = false;
        for (;;) {
            state->tickWake.wait_until(lock, state->nextTick(), over);
            if (over() || !state->timerRunning.load()) break;
            // Entries queued from now on set it again.
            state->tickWork = false;
            scratch.peers.assign(state->peers.begin(), state->peers.end());
            lock.unlock();
            bool found = false;
            for (const std::shared_ptr<PublisherPeer>& peer : scratch.peers) found = serveOnTick(state, peer, scratch) || found;
            scratch.peers.clear();
            lock.lock();
            if (!found) break;
        }
    }
}

// A peer's writer: waits on its own queue for something queued, then for the
// next tick, and sends everything that waits then, in order (records due
// together leave together); it goes on from tick to tick while each finds
// work, and waits for work again after one that found none. A peer the tick
// handed over is sent what waits at once (first the rest of a record its
// transport began), waiting as long as its transport takes, and goes back to
// the tick. Ends when the peer is dropped or the publisher stops.
void writerLoop(std::shared_ptr<PublisherState> state, std::shared_ptr<PublisherPeer> peer) {
    pthread_setname_np(pthread_self(), "kp-net-writer");
    std::vector<std::shared_ptr<Payload>> due, done;
    std::unique_lock lock(peer->mutex);
    const auto over = [&] { return state->stopping.load() || peer->dropped; };
    while (!over()) {
        peer->waitingForWork = true;
        peer->wake.wait(lock, [&] {
            return over() || (!peer->onTick && state->timerRunning.load() && (peer->handedOver || !peer->queue.empty()));
        });
        peer->waitingForWork = false;
        // From tick to tick while every tick finds work: the entries queued
        // meanwhile do not wake the writer, the tick does.
        for (;;) {
            const bool handed = std::exchange(peer->handedOver, false);
            if (!handed) peer->wake.wait_until(lock, state->nextTick(), over);
            if (over()) break;
            if (!state->timerRunning.load() || (!handed && peer->queue.empty())) {
                peer->handedOver = handed; // sent once the timer runs again
                break;
            }
            // Everything queued goes now; it counts against the peer's bound
            // until it is sent.
            takeInFlight(*peer, peer->queue.size());
            due.assign(peer->inFlight.begin(), peer->inFlight.end());
            IDispatch* sink = peer->sink.get();
            IKpGatheredRecords* gathered = peer->gathered.get();
            IKpGatheredRecordsNow* now = peer->now.get();
            lock.unlock();
            Refusal refused;
            if (now)
                if (const HRESULT hr = now->FinishRecords(); FAILED(hr)) refused = {kp::presentation_network_events::SendCMDData, hr};
            if (SUCCEEDED(refused.hr) && !due.empty()) refused = sendPayloads(sink, gathered, due);
            due.clear();
            if (FAILED(refused.hr)) dropRefusing(*state, *peer, refused);
            lock.lock();
            settleInFlight(*peer, peer->inFlight.size(), done);
            const bool backToTick = now && !over();
            if (backToTick) peer->onTick = true;
            const bool more = backToTick && !peer->queue.empty();
            lock.unlock();
            releaseDone(*state, done);
            if (more) {
                std::lock_guard stateLock(state->mutex);
                state->tickWork = true;
                if (state->tickWaitingForWork) state->tickWake.notify_one();
            }
            lock.lock();
            if (backToTick) break;
        }
    }
    lock.unlock();
    std::lock_guard stateLock(state->mutex);
    peer->exited = true;
    state->ended.notify_all();
}

} // namespace

CKpNetworkPublisher::CKpNetworkPublisher(int periodMs, qsizetype peerLimitBytes, qsizetype lessonLimitBytes)
    : m_state(std::make_shared<State>()) {
    m_state->period = std::chrono::milliseconds(periodMs > 0 ? periodMs : 1);
    m_state->peerLimit = peerLimitBytes > 0 ? peerLimitBytes : 1;
    m_state->lessonLimit = lessonLimitBytes > 0 ? lessonLimitBytes : 0;
}

CKpNetworkPublisher::~CKpNetworkPublisher() {
    std::thread tick;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->timerRunning = false;
        m_state->tickWake.notify_all();
        tick = std::move(m_state->tick);
    }
    // The tick thread waits on no sink: it ends at once, and hands no peer
    // to a writer from now on.
    if (tick.joinable()) tick.join();
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->stopping = true;
        m_state->timerRunning = false;
        for (const std::shared_ptr<Peer>& peer : m_state->peers) {
            std::lock_guard peerLock(peer->mutex);
            for (const std::shared_ptr<Payload>& p : peer->queue) m_state->releaseLocked(p);
            peer->queue.clear();
            peer->wake.notify_one();
        }
        // A sink that does not return keeps its writer; the writer keeps the
        // peer (and its sink) and ends on its own.
        const bool allEnded = m_state->ended.wait_for(lock, std::chrono::seconds(2), [&] {
            for (const std::shared_ptr<Peer>& peer : m_state->peers)
                if (peer->writer.joinable() && !peer->exited) return false;
            return true;
        });
        if (!allEnded) qCWarning(lcKpNetwork) << "a network sink has not returned; its record is abandoned";
        peers.swap(m_state->peers);
        for (const std::shared_ptr<Peer>& peer : peers)
            if (peer->writer.joinable() && !peer->exited) peer->writer.detach();
    }
    for (const std::shared_ptr<Peer>& peer : peers)
        if (peer->writer.joinable()) peer->writer.join();
}

bool CKpNetworkPublisher::Append(KpPublishEntry&& entry) {
    std::vector<std::shared_ptr<Peer>> finished; // joined and released below, outside the lock
    bool refused = false;
    {
        std::lock_guard lock(m_state->mutex);
        // Peers dropped earlier whose writers have ended leave the list here,
        // on the owner's thread.
        std::erase_if(m_state->peers, [&](const std::shared_ptr<Peer>& peer) {
            if (!peer->dropped || !peer->exited || !peer->handedBack) return false;
            finished.push_back(peer);
            return true;
        });
        if (m_state->stopping) {
            refused = true;
        } else {
            auto payload = std::make_shared<Payload>();
            payload->name = entry.name;
            payload->files = std::move(entry.files);
            payload->record = std::move(entry.record);
            payload->bytes = payloadBytes(KpPublishEntry{{}, {}, payload->files, payload->record});
            for (const kp::ComPtr<IDispatch>& sink : entry.sinks) {
                if (!sink) continue;
                // A sink named again after its owner took it back to be
                // unsubscribed has connected again: it is a new peer. One
                // dropped but not yet taken back waits to be unsubscribed.
                auto it = std::find_if(m_state->peers.begin(), m_state->peers.end(), [&](const std::shared_ptr<Peer>& p) {
                    return p->sink.get() == sink.get() && !p->handedBack;
                });
                std::shared_ptr<Peer> peer;
                if (it == m_state->peers.end()) {
                    peer = std::make_shared<Peer>();
                    peer->sink = sink;
                    peer->gathered = kp::query<IKpGatheredRecords>(sink.get());
                    peer->now = kp::query<IKpGatheredRecordsNow>(sink.get());
                    peer->onTick = bool(peer->now);
                    {
                        std::lock_guard peerLock(peer->mutex);
                        m_state->queueLesson(*peer);
                    }
                    m_state->peers.push_back(peer);
                    if (!peer->onTick) {
                        peer->exited = false;
                        peer->writer = std::thread(writerLoop, m_state, peer);
                    } else if (!m_state->tick.joinable()) {
                        m_state->tick = std::thread(tickLoop, m_state);
                    }
                } else {
                    peer = *it;
                }
                std::unique_lock peerLock(peer->mutex);
                if (peer->dropped) continue;
                if (peer->queuedBytes - peer->catchUpBytes + payload->bytes > m_state->peerLimit) {
                    qCWarning(lcKpNetwork).nospace()
                        << "network peer dropped: " << peer->queuedBytes << " bytes wait for it and command "
                        << payload->name << " would pass its limit of " << m_state->peerLimit
                        << " bytes; it may rejoin and be sent the whole lesson";
                    peerLock.unlock();
                    m_state->drop(*peer);
                    continue;
                }
                m_state->hold(payload);
                const bool hadWork = !peer->queue.empty();
                peer->queue.push_back(payload);
                peer->queuedBytes += payload->bytes;
                // Only a thread that waits for work is woken, by the entry
                // that brings it some; one waiting for its tick sends this
                // entry then (with the timer stopped, its start wakes it).
                if (peer->onTick)
                    m_state->tickWork = true;
                else if (peer->waitingForWork && !hadWork)
                    peer->wake.notify_one();
            }
            if (m_state->tickWork && m_state->tickWaitingForWork && m_state->timerRunning.load())
                m_state->tickWake.notify_one();
            if (payload->waitingPeers.load() == 0) { // no peer to send to
                ++m_state->sent;
                payload->counted = true;
            }
            m_state->keep(payload);
            m_state->peakBytes = std::max(m_state->peakBytes, m_state->queuedBytes);
        }
    }
    for (const std::shared_ptr<Peer>& peer : finished)
        if (peer->writer.joinable()) peer->writer.join();
    if (refused) qCWarning(lcKpNetwork) << "network publisher stopping: command" << entry.name << "not sent";
    return !refused;
}

void CKpNetworkPublisher::StartTimer() {
    std::lock_guard lock(m_state->mutex);
    m_state->timerRunning = true;
    m_state->wakeAll();
}

void CKpNetworkPublisher::StopTimer() {
    std::lock_guard lock(m_state->mutex);
    m_state->timerRunning = false;
}

bool CKpNetworkPublisher::IsTimerRunning() const {
    return m_state->timerRunning.load();
}

qsizetype CKpNetworkPublisher::Pending() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

qsizetype CKpNetworkPublisher::Sent() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->sent;
}

bool CKpNetworkPublisher::WaitIdle(int ms) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->idle.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_state->pending == 0; });
}

qsizetype CKpNetworkPublisher::QueuedBytes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->queuedBytes;
}

qsizetype CKpNetworkPublisher::PeakQueuedBytes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->peakBytes;
}

int CKpNetworkPublisher::PeerCount() const {
    std::lock_guard lock(m_state->mutex);
    int n = 0;
    for (const std::shared_ptr<Peer>& peer : m_state->peers) n += peer->dropped ? 0 : 1;
    return n;
}

QList<kp::ComPtr<IDispatch>> CKpNetworkPublisher::TakeDroppedSinks() {
    std::lock_guard lock(m_state->mutex);
    for (const std::shared_ptr<Peer>& peer : m_state->peers)
        if (peer->dropped) peer->handedBack = true;
    return std::exchange(m_state->dropped, {});
}

// --- the buffer's publish list -------------------------------------------------------------------

CKpCommandsPublish::CKpCommandsPublish(IKpPresentation* presentation, int periodMs)
    : CKpCommands(presentation), m_publisher(std::make_unique<CKpNetworkPublisher>(periodMs)) {}

CKpCommandsPublish::~CKpCommandsPublish() { Clear(true); }

KpPublishEntry MakePublishEntry(IKpCommand* copy, const QString& dataFolder, QList<kp::ComPtr<IDispatch>> sinks) {
    KpPublishEntry entry;
    entry.sinks = std::move(sinks);
    copy->get_Name(&entry.name);
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    if (kp::ComPtr<IKpAttachFileInfo> info = kp::query<IKpAttachFileInfo>(copy)) {
        int32_t count = 0;
        info->GetAttachFileCount(&count);
        for (int32_t i = 0; i < count && i < 64; ++i) {
            QString path;
            info->GetAttachFile(i, &path);
            const QString newName = kp::network::PublishedFileName(entry.name, path);
            info->SetAttachFilePath(i, kp::network::TempFolder(), newName);
            entry.files.append({path, folder + kp::network::TempFolder() + newName});
        }
    }
    QString xml;
    copy->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &xml);
    LONG attachLength = 0;
    char* attach = nullptr;
    copy->get_AttachInfoTotalSize(&attachLength);
    copy->get_AttachInfo(&attach);
    entry.record = kp::network::BuildRecord(xml, attach, attach ? int32_t(attachLength) : 0);
    return entry;
}

void CKpCommandsPublish::Add(IKpCommand* copy) {
    if (!copy) return;
    QList<kp::ComPtr<IDispatch>> sinks;
    IKpDocumentServices* services = kp::commands::servicesOf(m_presentation);
    // Peers the publisher dropped (a full queue, a refused write) are
    // unsubscribed here, on the user-interface thread.
    if (services)
        for (const kp::ComPtr<IDispatch>& gone : m_publisher->TakeDroppedSinks()) services->RemoveNetworkSink(gone.get());
    if (!services || services->GetNetworkSinks(&sinks) == E_NOTIMPL) {
        // A document that cannot name its sinks has no transport to send
        // through: the copy stays in the list itself (command-level
        // harnesses read it there).
        CKpCommands::Add(copy);
        ++m_published;
        return;
    }
    // Everything the sending thread needs is made here, on the
    // user-interface thread; the copy is done with then.
    QString dataFolder;
    services->GetDataFolder(&dataFolder);
    KpPublishEntry entry = MakePublishEntry(copy, dataFolder, std::move(sinks));
    copy->Release();
    if (m_publisher->Append(std::move(entry))) ++m_published;
}

void CKpCommandsPublish::StartTimer() { m_publisher->StartTimer(); }
void CKpCommandsPublish::StopTimer() { m_publisher->StopTimer(); }
bool CKpCommandsPublish::IsTimerRunning() const { return m_publisher->IsTimerRunning(); }

// --- the buffer's network receive ----------------------------------------------------------------

bool CKpCommandsBuffer::CheckNetRecord(const uint8_t* data, int64_t size, QString* why) {
    return kp::network::ReadRecord(data, size, nullptr, why);
}

HRESULT CKpCommandsBuffer::MakeNetCommand(const uint8_t* data, int64_t size, IKpCommand** command) const {
    if (!command) return E_POINTER;
    *command = nullptr;
    kp::network::Record record;
    QString why;
    if (!kp::network::ReadRecord(data, size, &record, &why)) {
        qCWarning(lcKpNetwork) << "network record refused:" << why;
        return E_INVALIDARG;
    }
    kp::xml::Result parsed;
    kp::xml::Document document = kp::xml::Document::fromXml(record.xml, &parsed);
    if (!parsed) {
        qCWarning(lcKpNetwork) << "network record refused: its text does not parse:" << parsed.message;
        return E_INVALIDARG;
    }
    const kp::xml::Element root = document.documentElement();
    const QString name = root.attributeOr("Name", QString());
    kp::ComPtr<IKpCommand> made;
    if (!kp::network::IsPlainCommandName(name) || FAILED(CreateCommandByName(name, made.put())) || !made) {
        qCWarning(lcKpNetwork) << "network record refused: no command is named" << name.left(80);
        return E_INVALIDARG;
    }
    if (!record.attachment.isEmpty()) {
        char* bytes = static_cast<char*>(std::malloc(size_t(record.attachment.size())));
        if (!bytes) return E_OUTOFMEMORY;
        std::memcpy(bytes, record.attachment.constData(), size_t(record.attachment.size()));
        made->put_AttachInfo(bytes);
        made->put_AttachInfoTotalSize(LONG(record.attachment.size()));
    }
    made->put_NetCommand(VARIANT_TRUE);
    if (FAILED(made->FromXmlElement(document, root, LoadFileOption(loadBaseInformation | loadNetworkInformation)))) {
        qCWarning(lcKpNetwork) << "network record refused: command" << name << "does not read";
        return E_INVALIDARG;
    }
    // The attached bytes travel beside the text; the text's own count is not trusted.
    made->put_AttachInfoTotalSize(LONG(record.attachment.size()));
    CommandExecuteType type = cmdExecuteYes;
    made->get_ExecuteType(&type);
    if (type == cmdExecuteNot) made->put_ExecuteType(cmdExecuteYes);
    *command = made.detach();
    return S_OK;
}
