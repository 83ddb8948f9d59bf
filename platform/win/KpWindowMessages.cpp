// Window messages in one process (Qt event loop) and between the processes of
// one user (one Unix sequenced-packet socket per process). See the header.
#include "platform/win/KpWindowMessages.h"

#include "platform/win/KpKnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWinMsg, "kp.win.messages")

namespace kp::win {
namespace {

// ---- handles ------------------------------------------------------------------

// A handle holds the owning process id in its upper 32 bits and the window's
// number within that process in the lower 32 bits, so that a handle passed in
// a message means the same window in every process.
uint64_t handleValue(HWND h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }
// Process 5 and window 3 give 0x0000000500000003. The value fits a handle because pointers are 64
// bits wide here; handlePid and handleId take the two halves apart again.
HWND makeHandle(uint32_t pid, uint32_t id) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>((uint64_t(pid) << 32) | id));
}
uint32_t handlePid(HWND h) { return static_cast<uint32_t>(handleValue(h) >> 32); }
uint32_t handleId(HWND h) { return static_cast<uint32_t>(handleValue(h) & 0xFFFFFFFFu); }
uint32_t ownPid() {
    static const uint32_t pid = static_cast<uint32_t>(::getpid());
    return pid;
}

// ---- answers to sent messages ----------------------------------------------------

