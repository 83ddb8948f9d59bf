// The IR and LAN parameter dialogs over a fixture serverconfig.dat: Default
// and Set, a board layer that refuses, Set with each LAN mode, the address
// fields made anew on a mode switch, and Check against a LAN module played
// on 127.0.0.1.
#include "ConfigFixture.h"
#include "FakeLanModule.h"

#include "service/device/LANDEV.h"
#include "service/device/LANSocket.h"
#include "service/shell/AboutInfo.h"
#include "service/shell/MainWindow.h"
#include "service/tools/config/ParamDialogs.h"
#include "support/TestOutput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include <cstring>

using namespace shelltest;

namespace {

// Drives the IR and LAN dialogs through their widgets and DealWith calls, then compares the
// widgets, the globals in memory and the bytes of the user's file. The base set-up must run first,
// because it fills the globals the dialogs open from. Dialogs built with `device` talk to the
// lambdas below, which log each request and answer from the fixture's flags, so a test picks the
// answer before it acts. Dialogs built without it reach the real board layer.
class ParamDialogTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The tests construct the dialogs directly, so the open mark is set by hand. The Escape
        // check can then see the dialog put it back to 0.
        g_nPageOpen = 1;
        // The request is logged before the answer is given, so a refused one shows up in `asked`
        // too. Rates 0 and 0 are logged as "0/0"; a result of 1 means refused, 0 accepted.
        device.setIRParamRate = [this](uint32_t r, uint32_t e) {
            asked << QStringLiteral("%1/%2").arg(r).arg(e);
            return refuse ? 1 : 0;
        };
        device.lanDetect = [this](const LANPARAMINFO* p, int) {
            detected << QString::fromLatin1(p->IP);
            return found ? 0 : 1;
        };
    }

    ParamDialogDevice device;
    QStringList asked, detected;
    bool refuse = false, found = true;
};

TEST_F(ParamDialogTest, IrDefaultThenSetStoresTheDefaultsAndSlidersAloneStoreNothing) {
    SetIRParam d(device);
    d.show();
    EXPECT_EQ(d.size(), QSize(300, 215));
    EXPECT_EQ(d.responseSlider()->value(), 254) << "stored 300 is shown at the end of the range";
    EXPECT_EQ(d.equableSlider()->value(), 55);
    // The fixture stores 9 for this one, which the slider likewise cuts to its upper end.
    EXPECT_EQ(d.smoothSlider()->value(), 5);
    const QByteArray before = fileBytes();
    d.equableSlider()->setValue(20);
    // The value fields are numbered as the sliders stand: 0 response, 1 equable, 2 smooth.
    EXPECT_EQ(d.valueField(1)->text(), "20");
    click(d.defaultButton());
    EXPECT_EQ(d.valueField(0)->text(), "0");
    EXPECT_EQ(d.valueField(2)->text(), "4");
    // Default moves the widgets and stops there: memory still holds the stored 55, neither the 20
    // from the slider nor the default 0, and the board has not been asked.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(g_stIRParam.WDD, 55);
    EXPECT_TRUE(asked.isEmpty());

    click(d.setButton());
    // One request carries both rates. The smoothing value 4 is not part of it and goes straight to
    // COMMON/PHD.
    EXPECT_EQ(asked, QStringList({"0/0"}));
    EXPECT_EQ(stored("IRPARAM/LMD"), "0");
    EXPECT_EQ(stored("IRPARAM/WDD"), "0");
    EXPECT_EQ(stored("COMMON/PHD"), "4");
    EXPECT_EQ(g_stIRParam.LMD, 0);
    EXPECT_EQ(ServerConfig.PHD, 4);
    EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(513)));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
}

