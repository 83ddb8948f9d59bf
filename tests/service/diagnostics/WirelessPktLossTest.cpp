// The receiver's packet-loss test: the count entry, the duration, the rate
// texts while running, the final rate against the count asked for, and the
// ways a test ends (timer, quit, closing the window) against a scripted
// receiver.
#include "WirelessFakes.h"

#include "service/device/DeviceHost.h"
#include "service/diagnostics/wireless/PktLossTestDlg.h"
#include "service/diagnostics/wireless/WirelessTexts.h"
#include "service/shell/MainWindow.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <gtest/gtest.h>

using namespace wireless;

TEST(WirelessPktTexts, CountsDurationsAndRates) {
    struct CountCase {
        const char* text;
        PktCount::Status status;
        int value;
    };
    // Leading zeros are dropped. 256 is too large but still reports its value, while twenty digits
    // do not fit an int and count as no number, with value 0.
    for (const CountCase& c : {CountCase{"007", PktCount::Ok, 7}, {"255", PktCount::Ok, 255}, {"1", PktCount::Ok, 1},
                               {"", PktCount::Empty, 0}, {"256", PktCount::TooLarge, 256},
                               {"99999999999999999999", PktCount::NotANumber, 0}, {"12a", PktCount::NotANumber, 0}}) {
        SCOPED_TRACE(c.text);
        const PktCount p = ParsePktCount(QString::fromLatin1(c.text));
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.value, c.value);
    }
    // The entry "0" reaches the receiver's test, which refuses it (as 256).
    EXPECT_EQ(ParsePktCount("0").status, PktCount::Ok);
    EXPECT_EQ(DongleDataPkgTest_Start(0), 1);
    EXPECT_EQ(DongleDataPkgTest_Start(256), 1);
    // Eight milliseconds a packet plus a fixed 5000: 10 * 8 + 5000 = 5080 and 255 * 8 + 5000 =
    // 7040.
    EXPECT_EQ(PktTestDurationMs(10), 5080);
    EXPECT_EQ(PktTestDurationMs(255), 7040);
    EXPECT_EQ(PktRateText(98, 100), "98/100 = 98.000000%");
    // An expected count of zero gives a message in place of a division. More packets received than
    // expected gives a plain "100%" without decimals, where the other rates carry six.
    EXPECT_EQ(PktRateText(0, 0), "Error!The packet num need is 0");
    EXPECT_EQ(PktRateText(5, 4), "5/4 = 100%");
    EXPECT_EQ(PktRateText(1, 3), "1/3 = 33.333333%");
}

class PktLossDialogTest : public ::testing::Test {
protected:
    // The connect count lives in a configuration shared by the whole process, so it is put back
    // after each test, even a failed one.
    void SetUp() override { savedConnect = kp::device::deviceConfig().totalConnect; }
    void TearDown() override { kp::device::deviceConfig().totalConnect = savedConnect; }
    int savedConnect = 0;
    FakeReceiver rx;
};

TEST_F(PktLossDialogTest, TheEntryRefusesWhatThePatternForbids) {
    PktLossTestDlg dlg(rx.device());
    EXPECT_EQ(dlg.windowTitle(), ShellText(540));
    EXPECT_EQ(dlg.countEdit()->text(), "255");
    EXPECT_FALSE(dlg.startButton()->isEnabled()) << "until the boards are let go";
    const QValidator* v = dlg.countEdit()->validator();
    ASSERT_TRUE(v);
    for (const char* t : {"abc", "-5", "1.5"}) {
        // validate() takes its text by non-const reference, so each pattern needs a variable of
        // its own.
        QString s = QString::fromLatin1(t);
        int pos = 0;
        EXPECT_EQ(v->validate(s, pos), QValidator::Invalid) << t;
    }
    QString zero = "0";
    int pos = 0;
    // The validator must let "0" stand while it is typed, since it can begin an entry such as
    // "007", but does not accept it as finished.
    EXPECT_NE(v->validate(zero, pos), QValidator::Acceptable) << "0 stands only unfinished";
}

TEST_F(PktLossDialogTest, Count256IsRefusedAndSevenRuns) {
    PktLossTestDlg dlg(rx.device());
    dlg.SetStartButtonEnabled(true);
    // setText() does not ask the validator, so 256 gets as far as the click, where the count check
    // refuses it before the receiver is called.
    dlg.countEdit()->setText("256");
    dlg.startButton()->click();
    EXPECT_EQ(dlg.resultText(), ShellText(544));
    EXPECT_FALSE(ShellText(544).isEmpty());
    EXPECT_FALSE(dlg.running());
    EXPECT_EQ(rx.pkgStarts.load(), 0);
    EXPECT_TRUE(dlg.startButton()->isEnabled());

    dlg.countEdit()->setText("");
    dlg.startButton()->click();
    EXPECT_EQ(dlg.resultText(), "Error!Packet Num is Empty!!");

    dlg.countEdit()->setText("007");
    dlg.startButton()->click();
    EXPECT_EQ(dlg.totalPktNum(), 7);
    EXPECT_TRUE(dlg.running());
    EXPECT_FALSE(dlg.startButton()->isEnabled());
    EXPECT_TRUE(dlg.testTimer().isActive());
    // Seven packets give 56 ms on top of the 5000, so the test timer is set to 5056.
    EXPECT_EQ(dlg.testTimer().interval(), 7 * 8 + 5000);
    EXPECT_EQ(dlg.refreshTimer().interval(), 1000);
    // The start reaches the receiver some time after the click. Ending the test before that would
    // leave the stop counted below without a start to belong to.
    ASSERT_TRUE(waitFor([&] { return rx.pkgStarts.load() == 1; }));
    // Called directly, so that the test need not wait more than five seconds for the timer.
    dlg.EndTest();
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_EQ(rx.pkgStops.load(), 1);
}