// The way back to the sender of one sent message. Answered once; an answer
// that never comes (the window went away with the message still queued)
// is given as "not delivered" when the last holder lets go.
class Answer {
public:
    using Fn = std::function<void(bool delivered, bool replied, LRESULT result)>;
    explicit Answer(Fn fn) : m_fn(std::move(fn)) {}
    // Does nothing when an answer was already given, because give lets one call through.
    ~Answer() { give(false, false, 0); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    // The exchange lets one caller win. A ReplyMessage inside the procedure and the closing give
    // in runSent can both get here, and the sender hears the first of them. Returns true just for
    // the call that counted.
    bool give(bool delivered, bool replied, LRESULT result) {
        if (m_done.exchange(true))
            return false;
        if (m_fn)
            m_fn(delivered, replied, result);
        return true;
    }
    bool done() const { return m_done.load(); }

private:
    Fn m_fn;
    std::atomic<bool> m_done{false};
};

// The sent message the calling thread is handling now (innermost first).
struct SendFrame {
    // Frames live on the stack of runSent and are chained through outer, so nested sends unwind in
    // order. The shared pointer keeps the answer usable for as long as the procedure runs.
    std::shared_ptr<Answer> answer;
    bool foreign = false; // from another thread or process
    SendFrame* outer = nullptr;
};
// Null while the thread handles no sent message. ReplyMessage and InSendMessage look at this
// innermost frame.
thread_local SendFrame* tl_send = nullptr;

// True while the calling thread runs a procedure for a message that came
// from another process (sent or posted); a message of this process handled
// inside it sets it back for its own time.
thread_local bool tl_fromPeer = false;
struct PeerScope {
    bool outer;
    explicit PeerScope(bool peer) : outer(tl_fromPeer) { tl_fromPeer = peer; }
    ~PeerScope() { tl_fromPeer = outer; }
    PeerScope(const PeerScope&) = delete;
    PeerScope& operator=(const PeerScope&) = delete;
};

// ---- windows of this process -------------------------------------------------------

struct Window {
    uint32_t id = 0;
    // Fixed before the window enters the table and never changed, so it can be read without
    // g_winLock.
    QString className;
    // Can change at run time through SetWindowText; read and written under g_winLock.
    QString title;
    WindowProc proc;
    QThread* thread = nullptr;
    QPointer<QObject> context; // lives in the owning thread; queued calls go through it
    // Guarded by g_winLock, like the title.
    QHash<QString, quintptr> props;
    // Cleared by DestroyWindow. Calls still queued hold the window by shared pointer, so they find
    // this flag false instead of a freed object and skip the procedure.
    std::atomic<bool> alive{true};
};

// Guards the table and the titles and properties of its windows. It is not held while a window
// procedure runs, so a procedure may call SetProp, FindWindow or DestroyWindow without locking
// itself up.
std::mutex g_winLock;
QHash<uint32_t, std::shared_ptr<Window>> g_windows;
// Starts at 1 because findLocal uses 0 for "nothing found yet".
std::atomic<uint32_t> g_nextId{1};

// Empty for a null handle, a handle of another process and a window already destroyed. The shared
// pointer keeps the Window object valid after the lock is released, even if another thread
// destroys the window meanwhile.
std::shared_ptr<Window> localWindow(HWND h) {
    if (!h || handlePid(h) != ownPid())
        return {};
    std::lock_guard<std::mutex> lock(g_winLock);
    return g_windows.value(handleId(h));
}

// An empty class or title matches every window. The caller holds g_winLock, since the title may
// change.
bool matches(const Window& w, const QString& cls, const QString& title) {
    return (cls.isEmpty() || w.className == cls) && (title.isEmpty() || w.title == title);
}

HWND findLocal(const QString& cls, const QString& title) {
    std::lock_guard<std::mutex> lock(g_winLock);
    // The hash has no fixed order, so the lowest number is taken to make the result repeatable: if
    // windows 7 and 3 both match, 3 is returned, the one created first.
    uint32_t best = 0;
    for (auto it = g_windows.cbegin(); it != g_windows.cend(); ++it)
        if (it.value()->alive && matches(*it.value(), cls, title) && (best == 0 || it.key() < best))
            best = it.key();
    return best ? makeHandle(ownPid(), best) : nullptr;
}

// Runs the procedure for a sent message on the calling (owning) thread.
void runSent(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp,
             const std::shared_ptr<Answer>& answer, bool foreign, bool peer = false) {
    // The window may have been destroyed between queueing and running; the sender then hears "not
    // delivered".
    if (!w->alive) {
        answer->give(false, false, 0);
        return;
    }
    PeerScope scope(peer);
    // The frame must be in place before the procedure runs, since ReplyMessage finds the answer
    // through it. The previous frame is put back afterwards, so an outer message still being
    // handled can be answered again.
    SendFrame frame{answer, foreign, tl_send};
    tl_send = &frame;
    const LRESULT r = w->proc(makeHandle(ownPid(), w->id), msg, wp, lp);
    tl_send = frame.outer;
    // Has no effect when the procedure has already called ReplyMessage; otherwise its return value
    // is the result, with replied left false.
    answer->give(true, false, r);
}

// Queues a call on the window's own thread; false when the window is gone.
template <typename F> bool queueOnWindow(const std::shared_ptr<Window>& w, F&& f) {
    // True means queued, not run. If the context is deleted before its event loop gets to the
    // call, Qt discards the call with everything it captured; a captured Answer then reports "not
    // delivered" from its destructor.
    QObject* ctx = w->context.data();
    if (!ctx || !w->alive)
        return false;
    return QMetaObject::invokeMethod(ctx, std::forward<F>(f), Qt::QueuedConnection);
}

void deliverPosted(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp, bool peer = false) {
    if (!w->alive)
        return;
    // No SendFrame is set up and the return value is dropped, because nobody waits for a posted
    // message.
    PeerScope scope(peer);
    w->proc(makeHandle(ownPid(), w->id), msg, wp, lp);
}

// ---- messages whose parameters are addresses -----------------------------------------

// System messages whose wParam or lParam is an address in the sender's
// memory. Between processes such a number means nothing (or, worse, an
// address of the sender's choosing in the receiver), so none of them crosses:
// WM_COPYDATA is carried as a block of bytes when sent and refused when
// posted, and the others are refused both ways.
bool carriesAddress(UINT msg) {
    switch (msg) {
    case 0x0001: // WM_CREATE
    case 0x000C: // WM_SETTEXT
    case 0x000D: // WM_GETTEXT
    case 0x001A: // WM_SETTINGCHANGE
    case 0x0024: // WM_GETMINMAXINFO
    case 0x002B: // WM_DRAWITEM
    case 0x002C: // WM_MEASUREITEM
    case 0x002D: // WM_DELETEITEM
    case 0x0039: // WM_COMPAREITEM
    case 0x0046: // WM_WINDOWPOSCHANGING
    case 0x0047: // WM_WINDOWPOSCHANGED
    // Listed with the others, so code that sends must test for WM_COPYDATA before asking this
    // function, as sendRemote and the kSend branch of Bus::handle do. For posting, the plain
    // answer is enough.
    case WM_COPYDATA:
    case 0x004E: // WM_NOTIFY
    case 0x0053: // WM_HELP
    case 0x007C: // WM_STYLECHANGING
    case 0x007D: // WM_STYLECHANGED
    case 0x0081: // WM_NCCREATE
    case 0x0083: // WM_NCCALCSIZE
        return true;
    default:
        return false;
    }
}

// ---- packets between processes ---------------------------------------------------

enum Kind : uint8_t { kSend = 1, kPost = 2, kReply = 3, kFind = 4, kIsWindow = 5, kGetText = 6 };
// Flags of an answer. For the queries kFind, kIsWindow and kGetText, kDelivered simply means yes;
// for kSend it means the procedure took the message, and kReplied that the result came from
// ReplyMessage.
enum : uint8_t { kDelivered = 1, kReplied = 2 };
constexpr uint32_t kMagic = 0x4D57504Bu; // "KPWM"

// Header of each packet, copied as raw bytes. Both ends run on one machine, so no byte order is
// converted, but a changed field changes the format for every process taking part.
struct Wire {
    uint32_t magic = kMagic;
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint16_t text1 = 0; // bytes of the first of two texts in the data (kFind)
    // Chosen by the asking side and repeated in the answer, so that a late answer can be told from
    // the expected one. Posts leave it 0.
    uint32_t seq = 0;
    uint32_t msg = 0;
    uint32_t dataLen = 0;
    // Fills bytes 20 to 23 so that hwnd starts at byte 24 without hidden padding.
    uint32_t pad = 0;
    // The target window in a request; in the answer to kFind, the window found.
    uint64_t hwnd = 0;
    int64_t wParam = 0;
    // Carries the result in the answer to a sent message.
    int64_t lParam = 0;
    uint64_t extra = 0; // dwData of WM_COPYDATA
};
static_assert(sizeof(Wire) == 56, "packet header layout");
// Receive buffers are sized from this on both sides, and parsePacket refuses data that goes beyond
// it. A larger kMaxCopyDataBytes enlarges the buffers along with it.
constexpr size_t kMaxPacket = sizeof(Wire) + kMaxCopyDataBytes + 1024;

// Splits one received packet; false (with the reason) for anything that does
// not hold together.
bool parsePacket(const char* buf, size_t n, Wire* w, const char** data, const char** why) {
    if (n < sizeof(Wire)) {
        *why = "shorter than a header";
        return false;
    }
    // Copied rather than cast, because a char buffer promises no alignment for the 64-bit fields.
    std::memcpy(w, buf, sizeof(Wire));
    if (w->magic != kMagic) {
        *why = "wrong marker";
        return false;
    }
    // The stated length must match the received length exactly: a packet of 60 bytes has to say
    // dataLen 4, since the header takes 56. Code after this may read dataLen bytes from data
    // without checking again.
    if (w->dataLen > kMaxPacket - sizeof(Wire) || n != sizeof(Wire) + w->dataLen) {
        *why = "length does not match the data";
        return false;
    }
    // Answers pass here because the calling side parses them too; Bus::handle refuses them itself.
    if (w->kind < kSend || w->kind > kGetText) {
        *why = "unknown kind";
        return false;
    }
    // Keeps dataLen - text1 from wrapping below zero when kFind splits its two texts.
    if (w->text1 > w->dataLen) {
        *why = "text length beyond the data";
        return false;
    }
    *data = buf + sizeof(Wire);
    // data points into the caller's buffer, so whatever must outlive the next receive has to be
    // copied.
    return true;
}

bool sendPacket(int fd, const Wire& w, const QByteArray& data, int flags) {
    Wire h = w;
    // Set here from the real size, so callers leave dataLen alone.
    h.dataLen = static_cast<uint32_t>(data.size());
    struct iovec iov[2] = {{&h, sizeof h}, {const_cast<char*>(data.constData()), size_t(data.size())}};
    struct msghdr mh{};
    mh.msg_iov = iov;
    // Header and data go out in one call because each sendmsg on this kind of socket makes one
    // packet; two calls would arrive as two packets that parsePacket refuses.
    mh.msg_iovlen = data.isEmpty() ? 1 : 2;
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that would
        // end the process. On false, errno is left for deliver, which tells a full queue from a
        // lost connection by it.
        const ssize_t r = ::sendmsg(fd, &mh, flags | MSG_NOSIGNAL);
        if (r >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// An empty check means the default rule in peerAllowed: the same user id on both sides. Read and
// replaced under g_checkLock.
PeerUidCheck& peerCheck() {
    static PeerUidCheck check;
    return check;
}
std::mutex g_checkLock;

bool peerAllowed(int fd, uint32_t* pidOut) {
    struct ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies these credentials, so they do not depend on anything the peer writes
    // into a packet. If they cannot be read, the peer is refused and pidOut stays untouched.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    if (pidOut)
        *pidOut = static_cast<uint32_t>(cred.pid);
    // Held while the installed check runs, so a check must not call setPeerUidCheck itself.
    std::lock_guard<std::mutex> lock(g_checkLock);
    const PeerUidCheck& check = peerCheck();
    return check ? check(cred.uid, ::getuid()) : cred.uid == ::getuid();
}

// s_droppedPeers counts both connections turned away at the limit of 64 and connections ended
// because the peer did not read its answers.
std::atomic<uint64_t> s_packetsIn{0}, s_rejectedPackets{0}, s_rejectedPeers{0}, s_droppedPeers{0};

// ---- the listening side --------------------------------------------------------------

struct InConn {
    int fd = -1;
    uint32_t pid = 0;
    QSocketNotifier* notifier = nullptr;
    // Answers may come from a window's own thread while the bus thread closes the connection; fd
    // and dead are changed under this lock.
    std::mutex sendLock;
    // Set when an answer cannot be sent, or on closing. After that, further answers are silently
    // discarded.
    bool dead = false;

    void answer(uint32_t seq, bool delivered, bool replied, LRESULT result,
                const QByteArray& data = {}, uint64_t hwnd = 0) {
        std::lock_guard<std::mutex> lock(sendLock);
        if (dead || fd < 0)
            return;
        Wire w;
        w.kind = kReply;
        w.seq = seq;
        // The two flags are combined: delivered with an early reply gives 3, delivered with a
        // plain return value gives 1.
        w.flags = uint8_t((delivered ? kDelivered : 0) | (replied ? kReplied : 0));
        w.lParam = result;
        w.hwnd = hwnd;
        // Does not wait for room, since that would let a peer that never reads hold up the thread
        // of the window that answered.
        if (!sendPacket(fd, w, data, MSG_DONTWAIT)) {
            // The peer does not take its answers (or is gone): end the
            // connection; the bus thread sees the end and drops it.
            qCWarning(lcWinMsg, "peer %u does not read its answers (%s); dropping the connection",
                      pid, std::strerror(errno));
            // The descriptor is shut down but not closed here. m_conns is keyed by its number,
            // which the system could hand out again after a close; the shutdown makes the bus
            // thread read the end and drop the connection in the right order.
            dead = true;
            ::shutdown(fd, SHUT_RDWR);
        }
    }
};

// The listening socket's file is removed when the process leaves through
// exit() (the end of main included), so no stale socket stays behind in the
// runtime folder. The path is kept in a plain buffer: the exit handler takes
// no lock and allocates nothing.
char g_exitSocketPath[sizeof(sockaddr_un::sun_path)] = {};

void removeSocketAtExit() {
    // An empty buffer means there is no socket to remove, as after shutdown.
    if (g_exitSocketPath[0] != 0)
        ::unlink(g_exitSocketPath);
}

void removeAtExit(const QByteArray& path) {
    static std::once_flag registered;
    // The handler is registered once however often the bus restarts; it reads whatever path the
    // buffer holds at exit.
    std::call_once(registered, [] { std::atexit(removeSocketAtExit); });
    // Clearing first keeps the end of a longer old path from staying behind a shorter new one, and
    // makes an empty path switch the handler off. The strict size test below leaves room for the
    // closing zero.
    std::memset(g_exitSocketPath, 0, sizeof g_exitSocketPath);
    if (size_t(path.size()) < sizeof g_exitSocketPath)
        std::memcpy(g_exitSocketPath, path.constData(), size_t(path.size()));
}

class Bus {
public:
    static Bus& instance() {
        static Bus* bus = new Bus; // left to the end of the process on purpose
        return *bus;
    }

    // The owner-only folder of the sockets; empty when it cannot be used.
    QString folder() {
        std::lock_guard<std::mutex> lock(m_lock);
        return folderLocked();
    }

    // Goes up with each shutdown. Other threads keep their outgoing connections in thread-local
    // storage that shutdown cannot reach, so connectTo compares this number and replaces those
    // from before.
    uint64_t generation() const { return m_generation.load(); }

    // Starts listening (once) on the calling thread.
    void ensureStarted() {
        std::lock_guard<std::mutex> lock(m_lock);
        // A failure is remembered, so later windows do not repeat the attempt and its warning;
        // shutdown clears it. The thread that gets past this line becomes the bus thread and needs
        // a running event loop for the notifiers to fire.
        if (m_listenFd >= 0 || m_failed)
            return;
        const QString dir = folderLocked();
        if (dir.isEmpty()) {
            m_failed = true;
            return;
        }
        const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1.sock").arg(ownPid()));
        struct sockaddr_un addr{};
        // The 4 stands for ".new", and one byte must remain for the closing zero. With Linux's
        // 108-byte sun_path, a path of 103 bytes passes and one of 104 is refused.
        if (size_t(path.size()) + 4 >= sizeof addr.sun_path) {
            qCWarning(lcWinMsg, "socket path too long: %s", path.constData());
            m_failed = true;
            return;
        }
        // Non-blocking, because acceptPending accepts until nothing is waiting and would otherwise
        // hang on its last round.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            qCWarning(lcWinMsg, "cannot create the message socket: %s", std::strerror(errno));
            m_failed = true;
            return;
        }
        // Bound and listening under a temporary name first, then renamed into
        // place: a peer never finds a socket that refuses it (and takes it for
        // the socket of a process that ended).
        const QByteArray temp = path + ".new";
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, temp.constData(), size_t(temp.size()));
        ::unlink(temp.constData());
        // The order matters: the mode is set before the rename, so the final name never appears
        // with wider rights. The rename also replaces a socket left behind by an ended process
        // that had the same id.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
            ::chmod(temp.constData(), 0600) != 0 || ::rename(temp.constData(), path.constData()) != 0) {
            qCWarning(lcWinMsg, "cannot listen on %s: %s", path.constData(), std::strerror(errno));
            ::unlink(temp.constData());
            ::close(fd);
            m_failed = true;
            return;
        }
        m_listenFd = fd;
        m_path = path;
        removeAtExit(path);
        // Remembered for isBusThread. The context and the notifiers created next belong to this
        // thread, and their signals are handled there.
        m_thread = QThread::currentThread();
        m_context = new QObject;
        m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_context);
        QObject::connect(m_listenNotifier, &QSocketNotifier::activated, m_context,
                         [this] { acceptPending(); });
        qCDebug(lcWinMsg, "listening on %s", path.constData());
    }

    void shutdown() {
        // Connections are gathered under m_lock but closed after it is released, so m_lock is not
        // held while closeConn waits for a connection's sendLock.
        std::vector<std::shared_ptr<InConn>> conns;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (auto& c : m_conns)
                conns.push_back(c.second);
            m_conns.clear();
            if (m_listenFd >= 0) {
                ::close(m_listenFd);
                ::unlink(m_path.constData());
                // Switches the exit handler off, as the file is already gone.
                removeAtExit({});
            }
            m_path.clear();
            m_listenFd = -1;
            // Clearing the failure and the folder lets the next CreateMessageWindow start afresh,
            // possibly on another thread or in another folder.
            m_failed = false;
            m_folder.clear();
            // Its notifiers are its children and go with it, before the connections' descriptors
            // are closed below. Qt objects must not be deleted under a running event loop of
            // another thread, so shutdown belongs on the bus thread.
            delete m_context; // also its notifiers
            m_context = nullptr;
            m_listenNotifier = nullptr;
            m_thread = nullptr;
            ++m_generation;
        }
        for (auto& c : conns)
            closeConn(c);
    }

    bool isBusThread() const { return m_thread && m_thread == QThread::currentThread(); }

    // The path of the listening socket, empty while not listening.
    QString socketPath() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_listenFd >= 0 ? QFile::decodeName(m_path) : QString();
    }

    // File descriptors the bus thread must keep serving while it waits.
    void servedFds(std::vector<pollfd>* fds, std::vector<std::shared_ptr<InConn>>* conns,
                   int* listenIndex) {
        // The connections are appended last and in the same order to both lists, and awaitAnswer
        // pairs them by position. The shared pointers keep them valid while the caller polls
        // without the lock.
        std::lock_guard<std::mutex> lock(m_lock);
        *listenIndex = -1;
        if (m_listenFd >= 0) {
            *listenIndex = int(fds->size());
            fds->push_back({m_listenFd, POLLIN, 0});
        }
        for (auto& c : m_conns) {
            fds->push_back({c.second->fd, POLLIN, 0});
            conns->push_back(c.second);
        }
    }

    void acceptPending() {
        // Takes at most 16 per call so that many arrivals do not hold up the thread. The rest stay
        // pending, and the socket is reported readable again.
        for (int i = 0; i < 16; ++i) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            uint32_t pid = 0;
            // The user check comes before a single packet is read from the connection.
            if (!peerAllowed(fd, &pid)) {
                ++s_rejectedPeers;
                qCWarning(lcWinMsg, "refused a connection of process %u: another user", pid);
                ::close(fd);
                continue;
            }
            // At most 64 incoming connections are held at a time; number 65 is closed at once and
            // counted as dropped.
            if (m_conns.size() >= 64) {
                ++s_droppedPeers;
                qCWarning(lcWinMsg, "refused a connection of process %u: too many peers", pid);
                ::close(fd);
                continue;
            }
            auto c = std::make_shared<InConn>();
            c->fd = fd;
            c->pid = pid;
            c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_context);
            // m_conns is meant to decide how long a connection lives. A shared pointer in the
            // lambda would keep the connection in memory until its notifier is destroyed.
            std::weak_ptr<InConn> weak = c;
            QObject::connect(c->notifier, &QSocketNotifier::activated, m_context, [this, weak] {
                if (auto conn = weak.lock())
                    readConn(conn, false);
            });
            std::lock_guard<std::mutex> lock(m_lock);
            m_conns[fd] = c;
        }
    }

    // Reads and handles the packets waiting on one connection. Nested: the
    // bus thread is itself waiting for an answer, so posted messages are
    // queued instead of run.
    void readConn(const std::shared_ptr<InConn>& c, bool nested) {
        std::vector<char> buf(kMaxPacket + 1);
        // A limit of 512 packets per call keeps one busy peer from occupying the thread; what is
        // left makes the notifier fire again.
        for (int i = 0; i < 512; ++i) {
            // MSG_TRUNC makes recv return the packet's real length even when it did not fit, which
            // is how the size test below notices a cut packet.
            const ssize_t n = ::recv(c->fd, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return;
            // 0 means the peer closed its side or InConn::answer shut the connection down; both
            // end in dropConn.
            if (n <= 0) {
                if (n < 0)
                    qCWarning(lcWinMsg, "receive error from process %u: %s", c->pid,
                              std::strerror(errno));
                dropConn(c);
                return;
            }
            if (size_t(n) > buf.size()) {
                ++s_rejectedPackets;
                qCWarning(lcWinMsg, "dropped a packet of %zd bytes from process %u: too large", n,
                          c->pid);
                continue;
            }
            handle(c, buf.data(), size_t(n), nested);
        }
    }

private:
    // The caller holds m_lock. Only a usable folder is remembered; after a failure the next call
    // tries again.
    QString folderLocked() {
        if (!m_folder.isEmpty())
            return m_folder;
        const QString dir = knownFolder(KnownFolder::Runtime) + QStringLiteral("/windows");
        const QByteArray p = QFile::encodeName(dir);
        // An existing entry is no error here; the checks below decide whether it can be used.
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
            qCWarning(lcWinMsg, "cannot create %s: %s", p.constData(), std::strerror(errno));
            return {};
        }
        struct stat st{};
        // lstat does not follow links, so a symbolic link in place of the folder fails the folder
        // test even if it leads to a good one.
        if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            qCWarning(lcWinMsg, "%s is not a folder of this user; window messages stay local",
                      p.constData());
            return {};
        }
        // 077 covers the rights of group and others: mode 0755 leaves 055 and is narrowed to 0700,
        // while 0700 leaves 0 and skips the chmod.
        if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) {
            qCWarning(lcWinMsg, "cannot make %s owner-only", p.constData());
            return {};
        }
        m_folder = dir;
        return m_folder;
    }

    void closeConn(const std::shared_ptr<InConn>& c) {
        // Waits for an answer being sent on another thread, so the descriptor is not closed, and
        // its number reused, in the middle of that send. Later answers find dead set.
        std::lock_guard<std::mutex> lock(c->sendLock);
        c->dead = true;
        if (c->fd >= 0)
            ::close(c->fd);
        c->fd = -1;
    }

    void dropConn(const std::shared_ptr<InConn>& c) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_conns.find(c->fd);
            // The pointer is compared as well as the number, because a newer connection may have
            // got the same descriptor. A second drop of one connection finds no entry and ends
            // here.
            if (it == m_conns.end() || it->second != c)
                return;
            m_conns.erase(it);
        }
        // True here only when an answer could not be sent; a peer that closes normally is not
        // counted. The test has to come before closeConn, which sets dead itself.
        if (c->dead)
            ++s_droppedPeers;
        if (c->notifier) {
            // Disabled before the descriptor is closed, so the event loop does not watch a closed
            // or reused number. Deletion is deferred because this code may be running inside the
            // notifier's own signal.
            c->notifier->setEnabled(false);
            c->notifier->deleteLater();
            c->notifier = nullptr;
        }
        closeConn(c);
    }

    void handle(const std::shared_ptr<InConn>& c, const char* buf, size_t n, bool nested) {
        Wire w;
        const char* data = nullptr;
        const char* why = nullptr;
        // Answers travel back on the connection the asker opened, so none is expected on an
        // incoming one. In that case why is still null and the log line uses its own text.
        if (!parsePacket(buf, n, &w, &data, &why) || w.kind == kReply) {
            ++s_rejectedPackets;
            qCWarning(lcWinMsg, "ignored a packet from process %u: %s", c->pid,
                      why ? why : "an answer nobody asked for");
            return;
        }
        ++s_packetsIn;
        const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.hwnd));
        switch (w.kind) {
        case kFind: {
            // text1 marks where the class ends and the title begins: "Board" and "Main" arrive as
            // the 9 bytes "BoardMain" with text1 5.
            const QString cls = QString::fromUtf8(data, w.text1);
            const QString title = QString::fromUtf8(data + w.text1, int(w.dataLen - w.text1));
            const HWND h = findLocal(cls, title);
            c->answer(w.seq, h != nullptr, false, 0, {}, handleValue(h));
            return;
        }
        case kIsWindow: {
            auto win = localWindow(target);
            c->answer(w.seq, win && win->alive, false, 0);
            return;
        }
        case kGetText: {
            auto win = localWindow(target);
            QByteArray title;
            if (win) {
                // The lock covers just the copy of the title; it is released before the answer is
                // sent.
                std::lock_guard<std::mutex> lock(g_winLock);
                title = win->title.toUtf8();
            }
            // Found or not is told by the flag, so that an empty title differs from a missing
            // window.
            c->answer(w.seq, bool(win), false, 0, title);
            return;
        }
        case kPost: {
            if (carriesAddress(w.msg)) {
                ++s_rejectedPackets;
                qCWarning(lcWinMsg,
                          "refused message %u posted by process %u: a message that carries an "
                          "address can only be sent",
                          w.msg, c->pid);
                return;
            }
            auto win = localWindow(target);
            // A post to a missing window is dropped without word to the sender, whose PostMessage
            // has already returned.
            if (!win) {
                qCDebug(lcWinMsg, "post of message %u to a window that is gone", w.msg);
                return;
            }
            const UINT msg = w.msg;
            const WPARAM wp = WPARAM(w.wParam);
            const LPARAM lp = LPARAM(w.lParam);
            // Runs at once only on the window's own thread outside a nested wait. In a nested wait
            // the thread is still inside a send of its own, and running a post there would enter
            // its code at an unexpected point.
            if (!nested && win->thread == QThread::currentThread())
                deliverPosted(win, msg, wp, lp, true);
            else
                queueOnWindow(win, [win, msg, wp, lp] { deliverPosted(win, msg, wp, lp, true); });
            return;
        }
        case kSend: {
            auto win = localWindow(target);
            const uint32_t seq = w.seq;
            // The answer may sit in a queued call for a long time; the weak pointer keeps that
            // from holding a closed connection in memory. If the connection is gone, the answer
            // goes nowhere.
            std::weak_ptr<InConn> weak = c;
            auto answer = std::make_shared<Answer>([weak, seq](bool d, bool r, LRESULT v) {
                if (auto conn = weak.lock())
                    conn->answer(seq, d, r, v);
            });
            if (!win) {
                answer->give(false, false, 0);
                return;
            }
            if (w.msg != WM_COPYDATA && carriesAddress(w.msg)) {
                ++s_rejectedPackets;
                qCWarning(lcWinMsg,
                          "refused message %u sent by process %u: its parameters are addresses "
                          "that mean nothing here",
                          w.msg, c->pid);
                answer->give(false, false, 0);
                return;
            }
            const UINT msg = w.msg;
            const WPARAM wp = WPARAM(w.wParam);
            const LPARAM lp = LPARAM(w.lParam);
            if (msg == WM_COPYDATA) {
                // Copied because the receive buffer is overwritten by the next packet, while a
                // queued call may run much later.
                auto block = std::make_shared<QByteArray>(data, int(w.dataLen));
                const ULONG_PTR dw = ULONG_PTR(w.extra);
                auto run = [win, wp, block, dw, answer] {
                    // Rebuilt here with addresses of this process. Structure and block are sure to
                    // exist only while the procedure runs, so a procedure that needs the bytes
                    // later has to copy them.
                    COPYDATASTRUCT cds;
                    cds.dwData = dw;
                    cds.cbData = DWORD(block->size());
                    cds.lpData = block->isEmpty() ? nullptr : block->data();
                    runSent(win, WM_COPYDATA, wp, reinterpret_cast<LPARAM>(&cds), answer, true, true);
                };
                // Sent messages run even during a nested wait, unlike posts; this is what lets two
                // processes send to each other without blocking. If queueing fails, the last
                // holder of answer goes away with this scope and the sender hears "not delivered".
                if (win->thread == QThread::currentThread())
                    run();
                else
                    queueOnWindow(win, run);
                return;
            }
            if (win->thread == QThread::currentThread())
                runSent(win, msg, wp, lp, answer, true, true);
            else
                queueOnWindow(win, [win, msg, wp, lp, answer] { runSent(win, msg, wp, lp, answer, true, true); });
            return;
        }
        default:
            return;
        }
    }

    std::mutex m_lock;
    QString m_folder;
    QByteArray m_path;
    int m_listenFd = -1;
    // Stays set until shutdown, so a process whose socket could not be set up goes on with
    // messages inside the process only.
    bool m_failed = false;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    QSocketNotifier* m_listenNotifier = nullptr;
    // Keyed by descriptor; dropConn therefore has to remove the entry before the descriptor is
    // closed.
    std::map<int, std::shared_ptr<InConn>> m_conns;
    std::atomic<uint64_t> m_generation{1};
};

