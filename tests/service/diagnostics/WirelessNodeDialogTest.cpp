// The receiver's node dialog against a scripted receiver: the rows as the
// receiver reports them, the bind, rebind and unbind rules, failures, the
// description cut to 16 bytes, and closing while an exchange runs on the
// worker.
#include "WirelessFakes.h"

#include "service/diagnostics/wireless/DongleSignalTest.h"
#include "service/diagnostics/wireless/SetWirelessDlg.h"
#include "service/diagnostics/wireless/WirelessTexts.h"
#include "service/shell/MainWindow.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace wireless;

TEST(WirelessNodeTexts, RowTextAndTheDescriptionCut) {
    RFNodeInfo n = makeNode(1, "Room 12");
    // Tag 1 makes the address bytes 01, 11 up to 71, printed as two-digit hex and followed by " ,
    // " and the description.
    EXPECT_EQ(NodeRowText(n), "01 11 21 31 41 51 61 71 , Room 12");
    // A full 16-byte description without its terminating zero.
    std::memcpy(n.description, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(NodeDescription(n), "ABCDEFGHIJKLMNOP");

    struct Case {
        QString typed;
        QByteArray kept;
    };
    const QString ae = QString::fromUtf8("\xC3\x84"); // two bytes
    const QString han = QString::fromUtf8("\xE6\x95\x99"); // three bytes
    // The limit counts UTF-8 bytes, not characters. Nine two-byte characters are 18 bytes and keep
    // eight (16); "a" and eight of them are 17 and keep "a" and seven (15); six three-byte ones
    // are 18 and keep five (15).
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"short", "short"},
        {ae.repeated(9), ae.repeated(8).toUtf8()},
        {"a" + ae.repeated(8), ("a" + ae.repeated(7)).toUtf8()},
        {han.repeated(6), han.repeated(5).toUtf8()},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QByteArray got = DescriptionBytes(c.typed);
        EXPECT_EQ(got, c.kept);
        EXPECT_LE(got.size(), 16);
        // A character cut in half would decode to the replacement character and encode to other
        // bytes, so the round trip only matches when the cut falls between characters.
        EXPECT_EQ(QString::fromUtf8(got).toUtf8(), got) << "whole characters only";
    }
}

class NodeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set to 1 so that a test can see the dialog bring it back to 0 when the setting mode is
        // left.
        g_nPageOpen = 1;
    }
    // Returns a dialog whose first listing is over. Its device points into rx, so rx must be
    // filled before this call for the rows to show, and the dialog must be gone before the fixture
    // is.
    std::unique_ptr<SetWirelessDlg> open() {
        auto dlg = std::make_unique<SetWirelessDlg>(rx.device());
        dlg->setWarning([this](int title, int text) { warnings.push_back({title, text}); });
        dlg->show();
        dlg->ShowInitialNodeInfo();
        EXPECT_TRUE(waitFor([&] { return !dlg->busy(); }));
        return dlg;
    }
    // Presses bind and waits until the exchange and the list refresh are over.
    void bind(SetWirelessDlg& dlg, bool expectRefresh) {
        // Counted before the click, so that refreshes of earlier exchanges cannot satisfy the wait
        // below.
        const size_t refreshes = rx.callsOf("refresh").size();
        dlg.bindButton()->click();
        EXPECT_FALSE(dlg.bindButton()->isEnabled());
        EXPECT_FALSE(dlg.searchButton()->isEnabled());
        if (expectRefresh) {
            // The refresh is recorded as it begins, so its count alone would let the test read
            // rows too early; busy() must have cleared as well.
            EXPECT_TRUE(waitFor([&] { return rx.callsOf("refresh").size() > refreshes && !dlg.busy(); }, 8000));
        } else {
            // Without a refresh there is no call to count. The search button, disabled by the
            // click, is enabled again when the exchange ends.
            EXPECT_TRUE(waitFor([&] { return dlg.searchButton()->isEnabled(); }));
        }
    }
    FakeReceiver rx;
    // The title and text numbers of each warning, in order, as handed to the function set in
    // open().
    std::vector<std::pair<int, int>> warnings;
};

TEST_F(NodeDialogTest, AnEmptyReceiverAndOneWithTooManyBoundNodes) {
    {
        auto dlg = open();
        EXPECT_EQ(dlg->windowTitle(), ShellText(515));
        EXPECT_EQ(dlg->rowCount(), 0);
        EXPECT_FALSE(dlg->bindButton()->isEnabled());
        EXPECT_TRUE(dlg->searchButton()->isEnabled());
        EXPECT_TRUE(dlg->signalButton()->isEnabled());
    }
    // The first dialog is already destroyed here. Six bound nodes are more than the dialog takes:
    // it logs the fact and builds no rows, which leaves nothing to bind.
    for (int k = 0; k < 6; ++k) rx.act.push_back(makeNode(uint8_t(k), "n"));
    auto dlg = open();
    EXPECT_TRUE(dlg->logLines().contains("ActNodes Num invalid"));
    EXPECT_EQ(dlg->rowCount(), 0);
    EXPECT_FALSE(dlg->bindButton()->isEnabled());
}

