// The multi-IR signal test dialog and its signal view on the offscreen
// platform: every way a start ends (scripted device), the thresholds'
// sliders, the connection poll, saving the picture, the double click between
// all receivers and one, the close that gives the boards back to the board
// service, a run against a simulated multi-IR board of the in-process HID
// backend, and the view repainting while the board thread writes the tables.
#include "tests/service/device/HIDTestSupport.h"

#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/PCBDesign.h"
#include "service/diagnostics/multiir/MultiIRTest.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "support/KpTestApp.h"
#include "support/TempRoot.h"
#include "tests/service/ir/IRTestReports.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs the event loop while it waits, because timers, deferred deletions and calls queued from a
// device thread get their turn only there. The condition is tested once more at the end, so the
// result is right even if it came true in the last round.
template <class Pred>
bool waitFor(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Each edge gets a quarter of the senders and of the receivers; the models in these tests have
// totals that divide by four. Only the bottom edge has a board, spanning the whole edge.
MULTIIRINFO makeModel(const char* name, QStringList subtypes, int receivers, int senders) {
    MULTIIRINFO m{};
    std::snprintf(m.subtype, sizeof m.subtype, "%s", name);
    m.supportlist = std::move(subtypes);
    m.totalrecvnum = receivers;
    m.totalsendnum = receivers * senders;
    for (int r = 0; r < receivers; ++r) {
        m.count[r] = senders;
        m.startid[r] = r * senders;
        m.endid[r] = r * senders + senders - 1;
    }
    m.totalsendnum2 = receivers / 2 * senders;
    m.bottomrecvnum = m.rightrecvnum = m.toprecvnum = receivers / 4;
    m.leftrecvnum = receivers - 3 * (receivers / 4);
    m.bottomstart = 0, m.bottomend = m.totalsendnum / 4 - 1;
    m.rightstart = m.totalsendnum / 4, m.rightend = m.totalsendnum / 2 - 1;
    m.topstart = m.totalsendnum / 2, m.topend = 3 * m.totalsendnum / 4 - 1;
    m.leftstart = 3 * m.totalsendnum / 4, m.leftend = m.totalsendnum - 1;
    m.bottompcbnum = 1, m.bottompcbstart[0] = 0, m.bottompcbend[0] = m.bottomend;
    // Differs from the zero of an empty model, so a test can tell that the field was carried over.
    m.mirroring = 2;
    return m;
}

// A device that answers as a test script says, and records what it was asked.
struct Script {
    // What the scripted start returns: 0 for success, anything else for a failure.
    int startResult = 0;
    IRMULTTESTINFO info{};
    // The connection state the poll will read. A successful start sets it to 1 and a stop to 0; a
    // test sets it to 0 by hand to make the board vanish.
    int conn = 0;
    int stops = 0, refreshes = 0, restarts = 0;
    bool knownDesign = false;
    int lineResult = 0, lineStops = 0;
    // The receiver of line test reports that the dialog installed last. It is empty when the
    // dialog has taken it back, and tests call it to play the device.
    std::function<void(const uint8_t*)> sink;

    // The functions keep a pointer to this script, so it must outlive the dialog that holds them.
    // The pointer also lets a test change the answers while the dialog is open.
    MultiIRDevice device() {
        MultiIRDevice d;
        d.start = [this](int, IRMULTTESTINFO* out) {
            *out = info;
            // On a failure the board information is still handed out, but the poll goes on seeing
            // no board.
            if (startResult == 0) conn = 1;
            return startResult;
        };
        d.stop = [this] {
            ++stops;
            conn = 0;
            return 0;
        };
        d.refresh = [this] { ++refreshes; };
        d.connStatus = [this] { return conn; };
        d.pcbLayout = [this](const char*, irtouch::PCBDESIGNINFO* out) {
            // Returning 0 says that no design is known and leaves the output untouched; 1 says it
            // was filled in. The design has 4 receivers of 10 senders, one receiver and one board
            // on each edge.
            if (!knownDesign) return 0;
            out->rcvNum = 4, out->sndNum = 40, out->sndX = 10, out->sndY = 10;
            out->rcvX = 1, out->rcvY = 1, out->pcbX = 1, out->pcbY = 1;
            for (int r = 0; r < 4; ++r) {
                out->rcvInfo[r].minSnd = r * 10;
                out->rcvInfo[r].maxSnd = r * 10 + 9;
                out->rcvInfo[r].sndNum = 10;
            }
            for (int k = 0; k < 4; ++k) out->pcbInfo[k].firstSnd = k * 10, out->pcbInfo[k].lastSnd = k * 10 + 9;
            return 1;
        };
        d.pcbCount = [] { return 1; };
        d.restartService = [this] { ++restarts; };
        d.lineStart = [this] { return lineResult; };
        d.lineStop = [this] {
            ++lineStops;
            return 0;
        };
        d.setLineSink = [this](std::function<void(const uint8_t*)> s) { sink = std::move(s); };
        return d;
    }
};

// The dialog takes its settings, models and tables from globals, so each test begins by setting
// them all. Only the settings are put back to what they were; the model count and the tables are
// simply emptied.
class MultiIRDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        // Taken before the first change below, as TearDown writes it back.
        savedConfig = ServerConfig;
        ServerConfig.multiirdiff = 15;
        ServerConfig.multiirbasic = 500;
        ServerConfig.multiircompare = 33;
        ServerConfig.needconnect = 1;
        std::memset(ServerConfig.MultiIRImgPath, 0, sizeof ServerConfig.MultiIRImgPath);
        g_nMainScreenX = 1280;
        g_nMainScreenY = 800;
        // SUB2 stands in two models so that a choice between them can be tested. In the board box,
        // entry 0 means automatic and the models follow, so index 1 is MODEL-A and index 3 is
        // MODEL-C.
        g_stMultiIRInfo[0] = makeModel("MODEL-A", {"SUB1", "SUB2"}, 8, 20);
        g_stMultiIRInfo[1] = makeModel("MODEL-B", {"SUB2"}, 4, 30);
        g_stMultiIRInfo[2] = makeModel("MODEL-C", {"SUB3"}, 8, 10);
        g_nMultiIRInfoNum = 3;
        g_stCurMultiIRInfo = MULTIIRINFO{};
        g_MultiIRErrLists.clear();
        g_gui_szMultiImgName.clear();
        // Zero means no sender view is open; otherwise the analysis would hold back its requests
        // for a new baseline.
        g_nSndInfoWinOpen = 0;
        IRMult_ClearTables();
    }
    void TearDown() override {
        ServerConfig = savedConfig;
        g_nMultiIRInfoNum = 0;
        IRMult_ClearTables();
    }
    // Starts a test and lets the start timer run.
    static int start(MultiIRTest& dlg) {
        // The button must be off as soon as the start is asked for. StartTest is then called
        // directly, with no event loop in between, so the caller gets its result.
        dlg.DealWithStart();
        EXPECT_FALSE(dlg.findChild<QPushButton*>("startButton")->isEnabled());
        return dlg.StartTest();
    }
    static QPushButton* btn(MultiIRTest& d, const char* name) { return d.findChild<QPushButton*>(name); }

    // Both members outlive the dialogs that the test bodies create on the stack, which the
    // scripted device depends on.
    SERVERCONFIGINFO savedConfig;
    Script script;
};

