// Desktop mode on the frame's real lesson: a drawing command in mouse mode
// starts an annotation on a transparent page over the desktop, mouse mode
// ends it (asking whether to keep what was written), a new page ends it
// first; the pen/mouse input switch; and the user's setup sheet.
#include "frame/KpConfigUser.h"
#include "frame/KpNotice.h"
#include "frame/window/KpSystemSetupSheet.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "frame/commands/CommandAccess.h"
#include "interfaces/IKpOfficeDocOperating.h"
#include "tests/frame/window/FakeBoardService.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"

#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QMenu>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

using namespace kp::frame;

namespace {

// Small readers over the frame's current presentation. They fetch the slides anew on each call, so
// a test can compare page counts and types before and after a command without holding on to an old
// page.
class DesktopMode : public kptest::FrameFixture {
protected:
    kp::ComPtr<IKpSlides> slides(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlides> s;
        frame->currentPresentation()->get_Slides(s.put());
        return s;
    }
    LONG pageCount(CKpMFCMainFrame* frame) {
        LONG n = 0;
        slides(frame)->get_SlideCount(&n);
        return n;
    }
    // The type stays an empty string when there is no active page, so a comparison with a type
    // name then simply fails.
    QString activeType(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlide> active;
        QString type;
        if (SUCCEEDED(slides(frame)->get_ActiveSlide(active.put())) && active) active->get_SlideType(&type);
        return type;
    }
    // Leaving an annotation asks its question only when something was written on the page, so
    // tests call this before they expect to be asked. It returns void because ASSERT_EQ can only
    // be used in a function that returns nothing.
    void writeOnActivePage(CKpMFCMainFrame* frame) {
        kp::ComPtr<IKpSlide> active;
        slides(frame)->get_ActiveSlide(active.put());
        kp::ComPtr<IKpPrimitiveItems> items;
        active->get_PrimitiveItems(items.put());
        ASSERT_EQ(items->AddPrimitiveItem(-1, kptest::SlideItem::make(77).get(), 1), S_OK);
    }
    // Desktop mode may hide the window or minimise it; either one counts as out of the way.
    bool hidden(CKpMFCMainFrame* frame) { return !frame->window()->isVisible() || frame->window()->isMinimized(); }
};

TEST_F(DesktopMode, DrawingInMouseModeAnnotatesAndMouseModeAsksToKeepIt) {
    m_builder->orvaneMode = true; // the edition whose desktop state hides the frame
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    int asked = 0, answer = IDYES;
    // Both variables are captured by reference: assigning answer later in the test changes the
    // next reply, and asked counts the questions over the whole run.
    kptest::scriptedQuestions(*frame).keepAnnotation = [&] { ++asked; return answer; };
    const LONG pages = pageCount(frame);
    ASSERT_TRUE(frame->OnFrameCommand(35334)); // desktop mode
    EXPECT_TRUE(hidden(frame));
    EXPECT_TRUE(frame->IsDesktopMouseMode());

    // A pen: a transparent page, the frame over the desktop, the pen taken.
    EXPECT_TRUE(frame->OnFrameCommand(37028));
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    EXPECT_FALSE(hidden(frame));
    EXPECT_EQ(pageCount(frame), pages + 1);
    EXPECT_EQ(activeType(frame), u"Transparent"_qs) << "a transparent page over the desktop";
    EXPECT_TRUE(frame->IsAnnotationSlideActive());
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(37028)->isChecked()) << "the pen, not mouse mode, is checked while annotating";
    EXPECT_FALSE(frame->commandAction(35309)->isChecked());

