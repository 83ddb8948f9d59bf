// Insert > Question...: the dialog's fields become a question on the
// current slide through the lesson's question manager (description first,
// then the options as filled, the labels chosen, the settings), and a
// dialog without any text, a cancelled one or a lesson without manager
// makes none.
#include "LessonTestKit.h"

#include "frame/window/KpQuestionDialog.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "tests/support/KpQuestionPartFakes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace kptest;
using List = CKpPrimitiveItems::List;

namespace {

// Registers the part builder before a test inserts anything, so that the items a question is made
// of can be created by name.
struct DialogFixture : LessonFixture {
    DialogFixture() {
        kp::ComPtr<QuestionPartBuilder> builder = QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
    // The hook is a global, so it is cleared here; otherwise the next test would run this one's
    // lambda.
    ~DialogFixture() { kp::frame::g_runQuestionDialog = {}; }
    // Gives a null pointer when the first slide has no question. It calls through the manager, so
    // it may be used only while the slides have one.
    kp::ComPtr<IKpQuestion> question() {
        kp::ComPtr<IKpQuestionManager> m;
        slides()->GetQuestionManager(m.put());
        kp::ComPtr<IKpQuestion> q;
        m->GetQuestionFromSlide(0, q.put());
        return q;
    }
};

TEST(QuestionDialog, OkPutsTheQuestionOnTheCurrentSlide) {
    DialogFixture f;
    // The hook plays the user: it fills the fields and returns the code the dialog would have
    // ended with.
    kp::frame::g_runQuestionDialog = [](kp::frame::QuestionDialog& d) {
        d.title->setText(QStringLiteral("Rivers"));
        d.type->setCurrentIndex(SingleSelect);
        d.labels->setCurrentIndex(1);  // numbers
        d.description->setText(QStringLiteral("Which is the longest?"));
        d.options[0]->setText(QStringLiteral("Nile"));
        d.options[1]->setText(QStringLiteral("Amazon"));
        d.rightAnswer->setText(QStringLiteral("1"));
        d.time->setValue(30);
        d.score->setValue(2);
        d.attachments->setText(QStringLiteral("map.png"));
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(kp::frame::InsertQuestionFromDialog(f.ip(), nullptr), S_OK);
    kp::ComPtr<IKpQuestion> q = f.question();
    ASSERT_TRUE(q);
    QString text;
    q->GetQuestionTitle(&text);
    EXPECT_EQ(text, QStringLiteral("Rivers"));
    q->GetQuestionDescription(&text);
    EXPECT_EQ(text, QStringLiteral("Which is the longest?"));
    // Options count from 1 in the question but from 0 in the dialog, so options[1] is read back as
    // option 2, with its number label in front of the text.
    q->GetQuestionOption(2, &text);
    EXPECT_EQ(text, QStringLiteral("2.   Amazon"));
    q->GetAttachFiles(&text);
    EXPECT_EQ(text, QStringLiteral("map.png|")) << "a last path gets its bar";
    int32_t n = 0;
    q->GetResponseNum(&n);
    // Two option fields were filled, and only those count.
    EXPECT_EQ(n, 2);
    q->GetQuestionTime(&n);
    EXPECT_EQ(n, 30);
    // 1 question + 1 description + 2 options + 1 attachment = 5 items; the title adds none.
    EXPECT_EQ(f.items()->GetItemCount(List::Shown), 5) << "the question, its text, two options and the picture";
}

TEST(QuestionDialog, NothingIsMadeWithoutTextOrWhenCancelled) {
    DialogFixture f;
    // Accepted with no field touched: the lack of text alone has to give S_FALSE.
    kp::frame::g_runQuestionDialog = [](kp::frame::QuestionDialog&) { return int(QDialog::Accepted); };
    EXPECT_EQ(kp::frame::InsertQuestionFromDialog(f.ip(), nullptr), S_FALSE);
    // The reverse case: there is a text, but the Rejected code must win over it.
    kp::frame::g_runQuestionDialog = [](kp::frame::QuestionDialog& d) {
        d.description->setText(QStringLiteral("d"));
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(kp::frame::InsertQuestionFromDialog(f.ip(), nullptr), S_FALSE);
    // Checked before the manager is taken away, because question() needs it.
    EXPECT_FALSE(f.question());
    EXPECT_EQ(f.items()->GetItemCount(List::Shown), 0);
    f.slides()->SetQuestionManager(nullptr);
    // The hook still answers Rejected, which gave S_FALSE above, so E_FAIL here shows that the
    // missing manager decides the result.
    EXPECT_EQ(kp::frame::InsertQuestionFromDialog(f.ip(), nullptr), E_FAIL);
    EXPECT_EQ(kp::frame::InsertQuestionFromDialog(nullptr, nullptr), E_FAIL);
}

} // namespace
