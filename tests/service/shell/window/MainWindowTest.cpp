// The service's main window on the offscreen platform: the tray follows the
// boards (error state, then the full menu after a board connects through a
// queued board event), about.dat is kept current, the about box falls back
// to its placeholder for a damaged file, the shell's texts fall back to
// English and to the program's own lang.dat, window messages quit once and
// survive bursts of display changes, and the hand-over check runs against a
// fake window of the other driver. A picture of the menu and the about box
// is written for a person to look at.
#include "../ShellFixture.h"
#include "WirelessSims.h"
#include "platform/win/KpNamedMutex.h"
#include "service/pen/ConnectPool.h"
#include "service/pen/PUBComClass.h"
#include "service/shell/AboutInfo.h"
#include "service/shell/BestBoardComm.h"
#include "service/device/ExtraPorts.h"
#include "service/device/TevWireless.h"
#include "service/shell/LangInfo.h"
#include "service/shell/SingleInstance.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include <functional>
#include <QKeyEvent>
#include <QPointer>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QMessageBox>
#include <QSettings>

#include <iostream>
#include <malloc.h>
#include <thread>

namespace {

// Runs the event loop in slices of up to 10 ms, so queued signals and timers are handled on this
// thread while it waits. The condition is asked once more after the deadline, so one that came
// true in the last slice still counts. It is called many times and should have no side effects.
template <class Pred>
bool waitFor(Pred done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The service keeps its settings in globals that outlive a test, so SetUp puts the ones used here
// to known values before a window is built. The pool is a member and the windows are locals of the
// tests, so the pool outlives each window working on it.
class MainWindowTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it creates cfgDir and points the service's configuration
        // path at it, and the language and settings files below go there.
        ShellTest::SetUp();
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        saved = ServerConfig.writeflash;
        for (int* f : switches()) *f = 0;
        ServerConfig.release = 1;
        g_nManufacture = 3;
        g_nEnableTouch = 1;
        std::memset(ServerConfig.PqDriverPath, 0, sizeof ServerConfig.PqDriverPath);
        g_nFlashInfoMode = 0;
        g_gui_nIsRemoteDiagnose = 0;
        g_gui_nIsScanning = 0;
        g_nLanguage = 2;
        GetLangInfo();
        // QFile::copy does not overwrite, so this relies on cfgDir having no lang.dat yet, as
        // gtest builds the fixture and its temporary root anew for each test.
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, cfgDir + "/lang.dat"));
        // The file starts with checkboard at 2, so a later "0" or "1" proves that the service
        // wrote the key.
        shelltest::writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\ncheckboard=2\n");
    }
    // The switches sit in the process-wide ServerConfig. One left on would add entries to the tray
    // menus of tests that run later.
    void TearDown() override {
        for (int* f : switches()) *f = 0;
        ShellTest::TearDown();
    }
    // Gives addresses, so SetUp and TearDown clear the settings themselves. Checkboard is among
    // them: in memory it starts at 0 although the user file says 2, and tests of the hand-over set
    // it themselves.
    static std::vector<int*> switches() {
        SERVERCONFIGINFO& c = ServerConfig;
        return {&c.writeflash, &c.DUAL, &c.hotkeytestpage, &c.simulatehotkey, &c.multiirtest, &c.lineartest,
                &c.lighttest, &c.remotediagnose, &c.config, &c.checkboard};
    }
    // Puts a board into the pool and returns its index, which the tests require to be 0 or more.
    // The structures start zeroed, so fields not set here are 0. The port number comNo is what
    // later removal and the connect signals refer to.
    int addBoard(int comNo, const char* sn, int boardType = 0) {
        CONNECTINFO con{};
        con.comNo = comNo;
        con.boardType = boardType;
        std::strncpy(con.SN, sn, 30);
        HOTKEYINFO hot{};
        FREQINFO freq{};
        return pool.AddToPool(con, hot, freq);
    }
    // Opens the file anew on each call, so it sees what the service has written by then. A missing
    // key gives an empty string, which differs from "0".
    QString userValue(const char* key) const {
        return QSettings(QString::fromLocal8Bit(userFile()), QSettings::IniFormat).value(key).toString();
    }

    int saved = 0;
    CConnectPool pool;
};

} // namespace