    // Nothing written: mouse mode drops the page without asking.
    EXPECT_TRUE(frame->OnFrameCommand(35309));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pageCount(frame), pages);
    EXPECT_TRUE(hidden(frame));
    EXPECT_TRUE(frame->IsDesktopMouseMode());
    EXPECT_TRUE(m_builder->GetCheck(35309));
    frame->idleUpdate();
    EXPECT_TRUE(frame->commandAction(35309)->isChecked());

    // Undo in mouse mode starts an annotation but has nothing to undo there.
    EXPECT_TRUE(frame->OnFrameCommand(35516));
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    writeOnActivePage(frame);
    // Cancel keeps everything; no drops the page; yes keeps it.
    answer = IDCANCEL;
    // A refused return is reported as false and leaves the annotation running with its page, so
    // the same page can be asked about again with the next answer.
    EXPECT_FALSE(frame->ReturnToMouseMode());
    EXPECT_TRUE(frame->IsDesktopAnnotating());
    EXPECT_EQ(pageCount(frame), pages + 1);
    answer = IDNO;
    EXPECT_TRUE(frame->ReturnToMouseMode());
    EXPECT_EQ(pageCount(frame), pages);
    // Two questions, for cancel and for no on the same page. The empty page dropped earlier did
    // not count.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(frame->OnFrameCommand(36926)); // an eraser starts one too
    writeOnActivePage(frame);
    answer = IDYES;
    EXPECT_TRUE(frame->ReturnToMouseMode());
    EXPECT_EQ(pageCount(frame), pages + 1) << "kept";

    // A new page while annotating: cancelling the question drops the new page.
    EXPECT_TRUE(frame->OnFrameCommand(37371));
    writeOnActivePage(frame);
    answer = IDCANCEL;
    // This is taken after the annotation has added its own page: the page kept above and the new
    // one make it pages + 2. The cancelled new page must leave exactly this number.
    const LONG before = pageCount(frame);
    frame->OnFrameCommand(36304);
    EXPECT_EQ(pageCount(frame), before);
    EXPECT_TRUE(frame->IsDesktopAnnotating());

    // Outside desktop mode the rule does nothing.
    answer = IDYES;
    EXPECT_TRUE(frame->OnFrameCommand(35335));
    // The pen command is a drawing command, yet the rule reports that it did nothing, because the
    // frame has left desktop mode by now.
    EXPECT_FALSE(frame->desktopModeRule(37028));
    EXPECT_TRUE(CKpMFCMainFrame::IsDrawingCommand(12206));
    EXPECT_FALSE(CKpMFCMainFrame::IsDrawingCommand(36304));
}

// Over the desktop the Office document under the canvas takes the mouse;
// the desktop toggle brings it back to the mode it had, and the board's pen
// becomes the desktop's mouse. The state command alone leaves the mode it set.
TEST_F(DesktopMode, TheOfficeDocumentHasTheMouseOverTheDesktopAndItsModeBackAtTheLesson) {
    kptest::FakeBoardService service;
    m_builder->orvaneMode = true;
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    kp::ComPtr<IKpOfficeDocOperating> office = officeDocumentOf(frame->currentPresentation());
    ASSERT_TRUE(office);
    // Starting at -1 keeps a failed call from passing as one of the modes 0 and 1 that the test
    // compares.
    auto mode = [&] {
        LONG m = -1;
        office->GetMouseMode(&m);
        return m;
    };
    // The modes alternate so that a stale saved value shows. After the round with 1, the last
    // round must save and restore 0; a frame that kept the first or the previous value would fail
    // in one of the rounds.
    for (const LONG before : {0L, 1L, 0L}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(office->PutMouseMode(before), S_OK);
        // Cleared in each round, so that the last 249 request checked below was sent by this
        // round's switch and not by an earlier one.
        service.requests.clear();
        ASSERT_EQ(frame->SetUIState(cmd::ID_UISTATE_DESKTOP_RETURN, false), 1);
        EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_DESKTOP);
        EXPECT_EQ(mode(), 1) << "the document has the mouse over the desktop";
        EXPECT_EQ(frame->savedOfficeMouseMode(), before);
        ASSERT_FALSE(service.of({249}).isEmpty());
        EXPECT_EQ(service.of({249}).last(), u"249,1"_qs) << "the pen is the desktop's mouse";
        // The same command goes both ways: it entered the desktop above and now returns to the
        // window state, which is where the saved mouse mode is put back.
        ASSERT_EQ(frame->SetUIState(cmd::ID_UISTATE_DESKTOP_RETURN, false), 1);
        EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
        EXPECT_EQ(mode(), before) << "back at the lesson, the mode it had";
    }
    // The desktop state's own command gives the mouse too; the window state leaves it so.
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    EXPECT_EQ(mode(), 1);
    ASSERT_EQ(frame->SetUIState(cmd::ID_UISTATE_WINDOW, false), 1);
    EXPECT_EQ(mode(), 1);
    // Without OrvaneMode the desktop only minimises the frame: the document still takes the mouse.
    m_builder->orvaneMode = false;
    // The mode was left at 1 by the steps above. It is put back to 0 first, or the later check for
    // 1 would hold even if the desktop command did nothing.
    ASSERT_EQ(office->PutMouseMode(0), S_OK);
    ASSERT_EQ(frame->SetUIState(ID_UISTATE_DESKTOP, false), 1);
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(frame->savedOfficeMouseMode(), 0) << "outside the tray state no see-through mode is kept";
}

