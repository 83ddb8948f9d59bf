// Window messages: in one thread, between threads, and between two processes
// (this test program started again as a peer window), with malformed
// packets, a refused peer and a peer that never reads its answers.
#include "platform/win/KpWindowMessages.h"

#include "support/KpRawWindowPacket.h"
#include "support/TempRoot.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kp::win;

namespace {

// The peer is this same program, so both processes agree on these numbers.
constexpr UINT kAdd = WM_USER + 1;          // answers wParam + lParam
constexpr UINT kReplyEarly = WM_USER + 2;   // ReplyMessage(wParam * 2), returns 99
constexpr UINT kPostBack = WM_USER + 3;     // posts kPosted(wParam) to the window in lParam
constexpr UINT kPosted = WM_USER + 4;
constexpr UINT kSendBack = WM_USER + 5;     // sends kAdd(wParam, 1) to the window in lParam, + 1000
constexpr UINT kSlow = WM_USER + 7;         // sleeps 400 ms
constexpr UINT kRecord = WM_USER + 8;       // keeps wParam in a list
constexpr UINT kRecorded = WM_USER + 9;     // answers how many were kept (wParam 0) or how many came out of order (1)
constexpr UINT kQuit = WM_USER + 16;

const char* const kRoleVar = "KP_WINMSG_TEST_ROLE";

// The peer process: one window titled by the environment that serves the
// messages above until told to quit (or 20 s pass).
int runPeer() {
    // QCoreApplication keeps references to argc and argv, so they are declared before app and
    // outlive it.
    int argc = 1;
    char name[] = "peer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString title = QString::fromLocal8Bit(qgetenv("KP_WINMSG_TEST_TITLE"));
    // Static storage lets the procedure below use the list without a capture.
    static std::vector<WPARAM> kept;
    HWND self = CreateMessageWindow(QStringLiteral("KpTestPeer"), title,
                                    [](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        switch (msg) {
        case kRecord: kept.push_back(wp); return 0;
        case kRecorded: {
            if (wp == 0)
                return LRESULT(kept.size());
            // Counts the positions whose value is not their index: 0, 2, 1 gives 2, and 0, 1, 2
            // gives 0.
            LRESULT disorder = 0;
            for (size_t i = 0; i < kept.size(); ++i)
                disorder += kept[i] != WPARAM(i) ? 1 : 0;
            return disorder;
        }
        case kAdd: return LRESULT(wp) + lp;
        // The sender already has its answer when the procedure returns, so it sees wParam * 2 and
        // not the 99.
        case kReplyEarly: ReplyMessage(LRESULT(wp) * 2); return 99;
        case kPostBack: PostMessage(reinterpret_cast<HWND>(lp), kPosted, wp, 7); return 1;
        // Sends to a window whose process is itself waiting for this answer, so that process must
        // serve kAdd while it waits. For wParam 41 the result is 41 + 1 + 1000 = 1042.
        case kSendBack: return SendMessage(reinterpret_cast<HWND>(lp), kAdd, wp, 1) + 1000;
        case kSlow: kptest::holdStill(std::chrono::milliseconds(400)); return 5; // a window that answers late
        case WM_COPYDATA: {
            // The structure and its bytes are read through pointers of this process, so the
            // sender's data must have been carried over, not just its addresses.
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            LRESULT sum = LRESULT(cds->dwData);
            for (DWORD i = 0; i < cds->cbData; ++i)
                sum += static_cast<const unsigned char*>(cds->lpData)[i];
            // Bytes are added as unsigned, so values from 0x80 up do not lower the sum.
            return sum;
        }
        // Quitting from a timer lets the procedure return its 1 before the event loop ends.
        case kQuit: QTimer::singleShot(0, qApp, &QCoreApplication::quit); return 1;
        default: return 0;
        }
    });
    if (!self)
        return 3;
    // Ends a peer whose parent died or failed before it could send kQuit.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    DestroyWindow(self);
    shutdownMessageBus();
    return 0;
}

// Runs the peer role before the tests start when this program was started as one.
const bool g_peerRole = [] {
    // This runs while the program's globals are initialised, before main(), so a peer serves its
    // window and exits without starting a test. _exit also skips the destructors of globals.
    if (qEnvironmentVariable(kRoleVar) == QLatin1String("peer"))
        ::_exit(runPeer());
    return false;
}();

// Makes the application on first use and then hands out the same one. It is not deleted, and it
// keeps references to argc and argv, which is why those are static.
QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "test_platform_win";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return QCoreApplication::instance();
}