TEST_F(PktLossDialogTest, RatesWhileRunningAndTheFinalRateAgainstTheCountAsked) {
    PktLossTestDlg dlg(rx.device());
    dlg.SetStartButtonEnabled(true);
    dlg.countEdit()->setText("100");
    dlg.startButton()->click();
    ASSERT_TRUE(waitFor([&] { return rx.pkgStarts.load() == 1; }));
    // The scripted counters are still 0 of 0, as before the first packet, so the message about a
    // zero count appears instead of a rate.
    dlg.UpdatePktLossRate();
    EXPECT_EQ(dlg.resultText(), "Error!The packet num need is 0");
    rx.pkgReceived = 49;
    rx.pkgExpected = 50;
    dlg.UpdatePktLossRate();
    EXPECT_EQ(dlg.resultText(), "49/50 = 98.000000%");
    dlg.show();
    EXPECT_TRUE(dlg.grab().save(kptest::testOutputFile(QStringLiteral("wireless-packet-test.png"))));
    // The last 10 of 100 are lost: the receiver has seen up to packet 89.
    rx.pkgReceived = 90;
    rx.pkgExpected = 90;
    dlg.UpdatePktLossRate();
    EXPECT_EQ(dlg.resultText(), "90/90 = 100.000000%");
    dlg.EndTest();
    // While running, the rate is measured against what the receiver expected so far, 90 of 90. The
    // end measures against the 100 asked for, because packets lost at the tail never raise the
    // expected count.
    EXPECT_EQ(dlg.resultText(), "90/100 = 90.000000%");
    EXPECT_FALSE(dlg.running());
    EXPECT_FALSE(dlg.refreshTimer().isActive());
    EXPECT_FALSE(dlg.testTimer().isActive());
}

TEST_F(PktLossDialogTest, AStartTheReceiverRefusesShowsItsError) {
    rx.pkgStartResult = 1;
    PktLossTestDlg dlg(rx.device());
    dlg.SetStartButtonEnabled(true);
    dlg.countEdit()->setText("10");
    dlg.startButton()->click();
    ASSERT_TRUE(waitFor([&] { return rx.pkgStarts.load() == 1; }));
    EXPECT_EQ(dlg.resultText(), "Test start error!!");
    // A refresh during a refused test must leave the error standing; the counters would otherwise
    // replace it with a rate text.
    dlg.UpdatePktLossRate();
    EXPECT_EQ(dlg.resultText(), "Test start error!!");
    EXPECT_TRUE(dlg.testTimer().isActive()) << "the attempt ends with the timer";
    EXPECT_EQ(dlg.testTimer().interval(), 5080);
    dlg.EndTest();
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    // The receiver never began a test, so ending the attempt must not send it a stop.
    EXPECT_EQ(rx.pkgStops.load(), 0);
}

TEST_F(PktLossDialogTest, ClosingMidTestStopsItAndRestoresTheConnectCount) {
    for (bool quitButton : {false, true}) {
        SCOPED_TRACE(quitButton);
        // A receiver for each pass, so the counters start at zero both for closing the window and
        // for the quit.
        FakeReceiver r;
        // Zero stands for the count while the test holds the boards, and 3 below is the saved one,
        // so finding 3 afterwards shows that it was restored.
        kp::device::deviceConfig().totalConnect = 0;
        PktLossTestDlg dlg(r.device());
        dlg.SetSavedConnectNum(3);
        dlg.show();
        dlg.SetStartButtonEnabled(true);
        dlg.countEdit()->setText("200");
        dlg.startButton()->click();
        ASSERT_TRUE(waitFor([&] { return r.pkgStarts.load() == 1; }));
        if (quitButton)
            dlg.DealWithQuit();
        else
            dlg.close();
        // Read straight after the close or quit with no events run in between: the stop, the
        // timers and the connect count are all dealt with inside that call.
        EXPECT_EQ(r.pkgStops.load(), 1);
        EXPECT_FALSE(dlg.running());
        EXPECT_FALSE(dlg.testTimer().isActive());
        EXPECT_FALSE(dlg.refreshTimer().isActive());
        EXPECT_EQ(kp::device::deviceConfig().totalConnect, 3);
        EXPECT_EQ(r.restarts.load(), 1);
        EXPECT_EQ(g_nPageOpen, 0);
    }
}