// ---- the calling side -------------------------------------------------------------------

// Connections of the calling thread to other processes, one per process.
struct OutConns {
    struct Entry {
        int fd = -1;
        // The bus generation at the time of connecting; a different number now means the
        // connection is from before a shutdown.
        uint64_t generation = 0;
    };
    std::map<uint32_t, Entry> byPid;
    // Numbers the requests made through ask; posts do not use it.
    uint32_t seq = 0;
    // For a thread's own set this runs when the thread ends and closes its connections, which the
    // peers see as a normal end.
    ~OutConns() {
        for (auto& e : byPid)
            if (e.second.fd >= 0)
                ::close(e.second.fd);
    }
    // Does nothing for a process without an entry, so callers need not check first.
    void forget(uint32_t pid) {
        auto it = byPid.find(pid);
        if (it != byPid.end()) {
            if (it->second.fd >= 0)
                ::close(it->second.fd);
            byPid.erase(it);
        }
    }
};
thread_local OutConns tl_out;
// Posted messages of every thread of the process leave through one
// connection per receiving process, one at a time: two messages posted one
// after the other, from any threads, arrive in that order (a stroke's lift
// posted by one board's reader comes before the next stroke's first point
// that another board's reader posts under the same contact number).
OutConns g_postOut;
std::mutex g_postLock;

