// The service log: where its files lie, the line prefix, the level filter and
// lines written from many threads at once.
#include "platform/win/KpClock.h"
#include "platform/win/KpKnownFolders.h"
#include "service/pen/ServiceLog.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class ServiceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloseDebugLogs();
        appDir = root.file("app");
        QDir().mkpath(appDir + "/Config");
        SetServiceAppDir(appDir);
        g_nPortable = 0;
        g_nDebugLevel = 6;
    }
    void TearDown() override {
        CloseDebugLogs();
        g_nDebugLevel = 0;
        g_nPortable = 0;
        SetServiceAppDir(QString());
    }
    QString userFolder() const {
        return kp::win::knownFolder(kp::win::KnownFolder::UserAppData) + "/TevDriver";
    }

    kptest::TempRoot root;
    QString appDir;
};

TEST_F(ServiceLogTest, LinePrefixHoldsDateTimeClockAndFunction) {
    kp::win::ManualClock clock;
    clock.setNanoseconds(1234ull * 1000000ull);
    kp::win::ScopedClock use(clock);
    WriteDebugLog(LOG_CHANNEL_PUB, "Pub_ProcessCursorData", 6, "x=%d y=%s", 42, "up");
    const QByteArray text = readAll(userFolder() + "/debug_pub.txt");
    static const QRegularExpression re(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}    1234\]\[Pub_ProcessCursorData\(\)\]x=42 y=up\n$)");
    EXPECT_TRUE(re.match(QString::fromUtf8(text)).hasMatch()) << text.constData();
}

TEST_F(ServiceLogTest, LevelFilterAndChannels) {
    struct Case {
        int configured, level, channel;
        bool written;
    } cases[] = {
        {6, 7, 1, false}, {6, 6, 1, true}, {6, 3, 1, true}, {8, 8, 2, true}, {8, 9, 2, false},
        {1, 0, 0, true},  {6, 6, 3, false}, {6, 6, -1, false},
    };
    for (const Case& c : cases) {
        CloseDebugLogs();
        for (int ch = 0; ch < 3; ++ch) QFile::remove(userFolder() + "/" + DebugLogFileName(ch));
        g_nDebugLevel = c.configured;
        WriteDebugLog(c.channel, "Probe", c.level, "line");
        int linesFound = 0;
        for (int ch = 0; ch < 3; ++ch) linesFound += readAll(userFolder() + "/" + DebugLogFileName(ch)).count('\n');
        EXPECT_EQ(linesFound, c.written ? 1 : 0)
            << "configured " << c.configured << " level " << c.level << " channel " << c.channel;
        if (c.written) {
            EXPECT_EQ(readAll(userFolder() + "/" + DebugLogFileName(c.channel)).count('\n'), 1);
        }
    }
    // A missing function name writes nothing either.
    CloseDebugLogs();
    g_nDebugLevel = 8;
    QFile::remove(userFolder() + "/debug_gui.txt");
    WriteDebugLog(0, nullptr, 1, "line");
    EXPECT_FALSE(QFile::exists(userFolder() + "/debug_gui.txt"));
}

TEST_F(ServiceLogTest, LevelZeroCreatesNoFolderAndNoFile) {
    g_nDebugLevel = 0;
    QDir(userFolder()).removeRecursively();
    WriteDebugLog(LOG_CHANNEL_GUI, "Probe", 0, "never");
    EXPECT_FALSE(QFileInfo::exists(userFolder()));
    EXPECT_FALSE(QFileInfo::exists(appDir + "/log"));
}

TEST_F(ServiceLogTest, FolderFollowsTheUserDataFolder) {
    // configpos.dat: a comment line of two slashes, a line whose second
    // character is a slash, then the folder.
    const QString named = root.file("named folder");
    writeFile(appDir + "/Config/configpos.dat", "//comment\n a/b\nx/\n  " + named.toLocal8Bit() + "  \n");
    QString path;
    EXPECT_EQ(Pub_GetUserDataPath(&path), 1);
    EXPECT_EQ(path, named);
    WriteDebugLog(LOG_CHANNEL_COM, "COMDevice_OpenCom", 6, "open");
    EXPECT_EQ(readAll(named + "/debug_com.txt").count('\n'), 1);

    // Portable: the program's Config folder, logs in log/ below the program folder.
    CloseDebugLogs();
    QFile::remove(appDir + "/Config/configpos.dat");
    g_nPortable = 1;
    EXPECT_EQ(Pub_GetUserDataPath(&path), 3);
    EXPECT_EQ(path, appDir + "/Config");
    WriteDebugLog(LOG_CHANNEL_GUI, "MainWindow", 6, "portable");
    EXPECT_EQ(readAll(appDir + "/log/debug_gui.txt").count('\n'), 1);

    // Otherwise the user's own TevDriver folder, created when missing.
    CloseDebugLogs();
    g_nPortable = 0;
    QDir(userFolder()).removeRecursively();
    EXPECT_EQ(Pub_GetUserDataPath(&path), 2);
    EXPECT_EQ(path, userFolder());
    EXPECT_TRUE(QFileInfo(userFolder()).isDir());
}

