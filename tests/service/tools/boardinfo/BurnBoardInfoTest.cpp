// The board-information page over a scripted HID board: detection and the
// subtype list of each family, the serial number check through the page's
// edit, the information write with the bytes each flash block received, the
// status and buttons of every write result, the hotkey write, the read-back
// listing, the listing routines per family, and the subtype file read with
// its bounds. A picture of the page after a write is written for a person to
// look at.
#include "HIDTestSupport.h"

#include "service/calibration/CalibrationPages.h"
#include "service/calibration/HotkeyCalibrate.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/boardinfo/BurnBoardInfo.h"
#include "support/KpTestApp.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace hidtest;

namespace {

template <class Pred>
bool waitFor(Pred done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// One subtype per family the page is tried with, two of one name for the
// composite family, and a hotkey layout.
const char* const kSubtypes = R"([type0_1]
subtype=IR-T
serialnum=IRPREFIX-OLD-TAIL-123456
bomno=BOM-IR
expresskey=1
lefthotkeynum=2
hotkeywidth=900
hotkeyheight=1800
hotkeyinterval=300
hotlx0=100
hotly0=2000
hotlx1=1000
hotly1=3800
scrx1=32767
scry1=32767
parmnum=15
params=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
[type3_1]
subtype=OT-T
serialnum=OTPREFIX
bomno=BOM-OT
parmnum=20
params=4 8 1 2 3 60 40
[type3_2]
subtype=OT-H
serialnum=OTPREFIX
expresskey=1
lefthotkeynum=2
hotkeywidth=900
hotkeyheight=1800
hotkeyinterval=300
[type7_1]
subtype=EI-T
serialnum=EIPREFIX
bomno=BOM-EI-1
lefthotkeynum=8
parmnum=11
params=10 0 10 3 5 0 20 10 5 40 2
parmnum2=3
params2=7 8 9
pentraynum=4
[type7_2]
subtype=EI-T
serialnum=EIPREFIX
bomno=BOM-EI-2
lefthotkeynum=8
parmnum=11
params=10 0 10 3 5 0 20 10 5 40 2
parmnum2=3
params2=7 8 9
pentraynum=4
[type13_1]
subtype=MU-T
serialnum=MUPREFIX-LONGER-STORED-SN
bomno=BOM-MU
parmnum=11
params=16 0 16 3 5 0 20 10 5 40 2
pentraynum=2
[layout_1]
id=1
left1=100 2000 1000 3800 1 0 0
left2=100 4100 1000 5900 2 0 0
)";

} // namespace

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QString red(const char* name) { return QStringLiteral("<h2><font color='red'>%1</font></h2>").arg(name); }