enum class ConnectResult { Ok, NoProcess, Refused };

ConnectResult connectTo(OutConns& out, uint32_t pid, int* fdOut) {
    Bus& bus = Bus::instance();
    auto it = out.byPid.find(pid);
    if (it != out.byPid.end()) {
        // One connection per process is reused, which keeps packets sent through the same OutConns
        // in order.
        if (it->second.generation == bus.generation()) {
            *fdOut = it->second.fd;
            return ConnectResult::Ok;
        }
        out.forget(pid);
    }
    const QString dir = bus.folder();
    if (dir.isEmpty())
        return ConnectResult::NoProcess;
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1.sock").arg(pid));
    struct sockaddr_un addr{};
    if (size_t(path.size()) >= sizeof addr.sun_path)
        return ConnectResult::NoProcess;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // A blocking socket: connect may wait, while later sends and receives pass MSG_DONTWAIT
    // themselves.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ConnectResult::NoProcess;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        // Such a file is certainly stale, because ensureStarted gives a socket its final name only
        // once it is listening. Removing it spares later FindWindow calls the attempt.
        if (err == ECONNREFUSED) {
            // Nobody listens any more: the socket of a process that ended.
            qCDebug(lcWinMsg, "removing %s: nobody listens", path.constData());
            ::unlink(path.constData());
        }
        return ConnectResult::NoProcess;
    }
    uint32_t peerPid = 0;
    // The listening process must also be the one its file name gives; otherwise a process could
    // answer under another's number, and handles carrying that number would lead to the wrong
    // place.
    if (!peerAllowed(fd, &peerPid) || peerPid != pid) {
        ++s_rejectedPeers;
        qCWarning(lcWinMsg, "not talking to process %u: its socket belongs to another user or process",
                  pid);
        ::close(fd);
        return ConnectResult::Refused;
    }
    out.byPid[pid] = {fd, bus.generation()};
    *fdOut = fd;
    return ConnectResult::Ok;
}