TEST_F(ServiceLogTest, RunStartsEachFileEmptyAndRecreatesARemovedFolder) {
    writeFile(userFolder() + "/debug_pub.txt", "old run\nold run\n");
    WriteDebugLog(LOG_CHANNEL_PUB, "Probe", 6, "first");
    WriteDebugLog(LOG_CHANNEL_PUB, "Probe", 6, "second");
    QByteArray text = readAll(userFolder() + "/debug_pub.txt");
    EXPECT_FALSE(text.contains("old run"));
    EXPECT_EQ(text.count('\n'), 2);

    QDir(userFolder()).removeRecursively();
    WriteDebugLog(LOG_CHANNEL_PUB, "Probe", 6, "after removal");
    text = readAll(userFolder() + "/debug_pub.txt");
    EXPECT_TRUE(text.contains("after removal"));

    CloseDebugLogs();
    WriteDebugLog(LOG_CHANNEL_PUB, "Probe", 6, "reopened");
    text = readAll(userFolder() + "/debug_pub.txt");
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_TRUE(text.contains("reopened"));
}

TEST_F(ServiceLogTest, LongLinesAreWrittenWhole) {
    const std::string big(5000, 'z');
    WriteDebugLog(LOG_CHANNEL_GUI, "Probe", 6, "%s|end", big.c_str());
    const QByteArray text = readAll(userFolder() + "/debug_gui.txt");
    EXPECT_TRUE(text.contains(QByteArray::fromStdString(big) + "|end\n"));
}

TEST_F(ServiceLogTest, EightThreadsKeepLinesWhole) {
    constexpr int kThreads = 8, kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteDebugLog(LOG_CHANNEL_PUB, "Worker", 6, "thread=%d line=%d payload=%s", t, i,
                              "abcdefghijklmnopqrstuvwxyz0123456789");
        });
    }
    for (auto& th : threads) th.join();
    const QList<QByteArray> lines = readAll(userFolder() + "/debug_pub.txt").split('\n');
    static const QRegularExpression re(
        R"(^\[[^\]]+\]\[Worker\(\)\]thread=(\d) line=(\d+) payload=abcdefghijklmnopqrstuvwxyz0123456789$)");
    int perThread[kThreads] = {};
    int whole = 0;
    for (const QByteArray& l : lines) {
        if (l.isEmpty()) continue;
        const auto m = re.match(QString::fromUtf8(l));
        ASSERT_TRUE(m.hasMatch()) << l.constData();
        ++perThread[m.captured(1).toInt()];
        ++whole;
    }
    EXPECT_EQ(whole, kThreads * kLines);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[t], kLines);
}

} // namespace

namespace {
std::mutex g_noticeLock;
std::vector<std::string> g_notices;
void recordNotice(const char* text) {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    g_notices.emplace_back(text);
}
} // namespace

TEST_F(ServiceLogTest, NoticesReachTheUserWhateverTheLogLevelAndAreLoggedWhenItAllows) {
    SetServiceNoticeSink(recordNotice);
    const QString gui = userFolder() + "/debug_gui.txt";
    const struct {
        int level;
        bool logged;
    } cases[] = {{0, false}, {2, false}, {3, true}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CloseDebugLogs();
        QFile::remove(gui);
        g_notices.clear();
        g_nDebugLevel = c.level;
        ServiceNotice("Pub_BoardConnected", "board connected on %s (connection %d)", "/dev/ttyUSB0", 1);
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0], "board connected on /dev/ttyUSB0 (connection 1)");
        CloseDebugLogs();
        EXPECT_EQ(readAll(gui).contains("[Pub_BoardConnected()]board connected on /dev/ttyUSB0 (connection 1)"),
                  c.logged);
    }
    // Without a sink the notice is only logged.
    SetServiceNoticeSink(nullptr);
    g_notices.clear();
    ServiceNotice("x", "%s", "quiet");
    EXPECT_TRUE(g_notices.empty());
}
