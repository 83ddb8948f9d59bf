// The node dialog against a receiver on a pseudo-terminal: the rows of the
// nodes it reports, the rebind frame of a changed description (at most 16
// bytes, whole characters), and a receiver that stops answering mid-bind.
#include "WirelessFakes.h"
#include "WirelessSims.h"

#include "service/device/ExtraPorts.h"
#include "service/diagnostics/wireless/SetWirelessDlg.h"
#include "service/shell/MainWindow.h"
#include "support/KpTestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <thread>

using namespace devtest;

namespace {

class ReceiverDialogTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        clock.setScale(10);
        ASSERT_TRUE(pty.ok());
        kp::device::setExtraSerialPorts({pty.path()});
    }
    void TearDown() override {
        rf.CloseCom();
        kp::device::setExtraSerialPorts({});
        DeviceFixture::TearDown();
    }
    // The dialog in the setting mode with its rows built.
    std::unique_ptr<SetWirelessDlg> open() {
        EXPECT_EQ(rf.CheckIfSupportRF(com), 1);
        auto dlg = std::make_unique<SetWirelessDlg>(WirelessDeviceOf(rf));
        dlg->show();
        dlg->EnterSettingMode();
        EXPECT_TRUE(waitFor([&] { return !dlg->busy() && dlg->searchButton()->isEnabled(); }, 10000));
        return dlg;
    }
    Pty pty;
    TevWireless rf;
    const int com = kp::device::kExtraPortFirstCom;
};

// A receiver whose node report carries one sound frame, one with a wrong
// end byte and one cut short.
class GarbledReceiver : public SimulatedReceiver {
public:
    using SimulatedReceiver::SimulatedReceiver;

protected:
    void answer(const Bytes& q) override {
        if (q.size() >= 5 && q[3] == 0x03) {
            Bytes bad = newReport(WirelessNode{{9, 9, 9, 9, 9, 9, 9, 1}, 0, "bad", 0x32});
            bad.back() = 0x00;
            Bytes cut = newReport(WirelessNode{{9, 9, 9, 9, 9, 9, 9, 2}, 0, "cut", 0x33});
            cut.resize(24);
            send(concat({newReport(WirelessNode{{1, 2, 3, 4, 5, 6, 7, 8}, 3, "Room 12", 0x31}), bad, cut}));
            return;
        }
        SimulatedReceiver::answer(q);
    }
};

const WirelessNode kBound{{1, 2, 3, 4, 5, 6, 7, 8}, 3, "Room 12", 0x31};
const WirelessNode kFree{{9, 9, 9, 9, 9, 9, 9, 1}, 0, "", 0x32};

} // namespace

TEST_F(ReceiverDialogTest, AChangedDescriptionGoesOutCutTo16Bytes) {
    SimulatedReceiver sim(pty, true, {kBound, kFree}, &clock);
    sim.start();
    auto dlg = open();
    ASSERT_EQ(dlg->rowCount(), 2);
    EXPECT_EQ(dlg->rowBox(0)->text(), "01 02 03 04 05 06 07 08 , Room 12");
    EXPECT_TRUE(dlg->rowBox(0)->isChecked());
    EXPECT_FALSE(dlg->rowBox(1)->isChecked());
    EXPECT_FALSE(dlg->rowEdit(1)->isEnabled());

    const QString ae = QString::fromUtf8("\xC3\x84");
    dlg->rowEdit(0)->setText("a" + ae.repeated(19)); // 20 characters, 39 bytes
    dlg->bindButton()->click();
    const QByteArray kept = ("a" + ae.repeated(7)).toUtf8(); // 15 bytes
    ASSERT_EQ(kept.size(), 15);
    Bytes want = concat({{0x7E, 0x1C, 0x00, 0x05}, kBound.address});
    for (int i = 0; i < 16; ++i) want.push_back(i < kept.size() ? uint8_t(kept[i]) : 0);
    want = concat({want, {0x31, 0xCE}});
    EXPECT_TRUE(waitFor([&] { return sim.countReceived([&](const Bytes& b) { return b == want; }) == 1; }, 8000));
    // Bound, then the list comes again from the receiver.
    ASSERT_TRUE(waitFor([&] { return dlg->statusText().isEmpty() && !dlg->busy() && dlg->rowCount() == 2; }, 10000));
    EXPECT_TRUE(dlg->logLines().contains("Bind process OK!!"));
}

TEST_F(ReceiverDialogTest, AReceiverGoneMidBindFailsThatRow) {
    SimulatedReceiver sim(pty, true, {kBound, kFree}, &clock);
    sim.start();
    auto dlg = open();
    ASSERT_EQ(dlg->rowCount(), 2);
    dlg->rowBox(1)->setChecked(true);
    dlg->rowEdit(1)->setText("Back");
    sim.stop(); // nobody answers any more
    dlg->bindButton()->click();
    ASSERT_TRUE(waitFor([&] { return !dlg->busy() && dlg->searchButton()->isEnabled(); }, 10000));
    EXPECT_TRUE(dlg->statusText().contains(ShellText(124)));
    EXPECT_TRUE(dlg->rowEdit(1)->text().isEmpty());
    EXPECT_EQ(dlg->rowEdit(0)->text(), "Room 12");
}

TEST_F(ReceiverDialogTest, GarbledNodeFramesAreNotListed) {
    GarbledReceiver sim(pty, true, {}, &clock);
    sim.start();
    auto dlg = open();
    ASSERT_EQ(dlg->rowCount(), 1);
    EXPECT_EQ(dlg->rowBox(0)->text(), "01 02 03 04 05 06 07 08 , Room 12");
    EXPECT_TRUE(dlg->bindButton()->isEnabled());
}

TEST_F(ReceiverDialogTest, TheBarsNeverMixTwoReadingsOfTheDetection) {
    SimulatedReceiver sim(pty, true, {kBound}, &clock);
    sim.start();
    ASSERT_EQ(rf.CheckIfSupportRF(com), 1);
    rf.StartSet();
    ASSERT_EQ(rf.DongleSignalDetech_Start(), 0);
    // Readings whose channel and 16 values are all the same byte v.
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (int i = 0; !stop.load() && i < 3000; ++i) {
            const uint8_t v = uint8_t(1 + i % 200);
            Bytes r(22, 0);
            r[0] = 0x7E, r[1] = 0x14, r[3] = 0xFC, r[4] = uint8_t(10 + v), r[21] = 0xCE;
            for (int k = 1; k <= 16; ++k) r[size_t(4 + k)] = uint8_t(255 - v);
            sim.send(r);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int mixed = 0, seen = 0;
    uint32_t lastSeq = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        uint8_t b[17];
        const uint32_t seq = ReadDongleSignal(b);
        if (seq != lastSeq && b[0] != 0) ++seen;
        lastSeq = seq;
        for (int k = 1; k < 17; ++k) mixed += b[k] != b[0] ? 1 : 0;
    }
    stop = true;
    sender.join();
    EXPECT_GT(seen, 10) << "readings arrived";
    EXPECT_EQ(mixed, 0);
    // Readings still queued may stand where the stop's answer is awaited;
    // the detection thread ends all the same.
    rf.DongleSignalDetech_Stop();
    EXPECT_TRUE(rfLogContains("thread end"));
    for (auto& l : g_DongleSignalLevels) l.store(0);
}