TEST_F(NodeDialogTest, RowsAreCheckBoxesAndTheNewModuleBindsTwo) {
    rx.act = {makeNode(1, "Front")};
    rx.unact = {makeNode(2, ""), makeNode(3, "")};
    auto dlg = open();
    ASSERT_EQ(dlg->rowCount(), 3);
    // Bound nodes come first and start checked with their description open for editing; free nodes
    // follow, unchecked and locked until their box is checked.
    EXPECT_TRUE(dlg->rowBox(0)->isChecked());
    EXPECT_TRUE(dlg->rowEdit(0)->isEnabled());
    EXPECT_FALSE(dlg->rowBox(1)->isChecked());
    EXPECT_FALSE(dlg->rowEdit(1)->isEnabled());
    EXPECT_EQ(dlg->rowBox(0)->text(), "01 11 21 31 41 51 61 71 , Front");
    EXPECT_EQ(dlg->rowEdit(0)->maxLength(), 20);
    EXPECT_TRUE(dlg->grab().save(kptest::testOutputFile(QStringLiteral("wireless-node-dialog.png"))));

    dlg->rowBox(1)->setChecked(true);
    dlg->rowBox(2)->setChecked(true);
    EXPECT_TRUE(dlg->rowBox(0)->isChecked()) << "checking one never unchecks another";
    EXPECT_TRUE(dlg->rowEdit(2)->isEnabled());
    dlg->rowEdit(1)->setText("Left");
    dlg->rowEdit(2)->setText("Right");
    bind(*dlg, true);
    const auto binds = rx.callsOf("bind");
    ASSERT_EQ(binds.size(), 2u);
    // Table 1 is the list of free nodes, and the index counts within that list, not within the
    // rows: row 1 is index 0 and row 2 is index 1. The bound row 0 is unchanged and sends nothing.
    EXPECT_EQ(binds[0].table, 1);
    EXPECT_EQ(binds[0].index, 0);
    EXPECT_EQ(binds[0].description, "Left");
    EXPECT_EQ(binds[1].index, 1);
    EXPECT_EQ(binds[1].description, "Right");
    EXPECT_TRUE(rx.callsOf("unbind").empty());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(NodeDialogTest, TheOldModuleRefusesTwo) {
    rx.protocol = 0;
    rx.act = {makeNode(1, "A"), makeNode(2, "B")};
    auto dlg = open();
    // Both rows start checked because both nodes are bound, so pressing bind with no change
    // already asks for two nodes. The refusal comes before any call to the receiver.
    bind(*dlg, false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], std::make_pair(671, 533));
    EXPECT_TRUE(rx.callsOf("bind").empty());
    EXPECT_TRUE(rx.callsOf("unbind").empty());
    EXPECT_TRUE(dlg->bindButton()->isEnabled());

    // Nothing chosen and nothing bound: 534.
    warnings.clear();
    rx.act.clear();
    rx.unact = {makeNode(3, "")};
    dlg->searchButton()->click();
    // The old dialog still shows two rows until the search is through, so a count of one proves
    // that the new list is in place.
    ASSERT_TRUE(waitFor([&] { return dlg->rowCount() == 1 && !dlg->busy(); }));
    bind(*dlg, false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], std::make_pair(671, 534));
}