// A board connected and lost again and again through the pen layer's
// signals: the tray switches between its two looks, and the desktop reads the
// window's picture after each switch, as a window manager does. Nothing of
// the pictures stays behind.
TEST_F(MainWindowTest, ABoardConnectedAndLostManyTimesLeavesNoTrayPicturesBehind) {
    BestBoardComm window(pool);
    PUBComClass bridge;
    ASSERT_EQ(bridge.ConnectToMainWindow(&window), 11);
    // Counts the bytes in use in the heap together with the blocks malloc maps separately, so
    // large pictures are counted as well. Trimming first hands free memory back to the system.
    const auto heapInUse = [] {
        malloc_trim(0);
        const struct mallinfo2 m = mallinfo2();
        return int64_t(m.uordblks + m.hblkhd);
    };
    // One connect and one loss. In both halves the pool is changed before the signal is emitted,
    // so the window finds the new state when it handles the event. Failure is returned as false
    // because the ASSERT macros need a function returning void; the caller asserts on the result.
    const auto round = [&] {
        const int seq = addBoard(7, "SN-4711");
        if (seq < 0) return false;
        pool.CalInfo[seq].IsCalibrateOK = 1; // no warning box
        bridge.EmitBoardConnected(7);
        QCoreApplication::processEvents();
        if (!window.trayState().normal) return false;
        // The picture itself is dropped; asking for it makes the icon render, which is the work
        // whose memory is measured.
        window.windowIcon().pixmap(QSize(32, 32));
        pool.RemoveFromPool(7);
        bridge.EmitBoardDisconnectd(7);
        QCoreApplication::processEvents();
        if (window.trayState().normal) return false;
        window.windowIcon().pixmap(QSize(32, 32));
        return true;
    };
    // These rounds fill caches and create whatever is made on first use, so that the baseline
    // taken next does not count it as growth.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(round()) << "warm-up round " << i;
    const int64_t before = heapInUse();
    constexpr int kRounds = 400;
    for (int i = 0; i < kRounds; ++i)
        ASSERT_TRUE(round()) << "round " << i;
    // The limit is 400 times 128, or 51,200 bytes in all. Keeping just one 32 x 32 picture of
    // 4,096 bytes a round would reach 1,638,400, so a leak stands far above ordinary heap noise.
    const int64_t grown = heapInUse() - before;
    RecordProperty("heap_growth_bytes", int(grown));
    // Two new 32 x 32 pictures a round would be 8 kB a round, 3 MB in all.
    EXPECT_LT(grown, int64_t(kRounds) * 128) << grown << " bytes stayed behind after " << kRounds << " rounds";
}

TEST_F(MainWindowTest, TrayShowsTheErrorStateThenTheFullMenuAfterABoardConnects) {
    // The switches are set before the window is made, because the first tray menu is built along
    // with it. The hotkey test stays out of that menu until a board is connected, although its
    // switch is on.
    ServerConfig.hotkeytestpage = 1;
    ServerConfig.checkboard = 2;
    BestBoardComm window(pool);
    EXPECT_EQ(window.windowTitle(), "Tev-Quillpost");
    EXPECT_FALSE(window.trayState().normal);
    EXPECT_EQ(window.trayState().picture, ":/images/iconerror.png");
    EXPECT_EQ(window.trayMenuTexts(), QStringList({"-", "About", "Quit"}));

    PUBComClass bridge;
    ASSERT_EQ(bridge.ConnectToMainWindow(&window), 11);
    ASSERT_GE(addBoard(7, "SN-4711"), 0);
    // Emitted on a reader thread, delivered queued on this one.
    std::thread reader([&bridge] { bridge.EmitBoardConnected(7); });
    // After the join the event is only queued: this thread has not run its event loop yet, so the
    // tray changes inside the wait below.
    reader.join();
    ASSERT_TRUE(waitFor([&] { return window.trayState().normal; }));
    EXPECT_EQ(window.trayState().picture, ":/images/iconok.png");
    EXPECT_EQ(window.trayMenuTexts(),
              QStringList({"Screen assignment and calibration", "-", "Pen and hotkey test", "-", "About", "Quit"}));
    // about.dat holds the connected board; the hand-over mode ended.
    QString stored;
    ASSERT_TRUE(ReadAboutDat(MainWindow::AboutFilePath(), &stored));
    // Comparing with the text built from the live pool checks the whole content. The literal
    // serial number after it keeps the test from passing when both texts lack the board.
    EXPECT_EQ(stored, AboutSavedText(AboutInputsFromService(pool)));
    EXPECT_TRUE(stored.contains("SN-4711")) << stored.toStdString();
    EXPECT_EQ(g_nCheckBoardFlag, 0);
    EXPECT_EQ(userValue("COMMON/checkboard"), "0");
    // An uncalibrated board is said once per connect, but not while the
    // flash-info page is open.
    EXPECT_EQ(warnings, QStringList({"Warning|The board is not calibrated yet. Please calibrate it before use."}));
    // The same board is announced a second time with the page mode on. The list must stay at one
    // warning, so the events are run before it is counted.
    g_nFlashInfoMode = 1;
    bridge.EmitBoardConnected(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.size(), 1);

    ASSERT_EQ(pool.RemoveFromPool(7), 0);
    bridge.EmitBoardDisconnectd(7);
    ASSERT_TRUE(waitFor([&] { return !window.trayState().normal; }));
    EXPECT_EQ(window.trayMenuTexts(), QStringList({"-", "About", "Quit"}));
}

