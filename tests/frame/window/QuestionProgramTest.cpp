// A question written with the wizard in the running program (Marmalo
// --mode 0 on the runner's X server, driven through XTest): Insert >
// Question..., the kind, the text, the title, four options and the answer
// entered with the pointer and the keyboard, Complete; the lesson saved and
// the program ended; opened again by the program, and read back in this
// process with every field of the question.
#include "frame/young/dialogs/Wizard.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace kptest;

namespace {

constexpr int kInsertQuestion = 42743, kSave = 35354;
// The wizard names its step in its caption.
const QString kWizardTitle = QStringLiteral("Question wizard - Step .*");

class QuestionProgram : public ProgramFrameFixture {};

kp::ComPtr<IKpQuestionManager> managerOf(IKpPresentation* doc) {
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpQuestionManager> manager;
    if (doc && SUCCEEDED(doc->get_Slides(slides.put())) && slides) slides->GetQuestionManager(manager.put());
    return manager;
}

} // namespace

TEST_F(QuestionProgram, AWizardsQuestionSurvivesSaveAndReopenWithEveryField) {
    // A lesson of one page, saved here; the program opens it.
    QString path;
    {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        ASSERT_TRUE(doc);
        path = file("quiz.tev");
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
    }
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << m_screen.log().toStdString();
    pause(500);
    m_screen.command(kInsertQuestion, 800);
    const bool opened = turnUntil([] { return windowTitled(kWizardTitle).has_value(); }, 10000);
    if (!opened) keepShot(screenShot(), "question-program-0-not-opened");
    ASSERT_TRUE(opened)
        << "the wizard did not open" << m_screen.log().toStdString();
    pause(300);
    const QRect window = *windowTitled(kWizardTitle);

    // The same wizard laid out here, off the screen, tells where its controls stand.
    // (The wizard needs no lesson to be laid out.)
    kp::young::CWizard mirror(nullptr);
    mirror.setExtendedKinds(1);
    mirror.Initialize();
    mirror.setAttribute(Qt::WA_DontShowOnScreen);
    mirror.resize(window.size());
    mirror.show();
    QCoreApplication::processEvents();
    auto at = [&](QWidget* w) {
        const bool mark = qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPushButton*>(w);
        return window.topLeft() + w->mapTo(&mirror, mark ? QPoint(8, w->height() / 2) : w->rect().center());
    };
    auto shot = [&](const char* name) { keepShot(screenShot().copy(window.adjusted(-4, -4, 4, 4)), QString::fromLatin1(name)); };

    shot("question-program-1-kind");
    m_screen.click(at(mirror.kindSingle));
    m_screen.click(at(mirror.next));
    mirror.next->click();
    ASSERT_EQ(mirror.currentPage(), 1);
    m_screen.click(at(mirror.title));
    m_screen.type(QStringLiteral("Food"));
    m_screen.click(at(mirror.content));
    m_screen.type(QStringLiteral("Which one is a fruit?"));
    const QString options[4] = {QStringLiteral("Stone"), QStringLiteral("Apple"), QStringLiteral("Chair"), QStringLiteral("Cloud")};
    for (int i = 0; i < 4; ++i) {
        m_screen.click(at(mirror.option[i]));
        m_screen.type(options[i]);
    }
    m_screen.click(at(mirror.answerRadio[1]));
    shot("question-program-2-text");
    mirror.content->setPlainText(QStringLiteral("x"));
    m_screen.click(at(mirror.next));
    mirror.next->click();
    ASSERT_EQ(mirror.currentPage(), 2);
    shot("question-program-3-placement");
    m_screen.click(at(mirror.complete));
    ASSERT_TRUE(turnUntil([] { return !windowTitled(kWizardTitle).has_value(); }, 10000)) << "Complete left the wizard open";
    pause(500);
    keepShot(screenShot(), "question-program-4-on-the-page");

    ASSERT_TRUE(m_screen.save(kSave, path)) << "the lesson was not saved";
    kp::win::PostMessage(run.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    ASSERT_EQ(run.waitForExit(20000), 0) << m_screen.log().toStdString();

    // The program opens it again and shows the question.
    RunningProgram again;
    ASSERT_TRUE(m_screen.start(again, {path})) << m_screen.log().toStdString();
    pause(800);
    keepShot(screenShot(), "question-program-5-reopened");
    kp::win::PostMessage(again.frame, 0x0010 /* WM_CLOSE */, 0, 0);
    again.waitForExit(20000);

    // Every field, read back from the saved lesson.
    IKpPresentation* doc = makeFrame()->currentPresentation();
    ASSERT_EQ(doc->FileOpen(path), S_OK);
    kp::ComPtr<IKpQuestionManager> manager = managerOf(doc);
    ASSERT_TRUE(manager);
    int32_t count = 0;
    manager->GetQuestionCount(&count);
    ASSERT_EQ(count, 1);
    kp::ComPtr<IKpQuestion> q;
    ASSERT_EQ(manager->ModifyQuestion(1, q.put()), S_OK);
    ASSERT_TRUE(q);
    QString title, text, answer;
    int32_t responses = 0;
    VARIANT_BOOL letters = -1;
    q->GetQuestionTitle(&title);
    q->GetQuestionDescription(&text);
    q->GetRightAnswer(&answer);
    q->GetResponseNum(&responses);
    q->GetResponseType(&letters);
    EXPECT_EQ(title, QStringLiteral("Food"));
    EXPECT_EQ(text, QStringLiteral("Which one is a fruit?"));
    EXPECT_EQ(answer, QStringLiteral("2")) << "the second option, in digits";
    EXPECT_EQ(responses, 4);
    EXPECT_EQ(letters, VARIANT_FALSE);
    for (int i = 0; i < 4; ++i) {
        QString option;
        q->GetQuestionOption(i + 1, &option);
        // Stored with its label in front ("2.   Apple").
        const auto parts = QRegularExpression(QStringLiteral("^(\\d)\\.\\s+(.*)$")).match(option);
        ASSERT_TRUE(parts.hasMatch()) << option.toStdString();
        EXPECT_EQ(parts.captured(1), QString::number(i + 1));
        EXPECT_EQ(parts.captured(2), options[i]) << i + 1;
    }
}