// Two kinds of failure are told apart by the number of stops. If the device never started there is
// nothing to stop; if it started and the board then turned out unusable, the dialog has to stop it
// again, exactly once. On success the status stays empty and the view runs.
TEST_F(MultiIRDialogTest, EveryWayAStartEnds) {
    struct Case {
        const char* name;
        int result;
        int boardType;
        const char* subtype;
        bool knownDesign;
        int boxIndex; // 0 automatic
        int rc;
        QString status;
        int stops;
        const char* model; // the model under test afterwards, or null
    } cases[] = {
        {"no board answers", 1, 0, "", false, 0, -1, ShellText(547), 0, nullptr},
        {"subtype unreadable", -1, 0, "", false, 0, -1, ShellText(694), 0, nullptr},
        {"type 13 without a frame design", 0, 13, "", false, 0, -1, ShellText(695), 1, nullptr},
        {"type 13 with its frame design", 0, 13, "", true, 0, 0, QString(), 0, ""},
        {"subtype in no model", 0, 7, "SUB9", false, 0, -1, ShellText(696), 1, nullptr},
        {"subtype in two models: the later", 0, 7, "SUB2", false, 0, 0, QString(), 0, "MODEL-B"},
        {"chosen by hand: the subtype is not checked", 0, 7, "SUB9", false, 3, 0, QString(), 0, "MODEL-C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the counters and answers of the previous row. The earlier dialog is already gone
        // here, so nothing is using the old state.
        script = Script{};
        script.startResult = c.result;
        script.info.nBoardType = c.boardType;
        std::snprintf(script.info.acSubType, sizeof script.info.acSubType, "%s", c.subtype);
        std::snprintf(script.info.acSN, sizeof script.info.acSN, "SN-1");
        std::snprintf(script.info.acFirmwareName, sizeof script.info.acFirmwareName, "FW-X");
        script.knownDesign = c.knownDesign;
        // The model under test is a global and would survive from the previous row. Emptied here,
        // it also explains the empty name expected for the frame design: nothing was chosen, so
        // there was no name to keep.
        g_stCurMultiIRInfo = MULTIIRINFO{};
        MultiIRTest dlg(script.device());
        dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(c.boxIndex);
        EXPECT_EQ(start(dlg), c.rc);
        EXPECT_EQ(dlg.statusText(), c.status);
        EXPECT_EQ(script.stops, c.stops);
        EXPECT_EQ(dlg.signalView()->running(), c.rc == 0 ? 1 : 0);
        if (c.rc != 0) {
            // The button is checked only in the rows where the device never started.
            if (c.stops == 0) EXPECT_TRUE(btn(dlg, "startButton")->isEnabled()) << "start offered again";
            EXPECT_FALSE(dlg.showImageTimer().isActive());
        } else {
            // A successful start does not show the curves at once but arms this timer, here for
            // 2000 ms. Other tests call ShowImage themselves instead of waiting for it.
            EXPECT_TRUE(dlg.showImageTimer().isActive());
            EXPECT_EQ(dlg.showImageTimer().interval(), 20 * 50 + 1000);
            EXPECT_STREQ(g_stCurMultiIRInfo.subtype, c.model);
        }
    }
    // The last row chose MODEL-C by hand, which has 8 receivers, although the board reported a
    // subtype found in no model.
    EXPECT_EQ(g_stCurMultiIRInfo.totalrecvnum, 8);
}

// For board type 13 the geometry comes from the design, here 4 receivers and 40 senders instead of
// the 8 and 160 of MODEL-A. The name and the mirroring stay those of the model chosen before.
TEST_F(MultiIRDialogTest, AFrameDesignGivesTheWholeLayout) {
    script.info.nBoardType = 13;
    script.knownDesign = true;
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1); // MODEL-A: name, subtypes and mirroring kept
    // Going back to automatic keeps the model chosen a moment ago as the current one; the start
    // then replaces its layout only.
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(0);
    ASSERT_EQ(start(dlg), 0);
    EXPECT_STREQ(g_stCurMultiIRInfo.subtype, "MODEL-A");
    EXPECT_EQ(g_stCurMultiIRInfo.mirroring, 2);
    EXPECT_EQ(g_stCurMultiIRInfo.totalrecvnum, 4);
    EXPECT_EQ(g_stCurMultiIRInfo.totalsendnum, 40);
    EXPECT_EQ(g_stCurMultiIRInfo.totalsendnum2, 20);
    EXPECT_EQ(g_stCurMultiIRInfo.topstart, 20);
    EXPECT_EQ(g_stCurMultiIRInfo.leftstart, 30);
}

