// The question wizard on a real X display, as a teacher uses it: the kind,
// Next, Complete and Back pressed with the pointer through XTest, the text
// typed, and Escape closing it. Screenshots of every page are left in the
// build's screenshot folder.
#include "../LessonTestKit.h"

#include "frame/young/dialogs/SlideSettingsDlg.h"
#include "frame/young/dialogs/Wizard.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "support/XvfbWidgetApp.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "support/TestOutput.h"
#include "tests/support/Waits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <gtest/gtest.h>

using kp::young::CWizard;

namespace {

// A check mark or radio button takes a press only on its mark and text:
// those are pressed at their left end.
void click(kptest::XTestPointer& pointer, QWidget* widget) {
    // Any abstract button that is not a push button counts as a mark and is pressed 8 pixels in
    // from its left edge, at half its height. The centre of a wide one could lie beyond its text,
    // where the press would do nothing.
    const bool mark = qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QPushButton*>(widget);
    const QPoint at = widget->mapToGlobal(mark ? QPoint(8, widget->height() / 2) : widget->rect().center());
    // The press goes to whatever lies under the pointer, so the widget must be on screen and
    // uncovered. Its events come back through the X server after this function returns, which is
    // why callers wait for the effect of a click before they go on.
    pointer.moveTo(at.x(), at.y());
    pointer.press();
    pointer.release();
}

// One connection to the display's XTest for the whole program.
kptest::XTestPointer& sharedPointer() {
    // Built on the first call, so a test has to have the application running through xvfbWidgetApp
    // before it asks for the pointer.
    static kptest::XTestPointer pointer;
    return pointer;
}

void screenshot(QWidget* window, const QString& name) {
    kptest::screenAtRest();
    const QRect r = window->frameGeometry();
    // Window id 0 grabs from the screen itself, so the picture shows what is displayed in that
    // rectangle, window frame included, even where something else lies over it.
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(kptest::testOutputFile(name));
}

TEST(QuestionWizardXvfb, ATeacherWritesATrueFalseQuestionWithThePointer) {
    if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer& pointer = sharedPointer();
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    kptest::LessonFixture f;
    kp::ComPtr<kptest::QuestionPartBuilder> builder = kptest::QuestionPartBuilder::create();
    f.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    kp::ComPtr<IKpQuestionManager> manager;
    // The manager is fetched apart from the wizard, so the finished question is later read from
    // the lesson and not from the wizard's own fields.
    f.slides()->GetQuestionManager(manager.put());

    CWizard w(f.ip());
    w.setExtendedKinds(1);
    w.Initialize();
    w.move(100, 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    screenshot(&w, QStringLiteral("wizard-1-kind.png"));
    click(pointer, w.kindTrueFalse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.kindTrueFalse->isChecked(); }, 3000));
    click(pointer, w.next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == 1; }, 3000));
    click(pointer, w.next);  // no content yet: the mark turns red
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.required->highlighted(); }, 3000));
    // The mark alone proves little: Next must also have kept the wizard on the content page.
    EXPECT_EQ(w.currentPage(), 1);
    screenshot(&w, QStringLiteral("wizard-2-required.png"));
    // The pointer gives the field its focus, but the letters are sent by QTest straight to the
    // widget and do not pass through the X server.
    click(pointer, w.content);
    QTest::keyClicks(w.content, QStringLiteral("The sun is a star"));
    click(pointer, w.title);
    QTest::keyClicks(w.title, QStringLiteral("Sky"));
    click(pointer, w.back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == 0; }, 3000));
    EXPECT_TRUE(w.content->toPlainText().isEmpty()) << "back on the kind page the text starts again";
    click(pointer, w.next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == 1; }, 3000));
    // Going back emptied the content, so it is typed again; without it Next would stop at the red
    // mark as before.
    click(pointer, w.content);
    QTest::keyClicks(w.content, QStringLiteral("The sun is a star"));
    click(pointer, w.next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.currentPage() == 2; }, 3000));
    EXPECT_TRUE(w.isFalse->isVisible());
    click(pointer, w.isFalse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isFalse->isChecked(); }, 3000));
    screenshot(&w, QStringLiteral("wizard-3-answer.png"));
    click(pointer, w.complete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 3000));
    // Closing only hides the dialog. It lives on the stack until the test ends, so its result can
    // still be read here.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    kp::ComPtr<IKpQuestion> q;
    // The call is used to fetch a question through its out pointer. The only question in the
    // lesson answers to 1, so the numbers do not start at 0.
    ASSERT_EQ(manager->ModifyQuestion(1, q.put()), S_OK);
    ASSERT_TRUE(q);
    QString answer, text;
    q->GetRightAnswer(&answer);
    q->GetQuestionDescription(&text);
    EXPECT_EQ(answer, QString(QChar(0x5426)));
    EXPECT_EQ(text, QStringLiteral("The sun is a star"));

    // Escape leaves a second wizard with nothing written.
    CWizard second(f.ip());
    second.Initialize();
    second.move(100, 60);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second, 30000));
    // No kind is picked this time: Next accepts the one the wizard opens with.
    click(pointer, second.next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.currentPage() == 1; }, 3000));
    screenshot(&second, QStringLiteral("wizard-4-single-choice.png"));
    // The media file button opens the file chooser; Escape there adds nothing.
    bool chooserSeen = false;
    // A modal chooser can run its own event loop inside the wait below, and the test would then
    // stand still until it closes. A timer still fires in that loop, so the Escape is sent from
    // there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // The picture is taken on the first tick that finds the chooser; later ticks only
            // repeat the Escape until it has gone.
            if (!chooserSeen) screenshot(chooser, QStringLiteral("wizard-5-media-chooser.png"));
            chooserSeen = true;
            QTest::keyClick(chooser, Qt::Key_Escape);
        }
    });
    closer.start(200);
    click(pointer, second.findChild<QPushButton*>(QStringLiteral("42861.browse")));
    // Both halves are needed: before the chooser opens there is no modal widget either, so the
    // second half alone would be true at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserSeen && !QApplication::activeModalWidget(); }, 10000));
    closer.stop();
    EXPECT_EQ(second.media->count(), 0);
    QTest::keyClick(&second, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.isVisible(); }, 3000));
    EXPECT_EQ(second.result(), QDialog::Rejected);
    int32_t count = 0;
    manager->GetQuestionCount(&count);
    // One question in all: Complete wrote exactly one, and the wizard left with Escape added none.
    EXPECT_EQ(count, 1);
}