// Sends one packet to a process, connecting again once when an older
// connection has gone. Posts wait at most 100 ms for room in the queue.
bool deliver(OutConns& out, uint32_t pid, const Wire& w, const QByteArray& data, int* fdOut) {
    // The second round is for a cached connection whose peer has closed it: the first send fails,
    // the entry is forgotten and connectTo opens a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        if (connectTo(out, pid, &fd) != ConnectResult::Ok)
            return false;
        if (sendPacket(fd, w, data, MSG_DONTWAIT)) {
            *fdOut = fd;
            return true;
        }
        // A full queue is not a broken connection, so it stays open for later messages. After the
        // wait there is one more attempt, then the message is given up.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0 && sendPacket(fd, w, data, MSG_DONTWAIT)) {
                *fdOut = fd;
                return true;
            }
            qCWarning(lcWinMsg, "the queue of process %u is full; message %u not delivered", pid, w.msg);
            return false;
        }
        out.forget(pid);
    }
    return false;
}

// Waits for the answer with the given number. The bus thread keeps serving
// messages sent to its own windows meanwhile, so two processes that send to
// each other do not lock up.
bool awaitAnswer(uint32_t pid, int fd, uint32_t seq, int timeoutMs, Wire* reply, QByteArray* data) {
    using clock = std::chrono::steady_clock;
    // A negative timeout means no limit; the deadline is then computed but not looked at.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Bus& bus = Bus::instance();
    const bool serve = bus.isBusThread();
    std::vector<char> buf(kMaxPacket + 1);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            // Parts of a millisecond are cut off, so 0.6 ms left counts as 0 and ends the wait.
            // With a timeout of 0 the request has been sent but no answer is read.
            if (left.count() <= 0)
                return false;
            wait = int(left.count());
        }
        // Built anew on each round, because serving messages can add and remove connections. The
        // answer's own connection is first, at index 0.
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        std::vector<std::shared_ptr<InConn>> conns;
        int listenIndex = -1;
        if (serve)
            bus.servedFds(&fds, &conns, &listenIndex);
        // The order is the answer's connection, the listener if there is one, then the incoming
        // connections. With a listener and two connections there are 4 entries and connStart is 2.
        const size_t connStart = fds.size() - conns.size();
        const int r = ::poll(fds.data(), fds.size(), wait);
        if (r < 0 && errno != EINTR)
            return false;
        // A timeout or an interrupting signal goes back to the top, where the remaining time is
        // computed again.
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                // fd comes from this thread's tl_out, so its entry must go; a later request would
                // otherwise start on a dead connection.
                tl_out.forget(pid);
                return false;
            }
            if (n > 0 && size_t(n) <= buf.size()) {
                Wire w;
                const char* d = nullptr;
                const char* why = nullptr;
                if (parsePacket(buf.data(), size_t(n), &w, &d, &why) && w.kind == kReply) {
                    // If request 7 timed out, its answer may arrive during the wait for number 8.
                    // It is read and skipped, and the wait goes on.
                    if (w.seq == seq) {
                        *reply = w;
                        if (data)
                            *data = QByteArray(d, int(w.dataLen));
                        return true;
                    }
                    // an answer to an earlier request that timed out
                } else {
                    ++s_rejectedPackets;
                }
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            tl_out.forget(pid);
            return false;
        }
        // Only the bus thread serves here; its event loop stands still during this wait, and
        // without this step peers sending to its windows would get no answer.
        if (serve) {
            if (listenIndex >= 0 && (fds[size_t(listenIndex)].revents & POLLIN))
                bus.acceptPending();
            // An ended connection is passed on as well, so that readConn reads the end and drops
            // it; left alone, it would wake each following poll at once.
            for (size_t k = 0; k < conns.size(); ++k)
                if (fds[connStart + k].revents & (POLLIN | POLLHUP | POLLERR))
                    bus.readConn(conns[k], true);
        }
    }
}