// The settings and the sliders work in both directions: the sliders take their first position from
// the settings, and moving one writes the setting at once, with no separate confirmation. The
// interval has no setting in this test, so only its text field is checked.
TEST_F(MultiIRDialogTest, SlidersStartAtTheSettingsAndChangeThem) {
    MultiIRTest dlg(script.device());
    EXPECT_EQ(dlg.findChild<QSlider*>("diffSlider")->value(), 15);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("diffEdit")->text(), "15%");
    EXPECT_EQ(dlg.findChild<QSlider*>("basicSlider")->value(), 500);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("basicEdit")->text(), "500");
    EXPECT_EQ(dlg.findChild<QSlider*>("compareSlider")->value(), 33);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("compareEdit")->text(), "33%");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("intervalEdit")->text(), "50");
    dlg.findChild<QSlider*>("diffSlider")->setValue(22);
    dlg.findChild<QSlider*>("basicSlider")->setValue(640);
    dlg.findChild<QSlider*>("compareSlider")->setValue(90);
    dlg.findChild<QSlider*>("intervalSlider")->setValue(20);
    EXPECT_EQ(ServerConfig.multiirdiff, 22);
    EXPECT_EQ(ServerConfig.multiirbasic, 640);
    EXPECT_EQ(ServerConfig.multiircompare, 90);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("diffEdit")->text(), "22%");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("intervalEdit")->text(), "20");
    // The screen was set to 1280 x 800 before the dialog was made; the dialog takes the full width
    // and 750 of the height.
    EXPECT_EQ(dlg.size(), QSize(1280, 750));
    // Detail and sender info wait for a running test; the line test is offered at once.
    EXPECT_FALSE(btn(dlg, "detailButton")->isEnabled());
    EXPECT_FALSE(btn(dlg, "sndInfoButton")->isEnabled());
    EXPECT_TRUE(btn(dlg, "drawLineButton")->isEnabled());
}

