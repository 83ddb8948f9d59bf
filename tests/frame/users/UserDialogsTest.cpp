// The name-and-password dialog, the user information dialog and the user
// manager window on the offscreen platform over a real UI builder in a
// temporary data root.
#include "frame/EditionBuilders.h"
#include "frame/KpConfigUser.h"
#include "frame/ShellwardState.h"
#include "frame/users/InputUserInfo.h"
#include "frame/users/KpUserDialogs.h"
#include "frame/users/KpUserInfoView.h"
#include "frame/users/KpUserManagerFrame.h"
#include "tests/frame/users/UserTestKit.h"
#include "tests/support/TempRoot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using kp::frame::CInputUserInfo;
using kp::frame::KpConfigUser;
using kp::frame::KpUserInfoView;
using kp::frame::KpUserManagerFrame;

namespace {

// Makes the folder first, because QImage::save creates no directories. The ASSERT leaves this
// helper alone: a failed save marks the test as failed, but the caller goes on, and the helper
// must return void for the macro to compile.
void writePicture(const QString& path, QColor colour, QSize size = QSize(40, 20)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Fixture for the dialog tests: the base class prepares the temporary data root, SetUp puts a
// loaded builder on it. Each test starts with Default as the current user and Beginner as a second
// one.
class UserDialogs : public kptest::UserGround {
protected:
    void SetUp() override {
        UserGround::SetUp();
        m_builder = CUIBuilder::CreateForMode(0);
        ASSERT_NE(m_builder, nullptr);
        // The two calls report success differently: 0 for the configuration, 1 for the users. The
        // configuration comes first, and m_builder->configFolder is read after both.
        ASSERT_EQ(m_builder->LoadConfiguration(), 0);
        ASSERT_EQ(m_builder->LoadUsers(), 1);
        // The name check and the manager list both need a second user, known as "Beginner" and
        // shown as "naïve user". Switching to Default afterwards fixes who is current, whatever
        // adding did.
        m_builder->AddUser(new KpConfigUser(QStringLiteral("Beginner"), m_builder->configFolder));
        m_builder->SwitchUser(m_builder->FindUser(QStringLiteral("Default")));
    }
    void TearDown() override {
        // The window goes before the base class takes the ground away. Deleting a null pointer
        // does nothing, so tests that opened no window pass through here too.
        delete KpUserManagerFrame::current();
        UserGround::TearDown();
    }

    // Set anew for each test and lent to the dialogs as a plain pointer; the fixture does not
    // delete it.
    CUIBuilder* m_builder = nullptr;
};

// What a teacher may call a new user: the refusals with their texts, and
// leading blanks dropped before the check.
TEST_F(UserDialogs, TheNameCheckRefusesEmptyForbiddenExistingAndUnsafeNames) {
    // After C++ unescaping the text holds two backslashes with a blank between them. Messages are
    // compared whole, so this counts, as do the two blanks at the end of the next text.
    const QString forbidden = QStringLiteral("User name can not contain \\ \\ /: *? <> | [] and other characters");
    const QString exists = QStringLiteral("This user already exists.  ");
    struct Row {
        QString typed;
        QString message; // empty: accepted
        QString name;    // the accepted name
    };
    // Existing users are found regardless of case and by display name as well: "naïve user" is
    // refused because Beginner is shown that way. "Default user" is expected to pass although
    // Default is shown under it. The row of 65 letters is one over the limit of 64.
    QList<Row> table = {
        {QString(), QStringLiteral("User name can not be empty"), {}},
        {QStringLiteral("   "), QStringLiteral("User name can not be empty"), {}},
        {QStringLiteral("default"), exists, {}},
        {QStringLiteral("DEFAULT"), exists, {}},
        {QStringLiteral("beginner"), exists, {}},
        {QStringLiteral("na\u00efve user"), exists, {}},
        {QStringLiteral("Default user"), {}, QStringLiteral("Default user")},
        {QStringLiteral("  Anna Berg"), {}, QStringLiteral("Anna Berg")},
        {QStringLiteral("Frau M\u00fcller"), {}, QStringLiteral("Frau M\u00fcller")},
        {QStringLiteral(".."), QStringLiteral("This name cannot be a user name: the name holds \"..\"."), {}},
        {QString(65, u'n'), QStringLiteral("This name cannot be a user name: the name is longer than 64 characters."), {}},
        {QStringLiteral("a\tb"), QStringLiteral("This name cannot be a user name: the name holds a control character."), {}},
    };
    // Puts each of the eleven forbidden characters between two letters, as in "a:b", so that
    // neither trimming nor a rule about the first or last character can be what refuses the name.
    for (QChar c : QStringLiteral("\\/:*?\"<>|[]")) table.append({QStringLiteral("a") + c + QStringLiteral("b"), forbidden, {}});
    // Guards the string of forbidden characters: one lost to a wrong escape would otherwise drop
    // its row without notice.
    ASSERT_EQ(table.size(), 12 + 11);
    for (int mode : {1, 2, 3}) {
        for (const Row& row : table) {
            SCOPED_TRACE(QStringLiteral("mode %1: \"%2\"").arg(mode).arg(row.typed).toStdString());
            // A new dialog per row, 23 rows in three modes, so neither the result nor the typed
            // text of one row reaches the next.
            CInputUserInfo dialog(nullptr, mode, QString(), m_builder);
            QStringList told;
            // Collects every text told, so the exact list can be compared: an accepted name must
            // leave it empty, a refused one must leave a single entry.
            dialog.showMessage = [&](const QString& text) { told << text; };
            dialog.nameField()->setText(row.typed);
            dialog.accept();
            if (row.message.isEmpty()) {
                EXPECT_EQ(dialog.result(), QDialog::Accepted);
                EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
                EXPECT_EQ(dialog.name(), row.name);
            } else {
                // Rejected is also the value a QDialog starts with, so this shows that accept()
                // returned without finishing the dialog. The message below proves that the check
                // did run.
                EXPECT_EQ(dialog.result(), QDialog::Rejected) << "stays open";
                EXPECT_EQ(told, QStringList{row.message});
            }
        }
    }
}

// The seven modes: title, what is hidden or disabled, the height, and
// when OK is taken; an unknown mode is mode 0.
TEST_F(UserDialogs, EachModeHasItsTitleLayoutAndAcceptance) {
    // The letters in "hidden" and "disabled" name the parts concerned, and "shorter" is the height
    // lost against mode 1. Hiding the confirmation alone costs 35; hiding password, confirmation
    // and Cancel costs 80. Mode 9 stands for the unknown modes.
    const struct {
        int mode;
        const char* title;
        const char* hidden; // n name, p password, c confirmation, x Cancel
        const char* disabled;
        int shorter;
    } table[] = {
        {1, "Enter user name", "", "pc", 0},         {2, "Enter user name", "pcx", "", 80},
        {3, "Change user name", "c", "", 35},        {4, "Password", "", "n", 0},
        {5, "Change password", "", "", 0},           {6, "Password verification", "c", "n", 35},
        {7, "Password verification", "pcx", "", 80}, {9, "User Information", "", "", 0},
    };
    // Filled by the row of mode 1, which therefore has to stay first: every later row subtracts
    // its own height from this one.
    int fullHeight = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode);
        CInputUserInfo dialog(nullptr, row.mode, QStringLiteral("Anna"), m_builder);
        dialog.showMessage = [](const QString&) {};
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(row.title));
        const struct {
            char key;
            QWidget* field;
            QWidget* label;
        } parts[] = {{'n', dialog.nameField(), dialog.nameLabel()},
                     {'p', dialog.passwordField(), dialog.passwordLabel()},
                     {'c', dialog.confirmField(), dialog.confirmLabel()},
                     {'x', dialog.cancelButton(), dialog.cancelButton()}};
        for (const auto& part : parts) {
            // isHidden() tells whether the widget itself was hidden, which works although the
            // dialog is not shown here; isVisible() would be false for every part. strchr gives
            // null for a letter that is not listed, so an empty string means nothing is hidden.
            EXPECT_EQ(part.field->isHidden(), std::strchr(row.hidden, part.key) != nullptr) << part.key;
            EXPECT_EQ(part.label->isHidden(), std::strchr(row.hidden, part.key) != nullptr) << part.key;
            // Cancel is left out because the "disabled" column makes no statement about it.
            if (part.key != 'x')
                EXPECT_EQ(part.field->isEnabled(), std::strchr(row.disabled, part.key) == nullptr) << part.key;
        }
        if (row.mode == 1) fullHeight = dialog.height();
        EXPECT_EQ(fullHeight - dialog.height(), row.shorter);
        // Modes 4, 5 and 7 give the name field another meaning, and its label has to say so. Modes
        // 5 and 7 take a password in that field, hence the masked echo checked next.
        if (row.mode == 4 || row.mode == 5 || row.mode == 7)
            EXPECT_EQ(dialog.nameLabel()->text(), row.mode == 7 ? QStringLiteral("Password:") : QStringLiteral("Current password:"));
        if (row.mode == 5 || row.mode == 7) EXPECT_EQ(dialog.nameField()->echoMode(), QLineEdit::Password);
    }

    // Passwords must agree in modes 4, 5 and 0; a mismatch empties both.
    for (int mode : {4, 5, 0}) {
        SCOPED_TRACE(mode);
        CInputUserInfo dialog(nullptr, mode, QString(), m_builder);
        QStringList told;
        dialog.showMessage = [&](const QString& text) { told << text; };
        // Typed once, before the mismatch. Mode 5 returns it after the second accept(), which
        // shows that a mismatch empties the two password fields and leaves this one alone.
        dialog.nameField()->setText(QStringLiteral("old"));
        dialog.passwordField()->setText(QStringLiteral("new-1"));
        dialog.confirmField()->setText(QStringLiteral("new-2"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(told, QStringList{QStringLiteral("The two passwords inputed are inconsistent, please re-enter!")});
        EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
        EXPECT_TRUE(dialog.confirmField()->text().isEmpty());
        // The same dialog is used again: after a refusal the user can correct the entry and
        // finish.
        dialog.passwordField()->setText(QStringLiteral("new-1"));
        dialog.confirmField()->setText(QStringLiteral("new-1"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // What firstText() gives depends on the mode: the new password in mode 4, the current one
        // in mode 5, and nothing in mode 0 although "old" stands in the name field. secondText()
        // is the new password in all three.
        EXPECT_EQ(dialog.firstText(), mode == 4 ? QStringLiteral("new-1") : mode == 5 ? QStringLiteral("old") : QString());
        EXPECT_EQ(dialog.secondText(), QStringLiteral("new-1"));
    }
    // Verification takes anything; mode 7 gives the masked name field as both texts.
    CInputUserInfo seven(nullptr, 7, QString(), m_builder);
    // Mode 7 hides the password and confirmation fields, so the text has to go into the field that
    // is visible.
    seven.nameField()->setText(QStringLiteral("typed"));
    seven.accept();
    EXPECT_EQ(seven.result(), QDialog::Accepted);
    EXPECT_EQ(seven.firstText(), QStringLiteral("typed"));
    EXPECT_EQ(seven.secondText(), QStringLiteral("typed"));
    // Cancel forgets what was typed.
    CInputUserInfo six(nullptr, 6, QStringLiteral("Default user"), m_builder);
    six.passwordField()->setText(QStringLiteral("secret"));
    six.reject();
    EXPECT_TRUE(six.secondText().isEmpty());
    EXPECT_TRUE(six.passwordField()->text().isEmpty());
}

// "Change Password": a wrong current password keeps the password; the new
// one is hashed into the copy at OK and never shown.
TEST_F(UserDialogs, AWrongCurrentPasswordKeepsThePassword) {
    // A record made by the test and not added to the builder; the view works from it directly.
    KpConfigUser anna(QStringLiteral("Anna"), m_builder->configFolder);
    ASSERT_TRUE(anna.SetPassword(QStringLiteral("owl"), false));
    KpUserInfoView view(&anna);
    QStringList told;
    view.showMessage = [&](const QString& text) { told << text; };
    // First the current password, then the new one. The hook captures the pair by reference, so
    // each assignment below changes what the next changePassword() receives.
    std::pair<QString, QString> typed{QStringLiteral("wrong"), QStringLiteral("lark")};
    view.askPasswordChange = [&] { return std::optional(typed); };
    view.changePassword();
    EXPECT_EQ(told, QStringList{QStringLiteral("Password error!")});
    EXPECT_FALSE(view.passwordPending());
    typed.first = QStringLiteral("owl");
    view.changePassword();
    EXPECT_TRUE(view.passwordPending());
    // Still the one message from the first try: the accepted change tells nothing.
    EXPECT_EQ(told.size(), 1);
    // The pending password is the current one from now on.
    typed = {QStringLiteral("owl"), QStringLiteral("finch")};
    view.changePassword();
    EXPECT_EQ(told.size(), 2) << "owl is no longer the current password";
    view.accept();
    EXPECT_EQ(view.result(), QDialog::Accepted);
    // "lark" and not "finch": the third try was refused and left the pending password as it was.
    // The caller has to take edited() to gain anything, since the record handed in still answers
    // to "owl".
    EXPECT_TRUE(kp::frame::verifyPassword(view.edited().passwordHash(), QStringLiteral("lark")));
    EXPECT_TRUE(kp::frame::verifyPassword(anna.passwordHash(), QStringLiteral("owl"))) << "the dialog edits a copy";
    // findChildren searches all levels and includes hidden fields, so a password left in a field
    // nobody sees would be found too.
    for (QLineEdit* field : view.findChildren<QLineEdit*>()) EXPECT_FALSE(field->text().contains(QStringLiteral("lark")));
}

// With NeedValidate the picture and the check box ask for the password
// first; cancelling changes nothing; the rename does the same.
TEST_F(UserDialogs, ProtectedChangesAskForThePasswordFirst) {
    KpConfigUser anna(QStringLiteral("Anna"), m_builder->configFolder);
    // The view hands this folder to the file chooser and puts the copy of the chosen picture into
    // it, so the test's own record needs it set.
    anna.portraitFolder = m_builder->portraitFolder;
    ASSERT_TRUE(anna.SetPassword(QStringLiteral("owl"), false));
    anna.needValidate = true;
    KpUserInfoView view(&anna);
    QStringList told;
    view.showMessage = [&](const QString& text) { told << text; };
    int asked = 0;
    // Empty stands for a cancelled prompt. The hook reads it by reference, so the test switches
    // from cancel to a wrong and then to the right password by assigning here.
    std::optional<QString> answer;
    view.passwordPrompt = [&](const KpConfigUser&) { ++asked; return answer; };
    int chosen = 0;
    QString pick;
    view.chooseAvatarFile = [&](const QString& folder) {
        ++chosen;
        EXPECT_EQ(folder, m_builder->portraitFolder);
        return pick;
    };
    int renamed = 0;
    view.askNewName = [&](const QString& current) {
        ++renamed;
        EXPECT_EQ(current, QStringLiteral("Anna"));
        return std::optional<QString>(QStringLiteral("Anne"));
    };
    ASSERT_TRUE(view.requirePassword()->isChecked());

    // Cancelled: nothing asked further, nothing changed.
    view.changeAvatar();
    // click() toggles the box before the view can ask, so after a refused password the view has to
    // set the check mark back. The isChecked() test below depends on that.
    view.requirePassword()->click();
    view.browseButton()->click();
    // One question for each of the three actions; the two zeros show that neither the file chooser
    // nor the name dialog was reached.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(renamed, 0);
    EXPECT_TRUE(view.requirePassword()->isChecked());
    EXPECT_TRUE(view.pendingPicture().isEmpty());
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("Anna"));

    // A wrong password is refused as a cancel is.
    answer = QStringLiteral("wrong");
    view.requirePassword()->click();
    EXPECT_TRUE(view.requirePassword()->isChecked());

    answer = QStringLiteral("owl");
    const QString elsewhere = m_root.path() + QStringLiteral("/photos/cat.png");
    writePicture(elsewhere, Qt::green);
    // The name is already taken in the portrait folder. Green outside and blue inside make the two
    // files distinguishable: the chosen one must arrive as "cat (2).png" while "cat.png" stays
    // blue.
    writePicture(m_builder->portraitFolder + QStringLiteral("cat.png"), Qt::blue);
    pick = elsewhere;
    view.changeAvatar();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(view.pendingPicture(), m_builder->portraitFolder + QStringLiteral("cat (2).png"));
    EXPECT_EQ(QImage(m_builder->portraitFolder + QStringLiteral("cat.png")).pixelColor(0, 0), QColor(Qt::blue))
        << "the avatar already there is not overwritten";
    EXPECT_FALSE(view.pictureButton()->icon().isNull());
    view.requirePassword()->click();
    EXPECT_FALSE(view.requirePassword()->isChecked());
    view.browseButton()->click();
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("Anne"));
    // The new name is left selected in the field.
    EXPECT_EQ(view.nameField()->selectedText(), QStringLiteral("Anne"));
    view.accept();
    EXPECT_EQ(view.edited().GetName(), QStringLiteral("Anne"));
    EXPECT_FALSE(view.edited().needValidate);
    EXPECT_EQ(view.edited().iconFile, m_builder->portraitFolder + QStringLiteral("cat (2).png"));
    // Holds for the whole test, the wrong password included: the view adds no message of its own
    // when the prompt's answer does not match.
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// Avatars that are no picture or too large are refused with a message;
// none of them lands in the portrait folder.
TEST_F(UserDialogs, AvatarsThatAreNoPictureOrTooLargeAreRefused) {
    // NeedValidate is off in a new record, so no password question stands before the file chooser
    // in this test.
    KpConfigUser anna(QStringLiteral("Anna"), m_builder->configFolder);
    anna.portraitFolder = m_builder->portraitFolder;
    const QString text = m_root.path() + QStringLiteral("/notes.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture at all");
    f.close();
    const QString huge = m_root.path() + QStringLiteral("/huge.bmp");
    // 2200 by 1600 pixels at three bytes each make 10,560,000 bytes. The ASSERT_GT on the file
    // size keeps the test honest should the image format write less.
    QImage big(2200, 1600, QImage::Format_RGB32); // about 10 MB as a BMP
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(huge, "BMP"));
    ASSERT_GT(QFileInfo(huge).size(), 10'000'000);
    // Taken before the first try and compared by name at the end, so a copy made first and refused
    // afterwards would show.
    const QStringList before = QDir(m_builder->portraitFolder).entryList(QDir::Files);
    for (const QString& pick : {text, huge, m_root.path() + QStringLiteral("/missing.png")}) {
        // A view for each file, so that one message per refusal can be counted from zero.
        KpUserInfoView view(&anna);
        QStringList told;
        view.showMessage = [&](const QString& t) { told << t; };
        view.chooseAvatarFile = [&](const QString&) { return pick; };
        view.changeAvatar();
        EXPECT_TRUE(view.pendingPicture().isEmpty()) << pick.toStdString();
        EXPECT_EQ(told.size(), 1) << pick.toStdString();
    }
    EXPECT_EQ(QDir(m_builder->portraitFolder).entryList(QDir::Files), before);
}

// The list: the listed users in order, the current one in "[ ]", the
// launch user framed in red, the question mark without a picture; the
// commands rebuild it after a change and only then.
TEST_F(UserDialogs, TheUserManagerListsSwitchesAndMarksTheLaunchUser) {
    writePicture(m_builder->portraitFolder + QStringLiteral("owl.png"), QColor(0, 0, 200));
    KpConfigUser* beginner = m_builder->FindUser(QStringLiteral("Beginner"));
    ASSERT_NE(beginner, nullptr);
    beginner->iconFile = m_builder->portraitFolder + QStringLiteral("owl.png");
    // The launch user and the current user are different here, so the red frame and the brackets
    // must land on different items.
    ASSERT_EQ(m_builder->SetLaunchUser(beginner), 1);

    KpUserManagerFrame* frame = KpUserManagerFrame::Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(m_builder->mainUIEnabled) << "the main window waits while the user manager is open";
    EXPECT_EQ(frame->size(), QSize(320, 450));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("User management"));
    QStringList ids;
    // Each action carries its command number as text in data(). The lists are compared in order,
    // so moving a button fails the test as well.
    for (QAction* a : frame->toolBar()->actions()) ids << a->data().toString();
    EXPECT_EQ(ids, (QStringList{u"38677"_qs, u"38669"_qs, u"38671"_qs, u"38672"_qs, u"38681"_qs, u"38680"_qs}));
    // Reads the items afresh on each call. A command that changes something rebuilds the list, so
    // item pointers taken before it must not be used after it.
    auto labels = [&] {
        QStringList l;
        for (int i = 0; i < frame->view()->count(); ++i) l << frame->view()->item(i)->text();
        return l;
    };
    EXPECT_EQ(labels(), (QStringList{u"[ Default user ]"_qs, u"na\u00efve user"_qs})) << "Restore is never listed";
    const QImage launch = frame->view()->item(1)->icon().pixmap(32, 32).toImage();
    // Three probes in a 32 by 32 icon: the corner lies on the red frame, (16, 2) in the white gap
    // between frame and picture, and (16, 16) on the picture itself.
    EXPECT_EQ(launch.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(launch.pixelColor(16, 16), QColor(0, 0, 200));
    EXPECT_EQ(launch.pixelColor(16, 2), QColor(Qt::white)) << "the picture is fitted 3 pixels in";
    const QImage fallback = frame->view()->item(0)->icon().pixmap(32, 32).toImage();
    EXPECT_NE(fallback.pixelColor(0, 0), QColor(255, 0, 0));

    // No selection: nothing changes, nothing is rebuilt.
    frame->view()->clearSelection();
    // 0 means that nothing was done and 1, further down, that something changed.
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kSwitchUser), 0);
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kSetLaunch), 0);
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kDeleteUser), 0);
    // The current user: switching to it does nothing.
    frame->view()->item(0)->setSelected(true);
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kSwitchUser), 0);
    // A double click switches.
    QListWidgetItem* second = frame->view()->item(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 30000));
    // Forces the pending layout, because visualItemRect() is meaningful only once the items have
    // their places. The rectangle is in viewport coordinates, which is why the mouse events go to
    // the viewport and not to the list.
    frame->view()->doItemsLayout();
    const QRect place = frame->view()->visualItemRect(second);
    ASSERT_TRUE(frame->view()->viewport()->rect().contains(place.center()));
    // Separates two failures: a double click that did not reach an item, and one that did but led
    // to no switch.
    int doubled = 0;
    QObject::connect(frame->view(), &QListWidget::itemDoubleClicked, [&] { ++doubled; });
    // The first press of a double click selects the item, the second opens it.
    QTest::mousePress(frame->view()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(frame->view()->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(doubled, 1);
    // Runs the event loop for up to five seconds, so the switch may also happen after the mouse
    // event has returned. The item "second" is not touched from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_builder->currentUser() == beginner; }, 5000)) << m_builder->currentUser()->GetName().toStdString();
    EXPECT_EQ(labels(), (QStringList{u"Default user"_qs, u"[ na\u00efve user ]"_qs}));
    // The launch user moves; its frame with it.
    frame->view()->item(0)->setSelected(true);
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kSetLaunch), 1);
    // The record's own name is kept, not the "Default user" shown in the list.
    EXPECT_EQ(m_builder->launchUserName, QStringLiteral("Default"));
    EXPECT_NE(frame->view()->item(1)->icon().pixmap(32, 32).toImage().pixelColor(0, 0), QColor(255, 0, 0));
    // Adding goes through the user information dialog.
    auto* multi = dynamic_cast<CMultiSubjectsBuilder*>(m_builder);
    ASSERT_NE(multi, nullptr);
    // Takes the place of the dialog: it names the new user and returns the result of SetName as
    // the answer. The new user becomes the current one, hence the brackets around Cleo.
    multi->userInfoDialog = [](KpConfigUser& u) { return u.SetName(QStringLiteral("Cleo"), false); };
    EXPECT_EQ(frame->OnCommand(KpUserManagerFrame::kAddUser), 1);
    EXPECT_EQ(labels(), (QStringList{u"Default user"_qs, u"na\u00efve user"_qs, u"[ Cleo ]"_qs}));
    // Escape closes the window and gives the main window back.
    QPointer<KpUserManagerFrame> alive(frame);
    QTest::keyClick(frame, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
    EXPECT_TRUE(m_builder->mainUIEnabled);
}