class BurnPage : public HidFixture {
protected:
    void SetUp() override {
        HidFixture::SetUp();
        ASSERT_NE(kptest::ensureWidgetApp(), nullptr);
        ASSERT_TRUE(QFile::copy(KP_SHIPPED_LANG, appDir + "/Config/lang.dat"));
        writeSubtypes(kSubtypes);
        ServerConfig.readflash = 0;
        g_nPageOpen = 0;
        g_nFlashInfoMode = 0;
        g_gui_nIsScanning = 1;
        g_stBoardInfo = BOARDINFO{};
        g_stKeyInfo = KEYINFO{};
        g_nBoardType = -1;
        stops = restarts = 0;
    }
    void TearDown() override {
        page.reset();
        ServerConfig.readflash = 0;
        g_nPageOpen = 0;
        g_nFlashInfoMode = 0;
        g_gui_nIsScanning = 0;
        HidFixture::TearDown();
    }
    void writeSubtypes(const QByteArray& text) {
        QFile f(appDir + "/Config/boardsubtypes.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    BurnBoardInfo& openPage(int readflash = 0) {
        page.reset();
        g_nPageOpen = 0;
        ServerConfig.readflash = readflash;
        page = std::make_unique<BurnBoardInfo>(BurnBoardServices{[this] { ++stops; }, [this] { ++restarts; }});
        EXPECT_TRUE(page->Open());
        return *page;
    }
    static std::string pathOf(int type) { return type == 0 ? kPath32 : kPath64; }
    // The one board on the HID path (a board of the case before is unplugged).
    FakeBoard& board(int type) {
        for (const std::string& p : {kPath32, kPath64})
            if (boards.count(p)) backend.removeDevice(p);
        FakeBoard& b = addBoard(pathOf(type), type == 0 ? 32 : 64);
        b.handshakeValue = type;
        b.kind = type + 1;
        return b;
    }
    void click(int button) {
        ASSERT_TRUE(page->button(button)->isEnabled()) << "button " << button;
        QTest::mouseClick(page->button(button), Qt::LeftButton);
    }
    // Detection and the first subtype.
    void detectAndChoose(int subtype = 1) {
        click(BurnBoardInfo::Detail);
        ASSERT_GT(page->subtypeBox()->count(), subtype);
        page->subtypeBox()->setCurrentIndex(subtype);
    }
    QList<int> enabledButtons() const {
        QList<int> out;
        for (int b = 0; b < 7; ++b)
            if (page->button(b)->isEnabled() && b != BurnBoardInfo::Read) out << b;
        return out;
    }
    void typeSerial(const QString& s) {
        page->serialEdit()->clear();
        QTest::keyClicks(page->serialEdit(), s);
    }
    // The 59 data bytes a block of the record should carry.
    static Bytes block(void (*encode)(const BOARDINFO&, uint8_t*), const BOARDINFO& b) {
        uint8_t p[60] = {};
        encode(b, p);
        return Bytes(p, p + 59);
    }

    std::unique_ptr<BurnBoardInfo> page;
    int stops = 0, restarts = 0;
};

} // namespace