// Calls the poll by hand at each stage instead of waiting for its timer. Between a successful
// start and ShowImage the board is connected but the test does not yet count as running, and in
// that gap neither start nor stop may be offered.
TEST_F(MultiIRDialogTest, ThePollFollowsTheBoardAndStartStaysOffWhileStarting) {
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    dlg.SetConnectStatus();
    EXPECT_TRUE(btn(dlg, "startButton")->isEnabled());
    ASSERT_EQ(start(dlg), 0);
    dlg.SetConnectStatus(); // connected, curves not yet shown
    EXPECT_FALSE(btn(dlg, "startButton")->isEnabled());
    EXPECT_FALSE(btn(dlg, "stopButton")->isEnabled());
    dlg.ShowImage();
    dlg.SetConnectStatus();
    EXPECT_TRUE(dlg.isRunning());
    EXPECT_FALSE(btn(dlg, "startButton")->isEnabled());
    EXPECT_TRUE(btn(dlg, "stopButton")->isEnabled());
    EXPECT_TRUE(btn(dlg, "saveButton")->isEnabled());
    EXPECT_TRUE(dlg.signalView()->refreshTimer().isActive());
    // The board goes: back to idle, all receivers.
    dlg.signalView()->SetViewMode(0);
    script.conn = 0;
    dlg.SetConnectStatus();
    EXPECT_FALSE(dlg.isRunning());
    EXPECT_EQ(dlg.signalView()->mode(), 1);
    EXPECT_EQ(dlg.signalView()->running(), 0);
    EXPECT_TRUE(btn(dlg, "startButton")->isEnabled());
    EXPECT_FALSE(btn(dlg, "saveButton")->isEnabled());
}

TEST_F(MultiIRDialogTest, SavingThePictureCancelledFailedAndDone) {
    kptest::TempRoot root;
    MultiIRTest dlg(script.device());
    QString answer;
    // Replaces the file dialog. It captures `answer` by reference, so the name set just before
    // each save is the one returned.
    dlg.signalView()->setSaveChooser([&](const QString&, const QString& filter) {
        EXPECT_EQ(filter, "PNG (*.png);;BMP (*.bmp)");
        return answer;
    });
    EXPECT_EQ(dlg.signalView()->SaveImgToFile(), -1) << "not running";
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    ASSERT_EQ(start(dlg), 0);
    dlg.ShowImage();
    // The picture that is saved comes from an analysis, so one has to run first; it succeeds even
    // though no report has arrived.
    ASSERT_TRUE(dlg.signalView()->Analyse());
    // Cancelled: nothing shown, the name kept.
    g_gui_szMultiImgName = "before";
    // An empty name is what the chooser returns for a cancelled dialog, and it must leave both the
    // status and the remembered name alone.
    answer.clear();
    dlg.DealWithSave();
    EXPECT_EQ(dlg.statusText(), "");
    EXPECT_EQ(g_gui_szMultiImgName, "before");
    // A folder that cannot be written: red, the folder setting kept.
    std::snprintf(ServerConfig.MultiIRImgPath, sizeof ServerConfig.MultiIRImgPath, "/kept/folder");
    // The folder does not exist below the temporary root, so writing fails. The setting must then
    // stay as it was, because only a successful save may change the folder offered next time.
    answer = root.file("missing/dir/shot.png");
    dlg.DealWithSave();
    EXPECT_TRUE(dlg.statusText().startsWith("<h2><font color='red'>")) << dlg.statusText().toStdString();
    EXPECT_STREQ(ServerConfig.MultiIRImgPath, "/kept/folder");
    // Saved: green, the picture as the view composed it, the folder kept for next time.
    answer = root.file("shot.png");
    dlg.DealWithSave();
    EXPECT_TRUE(dlg.statusText().startsWith("<h2><font color='green'>")) << dlg.statusText().toStdString();
    EXPECT_TRUE(dlg.statusText().contains(ShellText(591)));
    const QImage back(answer);
    ASSERT_FALSE(back.isNull());
    // Comparing two images also compares their formats, and a loaded PNG may come back in another
    // one, hence the conversion. PNG loses nothing, so the pixels must match exactly.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), dlg.signalView()->saveImage());
    EXPECT_EQ(QString::fromLocal8Bit(ServerConfig.MultiIRImgPath), QFileInfo(answer).path());
}