// Waits by running this thread's event loop in slices of up to 5 ms, since window procedures of
// this thread get their posts and foreign sends from it. The condition is tested before the first
// slice; false means that ms passed without it coming true.
template <typename Pred> bool spinUntil(Pred pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// What a window procedure saw. The procedures store the parameters before they raise count, so a
// test that waits for count can read the rest.
struct Received {
    std::atomic<int> count{0};
    std::atomic<intptr_t> lastW{0}, lastL{0};
    std::atomic<bool> fromOtherProcess{false};
};

// Gives each test its own runtime folder and a fresh message bus. m_root is built before SetUp()
// and destroyed after TearDown(), so the folder outlives the bus that listens in it.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        shutdownMessageBus(); // listen below this test's runtime folder
        setPeerUidCheck(nullptr);
    }
    void TearDown() override {
        // A test may stop at a failed assertion with its own check still installed; the next one
        // must not inherit it.
        setPeerUidCheck(nullptr);
        shutdownMessageBus();
    }
    kptest::TempRoot m_root;
};

TEST_F(WindowMessages, InOneProcessSendPostPropsAndFind) {
    Received rx;
    HWND w = CreateMessageWindow(QStringLiteral("KpLocal"), QStringLiteral("Local One"),
                                 [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kPosted) {
            rx.lastW = intptr_t(wp);
            rx.lastL = lp;
            ++rx.count;
            return 0;
        }
        if (msg == kReplyEarly) {
            EXPECT_TRUE(ReplyMessage(LRESULT(wp) * 2));
            EXPECT_FALSE(ReplyMessage(1)); // only once
            return 99;
        }
        if (msg == kAdd)
            return LRESULT(wp) + lp;
        return 0;
    });
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, kAdd, 40, 2), 42);
    const SendOutcome early = SendMessageEx(w, kReplyEarly, 21, 0, -1);
    EXPECT_TRUE(early.delivered);
    EXPECT_TRUE(early.replied);
    // 21 * 2 from ReplyMessage(); the 99 returned afterwards is dropped.
    EXPECT_EQ(early.result, 42);
    const SendOutcome plain = SendMessageEx(w, kAdd, 1, 1, -1);
    EXPECT_TRUE(plain.delivered);
    // replied tells an early ReplyMessage() from an ordinary return, although both deliver a
    // result.
    EXPECT_FALSE(plain.replied);
    EXPECT_FALSE(ReplyMessage(5)); // outside any sent message

    // Posting returns at once; the procedure runs on the event loop.
    ASSERT_TRUE(PostMessage(w, kPosted, 5, -6));
    // No event has been processed since the post, so the procedure cannot have run yet.
    EXPECT_EQ(rx.count, 0);
    ASSERT_TRUE(spinUntil([&] { return rx.count == 1; }));
    EXPECT_EQ(rx.lastW, 5);
    EXPECT_EQ(rx.lastL, -6);

    EXPECT_TRUE(SetProp(w, QStringLiteral("Board"), 77));
    EXPECT_EQ(GetProp(w, QStringLiteral("Board")), 77u);
    // Removing hands back the stored value; after that the property reads as 0, like one that was
    // not set.
    EXPECT_EQ(RemoveProp(w, QStringLiteral("Board")), 77u);
    EXPECT_EQ(GetProp(w, QStringLiteral("Board")), 0u);

    // A null string leaves that criterion open; when class and title are both given, both must
    // match.
    EXPECT_EQ(FindWindow(QStringLiteral("KpLocal"), QString()), w);
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Local One")), w);
    EXPECT_EQ(FindWindow(QStringLiteral("KpLocal"), QStringLiteral("Other")), nullptr);
    EXPECT_TRUE(SetWindowText(w, QStringLiteral("Renamed")));
    EXPECT_EQ(GetWindowText(w), QStringLiteral("Renamed"));
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Renamed")), w);
    EXPECT_EQ(GetClassName(w), QStringLiteral("KpLocal"));
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    EXPECT_EQ(pid, DWORD(::getpid()));

    // A post queued before the window goes is dropped with it.
    ASSERT_TRUE(PostMessage(w, kPosted, 9, 9));
    EXPECT_TRUE(DestroyWindow(w));
    // Gives the queued post its chance to run; count staying at 1 shows that it went with the
    // window.
    QCoreApplication::processEvents();
    EXPECT_EQ(rx.count, 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostMessage(w, kPosted, 1, 1));
    EXPECT_FALSE(SendMessageEx(w, kAdd, 1, 1, 100).delivered);
    EXPECT_EQ(FindWindow(QStringLiteral("KpLocal"), QString()), nullptr);
}