TEST_F(BurnPage, EachFamilyIsDetectedWrittenAndReadBack) {
    const struct {
        int type;
        const char* name; // board-type edit
        const char* subtype;
        const char* serial;
        int next;          // button a valid serial enables
        QList<int> after;  // buttons usable after the write
        const char* listed; // a line of the read-back listing
        int pens;           // the subtype's pen tray, in the board's flash after the write
    } cases[] = {
        {0, "IR board", "IR-T", "IRPREFIX123456", BurnBoardInfo::BurnHotkeys, {0, 3}, "boardtype == 0", 0},
        {3, "Optical board", "OT-T", "OTPREFIX654321", BurnBoardInfo::Write, {0, 3}, "H0 == 40", 0},
        {7, "Composite board", "EI-T", "EIPREFIX000007", BurnBoardInfo::Write, {3, 6}, "P2 == 9", 4},
        {13, "IR multi-touch board", "MU-T", "MUPREFIX131313", BurnBoardInfo::BurnHotkeys, {0, 3}, "bomno == BOM-MU", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        stops = restarts = 0;
        g_gui_nIsScanning = 1;
        HID_ResetDeviceTable();
        FakeBoard& b = board(c.type);
        openPage();
        EXPECT_EQ(stops, 1) << "the board service stops while the page is open";
        EXPECT_EQ(g_nFlashInfoMode, 1);
        detectAndChoose();
        EXPECT_EQ(g_nBoardType, c.type);
        EXPECT_EQ(page->boardTypeEdit()->text(), c.name);
        EXPECT_EQ(page->subtypeBox()->itemText(0), "");
        EXPECT_EQ(page->subtypeBox()->itemText(1), c.subtype);
        EXPECT_TRUE(page->infoEdit()->toPlainText().startsWith("default param"));
        EXPECT_FALSE(page->serialEdit()->isReadOnly());
        typeSerial(c.serial);
        EXPECT_TRUE(page->button(c.next)->isEnabled()) << page->statusText().toStdString();
        click(c.next);
        ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive() && !page->hotkeyTimer().isActive(); }));
        EXPECT_EQ(enabledButtons(), c.after) << page->statusText().toStdString();
        // The serial number block as the board received it: the 14 characters
        // and zeros after them, whatever longer number the defaults held.
        ASSERT_TRUE(b.flash.count(FLASH_SN)) << page->statusText().toStdString();
        const Bytes sn = b.flash[FLASH_SN];
        EXPECT_EQ(Bytes(sn.begin(), sn.begin() + 14), Bytes(c.serial, c.serial + 14));
        EXPECT_EQ(Bytes(sn.begin() + 14, sn.begin() + 30), Bytes(16, 0));
        if (c.type != 0) { // the IR board's serial-number write carries the serial block alone
            EXPECT_EQ(sn, block(HID_EncodeSn, g_stBoardInfo));
            EXPECT_EQ(b.flash[FLASH_SUBTYPE], block(HID_EncodeSubType, g_stBoardInfo));
            EXPECT_EQ(b.flash[FLASH_DEFAULT], block(HID_EncodeDefault, g_stBoardInfo));
            EXPECT_EQ(b.flash[FLASH_DISPLAY], block(HID_EncodeDisplay, g_stBoardInfo));
        }
        // The pen tray goes into its block with the rest of the information
        // (the IR board's write carries its serial block alone).
        EXPECT_EQ(g_stBoardInfo.nPenTrayNum, c.pens);
        if (c.type != 0) {
            ASSERT_TRUE(b.flash.count(FLASH_PENTRAY));
            EXPECT_EQ(b.flash[FLASH_PENTRAY], block(HID_EncodePenTray, g_stBoardInfo));
        }
        if (c.type == 7) {
            // Composite boards are connected and calibrated before their hotkeys.
            EXPECT_TRUE(page->button(BurnBoardInfo::MultiCalibrate)->isEnabled());
            EXPECT_EQ(page->statusText(), ShellText(461));
        } else {
            EXPECT_EQ(page->statusText(), ShellText(466));
        }
        EXPECT_TRUE(page->infoEdit()->toPlainText().contains(QStringLiteral("serialnum == %1").arg(c.serial)) ||
                    c.next == BurnBoardInfo::BurnHotkeys);

        // Read back on a page with flash reading on; opening it lets the
        // composite board's connection go, as the service's stop would.
        page->close();
        host.stopAll();
        EXPECT_EQ(restarts, 1);
        EXPECT_EQ(g_nFlashInfoMode, 0);
        stops = restarts = 0;
        g_gui_nIsScanning = 0;
        openPage(1);
        EXPECT_EQ(g_nFlashInfoMode, 2);
        click(BurnBoardInfo::Read);
        const QString listed = page->readEdit()->toPlainText();
        EXPECT_TRUE(listed.startsWith("Read From Flash")) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("serialnum == %1").arg(c.serial))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(c.listed)) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("pentraynum == %1").arg(c.pens))) << listed.toStdString();
        EXPECT_EQ(page->readRecord().nBoardType, c.type);
        EXPECT_EQ(page->readRecord().nPenTrayNum, c.pens);
        page->close();
    }
}

