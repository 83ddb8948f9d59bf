// The board service under a classroom's load, as a program anyone can run:
// the real Gallion with N simulated EM boards on pseudo-terminals (named in
// SCANSET/extraports, COMMON/totalconnect N), each drawing its own shape in
// its own band at 200 reports a second (a stroke is 40 reports, then 100 ms
// with no report at all, as a board is silent while the pen is lifted out of
// range) from the moment the service's scan has identified it, before its
// reader takes the port, each unplugged and plugged again every 5 to 20 s; a window-link
// client registered as the application counts the points of every board and
// contact. The service's memory, descriptors and threads are sampled. One
// summary line at the end; the exit code is 1 when more than 0.5% of the
// points were lost, a contact joined two boards or began without its down, or
// a plugged board that drew delivered nothing. When the time is up and every
// board is lost, one board is plugged again alone and draws ten strokes:
// more than 1% of them lost fails the run too.
//
//   board_soak [--boards N] [--seconds S] [--short] [--debuglevel L] [--keep]
//
// --short is 8 boards for 30 s (the check that ./scripts/test runs); the
// default is 8 boards for 25 minutes, the service logging at debug level 6
// (where its pen layer names the data jumps that the summary counts).
#include "platform/win/KpWindowMessages.h"
#include "service/device/BoardSims.h"
#include "service/pen/WinAPP.h"
#include "support/GallionProcess.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using devtest::Bytes;

constexpr int kReportsPerStroke = 40;
constexpr int kReportMs = 5;    // 200 reports a second
constexpr int kSilenceMs = 100; // between two strokes: no report at all
constexpr int kPenDownFreq = 21000;
constexpr QSize kScreen(1920, 1080);
constexpr int kFindLimitMs = 45000; // the longest a plugged board may wait to be found
constexpr int kLastStrokes = 10;    // drawn by the board plugged after all were lost
constexpr int kJumpLogLevel = 6;    // the debug level at which the pen layer logs its data jumps
constexpr double kLostLimitPercent = 0.5; // of the tips sent, the most a run may lose

// Board b draws in the band around board row bandRow(b); the calibration
// maps board rows 2048 .. 63488 onto the screen's 1080 pixel rows.
int bandRow(int b) { return 6000 + 7000 * b; }
int pixelRowToBoard(int pixY) { return int(2048.0 + pixY * (63488.0 - 2048.0) / kScreen.height()); }
int boardOfRow(int pixY) {
    const int y = pixelRowToBoard(pixY);
    for (int b = 0; b < 8; ++b)
        if (std::abs(y - bandRow(b)) <= 3000)
            return b;
    return -1;
}

// Report i of stroke s of board b: strokes go left to right, each board
// with a shape of its own (a line, a wave, a zigzag, an arch), all within
// 1500 rows of its band; two strokes in a row lie at least a quarter of the
// board apart, so that a stroke that went on into the next one would jump.
QPoint reportAt(int b, int s, int i) {
    const int x = 3000 + ((s * 7) % 12) * 4900 + 120 * i;
    const double t = double(i) / (kReportsPerStroke - 1);
    int dy = 0;
    switch (b % 4) {
    case 0: dy = 0; break;
    case 1: dy = int(1200 * std::sin(t * 2 * M_PI * (1 + b / 4))); break;
    case 2: dy = (i / 5) % 2 ? 1000 : -1000; break;
    case 3: dy = int(-1400 * std::sin(t * M_PI)); break;
    }
    return QPoint(x, bandRow(b) + dy);
}

int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One plugging of a board: from its plug to its unplug, the strokes it drew.
struct Plug {
    int board = 0;
    int64_t plugged = 0, live = -1, unplugged = -1; // ms since the start; live: identified by the scan
    int reports = 0;                                 // tips sent
    int received = 0;                                // tips received meanwhile (filled at the end)
    bool last = false;                               // plugged after every board was lost
};

// What the window-link client saw.
struct Point {
    int64_t at;
    int board;
    int state; // 1 down, 2 move, 0 up
};
struct Contact {
    int number = 0;
    std::set<int> boards;
    int tips = 0;
    bool withoutDown = false;
    int lastX = -1;
    bool backwards = false; // a point to the left of the one before: another stroke's
};

class Soak {
public:
    Soak(int boards, int seconds, int debugLevel) : m_boards(boards), m_seconds(seconds), m_debugLevel(debugLevel) {}