// With all receivers shown, the upper picture holds receivers 0 to 3 and the lower one 4 to 7,
// each 20 columns wide after a margin of 20. With one receiver shown, a double click goes back to
// all.
TEST_F(MultiIRDialogTest, DoubleClicksSwitchBetweenAllReceiversAndOne) {
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1); // 8 receivers of 20 senders
    ASSERT_EQ(start(dlg), 0);
    dlg.ShowImage();
    MultiIRImgWidget* view = dlg.signalView();
    ASSERT_TRUE(view->Analyse());
    // Four receivers of 20 senders make 80 columns, plus a margin of 20 on each side.
    EXPECT_EQ(view->size(), QSize(80 + 40, 480));
    // The event is delivered directly and handled before the call returns, so the result can be
    // checked straight away.
    auto dbl = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    // x = 45 less the margin is 25, and 25 / 20 = 1 is the second band; y = 250 falls into the
    // lower picture, so the receiver is 4 + 1 = 5.
    dbl(QPoint(20 + 20 + 5, 250)); // second half, second receiver of it: receiver 5
    EXPECT_EQ(view->mode(), 0);
    EXPECT_EQ(view->selectedRecv(), 5);
    const QString pos = dlg.findChild<QLabel*>("tubePosLabel")->text();
    EXPECT_TRUE(pos.startsWith(ShellText(584))) << pos.toStdString();
    ASSERT_TRUE(view->Analyse());
    // Each sender gets 62 columns, which makes 1240. With only one picture the view needs half the
    // former height, 240 instead of 480.
    EXPECT_EQ(view->ansysImage().width(), (1280 - 40) / 20 * 20);
    EXPECT_EQ(view->size(), QSize(1280, 240));
    dbl(QPoint(100, 100));
    EXPECT_EQ(view->mode(), 1);
    EXPECT_EQ(dlg.findChild<QLabel*>("tubePosLabel")->text(), "");
    dbl(QPoint(20, 100)); // on a band's edge: no receiver
    EXPECT_EQ(view->mode(), 1);
}

// The tables were emptied in SetUp, so all 8 x 20 pairs read 0 and are faulty. That makes the
// analysis ask the device for a new baseline, and the fault lists still keep no more than 100
// entries.
TEST_F(MultiIRDialogTest, ManyErrorsAskForANewBaselineUnlessTheSenderViewIsOpen) {
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    ASSERT_EQ(start(dlg), 0);
    dlg.ShowImage();
    // Nothing measured: every pair reads 0, below the basic value: 160 errors.
    ASSERT_TRUE(dlg.signalView()->Analyse());
    EXPECT_EQ(script.refreshes, 1);
    EXPECT_EQ(g_MultiIRErrLists.send.size(), 100u);
    // With the sender view open the same errors must not lead to another request, so the counter
    // stays at 1.
    g_nSndInfoWinOpen = 1;
    ASSERT_TRUE(dlg.signalView()->Analyse());
    EXPECT_EQ(script.refreshes, 1);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("highCountEdit")->text(), "0");
}

// Closing must stop the device once, and not again from the poll, whose timer is active here. The
// board service is restarted only if `needconnect` is set, which is why the loop tries both values
// and compares the number of restarts with it.
TEST_F(MultiIRDialogTest, ClosingStopsTheTestAndGivesTheBoardsBackToTheService) {
    for (int needconnect : {1, 0}) {
        SCOPED_TRACE(needconnect);
        script = Script{};
        ServerConfig.needconnect = needconnect;
        // Non-idle values, so that 0 and -1 afterwards prove that the close reset them.
        g_nPageOpen = 1;
        gui_WidgetType = 6;
        // Made with new because the dialog deletes itself on closing; one on the stack would be
        // destroyed twice. The QPointer turns null when that deletion has happened.
        auto* dlg = new MultiIRTest(script.device());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<MultiIRTest> alive = dlg;
        dlg->findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
        ASSERT_EQ(start(*dlg), 0);
        dlg->ShowImage();
        dlg->show();
        dlg->StartCheckConnectTimer(1);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg, &esc);
        ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
        EXPECT_EQ(script.stops, 1);
        EXPECT_EQ(script.restarts, needconnect);
        EXPECT_EQ(g_nPageOpen, 0);
        EXPECT_EQ(gui_WidgetType, -1);
    }
}