TEST_F(MainWindowTest, TrayEntriesWithoutTheirWindowAreGreyedAndSaySo) {
    // The plain main window has no tool windows: the entries the switches
    // offer stand greyed with a tooltip, about and quit run. The service's
    // window has them all, remote diagnosis among them.
    ServerConfig.config = 1;
    ServerConfig.remotediagnose = 1;
    ASSERT_GE(addBoard(7, "SN-4711"), 0);
    {
        MainWindow plain(pool);
        plain.RefreshTrayIcon();
        ASSERT_TRUE(plain.trayMenu());
        QList<int> offered;
        for (QAction* a : plain.trayMenu()->actions()) {
            if (a->isSeparator()) continue;
            // Each action carries its entry id as data. Separators have none and are skipped
            // above.
            const int id = a->data().toInt();
            offered << id;
            const bool built = id == 136 || id == 137;
            EXPECT_EQ(a->isEnabled(), built) << a->text().toStdString();
            if (!built) EXPECT_EQ(a->toolTip(), "Not available in this version") << a->text().toStdString();
        }
        EXPECT_TRUE(offered.contains(593));
        EXPECT_EQ(plain.trayEntriesEnabled(), QList<int>({136, 137}));
        // A QMenu does not show the tooltips of its actions unless told to, so without this
        // setting the reason for a grey entry would not be seen.
        EXPECT_TRUE(plain.trayMenu()->toolTipsVisible());
    }
    {
        BestBoardComm window(pool);
        // The list is compared in menu order, so moving an entry fails here too.
        window.RefreshTrayIcon();
        EXPECT_EQ(window.trayEntriesEnabled(), QList<int>({130, 593, 650, 505, 507, 136, 137}));
    }
    EXPECT_EQ(pool.RemoveFromPool(7), 0);
    // Before any board is found the tray is the one the service's window
    // built as it was made, untouched since: the diagnosis and the settings
    // are there to be opened, none of them greyed.
    BestBoardComm unconnected(pool);
    // No RefreshTrayIcon is called on this window: a refresh would replace the menu built by the
    // constructor, which is the one under test.
    ASSERT_FALSE(unconnected.trayState().normal);
    for (int id : {593, 650, 505, 507}) EXPECT_TRUE(unconnected.trayEntriesEnabled().contains(id)) << id;
    for (QAction* a : unconnected.trayMenu()->actions())
        if (!a->isSeparator()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(MainWindowTest, TheRemoteDiagnosisEntryOpensANewDialogWhileNoPageIsOpen) {
    ServerConfig.remotediagnose = 1;
    BestBoardComm window(pool);
    window.RefreshTrayIcon();
    ASSERT_TRUE(window.trayEntriesEnabled().contains(593));
    QAction* entry = nullptr;
    for (QAction* a : window.trayMenu()->actions())
        if (a->data().toInt() == 593) entry = a;
    ASSERT_TRUE(entry);
    // This flag allows one page at a time and is shared by the whole process. SetUp does not clear
    // it, so a test that opens a page does so itself.
    g_nPageOpen = 0;
    entry->trigger();
    // A QPointer turns null when its dialog is deleted, so the checks below never touch a dangling
    // pointer.
    QPointer<RemoteDiagnose> dlg = window.remoteDiagnose();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Remote diagnosis");
    EXPECT_EQ(g_nPageOpen, 1);
    EXPECT_EQ(g_gui_nIsRemoteDiagnose, 1);
    entry->trigger(); // the open one stays
    EXPECT_EQ(window.remoteDiagnose(), dlg.data());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly, without the event queue, so the dialog's state can be
    // checked on the next line with no wait.
    QApplication::sendEvent(dlg.data(), &esc);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(g_gui_nIsRemoteDiagnose, 0);
    entry->trigger(); // a new one
    EXPECT_NE(window.remoteDiagnose(), nullptr);
    EXPECT_TRUE(window.remoteDiagnose()->isVisible());
    window.remoteDiagnose()->close();
    // The remote diagnosis switch is still 1, so it is the edition alone that takes the entry
    // away.
    g_nManufacture = 17;
    window.RefreshTrayIcon();
    EXPECT_FALSE(window.trayEntriesEnabled().contains(593)) << "not in edition 17";
    g_nManufacture = 3;
}

TEST_F(MainWindowTest, TheMultiIRSignalTestEntryOpensItsDialogOnceAndEscapeClosesIt) {
    ServerConfig.multiirtest = 1;
    ServerConfig.lineartest = 1;
    BestBoardComm window(pool);
    ASSERT_GE(addBoard(7, "SN-4711", 13), 0);
    window.RefreshTrayIcon();
    ASSERT_TRUE(window.trayEntriesEnabled().contains(545));
    EXPECT_TRUE(window.trayEntriesEnabled().contains(570)) << "the line-drawing test";
    // Switched on while the window already exists: the menu follows the setting at the next
    // refresh, not at once.
    ServerConfig.lighttest = 1;
    window.RefreshTrayIcon();
    EXPECT_TRUE(window.trayEntriesEnabled().contains(609)) << "the IR tube light test";
    // The entry is looked up after the last refresh, since a rebuilt menu may hold other action
    // objects than the earlier one.
    QAction* entry = nullptr;
    for (QAction* a : window.trayMenu()->actions())
        if (a->data().toInt() == 545) entry = a;
    ASSERT_TRUE(entry);
    g_nPageOpen = 0;
    entry->trigger();
    QPointer<MultiIRTest> dlg = window.multiIRTest();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(g_nPageOpen, 1);
    // The widget type is 6 while this dialog is open and goes back to -1 once it has closed.
    EXPECT_EQ(gui_WidgetType, 6);
    EXPECT_TRUE(dlg->checkConnectTimer().isActive());
    entry->trigger(); // one page at a time
    EXPECT_EQ(window.multiIRTest(), dlg.data());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.data(), &esc);
    // This dialog is deleted on closing, not just hidden, and the deletion may need the event
    // loop, hence the wait for a null pointer. The page flag is checked only after that.
    ASSERT_TRUE(waitFor([&] { return dlg.isNull(); }));
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(gui_WidgetType, -1);
    EXPECT_EQ(pool.RemoveFromPool(7), 0);
}

TEST_F(MainWindowTest, TheBoardInformationEntryOpensTheOnePageAndEscapeRestartsTheService) {
    ServerConfig.writeflash = 1;
    BestBoardComm window(pool);
    QStringList steps;
    // Recorders take the place of the two quit steps and of the restart, so the list shows which
    // ones ran, how often and in what order.
    window.setQuitSteps({[&] { steps << "stop"; }, [&] { steps << "save"; }});
    window.setServiceRestart([&] { steps << "restart"; });
    window.RefreshTrayIcon();
    ASSERT_TRUE(window.trayEntriesEnabled().contains(450));
    QAction* entry = nullptr;
    for (QAction* a : window.trayMenu()->actions())
        if (a->data().toInt() == 450) entry = a;
    ASSERT_TRUE(entry);
    // The page is there before its entry is triggered and is kept after closing. That is why the
    // pointer stays the same and the checks look at visibility.
    BurnBoardInfo* page = window.burnBoardInfo();
    ASSERT_TRUE(page);
    g_nPageOpen = 0;
    // Scanning is on before the page opens, and 1 is expected again after Escape.
    g_gui_nIsScanning = 1;
    entry->trigger();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(g_nPageOpen, 1);
    EXPECT_EQ(g_nFlashInfoMode, 1);
    // Opening the page runs the first quit step alone. The save belongs to a real quit, and the
    // service goes on after the page.
    EXPECT_EQ(steps, QStringList({"stop"})) << "the board service stops while the page is open";
    entry->trigger(); // one page, opened once
    EXPECT_EQ(window.burnBoardInfo(), page);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page, &esc);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(g_nFlashInfoMode, 0);
    EXPECT_EQ(g_gui_nIsScanning, 1);
    // The exact list also covers the second trigger: had it opened the page again, there would be
    // two stops.
    EXPECT_EQ(steps, QStringList({"stop", "restart"}));
    entry->trigger(); // the same page again
    EXPECT_TRUE(page->isVisible());
    page->close();
}