// One request to another process and its answer.
bool ask(uint32_t pid, Wire w, const QByteArray& data, int timeoutMs, Wire* reply, QByteArray* replyData) {
    // The header is a copy of the caller's, so the number can be filled in here. Each thread
    // counts for itself, which is enough because it also has its own connections.
    w.seq = ++tl_out.seq;
    int fd = -1;
    if (!deliver(tl_out, pid, w, data, &fd))
        return false;
    return awaitAnswer(pid, fd, w.seq, timeoutMs, reply, replyData);
}

// Limit for questions the bus answers itself, without running a window procedure.
constexpr int kQueryTimeoutMs = 1000;

SendOutcome sendLocal(const std::shared_ptr<Window>& win, UINT msg, WPARAM wp, LPARAM lp, int timeoutMs) {
    SendOutcome out;
    // On the window's own thread the procedure is called directly, as queueing and waiting would
    // block the thread against itself. The timeout has no effect on this path, and out may be
    // captured by reference because runSent answers before it returns.
    if (win->thread == QThread::currentThread()) {
        auto answer = std::make_shared<Answer>([&out](bool d, bool r, LRESULT v) {
            out.delivered = d;
            out.replied = r;
            out.result = v;
        });
        runSent(win, msg, wp, lp, answer, false);
        return out;
    }
    // Shared rather than on the stack: after a timeout the sender is gone, while the queued call
    // may still come and write its answer.
    struct Waiter {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        SendOutcome out;
    };
    auto waiter = std::make_shared<Waiter>();
    auto answer = std::make_shared<Answer>([waiter](bool d, bool r, LRESULT v) {
        std::lock_guard<std::mutex> lock(waiter->m);
        waiter->done = true;
        waiter->out = {d, r, v};
        waiter->cv.notify_all();
    });
    std::function<void()> run;
    if (msg == WM_COPYDATA && lp) {
        // The sender may stop waiting before the window runs: give it a copy.
        const auto* src = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        auto block = std::make_shared<QByteArray>(static_cast<const char*>(src->lpData),
                                                  src->lpData ? int(src->cbData) : 0);
        const ULONG_PTR dw = src->dwData;
        run = [win, wp, block, dw, answer] {
            COPYDATASTRUCT cds;
            cds.dwData = dw;
            cds.cbData = DWORD(block->size());
            cds.lpData = block->isEmpty() ? nullptr : block->data();
            runSent(win, WM_COPYDATA, wp, reinterpret_cast<LPARAM>(&cds), answer, true);
        };
    } else {
        // Parameters are passed as they are. If one of them is an address, what it points to has
        // to stay valid until the procedure has run, even when the sender stops waiting earlier.
        run = [win, msg, wp, lp, answer] { runSent(win, msg, wp, lp, answer, true); };
    }
    if (!queueOnWindow(win, std::move(run)))
        return out;
    // If the queued call is dropped because the window was destroyed, the destructor of Answer
    // wakes the wait below. A reference kept here would prevent that, and a wait without limit
    // would not end.
    answer.reset(); // the queued call holds the only way to answer now
    std::unique_lock<std::mutex> lock(waiter->m);
    // The condition is tested before waiting, so an answer that came before this line is not
    // missed.
    if (timeoutMs < 0)
        waiter->cv.wait(lock, [&] { return waiter->done; });
    else if (!waiter->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiter->done; }))
        return out;
    return waiter->out;
}