// Opens the three further windows one after the other from a running test and checks what each
// does to the dialog and the device. The two lists delete themselves on Escape, while the line
// test window belongs to the dialog and is kept between runs.
TEST_F(MultiIRDialogTest, TheButtonsOpenTheFaultListTheSenderViewAndTheLineTest) {
    MultiIRTest dlg(script.device());
    dlg.show();
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    ASSERT_EQ(start(dlg), 0);
    dlg.ShowImage();
    // The poll is what enables the detail and sender buttons once the test runs, so it has to be
    // called before they can be clicked.
    dlg.SetConnectStatus();
    ASSERT_TRUE(btn(dlg, "detailButton")->isEnabled());
    ASSERT_TRUE(dlg.receiverView()->isVisible());
    // The fault list hides the dialog until Escape.
    btn(dlg, "detailButton")->click();
    EXPECT_FALSE(dlg.isVisible());
    ErrSendDetailDlg* list = nullptr;
    // The dialog gives no access to the window it opened, so it is looked up by type among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<ErrSendDetailDlg*>(w)) list = l;
    ASSERT_TRUE(list);
    QPointer<ErrSendDetailDlg> listAlive = list;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &esc);
    ASSERT_TRUE(waitFor([&] { return listAlive.isNull(); }));
    EXPECT_TRUE(dlg.isVisible());
    // The sender view stops the baseline requests while open.
    btn(dlg, "sndInfoButton")->click();
    EXPECT_EQ(g_nSndInfoWinOpen, 1);
    SendImgWidget* send = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<SendImgWidget*>(w)) send = v;
    ASSERT_TRUE(send);
    QPointer<SendImgWidget> sendAlive = send;
    QCoreApplication::sendEvent(send, &esc);
    ASSERT_TRUE(waitFor([&] { return sendAlive.isNull(); }));
    EXPECT_EQ(g_nSndInfoWinOpen, 0);
    // The line test: a refusal shows 547 and no window; then it runs and
    // reports from the device thread are drawn.
    script.lineResult = 1;
    // A refused start returns -1 and must take back the report sink, as the device would otherwise
    // still have a way into a window that is not shown.
    EXPECT_EQ(dlg.DealWithDrawLine(), -1);
    EXPECT_EQ(dlg.statusText(), ShellText(547));
    ASSERT_TRUE(dlg.lineTestWindow());
    EXPECT_FALSE(dlg.lineTestWindow()->isVisible());
    EXPECT_FALSE(script.sink) << "no sink left behind";
    script.lineResult = 0;
    EXPECT_EQ(dlg.DealWithDrawLine(), 0);
    // The board cannot do both tests at once, so the view must have stopped before the line test
    // uses it.
    EXPECT_EQ(dlg.signalView()->running(), 0) << "the signal test stops for the line test";
    CalResultWin* win = dlg.lineTestWindow();
    ASSERT_TRUE(win->isVisible());
    ASSERT_TRUE(script.sink);
    uint8_t r[64] = {0, 0, 0, 1, 1, 2, 0, 7};
    // The coordinates are sent low byte first: 0xFF and 0x3F make 0x3FFF, or 16383, for x as well
    // as y.
    r[8] = 0xFF, r[9] = 0x3F, r[10] = 0xFF, r[11] = 0x3F; // the middle
    // Reports come in on a thread that is not the GUI thread. The window takes them over through
    // the event loop, so the count is waited for after the join and not read at once.
    std::thread device([&] {
        for (int i = 0; i < 3; ++i) script.sink(r);
    });
    device.join();
    ASSERT_TRUE(waitFor([&] { return win->received() == 3; }));
    const QPoint mid = multiir::ScaleLinePoint(16383, 16383, win->width(), win->height());
    // The colour index is the 2 in byte 5 of the report. The pixel read lies two to the right of
    // the centre, within the drawn mark.
    EXPECT_EQ(win->picture().pixelColor(mid + QPoint(2, 0)), multiir::LineColour(2));
    win->close();
    EXPECT_EQ(script.lineStops, 1);
    EXPECT_FALSE(script.sink);
}

// Receiver 3 of MODEL-C starts at sender 30, so an end id of 5 makes the model invalid. The device
// has already started when this is found, hence the one stop, and start is offered again.
TEST_F(MultiIRDialogTest, ABadModelIsRefusedWithAStatusAndNothingRuns) {
    g_stMultiIRInfo[2].endid[3] = 5; // below its start id
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(3);
    EXPECT_EQ(start(dlg), -1);
    EXPECT_TRUE(dlg.statusText().contains("receiver 3")) << dlg.statusText().toStdString();
    EXPECT_EQ(script.stops, 1);
    EXPECT_EQ(dlg.signalView()->running(), 0);
    EXPECT_TRUE(btn(dlg, "startButton")->isEnabled());
}

hidtest::Bytes dataReport(int receiver, int first, const std::vector<int>& values) {
    return irsim::TestDataReport(receiver, first, values);
}