TEST_F(DesktopMode, PenOrMouseInputIsToggledAndChecked) {
    CKpMFCMainFrame* frame = makeFrame();
    EXPECT_FALSE(frame->deviceMode());
    EXPECT_TRUE(frame->OnFrameCommand(35308));
    EXPECT_TRUE(frame->deviceMode());
    EXPECT_TRUE(m_builder->GetCheck(35308));
    EXPECT_TRUE(frame->OnFrameCommand(35308));
    EXPECT_FALSE(frame->deviceMode());
    EXPECT_FALSE(m_builder->GetCheck(35308));
    // A frame built directly, not through makeFrame, has no document to switch, and the call
    // reports that by returning false.
    CKpMFCMainFrame bare;
    EXPECT_FALSE(bare.SetDeviceMode(true)) << "no document";
}

TEST(SetupSheetRules, WidthsFollowTheLargestAndStayInOrder) {
    // The values fit a third, a half and nine tenths of the largest width with the fraction
    // dropped: 20 / 3 is 6.67 and gives 6. For 30 the setup sheet shows 10 and 27, with 15 for
    // medium.
    const PenWidths w = widthsForMaximum(20);
    EXPECT_EQ(w.thin, 6);
    EXPECT_EQ(w.medium, 10);
    EXPECT_EQ(w.thick, 18);
    // The first number of each set is the largest width, then come thin, medium and thick; moved
    // is 0, 1 or 2 for the one just changed. Only that one gives way, to one step beside the
    // neighbour it crossed. The same start of 12 and 10 thus gives thin 9 when thin moved, but
    // medium 13 when medium moved.
    const struct {
        PenWidths in;
        int moved;
        PenWidths out;
    } cases[] = {
        {{20, 12, 10, 18}, 0, {20, 9, 10, 18}},  // thin over medium goes below it
        {{20, 6, 19, 18}, 1, {20, 6, 17, 18}},   // medium over thick goes below it
        {{20, 12, 10, 18}, 1, {20, 12, 13, 18}}, // medium under thin goes above it
        {{20, 6, 10, 9}, 2, {20, 6, 10, 11}},    // thick under medium goes above it
        {{20, 3, 10, 18}, 0, {20, 3, 10, 18}},
    };
    for (const auto& c : cases) {
        PenWidths w2 = c.in;
        keepWidthsOrdered(w2, c.moved);
        EXPECT_EQ(std::tie(w2.thin, w2.medium, w2.thick), std::tie(c.out.thin, c.out.medium, c.out.thick)) << c.moved;
    }
    // The two conversions must undo each other at the stored value: 35 per cent is shown at
    // position 90 and read back as 35. Otherwise confirming the sheet without touching the slider
    // would change the user's setting.
    EXPECT_EQ(highlighterTransparencyPosition(35), 90);
    EXPECT_EQ(highlighterTransparencyPercent(90), 35);
}

class SetupSheet : public kptest::FrameFixture {};

