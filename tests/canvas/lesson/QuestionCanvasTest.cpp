// What the user sees of a question: its description, six option boxes and
// two attachments painted on the canvas as items of the slide (the question
// itself draws nothing), gone with one delete and back with its undo, and
// the same after the lesson was saved and opened again. Under Xvfb the
// pictures are saved ("question-*.png" in the test output folder).
#include "../window/CanvasTestKit.h"
#include "LessonTestKit.h"
#include "interfaces/IKpCommonParent.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

kp::ComPtr<IKpQuestionManager> managerOf(CanvasFixture& f) {
    kp::ComPtr<IKpQuestionManager> m;
    f.presentation()->slides()->GetQuestionManager(m.put());
    return m;
}

void addParts(CanvasFixture& f) {
    kp::ComPtr<QuestionPartBuilder> builder = QuestionPartBuilder::create();
    f.presentation()->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
}

int inkedInOptions(CanvasFixture& f, IKpQuestion* q) {
    QCoreApplication::sendPostedEvents(); // the options' own updates first; the picture is painted as it is taken
    const QImage shown = f.picture();
    int n = 0;
    kp::ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(q);
    int32_t count = 0;
    parent->GetChildCount(&count);
    for (int32_t i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> part;
        parent->GetChild(i, part.put());
        n += inkedPixels(shown, boxOf(part.get()).toAlignedRect()) > 0 ? 1 : 0;
    }
    return n;
}

TEST(QuestionCanvas, TheQuestionsPartsShowOnTheSlideBeforeAndAfterSaveAndOpen) {
    TempRoot root;
    const QString file = root.file("question.tev");
    {
        CanvasFixture f({900, 700}, 1);
        addParts(f);
        kp::ComPtr<IKpQuestionManager> m = managerOf(f);
        kp::ComPtr<IKpQuestion> q;
        ASSERT_EQ(m->AppendQuestion(q.put()), S_OK);
        q->PutResponseType(VARIANT_TRUE);
        q->PutQuestionDescription(QStringLiteral("Which river is the longest?"));
        for (int i = 1; i <= 6; ++i) q->PutQuestionOption(i, QStringLiteral("river %1").arg(i));
        q->PutAttachFiles(QStringLiteral("map.png|song.mp3|"));
        ASSERT_EQ(inkedInOptions(f, q.get()), 0) << "nothing shows before the question is placed";
        ASSERT_EQ(m->AddQuestion2CurrentSlide(q.get()), S_OK);
        EXPECT_EQ(inkedInOptions(f, q.get()), 9) << "description, six options and two attachments";
        savePictures(f.canvas, "question-on-slide");
        ASSERT_EQ(m->DeleteQuestion(1), S_OK);
        EXPECT_EQ(inkedInOptions(f, q.get()), 0);
        savePictures(f.canvas, "question-deleted");
        ASSERT_EQ(f.presentation()->UndoCommand(), S_OK);
        EXPECT_EQ(inkedInOptions(f, q.get()), 9);
        ASSERT_EQ(static_cast<IKpPresentation*>(f.presentation())->FileSaveAs(file), S_OK);
    }
    CanvasFixture g({900, 700}, 0);
    addParts(g);
    g.presentation()->slides()->RemoveAllSlides();
    ASSERT_EQ(static_cast<IKpPresentation*>(g.presentation())->FileOpen(file), S_OK);
    g.presentation()->slides()->SlideChangeShow(0, nullptr);
    kp::ComPtr<IKpQuestion> back;
    ASSERT_EQ(managerOf(g)->GetQuestionFromSlide(0, back.put()), S_OK);
    ASSERT_TRUE(back);
    EXPECT_EQ(inkedInOptions(g, back.get()), 9);
    savePictures(g.canvas, "question-reopened");
}

} // namespace