// Runs the dialog with the real device layer and its threads against a simulated board. The tests
// feed raw reports into the backend, and the threads read them and fill the same tables the view
// draws from.
class MultiIRBoardRunTest : public hidtest::HidFixture {
protected:
    void SetUp() override {
        // Has to come first: the base fixture provides `appDir`, which the copy below writes to.
        HidFixture::SetUp();
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        QFile::copy(QCoreApplication::applicationDirPath() + "/Config/lang.dat", appDir + "/Config/lang.dat");
        saved = ServerConfig;
        ServerConfig.multiirdiff = 15, ServerConfig.multiirbasic = 500, ServerConfig.multiircompare = 33;
        // Closing the dialog then does not restart the board service, which would bring further
        // threads into the test.
        ServerConfig.needconnect = 0;
        g_nMainScreenX = 1280, g_nMainScreenY = 800;
        g_stMultiIRInfo[0] = makeModel("FRAME-4", {"S4"}, 4, 6);
        g_nMultiIRInfoNum = 1;
        IRMult_ClearTables();
        g_MultiIRErrLists.clear();
    }
    void TearDown() override {
        // The board threads end before the board and its backend go.
        kp::device::g_nIRMultTestStop = 1;
        // Both stop flags are set whichever test ran. The loop below waits until the log shows
        // that the threads have ended, because the base fixture removes the backend they read
        // from.
        kp::device::g_nIRMultLineTestStop = 1;
        for (const char* fn : {"IRMULTDeviceTst_ThreadFn", "IRMULTDevLineTst_ThreadFn"})
            EXPECT_TRUE(waitFor([&] { return threadsEnded(fn); })) << fn;
        ServerConfig = saved;
        g_nMultiIRInfoNum = 0;
        IRMult_ClearTables();
        HidFixture::TearDown();
    }
    // As many "thread end" lines of a thread function as "thread begin" ones.
    bool threadsEnded(const char* fn) {
        int begun = 0, ended = 0;
        for (const QByteArray& line : deviceLog().split('\n')) {
            if (!line.contains(fn)) continue;
            begun += line.contains("thread begin") ? 1 : 0;
            ended += line.contains("thread end") ? 1 : 0;
        }
        // If no thread of this kind was started both counts are 0 and the wait ends at once.
        return ended >= begun;
    }
    SERVERCONFIGINFO saved;
};

// Follows the signals the whole way: reports pushed to the backend, the board thread, the tables,
// the analysis, the picture and the saved file.
TEST_F(MultiIRBoardRunTest, ASimulatedBoardsSignalsBecomeCurvesAndASavedPicture) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmultdialog";
    addBoard(path, 64);
    MultiIRTest dlg; // the real device layer
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    dlg.DealWithStart();
    // The event loop carries out the start here. A status text also ends the wait, so a failed
    // start is reported at once by the next line and not after the full ten seconds.
    ASSERT_TRUE(waitFor([&] { return dlg.signalView()->running() == 1 || !dlg.statusText().isEmpty(); }));
    ASSERT_EQ(dlg.signalView()->running(), 1) << dlg.statusText().toStdString();
    dlg.ShowImage();
    // Each receiver scans 6 senders; receiver 1's sender 8 falls far below its baseline.
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < 4; ++r) {
            // The first two passes read 2500 throughout and the baseline checked below is 2500. In
            // the third pass index 2 of receiver 1, whose senders begin at 6, is sender 8.
            std::vector<int> v(6, 2500);
            if (pass == 2 && r == 1) v[2] = 1000;
            backend.push(path, dataReport(r, r * 6, v));
        }
    // The reports are read on the board thread, so the test has to wait until the last values are
    // in the tables before it analyses them.
    ASSERT_TRUE(waitFor([&] {
        const auto cur = IRMult_CurrentOf(1);
        return cur.count(8) && cur.at(8) == 1000 && IRMult_CurrentOf(3).size() == 6;
    }));
    MultiIRImgWidget* view = dlg.signalView();
    ASSERT_TRUE(view->Analyse());
    // Receivers 0 and 1 in the first picture: 12 columns; the faulty pair at column 6 + 2.
    ASSERT_EQ(view->ansysImage().size(), QSize(12, 200));
    EXPECT_EQ(view->ansysImage().pixelColor(8, 0), QColor("red"));
    EXPECT_EQ(view->ansysImage().pixelColor(3, 0), QColor(Qt::black)) << "a good pair on its baseline";
    EXPECT_EQ(view->ansysImage().pixelColor(3, 100), QColor("darkmagenta"));
    // A reading of 1000 is 60 % below both its baseline and its neighbours, yet the pair is listed
    // once.
    ASSERT_EQ(g_MultiIRErrLists.send.size(), 1u);
    EXPECT_EQ(g_MultiIRErrLists.recv[0], 1);
    EXPECT_EQ(g_MultiIRErrLists.send[0], 8);
    EXPECT_EQ(g_MultiIRErrLists.value[0], 1000);
    // A picture of the running dialog for a person to look at.
    dlg.resize(dlg.size());
    dlg.grab().save(kptest::testOutputFile(QStringLiteral("multiir-signal-test.png")));
    const QString file = root.file("curves.png");
    view->setSaveChooser([&](const QString&, const QString&) { return file; });
    dlg.DealWithSave();
    const QImage back(file);
    // The 12 columns plus 20 on each side make 52, and the faulty column 8 moves to 28.
    ASSERT_EQ(back.size(), QSize(52, 480));
    EXPECT_EQ(back.pixelColor(28, 0), QColor("red"));
    dlg.DealWithStop();
    EXPECT_EQ(view->running(), 0);
    // The stop has to reach the device layer, whose thread ends on this flag.
    EXPECT_EQ(kp::device::g_nIRMultTestStop.load(), 1);
}