TEST_F(SetupSheet, ConfirmedValuesGoIntoTheUsersFileAndTheWidthSlider) {
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    ASSERT_EQ(m_builder->AddUser(user), 1);
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    KpConfigUser restore(u"Restore"_qs, m_builder->configFolder);
    // A value found nowhere else in this test, so that a 2 on the slider later can only have come
    // from the restore user.
    restore.widthThin = 2;
    {
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, user, &restore);
        sheet.showPage(2); // a page reads its values when first shown
        EXPECT_EQ(sheet.maximumWidth()->currentText(), u"20.0"_qs);
        sheet.maximumWidth()->setCurrentIndex(sheet.maximumWidth()->findData(30));
        // Qt sends activated only when the user picks an entry, not when code sets the index. It
        // is sent by hand here so that the sheet recalculates the three widths from the new
        // maximum.
        emit sheet.maximumWidth()->activated(sheet.maximumWidth()->currentIndex());
        EXPECT_EQ(sheet.widthSlider(0)->value(), 10);
        EXPECT_EQ(sheet.widthSlider(2)->value(), 27);
        sheet.widthSlider(0)->setValue(20); // over medium (15): goes back below it
        EXPECT_EQ(sheet.widthSlider(0)->value(), 14);
        sheet.requirePassword()->setChecked(true);
        // The page is shown before its controls are set, because showing it for the first time
        // loads the user's values and would overwrite what was set earlier.
        sheet.showPage(4);
        sheet.autoSave()->setChecked(true);
        sheet.autoSaveInterval()->setCurrentIndex(sheet.autoSaveInterval()->findData(15));
        sheet.accept();
    }
    // A fresh object loaded from the folder shows what reached the file; the user object handed to
    // the sheet could hold the values without their having been saved.
    KpConfigUser stored(u"Anna"_qs, m_builder->configFolder);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.lineWidthRange, 30.f);
    EXPECT_EQ(stored.widthThin, 14.f);
    EXPECT_EQ(stored.widthMiddle, 15.f);
    EXPECT_EQ(stored.widthThick, 27.f);
    EXPECT_TRUE(stored.needValidate);
    EXPECT_TRUE(stored.autoSave);
    EXPECT_EQ(stored.autoSaveTime, 15);
    // Nobody moved the highlighter slider, so the value must come through the sheet's position and
    // back unchanged.
    EXPECT_EQ(stored.fluorescentTransparency, 35.f);
    {
        // Restore shows the restore user's values; cancel writes nothing.
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, user, &restore);
        sheet.showPage(2);
        sheet.restoreDefaults();
        EXPECT_EQ(sheet.widthSlider(0)->value(), 2);
        sheet.reject();
    }
    // Loading again after the cancelled sheet proves that neither restoring the defaults nor
    // cancelling touched the file: thin is still 14, not the 2 that was on show.
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.widthThin, 14.f);

    // The command: the sheet runs with its caption; on OK the plug-ins hear of it and the width slider offers the new range.
    CKpMFCMainFrame* frame = makeFrame();
    QString caption;
    // The scripted reply stands for OK without opening a sheet. The range of 30 that the menu's
    // slider offers below therefore comes from the user's values confirmed earlier.
    kptest::scriptedQuestions(*frame).setupSheet = [&](const QString& c) { caption = c; return true; };
    EXPECT_TRUE(frame->OnFrameCommand(35307));
    EXPECT_FALSE(caption.isEmpty());
    QAction* widths = frame->commandAction(37553);
    ASSERT_TRUE(widths && widths->menu());
    auto* slider = widths->menu()->findChild<QSlider*>(u"Control37641"_qs);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 30) << "the largest width the user chose";
    EXPECT_EQ(slider->value(), 5);
}

TEST_F(SetupSheet, TheFloatingToggleBarsMakeWayInTheSmallEdition) {
    m_builder = std::make_unique<CMultiSubjectsBuilder>(QStringLiteral("M"), modePlentor);
    // Replacing the builder destroys the one the fixture set up, and the global state holds only a
    // plain pointer to it. It must be pointed at the new builder before a frame is made.
    kp::frame::state().builder = m_builder.get();
    m_builder->toggleMainToolbarStyle = true;
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    ASSERT_EQ(m_builder->AddUser(user), 1);
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->setGeometry(100, 100, 800, 600);
    QToolBar* first = frame->toolBar(13144);
    ASSERT_NE(first, nullptr);
    first->show();
    first->move(0, 0);
    QToolBar* second = frame->toolBar(13145);
    ASSERT_NE(second, nullptr);
    second->hide();
    second->move(5, 5);
    QPoint seen;
    // The position is read inside the question, since the bar has to be out of the way while the
    // sheet is up. The reply false means Cancel, and the command still counts as handled.
    kptest::scriptedQuestions(*frame).setupSheet = [&](const QString&) { seen = first->pos(); return false; };
    EXPECT_TRUE(frame->OnFrameCommand(35307));
    const QRect f = frame->window()->frameGeometry();
    // The bar is centred across the frame with its top 100 pixels above the frame's lower edge.
    // For a frame of 800 by 600 at 100, 100 without borders and a bar 200 wide, that is x = 100 +
    // 300 = 400 and y = 600.
    EXPECT_EQ(seen, QPoint(f.x() + (f.width() - first->width()) / 2, f.y() + f.height() - 100));
    EXPECT_EQ(second->pos(), QPoint(5, 5)) << "a hidden bar stays";
}

