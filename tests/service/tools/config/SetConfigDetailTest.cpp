// The settings window over a fixture serverconfig.dat in a temporary data
// folder: every row of the window's table from the file through the widgets
// and OK back into the file, staged edits, refused input, Default and
// Cancel, the page switches, and a missing or read-only file.
#include "ConfigFixture.h"

#include "service/shell/AboutInfo.h"
#include "service/shell/MainWindow.h"
#include "service/tools/config/ConfigFields.h"
#include "service/tools/config/SetConfigDetail.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>

#include <unistd.h>

using namespace shelltest;

namespace {

// Works the settings window by its widgets and reads the outcome from the widgets, the globals,
// the user's file and the collected warnings. The set-up loads the fixture file into the globals
// and each window takes its values from there, so a test that needs another starting state changes
// the globals before it builds the window. Edits stay in the widgets until Apply or OK checks them
// and passes them to memory and then to the file. The services stand in for the file chooser and
// the tray, so no outside dialog opens.
class SetConfigTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        g_nDebugLevel = 3; // a stored level other than the window's two
        // The touch switch has no key in the file, so reading the fixture does not give it a
        // value. 1 is the state shown by radioButton_2.
        g_nEnableTouch = 1;
        g_nPageOpen = 0;
        // `chosen` is read at the moment of the click, so a test can change it between two clicks.
        // An empty text stands for a cancelled choice.
        services.chooseFile = [this](QWidget*, const QString&) { return chosen; };
        services.refreshTray = [this] { ++trayRefreshes; };
    }
    void TearDown() override {
        // One test takes the write permission away. Restoring it here also covers the case where a
        // failed ASSERT ends that test early.
        QFile::setPermissions(QString::fromLocal8Bit(userFile()), QFile::ReadOwner | QFile::WriteOwner);
        ConfigTest::TearDown();
    }

    SetConfigServices services;
    QString chosen;
    int trayRefreshes = 0;
};