// Draws one stroke through the real line test thread and checks a pixel in the middle of it, where
// no report lies exactly and only the connecting line can have set the colour.
TEST_F(MultiIRBoardRunTest, ALineTestWithTheSimulatedBoardDrawsItsTrack) {
    const std::string path = "hid#vid_4623&pid_011a&mi_01#/dev/hidraw-irmultline";
    addBoard(path, 64);
    MultiIRTest dlg;
    ASSERT_EQ(dlg.DealWithDrawLine(), 0) << dlg.statusText().toStdString();
    CalResultWin* win = dlg.lineTestWindow();
    ASSERT_TRUE(win && win->isVisible());
    // Reports are pushed only after the log shows that the board has been switched to the line
    // test.
    ASSERT_TRUE(waitFor([&] { return deviceLog().contains("set ir-mult line test work mode OK"); }));
    // One finger drawn from the left to the right along the middle.
    for (int i = 0; i <= 10; ++i) {
        hidtest::Bytes b(64, 0);
        // Byte 5 selects the colour checked below. Byte 7 is 7 while the finger moves and 4 in the
        // eleventh report, which closes the track, so one finished track is expected.
        b[3] = 1, b[4] = 1, b[5] = 4, b[7] = i < 10 ? 7 : 4;
        const int x = 3000 + i * 2600, y = 16383;
        b[8] = uint8_t(x & 0xff), b[9] = uint8_t(x >> 8), b[10] = uint8_t(y & 0xff), b[11] = uint8_t(y >> 8);
        backend.push(path, b);
    }
    ASSERT_TRUE(waitFor([&] { return win->received() >= 11; })) << win->received();
    const QPoint a = multiir::ScaleLinePoint(3000, 16383, win->width(), win->height());
    // 26400 is the tenth point, 3000 + 9 * 2600, the last one sent while the finger was still
    // moving.
    const QPoint b = multiir::ScaleLinePoint(26400, 16383, win->width(), win->height());
    const QPoint middle((a.x() + b.x()) / 2, a.y());
    EXPECT_EQ(win->picture().pixelColor(middle), multiir::LineColour(4));
    EXPECT_EQ(win->tracks().finished().size(), 1u);
    win->close();
    EXPECT_EQ(kp::device::g_nIRMultLineTestStop.load(), 1);
}

// Runs the analysis on the GUI thread while another thread keeps writing reports into the same
// tables. The values themselves do not matter; each of the 200 analyses has to succeed in spite of
// the writer.
TEST_F(MultiIRDialogTest, TheViewRepaintsWhileTheBoardThreadWrites) {
    MultiIRTest dlg(script.device());
    dlg.findChild<QComboBox*>("boardBox")->setCurrentIndex(1);
    ASSERT_EQ(start(dlg), 0);
    dlg.ShowImage();
    std::atomic<bool> done{false};
    std::thread board([&] {
        // The report state belongs to the writing thread alone; what both threads share are the
        // tables behind the call.
        IRMultTestState st;
        // The upper bound ends the writer even if the flag is never set.
        for (int i = 0; !done && i < 200000; ++i) {
            const int r = i % 8;
            std::vector<int> v(20, 1000 + i % 3000);
            // The report is a temporary that lives until the end of this statement, so the pointer
            // is valid for the length of the call only.
            IRMult_TakeTestReport(dataReport(r, r * 20, std::vector<int>(v.begin(), v.begin() + 20)).data(), &st);
        }
    });
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(dlg.signalView()->Analyse());
    // The flag is set before the join, which otherwise would wait for all 200000 rounds.
    done = true;
    board.join();
}

} // namespace
