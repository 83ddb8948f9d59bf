// The question wizard over a lesson's own question manager: what each kind
// of question writes, the rows and labels on offer, the content that must
// be there, and a question rewritten in place of the one loaded.
#include "LessonTestKit.h"

#include "frame/young/dialogs/Wizard.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "tests/support/KpQuestionPartFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kptest;
using kp::young::CWizard;

namespace {

// A lesson whose presentation can also build the question part fakes, because their builder is
// registered before a wizard runs. The accessors keep no state: each call asks the lesson's slides
// for the manager again, so a count or question read after a wizard closes is what the lesson
// holds at that moment.
struct WizardFixture : LessonFixture {
    WizardFixture() {
        kp::ComPtr<QuestionPartBuilder> builder = QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
    kp::ComPtr<IKpQuestionManager> manager() {
        kp::ComPtr<IKpQuestionManager> m;
        slides()->GetQuestionManager(m.put());
        return m;
    }
    int count() {
        int32_t n = 0;
        manager()->GetQuestionCount(&n);
        return n;
    }
    // Ordinals count from 1, so the default is the first question. The pointer stays null if the
    // manager hands nothing back, and Read does not check for that.
    kp::ComPtr<IKpQuestion> question(int ordinal = 1) {
        kp::ComPtr<IKpQuestion> q;
        manager()->ModifyQuestion(ordinal, q.put());
        return q;
    }
};

// A copy of a question's fields, taken once in the constructor; later changes to the question do
// not show in it. The -1 starting values let a test tell a stored 0 from a getter that wrote
// nothing. The pointer must not be null.
struct Read {
    QString title, description, answer, files, options[6];
    int32_t num = -1, time = -1;
    VARIANT_BOOL letters = VARIANT_FALSE;
    float score = -1;
    QuestionType type = Subjective;
    explicit Read(IKpQuestion* q) {
        q->GetQuestionTitle(&title);
        q->GetQuestionDescription(&description);
        q->GetRightAnswer(&answer);
        q->GetAttachFiles(&files);
        q->GetResponseNum(&num);
        q->GetResponseType(&letters);
        q->GetQuestionTime(&time);
        q->GetQuestionScore(&score);
        q->GetQuestionType(&type);
        // Needs num, so GetResponseNum has to run earlier. Option i lands in slot i - 1: with num
        // 4, slots 0 to 3 are filled and the last two stay null. The bound of 6 keeps a larger num
        // inside the array.
        for (int i = 1; i <= num && i <= 6; ++i) q->GetQuestionOption(i, &options[i - 1]);
    }
};

// Qt emits activated only when a user picks an entry, not from setCurrentIndex, so the signal is
// sent by hand to reach the wizard's handler. Index 0 gives digit labels and index 1 letters.
void chooseLabels(CWizard& w, int index) {
    w.labelType->setCurrentIndex(index);
    emit w.labelType->activated(index);
}
// The list starts at two options, hence n - 2: four options sit at index 2. Choose the labels
// first, since they decide how far the list goes: n may reach 4 with letters and 6 with digits.
void chooseCount(CWizard& w, int n) {
    w.optionCount->setCurrentIndex(n - 2);
    emit w.optionCount->activated(n - 2);
}

TEST(QuestionWizard, ChoiceQuestionsWriteTheirAnswerOptionsAndFiles) {
    WizardFixture f;
    {
        CWizard w(f.ip());
        w.Initialize();
        EXPECT_FALSE(w.back->isEnabled());
        EXPECT_FALSE(w.complete->isEnabled());
        w.kindSingle->setChecked(true);
        w.OnNext();
        ASSERT_EQ(w.currentPage(), 1);
        chooseLabels(w, 1);
        chooseCount(w, 4);
        EXPECT_EQ(w.rowLabel[2]->text(), QStringLiteral("C."));
        // Rows count from 0, so with four options row 4 is the first one out of use.
        EXPECT_FALSE(w.option[4]->isEnabled());
        w.title->setText(QStringLiteral("Rivers"));
        w.content->setPlainText(QStringLiteral("Which is longest?"));
        for (int i = 0; i < 4; ++i) w.option[i]->setText(QStringLiteral("river %1").arg(i + 1));
        // Row 2 is the third row, which is stored as "C" under letter labels. click() also emits
        // clicked, which setChecked() would not.
        w.answerRadio[2]->click();
        w.media->addItem(QStringLiteral("p1"));
        w.media->addItem(QStringLiteral("p2"));
        w.media->addItem(QStringLiteral("bad|name"));  // left out: it would split
        // Completed straight from page 1, so the time and score read back below are the wizard's
        // defaults, both 5.
        w.complete->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    ASSERT_EQ(f.count(), 1);
    Read r(f.question().get());
    EXPECT_EQ(r.type, SingleSelect);
    EXPECT_EQ(r.num, 4);
    EXPECT_NE(r.letters, VARIANT_FALSE);
    EXPECT_EQ(r.answer, QStringLiteral("C"));
    EXPECT_EQ(r.title, QStringLiteral("Rivers"));
    // Every name is closed by a bar, the last one too.
    EXPECT_EQ(r.files, QStringLiteral("p1|p2|"));
    // Only the end is compared, because a stored option may carry its label before the text.
    EXPECT_TRUE(r.options[3].endsWith(QStringLiteral("river 4"))) << r.options[3].toStdString();
    EXPECT_EQ(r.time, 5);
    EXPECT_FLOAT_EQ(r.score, 5.0f);

    {
        CWizard w(f.ip());
        w.Initialize();
        w.kindMultiple->setChecked(true);
        w.OnNext();
        chooseLabels(w, 0);
        chooseCount(w, 5);
        w.content->setPlainText(QStringLiteral("Primes?"));
        // Rows 0, 2 and 3 have the digit labels 1, 3 and 4, which are joined in row order into
        // "134".
        for (int row : {0, 2, 3}) w.answerCheck[row]->click();
        EXPECT_EQ(w.choiceAnswer(), QStringLiteral("134"));
        w.OnNext();
        // Page 2 is the last page, so there is nowhere further to go.
        EXPECT_FALSE(w.next->isEnabled());
        w.toNewSlide->setChecked(true);
        w.complete->click();
    }
    ASSERT_EQ(f.count(), 2);
    Read m(f.question(2).get());
    EXPECT_EQ(m.type, MultiSelect);
    EXPECT_EQ(m.answer, QStringLiteral("134"));
    EXPECT_EQ(m.num, 5);
    EXPECT_EQ(m.letters, VARIANT_FALSE);
}

TEST(QuestionWizard, NumericTrueFalseAndTheRequiredContent) {
    WizardFixture f;
    {
        CWizard w(f.ip());
        w.Initialize();
        w.kindNumeric->setChecked(true);
        w.OnNext();
        EXPECT_FALSE(w.option[0]->isEnabled());
        EXPECT_FALSE(w.labelType->isEnabled());
        w.complete->click();  // no content yet
        EXPECT_TRUE(w.required->highlighted());
        EXPECT_EQ(w.required->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(f.count(), 0) << "nothing is made without content";
        w.OnNext();
        EXPECT_EQ(w.currentPage(), 1) << "Next stays on the page without content";
        w.content->setPlainText(QStringLiteral("  7 x 6  "));
        w.complete->click();
    }
    ASSERT_EQ(f.count(), 1);
    Read n(f.question().get());
    EXPECT_EQ(n.type, NumberFill);
    EXPECT_EQ(n.answer, QString());
    EXPECT_EQ(n.num, 0);
    EXPECT_EQ(n.time, 5);
    EXPECT_FLOAT_EQ(n.score, 5.0f);
    EXPECT_EQ(n.description, QStringLiteral("  7 x 6  ")) << "the content is written as typed";

    // Each round adds one question on a new slide, so the newest has the ordinal count() and the
    // total ends at 1 + 2 = 3.
    for (bool truth : {true, false}) {
        CWizard w(f.ip());
        w.Initialize();
        w.kindTrueFalse->setChecked(true);
        w.OnNext();
        w.content->setPlainText(QStringLiteral("Sky is blue"));
        w.OnNext();
        ASSERT_EQ(w.currentPage(), 2);
        // The dialog is never shown, so isVisible() would be false for every child. isVisibleTo()
        // asks whether the child would appear if the dialog did.
        EXPECT_TRUE(w.isTrue->isVisibleTo(&w));
        EXPECT_FALSE(w.numericAnswer->isVisibleTo(&w));
        (truth ? w.isTrue : w.isFalse)->setChecked(true);
        w.toNewSlide->setChecked(true);
        w.complete->click();
        kp::ComPtr<IKpQuestion> q = f.question(f.count());
        ASSERT_TRUE(q);
        Read t(q.get());
        EXPECT_EQ(t.type, TureOrFalse);
        EXPECT_EQ(t.num, 2);
        // The answer is stored as one character, U+662F for true and U+5426 for false, not as an
        // option label.
        EXPECT_EQ(t.answer, truth ? QString(QChar(0x662F)) : QString(QChar(0x5426)));
    }
    EXPECT_EQ(f.count(), 3);
}

TEST(QuestionWizard, KindsAndRowsOnOffer) {
    WizardFixture f;
    CWizard w(f.ip());
    w.setExtendedKinds(0);
    w.Initialize();
    EXPECT_FALSE(w.kindMultiple->isEnabled());
    EXPECT_FALSE(w.kindNumeric->isEnabled());
    EXPECT_TRUE(w.kindTrueFalse->isEnabled());
    // No kind is picked here, so the page opens for the one Initialize() leaves selected.
    w.OnNext();
    chooseLabels(w, 1);
    EXPECT_EQ(w.optionCount->count(), 3) << "letters offer 2, 3 and 4 options";
    chooseCount(w, 3);
    chooseLabels(w, 0);
    // The choice of 3 survives the change of labels, though the list grows from three entries to
    // five (2 to 6).
    EXPECT_EQ(w.optionCount->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w.optionCount->count(), 5);
    EXPECT_TRUE(w.option[2]->isEnabled());
    EXPECT_FALSE(w.option[3]->isEnabled());
    EXPECT_EQ(w.rowLabel[0]->text(), QStringLiteral("1."));
    w.OnBack();
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_TRUE(w.content->toPlainText().isEmpty());
}

TEST(QuestionWizard, EditingRewritesTheLoadedQuestionInItsPlace) {
    WizardFixture f;
    {
        kp::ComPtr<IKpQuestion> q;
        f.manager()->AppendQuestion(q.put());
        q->PutQuestionType(SingleSelect);
        q->PutResponseType(VARIANT_TRUE);
        q->PutQuestionDescription(QStringLiteral("Old"));
        q->PutResponseNum(3);
        for (int i = 1; i <= 3; ++i) q->PutQuestionOption(i, QStringLiteral("text %1").arg(i));
        q->PutRightAnswer(QStringLiteral("B"));
        q->PutAttachFiles(QStringLiteral("a.png|b.png|"));
        ASSERT_EQ(f.manager()->AddQuestion2CurrentSlide(q.get()), S_OK);
    }
    {
        CWizard w(f.ip());
        // Both setters come before Initialize(), which loads the question and opens on page 1
        // instead of the page of kinds.
        w.setQuestionToEdit(1);
        w.setEditing(true);
        w.Initialize();
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_FALSE(w.back->isEnabled());
        EXPECT_EQ(w.option[0]->text(), QStringLiteral("text 1")) << "the stored label is dropped";
        // The stored "B" maps back to row 1.
        EXPECT_TRUE(w.answerRadio[1]->isChecked());
        EXPECT_EQ(w.media->count(), 2);
        EXPECT_EQ(w.optionCount->currentText(), QStringLiteral("3"));
        // Only the content changes; the answer and files checked below must come through the
        // rewrite untouched.
        w.content->setPlainText(QStringLiteral("New"));
        w.complete->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    ASSERT_EQ(f.count(), 1) << "no second question";
    Read r(f.question().get());
    EXPECT_EQ(r.description, QStringLiteral("New"));
    EXPECT_EQ(r.answer, QStringLiteral("B"));
    EXPECT_EQ(r.files, QStringLiteral("a.png|b.png|"));

    // A true/false question answered "false" opens with that answer on page 3.
    {
        kp::ComPtr<IKpQuestion> q;
        f.manager()->AppendQuestion(q.put());
        q->PutQuestionType(TureOrFalse);
        q->PutQuestionDescription(QStringLiteral("Tf"));
        q->PutResponseNum(2);
        q->PutRightAnswer(QString(QChar(0x5426)));
        f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        ASSERT_EQ(f.manager()->AddQuestion2NewSlide(q.get()), S_OK);
    }
    ASSERT_EQ(f.count(), 2);
    {
        CWizard w(f.ip());
        w.setQuestionToEdit(2);
        w.setEditing(true);
        w.Initialize();
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_FALSE(w.back->isEnabled());
        w.OnNext();
        EXPECT_TRUE(w.isFalse->isChecked());
        // An edited question keeps its slide, so a new one is not on offer.
        EXPECT_FALSE(w.toNewSlide->isEnabled());
        w.isTrue->setChecked(true);
        w.complete->click();
    }
    EXPECT_EQ(f.count(), 2);
    Read t(f.question(2).get());
    EXPECT_EQ(t.answer, QString(QChar(0x662F)));

    // A question that cannot be read leaves nothing to complete.
    CWizard w(f.ip());
    // The lesson has two questions, so ordinal 9 finds none.
    w.setQuestionToEdit(9);
    w.setEditing(true);
    w.Initialize();
    EXPECT_FALSE(w.complete->isEnabled());
    EXPECT_FALSE(w.next->isEnabled());
}

} // namespace