TEST_F(WindowMessages, FromAnotherThreadTheProcedureRunsOnTheOwnersLoop) {
    // Kept to compare with the thread the procedure runs on, which must be the window's creator
    // and not the sender.
    QThread* owner = QThread::currentThread();
    std::atomic<bool> onOwner{true};
    HWND w = CreateMessageWindow(QStringLiteral("KpLocal"), QString(), [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (QThread::currentThread() != owner)
            onOwner = false;
        if (msg == kSlow) {
            QThread::msleep(300);
            return 5;
        }
        if (msg == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            return LRESULT(cds->dwData) + LRESULT(cds->cbData);
        }
        return LRESULT(wp) + lp;
    });
    SendOutcome sent, slow;
    LRESULT copy = 0;
    // Values that a timeout must change or leave alone: timeoutResult has to become 0, while
    // timedOut must keep 12345.
    DWORD_PTR timedOut = 12345;
    LRESULT timeoutResult = 1;
    std::atomic<bool> done{false};
    std::thread t([&] {
        sent = SendMessageEx(w, kAdd, 3, 4, 2000);
        QByteArray bytes("abcdef");
        COPYDATASTRUCT cds{1589, DWORD(bytes.size()), bytes.data()};
        copy = SendMessage(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        timeoutResult = SendMessageTimeout(w, kSlow, 0, 0, SMTO_BLOCK, 50, &timedOut);
        // The owner may still be inside the 300 ms of the message given up above, so this one can
        // wait for that rest and then for its own 300 ms; the 2000 ms limit covers both.
        slow = SendMessageEx(w, kSlow, 0, 0, 2000);
        done = true;
    });
    // The sends are answered by this thread's loop, so it has to run until they are through;
    // joining straight away would leave both threads waiting for each other.
    EXPECT_TRUE(spinUntil([&] { return done.load(); }));
    // Joining also makes the plain variables written by the thread ready to read here.
    t.join();
    EXPECT_TRUE(onOwner);
    EXPECT_TRUE(sent.delivered);
    EXPECT_EQ(sent.result, 7);
    EXPECT_EQ(copy, 1589 + 6);
    EXPECT_EQ(timeoutResult, 0); // gave up after 50 ms
    EXPECT_EQ(timedOut, 12345u);
    EXPECT_TRUE(slow.delivered);
    EXPECT_EQ(slow.result, 5);
    DestroyWindow(w);
}

// A second process with one window, started from this program.
class Peer {
public:
    // Starts this program again with the role and title in its environment and waits until the
    // window can be found. If that fails the handle stays null, so a test must check hwnd() before
    // it uses the peer.
    explicit Peer(const QString& title) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRoleVar), QStringLiteral("peer"));
        env.insert(QStringLiteral("KP_WINMSG_TEST_TITLE"), title);
        m_proc.setProcessEnvironment(env);
        m_proc.setProgram(QCoreApplication::applicationFilePath());
        m_proc.setArguments({});
        m_proc.start();
        m_proc.waitForStarted(5000);
        // The condition stores the handle as a side effect, so m_hwnd is set once the wait
        // succeeds.
        spinUntil([&] { return (m_hwnd = FindWindow(QStringLiteral("KpTestPeer"), title)) != nullptr; });
    }
    // Asks a peer that is still running to quit, and kills it if it has not ended after 3 s, so no
    // process is left behind when a test stops early.
    ~Peer() {
        if (m_proc.state() != QProcess::NotRunning) {
            PostMessage(m_hwnd, kQuit, 0, 0);
            if (!m_proc.waitForFinished(3000)) {
                m_proc.kill();
                m_proc.waitForFinished(1000);
            }
        }
    }
    HWND hwnd() const { return m_hwnd; }
    QProcess& process() { return m_proc; }

