// The program Gallion as one instance per user with its main window: a
// second start says so and exits 0 leaving the first one running; WM_CLOSE
// over the window link quits in order and saves exactly the quit keys
// (LANGUAGE/Langtype only with COMMON/savelangtype 1); repeated closes and
// bursts of display changes neither crash it nor leave the configuration
// half-written. Data under a temporary root; every run bounded in time.
#include "platform/win/KpWindowMessages.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"
#include "tests/support/Waits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class GallionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kptest::ensureWidgetApp();
        // The window link of this process is found again below this case's
        // data root (an earlier case's link stays below that case's root).
        kp::win::shutdownMessageBus();
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KP_DATA_ROOT", root.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("QT_LOGGING_RULES");
        return env;
    }
    void start(QProcess& p, const QStringList& args = {}) {
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(KP_GALLION_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
    }
    int run(const QStringList& args, QByteArray* err) {
        QProcess p;
        start(p, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << "the program did not end";
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000;
    }
    // The running service's window, found over the window link.
    HWND serviceWindow(int waitMs = 15000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < until) {
            if (HWND w = kp::win::FindWindow("BestBoardComm", "Tev-Quillpost")) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }
    QString userConfig() const { return root.file("AppData/TevDriver/serverconfig.dat"); }
    static QMap<QString, QString> snapshot(const QString& file) {
        QSettings s(file, QSettings::IniFormat);
        QMap<QString, QString> out;
        for (const QString& k : s.allKeys()) out[k] = s.value(k).toString();
        return out;
    }

    kptest::TempRoot root;
};

const QStringList kQuitKeys = [] {
    QStringList k = {"CONNECTION/boardType", "CONNECTION/conntype", "CONNECTION/port", "CONNECTION/baud",
                     "COMMON/enableMT", "BoardScreen1/SN", "BoardScreen1/position", "BoardScreen2/SN",
                     "BoardScreen2/position", "EMIRPARAM/subtype", "EMIRPARAM/serialnum", "EMIRPARAM/bomno",
                     "EMIRPARAM/expresskey", "EMIRPARAM/lefthotkeynum", "EMIRPARAM/righthotkeynum",
                     "EMIRPARAM/bottomhotkeynum", "EMIRPARAM/hotkeywidth", "EMIRPARAM/hotkeyheight",
                     "EMIRPARAM/hotkeyinterval"};
    for (int i = 0; i < 8; ++i) k << QStringLiteral("EMIRPARAM/posrate%1").arg(i);
    return k;
}();

} // namespace

TEST_F(GallionWindowTest, ASecondStartExitsZeroAndLeavesTheFirstRunning) {
    QProcess first;
    start(first);
    HWND window = serviceWindow();
    ASSERT_NE(window, nullptr) << first.readAllStandardError().toStdString();

    QByteArray err;
    EXPECT_EQ(run({"--exit-after-start"}, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("already runs for this user")) << err.toStdString();
    EXPECT_FALSE(err.contains("started: data folder")) << "the second start went on: " << err.toStdString();

    // The first one still answers and quits in order when asked.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(kp::win::IsWindow(window));
    ASSERT_TRUE(kp::win::PostMessage(window, 0x0010, 0, 0));
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // With the first one gone, a new start is the first again.
    EXPECT_EQ(run({"--exit-after-start"}, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("started: data folder")) << err.toStdString();
}

TEST_F(GallionWindowTest, CloseOverTheWindowLinkSavesExactlyTheQuitKeys) {
    for (int saveLang : {0, 1}) {
        SCOPED_TRACE(saveLang ? "savelangtype 1" : "savelangtype 0");
        QFile::remove(userConfig());
        QByteArray err;
        ASSERT_EQ(run({"--exit-after-start"}, &err), 0) << err.toStdString();
        {
            // A language type the service would not choose by itself, and
            // none of the quit keys: what the quit writes is seen.
            QSettings s(userConfig(), QSettings::IniFormat);
            for (const QString& k : kQuitKeys) s.remove(k);
            s.setValue("LANGUAGE/Langtype", 0);
            s.setValue("COMMON/savelangtype", saveLang);
        }
        const QMap<QString, QString> before = snapshot(userConfig());

        QProcess p;
        start(p);
        HWND window = serviceWindow();
        ASSERT_NE(window, nullptr) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(kp::win::PostMessage(window, 0x0010, 0, 0));
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);

        const QMap<QString, QString> after = snapshot(userConfig());
        QStringList changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before[it.key()] != it.value()) changed << it.key();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key())) changed << "removed " + it.key();
        QStringList expected = kQuitKeys;
        if (saveLang == 1) expected << "LANGUAGE/Langtype";
        changed.sort();
        expected.sort();
        EXPECT_EQ(changed, expected);
        if (saveLang == 0) EXPECT_EQ(after["LANGUAGE/Langtype"], "0");
    }
}

TEST_F(GallionWindowTest, RepeatedClosesAndDisplayChangeBurstsQuitOnceInOrder) {
    QProcess p;
    start(p);
    HWND window = serviceWindow();
    ASSERT_NE(window, nullptr) << p.readAllStandardError().toStdString();
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(kp::win::PostMessage(window, 0x007E, 32, (1080 << 16) | (1920 + i)));
    // Still running after the burst (time for a fault in handling it to end the program).
    kptest::letTimePass(300);
    EXPECT_EQ(p.state(), QProcess::Running);
    for (int i = 0; i < 5; ++i) kp::win::PostMessage(window, 0x0010, 0, 0);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // The configuration is whole and holds the quit keys; no temporary file is left.
    QSettings s(userConfig(), QSettings::IniFormat);
    EXPECT_EQ(s.status(), QSettings::NoError);
    EXPECT_TRUE(s.contains("EMIRPARAM/posrate7"));
    const QStringList files = QDir(root.file("AppData/TevDriver")).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files) EXPECT_FALSE(f.contains(".tmp") || f.endsWith(".lock") || f.contains("~")) << f.toStdString();
}

TEST_F(GallionWindowTest, AnUnusableRuntimeFolderFailsTheStartInsteadOfPassingForASecondInstance) {
    QFile blocker(root.file("Runtime"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QByteArray err;
    EXPECT_EQ(run({"--exit-after-start"}, &err), 3) << err.toStdString();
    EXPECT_TRUE(err.contains("single-instance lock cannot be made")) << err.toStdString();
    EXPECT_FALSE(err.contains("already runs")) << err.toStdString();
}
