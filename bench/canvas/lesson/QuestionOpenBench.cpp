// Opening a 200-slide lesson with a question on every slide (description,
// six options, two attachments) must take at most 1.2 times as long as
// opening the same lesson whose slides hold those parts as plain items.
// Both lessons are written once; each iteration opens one into a fresh
// presentation. The parts are the tests' stand-in text boxes and media.
#include "canvas/lesson/KpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "tests/canvas/lesson/LessonTestKit.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSlides = 200;

struct Lesson : kptest::LessonFixture {
    explicit Lesson(int slides = 1) : LessonFixture(slides) {
        kp::ComPtr<kptest::QuestionPartBuilder> builder = kptest::QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
};

void fill(IKpQuestion* q) {
    q->PutQuestionTitle(QStringLiteral("Question"));
    q->PutResponseType(VARIANT_TRUE);
    q->PutQuestionDescription(QStringLiteral("Which one is right?"));
    for (int i = 1; i <= 6; ++i) q->PutQuestionOption(i, QStringLiteral("answer %1").arg(i));
    q->PutAttachFiles(QStringLiteral("map.png|song.mp3|"));
}

// The lesson file, with questions or with the same parts as plain items.
QString writeLesson(const kptest::TempRoot& root, bool questions) {
    const QString file = root.file(questions ? "questions.tev" : "plain.tev");
    Lesson f(kSlides);
    kp::ComPtr<IKpQuestionManager> manager;
    f.slides()->GetQuestionManager(manager.put());
    for (int s = 0; s < kSlides; ++s) {
        f.slides()->SlideChangeShow(s, nullptr);
        kp::ComPtr<IKpQuestion> q;
        manager->AppendQuestion(q.put());
        fill(q.get());
        if (questions) {
            manager->AddQuestion2CurrentSlide(q.get());
            continue;
        }
        kp::ComPtr<IKpCommonParent> parent = kp::query<IKpCommonParent>(q.get());
        int32_t count = 0;
        parent->GetChildCount(&count);
        for (int32_t i = 0; i < count; ++i) {
            kp::ComPtr<IKpPrimitiveItem> part;
            parent->GetChild(i, part.put());
            part->put_Parent(nullptr);
            f.items()->AddPrimitiveItem(-1, part.get(), 0);
        }
    }
    f.ip()->FileSaveAs(file);
    return file;
}

void openLesson(benchmark::State& state, bool questions) {
    kptest::TempRoot root;
    const QString file = writeLesson(root, questions);
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Lesson>();
        g->slides()->RemoveAllSlides();
        state.ResumeTiming();
        if (g->ip()->FileOpen(file) != S_OK) state.SkipWithError("the lesson did not open");
        state.PauseTiming();
        if (int(g->slides()->visible().size()) != kSlides) state.SkipWithError("slides missing");
        g.reset();
        state.ResumeTiming();
    }
}

void BM_OpenLessonWithQuestions(benchmark::State& state) { openLesson(state, true); }
void BM_OpenLessonWithPlainParts(benchmark::State& state) { openLesson(state, false); }

BENCHMARK(BM_OpenLessonWithPlainParts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenLessonWithQuestions)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