TEST_F(BurnPage, TheSerialNumberCheckThroughTheEdit) {
    const QString bad = ShellText(463) + "14";
    const struct {
        int type;
        QString text;
        QString status; // empty: accepted
    } cases[] = {
        {3, "OTPREFIX12345", bad},
        {3, "", bad},
        {3, "OTPREFIX1234567890123456789012345678901", ""}, // pasted 40: the edit keeps 14
        {3, " OTPREFIX12345", ShellText(480)},
        {3, "OTPREFIX12345 ", ShellText(480)},
        {3, "OTPREFIX 12345", ""}, // a blank inside passes
        {3, "OTPREFIY123456", ShellText(464)},
        {3, "otprefix123456", ShellText(464)}, // letter case counts
        {3, QString(14, QChar(0xE9)), ShellText(464)},
        {0, "IRPREFIX123456", ""},
        {13, "MUPREFIX123456", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        HID_ResetDeviceTable();
        board(c.type);
        openPage();
        detectAndChoose();
        page->serialEdit()->setText("x");
        page->serialEdit()->setText(c.text);
        EXPECT_LE(page->serialEdit()->text().size(), 14);
        const bool box = c.type == 0 || c.type == 13;
        if (c.status.isEmpty()) {
            EXPECT_EQ(page->statusText(), "");
            EXPECT_EQ(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled(), box);
            EXPECT_EQ(page->button(BurnBoardInfo::Write)->isEnabled(), !box);
            EXPECT_EQ(QByteArray(g_stBoardInfo.acSN), page->serialEdit()->text().toLatin1());
        } else {
            EXPECT_EQ(page->statusText(), c.status);
            EXPECT_FALSE(page->button(BurnBoardInfo::Write)->isEnabled());
            EXPECT_FALSE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
        }
    }

    // The check box of the IR board moves the stored serial aside; checked
    // again, a number with the same first 8 characters goes in.
    HID_ResetDeviceTable();
    board(0);
    openPage();
    detectAndChoose();
    QCheckBox* box = page->needSerialBox();
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(box->isChecked());
    box->setChecked(false);
    EXPECT_TRUE(page->serialSaved());
    EXPECT_EQ(g_stBoardInfo.acSN[0], 0);
    EXPECT_TRUE(page->serialEdit()->isReadOnly());
    EXPECT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    box->setChecked(true);
    EXPECT_FALSE(page->serialEdit()->isReadOnly());
    EXPECT_FALSE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    typeSerial("IRPREFIX777777");
    EXPECT_FALSE(page->serialSaved());
    EXPECT_STREQ(g_stBoardInfo.acSN, "IRPREFIX777777");
    EXPECT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
}

TEST_F(BurnPage, EveryWriteResultHasItsStatusAndLeavesTheButtons) {
    const struct {
        const char* what;
        std::set<int> silent;
        int boardType; // of the record (13 adds the increment section)
        QString status;
    } cases[] = {
        {"work mode", {0x101}, 7, red("ERR_HID_OPEN")},
        {"begin", {0x51}, 7, red("ERR_HID_BEGIN")},
        {"marker", {0x20}, 7, red("ERR_HID_INIT")},
        {"subtype", {0x21}, 7, red("ERR_HID_SUBTYPE")},
        {"serial", {0x22}, 7, red("ERR_HID_SN")},
        {"defaults", {0x23}, 7, red("ERR_HID_DEFAULT")},
        {"private", {FLASH_EMIR_PRIVATE}, 7, red("ERR_HID_PRIVATE")},
        {"display", {0x31}, 7, red("ERR_HID_DISPLAY")},
        {"pen tray", {0x32}, 7, red("ERR_HID_PENTRAY")},
        {"end", {0x50}, 7, red("ERR_HID_END")},
        {"increments", {0x44}, 13, red("ERR_HID_HOTKEY")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HID_ResetDeviceTable();
        FakeBoard& b = board(7);
        openPage();
        detectAndChoose();
        typeSerial("EIPREFIX000007");
        g_stBoardInfo.nBoardType = c.boardType;
        b.silent = c.silent;
        click(BurnBoardInfo::Write);
        EXPECT_EQ(page->statusText(), ShellText(474)) << "the status shows before the write";
        ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive(); }));
        EXPECT_EQ(page->statusText(), c.status);
        EXPECT_EQ(enabledButtons(), QList<int>({0, 1, 3}));
    }

    // A board that goes away during the write: a status, the page usable,
    // nothing sent again.
    HID_ResetDeviceTable();
    board(7);
    openPage();
    detectAndChoose();
    typeSerial("EIPREFIX000007");
    const size_t before = backend.written(kPath64).size();
    backend.vanishAfterWrites(kPath64, 4); // work mode, begin, marker, subtype
    click(BurnBoardInfo::Write);
    ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), red("ERR_HID_SUBTYPE"));
    kptest::letTimePass(200); // writes that must not follow have their chance
    EXPECT_EQ(backend.written(kPath64).size(), before + 4);
    EXPECT_EQ(enabledButtons(), QList<int>({0, 1, 3}));

    // A board without hotkeys ends after the write with only detail and quit.
    HID_ResetDeviceTable();
    board(3);
    openPage();
    detectAndChoose();
    typeSerial("OTPREFIX654321");
    click(BurnBoardInfo::Write);
    ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), ShellText(466));
    EXPECT_EQ(enabledButtons(), QList<int>({0, 3}));
    const QString shot = kptest::testOutputFile(QStringLiteral("burnboardinfo_after_write.png"));
    EXPECT_TRUE(page->grab().save(shot));
}

