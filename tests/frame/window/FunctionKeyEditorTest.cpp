// The function-key editor over a real solution file and a board-service
// client device talking to a stand-in service window: the layout of a
// seven-key solution, captions per mode, caption edits, define, delete,
// clear, the shipped actions and the saving into the user's file.
#include "tests/frame/devices/DeviceTestKit.h"

#include "frame/ShellwardState.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "frame/keys/KpUniFunctionKeyEditor.h"
#include "platform/xml/KpXml.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

using kp::frame::KpUniFKCmdDlg;
using kp::frame::KpUniFunctionKeyEditor;

namespace {

const char kSolutions[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<UnifiedDevice><Solutions>
  <Solution ID="3" CustomizeBtnIndex="0,1,2,3,5," CustomizeBtnNumber="5" BtnNumPerRowInEditorDlg="3">
    <Button ID="0" CanCustomize="1" AppModeDifferent="1"><WriteMode Type="Tools" Content="ID_SLIDE_NEW_WHITE" Tooltip="New white slide"/>
      <MouseMode Type="Keyboard" Content="Ctrl+C" Tooltip="Copy"/></Button>
    <Button ID="1" CanCustomize="1"><WriteMode Type="NULL" Content="NULL" Tooltip="NULL"/></Button>
    <Button ID="2" CanCustomize="1"><WriteMode Type="Keyboard" Content="Page Up" Tooltip="Back"/></Button>
    <Button ID="3" CanCustomize="1" AppModeDifferent="1"><WriteMode Type="Tools" Content="ID_SLIDE_NEXT" Tooltip="Next"/>
      <MouseMode Type="Tools" Content="ID_SLIDE_PRE" Tooltip="Previous"/></Button>
    <Button ID="4" Type="ServerOnly"><Function Type="Tools" Content="Calibrate" Tooltip="Calibration"/></Button>
    <Button ID="5"><WriteMode Type="Run" Content="/usr/bin/true" Tooltip="Run it"/></Button>
    <Button ID="6" CanCustomize="1"><WriteMode Type="Tools" Content="ID_SLIDE_NEW_WHITE" Tooltip="Locked"/></Button>
  </Solution>
</Solutions></UnifiedDevice>
)";

class FunctionKeyEditor : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        m_folder = m_root.path() + QStringLiteral("/Config/");
        QDir().mkpath(m_folder);
        write(m_folder + QStringLiteral("UnifiedDevice.xml"), kSolutions);
        m_user = m_folder + QStringLiteral("Anna.Config.xml");
        write(m_user, "<Configuration><UsersInfo Name=\"Anna\" PenWidth=\"7\"/></Configuration>");
        frame.configFolder = m_folder;
        frame.userConfig = m_user;
        service = std::make_unique<devtest::FakeService>();
        service->answers.insert(226, 3); // the board uses solution 3
        dev = std::make_unique<KpUnifiedDevice>(&frame, client);
        ASSERT_TRUE(dev->Open());
        dev->setOpened(true); // as the device list marks the device it opened
        dev->ReloadSolutions();
    }
    void TearDown() override {
        editor.reset();
        dev.reset();
        service.reset();
        DeviceTest::TearDown();
    }
    static void write(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    KpUniFunctionKeyEditor& open() {
        editor = std::make_unique<KpUniFunctionKeyEditor>(*dev);
        editor->userConfigFile = [this] { return m_user; };
        editor->showMessage = [this](const QString& t) { told << t; };
        return *editor;
    }
    QStringList captions() const {
        QStringList c;
        for (int i = 0; i < editor->buttonCount(); ++i) c << editor->captionBox(i)->text();
        return c;
    }
    QString action(int id, const char* mode) const {
        const KpUniButton* b = dev->solutions()->FindSolution(3)->FindButton(id);
        return qstrcmp(mode, "WriteMode") == 0 ? b->writeAction : b->mouseAction;
    }

    QString m_folder, m_user;
    std::unique_ptr<devtest::FakeService> service;
    std::unique_ptr<KpUnifiedDevice> dev;
    std::unique_ptr<KpUniFunctionKeyEditor> editor;
    QStringList told;
};

