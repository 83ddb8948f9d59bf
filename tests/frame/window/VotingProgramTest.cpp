// Classroom voting in the running program (Marmalo --mode 0 on the runner's
// X server, under openbox) with the handset receiver played by
// kp-voting-sim: a quick question started from the quiz bar, three handsets
// answering it, and then Statistics clicked on the quiz bar and Voting >
// Question manager chosen from the menu bar, each a window on the screen
// that closes with Escape; once with the receiver plugged in, once unplugged
// after the answers, its notice left standing while the teacher goes on.
#include "frame/voting/VotingFiles.h"
#include "tests/frame/window/FrameWindowTestKit.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

constexpr int kTakeAQuiz = 42905, kSingleChoiceAToD = 42778, kStatistics = 42787, kQuestionManager = 42911;
constexpr int kVkEscape = 0x1B, kVkUp = 0x26, kVkReturn = 0x0D;

class VotingProgram : public ::testing::Test {
protected:
    void SetUp() override {
        frameWindowApp();
        QString why;
        if (!hasXdotool()) GTEST_SKIP() << "xdotool is not installed";
        if (!m_screen.ready(&why)) GTEST_SKIP() << why.toStdString();
        m_simulator = QFileInfo(QStringLiteral(KP_MARMALO)).absolutePath() + QStringLiteral("/kp-voting-sim");
        if (!QFileInfo(m_simulator).isExecutable()) GTEST_SKIP() << "kp-voting-sim is not built beside the program";
    }
    void TearDown() override {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }
    // The program's voting folder (made as the frame starts).
    static QString votingFolderOf(const RunningProgram& run) {
        QString found;
        turnUntil(
            [&] {
                QDirIterator it(run.data, {QStringLiteral("VotingDevice")}, QDir::Dirs, QDirIterator::Subdirectories);
                if (it.hasNext()) found = it.next();
                return !found.isEmpty();
            },
            20000);
        return found;
    }
    // The simulated receiver, answering each question for three handsets; its terminal's path.
    QString startSimulator() {
        m_sim.start(m_simulator, {QStringLiteral("--answers"), QStringLiteral("3")});
        if (!m_sim.waitForStarted(10000)) return {};
        QByteArray line;
        turnUntil(
            [&] {
                m_sim.waitForReadyRead(50);
                if (m_sim.canReadLine()) line = m_sim.readLine().trimmed();
                return !line.isEmpty();
            },
            10000);
        return QString::fromLocal8Bit(line);
    }
    // The X windows shown with exactly this title, in stacking order (xdotool).
    static QStringList visibleWindows(const QString& title) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        if (!search.waitForFinished(5000)) return {};
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // A window's place on the screen as the X server has it (xwininfo: the
    // client area, without the window manager's frame).
    static QRect placeOf(const QString& id) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (!info.waitForFinished(5000)) return {};
        int x = 0, y = 0, w = 0, h = 0;
        for (QString line : QString::fromLatin1(info.readAllStandardOutput()).split(u'\n')) {
            line = line.trimmed();
            const auto value = [&](const char* key, int& out) {
                if (line.startsWith(QLatin1String(key))) out = line.mid(int(qstrlen(key))).trimmed().toInt();
            };
            value("Absolute upper-left X:", x);
            value("Absolute upper-left Y:", y);
            value("Width:", w);
            value("Height:", h);
        }
        return QRect(x, y, w, h);
    }
    // The place of the largest window shown with this title.
    static QRect placeOfTitled(const QString& title) {
        QRect largest;
        for (const QString& id : visibleWindows(title)) {
            const QRect r = placeOf(id);
            if (r.width() * r.height() > largest.width() * largest.height()) largest = r;
        }
        return largest;
    }
    static int answersIn(const QString& folder) {
        QFile f(folder + QStringLiteral("/TevAnswerInfo.xml"));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("<Answer ")) : 0;
    }
    // A window of the program with this title on the screen.
    bool shows(const QString& title, int ms = 10000) {
        return turnUntil([&] { return windowTitled(title).has_value(); }, ms);
    }

    // The menu bar's titles, as runs of columns with dark text in the band
    // just below the top of the frame's window (letters of one title stand closer).
    static QList<QRect> menuTitles(const QImage& shot, const QRect& frame) {
        QList<QRect> titles;
        const int top = frame.top() + 4, bottom = frame.top() + 26;
        int start = -1, last = -1;
        for (int x = frame.left(); x < std::min(shot.width(), frame.left() + 600); ++x) {
            bool text = false;
            for (int y = top; y <= bottom && !text; ++y) {
                const QRgb p = shot.pixel(x, y);
                text = qRed(p) + qGreen(p) + qBlue(p) < 240;
            }
            if (!text) continue;
            if (start >= 0 && x - last > 7) {
                titles << QRect(start, top, last - start + 1, bottom - top + 1);
                start = -1;
            }
            if (start < 0) start = x;
            last = x;
        }
        if (start >= 0) titles << QRect(start, top, last - start + 1, bottom - top + 1);
        return titles;
    }

    ProgramOnScreen m_screen;
    QString m_simulator;
    QProcess m_sim;
};

} // namespace