// The password asked before a protected change: the verification mode
// with "Default user" in its disabled name field; a wrong password is told
// and refused, Cancel refuses, the right one passes. Nothing is remembered.
TEST_F(UserDialogs, TheBuildersPasswordPromptVerifiesAgainstTheHash) {
    // Cleared first, so that the check below proves installUserDialogs() set the prompt.
    m_builder->passwordPrompt = nullptr;
    kp::frame::installUserDialogs(m_builder);
    ASSERT_TRUE(m_builder->passwordPrompt);
    KpConfigUser anna(QStringLiteral("Anna"), m_builder->configFolder);
    ASSERT_TRUE(anna.SetPassword(QStringLiteral("owl"), false));
    anna.needValidate = true;
    struct Answer {
        QString typed; // empty: Cancel
        bool passes;
        bool told;
    };
    for (const Answer& answer : {Answer{QStringLiteral("wrong"), false, true}, Answer{QString(), false, false},
                                 Answer{QStringLiteral("owl"), true, false}}) {
        SCOPED_TRACE(answer.typed.toStdString());
        QStringList seen;
        bool told = false;
        // CheckPassword() does not return until the prompt is answered, so the answers have to
        // come from inside its event loop. Every 20 ms the timer looks for the modal window on top
        // and deals with it; it has to be started before the call.
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // After a wrong password the error box is the modal window, and it must be closed too
            // or the call would not come back.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                told = box->text() == QStringLiteral("Password error!");
                box->accept();
            } else if (auto* dialog = dynamic_cast<CInputUserInfo*>(modal)) {
                // Read before answering, while the dialog still stands open with its fields
                // filled.
                seen = {dialog->windowTitle(), dialog->nameField()->text(), dialog->nameField()->isEnabled() ? u"on"_qs : u"off"_qs};
                if (answer.typed.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->passwordField()->setText(answer.typed);
                    dialog->accept();
                }
            }
        });
        answering.start(20);
        EXPECT_EQ(anna.CheckPassword(m_builder->passwordPrompt), answer.passes);
        EXPECT_EQ(seen, (QStringList{u"Password verification"_qs, u"Default user"_qs, u"off"_qs}));
        EXPECT_EQ(told, answer.told);
    }
}

} // namespace