// The User page's password change and avatar, the Shortcuts page's paths:
// what OK writes into the user's file, never the password in the clear.
TEST_F(SetupSheet, PasswordAvatarAndResourcePathsReachTheUsersFile) {
    kptest::TempRoot pictures;
    // The closing slash is part of the value, because file names are appended to it directly
    // below.
    const QString portrait = pictures.path() + u"/Portrait/"_qs;
    ASSERT_TRUE(QDir().mkpath(portrait));
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(portrait + u"cat.png"_qs));
    ASSERT_TRUE(QDir().mkpath(pictures.path() + u"/elsewhere"_qs));
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The outside picture has the same file name as the avatar but another colour, so the pixel
    // checks at the end can tell a copy under a new name from an overwritten file.
    const QString outside = pictures.path() + u"/elsewhere/cat.png"_qs;
    ASSERT_TRUE(blue.save(outside));

    KpConfigUser user(u"Anna"_qs, m_builder->configFolder);
    user.portraitFolder = portrait;
    ASSERT_TRUE(user.SetPassword(u"old-secret"_qs, true));
    QStringList messages;
    {
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, &user, nullptr);
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
        // The order fixes the numbers passed to showPage in these tests: 0 is User, 1 Shortcuts, 2
        // Pen, 3 Handwriting recognition and 4 Other.
        EXPECT_EQ(names, (QStringList{u"User"_qs, u"Shortcuts"_qs, u"Pen"_qs, u"Handwriting recognition"_qs, u"Other"_qs}));
        sheet.showMessage = [&](const QString& m) { messages << m; };
        std::pair<QString, QString> typed{u"wrong"_qs, u"new-secret"_qs};
        // The callback returns the current and the new password as typed at the moment of the
        // click, so changing typed is enough for the second attempt.
        sheet.askPasswordChange = [&] { return std::optional(typed); };
        sheet.changePasswordButton()->click();
        EXPECT_EQ(messages, QStringList{u"Password error!"_qs}) << "a wrong current password changes nothing";
        typed = {u"old-secret"_qs, u"new-secret"_qs};
        sheet.changePasswordButton()->click();
        // Still the one message from the failed attempt: a successful change says nothing.
        EXPECT_EQ(messages.size(), 1);

        // A picture from another folder is copied in beside the avatar of the same name.
        sheet.chooseAvatarFile = [&] { return outside; };
        sheet.changeAvatarButton()->click();
        EXPECT_EQ(sheet.avatarPath(), portrait + u"cat (2).png"_qs);
        EXPECT_FALSE(sheet.changeAvatarButton()->icon().isNull());
        sheet.resize(420, 320);
        EXPECT_TRUE(sheet.grab().save(kptest::testOutputFile(QStringLiteral("setup-user.png"))));

        sheet.showPage(1);
        // The path takes a detour on purpose. It must be stored in its shortest form,
        // /opt/tools/board.sh, as the loaded user shows below.
        sheet.chooseResourceFile = [] { return u"/opt/tools/../tools/board.sh"_qs; };
        sheet.findChild<QPushButton*>(u"AddResource"_qs)->click();
        sheet.resourceList()->addItem(u"  "_qs); // an emptied entry is dropped
        sheet.accept();
    }
    EXPECT_EQ(QImage(portrait + u"cat.png"_qs).pixelColor(0, 0), QColor(Qt::red)) << "the avatar there stays as it was";
    EXPECT_EQ(QImage(portrait + u"cat (2).png"_qs).pixelColor(0, 0), QColor(Qt::blue));
    QFile file(user.configFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so a password or a folder would be found under whatever key it
    // had been written.
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("new-secret"));
    EXPECT_FALSE(text.contains("old-secret"));
    EXPECT_FALSE(text.contains(pictures.path().toUtf8())) << "only the avatar's file name is stored";

    KpConfigUser stored(u"Anna"_qs, m_builder->configFolder);
    // The file holds only the avatar's name, so the folder has to be set before Load for iconFile
    // to come out as a full path.
    stored.portraitFolder = portrait;
    ASSERT_TRUE(stored.Load());
    EXPECT_TRUE(verifyPassword(stored.passwordHash(), u"new-secret"_qs));
    EXPECT_FALSE(verifyPassword(stored.passwordHash(), u"old-secret"_qs));
    EXPECT_EQ(stored.iconFile, portrait + u"cat (2).png"_qs);
    EXPECT_EQ(stored.externalResource, QStringList{u"/opt/tools/board.sh"_qs});

    // A protected user must type the password before the avatar changes; the
    // toggle-style main toolbar leaves the Shortcuts page out.
    stored.needValidate = true;
    // The last argument leaves the Shortcuts page out, which is why there is no resource list and
    // its accessor gives null.
    CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, &stored, nullptr, false);
    EXPECT_EQ(sheet.resourceList(), nullptr);
    sheet.chooseAvatarFile = [&] { return portrait + u"cat.png"_qs; };
    int asked = 0;
    // The old password is no longer valid after the change above, so the prompt's answer is
    // refused. It is asked once per click and not repeated after a wrong answer.
    sheet.passwordPrompt = [&](const KpConfigUser&) { ++asked; return std::optional(u"old-secret"_qs); };
    sheet.changeAvatarButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sheet.avatarPath(), portrait + u"cat (2).png"_qs) << "refused: the avatar stays";
    sheet.passwordPrompt = [&](const KpConfigUser&) { return std::optional(u"new-secret"_qs); };
    sheet.changeAvatarButton()->click();
    EXPECT_EQ(sheet.avatarPath(), portrait + u"cat.png"_qs) << "a picture of the portrait folder is taken as it is";
    // The picture already lies in the portrait folder, so no further numbered copy may appear
    // beside it.
    EXPECT_FALSE(QFile::exists(portrait + u"cat (3).png"_qs));
}