TEST_F(NodeDialogTest, AChangedDescriptionRebindsWithAtMost16Bytes) {
    rx.act = {makeNode(1, "Old")};
    auto dlg = open();
    dlg->rowEdit(0)->setText("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(dlg->rowEdit(0)->text().size(), 20);
    bind(*dlg, true);
    auto binds = rx.callsOf("bind");
    ASSERT_EQ(binds.size(), 1u);
    // Table 0 is the list of bound nodes: a changed description is sent as another bind of the
    // same node, with no unbind first.
    EXPECT_EQ(binds[0].table, 0);
    EXPECT_EQ(binds[0].index, 0);
    EXPECT_EQ(binds[0].description, "ABCDEFGHIJKLMNOP");

    // Non-ASCII: cut before the character that would not fit.
    const QString ae = QString::fromUtf8("\xC3\x84");
    // Eleven characters but 21 bytes. "a" and seven two-byte characters make 15; an eighth would
    // make 17, so one of the 16 bytes stays free.
    dlg->rowEdit(0)->setText("a" + ae.repeated(10));
    bind(*dlg, true);
    binds = rx.callsOf("bind");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(QByteArray::fromStdString(binds[1].description), ("a" + ae.repeated(7)).toUtf8());
    // The same description again: no rebind.
    dlg->rowEdit(0)->setText("Old");
    // A bind does not change the fake's list, so the last refresh put "Old" back as the reported
    // description. The text therefore counts as unchanged, yet the exchange still ends with a
    // refresh.
    bind(*dlg, true);
    EXPECT_EQ(rx.callsOf("bind").size(), 2u);
}

TEST_F(NodeDialogTest, UnbindingGoesByAddressHighestRowFirst) {
    rx.act = {makeNode(1, "A"), makeNode(2, "B"), makeNode(3, "C")};
    auto dlg = open();
    dlg->rowBox(0)->setChecked(false);
    dlg->rowBox(2)->setChecked(false);
    bind(*dlg, true);
    const auto unbinds = rx.callsOf("unbind");
    ASSERT_EQ(unbinds.size(), 2u);
    // The recorded description holds the raw address, whose first byte is the tag. Going from the
    // highest row down matters because the list closes up after each removal: with row 2 gone
    // first, row 0 still has index 0.
    EXPECT_EQ(uint8_t(unbinds[0].description[0]), 3) << "row 2 first";
    EXPECT_EQ(uint8_t(unbinds[1].description[0]), 1);
    ASSERT_EQ(rx.act.size(), 1u);
    EXPECT_EQ(rx.act[0].address[0], 2) << "the node left checked stays bound";
    EXPECT_EQ(dlg->rowCount(), 1);
}

TEST_F(NodeDialogTest, AFailedUnbindOrBindEmptiesThatRow) {
    rx.act = {makeNode(1, "A"), makeNode(2, "B")};
    rx.unact = {makeNode(3, "")};
    rx.unbindAnswer = [](int) { return 0; };
    auto dlg = open();
    dlg->rowBox(1)->setChecked(false);
    // No refresh is expected, since a failed exchange leaves the rows standing so the failed one
    // can be seen.
    bind(*dlg, false);
    EXPECT_TRUE(dlg->statusText().contains(ShellText(124)));
    EXPECT_FALSE(ShellText(124).isEmpty());
    EXPECT_TRUE(dlg->rowEdit(1)->text().isEmpty());
    EXPECT_EQ(dlg->rowEdit(0)->text(), "A");
    EXPECT_EQ(dlg->rowCount(), 3) << "the list is not refreshed";

    // The receiver gone mid-bind: the bind answers nothing.
    rx.unbindAnswer = [](int) { return 1; };
    rx.bindAnswer = [](int, int) { return 0; };
    // Row 1 returns to what the receiver reports, checked and described as "B", which leaves the
    // new node in row 2 as the one change.
    dlg->rowBox(1)->setChecked(true);
    dlg->rowEdit(1)->setText("B");
    dlg->rowBox(2)->setChecked(true);
    dlg->rowEdit(2)->setText("New");
    bind(*dlg, false);
    EXPECT_TRUE(dlg->statusText().contains(ShellText(124)));
    EXPECT_TRUE(dlg->rowEdit(2)->text().isEmpty());
    EXPECT_TRUE(dlg->searchButton()->isEnabled());
}

TEST_F(NodeDialogTest, ClosingDuringAnExchangeLeavesTheModeWhenItEnds) {
    rx.act = {makeNode(1, "A")};
    auto dlg = open();
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Set on the worker and read by the test, hence atomic. Like the mutex, the condition variable
    // and release, it is declared before the blocking dialog and so outlives it.
    std::atomic<bool> inside{false};
    WirelessDevice d = rx.device();
    auto blocking = std::make_unique<SetWirelessDlg>([&] {
        // The copy replaces only the refresh. Its other functions still lead to rx, so the quits
        // of both dialogs add up in one counter.
        WirelessDevice b = d;
        b.refreshAllNodes = [&](int) {
            inside = true;
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return release; });
        };
        return b;
    }());
    blocking->show();
    // This dialog never ran its first listing, so the test enables the button by hand.
    blocking->searchButton()->setEnabled(true);
    blocking->searchButton()->click();
    EXPECT_TRUE(blocking->statusText().contains(ShellText(525)));
    // Closing before the worker is inside the refresh would not test a close during an exchange.
    ASSERT_TRUE(waitFor([&] { return inside.load(); }));
    EXPECT_TRUE(blocking->busy());
    blocking->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(rx.quits.load(), 0) << "the port is still in use";
    {
        // release changes under the mutex that the waiting worker checks it with; otherwise the
        // wake-up could fall between its check and its sleep.
        std::lock_guard<std::mutex> l(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitFor([&] { return rx.quits.load() == 1; }));
    EXPECT_EQ(rx.restarts.load(), 1);
    EXPECT_EQ(g_nPageOpen, 0);

    // Quit on the idle dialog: the mode is left at once, once.
    dlg->DealWithQuit();
    // The count goes from 1 to 2 with no wait, as no exchange is running. The close that follows
    // must not leave the mode a second time.
    EXPECT_EQ(rx.quits.load(), 2);
    dlg->close();
    EXPECT_EQ(rx.quits.load(), 2);
}

TEST_F(NodeDialogTest, TheSignalTestHidesTheDialogUntilThePageCloses) {
    auto dlg = open();
    dlg->signalButton()->click();
    DongleSignalTest* page = dlg->signalPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(rx.signalStarts.load(), 1);
    // Closing the page stops the detection and shows the node dialog again, both before close()
    // returns, so no wait is needed.
    page->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(rx.signalStops.load(), 1);
    EXPECT_EQ(rx.quits.load(), 0) << "the setting mode goes on";
}
