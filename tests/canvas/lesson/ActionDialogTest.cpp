// The action dialogs offscreen: what each kind shows, the slide list, OK
// turning empty input into Cancel, and the effect dialog without effects.
#include "LessonTestKit.h"

#include "canvas/lesson/KpActionDialogs.h"
#include "platform/win/KpScreenInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kptest;

namespace {
// Finds a control by its object name, so id 214 looks for "ctl_214". The result is null when the
// id is missing or belongs to another widget class.
template <class W>
W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}
void click(QWidget& dialog, int id) {
    QPushButton* button = control<QPushButton>(dialog, id);
    ASSERT_TRUE(button) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}
// Presses a button of the modal dialog that the call opens, once it shows.
void pressWhenShown(std::function<void(QWidget&)> fill, int button) {
    // A zero timer waits for the next event loop, which is the one the modal dialog runs. So this
    // must be called before the dialog opens, and the lambda copies its arguments because the
    // helper has returned by then.
    QTimer::singleShot(0, [fill, button] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        // An empty function means that the dialog is left as it opened.
        if (fill) fill(*dialog);
        click(*dialog, button);
    });
}
} // namespace

TEST(ActionDialog, TheSlideListNamesEverySlideAndStartsOnTheSetOne) {
    LessonFixture f(3);
    auto s = f.setting(CKpActionSetting::kGotoSlide);
    s->m_gotoSlideNetId = f.slideNetId(1);
    CKpActionSetDlg dialog(s.get());
    QComboBox* slides = control<QComboBox>(dialog, 214);
    ASSERT_TRUE(slides);
    ASSERT_EQ(slides->count(), 3);
    EXPECT_EQ(slides->itemText(0), "Slide1");
    EXPECT_EQ(slides->itemText(1), "Slide2");
    EXPECT_EQ(slides->itemText(2), "Slide3");
    EXPECT_EQ(slides->currentIndex(), 1);
    // The dialog is never shown in this test, so isVisible() would be false for each control.
    // isVisibleTo asks whether the control would show together with its dialog.
    EXPECT_TRUE(slides->isVisibleTo(&dialog));
    EXPECT_FALSE(control<QLineEdit>(dialog, 208)->isVisibleTo(&dialog));
    EXPECT_FALSE(control<QLineEdit>(dialog, 211)->isVisibleTo(&dialog));
    slides->setCurrentIndex(2);
    click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s->m_gotoSlideNetId, f.slideNetId(2));

    // A text typed in place of a choice names no slide: Cancel.
    CKpActionSetDlg typed(s.get());
    // setEditText changes the text but not the current index, so reading only the index would
    // still find the slide chosen before.
    control<QComboBox>(typed, 214)->setEditText("Slide9");
    click(typed, 1);
    EXPECT_EQ(typed.result(), QDialog::Rejected);
    // The refused text also clears the NetID that the first dialog had stored.
    EXPECT_EQ(s->m_gotoSlideNetId, 0u);
}

TEST(ActionDialog, OkWithEmptyInputEndsAsCancel) {
    LessonFixture f;
    for (const QString& kind : {CKpActionSetting::kHyperlink, CKpActionSetting::kOpen}) {
        auto s = f.setting(kind);
        // Queued first, because ShowSetParamDlg does not return until its dialog is closed.
        pressWhenShown({}, 1);
        // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare with S_OK
        // to notice a Cancel.
        EXPECT_EQ(s->ShowSetParamDlg(1033), S_FALSE) << kind.toStdString();
    }
    auto link = f.setting(CKpActionSetting::kHyperlink);
    pressWhenShown([](QWidget& d) { control<QLineEdit>(d, 211)->setText("www.x.org/A"); }, 1);
    EXPECT_EQ(link->ShowSetParamDlg(1033), S_OK);
    EXPECT_EQ(link->m_hyperlink, "www.x.org/A");

    auto open = f.setting(CKpActionSetting::kOpen);
    pressWhenShown(
        [](QWidget& d) {
            EXPECT_FALSE(control<QLineEdit>(d, 211)->isVisibleTo(&d));
            control<QLineEdit>(d, 208)->setText("/l/a.pdf");
            control<QCheckBox>(d, 215)->setChecked(true);
        },
        1);
    EXPECT_EQ(open->ShowSetParamDlg(1033), S_OK);
    EXPECT_EQ(open->m_openFileName, "/l/a.pdf");
    EXPECT_TRUE(open->m_includeOpenedFile);

    auto cancelled = f.setting(CKpActionSetting::kHyperlink);
    // Types a link before pressing Cancel, which shows that the setting is written on OK and not
    // while typing.
    pressWhenShown([](QWidget& d) { control<QLineEdit>(d, 211)->setText("www.y.org"); }, 2);
    EXPECT_EQ(cancelled->ShowSetParamDlg(1033), S_FALSE);
    EXPECT_EQ(cancelled->m_hyperlink, "") << "Cancel changes nothing";

    // No setting: the dialog closes itself as Cancel.
    CKpActionSetDlg none(nullptr);
    // No button press is queued here, so a dialog that stayed open would hang the test.
    EXPECT_EQ(none.exec(), QDialog::Rejected);
    // Kinds without a dialog answer at once.
    EXPECT_EQ(CKpActionSetting::Make("actionVisiable", nullptr)->ShowSetParamDlg(1033), S_OK);
}

TEST(ActionDialog, TheEffectDialogWithoutEffectsEndsAsCancel) {
    LessonFixture f;
    auto s = f.setting(CKpActionSetting::kEffect);
    pressWhenShown(
        [](QWidget& d) {
            QTreeWidget* list = control<QTreeWidget>(d, 216);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->topLevelItemCount(), 0);
            EXPECT_EQ(list->headerItem()->text(0), "No.");
            EXPECT_EQ(list->headerItem()->text(1), "Description");
        },
        1);
    // With no row to choose, OK has nothing to store and ends as Cancel, like the empty text
    // fields of the other dialog.
    EXPECT_EQ(s->ShowSetParamDlg(1033), S_FALSE);

    // A row keeps its NetID as data, so a name with ";" can be chosen.
    CKpActionSetEffectDlg dialog(s.get());
    dialog.addEffectRow("fly;in", 99);
    QTreeWidget* list = control<QTreeWidget>(dialog, 216);
    // The row is made current before OK, since the dialog stores a chosen effect and a new row
    // alone is no choice.
    list->setCurrentItem(list->topLevelItem(0));
    click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s->m_effectList, QList<uint64_t>{99});
    // Opened for another kind: it closes as Cancel.
    auto other = f.setting(CKpActionSetting::kOpen);
    CKpActionSetEffectDlg wrong(other.get());
    EXPECT_EQ(wrong.exec(), QDialog::Rejected);
}

TEST(ActionDialog, DialogsAreCentredOnThePrimaryScreen) {
    LessonFixture f;
    kp::win::FixedScreenInfo screens({{QRect(0, 0, 1600, 1000), true}});
    // Must be set before the dialog is made, because its position is checked without showing it.
    // On the 1600 by 1000 screen a dialog 400 wide would stand at x = 600.
    kp::win::setScreenInfo(&screens);
    auto s = f.setting(CKpActionSetting::kHyperlink);
    CKpActionSetDlg dialog(s.get());
    EXPECT_EQ(dialog.x(), (1600 - dialog.width()) / 2);
    EXPECT_EQ(dialog.y(), (1000 - dialog.height()) / 2);
    // The global pointer refers to a local object, so it has to be cleared before this test ends.
    // The checks above are EXPECTs, which let a mismatch go on to this line.
    kp::win::setScreenInfo(nullptr);
}