TEST_F(BurnPage, TheHotkeyWriteSendsTheLayoutFromTheStoredCorners) {
    FakeBoard& b = board(0);
    openPage();
    detectAndChoose();
    // The layout of the subtype's expresskey is taken over.
    EXPECT_EQ(g_stKeyInfo.nExpressKey, 1);
    EXPECT_EQ(g_stKeyInfo.nSeqNo[1], 2);
    EXPECT_EQ(page->hotkeyCountText(0), ShellText(452) + "2");
    typeSerial("IRPREFIX123456");
    // The IR board's serial write: the serial number alone. Its hotkeys come
    // from the stored corners with a write of the common blocks (not
    // serial-only) once the serial is cleared.
    page->needSerialBox()->setChecked(false);
    ASSERT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    click(BurnBoardInfo::BurnHotkeys);
    EXPECT_FALSE(page->button(BurnBoardInfo::Quit)->isEnabled()) << "quit waits for the write";
    ASSERT_TRUE(waitFor([&] { return !page->hotkeyTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), ShellText(466));
    EXPECT_EQ(g_stKeyInfo.nKeyNum, 2);
    EXPECT_EQ(g_stKeyInfo.reserved[0], 2);
    ASSERT_TRUE(b.flash.count(FLASH_HOTKEY));
    // The last key record written is the second left key, one pitch below
    // the first, from the corners of the record.
    const Bytes& key = b.flash[FLASH_HOTKEY];
    uint8_t expect[60] = {};
    const uint8_t codes[3] = {g_stKeyInfo.K0[1], g_stKeyInfo.K1[1], g_stKeyInfo.K3[1]};
    HID_EncodeHotkey(1, g_stKeyInfo.X0[1], g_stKeyInfo.Y0[1], g_stKeyInfo.X1[1], g_stKeyInfo.Y1[1], codes, 2, expect);
    EXPECT_EQ(key, Bytes(expect, expect + 59));
    EXPECT_GT(g_stKeyInfo.Y0[1], g_stKeyInfo.Y0[0]) << "the second key lies below the first";
    EXPECT_GT(g_stKeyInfo.X1[0], g_stKeyInfo.X0[0]);

    // A failed hotkey write offers the button again.
    b.silent = {FLASH_HOTKEY};
    page->SetButtonEnabled(BurnBoardInfo::BurnHotkeys, true);
    click(BurnBoardInfo::BurnHotkeys);
    ASSERT_TRUE(waitFor([&] { return !page->hotkeyTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), ShellText(465));
    EXPECT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
}

TEST_F(BurnPage, TheListingOfEachFamily) {
    openPage();
    auto listing = [&](int type, const BOARDINFO& r) {
        QTextEdit edit;
        page->SetCommonInfo(&r, &edit);
        switch (type) {
        case 0: page->SetIrUniqueInfo(&r, &edit); break;
        case 3: page->SetOtUniqueInfo(&r, &edit); break;
        case 7:
        case 11: page->SetEiUniqueInfo(&r, &edit); break;
        default: page->SetMultiIrUniqueInfo(&r, &edit); break;
        }
        return edit.toPlainText().split('\n');
    };
    BOARDINFO ot{};
    ot.nBoardType = 3;
    ot.nParmNum = 20;
    for (int i = 0; i < 28; ++i) ot.acPrivateParam[i] = uint8_t(i + 1);
    QStringList l = listing(3, ot);
    EXPECT_EQ(l.mid(l.indexOf("parmnum == 20") + 1),
              QStringList({"L0 == 1", "L1 == 2", "T0 == 3", "T1 == 4", "T2 == 5", "V0 == 6", "H0 == 7"}));
    EXPECT_TRUE(l.contains("SCRX0 == 0"));
    EXPECT_FALSE(l.contains("leftk0 == 0")) << "specialkey not 1";

    BOARDINFO ei = ot;
    ei.nBoardType = 7;
    ei.nParmNum = 11;
    ei.nParmNum2 = 3;
    ei.nSpecialKey = 1;
    ei.acBottomKey[2] = 42;
    l = listing(7, ei);
    EXPECT_FALSE(l.contains("SCRX0 == 0")) << "no screen area for type 7";
    EXPECT_FALSE(l.contains("hotLX0 == 0"));
    EXPECT_TRUE(l.contains("bottomk2 == 42"));
    EXPECT_EQ(l.mid(l.size() - 4), QStringList({"parmnum2 == 3", "P0 == 0", "P1 == 0", "P2 == 0"}));
    EXPECT_TRUE(l.contains("idMoveCharg == 11"));
    ei.nBoardType = 11;
    l = listing(11, ei);
    EXPECT_FALSE(l.contains("parmnum2 == 3"));
    EXPECT_EQ(l.last(), "idMoveCharg == 11");
    EXPECT_EQ(page->SetCommonInfo(nullptr, page->infoEdit()), -1);
    EXPECT_EQ(page->SetEiUniqueInfo(&ei, nullptr), -2);

    // Two defaults of one name: both listed, the later one copied.
    HID_ResetDeviceTable();
    board(7);
    detectAndChoose();
    const QString info = page->infoEdit()->toPlainText();
    EXPECT_EQ(info.count("default param"), 2);
    EXPECT_TRUE(info.contains("bomno == BOM-EI-1"));
    EXPECT_STREQ(g_stBoardInfo.acBomNo, "BOM-EI-2");
    // The empty entry loads nothing.
    page->subtypeBox()->setCurrentIndex(0);
    EXPECT_EQ(page->hotkeyCountText(0), ShellText(452) + "0");
    EXPECT_FALSE(page->infoEdit()->toPlainText().contains("default param"));
}

TEST_F(BurnPage, TheSubtypeFileIsReadWithinItsBounds) {
    QByteArray big;
    for (int n = 1; n <= 1000; ++n) big += "[type8_" + QByteArray::number(n) + "]\nsubtype=M" + QByteArray::number(n) + "\n";
    // 10 two-byte characters: 20 bytes for a field of 19.
    big += "[type3_1]\nsubtype=\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\n"
           "expresskey=abc\nparams=1 x 300\n";
    big += "[layout_1]\nid=4\n";
    for (int i = 1; i <= 60; ++i) big += "left" + QByteArray::number(i) + "=1 2 3 4 5 6 7\n";
    writeSubtypes(big);
    EXPECT_EQ(ReadBoardSubtypes(BoardSubtypesPath()), 101);
    EXPECT_EQ(g_stSubtypeTables.count[BoardFamilyOf(8)], 100);
    EXPECT_FALSE(g_stSubtypeTables.problem.isEmpty());
    const BOARDINFO& ot = g_stSubtypeTables.records[BoardFamilyOf(3)][0];
    EXPECT_EQ(QByteArray(ot.acSubType), QByteArray("\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"));
    EXPECT_EQ(ot.nExpressKey, 0);
    EXPECT_EQ(ot.nBoardType, 3);
    EXPECT_EQ(Bytes(ot.acPrivateParam, ot.acPrivateParam + 3), Bytes({1, 0, 0}));
    EXPECT_EQ(g_stSubtypeTables.layouts[0].nKeyNum, kEdgeKeys);
    EXPECT_EQ(g_stSubtypeTables.layoutCount, 1);

    // A board type without a family: the empty entry alone.
    openPage();
    page->SetSubTypeInfo(5);
    EXPECT_EQ(page->subtypeBox()->count(), 1);

    // Without the file: the status says why and every serial is refused.
    QFile::remove(BoardSubtypesPath());
    HID_ResetDeviceTable();
    board(3);
    openPage();
    EXPECT_TRUE(page->statusText().contains("boardsubtypes.dat is missing")) << page->statusText().toStdString();
    click(BurnBoardInfo::Detail);
    EXPECT_EQ(page->subtypeBox()->count(), 1);
    page->serialEdit()->setReadOnly(false);
    typeSerial("OTPREFIX654321");
    EXPECT_EQ(page->statusText(), ShellText(464));

    // The shipped file has one subtype of every family.
    QFile::copy(KP_SHIPPED_SUBTYPES, BoardSubtypesPath());
    EXPECT_EQ(ReadBoardSubtypes(BoardSubtypesPath()), kBoardFamilies);
    for (int f = 0; f < kBoardFamilies; ++f) EXPECT_EQ(g_stSubtypeTables.count[f], 1) << f;
}

TEST_F(BurnPage, DetectionWithoutABoardLeavesThePageEmptyAndEscapeCloses) {
    openPage();
    click(BurnBoardInfo::Detail);
    EXPECT_EQ(page->subtypeBox()->count(), 0);
    EXPECT_EQ(page->boardTypeEdit()->text(), "");
    EXPECT_TRUE(page->button(BurnBoardInfo::Detail)->isEnabled());
    EXPECT_FALSE(page->Open()) << "open already";
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(g_nPageOpen, 0);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(g_gui_nIsScanning, 1);
}

TEST_F(BurnPage, TheCalibrationsTakeTheRecordAndEnableTheHotkeyWrite) {
    namespace cal = kp::calibration;
    // Hotkeys without stored corners: the write connects the board and
    // offers the hotkey calibration.
    FakeBoard& b = board(3);
    openPage();
    detectAndChoose(2);
    typeSerial("OTPREFIX222222");
    EXPECT_TRUE(page->calibratedHotkeys()) << "the corners are missing";
    click(BurnBoardInfo::Write);
    ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), ShellText(461));
    EXPECT_EQ(enabledButtons(), QList<int>({2, 3}));
    click(BurnBoardInfo::Calibrate);
    QPointer<HotkeyCalibrate> hotkeys = CalibrationPages::instance().hotkeyPage();
    ASSERT_TRUE(hotkeys);
    EXPECT_EQ(cal::g_stBoardInfo.nLeftHotkeyNum, 2);
    EXPECT_EQ(cal::g_stBoardInfo.keyHeight, 1800);
    EXPECT_EQ(cal::g_stKeyInfo.nSeqNo[1], 2) << "the layout reaches the calibration";
    // The page measured the keys: its key table comes back to the record.
    cal::g_stKeyInfo.X0[0] = 120, cal::g_stKeyInfo.Y0[0] = 2100, cal::g_stKeyInfo.X1[0] = 950, cal::g_stKeyInfo.Y1[0] = 3700;
    cal::g_stKeyInfo.X0[1] = 120, cal::g_stKeyInfo.Y0[1] = 4200, cal::g_stKeyInfo.X1[1] = 950, cal::g_stKeyInfo.Y1[1] = 5800;
    ASSERT_TRUE(hotkeys->finished);
    hotkeys->finished();
    hotkeys->close();
    EXPECT_EQ(g_stKeyInfo.nKeyNum, 2);
    EXPECT_EQ(g_stKeyInfo.Y0[1], 4200);
    EXPECT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    click(BurnBoardInfo::BurnHotkeys);
    ASSERT_TRUE(waitFor([&] { return !page->hotkeyTimer().isActive(); }));
    EXPECT_EQ(page->statusText(), ShellText(466));
    uint8_t expect[60] = {};
    const uint8_t codes[3] = {g_stKeyInfo.K0[1], g_stKeyInfo.K1[1], g_stKeyInfo.K3[1]};
    HID_EncodeHotkey(1, 120, 4200, 950, 5800, codes, 2, expect);
    EXPECT_EQ(b.flash[FLASH_HOTKEY], Bytes(expect, expect + 59)) << "the calibrated keys are written as measured";
    page->close();
    host.stopAll();

    // The composite board: its calibration enables the hotkey write.
    HID_ResetDeviceTable();
    board(7);
    openPage();
    detectAndChoose();
    typeSerial("EIPREFIX000007");
    click(BurnBoardInfo::Write);
    ASSERT_TRUE(waitFor([&] { return !page->writeTimer().isActive(); }));
    click(BurnBoardInfo::MultiCalibrate);
    EXPECT_EQ(g_nComplexCalibrate, 1);
    QPointer<ComplexBrdCalibrate> composite = CalibrationPages::instance().compositePage();
    ASSERT_TRUE(composite);
    ASSERT_TRUE(composite->finished);
    EXPECT_FALSE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    composite->finished();
    composite->close();
    EXPECT_TRUE(page->button(BurnBoardInfo::BurnHotkeys)->isEnabled());
    page->close();
    host.stopAll();
}