// Seven keys at three a row: rows of 3, 3 and 1 in the first three columns;
// the other slots hidden; keys outside CustomizeBtnIndex locked.
TEST_F(FunctionKeyEditor, SevenKeysThreeARowAreLaidOutInThreeRowsAndColumns) {
    KpUniFunctionKeyEditor& e = open();
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Function Editor"));
    ASSERT_EQ(e.buttonCount(), 7);
    auto at = [&](int slot) { return e.group(slot)->geometry().topLeft(); };
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(e.group(n)->isVisible());
        EXPECT_EQ(at(n).x(), at(n % 3).x()) << "column";
        EXPECT_EQ(at(n).y(), at((n / 3) * 3).y()) << "row";
    }
    EXPECT_LT(at(0).y(), at(3).y());
    EXPECT_LT(at(3).y(), at(6).y());
    EXPECT_LT(at(0).x(), at(1).x());
    for (int s = 7; s < KpUniFunctionKeyEditor::kSlots; ++s) EXPECT_FALSE(e.group(s)->isVisible()) << s;
    // The window is as wide as three columns and as high as three rows.
    EXPECT_LE(e.group(2)->geometry().right(), e.width());
    EXPECT_LT(e.width(), e.group(2)->geometry().right() + e.group(0)->width() / 2);
    EXPECT_LT(e.height(), e.group(6)->geometry().bottom() + e.group(0)->height() / 2);
    for (int n : {0, 1, 2, 3, 5}) EXPECT_TRUE(e.defineButton(n)->isEnabled()) << n;
    for (int n : {4, 6}) {
        EXPECT_FALSE(e.defineButton(n)->isEnabled()) << n;
        EXPECT_FALSE(e.captionBox(n)->isEnabled()) << n;
    }
    EXPECT_TRUE(e.iconFolder().endsWith(QStringLiteral("Image/FucntionKeyEditorIcons/Solution3/")));
}

// Captions by mode; a server key shows its Function caption in both.
TEST_F(FunctionKeyEditor, CaptionsFollowTheModeAndEditsChangeOnlyTheCaption) {
    KpUniFunctionKeyEditor& e = open();
    EXPECT_TRUE(e.writeMode());
    EXPECT_TRUE(e.menuAction(14661)->isChecked());
    EXPECT_EQ(captions(), (QStringList{u"New white slide"_qs, QString(), u"Back"_qs, u"Next"_qs, u"Calibration"_qs,
                                       u"Run it"_qs, u"Locked"_qs}));
    e.menuAction(14662)->trigger();
    EXPECT_FALSE(e.writeMode());
    EXPECT_TRUE(e.menuAction(14662)->isChecked());
    EXPECT_FALSE(e.menuAction(14661)->isChecked());
    EXPECT_EQ(captions().mid(0, 5), (QStringList{u"Copy"_qs, QString(), u"Back"_qs, u"Previous page"_qs, u"Calibration"_qs}));
    EXPECT_EQ(action(0, "WriteMode"), u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs) << "showing changes nothing";
    e.menuAction(14661)->trigger();

    // Typing a caption: the third field only; empty gives NULL.
    QLineEdit* box = e.captionBox(0);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("My slide"));
    EXPECT_EQ(action(0, "WriteMode"), u"Tools|ID_SLIDE_NEW_WHITE|My slide|"_qs);
    EXPECT_EQ(action(0, "MouseMode"), u"Keyboard|Ctrl+C|Copy|"_qs);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(action(0, "WriteMode"), u"Tools|ID_SLIDE_NEW_WHITE|NULL|"_qs);
    e.RefreshCaptions();
    EXPECT_TRUE(e.captionBox(0)->text().isEmpty());
    // A key without an action: its caption stays empty, typing changes nothing.
    QTest::keyClicks(e.captionBox(1), QStringLiteral("x"));
    EXPECT_EQ(action(1, "WriteMode"), kKpNoAction);
}

TEST_F(FunctionKeyEditor, DefineDeleteAndClear) {
    KpUniFunctionKeyEditor& e = open();
    e.runCommandDialog = [](KpUniFKCmdDlg& dialog) {
        EXPECT_EQ(dialog.currentKind(), 2) << "the key's own kind";
        dialog.OnKeyCaptured(1, 83);
        return true;
    };
    e.defineButton(2)->click();
    EXPECT_EQ(action(2, "WriteMode"), u"Keyboard|Ctrl+S|Ctrl+S|"_qs);
    EXPECT_EQ(e.captionBox(2)->text(), u"Ctrl+S"_qs);
    e.runCommandDialog = [](KpUniFKCmdDlg&) { return false; };
    e.defineButton(2)->click();
    EXPECT_EQ(action(2, "WriteMode"), u"Keyboard|Ctrl+S|Ctrl+S|"_qs) << "cancel changes nothing";

    // Delete needs a key chosen by its caption box; it clears the current mode only.
    e.menuAction(14660)->trigger();
    EXPECT_EQ(told, QStringList{u"Please select a function key needed to be removed firstly"_qs});
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    e.activateWindow();
    e.captionBox(3)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.selectedButton() == 4; }, 2000));
    e.menuAction(14660)->trigger();
    EXPECT_EQ(action(3, "WriteMode"), kKpNoAction);
    EXPECT_EQ(action(3, "MouseMode"), u"Tools|ID_SLIDE_PRE|Previous|"_qs);
    EXPECT_EQ(e.selectedButton(), -1);

    // Clear: every key that may be customised, both modes; the others keep theirs.
    e.menuAction(14655)->trigger();
    for (int id : {0, 1, 2, 3, 6}) {
        EXPECT_EQ(action(id, "WriteMode"), kKpNoAction) << id;
        EXPECT_EQ(action(id, "MouseMode"), kKpNoAction) << id;
    }
    EXPECT_EQ(action(5, "WriteMode"), u"Run|/usr/bin/true|Run it|"_qs);
}