SendOutcome sendRemote(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int timeoutMs) {
    SendOutcome out;
    Wire w;
    w.kind = kSend;
    w.msg = msg;
    w.hwnd = handleValue(hwnd);
    w.wParam = int64_t(wp);
    w.lParam = int64_t(lp);
    QByteArray data;
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // A null lpData is accepted with cbData 0, which sends an empty block; the receiver then
        // sees a null lpData too.
        if (!cds || (cds->cbData && !cds->lpData) || cds->cbData > kMaxCopyDataBytes) {
            qCWarning(lcWinMsg, "WM_COPYDATA block missing or larger than %u bytes", kMaxCopyDataBytes);
            return out;
        }
        // The sender's address stays out of the packet. dwData travels in extra and the bytes in
        // the data part, and the receiver builds its own structure from them.
        w.lParam = 0;
        w.extra = uint64_t(cds->dwData);
        data = QByteArray(static_cast<const char*>(cds->lpData), int(cds->cbData));
    } else if (carriesAddress(msg)) {
        qCWarning(lcWinMsg, "message %u carries an address and cannot go to another process", msg);
        return out;
    }
    Wire reply;
    // False covers a process that cannot be reached, a lost connection and a timeout alike. After
    // a timeout the message may still be handled over there.
    if (!ask(handlePid(hwnd), w, data, timeoutMs, &reply, nullptr))
        return out;
    out.delivered = reply.flags & kDelivered;
    out.replied = reply.flags & kReplied;
    out.result = LRESULT(reply.lParam);
    return out;
}

std::vector<uint32_t> otherProcesses() {
    std::vector<uint32_t> pids;
    const QString dir = Bus::instance().folder();
    if (dir.isEmpty())
        return pids;
    // QDir::System is needed because Qt lists sockets as system files; QDir::Files alone would
    // leave them out.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files);
    for (const QString& n : names) {
        bool ok = false;
        // Cuts off ".sock", so "4711.sock" gives 4711; names that are not numbers are skipped. The
        // process may have ended already, which connectTo finds out.
        const uint32_t pid = n.chopped(5).toUInt(&ok);
        if (ok && pid != ownPid())
            pids.push_back(pid);
    }
    return pids;
}

} // namespace

// ---- public operations ---------------------------------------------------------------------

HWND CreateMessageWindow(const QString& className, const QString& title, WindowProc proc) {
    if (!proc)
        return nullptr;
    auto w = std::make_shared<Window>();
    w->id = g_nextId.fetch_add(1);
    w->className = className;
    w->title = title;
    w->proc = std::move(proc);
    w->thread = QThread::currentThread();
    // Created on the calling thread, so queued calls run there. That thread needs an event loop to
    // receive posts and messages sent from other threads.
    w->context = new QObject;
    {
        // The window is inserted complete, since another thread can find and use it as soon as the
        // lock is released.
        std::lock_guard<std::mutex> lock(g_winLock);
        g_windows.insert(w->id, w);
    }
    // The first window's thread becomes the bus thread. If starting fails the window is still
    // valid, but other processes cannot reach it.
    Bus::instance().ensureStarted();
    return makeHandle(ownPid(), w->id);
}

bool DestroyWindow(HWND hwnd) {
    std::shared_ptr<Window> w;
    {
        std::lock_guard<std::mutex> lock(g_winLock);
        if (!hwnd || handlePid(hwnd) != ownPid())
            return false;
        // Taken out under the lock, so when two threads destroy the same window one gets it and
        // the other returns false.
        w = g_windows.take(handleId(hwnd));
    }
    if (!w)
        return false;
    // Cleared before the context goes, for the calls that already hold the window and test the
    // flag.
    w->alive = false;
    if (QObject* ctx = w->context.data()) {
        // Deleting discards the queued calls, and senders waiting on them hear "not delivered" at
        // once. From another thread a direct delete would race with the owner's event loop, so it
        // is left to that loop.
        if (ctx->thread() == QThread::currentThread())
            delete ctx;
        else
            ctx->deleteLater();
    }
    return true;
}

bool IsWindow(HWND hwnd) {
    if (!hwnd)
        return false;
    if (handlePid(hwnd) == ownPid()) {
        auto w = localWindow(hwnd);
        return w && w->alive;
    }
    Wire w;
    w.kind = kIsWindow;
    w.hwnd = handleValue(hwnd);
    Wire reply;
    // False also when the other process does not answer within a second, so false does not prove
    // that the window is gone.
    return ask(handlePid(hwnd), w, {}, kQueryTimeoutMs, &reply, nullptr) && (reply.flags & kDelivered);
}