    int run(bool keep) {
        // The message layer's sockets live in a runtime folder of the run's own.
        const QString runtime = m_root.file(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        kp::win::shutdownMessageBus();
        if (keep)
            m_root.keep();

        QDir().mkpath(m_root.file(QStringLiteral("boards")));
        QStringList nodes;
        for (int b = 0; b < m_boards; ++b)
            nodes << nodeOf(b);
        if (const std::string why = m_gallion.prepare(); !why.empty())
            return fail(why);
        if (const std::string why = m_gallion.configureSerialBoards(nodes.join(QLatin1Char(','))); !why.empty())
            return fail(why);
        {
            QSettings cfg(m_gallion.userConfig(), QSettings::IniFormat);
            cfg.setValue("COMMON/totalconnect", m_boards);
            cfg.setValue("COMMON/debuglevel", m_debugLevel);
            cfg.sync();
        }
        if (!m_gallion.start())
            return fail("Gallion did not start");
        if (!registerClient())
            return fail("the service window did not answer the client's registration:\n" +
                        m_gallion.log().toStdString());

        m_start = Clock::now();
        m_running = true;
        std::vector<std::thread> boards;
        for (int b = 0; b < m_boards; ++b)
            boards.emplace_back([this, b] { boardLife(b); });
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [this] { sample(); });
        sampler.start(m_seconds > 60 ? 5000 : 2000);
        sample();
        QTimer::singleShot(std::chrono::seconds(m_seconds), [this] { m_running = false; });
        // The boards end their last plug; the last points and lifts are let in.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            m_gallion.log(); // keeps the service's log pipe drained
            if (!m_running && m_boardsDone.load() == m_boards && !m_lastStarted && allLost()) {
                // Every board was lost: one is plugged again alone and draws.
                m_lastStarted = true;
                m_lastBoard = std::thread([this] {
                    int stroke = 0;
                    plugOnce(m_boards - 1, stroke, true);
                    m_lastDone = true;
                });
            }
            if (!m_running && m_boardsDone.load() == m_boards && !m_lastStarted &&
                msSince(m_start) > int64_t(m_seconds) * 1000 + kFindLimitMs + 60000) {
                // The service never said that its last board left.
                m_lastStarted = true;
                m_lastDone = true;
            }
            if (m_lastDone && !m_draining) {
                m_draining = true;
                QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
            }
        });
        watch.start(100);
        qApp->exec();
        for (std::thread& t : boards)
            t.join();
        if (m_lastBoard.joinable())
            m_lastBoard.join();
        sample();
        m_gallion.stop();
        // The pen layer's log names every point it dropped as a jump (at a
        // debug level of 6 or more: below, the summary says they were not counted).
        QFile pubLog(m_root.file(QStringLiteral("AppData/TevDriver/debug_pub.txt")));
        const int jumps = pubLog.open(QIODevice::ReadOnly) ? int(pubLog.readAll().count("DATA JUMP")) : 0;
        return summary(m_debugLevel >= kJumpLogLevel ? jumps : -1);
    }

