// Classroom voting as the teacher meets it on the screen: a lesson with two
// question slides, a handset receiver played on a pseudo-terminal, "Answer"
// and "Statistics" chosen from the Voting menu with the mouse, three pupils
// answering, the list and the pie of their answers, and the teacher
// handset's "next question slide" key. Under Xvfb the clicks go through the
// X server and the screen is kept as pictures (KP_VOTING_SHOTS names a
// folder); offscreen the same clicks are sent to the widgets.
#include "frame/voting/KpVotingControls.h"
#include "frame/voting/VotingDialogs.h"
#include "frame/voting/VotingDlg.h"
#include "frame/voting/VotingFiles.h"
#include "interfaces/IKpQuestion.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/voting/VotingPty.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include "tests/frame/window/XInputKit.h"

using namespace kptest;

namespace {

class VotingOnScreen : public FrameFixture {
protected:
    bool onX() const { return QGuiApplication::platformName() == u"xcb"; }

    // A click where a teacher would click: through the X server when there is one.
    void click(QWidget* widget, QPoint at) {
        if (onX()) {
            XInput input;
            ASSERT_TRUE(input.ok());
            input.click(widget->mapToGlobal(at));
        } else {
            QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        }
    }
    // Opens the Voting menu from the menu bar and clicks the entry of `id`.
    void choose(int id) {
        QMenuBar* bar = m_frame->window()->menuBar();
        QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("Menu12268"));
        ASSERT_TRUE(menu);
        click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); })) << "the Voting menu opens";
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id) entry = a;
        ASSERT_TRUE(entry) << id;
        ASSERT_TRUE(entry->isEnabled()) << id;
        waitFor([&] { return !menu->actionGeometry(entry).isEmpty(); }, 1000);
        click(menu, menu->actionGeometry(entry).center());
        ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); })) << "the menu closes after the choice";
    }
    void shot(const QString& name) {
        const QString folder = qEnvironmentVariable("KP_VOTING_SHOTS");
        if (folder.isEmpty() || !onX()) return;
        kptest::screenAtRest();
        XInput input;
        QDir().mkpath(folder);
        input.screen().save(QDir(folder).filePath(name));
    }
    void placeQuestion(IKpSlides* slides, IKpQuestionManager* manager, int slide, const QString& title) {
        slides->SlideChangeShow(slide, nullptr);
        kp::ComPtr<IKpQuestion> q;
        ASSERT_EQ(manager->AppendQuestion(q.put()), S_OK);
        q->PutQuestionType(SingleSelect);
        q->PutQuestionTitle(title);
        q->PutRightAnswer(QStringLiteral("B"));
        q->PutResponseNum(3);
        ASSERT_EQ(manager->AddQuestion2CurrentSlide(q.get()), S_OK);
    }
    int activeSlide(IKpSlides* slides) {
        kp::ComPtr<IKpSlide> active;
        if (FAILED(slides->get_ActiveSlide(active.put())) || !active) return -1;
        ULONG id = 0;
        active->get_SlideID(&id);
        LONG count = 0;
        slides->get_SlideCount(&count);
        for (LONG i = 0; i < count; ++i) {
            kp::ComPtr<IKpSlide> slide;
            ULONG other = 0;
            if (SUCCEEDED(slides->get_Slide(i, slide.put())) && slide && SUCCEEDED(slide->get_SlideID(&other)) && other == id) return int(i);
        }
        return -1;
    }
};

} // namespace

TEST_F(VotingOnScreen, ThreePupilsAnswerAQuestionSlideAndTheTeachersKeyMovesOn) {
    VotingPty receiver;
    ASSERT_TRUE(receiver.ok());
    kp::voting::VotingSettings settings;
    settings.receiverNode = receiver.path();
    settings.handsetCount = 40;
    const QString folder = dataFolder() + QStringLiteral("VotingDevice");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(kp::voting::saveSettings(settings, folder));

    kp::frame::CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1200, 800);
    frame->window()->show();
    ASSERT_TRUE(waitFor([&] { return frame->window()->isVisible(); }));
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(lesson->get_Slides(slides.put()), S_OK);
    for (int i = 0; i < 3; ++i) slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<IKpQuestionManager> manager;
    ASSERT_EQ(slides->GetQuestionManager(manager.put()), S_OK);
    placeQuestion(slides.get(), manager.get(), 0, QStringLiteral("Which is the largest planet?"));
    placeQuestion(slides.get(), manager.get(), 2, QStringLiteral("Which is the smallest planet?"));
    slides->SlideChangeShow(0, nullptr);
    frame->idleUpdate();
    ASSERT_EQ(activeSlide(slides.get()), 0);

    // "Answer" from the menu starts the question of the slide on the receiver.
    ASSERT_NO_FATAL_FAILURE(choose(42906));
    const QByteArray started = receiver.readUntil("\n", 5000);
    ASSERT_TRUE(started.startsWith("START ")) << started.constData();
    kp::voting::CVotingDlg* dlg = frame->votingHolder() ? frame->votingHolder()->dialog.data() : nullptr;
    ASSERT_TRUE(dlg);
    EXPECT_EQ(QString::fromLatin1(started.mid(6).trimmed()), dlg->questionIdText());

    // Three handsets answer (one of them twice: the later answer counts).
    receiver.write("LAYOUT 0\nANSWER 1,B\nANSWER 2,A\nANSWER 3,C\nANSWER 3,B\n");
    const QString answerFile = folder + QStringLiteral("/TevAnswerInfo.xml");
    ASSERT_TRUE(waitFor([&] {
        const std::optional<kp::voting::QuestionAnswers> a = kp::voting::loadAnswers(folder, dlg->questionIdText());
        return a && a->answers.size() == 3 && a->answers.value(3) == u"B";
    }, 5000)) << answerFile.toStdString();
    shot(QStringLiteral("voting-answering.png"));

    // "Statistics" from the menu: three answers in the list, and the pie drawn.
    ASSERT_NO_FATAL_FAILURE(choose(42908));
    kp::voting::CKpVotingStatDlg* stat = dlg->statisticsDialog();
    ASSERT_TRUE(stat);
    ASSERT_TRUE(waitFor([&] { return stat->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return stat->control()->list->topLevelItemCount() == 3; }));
    QAbstractButton* pie = stat->findChild<QAbstractButton*>(QStringLiteral("42807"));
    ASSERT_TRUE(pie);
    ASSERT_TRUE(waitFor([&] { return pie->isVisible() && !pie->visibleRegion().isEmpty(); }));
    click(pie, pie->rect().center());
    kp::voting::KpVotingChart* chart = stat->control()->chart;
    ASSERT_TRUE(chart);
    ASSERT_TRUE(waitFor([&] { return chart->isVisible(); }));
    QCoreApplication::processEvents();
    const QImage drawn = chart->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < drawn.height(); y += 3)
        for (int x = 0; x < drawn.width(); x += 3) colours.insert(drawn.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << "the pie's slices, not an empty chart";
    shot(QStringLiteral("voting-statistics.png"));
    QTest::keyClick(stat, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !stat->isVisible(); })) << "Escape closes the statistics";

    // The teacher's handset: "next question slide" (17 in layout 0) goes to slide 2.
    receiver.write("KEY 17\n");
    EXPECT_TRUE(waitFor([&] { return activeSlide(slides.get()) == 2; }, 5000)) << activeSlide(slides.get());
    shot(QStringLiteral("voting-next-question.png"));
}