TEST_F(SetConfigTest, EveryRowGoesFromTheFileThroughTheWidgetsAndOkBackIntoTheFile) {
    // The tablet numbers are not read from the file; they are what memory holds.
    ServerConfig.IEEE1 = 258;
    // A negative number must come through the text field and back unchanged.
    ServerConfig.IEEE2 = -1;
    SetConfigDetail w(services);
    Ui::SetConfig& u = w.ui();
    // One row ties a key to what the widgets show on opening and what the file holds after an OK
    // without edits. The two can differ: a stored 9 for COMMON/PHD shows as 5 and stays 9, while a
    // stored 5 for COMMON/totalconnect ends as 1.
    struct Row {
        const char* setting;
        const char* after; // in the file after OK; null: no key
        std::function<bool()> shown;
    };
    const std::vector<Row> rows = {
        {"COMMON/hotkeytestpage", "1", [&] { return u.checkBox_4->isChecked(); }},
        {"COMMON/simulatehotkey", "0", [&] { return !u.checkBox_6->isChecked(); }},
        {"COMMON/lineartest", "1", [&] { return u.checkBox_5->isChecked(); }},
        {"COMMON/lighttest", "0", [&] { return !u.checkBox_13->isChecked(); }},
        {"COMMON/multiirtest", "0", [&] { return !u.checkBox_3->isChecked(); }},
        {"touch", nullptr, [&] { return u.radioButton_2->isChecked() && !u.radioButton_3->isChecked(); }},
        // 7 is no entry of the box: shown as the first, stored as "do not start".
        {"COMMON/howtostartapp", "1", [&] { return u.comboBox_2->currentIndex() == 0; }},
        {"PATH/appPath", "/opt/board/app", [&] { return u.lineEdit_17->text() == "/opt/board/app" && u.lineEdit_17->isReadOnly(); }},
        // Shown as on; kept as stored because the entry was not changed.
        {"COMMON/debuglevel", "3", [&] { return u.comboBox_17->currentIndex() == 1; }},
        {"COMMON/rover", "0", [&] { return !u.roverCheckBox->isChecked(); }},
        {"PATH/DutchAppPath", "/opt/board/dutch", [&] { return u.lineEdit_9->text() == "/opt/board/dutch"; }},
        {"COMMON/enableMT", "1", [&] { return u.checkBox_7->isChecked() && u.checkBox_7->isEnabled(); }},
        {"COMMON/mtpenpressure", "12000", [&] { return u.lineEdit_6->text() == "12000" && u.lineEdit_6->isEnabled(); }},
        {"COMMON/mtpenwidth", "33", [&] { return u.lineEdit_8->text() == "33"; }},
        {"COMMON/mtpenheight", "44", [&] { return u.lineEdit_7->text() == "44"; }},
        {"COMMON/portable", "0", [&] { return u.portableComboBox->currentIndex() == 0; }},
        {"COMMON/usesocket", "0", [&] { return u.comboBox_19->currentIndex() == 0; }},
        // 5 is no entry: the box stays at its first entry, and OK stores 1.
        {"COMMON/totalconnect", "1", [&] { return u.comboBox->currentIndex() == 0 && u.comboBox->count() == 3; }},
        // Out of the sliders' ranges: shown at the end, kept while untouched.
        {"COMMON/PHD", "9", [&] { return u.horizontalSlider->value() == 5 && u.horizontalSlider->maximum() == 5; }},
        {"IRPARAM/LMD", "300", [&] { return u.horizontalSlider_2->value() == 254; }},
        {"IRPARAM/WDD", "55", [&] { return u.horizontalSlider_3->value() == 55 && u.lineEdit_21->text() == "55"; }},
        {"IRPARAM/slowsmooth", "1", [&] { return u.slowSmoothComboBox->currentIndex() == 1; }},
        {"COMMON/IEEE1", "258", [&] { return u.lineEdit->text() == "258" && u.lineEdit->isReadOnly(); }},
        {"COMMON/IEEE2", "-1", [&] { return u.lineEdit_2->text() == "-1" && u.lineEdit_2->isReadOnly(); }},
        {"EMIRPARAM/emirtogether", "1", [&] { return u.emirComboBox->currentIndex() == 1; }},
        {"LAN/enableLan", "2", [&] { return u.comboBox_18->currentIndex() == 2; }},
        {"LAN/port", "8234", [&] { return u.lineEdit_3->text() == "8234" && !u.lineEdit_3->isEnabled(); }},
        {"LAN/IP", "192.168.10.200", [&] { return u.lineEdit_4->text() == "192.168.10.200" && !u.lineEdit_4->isEnabled(); }},
        {"LAN/mac", "0A-1B-2C-3D-4E-5F", [&] { return u.lineEdit_5->text() == "0A-1B-2C-3D-4E-5F" && u.lineEdit_5->isEnabled(); }},
        {"SCANSET/scantype", "5",
         [&] { return u.checkBox_8->isChecked() && !u.checkBox_9->isChecked() && u.checkBox_10->isChecked(); }},
        {"SCANSET/com12", "1", [&] { return u.checkBox_11->isChecked() && u.checkBox_12->isChecked(); }},
        {"SCANSET/specialcom", "12", [&] { return u.lineEdit_16->text() == "12"; }},
    };
    // The test's table covers the window's table row for row.
    ASSERT_EQ(rows.size(), svcconfig::FieldRows().size());
    // The order must match as well as the count, so a row added to the window's table fails here
    // until this table has its partner at the same place. The size check above keeps the index in
    // range.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_STREQ(rows[i].setting, svcconfig::FieldRows()[i].setting);
    // The checks run before the window is shown, so they ask for ticked, enabled and text states,
    // not for visibility.
    for (const Row& r : rows) EXPECT_TRUE(r.shown()) << r.setting;

    w.show();
    // pushButton_2 is OK. It must close the window without a warning even though the fixture holds
    // several values outside the widgets' ranges.
    click(u.pushButton_2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    // The touch row has a null `after` and is skipped here; its value is checked in memory below.
    for (const Row& r : rows)
        if (r.after) EXPECT_EQ(stored(r.setting), QString::fromLatin1(r.after)) << r.setting;
    EXPECT_EQ(g_nEnableTouch, 1);
    EXPECT_EQ(trayRefreshes, 1);
}

TEST_F(SetConfigTest, EditsAreStagedUntilApplyAndOkAndTakenAsTheTableSays) {
    SetConfigDetail w(services);
    Ui::SetConfig& u = w.ui();
    const QByteArray before = readAll(QString::fromLocal8Bit(userFile()));
    // The snapshot holds the settings in memory, so comparing a later one with it shows whether
    // any edit got through early.
    const svcconfig::SettingsSnapshot opening = svcconfig::SettingsSnapshot::Take();
    // The fixture's 5 shows as boxes 8 and 10 ticked and box 9 clear, so clearing these two leaves
    // nothing chosen.
    u.checkBox_8->setChecked(false);
    u.checkBox_10->setChecked(false); // no scan kind left: 0
    u.checkBox_12->setChecked(false); // COM1 alone: 0
    u.comboBox_18->setCurrentIndex(1);
    u.lineEdit_4->setText("10.1.1.2"); // shorter than the stored address
    u.lineEdit_3->setText("");         // no value: the port stays
    // The LAN mode chosen above is the IP one, yet the MAC address is still taken and stored in
    // capitals.
    u.lineEdit_5->setText("aa-bb-cc-dd-ee-ff");
    // Moving this slider replaces the stored 9 with 2. The LMD slider is left alone, so its
    // out-of-range 300 is expected to survive Apply.
    u.horizontalSlider->setValue(2);
    EXPECT_EQ(u.lineEdit_19->text(), "2");
    // The stored number is the index plus one, so index 2 gives 3.
    u.comboBox->setCurrentIndex(2);
    u.comboBox_17->setCurrentIndex(0);
    // This box runs the other way from its index: entry 1 is stored as 0, and entry 0 as 1.
    u.comboBox_2->setCurrentIndex(1);
    u.radioButton_3->setChecked(true);
    // Nothing reached memory or the file yet.
    EXPECT_TRUE(svcconfig::SettingsSnapshot::Take() == opening);
    EXPECT_EQ(readAll(QString::fromLocal8Bit(userFile())), before);

    click(u.pushButton_5); // Apply
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    // The keys are compared as pointers, not as text. That is enough for walking through the map,
    // but a lookup by key text would not be reliable.
    const std::map<const char*, const char*> after = {
        {"SCANSET/scantype", "0"}, {"SCANSET/com12", "0"}, {"LAN/enableLan", "1"}, {"LAN/IP", "10.1.1.2"},
        {"LAN/port", "8234"}, {"LAN/mac", "AA-BB-CC-DD-EE-FF"}, {"COMMON/PHD", "2"}, {"COMMON/totalconnect", "3"},
        {"COMMON/debuglevel", "0"}, {"COMMON/howtostartapp", "0"}, {"IRPARAM/LMD", "300"},
    };
    for (const auto& [key, value] : after) EXPECT_EQ(stored(key), QString::fromLatin1(value)) << key;
    EXPECT_STREQ(g_stLanParam.IP, "10.1.1.2");
    EXPECT_EQ(g_nEnableTouch, 0);
    // The pages show what is now stored: both COM boxes unticked.
    EXPECT_FALSE(u.checkBox_11->isChecked());
    // The touch switch is a global that outlives this test, so it is put back to the value the
    // set-up uses.
    g_nEnableTouch = 1;
}

TEST_F(SetConfigTest, RefusedFieldsStoreNothingAndTellTheUser) {
    // Each case spoils one field. With the stored LAN mode 2 the port and IP fields are disabled,
    // yet wrong text in them still has to be refused.
    struct Case {
        const char* what;
        std::function<void(Ui::SetConfig&)> edit;
    } cases[] = {
        {"port 70000", [](Ui::SetConfig& u) { u.lineEdit_3->setText("70000"); }},
        {"port 0", [](Ui::SetConfig& u) { u.lineEdit_3->setText("0"); }},
        {"IP 256.1.1.1", [](Ui::SetConfig& u) { u.lineEdit_4->setText("256.1.1.1"); }},
        {"IP with a trailing blank", [](Ui::SetConfig& u) { u.lineEdit_4->setText("1.2.3.4 "); }},
        {"MAC of five pairs", [](Ui::SetConfig& u) { u.lineEdit_5->setText("00-11-22-33-44"); }},
        {"MAC with a non-hex pair", [](Ui::SetConfig& u) { u.lineEdit_5->setText("00-11-22-33-44-GG"); }},
        {"typed -99 as pen width", [](Ui::SetConfig& u) { u.lineEdit_8->setText("-99"); }},
        {"pen height 0", [](Ui::SetConfig& u) { u.lineEdit_7->setText("0"); }},
        {"special COM 256", [](Ui::SetConfig& u) { u.lineEdit_16->setText("256"); }},
    };
    const QByteArray before = readAll(QString::fromLocal8Bit(userFile()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count of 1 below means exactly one message for this
        // refusal.
        warnings.clear();
        const svcconfig::SettingsSnapshot opening = svcconfig::SettingsSnapshot::Take();
        // A new window for each case takes its fields from memory again, so the bad text of the
        // previous case is gone.
        SetConfigDetail w(services);
        w.show();
        w.ui().checkBox_4->setChecked(false); // a valid edit beside the refused one
        c.edit(w.ui());
        click(w.ui().pushButton_2);
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        EXPECT_EQ(warnings.size(), 1);
        // The valid checkbox edit must be held back too. If OK took fields one by one as it
        // checked them, hotkeytestpage would already have changed here.
        EXPECT_TRUE(svcconfig::SettingsSnapshot::Take() == opening);
        EXPECT_EQ(readAll(QString::fromLocal8Bit(userFile())), before);
        w.close();
    }
    // An emptied field is no value: the setting stays and nothing is refused.
    warnings.clear();
    SetConfigDetail w(services);
    w.ui().lineEdit_8->setText("");
    click(w.ui().pushButton_2);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(stored("COMMON/mtpenwidth"), "33");
}

TEST_F(SetConfigTest, AddressPatternsAcceptAndRefuseAsTyped) {
    // The list holds the lowest and highest address, a part above 255, too few and too many parts,
    // and a leading zero, which is accepted.
    struct {
        const char* text;
        bool ip;
    } ips[] = {{"192.168.0.1", true}, {"0.0.0.0", true},    {"255.255.255.255", true}, {"256.1.1.1", false},
               {"1.2.3.4 ", false},   {"1.2.3", false},     {"1.2.3.4.5", false},      {"", false},
               {"01.2.3.4", true},    {"a.b.c.d", false}};
    QObject owner;
    QRegularExpressionValidator* ipv = svcconfig::NewIpValidator(&owner);
    for (const auto& c : ips) {
        EXPECT_EQ(svcconfig::IsIpText(c.text), c.ip) << c.text;
        // validate() takes its text and cursor position by non-const reference, so it needs a copy
        // and a variable.
        QString t = c.text;
        int pos = 0;
        // The validator is checked here for good addresses only. For a refused one such as "1.2.3"
        // it may answer Intermediate, since more typing could complete it.
        if (c.ip) EXPECT_EQ(ipv->validate(t, pos), QValidator::Acceptable) << c.text;
    }
    QString bad = "256.1.1.1";
    int pos = 0;
    // Either Intermediate or Invalid will do; what matters is that 256 is not Acceptable.
    EXPECT_NE(ipv->validate(bad, pos), QValidator::Acceptable);
    struct {
        const char* text;
        bool ok;
    } macs[] = {{"00-1A-2B-3C-4D-5E", true}, {"aa-bb-cc-dd-ee-ff", true}, {"00:1A:2B:3C:4D:5E", false},
                {"00-1A-2B-3C-4D", false},   {"00-1A-2B-3C-4D-5E-6F", false}, {"0-1A-2B-3C-4D-5E", false},
                {"00-1A-2B-3C-4D-5G", false}, {"", false}};
    for (const auto& c : macs) EXPECT_EQ(svcconfig::ParseMac(c.text).has_value(), c.ok) << c.text;
    const auto mac = svcconfig::ParseMac("aa-bb-0c-dd-ee-01");
    // This has to stop the test, because the next line reads through the optional.
    ASSERT_TRUE(mac);
    // The bytes 0x0C and 0x01 show that each pair keeps its leading zero, and the letters come out
    // as capitals.
    EXPECT_EQ(svcconfig::MacText(mac->data()), "AA-BB-0C-DD-EE-01");
}

TEST_F(SetConfigTest, TwoTabsAndTheMtGroupFollowsTheSocketAndTheEdition) {
    {
        SetConfigDetail w(services);
        EXPECT_EQ(w.ui().tabWidget->count(), 2);
        EXPECT_EQ(w.ui().tabWidget->currentIndex(), 0);
        EXPECT_EQ(w.size(), QSize(628, 642));
        EXPECT_EQ(w.ui().tabWidget->tabText(0), ShellText(615));
    }
    // With the socket link the MT group is hidden and its settings kept,
    // even when the user switches the link off before OK.
    ServerConfig.usesocket = 1;
    {
        SetConfigDetail w(services);
        w.show();
        Ui::SetConfig& u = w.ui();
        EXPECT_FALSE(u.groupBox_8->isVisible());
        // The widgets of the hidden group can still be changed from code. The edits here differ
        // from the stored 1 and 33, so the checks after OK show that they were ignored.
        u.checkBox_7->setChecked(false);
        u.lineEdit_8->setText("99");
        // The link is on when the window opens and off when OK is clicked. The MT values are kept
        // all the same, while the link setting itself is stored as 0.
        u.comboBox_19->setCurrentIndex(0);
        click(u.pushButton_2);
        EXPECT_EQ(stored("COMMON/usesocket"), "0");
        EXPECT_EQ(stored("COMMON/enableMT"), "1");
        EXPECT_EQ(stored("COMMON/mtpenpressure"), "12000");
        EXPECT_EQ(stored("COMMON/mtpenwidth"), "33");
        EXPECT_EQ(stored("COMMON/mtpenheight"), "44");
    }
    // The portable edition has no MT: choosing it unticks and disables the box.
    ASSERT_EQ(ServerConfig.usesocket, 0);
    {
        SetConfigDetail w(services);
        w.show();
        Ui::SetConfig& u = w.ui();
        ASSERT_TRUE(u.checkBox_7->isChecked());
        // The change acts at once, before OK: the tick goes, and the box and the pressure field
        // are disabled. OK then stores the cleared tick as 0, unlike the socket case, where the MT
        // settings were kept.
        u.portableComboBox->setCurrentIndex(1);
        EXPECT_FALSE(u.checkBox_7->isChecked());
        EXPECT_FALSE(u.checkBox_7->isEnabled());
        EXPECT_FALSE(u.lineEdit_6->isEnabled());
        click(u.pushButton_2);
        EXPECT_EQ(stored("COMMON/enableMT"), "0");
        EXPECT_EQ(stored("COMMON/portable"), "1");
    }
    // The edition global outlives the test, so it is reset for the tests that follow.
    g_nPortable = 0;
}

TEST_F(SetConfigTest, DefaultThenCancelLeavesMemoryAndFileAndDefaultThenOkStoresTheDefaults) {
    const QByteArray before = readAll(QString::fromLocal8Bit(userFile()));
    const svcconfig::SettingsSnapshot opening = svcconfig::SettingsSnapshot::Take();
    {
        SetConfigDetail w(services);
        w.show();
        click(w.ui().pushButton_4);
        // The slider opened at 5, its upper end, for the stored 9, so 4 can come only from
        // Default.
        EXPECT_EQ(w.ui().horizontalSlider->value(), 4) << "the pages show the shipped defaults";
        EXPECT_EQ(w.ui().horizontalSlider_2->value(), 0);
        EXPECT_TRUE(svcconfig::SettingsSnapshot::Take() == opening) << "the running service keeps its settings";
        // pushButton_3 is Cancel. It must drop the defaults shown on the pages and close the
        // window.
        click(w.ui().pushButton_3);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(svcconfig::SettingsSnapshot::Take() == opening);
    EXPECT_EQ(readAll(QString::fromLocal8Bit(userFile())), before);
    {
        SetConfigDetail w(services);
        w.show();
        click(w.ui().pushButton_4);
        // Escape has to discard the defaults just as Cancel does.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(svcconfig::SettingsSnapshot::Take() == opening);
    {
        // This time the defaults are confirmed with OK, and the window need not be visible for
        // that.
        SetConfigDetail w(services);
        click(w.ui().pushButton_4);
        click(w.ui().pushButton_2);
    }
    EXPECT_EQ(stored("COMMON/PHD"), "4");
    // An untouched slider would have kept the stored 300. After Default the shown 0 counts as a
    // change and replaces it.
    EXPECT_EQ(stored("IRPARAM/LMD"), "0");
    EXPECT_EQ(stored("IRPARAM/slowsmooth"), "1") << "Default keeps the slow-writing switch";
    EXPECT_EQ(stored("SCANSET/scantype"), "7");
}

TEST_F(SetConfigTest, ApplyShowsTheHotkeyGroupOnlyForMaker10) {
    SetConfigDetail w(services);
    // The window must be visible, since isVisible() on a group is false while its window is
    // hidden.
    w.show();
    EXPECT_FALSE(w.ui().groupBox_17->isVisible());
    // Memory is changed behind the open window. The group follows when Apply refreshes the pages,
    // and Apply leaves the window open.
    ServerConfig.manufacture = 10;
    click(w.ui().pushButton_5);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ui().groupBox_17->isVisible());
    // Any earlier state must be undone as well: with another maker number, the next Apply hides
    // the group again.
    ServerConfig.manufacture = 4;
    click(w.ui().pushButton_5);
    EXPECT_FALSE(w.ui().groupBox_17->isVisible());
}

TEST_F(SetConfigTest, ChosenPathsAreStagedAndTooLongOnesRefused) {
    SetConfigDetail w(services);
    w.show();
    // The limit counts bytes: the slash and 399 letters make 400. The refusal gives one warning
    // and leaves the old path in the field.
    chosen = "/" + QString(399, 'p'); // 400 bytes
    click(w.ui().browseAppPathBtn);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(w.ui().lineEdit_17->text(), "/opt/board/app");
    chosen = "/" + QString(298, 'p'); // 299 bytes: fits
    click(w.ui().browseAppPathBtn);
    EXPECT_EQ(w.ui().lineEdit_17->text(), chosen);
    EXPECT_STREQ(ServerConfig.appPath, "/opt/board/app") << "taken only on OK";
    // Each path has its own limit. These 256 bytes are refused here, although the application path
    // above took 299.
    chosen = "/" + QString(255, 'd'); // 256 bytes: too long for the hotkey path
    click(w.ui().pushButton);
    // The warnings add up over the test, so this is the second refusal. The cancelled choice that
    // follows must add nothing and keep the old path.
    EXPECT_EQ(warnings.size(), 2);
    chosen.clear(); // cancelled
    click(w.ui().pushButton);
    EXPECT_EQ(w.ui().lineEdit_9->text(), "/opt/board/dutch");
    click(w.ui().pushButton_2);
    EXPECT_EQ(stored("PATH/appPath"), "/" + QString(298, 'p'));
}

TEST_F(SetConfigTest, AMissingOrReadOnlyFileChangesMemoryAndTellsTheUser) {
    const QString file = QString::fromLocal8Bit(userFile());
    const QByteArray before = readAll(file);
    // File permissions do not stop the superuser, so the failed write has to be brought about in
    // another way there.
    if (geteuid() == 0) {
        // The superuser writes read-only files; a folder in the file's place
        // cannot be written by anyone.
        ASSERT_TRUE(QFile::rename(file, file + ".kept"));
        ASSERT_TRUE(QDir().mkpath(file));
    } else {
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    }
    {
        // The window is destroyed at the end of the block, before the file is put back and
        // compared.
        SetConfigDetail w(services);
        w.ui().checkBox_4->setChecked(false);
        click(w.ui().pushButton_2);
    }
    // The new value is in force in memory even though saving failed. The user gets one warning
    // that names the file, and the log records the failure.
    EXPECT_EQ(ServerConfig.hotkeytestpage, 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(file));
    EXPECT_TRUE(guiLog().contains("cannot be written"));
    if (geteuid() == 0) {
        // The folder has to go first, because QFile::rename() does not replace something that
        // already bears the new name.
        ASSERT_TRUE(QDir(file).removeRecursively());
        ASSERT_TRUE(QFile::rename(file + ".kept", file));
    }
    EXPECT_EQ(readAll(file), before);

    // Write permission is given back before the second half, which repeats the OK with no file at
    // all.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::remove(file));
    {
        SetConfigDetail w(services);
        // A different setting from the first half is edited, because hotkeytestpage is already 0
        // in memory and could not show a change.
        w.ui().checkBox_5->setChecked(false);
        click(w.ui().pushButton_2);
    }
    EXPECT_EQ(ServerConfig.lineartest, 0);
    // One warning from each half. OK must report the missing file, not quietly create a new one
    // holding just these settings.
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(SetConfigTest, ScreenshotOfBothPages) {
    SetConfigDetail w(services);
    w.show();
    EXPECT_TRUE(w.grab().save(kptest::testOutputFile(QStringLiteral("setconfig_common.png"))));
    // grab() paints what is currently shown, so the second page has to be brought to the front
    // before its picture is taken.
    w.ui().tabWidget->setCurrentIndex(1);
    EXPECT_TRUE(w.grab().save(kptest::testOutputFile(QStringLiteral("setconfig_special.png"))));
    // Every text the window shows comes from the language file.
    for (QWidget* child : w.findChildren<QWidget*>())
        if (auto* b = qobject_cast<QAbstractButton*>(child))
            EXPECT_FALSE(b->text().startsWith('(')) << b->objectName().toStdString() << " " << b->text().toStdString();
}

} // namespace