private:
    QProcess m_proc;
    HWND m_hwnd = nullptr;
};

TEST_F(WindowMessages, BetweenProcesses) {
    Received rx;
    HWND mine = CreateMessageWindow(QStringLiteral("KpLocal"), QStringLiteral("Parent"),
                                    [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kPosted) {
            rx.lastW = intptr_t(wp);
            rx.lastL = lp;
            rx.fromOtherProcess = InMessageFromOtherProcess();
            ++rx.count;
        }
        if (msg == kAdd)
            return LRESULT(wp) + lp;
        return 0;
    });
    // A message of this process is known as one: its parameters may be addresses here.
    EXPECT_FALSE(InMessageFromOtherProcess());
    ASSERT_TRUE(PostMessage(mine, kPosted, 1, 2));
    ASSERT_TRUE(spinUntil([&] { return rx.count == 1; }));
    EXPECT_FALSE(rx.fromOtherProcess);
    // Starts the count anew, so that the wait for 1 further down can be met just by the peer's
    // post.
    rx.count = 0;
    Peer peer(QStringLiteral("Peer Window"));
    ASSERT_NE(peer.hwnd(), nullptr) << "peer window not found";
    HWND p = peer.hwnd();
    DWORD pid = 0;
    GetWindowThreadProcessId(p, &pid);
    // The handle leads to the process that owns the window, here the child and not this one.
    EXPECT_EQ(qint64(pid), peer.process().processId());
    EXPECT_TRUE(IsWindow(p));
    EXPECT_EQ(GetWindowText(p), QStringLiteral("Peer Window"));
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Peer Window")), p);

    EXPECT_EQ(SendMessage(p, kAdd, 1000, -1), 999);
    const SendOutcome early = SendMessageEx(p, kReplyEarly, 50, 0, 2000);
    EXPECT_TRUE(early.delivered);
    EXPECT_TRUE(early.replied);
    EXPECT_EQ(early.result, 100);
    const SendOutcome late = SendMessageEx(p, kAdd, 2, 2, 2000);
    EXPECT_FALSE(late.replied);
    EXPECT_EQ(late.result, 4);

    // The length is given, so the array holds the three bytes without the closing zero; the peer
    // answers 1587 + 1 + 2 + 3.
    QByteArray bytes("\x01\x02\x03", 3);
    COPYDATASTRUCT cds{1587, DWORD(bytes.size()), bytes.data()};
    EXPECT_EQ(SendMessage(p, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&cds)),
              1587 + 6);

    // The peer posts back to our window, and sends to it while we wait for it.
    EXPECT_EQ(SendMessage(p, kPostBack, 31, reinterpret_cast<LPARAM>(mine)), 1);
    // The answer to kPostBack can come before the post itself, which this thread's loop still has
    // to deliver.
    ASSERT_TRUE(spinUntil([&] { return rx.count == 1; }));
    EXPECT_EQ(rx.lastW, 31);
    EXPECT_EQ(rx.lastL, 7);
    EXPECT_TRUE(rx.fromOtherProcess) << "the peer's post is known as another process's";
    // The mark holds while the procedure runs for that message and is gone afterwards.
    EXPECT_FALSE(InMessageFromOtherProcess());
    // The peer calls back with kAdd(41, 1) while this thread waits, gets 42 and adds 1000.
    EXPECT_EQ(SendMessageEx(p, kSendBack, 41, reinterpret_cast<LPARAM>(mine), 3000).result, 1042);

    DWORD_PTR r = 0;
    // The peer sleeps 400 ms and the sender waits 100, so the 0 is a timeout and the answer 5 is
    // still to come.
    EXPECT_EQ(SendMessageTimeout(p, kSlow, 0, 0, SMTO_ABORTIFHUNG, 100, &r), 0);
    // The late answer of the slow message does not confuse the next one.
    EXPECT_EQ(SendMessageEx(p, kAdd, 5, 5, 3000).result, 10);

    // A refused peer: with a check that refuses everyone nothing reaches it.
    setPeerUidCheck([](uid_t, uid_t) { return false; });
    shutdownMessageBus(); // forget the connections made under the old check
    EXPECT_FALSE(SendMessageEx(p, kAdd, 1, 1, 500).delivered);
    setPeerUidCheck(nullptr);
    // The peer has been running all along; with the usual check back, the send connects anew and
    // is served.
    EXPECT_EQ(SendMessageEx(p, kAdd, 1, 1, 2000).result, 2);

    PostMessage(p, kQuit, 0, 0);
    // The process must be gone before the checks below, which want its window unknown to the bus.
    ASSERT_TRUE(peer.process().waitForFinished(5000));
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(SendMessageEx(p, kAdd, 1, 1, 500).delivered);
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Peer Window")), nullptr);
    DestroyWindow(mine);
}