TEST_F(MainWindowTest, TheSettingsToolsOpenFromTheTrayOneAtATimeAndGoWithEscape) {
    ServerConfig.config = 1;
    BestBoardComm window(pool);
    ASSERT_GE(addBoard(7, "SN-4711"), 0);
    window.RefreshTrayIcon();
    // Searches the current menu on each call. A separator has no data and reads as 0, so it
    // matches none of the ids asked for.
    const auto entry = [&](int id) -> QAction* {
        for (QAction* a : window.trayMenu()->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };
    // Getters for the three pages, in the order of the ids below; index i pairs a page with its
    // entry. A getter gives null while its page does not exist.
    const std::function<QWidget*()> opened[] = {[&] { return static_cast<QWidget*>(window.setConfig()); },
                                                [&] { return static_cast<QWidget*>(window.setIRParam()); },
                                                [&] { return static_cast<QWidget*>(window.setLanParam()); }};
    const int ids[] = {650, 505, 507};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        QAction* a = entry(ids[i]);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        g_nPageOpen = 0;
        a->trigger();
        QPointer<QWidget> page = opened[i]();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(g_nPageOpen, 1);
        // All three entries are tried while one page is open, its own included. With i at 1, only
        // the second getter may then give a page, which also shows that the page of the round
        // before is gone.
        for (int other : ids) entry(other)->trigger(); // one page at a time
        for (int k = 0; k < 3; ++k) EXPECT_EQ(opened[k]() != nullptr, k == i);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(page.data(), &esc);
        ASSERT_TRUE(waitFor([&] { return page.isNull(); }));
        EXPECT_EQ(g_nPageOpen, 0);
    }
    EXPECT_EQ(pool.RemoveFromPool(7), 0);
}

TEST_F(MainWindowTest, AboutBoxShowsStoredDataInRedAndThePlaceholderForADamagedFile) {
    BestBoardComm window(pool);
    const QString path = MainWindow::AboutFilePath();
    // The second file has 3 bytes, less than the four of the length itself. The third claims
    // 4,294,967,294 bytes where four follow.
    const struct {
        const char* name;
        QByteArray bytes; // empty: no file
    } bad[] = {{"no file", {}}, {"cut short", QByteArray::fromHex("000000")},
               {"length 0xFFFFFFFE", QByteArray::fromHex("fffffffe00410042")}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier round or the window itself may have left, so that "no file"
        // really runs without one.
        QFile::remove(path);
        if (!c.bytes.isEmpty()) shelltest::writeFile(path, c.bytes);
        const QString text = window.AboutBoxText();
        EXPECT_TRUE(text.startsWith("<h3><font color='red'><p>")) << text.toStdString();
        EXPECT_TRUE(text.contains("------------------------ SN: ---------------")) << text.toStdString();
    }
    // After a board connected once, its data shows in red with no board.
    ASSERT_GE(addBoard(2, "SN-0815"), 0);
    // Saved while the board is in the pool, which is emptied right after. The serial number in the
    // box can then only come from the file.
    window.SaveAboutInfoToFile();
    ASSERT_EQ(pool.RemoveFromPool(2), 0);
    const QString text = window.AboutBoxText();
    EXPECT_TRUE(text.startsWith("<h3><font color='red'>")) << text.toStdString();
    EXPECT_TRUE(text.contains("SN-0815")) << text.toStdString();
    EXPECT_FALSE(text.contains("---------------")) << text.toStdString();
}