bool SetWindowText(HWND hwnd, const QString& title) {
    // Works on windows of this process only; a handle of another process gives false, and so it
    // does in SetProp.
    auto w = localWindow(hwnd);
    if (!w)
        return false;
    std::lock_guard<std::mutex> lock(g_winLock);
    w->title = title;
    return true;
}

QString GetWindowText(HWND hwnd) {
    if (!hwnd)
        return {};
    if (handlePid(hwnd) == ownPid()) {
        auto w = localWindow(hwnd);
        if (!w)
            return {};
        std::lock_guard<std::mutex> lock(g_winLock);
        return w->title;
    }
    Wire w;
    w.kind = kGetText;
    w.hwnd = handleValue(hwnd);
    Wire reply;
    QByteArray text;
    // An empty text can mean an empty title, a missing window or no answer in time.
    if (!ask(handlePid(hwnd), w, {}, kQueryTimeoutMs, &reply, &text) || !(reply.flags & kDelivered))
        return {};
    return QString::fromUtf8(text);
}

QString GetClassName(HWND hwnd) {
    // Other processes are not asked: a foreign handle gives an empty name.
    auto w = localWindow(hwnd);
    return w ? w->className : QString();
}

bool SetProp(HWND hwnd, const QString& name, quintptr value) {
    auto w = localWindow(hwnd);
    if (!w)
        return false;
    std::lock_guard<std::mutex> lock(g_winLock);
    w->props.insert(name, value);
    return true;
}

quintptr GetProp(HWND hwnd, const QString& name) {
    auto w = localWindow(hwnd);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> lock(g_winLock);
    // 0 stands both for a missing property and for a stored 0.
    return w->props.value(name, 0);
}

quintptr RemoveProp(HWND hwnd, const QString& name) {
    auto w = localWindow(hwnd);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> lock(g_winLock);
    // Returns the old value and removes the entry in one step under the lock, so two threads
    // cannot both get it.
    return w->props.take(name);
}

HWND FindWindow(const QString& className, const QString& title) {
    // Windows of this process win over a match elsewhere, and finding one costs no packet.
    if (HWND h = findLocal(className, title))
        return h;
    const QByteArray cls = className.toUtf8();
    const QByteArray ttl = title.toUtf8();
    // Measured in UTF-8 bytes, not characters. The limit also makes sure that the class length
    // fits the 16 bits of text1.
    if (cls.size() > 4096 || ttl.size() > 4096)
        return nullptr;
    // Processes are asked one after the other, so three that do not answer can cost about three
    // seconds. The returned handle must carry the number of the process that was asked, or it is
    // ignored.
    for (uint32_t pid : otherProcesses()) {
        Wire w;
        w.kind = kFind;
        w.text1 = uint16_t(cls.size());
        Wire reply;
        if (ask(pid, w, cls + ttl, kQueryTimeoutMs, &reply, nullptr) && (reply.flags & kDelivered) &&
            (reply.hwnd >> 32) == pid)
            return reinterpret_cast<HWND>(static_cast<uintptr_t>(reply.hwnd));
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    // A handle holds no thread number, so the process id serves as the return value too. It is
    // read from the handle alone; whether the window still exists is not checked.
    const DWORD pid = hwnd ? handlePid(hwnd) : 0;
    if (processId)
        *processId = pid;
    return pid;
}

SendOutcome SendMessageEx(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs) {
    if (!hwnd)
        return {};
    if (handlePid(hwnd) == ownPid()) {
        auto w = localWindow(hwnd);
        if (!w || !w->alive)
            return {};
        return sendLocal(w, msg, wParam, lParam, timeoutMs);
    }
    return sendRemote(hwnd, msg, wParam, lParam, timeoutMs);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // -1 waits without limit, and the result alone does not show whether the message was
    // delivered; SendMessageEx tells that.
    return SendMessageEx(hwnd, msg, wParam, lParam, -1).result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT /*flags*/,
                           UINT timeoutMs, DWORD_PTR* result) {
    // Larger values would turn negative in the int and mean an endless wait: 0xFFFFFFFF becomes
    // 0x7FFFFFFF, about 24.8 days. The flags are not looked at.
    const SendOutcome o = SendMessageEx(hwnd, msg, wParam, lParam, int(std::min<UINT>(timeoutMs, 0x7FFFFFFF)));
    // result is left untouched when nothing was delivered.
    if (!o.delivered)
        return 0;
    if (result)
        *result = DWORD_PTR(o.result);
    return 1;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return false;
    if (handlePid(hwnd) == ownPid()) {
        auto w = localWindow(hwnd);
        if (!w)
            return false;
        // Queued even on the window's own thread, so the procedure never runs inside this call.
        return queueOnWindow(w, [w, msg, wParam, lParam] { deliverPosted(w, msg, wParam, lParam); });
    }
    if (carriesAddress(msg))
        return false; // a message carrying an address (a WM_COPYDATA block too) can only be sent
    Wire w;
    w.kind = kPost;
    w.msg = msg;
    w.hwnd = handleValue(hwnd);
    w.wParam = int64_t(wParam);
    w.lParam = int64_t(lParam);
    int fd = -1;
    // Held through the whole delivery, including a wait for room in the queue; released earlier, a
    // second thread's message could overtake this one.
    std::lock_guard<std::mutex> lock(g_postLock);
    // True means the packet was handed to the other process's queue, not that the window exists or
    // has seen it.
    return deliver(g_postOut, handlePid(hwnd), w, {}, &fd);
}

bool ReplyMessage(LRESULT result) {
    // False outside a sent message and on a second reply. After a reply the procedure runs on, but
    // its return value no longer reaches the sender.
    if (!tl_send || tl_send->answer->done())
        return false;
    return tl_send->answer->give(true, true, result);
}

// False for a message sent by the window's own thread, which is a plain nested call.
bool InSendMessage() { return tl_send && tl_send->foreign; }

bool InMessageFromOtherProcess() { return tl_fromPeer; }

void setPeerUidCheck(PeerUidCheck check) {
    std::lock_guard<std::mutex> lock(g_checkLock);
    // An empty function brings back the default rule of equal user ids. Connections already
    // accepted are not checked again.
    peerCheck() = std::move(check);
}

QString messageFolder() { return Bus::instance().folder(); }

void shutdownMessageBus() { Bus::instance().shutdown(); }

QString messageBusSocketPath() { return Bus::instance().socketPath(); }

MessageBusStats messageBusStats() {
    // The counters are read one by one, so while traffic is running they need not belong to the
    // same moment.
    return {s_packetsIn.load(), s_rejectedPackets.load(), s_rejectedPeers.load(), s_droppedPeers.load()};
}

} // namespace kp::win