TEST_F(WindowMessages, MessagesPostedToAnotherProcessFromSeveralThreadsArriveInTheOrderTheyWerePosted) {
    Peer peer(QStringLiteral("Order Window"));
    ASSERT_NE(peer.hwnd(), nullptr) << "peer window not found";
    const HWND p = peer.hwnd();
    // Four threads take turns: each posts the next number once the one
    // before has been posted by another thread.
    constexpr int kThreads = 4, kEach = 300;
    std::atomic<int> next{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Thread t takes the numbers t, t + 4, t + 8 and so on: thread 2 posts 6 in round
                // 1. Together the threads cover 0 to 1199 without a gap.
                const int n = i * kThreads + t;
                while (next.load() != n)
                    std::this_thread::yield();
                PostMessage(p, kRecord, WPARAM(n), 0);
                // The turn passes on after PostMessage() has returned, so two posts do not overlap
                // and a wrong order in the peer must come from the delivery.
                next.store(n + 1);
            }
        });
    // Posting does not need this thread's loop, so it can simply join.
    for (std::thread& t : posters)
        t.join();
    // The peer keeps the numbers as they arrive; the wait ends when it reports 1200 of them.
    ASSERT_TRUE(spinUntil([&] { return SendMessageEx(p, kRecorded, 0, 0, 2000).result == kThreads * kEach; }, 10000))
        << SendMessageEx(p, kRecorded, 0, 0, 2000).result << " arrived";
    EXPECT_EQ(SendMessageEx(p, kRecorded, 1, 0, 2000).result, 0) << "messages out of order";
}

// Raw packets at this process's own socket, from a thread.
using kptest::RawWire;
using kptest::rawConnect;