TEST_F(MainWindowTest, ShellTextsFallBackToEnglishAndToTheProgramsOwnFile) {
    g_nLanguage = 11; // a language the shipped file has no texts for
    GetLangInfo();
    EXPECT_EQ(ShellText(137), "Quit");
    ASSERT_TRUE(QFile::remove(cfgDir + "/lang.dat"));
    // With no language file in either folder the id stands in brackets, so a missing text can be
    // seen and still tells which one it is.
    EXPECT_EQ(ShellText(137), "(137)");
    // The user's folder stays without the file here, so the text has to come from the program's
    // Config folder.
    ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, appDir + "/Config/lang.dat"));
    EXPECT_EQ(ShellText(137), "Quit");
    EXPECT_EQ(ShellText(999999), "(999999)");
    // Every text the tray, the about box and the warnings use is shipped.
    for (int id : {594, 595, 596, 597, 598, 599, 600, 130, 134, 136, 137, 450, 451, 452, 453, 454, 455, 456, 458, 459, 461, 463, 464, 465, 466, 467, 468,
                   469, 470, 473, 474, 480, 481, 489, 490, 670, 487, 515, 540, 593, 650, 505, 507, 664, 665, 545, 570, 609, 139, 171, 160, 476,
                   651, 671, 93, 90, 692, 657, 33, 63})
        EXPECT_NE(ShellText(id), QStringLiteral("(%1)").arg(id)) << id;
}