TEST_F(ParamDialogTest, IrSetRefusedByTheBoardLayerWritesNothing) {
    refuse = true;
    SetIRParam d(device);
    // All three values differ from the stored ones, so a write that slips past the refusal shows.
    // Smoothing is not sent to the board, yet it must stay at 9 as well.
    d.responseSlider()->setValue(10);
    d.equableSlider()->setValue(11);
    d.smoothSlider()->setValue(2);
    const QByteArray before = fileBytes();
    EXPECT_EQ(d.DealWithSet(), -1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(ServerConfig.PHD, 9);
    EXPECT_EQ(g_stIRParam.LMD, 300);
    EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(514)));
    // The real board layer takes values inside the sliders' ranges.
    SetIRParam real;
    // The slider already stands at 254, cut from the stored 300, so this moves nothing. Set
    // nevertheless writes the shown 254 in place of 300.
    real.responseSlider()->setValue(254);
    EXPECT_EQ(real.DealWithSet(), 0);
    EXPECT_EQ(stored("IRPARAM/LMD"), "254");
}

TEST_F(ParamDialogTest, LanSetChecksFirstAndWritesModeAndAddressTogether) {
    const QByteArray before = fileBytes();
    {
        SetLanParam d(device);
        ASSERT_TRUE(d.macButton()->isChecked());
        EXPECT_EQ(d.shownAddressField(), d.macField());
        EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
        EXPECT_TRUE(d.checkButton()->isEnabled());
        d.ipButton()->setChecked(true);
        EXPECT_EQ(d.shownAddressField(), d.ipField());
        // setText() puts in text that the field's validator would stop at the keyboard, so Set has
        // to check by itself. The empty text gets message 509, the two malformed ones 511.
        for (const char* bad : {"", "256.1.1.1", "1.2.3.4 "}) {
            d.ipField()->setText(bad);
            EXPECT_EQ(d.DealWithSet(), -1) << bad;
            EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(*bad ? 511 : 509))) << bad;
        }
        EXPECT_EQ(fileBytes(), before) << "a refused address leaves the mode as stored too";
        EXPECT_EQ(g_stLanParam.enableLan, 2);
        d.ipField()->setText("10.0.0.9");
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "1");
        EXPECT_EQ(stored("LAN/IP"), "10.0.0.9");
        EXPECT_STREQ(g_stLanParam.IP, "10.0.0.9");

        // The same dialog goes on after a successful Set. The lower-case entry is stored in
        // capitals, and its last pair "0f" becomes byte 0x0F in memory.
        d.macButton()->setChecked(true);
        d.macField()->setText("aa-bb-cc-dd-ee-0f");
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "2");
        EXPECT_EQ(stored("LAN/mac"), "AA-BB-CC-DD-EE-0F");
        EXPECT_EQ(g_stLanParam.mac[5], 0x0F);
    }
    {
        // "Not used" writes the mode only.
        SetLanParam d(device);
        d.notUsedButton()->setChecked(true);
        EXPECT_FALSE(d.checkButton()->isEnabled());
        EXPECT_EQ(d.shownAddressField(), nullptr);
        // With no address field there is nothing to check, so Set succeeds. The addresses expected
        // below are those the first dialog stored.
        EXPECT_EQ(d.DealWithSet(), 0);
        EXPECT_EQ(stored("LAN/enableLan"), "0");
        EXPECT_EQ(stored("LAN/IP"), "10.0.0.9");
        EXPECT_EQ(stored("LAN/mac"), "AA-BB-CC-DD-EE-0F");
    }
}

TEST_F(ParamDialogTest, LanModeSwitchRebuildsTheFieldsFromMemory) {
    SetLanParam d(device);
    d.ipButton()->setChecked(true);
    d.ipField()->setText("1.1.1.1"); // typed, not taken
    d.macButton()->setChecked(true);
    d.macField()->setText("00-00-00-00-00-01");
    // The fields are fetched through the dialog again after each switch; a pointer kept from
    // before it would refer to the earlier field.
    d.ipButton()->setChecked(true);
    EXPECT_EQ(d.ipField()->text(), "192.168.10.200");
    d.macButton()->setChecked(true);
    EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
    // A typed text the pattern refuses never reaches the field.
    QTest::keyClicks(d.macField(), "zz");
    EXPECT_EQ(d.macField()->text(), "0A-1B-2C-3D-4E-5F");
}

