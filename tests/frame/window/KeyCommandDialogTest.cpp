// The key command dialog and its routines on the offscreen platform, with
// the frame's real command table: key texts, action kinds, the dialog's
// flows with synthetic key events, the address dialog and pen mode.
#include "tests/frame/window/FrameTestFixture.h"

#include "frame/KpCommandNames.h"
#include "frame/keys/KeyCommands.h"
#include "frame/keys/KpUniFKCmdDlg.h"
#include "frame/devices/KpUniSolutions.h"
#include "frame/window/CustomizeCommandsDlg.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kp::frame;

namespace {

// The modifier value is a number from 0 to 7, not a set of bits: 1 is Ctrl, 2 Shift, 3 Alt, 4
// Ctrl+Shift, 5 Ctrl+Alt, 6 Shift+Alt and 7 all three. Outside that range (8 or -1) even a known
// key such as 67 gives an empty text.
TEST(KeyText, NamesModifiersAndTheirPrefixes) {
    // A code with no name of its own leaves just the modifiers, with no trailing plus: 17 with 1
    // is "Ctrl", 3 with 3 is "Alt", and 3 with 0 is empty. Several codes share a text (53 and 101
    // are both "5", 110 and 190 both "."), so a text does not lead back to one code.
    const struct {
        int code, modifiers;
        const char* text;
    } table[] = {
        {67, 1, "Ctrl+C"}, {112, 0, "F1"}, {127, 0, "F16"}, {107, 4, "Ctrl+Shift+Add"}, {17, 1, "Ctrl"},
        {16, 4, "Ctrl+Shift"}, {0, 0, ""}, {101, 0, "5"}, {53, 0, "5"}, {96, 2, "Shift+0"}, {90, 7, "Ctrl+Shift+Alt+Z"},
        {65, 3, "Alt+A"}, {83, 5, "Ctrl+Alt+S"}, {115, 6, "Shift+Alt+F4"}, {67, 8, ""}, {67, -1, ""}, {300, 0, ""},
        {8, 0, "Backspace"}, {9, 0, "Tab"}, {13, 0, "Return"}, {19, 0, "Pause"}, {20, 0, "Caps Lock"}, {27, 0, "Escape"},
        {32, 0, "Space"}, {33, 0, "Page Up"}, {34, 0, "Page Down"}, {35, 0, "End"}, {36, 0, "Home"},
        {37, 0, "Left Arrow"}, {38, 0, "Up Arrow"}, {39, 0, "Right Arrow"}, {40, 0, "Down Arrow"},
        {44, 0, "Print Screen"}, {45, 0, "Insert"}, {46, 0, "Delete"}, {91, 0, "Windows"}, {92, 0, "Windows"},
        {93, 0, "Applications"}, {106, 0, "Multiply"}, {109, 0, "Subtract"}, {110, 0, "."}, {190, 0, "."},
        {111, 0, "Divide"}, {144, 0, "Num Lock"}, {145, 0, "Scroll Lock"}, {186, 0, ";"}, {187, 0, "="},
        {188, 0, ","}, {189, 0, "-"}, {191, 0, "/"}, {192, 0, "`"}, {219, 0, "["}, {220, 0, "\\"}, {221, 0, "]"},
        {222, 0, "'"}, {3, 0, ""}, {3, 3, "Alt"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong row by its code
    // and modifiers.
    for (const auto& row : table)
        EXPECT_EQ(KeyCodeToText(row.code, row.modifiers), QString::fromLatin1(row.text)) << row.code << "/" << row.modifiers;
}

// An action is text of the form kind|value|caption|. All three fields must be filled:
// "Keyboard||Ctrl+C|" has an empty one and gives -1, as do two or four fields. The last separator
// may be left out, and the kind's case counts. Run, Open and Play share kind 3.
TEST(KeyText, ActionKindsNeedThreeFieldsAndAKnownKind) {
    const struct {
        const char* action;
        int kind;
    } table[] = {
        {"Tools|ID_SLIDE_NEW_WHITE|New white slide|", 1}, {"Keyboard|Ctrl+C|Ctrl+C|", 2}, {"Run|/bin/x|/bin/x|", 3},
        {"Open|a|b|", 3}, {"Play|a|b|", 3}, {"Internet|http://x|http://x|", 4}, {"NULL|NULL|NULL|", 7},
        {"Tools|ID_SLIDE_NEW_WHITE|", -1}, {"Tools|a|b|c|", -1}, {"|", -1}, {"", -1}, {"tools|a|b|", -1},
        {"Web|a|b|", -1}, {"Keyboard||Ctrl+C|", -1}, {"Keyboard|Ctrl+C|Ctrl+C", 2},
    };
    for (const auto& row : table) EXPECT_EQ(GetActionKind(QString::fromLatin1(row.action)), row.kind) << row.action;
    EXPECT_TRUE(IsTextEqual(u"Tools"_qs, "Tools"));
    EXPECT_FALSE(IsTextEqual(u"tools"_qs, "Tools"));
    EXPECT_TRUE(IsTextDifferent(u"tools"_qs, "Tools"));
    EXPECT_EQ(CommandTableGetName(GetCommandNameTable(), 36304), u"ID_SLIDE_NEW_WHITE"_qs);
    // An id outside the table gives no text. QString() compares equal to an empty string as well
    // as a null one, so the check does not tell the two apart.
    EXPECT_EQ(CommandTableGetName(GetCommandNameTable(), 1), QString());
    // The ending slash lets a caller append a file name directly.
    EXPECT_TRUE(GetModuleFolder().endsWith(u'/'));
}

// Most of these tests build the dialog directly and need no frame; only the pen mode test calls
// makeFrame().
class KeyCommandDialog : public kptest::FrameFixture {};

// The empty action opens as the tool choice with the new white slide; OK at once takes it.
TEST_F(KeyCommandDialog, TheEmptyActionOpensAsTheToolChoiceAndOkTakesIt) {
    // The dialog is not shown here: its choice, button states and caption are already set by the
    // constructor.
    KpUniFKCmdDlg dialog(7, kKpNoAction, u"SideButton"_qs);
    EXPECT_EQ(dialog.windowTitle(), u"Settings of function"_qs);
    EXPECT_TRUE(dialog.toolsRadio()->isChecked());
    EXPECT_TRUE(dialog.toolButton()->isEnabled());
    // The key box and Clear belong to the keyboard kind, so they are disabled while the tool
    // choice is on.
    EXPECT_FALSE(dialog.keyBox()->isEnabled());
    EXPECT_FALSE(dialog.clearButton()->isEnabled());
    EXPECT_EQ(dialog.toolButton()->text(), u"New white slide"_qs);
    EXPECT_FALSE(dialog.capturing());
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs);
    // The dialog's own result() returns the action text and hides QDialog's, so the accept code
    // has to be asked for with the qualified name.
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
}

// Keys pressed while the keyboard kind is chosen are captured before the
// dialog handles them: Escape and Return do not close it, the next OK does.
TEST_F(KeyCommandDialog, KeysAreCapturedAndEscapeAndReturnDoNotClose) {
    KpUniFKCmdDlg dialog(1, kKpNoAction, u"SideButton"_qs);
    dialog.show();
    // The later isVisible() checks mean something only once the window is really up, hence the
    // ASSERT.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.keyboardRadio()->click();
    EXPECT_TRUE(dialog.capturing());
    // Until a key arrives, NULL stands in both fields, which keeps the action at three filled
    // fields.
    EXPECT_EQ(dialog.result(), u"Keyboard|NULL|NULL|"_qs);
    // keyClick sends the releases as well as the presses, so the captured text has to outlast
    // letting go of S and of the modifiers.
    QTest::keyClick(dialog.keyBox(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.keyBox()->text(), u"Ctrl+Shift+S"_qs);
    EXPECT_EQ(dialog.result(), u"Keyboard|Ctrl+Shift+S|Ctrl+Shift+S|"_qs);
    // The keypad flag adds no prefix, and the new key replaces the earlier combination instead of
    // joining it.
    QTest::keyClick(dialog.keyBox(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(dialog.keyBox()->text(), u"5"_qs);
    // An uncaptured Escape would reject a QDialog.
    QTest::keyClick(dialog.keyBox(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape was captured, not obeyed";
    EXPECT_EQ(dialog.result(), u"Keyboard|Escape|Escape|"_qs);
    QTest::keyClick(dialog.keyBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Return was captured, not obeyed";
    EXPECT_EQ(dialog.result(), u"Keyboard|Return|Return|"_qs);
    QTest::keyClick(dialog.keyBox(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(dialog.result(), u"Keyboard|Alt+F4|Alt+F4|"_qs);
    // A synthetic Alt+F4 does not reach the window system, so the close request that would follow
    // a real one is made by hand.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "the captured Alt+F4 does not close";
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), u"Keyboard|Alt+F4|Alt+F4|"_qs);
    EXPECT_FALSE(dialog.capturing()) << "the capture ends with the dialog";
}

TEST_F(KeyCommandDialog, ClearAndAKeyboardActionOpenedAgain) {
    KpUniFKCmdDlg dialog(2, u"Keyboard|Ctrl+C|Ctrl+C|"_qs, u"SideButton"_qs);
    EXPECT_TRUE(dialog.keyboardRadio()->isChecked());
    // Opening with a keyboard action starts the capture at once, without a click on the radio
    // button.
    EXPECT_TRUE(dialog.capturing());
    EXPECT_EQ(dialog.keyBox()->text(), u"Ctrl+C"_qs);
    EXPECT_EQ(dialog.result(), u"Keyboard|Ctrl+C|Ctrl+C|"_qs);
    dialog.clearButton()->click();
    EXPECT_TRUE(dialog.keyBox()->text().isEmpty());
    EXPECT_EQ(dialog.result(), u"Keyboard|NULL|NULL|"_qs);
    // Back to the tools: the capture stops and the last tool is offered.
    dialog.toolsRadio()->click();
    EXPECT_FALSE(dialog.capturing());
    EXPECT_FALSE(dialog.keyboardRadio()->isChecked());
    EXPECT_EQ(dialog.result(), u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs);
    // A key press without a virtual-key code gives no keys.
    dialog.OnKeyCaptured(0, 0);
    // The handler was called directly while the tools were chosen, and the result still turned
    // into a keyboard action: it does not depend on the chosen kind.
    EXPECT_EQ(dialog.result(), u"Keyboard|NULL|NULL|"_qs);
}

// The address step: pre-filled from an Internet action; OK without "Add" keeps it.
TEST_F(KeyCommandDialog, TheAddressIsPrefilledAndOkWithoutAddKeepsIt) {
    KpUniFKCmdDlg dialog(4, u"Internet|https://example.org|https://example.org|"_qs, u"SideButton"_qs);
    EXPECT_TRUE(dialog.networkRadio()->isChecked());
    QString offered;
    // The callback takes the place of the modal address step and runs inside the OK click, so the
    // offered text is filled by the time click() returns.
    dialog.askAddress = [&](const QString& current) -> std::optional<QString> {
        offered = current;
        KpUniFKInternetDlg web(current);
        EXPECT_EQ(web.windowTitle(), u"Website settings"_qs);
        EXPECT_EQ(web.currentField()->text(), current);
        // The current address cannot be typed over; a new one gets there through Add.
        EXPECT_FALSE(web.currentField()->isEnabled());
        web.newField()->setText(u"https://typed.example"_qs); // never added
        web.accept();
        return web.currentAddress();
    };
    dialog.okButton()->click();
    EXPECT_EQ(offered, u"https://example.org"_qs);
    EXPECT_EQ(dialog.result(), u"Internet|https://example.org|https://example.org|"_qs);

    // The NULL placeholder is shown as an empty field, not as an address.
    KpUniFKInternetDlg web(u"NULL"_qs);
    EXPECT_TRUE(web.currentField()->text().isEmpty());
    web.newField()->setText(u"https://added.example"_qs);
    web.addButton()->click();
    EXPECT_EQ(web.currentField()->text(), u"https://added.example"_qs);
    EXPECT_TRUE(web.newField()->text().isEmpty());

    // A cancelled file or address step ends with OK and no action.
    KpUniFKCmdDlg file(3, u"Run|/x|/x|"_qs, u"SideButton"_qs);
    // An empty path means the choice was cancelled. The earlier Run action is then dropped, not
    // kept: the dialog is accepted with an empty result.
    file.chooseFile = [] { return QString(); };
    file.okButton()->click();
    EXPECT_EQ(file.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(file.result().isEmpty());
    KpUniFKCmdDlg run(3, kKpNoAction, u"SideButton"_qs);
    run.chooseFile = [] { return u"/usr/bin/calc"_qs; };
    run.okButton()->click();
    EXPECT_EQ(run.result(), u"Run|/usr/bin/calc|/usr/bin/calc|"_qs);
}

// A file or address holding "|" (the separator of the action's fields) is
// refused with a message and the dialog stays open for another choice; what
// is then chosen is taken whole.
TEST_F(KeyCommandDialog, AFileOrAddressHoldingTheSeparatorIsRefusedWithAMessage) {
    // Taken as it is, "/tmp/a|b.pdf" would give Run|/tmp/a|b.pdf|/tmp/a|b.pdf|, five fields where
    // GetActionKind accepts three.
    KpUniFKCmdDlg run(3, kKpNoAction, u"SideButton"_qs);
    QStringList said;
    run.tellTeacher = [&](const QString& text) { said << text; };
    // Each OK takes one path off the list, so the test may press OK on this dialog just twice.
    QStringList offered = {u"/tmp/a|b.pdf"_qs, u"/tmp/a b.pdf"_qs};
    run.chooseFile = [&] { return offered.takeFirst(); };
    const QString before = run.result();
    run.show();
    run.okButton()->click();
    // ASSERT, because said.first() below needs an entry.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(u'|'));
    EXPECT_TRUE(run.isVisible()) << "the dialog stays open";
    EXPECT_NE(run.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(run.result(), before) << "nothing is taken";
    run.okButton()->click();
    EXPECT_EQ(run.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(run.result(), u"Run|/tmp/a b.pdf|/tmp/a b.pdf|"_qs);
    EXPECT_EQ(said.size(), 1);

    KpUniFKCmdDlg web(4, u"Internet|https://example.org|https://example.org|"_qs, u"SideButton"_qs);
    // Both dialogs report into the same list, so the first one's message has to go before the
    // count is checked again.
    said.clear();
    web.tellTeacher = [&](const QString& text) { said << text; };
    web.askAddress = [](const QString&) -> std::optional<QString> { return u"https://example.org/a|b"_qs; };
    const QString given = web.result();
    web.show();
    web.okButton()->click();
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(web.isVisible());
    EXPECT_EQ(web.result(), given) << "nothing is taken";
    EXPECT_FALSE(web.result().contains(u"a|b"_qs));
}

// The tool list: a clicked command is taken with OK; Cancel takes nothing;
// commands without a caption and the custom recording are not offered.
TEST_F(KeyCommandDialog, TheToolListTakesTheClickedCommandOnlyWithOk) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        KpUniFKCmdDlg dialog(1, u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs, u"SideButton"_qs);
        QStringList offered;
        // A failed ASSERT in this lambda leaves only the lambda; the checks after the click still
        // run.
        dialog.runCommandList = [&](CCustomizeCommandsDlg& list) {
            list.initialise();
            QListWidget* commands = list.commandsList();
            ASSERT_GT(commands->count(), 3);
            for (int i = 0; i < commands->count(); ++i) offered << commands->item(i)->text();
            QListWidgetItem* undo = nullptr;
            for (int i = 0; i < commands->count(); ++i)
                if (commands->item(i)->text() == u"Undo") undo = commands->item(i);
            ASSERT_NE(undo, nullptr) << offered.join(u',').toStdString();
            // The rectangle is in viewport coordinates, which is why the click goes to viewport()
            // and not to the list itself.
            const QRect place = commands->visualItemRect(undo);
            list.show();
            QTest::mouseClick(commands->viewport(), Qt::LeftButton, {}, place.center());
            // Both passes click the same entry, so accept or reject alone decides whether it is
            // taken.
            if (ok) list.accept();
            else list.reject();
        };
        dialog.toolButton()->click();
        EXPECT_FALSE(offered.contains(QString())) << "a command without a caption is offered";
        if (ok) {
            // The action stores the command's name from the table, while its caption fills the
            // third field and the button.
            EXPECT_EQ(dialog.result(), u"Tools|ID_KP_EDIT_UNDO|Undo|"_qs);
            EXPECT_EQ(dialog.toolButton()->text(), u"Undo"_qs);
        } else {
            EXPECT_EQ(dialog.result(), u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs) << "Cancel changes nothing";
        }
    }
}

// Pen mode: only the tool choice, and OK gives a tool action.
TEST_F(KeyCommandDialog, PenModeOffersOnlyTheToolChoice) {
    // The third argument, "Pen" instead of "SideButton", switches the mode.
    KpUniFKCmdDlg dialog(1, u"Tools|ID_KP_EDIT_UNDO|PenFunction|"_qs, u"Pen"_qs);
    // Children of a hidden dialog are never visible, so without show() the checks for hidden
    // controls would pass whatever the mode.
    dialog.show();
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.keyBox(), dialog.clearButton(), dialog.keyboardRadio(),
                                                      dialog.openRadio(), dialog.networkRadio(), dialog.toolsRadio()})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog.toolButton()->isVisible());
    EXPECT_TRUE(dialog.okButton()->isVisible());
    dialog.okButton()->click();
    EXPECT_EQ(GetActionKind(dialog.result()), 1);
    // The caption passed in, PenFunction, is replaced by the command's own, Undo.
    EXPECT_EQ(dialog.result(), u"Tools|ID_KP_EDIT_UNDO|Undo|"_qs);

    // The frame's pen-button setup runs it in pen mode.
    CKpMFCMainFrame* frame = makeFrame();
    QString mode;
    kptest::ScriptedFrameDialogs dialogs;
    frame->setDialogs(&dialogs);
    dialogs.keyCommand = [&](KpUniFKCmdDlg& d) {
        // isHidden() tells whether the box itself was hidden, so it works even if the dialog is
        // not on screen when the script runs.
        mode = d.keyBox()->isHidden() ? u"pen"_qs : u"full"_qs;
        return true;
    };
    QString chosen;
    EXPECT_TRUE(frame->ChoosePenButtonAction(u"Tools|ID_SLIDE_NEW_WHITE|PenFunction|"_qs, &chosen));
    EXPECT_EQ(mode, u"pen"_qs);
    EXPECT_EQ(chosen, u"Tools|ID_SLIDE_NEW_WHITE|New white slide|"_qs);
    // A script returning false stands for a cancelled dialog, and the setup reports that to its
    // caller.
    dialogs.keyCommand = [](KpUniFKCmdDlg&) { return false; };
    EXPECT_FALSE(frame->ChoosePenButtonAction(u"Tools|ID_SLIDE_NEW_WHITE|PenFunction|"_qs, &chosen));
}

} // namespace