TEST_F(WindowMessages, MalformedPacketsRefusedPeersAndPeersThatNeverRead) {
    std::atomic<int> calls{0};
    HWND w = CreateMessageWindow(QStringLiteral("KpLocal"), QString(), [&](HWND, UINT, WPARAM wp, LPARAM lp) -> LRESULT {
        ++calls;
        return LRESULT(wp) + lp;
    });
    // The counters are compared as differences, so what they held before this test does not
    // matter.
    const MessageBusStats before = messageBusStats();
    std::atomic<bool> done{false};
    int answered = -1;
    int64_t answer = 0;
    std::thread t([&] {
        // The client needs its own thread, because its blocking calls wait for a bus served by
        // this test's event loop.
        const int fd = rawConnect();
        if (fd < 0) {
            // Ends the wait at once when there is no connection; answered stays -1 and fails the
            // test.
            done = true;
            return;
        }
        RawWire bad;
        bad.magic = 0x12345678; // wrong marker
        ::send(fd, &bad, sizeof bad, 0);
        RawWire longer;
        longer.hwnd = reinterpret_cast<uintptr_t>(w);
        longer.dataLen = 5000; // more than the packet holds
        ::send(fd, &longer, sizeof longer, 0);
        ::send(fd, &longer, 20, 0); // shorter than a header
        // The data length is true this time, 2 bytes after a 56-byte header, which makes the
        // packet 58 bytes. The text length of 60 points beyond them.
        RawWire textBeyond = longer;
        textBeyond.kind = 4;
        textBeyond.dataLen = 2;
        textBeyond.text1 = 60;
        char pkt[58];
        std::memcpy(pkt, &textBeyond, sizeof textBeyond);
        pkt[56] = 'a';
        pkt[57] = 'b';
        ::send(fd, pkt, sizeof pkt, 0);
        RawWire unknownKind = longer;
        unknownKind.dataLen = 0;
        unknownKind.kind = 99;
        ::send(fd, &unknownKind, sizeof unknownKind, 0);
        // A good request after all that is still served.
        RawWire good;
        good.hwnd = reinterpret_cast<uintptr_t>(w);
        // The reply repeats the number, which shows that it answers this request and not one of
        // the five before it.
        good.seq = 77;
        ::send(fd, &good, sizeof good, 0);
        RawWire reply{};
        const ssize_t n = ::recv(fd, &reply, sizeof reply, 0);
        answered = int(n == sizeof reply && reply.seq == 77 ? reply.flags : -1);
        answer = reply.lParam;
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }));
    t.join();
    EXPECT_EQ(answered, 1); // delivered, not replied early
    // The request sets neither parameter, so this is the sum of the values a RawWire starts with.
    EXPECT_EQ(answer, 5);
    // The five malformed packets must not reach the procedure, even those that name a real window.
    EXPECT_EQ(calls, 1);
    // Wrong marker, data length too large, packet too short, text beyond the data, and unknown
    // kind.
    EXPECT_GE(messageBusStats().rejectedPackets - before.rejectedPackets, 5u);

    // A peer of another user (the check refuses it) gets no service at all.
    setPeerUidCheck([](uid_t peer, uid_t own) { return peer != own; });
    // The check accepts a peer whose user differs from this process's, so a connection from this
    // same process is refused just as a stranger's would normally be.
    done = false;
    // Starts above 0, so the test cannot pass unless recv() has reported the end or an error.
    ssize_t got = 1;
    // A thread object may take a new thread because the old one was joined; assigning over a
    // running one would end the program.
    t = std::thread([&] {
        const int fd = rawConnect();
        RawWire good;
        // The bus may have closed the connection by now, and without MSG_NOSIGNAL a send to it
        // would raise SIGPIPE and stop the test program.
        good.hwnd = reinterpret_cast<uintptr_t>(w);
        ::send(fd, &good, sizeof good, MSG_NOSIGNAL);
        RawWire reply{};
        got = ::recv(fd, &reply, sizeof reply, 0); // 0: closed without an answer
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }));
    t.join();
    EXPECT_LE(got, 0);
    EXPECT_EQ(messageBusStats().rejectedPeers - before.rejectedPeers, 1u);
    setPeerUidCheck(nullptr);

    // A peer that asks and asks but never reads its answers is dropped.
    done = false;
    t = std::thread([&] {
        const int fd = rawConnect();
        RawWire good;
        good.hwnd = reinterpret_cast<uintptr_t>(w);
        // 20 ms: when the buffers are full a send gives up with EAGAIN and the loop goes on, until
        // the closed connection brings another error and ends it.
        timeval tv{0, 20000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        for (int i = 0; i < 20000; ++i)
            if (::send(fd, &good, sizeof good, MSG_NOSIGNAL) < 0 && errno != EAGAIN)
                break;
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }, 20000));
    t.join();
    // The drop may be counted after the client is done, so the loop runs a little longer; the line
    // below judges the result.
    spinUntil([&] { return messageBusStats().droppedPeers > before.droppedPeers; }, 2000);
    EXPECT_GE(messageBusStats().droppedPeers - before.droppedPeers, 1u);
    // ...and the window is still served over the socket.
    done = false;
    // Back to -1, so the 1 from the first client cannot pass for this one's.
    answered = -1;
    t = std::thread([&] {
        const int fd = rawConnect();
        RawWire good;
        good.hwnd = reinterpret_cast<uintptr_t>(w);
        // 20 + 22 = 42, a sum different from the first client's 5, so an old answer would show.
        good.wParam = 20;
        good.lParam = 22;
        good.seq = 78;
        ::send(fd, &good, sizeof good, MSG_NOSIGNAL);
        RawWire reply{};
        const ssize_t n = ::recv(fd, &reply, sizeof reply, 0);
        answered = int(n == sizeof reply && reply.seq == 78 ? reply.flags : -1);
        answer = reply.lParam;
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }));
    t.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(answer, 42);
    DestroyWindow(w);
}

} // namespace