// Closing saves (the close box as OK); the shipped actions after
// "Default Configuration" replace the user's; the user's other keys stay.
TEST_F(FunctionKeyEditor, ClosingSavesTheSolutionIntoTheUsersFile) {
    KpUniFunctionKeyEditor& e = open();
    e.menuAction(14655)->trigger(); // clear
    e.show();
    e.close();
    auto stored = [&](int id) {
        const kp::xml::Document doc = kp::xml::Document::fromFile(m_user);
        const kp::xml::Element s = doc.documentElement().selectSingleNode(u"Devices/UnifiedDevice/Solutions/Solution"_qs);
        for (const kp::xml::Element& b : s.childElements(u"Button"_qs))
            if (b.attributeOr(u"ID"_qs, u"0"_qs) == QString::number(id))
                return b.firstChildElement(u"WriteMode"_qs).attributeOr(u"Type"_qs, u"<none>"_qs);
        return u"<no button>"_qs;
    };
    EXPECT_EQ(stored(0), u"NULL"_qs);
    const kp::xml::Document doc = kp::xml::Document::fromFile(m_user);
    EXPECT_EQ(doc.documentElement().firstChildElement(u"UsersInfo"_qs).attributeOr(u"PenWidth"_qs, {}), u"7"_qs);
    EXPECT_EQ(doc.documentElement().selectSingleNode(u"Devices/UnifiedDevice/Solutions/Solution"_qs).attributeOr(u"ID"_qs, {}), u"3"_qs);

    KpUniFunctionKeyEditor& again = open();
    again.menuAction(14658)->trigger(); // the shipped actions
    EXPECT_EQ(again.captionBox(0)->text(), u"New white slide"_qs);
    again.show();
    again.reject();
    EXPECT_EQ(stored(0), u"Tools"_qs);

    // A user file that cannot be read is not written.
    write(m_user, "not XML");
    KpUniFunctionKeyEditor& broken = open();
    EXPECT_FALSE(broken.SaveUserSolution());
    QFile f(m_user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not XML"));
}

// Solutions the editor cannot show are refused with a reason.
TEST_F(FunctionKeyEditor, SolutionsItCannotShowAreRefused) {
    EXPECT_TRUE(KpUniFunctionKeyEditor::refusalFor(*dev).isEmpty());
    KpUniSolution* s = dev->solutions()->FindSolution(3);
    for (int perRow : {0, -2, 6}) {
        s->btnNumPerRowInEditorDlg = perRow;
        EXPECT_FALSE(KpUniFunctionKeyEditor::refusalFor(*dev).isEmpty()) << perRow;
    }
    s->btnNumPerRowInEditorDlg = 3;
    while (s->buttons.size() <= 30) s->buttons.push_back(std::make_unique<KpUniButton>());
    EXPECT_FALSE(KpUniFunctionKeyEditor::refusalFor(*dev).isEmpty());
    s->buttons.clear();
    EXPECT_FALSE(KpUniFunctionKeyEditor::refusalFor(*dev).isEmpty());
    service->answers.insert(226, 9);
    EXPECT_FALSE(KpUniFunctionKeyEditor::refusalFor(*dev).isEmpty()) << "an unknown solution";
    // The device asks the frame for the editor.
    service->answers.insert(226, 3);
    const int before = frame.keyEditorsOpened;
    dev->ReloadSolutions();
    dev->ShowKeyEditor();
    EXPECT_EQ(frame.keyEditorsOpened, before + 1);
}

// The keys' icon files: a picture shows at 32 x 32; a file that is no
// picture, an empty one and one too large to read leave their keys without
// an icon, and the editor opens all the same.
TEST_F(FunctionKeyEditor, KeysShowTheirIconFilesAndFilesThatAreNoIconsShowNone) {
    const QString program = m_root.path() + QStringLiteral("/program/");
    kp::frame::setProgramFolder(program);
    const QString icons = program + QStringLiteral("Image/FucntionKeyEditorIcons/Solution3/");
    ASSERT_TRUE(QDir().mkpath(icons));
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(icons + QStringLiteral("1.ico"), "PNG"));
    write(icons + QStringLiteral("2.ico"), "this is not an icon");
    write(icons + QStringLiteral("3.ico"), "");
    // A real picture, but larger than an icon file may be (noise does not compress).
    QImage large(700, 700, QImage::Format_ARGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, noise.generate());
    ASSERT_TRUE(large.save(icons + QStringLiteral("4.ico"), "PNG"));
    ASSERT_GT(QFileInfo(icons + QStringLiteral("4.ico")).size(), 1024 * 1024);
    KpUniFunctionKeyEditor& e = open();
    kp::frame::setProgramFolder({});
    EXPECT_EQ(e.buttonCount(), 7);
    ASSERT_FALSE(e.icon(0)->pixmap().isNull()) << "the picture file shows no icon";
    EXPECT_EQ(e.icon(0)->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(e.icon(0)->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    for (int slot : {1, 2, 3, 4}) EXPECT_TRUE(e.icon(slot)->pixmap().isNull()) << slot;
}

// A user file the teacher may not write: closing the editor writes nothing
// and the keys keep their new actions until the next load.
TEST_F(FunctionKeyEditor, AReadOnlyUserFileIsNotWritten) {
    const QByteArray before = "<Configuration><UsersInfo Name=\"Anna\"/></Configuration>";
    write(m_user, before);
    ASSERT_TRUE(QFile::setPermissions(m_user, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    if (QFileInfo(m_user).isWritable()) {
        QFile::setPermissions(m_user, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "this account writes read-only files (a superuser)";
    }
    KpUniFunctionKeyEditor& e = open();
    e.menuAction(14655)->trigger(); // clear
    e.show();
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(action(0, "WriteMode"), kKpNoAction) << "the change stays in the loaded solution";
    QFile f(m_user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(e.SaveUserSolution());
    QFile::setPermissions(m_user, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

#include "tests/frame/window/XInputKit.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>

namespace {

// On an X display through XTest, as a teacher does it: Definition of the
// third key, Ctrl+Shift+S pressed into the key command dialog and OK;
// Switching mode > Mouse model; Escape closes and saves.
TEST_F(FunctionKeyEditor, ATeacherDefinesAKeyOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display (run under Xvfb)";
    kptest::XInput x;
    ASSERT_TRUE(x.ok());
    KpUniFunctionKeyEditor& e = open();
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    e.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.isActiveWindow(); }, 30000)) << "the editor did not take the keyboard";
    auto shot = [&](const char* name) {
        x.screen().save(kptest::testOutputFile(QStringLiteral("%1.png").arg(QLatin1String(name))));
    };
    shot("function-key-editor");
    // The key command dialog runs modally inside the click: a timer answers it.
    // It takes the keys once it is the active window, and OK once it shows
    // what they made.
    bool answered = false, typed = false;
    QString shownBefore;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<KpUniFKCmdDlg*>(QApplication::activeModalWidget());
        if (!dialog || answered || !dialog->isVisible()) return;
        if (typed) {
            if (dialog->keyBox()->text() == shownBefore) return;
            answered = true;
            answer.stop();
            shot("key-command-dialog");
            x.click(dialog->okButton()->mapToGlobal(dialog->okButton()->rect().center()));
            return;
        }
        if (QApplication::activeWindow() != dialog) return;
        typed = true;
        shownBefore = dialog->keyBox()->text();
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Control_L), True, 0);
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Shift_L), True, 0);
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_s), True, 0);
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_s), False, 0);
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Shift_L), False, 0);
        XTestFakeKeyEvent(x.display(), XKeysymToKeycode(x.display(), XK_Control_L), False, 0);
        XFlush(x.display());
    });
    answer.start(100);
    x.click(e.defineButton(2)->mapToGlobal(e.defineButton(2)->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 30000))
        << (typed ? "the dialog did not show the keys pressed" : "the dialog did not take the keyboard");
    EXPECT_EQ(action(2, "WriteMode"), u"Keyboard|Ctrl+Shift+S|Ctrl+Shift+S|"_qs);
    EXPECT_EQ(e.captionBox(2)->text(), u"Ctrl+Shift+S"_qs);
    // Switching mode > Mouse model from the editor's menu bar.
    auto* bar = e.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    auto* modes = e.findChild<QMenu*>(u"Menu12266"_qs);
    ASSERT_NE(modes, nullptr);
    x.click(bar->mapToGlobal(bar->actionGeometry(modes->menuAction()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modes->isVisible(); }, 30000));
    x.click(modes->mapToGlobal(modes->actionGeometry(e.menuAction(14662)).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.writeMode(); }, 30000));
    EXPECT_EQ(e.captionBox(0)->text(), u"Copy"_qs);
    kptest::screenAtRest();
    shot("function-key-editor-mouse-mode");
    x.key(XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.isVisible(); }, 3000)) << "Escape left the editor open";
    QFile f(m_user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Ctrl+Shift+S")) << "closing did not save";
}

} // namespace