TEST_F(MainWindowTest, CloseQuitsOnceInOrderAndDisplayChangesOnlyRereadTheScreens) {
    BestBoardComm window(pool);
    QStringList steps;
    window.setQuitSteps({[&] { steps << "stop"; }, [&] { steps << "save"; }});
    // The last argument packs the height into the upper 16 bits and the width into the lower: 1080
    // times 65536 plus 1920 is 70,780,800. A return of true means that the window has dealt with
    // the message.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(window.winEvent(WM_DISPLAYCHANGE_MSG, 32, (1080 << 16) | 1920));
    // Each message of the burst is counted; none is merged or dropped.
    EXPECT_EQ(window.displayChanges(), 200);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(window.winEvent(0x0400, 0, 0)) << "other messages pass on";
    // Every close is accepted, yet the steps below appear once: the first close runs them and the
    // others find the quit done.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(window.winEvent(WM_CLOSE_MSG, 0, 0));
    EXPECT_EQ(steps, QStringList({"stop", "save"}));
    EXPECT_TRUE(window.quitDone());
    EXPECT_FALSE(window.RunQuitSteps()) << "a signal after the quit does nothing more";
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(MainWindowTest, HandOverFollowsTheOtherDriversAnswer) {
    // Each row gives the answer of the other driver and what must follow. The flag ends at 1 after
    // a hand-over and stays at 2 otherwise; the timer goes on only after an answer that settles
    // nothing.
    const struct {
        const char* name;
        LRESULT answer;
        bool handedOver, restarted, timerRuns, peerClosed;
        int flag;
    } cases[] = {
        {"0xA1: the other driver serves the board", 0xA1, true, false, false, false, 1},
        {"0xA0: no board there, scan again", 0xA0, false, true, false, true, 2},
        {"another answer: ask again next time", 0x55, false, false, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerConfig.checkboard = 2;
        QList<WPARAM> asked;
        bool peerClosed = false;
        // Stands in for the other driver under the class and title the service looks for. Its
        // handler writes to locals of this loop round, so the window must be gone before they are;
        // the round destroys it at its end.
        HWND peer = kp::win::CreateMessageWindow(
            QString::fromLatin1(kOtherDriverClass), QString::fromUtf8(kOtherDriverTitleUtf8),
            [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                if (msg == 0x0010) peerClosed = true;
                // Message 1584 carries the question in its first parameter. Both questions are
                // recorded, but only 1588 gets the row's answer; the first one, 1585, gets 0.
                if (msg != 1584) return 0;
                asked << w;
                return w == 1588 ? c.answer : 0;
            });
        ASSERT_NE(peer, nullptr);
        BestBoardComm window(pool);
        QStringList steps;
        window.setQuitSteps({[&] { steps << "stop"; }, [&] { steps << "save"; }});
        bool restarted = false;
        // The hooks keep the test from starting programs or touching a real scan, and a wait of 0
        // removes the pauses.
        HandOverHooks hooks;
        hooks.replaceProcess = [](const QString&, const QString&) { return false; };
        hooks.startProgram = [](const QString&) { return false; };
        hooks.stopScan = [] {};
        hooks.restartScan = [&] { restarted = true; };
        hooks.waitMs = 0;
        window.setHandOverHooks(hooks);
        window.CheckBoard();
        ASSERT_TRUE(window.checkBoardTimer().isActive());
        EXPECT_EQ(window.checkBoardTimer().interval(), 30000);

        // The timeout handler is called directly, so the test does not sit through the timer's 30
        // seconds.
        window.DealWithCheckBrdTimeout();
        // The close may arrive through the event queue. A row that expects it waits up to 3
        // seconds; the others give an unwanted one 100 ms to show up. The result is checked
        // further down, so the return value is not needed.
        waitFor([&] { return peerClosed; }, c.peerClosed ? 3000 : 100);
        EXPECT_EQ(asked, QList<WPARAM>({1585, 1588}));
        EXPECT_EQ(window.handedOver(), c.handedOver);
        EXPECT_EQ(restarted, c.restarted);
        EXPECT_EQ(window.checkBoardTimer().isActive(), c.timerRuns);
        EXPECT_EQ(peerClosed, c.peerClosed);
        EXPECT_EQ(g_nCheckBoardFlag, c.flag);
        if (c.handedOver) {
            EXPECT_EQ(userValue("COMMON/checkboard"), "1");
            EXPECT_EQ(steps, QStringList({"stop"})) << "the boards are given up without the quit save";
        } else {
            EXPECT_TRUE(steps.isEmpty());
        }
        kp::win::DestroyWindow(peer);
    }
}

TEST_F(MainWindowTest, HandOverStartModesAndTheProbeWhileScanning) {
    const QString driver = root.file("pq");
    QDir().mkpath(driver);
    // The file only has to exist: the hooks record the call and nothing is run.
    shelltest::writeFile(driver + "/Wardane.exe", "#!/bin/sh\n");
    BestBoardComm window(pool);
    QStringList calls;
    HandOverHooks hooks;
    // Returning false reports that the process was not replaced, so CheckBoard comes back and the
    // test can go on.
    hooks.replaceProcess = [&](const QString& folder, const QString& program) {
        calls << "replace " + folder + " " + program;
        return false;
    };
    hooks.startProgram = [&](const QString& program) {
        calls << "start " + program;
        return true;
    };
    hooks.stopScan = [&] { calls << "stopScan"; };
    hooks.restartScan = [&] { calls << "restartScan"; };
    window.setHandOverHooks(hooks);
    // The buffer is cleared before the copy, because memcpy writes no terminator and a shorter
    // path would otherwise keep the end of a longer one.
    const auto setDriver = [](const QString& path) {
        std::memset(ServerConfig.PqDriverPath, 0, sizeof ServerConfig.PqDriverPath);
        const QByteArray b = path.toLocal8Bit();
        std::memcpy(ServerConfig.PqDriverPath, b.constData(), size_t(b.size()));
    };

    // Mode 1: the other driver replaces the service; a missing folder runs on.
    ServerConfig.checkboard = 1;
    setDriver(root.file("missing"));
    window.CheckBoard();
    EXPECT_TRUE(calls.isEmpty());
    setDriver(driver);
    window.CheckBoard();
    EXPECT_EQ(calls, QStringList({"replace " + driver + " Wardane.exe"}));

    // Mode 2, scanning with no board: the scan stops and the other driver starts.
    calls.clear();
    ServerConfig.checkboard = 2;
    window.CheckBoard();
    g_gui_nIsScanning = 1;
    window.DealWithCheckBrdTimeout();
    // The order counts: the scan is stopped before the other program starts. The timer stays
    // active afterwards, so the probe will come round again.
    EXPECT_EQ(calls, QStringList({"stopScan", "start " + driver + "/Wardane.exe"}));
    EXPECT_EQ(g_gui_nIsScanning, 0);
    EXPECT_TRUE(window.checkBoardTimer().isActive());

    // A board within the probe ends it for good.
    calls.clear();
    // The probe before has set the flag to 0. It is raised again so that the board, and not the
    // missing scan, is what ends the probing.
    g_gui_nIsScanning = 1;
    ASSERT_GE(addBoard(4, "SN-1"), 0);
    window.DealWithCheckBrdTimeout();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(window.checkBoardTimer().isActive());
    EXPECT_EQ(userValue("COMMON/checkboard"), "0");
}

TEST_F(MainWindowTest, OneInstanceHoldsTheMutexUntilItLetsGo) {
    // The mutex belongs to the process, so one still held from earlier is let go first.
    ReleaseAppRun();
    EXPECT_EQ(CheckAppRun(QStringLiteral("GallionTest")), InstanceCheck::First);
    EXPECT_EQ(CheckAppRun(QStringLiteral("GallionTest")), InstanceCheck::First) << "the holder asks again";
    // A second object of the same name sees the mutex even inside this process. It can take the
    // lock only after the holder has released it.
    kp::win::NamedMutex other(QStringLiteral("GallionTest"));
    EXPECT_TRUE(other.alreadyExists());
    ReleaseAppRun();
    EXPECT_TRUE(other.tryLock());
}

TEST_F(MainWindowTest, PictureOfTheTrayMenuAndTheAboutBox) {
    ServerConfig.hotkeytestpage = 1;
    ServerConfig.config = 1;
    ASSERT_GE(addBoard(5, "SN-2026"), 0);
    BestBoardComm window(pool);
    window.ShowNormalTray();
    // The style sheet lies beside the shipped lang.dat, so its path is made by swapping the file
    // name. It applies to the whole application and is taken off again at the end.
    qApp->setStyleSheet(QString::fromLatin1(shelltest::readAll(QStringLiteral(KP_SHIPPED_LANG).replace("lang.dat", "Gallion.qss"))));
    QMenu* menu = window.trayMenu();
    ASSERT_NE(menu, nullptr);
    // The menu has never been shown, so it is given its proper size before its picture is taken.
    menu->adjustSize();
    const QImage menuImage = menu->grab().toImage();
    QMessageBox box;
    box.setWindowTitle("About");
    box.setText(window.AboutBoxText());
    box.setIconPixmap(TrayPicture(":/images/iconok.png").pixmap(48, 48));
    box.adjustSize();
    const QImage boxImage = box.grab().toImage();
    ASSERT_FALSE(menuImage.isNull());
    ASSERT_FALSE(boxImage.isNull());
    // Something is drawn: the menu is not a single colour.
    QSet<QRgb> colours;
    // Every second pixel in both directions is enough to tell a drawn menu from a blank one and
    // keeps the set cheap to fill.
    for (int y = 0; y < menuImage.height(); y += 2)
        for (int x = 0; x < menuImage.width(); x += 2) colours.insert(menuImage.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    const QString dir = kptest::testOutputFolder();
    QDir().mkpath(dir);
    ASSERT_TRUE(menuImage.save(dir + "/tray-menu.png"));
    ASSERT_TRUE(boxImage.save(dir + "/about-box.png"));
    std::cout << "pictures: " << dir.toStdString() << "/tray-menu.png, about-box.png" << std::endl;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On a real X server: the box and the opened menu as a user sees them.
        box.setModal(false);
        box.show();
        box.move(40, 40);
        // popup returns at once, unlike exec, so the loop below can run the events that get both
        // windows drawn before the screen is grabbed.
        menu->popup(QPoint(box.x() + box.width() + 30, 60));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_FALSE(screen.isNull());
        ASSERT_TRUE(screen.save(dir + "/screen.png"));
        std::cout << "screen: " << dir.toStdString() << "/screen.png" << std::endl;
        menu->hide();
        box.hide();
    }
    qApp->setStyleSheet(QString());
}

TEST_F(MainWindowTest, TheQuitSavesTheTestModeKeysOnlyInTheirModes) {
    // Each row names the keys that must be in the file after the save and those that must not, for
    // one setting of the two test modes.
    const struct {
        int multiir, light;
        QStringList present, absent;
    } cases[] = {
        {0, 0, {}, {"COMMON/multiirbasic", "PATH/MultiIRImgPath", "PATH/LightImgPath"}},
        {1, 0, {"COMMON/multiirbasic", "COMMON/multiirdiff", "COMMON/multiircompare", "PATH/MultiIRImgPath"},
         {"PATH/LightImgPath"}},
        {0, 1, {"PATH/LightImgPath"}, {"COMMON/multiirbasic", "PATH/MultiIRImgPath"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "multiirtest " << c.multiir << ", lighttest " << c.light);
        // The file is written afresh for each row. Otherwise the multi-IR keys saved in the second
        // row would still be there in the third, where they must be absent.
        shelltest::writeFile(QString::fromLocal8Bit(userFile()), "[COMMON]\ncheckboard=2\n");
        ServerConfig.multiirtest = c.multiir;
        ServerConfig.lighttest = c.light;
        SaveConfigOnQuit();
        const QSettings s(QString::fromLocal8Bit(userFile()), QSettings::IniFormat);
        for (const QString& k : c.present) EXPECT_TRUE(s.contains(k)) << k.toStdString();
        for (const QString& k : c.absent) EXPECT_FALSE(s.contains(k)) << k.toStdString();
        // An ordinary quit key is saved in every row, which shows that the save ran even where no
        // test-mode key is expected.
        EXPECT_TRUE(s.contains("EMIRPARAM/posrate0"));
    }
}

TEST_F(MainWindowTest, TheMenusQuitEndsTheServiceLikeCloseAndOtherEntriesLeaveItRunning) {
    ASSERT_GE(addBoard(6, "SN-6"), 0);
    BestBoardComm window(pool);
    window.ShowNormalTray();
    QStringList steps;
    window.setQuitSteps({[&] { steps << "stop"; }, [&] { steps << "save"; }});
    QAction* quit = nullptr;
    QAction* screen = nullptr;
    for (QAction* a : window.trayMenu()->actions()) {
        if (a->data().toInt() == 137) quit = a;
        if (a->data().toInt() == 130) screen = a;
    }
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(screen, nullptr);
    screen->trigger(); // a page this build does not have: logged, nothing else
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_FALSE(window.quitDone());
    // The menu's quit runs the same two steps in the same order as a close message, and trigger
    // returns after they are done.
    quit->trigger();
    EXPECT_EQ(steps, QStringList({"stop", "save"}));
    EXPECT_TRUE(window.quitDone());
    EXPECT_EQ(g_gui_nIsScanning, 0);
}

// A wireless receiver found on a pseudo-terminal: the tray offers its node
// dialog and packet-loss test, both enabled; the node dialog puts the
// receiver into its setting mode and leaving it restores the connect count
// and restarts the scan; the packet-loss test does the same with its count.
TEST_F(MainWindowTest, AReceiverOffersItsNodeDialogAndPacketTestFromTheTray) {
    devtest::Pty pty;
    ASSERT_TRUE(pty.ok());
    // The receiver's waits run ten times faster.
    devtest::FakeClock clock;
    clock.setScale(10);
    // The clock is a local object, so it is put in place before the receiver is used and taken out
    // again at the end, after the simulator that also uses it has stopped.
    kp::device::setDeviceClock(&clock);
    // Offers the pseudo-terminal as an extra serial port, which the check below then reaches under
    // the first extra port number.
    kp::device::setExtraSerialPorts({pty.path()});
    const devtest::WirelessNode bound{{1, 2, 3, 4, 5, 6, 7, 8}, 3, "Room 12", 0x31};
    devtest::SimulatedReceiver sim(pty, true, {bound}, &clock);
    sim.start();
    // A single object for the whole process: a receiver it has found stays known after this test
    // unless it is cleared.
    TevWireless& rf = TevWireless::Instance();
    ServerConfig.hotkeytestpage = 1;
    BestBoardComm window(pool);
    window.RefreshTrayIcon();
    EXPECT_FALSE(window.trayEntriesEnabled().contains(515)) << "no receiver yet";
    // Finding the receiver does not alter the menu by itself in this test; the refresh that
    // follows brings in the two entries.
    ASSERT_EQ(rf.CheckIfSupportRF(kp::device::kExtraPortFirstCom), 1);
    window.RefreshTrayIcon();
    EXPECT_TRUE(window.trayEntriesEnabled().contains(515));
    EXPECT_TRUE(window.trayEntriesEnabled().contains(540));
    auto entry = [&](int id) -> QAction* {
        for (QAction* a : window.trayMenu()->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };

    int restarts = 0;
    window.setServiceRestart([&] { ++restarts; });
    // A count other than 0 tells the two halves apart: it must read 0 while a dialog holds the
    // receiver and 2 again once the dialog is left.
    kp::device::deviceConfig().totalConnect = 2;
    g_nPageOpen = 0;
    ASSERT_TRUE(entry(515));
    entry(515)->trigger();
    QPointer<SetWirelessDlg> dlg = window.wirelessDialog();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(g_nPageOpen, 1);
    // The dialog reads the nodes in the background, so the test waits until the one bound node is
    // listed and the dialog is no longer busy.
    ASSERT_TRUE(waitFor([&] { return dlg->rowCount() == 1 && !dlg->busy(); }, 15000));
    EXPECT_EQ(kp::device::deviceConfig().totalConnect, 0) << "no board connects in the setting mode";
    EXPECT_TRUE(dlg->rowBox(0)->text().endsWith(", Room 12")) << dlg->rowBox(0)->text().toStdString();
    EXPECT_TRUE(dlg->rowBox(0)->isChecked());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.data(), &esc);
    ASSERT_TRUE(waitFor([&] { return dlg.isNull(); }, 5000)) << "Escape closes it";
    EXPECT_EQ(kp::device::deviceConfig().totalConnect, 2);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(g_nPageOpen, 0);

    entry(540)->trigger();
    QPointer<PktLossTestDlg> pkt = window.pktLossDialog();
    ASSERT_TRUE(pkt);
    // The packet test also needs time to get the receiver ready; the count is checked only once
    // its start button can be used.
    ASSERT_TRUE(waitFor([&] { return pkt->startButton()->isEnabled(); }, 5000));
    EXPECT_EQ(kp::device::deviceConfig().totalConnect, 0);
    QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(pkt.data(), &esc2);
    ASSERT_TRUE(waitFor([&] { return pkt.isNull(); }, 5000));
    EXPECT_EQ(kp::device::deviceConfig().totalConnect, 2);
    // One restart for each dialog that was left, so the second one brings the total to 2.
    EXPECT_EQ(restarts, 2);

    // Forgets the receiver, and the refresh must then drop its entry from the menu again.
    rf.ClearDongle();
    window.RefreshTrayIcon();
    EXPECT_FALSE(window.trayEntriesEnabled().contains(515));
    kp::device::setExtraSerialPorts({});
    kp::device::deviceConfig().totalConnect = 0;
    sim.stop();
    kp::device::setDeviceClock(nullptr);
}
namespace {

// The update entry stands in both tray states only while ClientUpdate.xml
// names an update server, and then it runs.
TEST_F(MainWindowTest, TheUpdateEntryFollowsTheUpdateServerSetting) {
    BestBoardComm window(pool);
    // One window serves both passes, first without a board and then with one.
    for (const bool withBoard : {false, true}) {
        SCOPED_TRACE(withBoard ? "normal state" : "error state");
        if (withBoard) ASSERT_GE(addBoard(7, "SN-4711"), 0);
        // An empty address counts as no server. In the second pass this also replaces the address
        // left by the first, so the entry has to disappear again.
        shelltest::writeFile(cfgDir + "/ClientUpdate.xml",
                             "<AutoUpdater><Updater><UpdateConfigUrl></UpdateConfigUrl><Version>3.0</Version></Updater></AutoUpdater>");
        window.RefreshTrayIcon();
        EXPECT_FALSE(window.trayState().entries.contains(299));
        shelltest::writeFile(cfgDir + "/ClientUpdate.xml",
                             "<AutoUpdater><Updater><UpdateConfigUrl>https://update.example/board</UpdateConfigUrl><Version>3.0</Version></Updater></AutoUpdater>");
        // The changed file takes effect at a refresh, without building a new window.
        window.RefreshTrayIcon();
        EXPECT_TRUE(window.trayEntriesEnabled().contains(299));
        EXPECT_TRUE(window.trayMenuTexts().contains("Check for updates"));
    }
    EXPECT_EQ(pool.RemoveFromPool(7), 0);
}

} // namespace