TEST(QuestionWizardXvfb, TheSlideSizeDialogTakesATypedSizeAndClosesWithEscape) {
    if (!kptest::xvfbWidgetApp(QSize(1280, 800))) GTEST_SKIP() << "no Xvfb";
    kptest::XTestPointer& pointer = sharedPointer();
    if (!pointer.ok()) GTEST_SKIP() << "no XTest on the display";
    kptest::LessonFixture f;
    f.slides()->put_SlidesParameter(QStringLiteral("SlideSize"), KpVariant(QStringList{QStringLiteral("1000"), QStringLiteral("700")}));
    // The last choice is shared by all dialogs of this class, so it is set before the dialog is
    // built; the list then opens on the user-defined entry whatever ran earlier.
    kp::young::TevSlideSettingsDlg::LastSpecialChoice() = kp::young::TevSlideSettingsDlg::kUserDefined;
    kp::young::TevSlideSettingsDlg d(f.slides());
    d.move(100, 60);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 30000));
    EXPECT_EQ(d.sizeList->currentIndex(), kp::young::TevSlideSettingsDlg::kUserDefined);
    click(pointer, d.widthBox);
    // Selecting the old width first makes the typed digits replace it instead of joining it.
    QTest::keyClick(d.widthBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.widthBox, QStringLiteral("7000"));
    screenshot(&d, QStringLiteral("slide-size-typed.png"));
    click(pointer, d.findChild<QPushButton*>(QStringLiteral("1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 3000));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The typed 7000 comes back as 5000: a width that is too large is cut down and the dialog
    // still closes as accepted. The height was not touched and keeps the 700 set at the start.
    EXPECT_EQ(d.widthText(), QStringLiteral("5000"));
    EXPECT_EQ(d.heightText(), QStringLiteral("700"));

    kp::young::TevSlideSettingsDlg again(f.slides());
    again.move(100, 60);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, 30000));
    QTest::keyClick(&again, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isVisible(); }, 3000));
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

} // namespace