// Confirming the sheet hands the user's highlighter and smoothing settings
// to the open lesson; the defaults for the pens go back only when asked.
TEST_F(SetupSheet, ConfirmedSettingsReachTheLessonsOptionsAndPens) {
    auto* user = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    ASSERT_EQ(m_builder->AddUser(user), 1);
    ASSERT_EQ(m_builder->SwitchUser(user), 1);
    user->fluorescentTransparency = 50.f;
    user->fluorescentScale = 1.4f;
    user->smoothness = 3.5f;
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_NE(lesson, nullptr);
    kp::ComPtr<IKpDataOptions> options;
    ASSERT_EQ(lesson->get_DataOptions(options.put()), S_OK);
    auto option = [&](DataOptionsType type) {
        QString v;
        options->GetProperty(type, &v);
        return v;
    };
    kptest::scriptedQuestions(*frame).setupSheet = [](const QString&) { return true; };
    EXPECT_TRUE(frame->OnFrameCommand(35307));
    // 50 per cent of 255 is 127.5, and the fraction is dropped. The lesson stores the option as
    // text, so the number is compared as a string.
    EXPECT_EQ(option(dataOptionsFlurescentInitTrans), u"127"_qs);
    // The user's value is a float, and 1.4f widened to double is not equal to 1.4. The comparison
    // holds only if the option's text is the short decimal form.
    EXPECT_EQ(option(dataOptionsFlurescentWidthRatio).toDouble(), 1.4);
    EXPECT_EQ(option(dataOptionsFitError).toDouble(), 3.5);

    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    kp::ComPtr<IKpRenderProperty> pen;
    ASSERT_EQ(modules->GetPenRenderProperty(-1, pen.put()), S_OK);
    // A width and colour other than the defaults 5 and 0xFF0000, so that the reset further down
    // has something to change.
    pen->SetWidth(12.f);
    pen->SetDrawColor(0x00FF00);
    float width = 0;
    pen->GetWidth(&width);
    EXPECT_EQ(width, 12.f) << "the sheet leaves the pens as they are";

    // Resetting the pens: defaults, the textures only when both are there.
    kptest::TempRoot textures;
    KpConfigUser::ApplyOptions reset;
    reset.resetPens = true;
    reset.textureFolder = textures.path() + u"/"_qs;
    QList<std::pair<int32_t, int>> values;
    // The reset also reports the new values by command id, so that controls can follow the pens.
    // The list compared below fixes the order as well: 37533, then 37553 with the default width 5,
    // then 37636.
    reset.setCommandValue = [&](int32_t id, int v) { values.push_back({id, v}); };
    user->ApplySettings(lesson, reset);
    pen->GetWidth(&width);
    ULONG colour = 0;
    pen->GetDrawColor(&colour);
    EXPECT_EQ(width, 5.f);
    // Only the lower 24 bits hold the colour; whatever the top byte carries is masked off before
    // comparing.
    EXPECT_EQ(colour & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(values, (QList<std::pair<int32_t, int>>{{37533, 255}, {37553, 5}, {37636, 255}}));
    QString texture;
    pen->GetDrawTexture(&texture);
    EXPECT_NE(texture, reset.textureFolder + u"TE01.bmp"_qs) << "missing textures are not set";
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::gray);
    ASSERT_TRUE(tile.save(reset.textureFolder + u"TE01.bmp"_qs));
    ASSERT_TRUE(tile.save(reset.textureFolder + u"TE02.bmp"_qs));
    // The same reset again, now that both picture files exist: TE01 becomes the pen's draw texture
    // and TE02 its fill texture.
    user->ApplySettings(lesson, reset);
    pen->GetDrawTexture(&texture);
    EXPECT_EQ(texture, reset.textureFolder + u"TE01.bmp"_qs);
    pen->GetFillTexture(&texture);
    EXPECT_EQ(texture, reset.textureFolder + u"TE02.bmp"_qs);
    user->ApplySettings(nullptr, reset); // no lesson: nothing, no crash
}