private:
    QString nodeOf(int b) const { return m_root.file(QStringLiteral("boards/board%1").arg(b)); }

    int fail(const std::string& why) {
        std::fprintf(stderr, "board_soak: %s\n", why.c_str());
        return 2;
    }

    bool registerClient() {
        using namespace kp::win;
        m_window = CreateMessageWindow(QStringLiteral("KpSoakClient"), QStringLiteral("Board Soak Client"),
                                       [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                                           if (msg == WM_BOARD_PEN)
                                               onPenPoint(wp, lp);
                                           // The service tells when its last board left.
                                           else if ((msg == WM_BOARD_APP && wp == 10) || msg == WM_BOARD_STATE)
                                               onBoardState(msg == WM_BOARD_APP ? lp != 0 : wp == 2);
                                           return 0;
                                       });
        HWND service = nullptr;
        for (int i = 0; i < 3000 && !service; ++i) {
            service = FindWindow(QString(), QString::fromLatin1(kServiceWindowTitle));
            if (!service)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!service)
            return false;
        // As the application registers: its window, every pen's points in
        // pixels, the main pen as points too.
        const bool a = SendMessageEx(service, WM_BOARD_APP, 100, reinterpret_cast<LPARAM>(m_window), 5000).delivered;
        const bool b = SendMessageEx(service, WM_BOARD_APP, 245, 1, 5000).delivered;
        const bool c = SendMessageEx(service, WM_BOARD_APP, 244, 1, 5000).delivered;
        return a && b && c;
    }

    // On the client's thread: a board is present, or none is.
    void onBoardState(bool present) {
        std::lock_guard g(m_lock);
        if (present)
            ++m_boardsPresentCount;
        else
            m_noBoardAt = msSince(m_start), m_noBoardSeen = m_boardsPresentCount;
    }

    // On the client's thread: one pen point of the window link.
    void onPenPoint(WPARAM wp, LPARAM lp) {
        const int high = int((wp >> 16) & 0xFFFF);
        const int number = high / 3, state = high % 3;
        const int board = boardOfRow(int(lp));
        std::lock_guard g(m_lock);
        m_points.push_back({msSince(m_start), board, state});
        auto open = m_open.find(number);
        if (state == 1 || open == m_open.end()) {
            if (open != m_open.end()) {
                ++m_downsWithoutUp; // a new down while the contact was still open
                std::fprintf(stderr, "board_soak: %lld ms: contact %d (board %d) down again before its up\n",
                             (long long)msSince(m_start), number, board);
                m_contacts.push_back(open->second);
            }
            if (state != 1)
                std::fprintf(stderr, "board_soak: %lld ms: contact %d (board %d) moves without a down (state %d)\n",
                             (long long)msSince(m_start), number, board, state);
            m_open[number] = Contact{number, {}, 0, state != 1};
            open = m_open.find(number);
        }
        if (!open->second.boards.count(board) && !open->second.boards.empty())
            std::fprintf(stderr, "board_soak: %lld ms: contact %d of board %d gets a point of board %d\n",
                         (long long)msSince(m_start), number, *open->second.boards.begin(), board);
        open->second.boards.insert(board);
        const int x = int(wp & 0xFFFF);
        if (state != 0) {
            ++open->second.tips;
            if (x < open->second.lastX)
                open->second.backwards = true;
            open->second.lastX = x;
        }
        if (state == 0) {
            m_contacts.push_back(open->second);
            m_open.erase(open);
        }
    }

    // Every board's last plug ended and the service said, after it, that no
    // board is left.
    bool allLost() {
        std::lock_guard g(m_lock);
        int64_t lastUnplug = 0;
        for (const Plug& p : m_plugs)
            lastUnplug = std::max(lastUnplug, p.unplugged);
        return m_noBoardAt >= lastUnplug && m_noBoardSeen == m_boardsPresentCount;
    }

    // One board's life: plugged, drawing, unplugged, plugged again a little
    // later, until the time is up.
    void boardLife(int b) {
        std::mt19937 rng(unsigned(1000 + b));
        std::uniform_int_distribution<int> unpluggedMs(500, 3000);
        int stroke = b * 3;
        while (m_running) {
            if (!plugOnce(b, stroke, false, &rng))
                break;
            const int away = unpluggedMs(rng);
            for (int t = 0; t < away && m_running; t += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_boardsDone.fetch_add(1);
    }

    // One plug of board b: a fresh pseudo-terminal behind its node, found by
    // the service, drawing (for 5 to 20 s while the time lasts, or the last
    // plug's ten strokes), unplugged between two strokes. False when no
    // terminal was to be had.
    bool plugOnce(int b, int& stroke, bool last, std::mt19937* rng = nullptr) {
        auto going = [&] { return last || m_running.load(); };
        Plug plug;
        plug.board = b;
        plug.last = last;
        plug.plugged = msSince(m_start);
        devtest::Pty pty;
        if (!pty.ok()) {
            std::fprintf(stderr, "board_soak: no pseudo-terminal for board %d\n", b);
            return false;
        }
        devtest::SimulatedEMBoard board(pty, {});
        board.start();
        // The node names the board's current terminal.
        const QString node = nodeOf(b), next = node + QStringLiteral(".new");
        QFile::remove(next);
        QFile::link(QString::fromLatin1(pty.path()), next);
        ::rename(QFile::encodeName(next).constData(), QFile::encodeName(node).constData());

        // Heartbeats until the scan has identified the board; it draws from
        // the moment its answer to the identification went out, as a board
        // whose pen is on it does, while the service's reader is still to
        // take the port. The scan probes the ports one after the other, a
        // few seconds each, and starts again 8 s after a pass: a board waits
        // for it as long as a pass over every port may take.
        bool identified = false;
        while (going() && msSince(m_start) - plug.plugged < kFindLimitMs && !identified) {
            board.send({0x7E, 0x04, 0x01, 0xFA, 0x52, 0xCE});
            identified = board.waitIdentified(100);
        }
        if (identified) {
            plug.live = msSince(m_start);
            // It draws for 5 to 20 s, then it is unplugged.
            std::uniform_int_distribution<int> pluggedMs(5000, 20000);
            const int64_t until = plug.live + (rng ? pluggedMs(*rng) : 0);
            int strokes = 0;
            auto drawOn = [&] { return last ? strokes < kLastStrokes : m_running && msSince(m_start) < until; };
            while (drawOn()) {
                auto next = Clock::now();
                auto sentAt = next;
                for (int i = 0; i < kReportsPerStroke; ++i) {
                    const QPoint p = reportAt(b, stroke, i);
                    // A busy machine may hold this board's own thread
                    // up: a pause of the board in the middle of a stroke.
                    const auto now = Clock::now();
                    if (i > 0 && now - sentAt > std::chrono::milliseconds(5 * kReportMs))
                        m_senderPauses.fetch_add(1);
                    sentAt = now;
                    board.send(devtest::penFrame(0x11, p.x(), p.y(), kPenDownFreq));
                    ++plug.reports;
                    next += std::chrono::milliseconds(kReportMs);
                    std::this_thread::sleep_until(next);
                }
                ++stroke;
                ++strokes;
                std::this_thread::sleep_for(std::chrono::milliseconds(kSilenceMs));
            }
        }
        // Unplugged after the silence that ended the last stroke.
        QFile::remove(node);
        pty.hangUp();
        board.stop();
        plug.unplugged = msSince(m_start);
        std::lock_guard g(m_lock);
        m_plugs.push_back(plug);
        return true;
    }

    struct Sample {
        double rssMB = 0;
        int fds = 0, threads = 0;
    };
    void sample() {
        const qint64 pid = m_gallion.process().processId();
        if (pid <= 0)
            return;
        Sample s;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                s.rssMB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            else if (line.startsWith("Threads:"))
                s.threads = line.mid(8).trimmed().toInt();
        }
        if (DIR* d = ::opendir(QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit().constData())) {
            while (dirent* e = ::readdir(d))
                s.fds += e->d_name[0] != '.';
            ::closedir(d);
        }
        m_samples.push_back(s);
    }

    int summary(int jumps) {
        std::lock_guard g(m_lock);
        for (auto& [number, c] : m_open)
            m_contacts.push_back(c); // never lifted
        const int unlifted = int(m_open.size());
        int joined = 0, withoutDown = 0, strokesJoined = 0, strokesCut = 0;
        for (const Contact& c : m_contacts) {
            joined += c.boards.size() > 1 ? 1 : 0;
            withoutDown += c.withoutDown ? 1 : 0;
            // One board's contact that went on past its stroke's end.
            strokesJoined += c.boards.size() == 1 && (c.backwards || c.tips > kReportsPerStroke) ? 1 : 0;
            // A stroke cut in two (a lift in the middle of it).
            strokesCut += c.boards.size() == 1 && c.tips < kReportsPerStroke ? 1 : 0;
        }
        // Tips received per plug: a board's points between its plug and a
        // moment after its unplug.
        for (const Point& p : m_points) {
            if (p.state == 0 || p.board < 0)
                continue;
            for (Plug& plug : m_plugs)
                if (plug.board == p.board && p.at >= plug.plugged && p.at <= plug.unplugged + 1000) {
                    ++plug.received;
                    break;
                }
        }
        std::vector<int64_t> sent(static_cast<size_t>(m_boards), 0), got(static_cast<size_t>(m_boards), 0);
        int silentPlugs = 0, unfound = 0;
        std::vector<int64_t> findMs;
        const Plug* lastPlug = nullptr;
        for (const Plug& plug : m_plugs) {
            if (plug.last)
                lastPlug = &plug;
            sent[size_t(plug.board)] += plug.reports;
            got[size_t(plug.board)] += plug.received;
            silentPlugs += plug.reports > 0 && plug.received == 0 ? 1 : 0;
            // A plug whose board waited in vain as long as it may was not found.
            if (plug.live < 0 && plug.unplugged - plug.plugged >= kFindLimitMs)
                ++unfound;
            if (plug.live >= 0)
                findMs.push_back(plug.live - plug.plugged);
        }
        int64_t allSent = 0, allGot = 0;
        QString perBoard;
        for (int b = 0; b < m_boards; ++b) {
            allSent += sent[size_t(b)];
            allGot += std::min(got[size_t(b)], sent[size_t(b)]);
            perBoard += QStringLiteral("%1%2").arg(b ? " " : "").arg(sent[size_t(b)] ? double(got[size_t(b)]) / double(sent[size_t(b)]) : 0.0, 0, 'f', 3);
        }
        const double lost = allSent ? 100.0 * double(allSent - allGot) / double(allSent) : 100.0;
        std::sort(findMs.begin(), findMs.end());
        const int64_t findMedian = findMs.empty() ? -1 : findMs[findMs.size() / 2];
        Sample first = m_samples.empty() ? Sample{} : m_samples.front();
        Sample last = m_samples.empty() ? Sample{} : m_samples.back();
        double rssMax = 0;
        int fdMax = 0, threadMax = 0;
        for (const Sample& s : m_samples) {
            rssMax = std::max(rssMax, s.rssMB);
            fdMax = std::max(fdMax, s.fds);
            threadMax = std::max(threadMax, s.threads);
        }
        // The board plugged after all were lost draws like any other.
        const bool lastDrew = lastPlug && lastPlug->live >= 0 && lastPlug->reports > 0 &&
                              std::min(lastPlug->received, lastPlug->reports) * 100 >= lastPlug->reports * 99;
        const QString lastText =
            !lastPlug ? QStringLiteral("never plugged (the service did not tell that no board was left)")
            : lastPlug->live < 0
                ? QStringLiteral("not found")
                : QStringLiteral("found after %1 ms, %2 tips sent, %3 received")
                      .arg(lastPlug->live - lastPlug->plugged)
                      .arg(lastPlug->reports)
                      .arg(lastPlug->received);
        const bool ok = allSent > 0 && lost <= kLostLimitPercent && joined == 0 && strokesJoined == 0 && withoutDown == 0 && m_downsWithoutUp == 0 &&
                        unlifted == 0 && silentPlugs == 0 && unfound == 0 && lastDrew;
        std::printf("board soak %s: %d boards, %d s, %d plugs (found after %lld ms median, %d not found), "
                    "%lld tips sent, %lld received, %.2f%% lost, per board [%s], %d contacts, %d joined two boards, "
                    "%d ran on into the next stroke, %d cut short (%d pauses of the simulated boards within strokes), "
                    "%d began without a down, %d downs without an up, %d never lifted, %d plugs drew nothing, "
                    "board plugged after all were lost %s, "
                    "%s, rss %.1f -> %.1f MB (max %.1f), fds %d -> %d (max %d), "
                    "threads %d -> %d (max %d)\n",
                    ok ? "passed" : "FAILED", m_boards, m_seconds, int(m_plugs.size()), (long long)findMedian, unfound,
                    (long long)allSent, (long long)allGot, lost, perBoard.toLatin1().constData(), int(m_contacts.size()),
                    joined, strokesJoined, strokesCut, m_senderPauses.load(), withoutDown, m_downsWithoutUp, unlifted, silentPlugs,
                    lastText.toLatin1().constData(),
                    jumps < 0 ? "data jumps not counted (logged at debug level 6)"
                              : QStringLiteral("%1 data jumps logged").arg(jumps).toLatin1().constData(),
                    first.rssMB, last.rssMB, rssMax, first.fds, last.fds, fdMax, first.threads, last.threads,
                    threadMax);
        std::fflush(stdout);
        return ok ? 0 : 1;
    }

    const int m_boards, m_seconds, m_debugLevel;
    kptest::TempRoot m_root;
    kptest::GallionProcess m_gallion{QStringLiteral(KP_GALLION_PROGRAM), m_root, kScreen};
    HWND m_window = nullptr;
    Clock::time_point m_start;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_boardsDone{0};
    std::atomic<int> m_senderPauses{0}; // strokes' reports sent 25 ms or more after the one before
    bool m_draining = false;
    bool m_lastStarted = false;
    std::atomic<bool> m_lastDone{false};
    std::thread m_lastBoard;
    int m_boardsPresentCount = 0;             // "a board is present" messages
    int64_t m_noBoardAt = -1;                 // the last "no board is left", ms since the start
    int m_noBoardSeen = -1;                   // "a board is present" messages before it
    std::mutex m_lock;
    std::vector<Point> m_points;
    std::map<int, Contact> m_open;
    std::vector<Contact> m_contacts;
    int m_downsWithoutUp = 0;
    std::vector<Plug> m_plugs;
    std::vector<Sample> m_samples;
};

} // namespace

int main(int argc, char** argv) {
    // The service logs at the level at which its pen layer names the data
    // jumps it drops, so that the summary counts them.
    int boards = 8, seconds = 25 * 60, debugLevel = kJumpLogLevel;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--short") {
            boards = 8;
            seconds = 30;
        } else if (a == "--boards" && i + 1 < argc) {
            boards = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (a == "--debuglevel" && i + 1 < argc) {
            debugLevel = std::atoi(argv[++i]);
        } else if (a == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: %s [--boards N] [--seconds S] [--short] [--debuglevel L] [--keep]\n", argv[0]);
            return 2;
        }
    }
    if (boards < 1 || boards > 8 || seconds < 1) {
        std::fprintf(stderr, "board_soak: 1 to 8 boards, at least 1 s\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    return Soak(boards, seconds, debugLevel).run(keep);
}