TEST_F(ParamDialogTest, LanStoredModeOutsideTheChoicesChoosesNothing) {
    // The values lie on either side of the valid modes 0 to 2. They are put into memory only,
    // which is where the dialog takes its mode from.
    for (int mode : {3, -1}) {
        SCOPED_TRACE(mode);
        g_stLanParam.enableLan = mode;
        SetLanParam d(device);
        EXPECT_FALSE(d.notUsedButton()->isChecked() || d.ipButton()->isChecked() || d.macButton()->isChecked());
        EXPECT_FALSE(d.checkButton()->isEnabled());
        const QByteArray before = fileBytes();
        // With no button chosen, Set fails and leaves the odd mode as it is instead of turning it
        // into 0.
        EXPECT_EQ(d.DealWithSet(), -1);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(g_stLanParam.enableLan, mode);
    }
}

TEST_F(ParamDialogTest, LanCheckFindsTheModuleOnLoopbackOrSaysNotFound) {
    // This is the process-wide network set-up, so the loopback address and ports must be in place
    // before the module and the dialog use them.
    kp::device::LanNetwork& net = kp::device::lanNetwork();
    net.broadcastAddress = "127.0.0.1";
    net.searchTargetPort = lantest::freeUdpPort();
    net.searchLocalPort = lantest::freeUdpPort();
    net.queryTargetPort = lantest::freeUdpPort();
    net.queryLocalPort = lantest::freeUdpPort();
    const QByteArray before = fileBytes();
    {
        lantest::FakeLanModule module({lantest::ModuleSetup{}}, net.searchTargetPort, net.queryTargetPort);
        SetLanParam d; // the real board layer
        d.ipButton()->setChecked(true);
        d.ipField()->setText("127.0.0.1");
        EXPECT_EQ(d.DealWithCheck(), 0);
        EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(572))) << d.statusLabel()->text().toStdString();
        EXPECT_EQ(g_stLanParam.enableLan, 1);
        EXPECT_NE(g_stLanParam.port, 8234) << "the port found is kept";
        // The module does not answer for this address, so Check fails, but the entry has already
        // gone into memory.
        d.ipField()->setText("127.0.0.9");
        EXPECT_NE(d.DealWithCheck(), 0);
        EXPECT_TRUE(d.statusLabel()->text().contains(ShellText(574)));
        EXPECT_STREQ(g_stLanParam.IP, "127.0.0.9") << "the entered address is kept";
    }
    EXPECT_EQ(fileBytes(), before) << "Check changes memory only";
    // Back to the defaults, or later tests would search on loopback with these ports.
    kp::device::lanNetwork() = kp::device::LanNetwork{};
}

TEST_F(ParamDialogTest, ScreenshotsOfBothDialogs) {
    SetIRParam ir(device);
    ir.show();
    EXPECT_TRUE(ir.grab().save(kptest::testOutputFile(QStringLiteral("setirparam.png"))));
    SetLanParam lan(device);
    lan.show();
    lan.ipButton()->setChecked(true);
    // The refused address brings up the status message, so the picture shows that row too.
    lan.ipField()->setText("256.1.1.1");
    lan.DealWithSet();
    // Pending layout events must run first, or the geometry compared below could be stale.
    QCoreApplication::processEvents();
    // The address row sits below the mode buttons, not over them.
    EXPECT_GT(lan.ipField()->geometry().top(), lan.macButton()->geometry().bottom());
    EXPECT_TRUE(lan.statusLabel()->isVisible());
    EXPECT_TRUE(lan.grab().save(kptest::testOutputFile(QStringLiteral("setlanparam.png"))));
}

} // namespace