// A user who becomes current hands the user's settings to the open lesson
// and starts with the default pens; switching back does the same.
TEST_F(SetupSheet, SwitchingUsersAppliesTheirSettingsToTheOpenLesson) {
    // The frame and its lesson come first, so that each later switch of users meets an open lesson
    // to apply the settings to.
    CKpMFCMainFrame* frame = makeFrame();
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_NE(lesson, nullptr);
    kp::ComPtr<IKpDataOptions> options;
    ASSERT_EQ(lesson->get_DataOptions(options.put()), S_OK);
    auto option = [&](DataOptionsType type) {
        QString v;
        options->GetProperty(type, &v);
        return v.toDouble();
    };
    kp::ComPtr<IKpModules> modules;
    ASSERT_EQ(lesson->get_Modules(modules.put()), S_OK);
    kp::ComPtr<IKpRenderProperty> pen;
    ASSERT_EQ(modules->GetPenRenderProperty(-1, pen.put()), S_OK);
    // Width and colour are checked together, and w and c start at 0, so a failed read cannot pass
    // for the default pen of width 5 and colour 0xFF0000.
    auto penIs = [&](float width, ULONG colour) {
        float w = 0;
        ULONG c = 0;
        pen->GetWidth(&w);
        pen->GetDrawColor(&c);
        return w == width && (c & 0xFFFFFFu) == colour;
    };

    auto* anna = new KpConfigUser(u"Anna"_qs, m_builder->configFolder);
    anna->smoothness = 3.5f;
    anna->fluorescentScale = 1.4f;
    auto* ben = new KpConfigUser(u"Ben"_qs, m_builder->configFolder);
    ben->smoothness = 1.25f;
    ASSERT_EQ(m_builder->AddUser(anna), 1);
    ASSERT_EQ(m_builder->AddUser(ben), 1);
    pen->SetWidth(12.f);
    pen->SetDrawColor(0x00FF00);
    ASSERT_EQ(m_builder->SwitchUser(anna), 1);
    EXPECT_EQ(option(dataOptionsFitError), 3.5);
    EXPECT_EQ(option(dataOptionsFlurescentWidthRatio), 1.4);
    EXPECT_TRUE(penIs(5.f, 0xFF0000)) << "the new user starts with the default pens";

    // A width that a reset would undo. Switching to the user who is already current still returns
    // 1 but must not reset the pens; the colour is the default only because the first switch had
    // set it.
    pen->SetWidth(9.f);
    ASSERT_EQ(m_builder->SwitchUser(anna), 1);
    EXPECT_TRUE(penIs(9.f, 0xFF0000)) << "the user who stays keeps the pen";
    ASSERT_EQ(m_builder->SwitchUser(ben), 1);
    EXPECT_EQ(option(dataOptionsFitError), 1.25);
    EXPECT_TRUE(penIs(5.f, 0xFF0000));
}

