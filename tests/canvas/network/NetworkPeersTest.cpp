// A class of peers on loopback sockets: every peer has its own queue and
// writer, so one pupil's machine that stops reading holds up nobody else; it
// is dropped with one log line once its queue passes its bound in bytes. A
// sink that refuses a write is unsubscribed after that one failure.
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/commands/KpNetworkChannel.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/canvas/network/LoopbackSink.h"
#include "tests/canvas/network/SocketPeerSink.h"
#include "tests/support/KpEventSink.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/TempRoot.h"

#include <QDir>

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Warnings of the network channel, counted while the test runs.
class WarningCounter {
public:
    WarningCounter() {
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int count(const char* text) const {
        std::lock_guard lock(mutex());
        return int(std::count_if(lines().begin(), lines().end(), [&](const QString& l) { return l.contains(QLatin1String(text)); }));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex());
        lines().push_back(text);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<QString>& lines() {
        static std::vector<QString> l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

// A sink that refuses every event, as the transport of a pupil that has gone.
class RefusingSink : public kptest::EventSink<RefusingSink, _IPresentationNetworkEvents> {
public:
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override {
        ++calls;
        return E_FAIL;
    }
    std::atomic<int> calls{0};
};

} // namespace

TEST(NetworkPeers, FortyPeersKeepTheirTickWhileOneStopsReadingAndThatOneIsDroppedOnce) {
    constexpr int kPeers = 40;
    constexpr int kStrokes = 60;
    constexpr qsizetype kPeerLimit = 512 * 1024;
    WarningCounter warnings;
    std::vector<kp::ComPtr<kptest::SocketPeerSink>> peers;
    QList<kp::ComPtr<IDispatch>> sinks;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(kptest::SocketPeerSink::create());
        ASSERT_TRUE(peers.back()->open(i != 0)) << "peer " << i; // peer 0 never reads
        sinks << kp::ComPtr<IDispatch>(static_cast<IDispatch*>(peers.back().get()));
    }
    std::vector<Clock::time_point> published(kStrokes);
    qsizetype peak = 0;
    {
        CKpNetworkPublisher publisher(100, kPeerLimit);
        publisher.StartTimer();
        for (int s = 0; s < kStrokes; ++s) {
            published[size_t(s)] = Clock::now();
            ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Item_Create"), sinks, {}, kptest::strokeRecord(s)}));
            peak = std::max(peak, publisher.QueuedBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_TRUE(publisher.WaitIdle(10000)) << publisher.Pending() << " entries still pending";
        EXPECT_EQ(publisher.PeerCount(), kPeers - 1);
        const QList<kp::ComPtr<IDispatch>> dropped = publisher.TakeDroppedSinks();
        ASSERT_EQ(dropped.size(), 1);
        EXPECT_EQ(dropped.front().get(), sinks.front().get());
        peak = std::max(peak, publisher.PeakQueuedBytes());
        // Peer 0's writer still sits in its socket; the pupil's end going
        // away lets it return before the publisher ends.
        peers[0]->hangUp();
    }
    // What waited stayed within one peer's bound in bytes (a stroke more at most).
    EXPECT_LE(peak, kPeerLimit + kptest::strokeRecord(0).size());
    // Peer 0 is named once, when dropped; its hung write failing later adds no line.
    EXPECT_EQ(warnings.count("network peer dropped"), 1);
    EXPECT_EQ(warnings.count("network sink refused event"), 0);
    EXPECT_LT(peers[0]->calls.load(), kStrokes) << "the stalled peer was served on";

    // Let the readers take the last bytes, then check every other peer.
    for (int i = 1; i < kPeers; ++i) peers[size_t(i)]->waitForArrivals(kStrokes, std::chrono::seconds(5));
    std::vector<int64_t> latencies;
    for (int i = 1; i < kPeers; ++i) {
        SCOPED_TRACE(i);
        const auto got = peers[size_t(i)]->arrivals();
        ASSERT_EQ(got.size(), size_t(kStrokes));
        for (int s = 0; s < kStrokes; ++s) {
            EXPECT_EQ(got[size_t(s)].first, s) << "strokes out of order";
            const int64_t ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(got[size_t(s)].second - published[size_t(s)]).count();
            latencies.push_back(ms);
            // A tick is 100 ms; a peer held up by the one that stopped reading
            // would wait until that one is dropped (seconds), so ten ticks
            // tell a stall from a loaded machine's late wake-up.
            EXPECT_LT(ms, 1000) << "stroke " << s;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    RecordProperty("latency_p50_ms", int(latencies[latencies.size() / 2]));
    RecordProperty("latency_max_ms", int(latencies.back()));
    for (auto& p : peers) p->close();
}

TEST(NetworkPeers, ASinkThatRefusesAWriteIsUnsubscribedAfterThatOneFailure) {
    WarningCounter warnings;
    kptest::TempRoot root;
    DocumentFixture teacher;
    const QString folder = root.path() + QStringLiteral("/teacher/");
    QDir().mkpath(folder);
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    teacher.presentation->SetDataFolder(folder);
    teacher.presentation->SetModules(modules.get());
    teacher.presentation->SetCanvasWnd(7);
    teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<RefusingSink> gone = RefusingSink::create();
    kp::ComPtr<kptest::LoopbackSink> pupil = kptest::LoopbackSink::create();
    DWORD goneCookie = 0, pupilCookie = 0;
    teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(gone.get()), &goneCookie);
    teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(pupil.get()), &pupilCookie);
    CKpNetworkPublisher& publisher = teacher.presentation->commandBuffer()->Publish().Publisher();

    ASSERT_EQ(teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    ASSERT_TRUE(publisher.WaitIdle(3000));
    EXPECT_EQ(gone->calls.load(), 1);
    // The next commands go to the pupil alone; the gone peer is no longer subscribed.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(teacher.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr), S_OK);
    ASSERT_TRUE(publisher.WaitIdle(3000));
    EXPECT_EQ(gone->calls.load(), 1);
    EXPECT_EQ(pupil->recordCount(), 5);
    QList<kp::ComPtr<IDispatch>> now;
    ASSERT_EQ(teacher.presentation->GetNetworkSinks(&now), S_OK);
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.front().get(), static_cast<IDispatch*>(pupil.get()));
    EXPECT_EQ(warnings.count("network sink refused event"), 1);
    teacher.presentation->m_networkEvents.Unadvise(pupilCookie);
}

TEST(NetworkPeers, APeerPastItsByteLimitIsDroppedWhileTheOthersGetEveryEntry) {
    WarningCounter warnings;
    kp::ComPtr<kptest::LoopbackSink> stalled = kptest::LoopbackSink::create();
    kp::ComPtr<kptest::LoopbackSink> live = kptest::LoopbackSink::create();
    stalled->stall = true;
    const QList<kp::ComPtr<IDispatch>> sinks{kp::ComPtr<IDispatch>(static_cast<IDispatch*>(stalled.get())),
                                             kp::ComPtr<IDispatch>(static_cast<IDispatch*>(live.get()))};
    CKpNetworkPublisher publisher(10, 3000);
    publisher.StartTimer();
    ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Slides_Delete"), sinks, {}, QByteArray(1000, 0)}));
    ASSERT_TRUE(stalled->waitForRecords(1));
    ASSERT_TRUE(live->waitForRecords(1));
    // The stalled peer sits in its first record: three more fit its 3000
    // bytes, the fourth does not; the live peer takes each on the next tick.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Slides_Delete"), sinks, {}, QByteArray(1000, 0)}));
        ASSERT_TRUE(live->waitForRecords(2 + i));
    }
    EXPECT_TRUE(publisher.WaitIdle(3000));
    EXPECT_EQ(live->recordCount(), 5);
    EXPECT_EQ(stalled->recordCount(), 1);
    EXPECT_EQ(publisher.PeerCount(), 1);
    EXPECT_EQ(warnings.count("network peer dropped"), 1);
    EXPECT_EQ(publisher.Sent(), 5);
    stalled->release();
}

// A peer dropped for its full queue connects again: it is first sent every
// entry published so far, in order, then what follows; the peer that stayed
// gets each entry once.
TEST(NetworkPeers, APeerThatRejoinsAfterItWasDroppedIsSentTheWholeLessonFirst) {
    WarningCounter warnings;
    kp::ComPtr<kptest::LoopbackSink> stalled = kptest::LoopbackSink::create();
    kp::ComPtr<kptest::LoopbackSink> live = kptest::LoopbackSink::create();
    stalled->stall = true;
    const kp::ComPtr<IDispatch> stalledSink(static_cast<IDispatch*>(stalled.get()));
    const kp::ComPtr<IDispatch> liveSink(static_cast<IDispatch*>(live.get()));
    CKpNetworkPublisher publisher(10, 3000);
    publisher.StartTimer();
    const auto entry = [](int n) { return QByteArray(1000, char('a' + n)); };
    int published = 0;
    const auto publish = [&](const QList<kp::ComPtr<IDispatch>>& sinks) {
        return publisher.Append(KpPublishEntry{QStringLiteral("Slides_Delete"), sinks, {}, entry(published++)});
    };
    // The stalled peer sits in its first record and is dropped on the fifth.
    ASSERT_TRUE(publish({stalledSink, liveSink}));
    ASSERT_TRUE(stalled->waitForRecords(1));
    ASSERT_TRUE(live->waitForRecords(1));
    for (int i = 1; i < 5; ++i) {
        ASSERT_TRUE(publish({stalledSink, liveSink}));
        ASSERT_TRUE(live->waitForRecords(1 + i));
    }
    ASSERT_EQ(publisher.TakeDroppedSinks().size(), 1);
    ASSERT_EQ(warnings.count("network peer dropped"), 1);
    stalled->release();
    const auto gone = Clock::now() + std::chrono::seconds(5);
    while (stalled->recordCount() != 1 && Clock::now() < gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stalled->takeRecords();

    // The same sink subscribed again: the sixth entry brings the five before it.
    ASSERT_TRUE(publish({stalledSink, liveSink}));
    ASSERT_TRUE(stalled->waitForRecords(6));
    ASSERT_TRUE(live->waitForRecords(6));
    ASSERT_TRUE(publisher.WaitIdle(3000));
    const QList<QByteArray> rejoined = stalled->takeRecords();
    const QList<QByteArray> stayed = live->takeRecords();
    ASSERT_EQ(rejoined.size(), 6);
    ASSERT_EQ(stayed.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rejoined[i], entry(i)) << "entry " << i << " of the rejoined peer";
        EXPECT_EQ(stayed[i], entry(i)) << "entry " << i << " of the peer that stayed";
    }
    EXPECT_EQ(publisher.PeerCount(), 2);
    EXPECT_EQ(publisher.Sent(), 6);
    // The catching up does not count against the rejoined peer's bound.
    EXPECT_EQ(warnings.count("network peer dropped"), 1);
}

// The lesson kept for joining peers is bounded in bytes: past the bound a
// joining peer gets what follows only, and the publisher says so.
TEST(NetworkPeers, PastItsBoundTheLessonKeptForJoiningPeersIsGivenUpWithOneLine) {
    WarningCounter warnings;
    kp::ComPtr<kptest::LoopbackSink> first = kptest::LoopbackSink::create();
    kp::ComPtr<kptest::LoopbackSink> late = kptest::LoopbackSink::create();
    const kp::ComPtr<IDispatch> firstSink(static_cast<IDispatch*>(first.get()));
    const kp::ComPtr<IDispatch> lateSink(static_cast<IDispatch*>(late.get()));
    CKpNetworkPublisher publisher(10, 1 << 20, 2500);
    publisher.StartTimer();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Slides_Delete"), {firstSink}, {}, QByteArray(1000, 'x')}));
    ASSERT_TRUE(publisher.WaitIdle(3000));
    EXPECT_EQ(warnings.count("network lesson passed"), 1);
    ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Slides_Delete"), {firstSink, lateSink}, {}, QByteArray(10, 'y')}));
    ASSERT_TRUE(publisher.WaitIdle(3000));
    ASSERT_TRUE(late->waitForRecords(1));
    const QList<QByteArray> got = late->takeRecords();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QByteArray(10, 'y'));
    EXPECT_EQ(first->recordCount(), 4);
    EXPECT_EQ(warnings.count("network lesson passed"), 1);
}

TEST(NetworkPeers, RecordsDueTogetherLeaveInOneWriteInTheirOrderUpToTheNextAnnouncedFile) {
    kp::ComPtr<kptest::SocketPeerSink> peer = kptest::SocketPeerSink::create();
    ASSERT_TRUE(peer->open(true));
    const QList<kp::ComPtr<IDispatch>> sinks{kp::ComPtr<IDispatch>(static_cast<IDispatch*>(peer.get()))};
    constexpr int kRecords = 8, kWithFile = 5;
    {
        CKpNetworkPublisher publisher(100);
        // Everything is queued before the tick that sends it: one run of
        // records up to the one whose file is announced first, one from it on.
        for (int s = 0; s < kRecords; ++s) {
            QList<QPair<QString, QString>> files;
            if (s == kWithFile) files.append({QStringLiteral("/nowhere/picture.png"), QStringLiteral("Temp/NET_1.png")});
            ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Item_Create"), sinks, files, kptest::strokeRecord(s)}));
        }
        publisher.StartTimer();
        ASSERT_TRUE(publisher.WaitIdle(10000)) << publisher.Pending() << " entries still pending";
    }
    peer->waitForArrivals(kRecords, std::chrono::seconds(10));
    const auto got = peer->arrivals();
    ASSERT_EQ(got.size(), size_t(kRecords));
    for (int s = 0; s < kRecords; ++s) EXPECT_EQ(got[size_t(s)].first, s) << "records out of order";
    EXPECT_EQ(peer->calls.load(), 2) << "records due together were not written together";
    // The file was announced after the records before its own, none half written.
    EXPECT_EQ(peer->announcements(), std::vector<int>{kWithFile});
    peer->close();
}

// A pupil's machine that stops reading for a while: its socket fills, its
// writer takes over from the tick and waits on it while the others keep
// their tick; once it reads again it gets everything, in order, the file
// announced before its record, and nothing is dropped. The first strokes
// are queued before the timer starts, so the first tick hands every peer
// more than its sockets take: the records not taken go first after it, ahead
// of the entry that announces a file and what follows.
TEST(NetworkPeers, APeerWhoseSocketFillsCatchesUpInOrderWhileTheOthersKeepTheirTick) {
    constexpr int kPeers = 3;
    constexpr int kQueued = 24;  // before the timer starts: about 400 kB
    constexpr int kStrokes = 44; // the rest every 25 ms on the running timer
    constexpr int kWithFile = 10;
    WarningCounter warnings;
    std::vector<kp::ComPtr<kptest::SocketPeerSink>> peers;
    QList<kp::ComPtr<IDispatch>> sinks;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(kptest::SocketPeerSink::create());
        ASSERT_TRUE(peers.back()->open(true)) << "peer " << i;
        sinks << kp::ComPtr<IDispatch>(static_cast<IDispatch*>(peers.back().get()));
    }
    kptest::SocketPeerSink& held = *peers[0];
    held.holdReading(true);
    std::vector<Clock::time_point> published(kStrokes);
    {
        CKpNetworkPublisher publisher(100);
        for (int s = 0; s < kStrokes; ++s) {
            if (s == kQueued) publisher.StartTimer();
            QList<QPair<QString, QString>> files;
            if (s == kWithFile) files.append({QStringLiteral("/nowhere/picture.png"), QStringLiteral("Temp/NET_1.png")});
            published[size_t(s)] = Clock::now();
            ASSERT_TRUE(publisher.Append(KpPublishEntry{QStringLiteral("Item_Create"), sinks, files, kptest::strokeRecord(s)}));
            if (s >= kQueued) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // The others take everything while the held peer still does not read.
        for (int i = 1; i < kPeers; ++i) peers[size_t(i)]->waitForArrivals(kStrokes, std::chrono::seconds(20));
        EXPECT_GT(held.wouldWait.load(), 0) << "the held peer's socket never filled";
        EXPECT_LT(held.arrivals().size(), size_t(kStrokes));
        held.holdReading(false);
        ASSERT_TRUE(publisher.WaitIdle(20000)) << publisher.Pending() << " entries still pending";
        EXPECT_EQ(publisher.PeerCount(), kPeers);
        EXPECT_TRUE(publisher.TakeDroppedSinks().isEmpty());
    }
    EXPECT_EQ(warnings.count("network peer dropped"), 0);
    EXPECT_EQ(warnings.count("network sink refused event"), 0);
    held.waitForArrivals(kStrokes, std::chrono::seconds(20));
    for (int i = 0; i < kPeers; ++i) {
        SCOPED_TRACE(i);
        const auto got = peers[size_t(i)]->arrivals();
        ASSERT_EQ(got.size(), size_t(kStrokes));
        for (int s = 0; s < kStrokes; ++s) {
            // A record written in pieces around a full socket arrives whole
            // (-2 is one whose lengths do not add up).
            EXPECT_EQ(got[size_t(s)].first, s) << "strokes out of order or broken";
            if (i == 0 || s < kQueued) continue;
            // As in the class of forty: ten ticks tell a stall from a loaded
            // machine's late wake-up.
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(got[size_t(s)].second - published[size_t(s)]).count(), 1000)
                << "stroke " << s << " waited for the held peer";
        }
        EXPECT_EQ(peers[size_t(i)]->announcements(), std::vector<int>{kWithFile});
    }
    RecordProperty("held_peer_would_wait", held.wouldWait.load());
    for (auto& p : peers) p->close();
}