// The receiver stays plugged in (the simulator runs on), or is unplugged
// after the answers (the simulator's end) and the teacher answers its notice.
TEST_F(VotingProgram, StatisticsAndTheQuestionManagerOpenAfterThreeHandsetsAnswered) {
    struct Case {
        const char* name;
        bool unplug;
    };
    for (const Case& c : {Case{"receiver plugged in", false}, Case{"receiver unplugged after the answers", true}}) {
        SCOPED_TRACE(c.name);
        RunningProgram run;
        ASSERT_TRUE(m_screen.start(run)) << m_screen.log().toStdString();
        const QRect frame = placeOfTitled(QStringLiteral("Lesson board"));
        ASSERT_FALSE(frame.isEmpty());
        const QList<QRect> titles = menuTitles(screenShot(), frame);
        const QString folder = votingFolderOf(run);
        ASSERT_FALSE(folder.isEmpty()) << "no voting folder below " << run.data.toStdString();
        const QString node = startSimulator();
        ASSERT_TRUE(node.startsWith(QStringLiteral("/dev/"))) << node.toStdString();
        kp::voting::VotingSettings settings;
        settings.receiverNode = node;
        settings.handsetCount = 40;
        ASSERT_TRUE(kp::voting::saveSettings(settings, folder));

        m_screen.command(kTakeAQuiz);
        ASSERT_TRUE(shows(QStringLiteral("Take a quiz"))) << "the quiz bar";
        m_screen.command(kSingleChoiceAToD);
        ASSERT_TRUE(turnUntil([&] { return answersIn(folder) == 3; }, 15000)) << "three answers in the answer file\n"
                                                                              << m_screen.log().toStdString();
        if (c.unplug) {
            m_sim.closeWriteChannel(); // the simulator ends: the receiver is gone
            ASSERT_TRUE(m_sim.waitForFinished(10000));
            pause(1500);
            keepShot(screenShot(), QStringLiteral("voting-program-unplugged"));
        }

        // Statistics on the quiz bar, clicked.
        const std::optional<QRect> bar = placeOfTitled(QStringLiteral("Take a quiz"));
        ASSERT_FALSE(bar->isEmpty());
        m_screen.click(QPoint(bar->right() - 36, bar->center().y()));
        const bool statistics = shows(QStringLiteral("Statistics"));
        keepShot(screenShot(), QStringLiteral("voting-program-statistics-%1").arg(c.unplug ? 1 : 0));
        EXPECT_TRUE(statistics) << "no statistics window after the answers\n" << m_screen.log().toStdString();
        if (statistics) {
            ASSERT_TRUE(m_screen.focus(QStringLiteral("Statistics")));
            m_screen.key(kVkEscape);
            EXPECT_TRUE(turnUntil([&] { return !windowTitled(QStringLiteral("Statistics")); }, 10000))
                << "Escape closes it";
        }
        // Voting > Question manager (the menu's last entry), from the menu bar.
        ASSERT_GE(titles.size(), 6) << "no menu bar at the top of the frame";
        m_screen.click(titles[5].center());
        pause(500);
        m_screen.key(kVkUp);
        m_screen.key(kVkReturn);
        const bool manager = shows(QStringLiteral("Problem manager"));
        keepShot(screenShot(), QStringLiteral("voting-program-manager-%1").arg(c.unplug ? 1 : 0));
        EXPECT_TRUE(manager) << "no question manager after the answers";
        if (manager) {
            ASSERT_TRUE(m_screen.focus(QStringLiteral("Problem manager")));
            m_screen.key(kVkEscape);
            EXPECT_TRUE(turnUntil([&] { return !windowTitled(QStringLiteral("Problem manager")); }, 10000))
                << "Escape closes it";
        }
        if (c.unplug) {
            // The teacher was told that the receiver went away; the notice closes with Escape.
            const QStringList windows = visibleWindows(QStringLiteral("Lesson board"));
            ASSERT_EQ(windows.size(), 2) << "the frame and the notice";
            // The notice: the smaller of the two, clear of the quiz bar (which floats over every window).
            QString notice;
            qint64 smallest = -1;
            for (const QString& id : windows) {
                QProcess geometry;
                geometry.start(QStringLiteral("xdotool"),
                               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
                geometry.waitForFinished(5000);
                qint64 w = 0, h = 0;
                for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput()).split(u'\n')) {
                    if (line.startsWith(QLatin1String("WIDTH="))) w = line.mid(6).toLongLong();
                    if (line.startsWith(QLatin1String("HEIGHT="))) h = line.mid(7).toLongLong();
                }
                if (smallest < 0 || w * h < smallest) {
                    smallest = w * h;
                    notice = id;
                }
            }
            EXPECT_FALSE(placeOf(notice).intersects(*bar)) << "the quiz bar covers the notice";
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), notice});
            m_screen.key(kVkEscape);
            EXPECT_TRUE(turnUntil([&] { return visibleWindows(QStringLiteral("Lesson board")).size() == 1; }, 10000))
                << "Escape closes the notice";
        }
        kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
        run.waitForExit(20000);
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }
}