// The handwriting page offers what the handwriting tool's settings file
// lists, honours the user's earlier choices, writes and announces them on OK;
// "Restore default settings" goes back to the file's defaults at once.
TEST_F(SetupSheet, HandwritingChoicesComeFromTheToolsFileAndAreAnnounced) {
    // Rewrites the whole settings file with another language list and leaves the other entries
    // alone. The file closes when the lambda returns, so a sheet opened afterwards reads the
    // complete text. Whether the list ends in ";" matters to the cases below.
    auto writeSettings = [&](const QString& languages) {
        QFile f(m_builder->configFolder + u"ScribletConfig.xml"_qs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<RecognizeConfig><Settings RecogLangList=\"%1\" CurRecogLang=\"1033\" "
                               "DefaultRecogLang=\"2052\" RecogLangTimes=\"500;800;1200\" DefaultRecogTime=\"500\" "
                               "RecogLangFontSize=\"-1;24;36\" DefaultRecogFontSize=\"24\"/></RecognizeConfig>")
                    .arg(languages)
                    .toUtf8());
    };
    writeSettings(u"2052;1033;"_qs);
    KpConfigUser user(u"Anna"_qs, m_builder->configFolder);
    // Only the time is chosen by the user. The language and the font size therefore have to come
    // from the file when the page is first shown.
    user.disTime = 800;
    ASSERT_TRUE(user.Save());
    QList<std::pair<int, int>> announced;
    {
        CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, &user, nullptr);
        sheet.announceTextInfo = [&](int kind, int value) { announced.push_back({kind, value}); };
        sheet.showPage(3);
        // 1033 is the file's current language and is preferred to its default, 2052, because the
        // list names it with a closing ";".
        EXPECT_EQ(sheet.handwritingList(0)->currentText(), u"English"_qs);
        EXPECT_EQ(sheet.handwritingList(0)->count(), 2);
        EXPECT_EQ(sheet.handwritingList(1)->currentData().toInt(), 800) << "the user's earlier choice";
        EXPECT_EQ(sheet.handwritingList(2)->currentText(), u"24"_qs);
        EXPECT_EQ(sheet.handwritingList(2)->itemText(0), u"Auto"_qs);
        // Entry 0 is "Auto", stored as -1, which is the value announced and saved below.
        sheet.handwritingList(2)->setCurrentIndex(0);
        sheet.findChild<QTabWidget*>()->setCurrentIndex(3);
        sheet.resize(420, 320);
        EXPECT_TRUE(sheet.grab().save(kptest::testOutputFile(QStringLiteral("setup-handwriting.png"))));
        sheet.accept();
    }
    // The kinds are 0 for language, 1 for time and 2 for font size. All three are announced on OK,
    // including the time, which was not changed in the sheet.
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 1033}, {1, 800}, {2, -1}}));
    KpConfigUser stored(u"Anna"_qs, m_builder->configFolder);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(std::make_tuple(stored.disLanguage, stored.disTime, stored.disFontSize), std::make_tuple(1033, 800, -1));

    // Without the final ";" the file's current language does not count: its default does.
    writeSettings(u"2052;1033"_qs);
    // Emptied so that the next comparison holds only what restoring the defaults announces, before
    // any OK.
    announced.clear();
    CSystemSetupSheet sheet(u"System configuration"_qs, nullptr, &stored, nullptr);
    sheet.announceTextInfo = [&](int kind, int value) { announced.push_back({kind, value}); };
    sheet.showPage(3);
    EXPECT_EQ(sheet.handwritingList(0)->currentData().toInt(), 1033) << "the user's own choice still wins";
    sheet.restoreDefaults();
    EXPECT_EQ(sheet.handwritingList(0)->currentData().toInt(), 2052);
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 2052}, {1, 500}, {2, 24}}));
    sheet.reject();
    // The sheet was cancelled, yet the defaults are in the file: restoring on this page saves
    // immediately, unlike the pen widths, which wait for OK.
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(std::make_tuple(stored.disLanguage, stored.disTime, stored.disFontSize), std::make_tuple(2052, 500, 24))
        << "written at once, before any OK";

    // An entry is a number: "11033;" does not name 1033.
    writeSettings(u"2052;11033;1033"_qs);
    // Ben has made no choice, so the file decides. Searching the list for the text "1033;" would
    // find it inside "11033;" and choose the wrong language. The true 1033 at the end has no ";"
    // and does not count, which leaves the default 2052.
    KpConfigUser ben(u"Ben"_qs, m_builder->configFolder);
    CSystemSetupSheet third(u"System configuration"_qs, nullptr, &ben, nullptr);
    third.showPage(3);
    EXPECT_EQ(third.handwritingList(0)->currentData().toInt(), 2052);
    third.reject();
}

} // namespace

