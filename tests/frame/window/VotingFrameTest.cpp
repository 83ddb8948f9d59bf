// Classroom voting in the standard frame: the voting menu and which of its
// commands work (the rest stay greyed), the question manager opened from
// it, the answer control's key messages to the frame window, a quick
// question's file in the data folder and the files gone with the frame.
#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/VotingDlg.h"
#include "frame/voting/VotingFiles.h"
#include "frame/voting/VotingQuestionFile.h"
#include "frame/voting/KpVotingControls.h"
#include "tests/frame/voting/VotingPty.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "frame/devices/KpDevices.h"
#include "frame/UIBuilder.h"

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace kptest;

namespace {

class VotingFrame : public FrameFixture {};

// The notice the teacher is shown: a box that waits for its answer, or the
// voting's notice that stands beside the voting windows.
QMessageBox* standingNotice() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    return nullptr;
}

TEST_F(VotingFrame, TheVotingMenuWorksWhereItCanAndGreysTheRest) {
    kp::frame::CKpMFCMainFrame* frame = makeFrame();
    ASSERT_TRUE(frame->votingHolder());
    QMenu* menu = frame->window()->menuBar()->findChild<QMenu*>(QStringLiteral("Menu12268"));
    ASSERT_TRUE(menu);
    QList<int> ids;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) ids << a->data().toInt();
    EXPECT_EQ(ids, (QList<int>{42906, 42908, 42904, 42905, 42911}));
    for (int id : {42743, 42904, 42905, 42906, 42908, 42911, 42774, 42785, 42746, 42749, 42754, 42755})
        EXPECT_TRUE(frame->hasCommandHandler(id)) << id;
    for (int id : {42750, 42751, 42752, 42753, 42786, 42788, 42789, 42907, 42909, 42910, 43043})
        EXPECT_FALSE(frame->hasCommandHandler(id)) << id;
    frame->idleUpdate();
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) EXPECT_TRUE(a->isEnabled()) << a->data().toInt();

    // Question manager: shown and filled; Escape hides it again.
    EXPECT_TRUE(frame->OnFrameCommand(42911));
    kp::voting::CVotingDlg* dlg = frame->votingHolder()->dialog;
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->list->topLevelItemCount(), 0);
    dlg->reject();
    EXPECT_FALSE(dlg->isVisible());

    // The teacher's keys reach the question manager through the frame window.
    kp::ComPtr<IKpSlides> slides;
    ASSERT_EQ(frame->currentPresentation()->get_Slides(slides.put()), S_OK);
    slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    slides->SlideChangeShow(0, nullptr);
    frame->idleUpdate(); // the refresh follows the new slide
    const HWND window = reinterpret_cast<HWND>(frame->handle());
    kp::win::SendMessage(window, kp::voting::kWmVotingDevice, 15, 0);
    EXPECT_EQ(dlg->currentSlideIndex(), 0) << "no layout reported yet";
    kp::win::SendMessage(dlg->messageWindow(), kp::voting::kWmVotingDevice, 254, 1);
    EXPECT_EQ(dlg->keyLayout(), 1);
    kp::win::SendMessage(window, kp::voting::kWmVotingDeviceKey, 15, 0);
    EXPECT_EQ(dlg->currentSlideIndex(), 1);
    LONG count = 0;
    slides->get_SlideCount(&count);
    ASSERT_EQ(count, 2);

    // A quick question writes its file in the data folder; the frame's end deletes it.
    // Without a receiver the teacher is told so (the notice answered as a teacher would).
    QString notice;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QMessageBox* box = standingNotice()) {
            notice = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(20);
    EXPECT_TRUE(frame->OnFrameCommand(42774));
    QTest::qWaitFor([&] { return !notice.isEmpty(); }, 5000);
    closer.stop();
    EXPECT_TRUE(notice.contains(QStringLiteral("No voting receiver"))) << notice.toStdString();
    const QString file = dataFolder() + QStringLiteral("VotingDevice/TevQuestionInfo.xml");
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(dlg->questionIdText(), QStringLiteral("2000"));
    m_frame.reset();
    kp::frame::state().frameWindow = nullptr;
    EXPECT_FALSE(QFile::exists(file)) << "the voting files go with the frame";
}

// A quick question answered by three handsets, the receiver then unplugged
// (its notice answered as a teacher would): Statistics and the question
// manager open after the vote as they do in a fresh frame, the statistics
// with the three answers.
TEST_F(VotingFrame, StatisticsAndTheQuestionManagerOpenAfterAVote) {
    kp::frame::CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    kptest::VotingPty pty;
    ASSERT_TRUE(pty.ok());
    kp::voting::VotingSettings settings;
    settings.receiverNode = pty.path();
    settings.handsetCount = 40;
    ASSERT_TRUE(kp::voting::saveSettings(settings, kp::voting::votingFolder(dataFolder())));
    QStringList notices;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QMessageBox* box = standingNotice()) {
            notices << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(20);
    ASSERT_TRUE(frame->OnFrameCommand(42905)); // Take a quiz
    ASSERT_TRUE(frame->OnFrameCommand(42776)); // a quick single choice
    ASSERT_TRUE(pty.readUntil("START ", 5000).contains("START ")) << notices.join(u'\n').toStdString();
    pty.write("ANSWER 1,A\nANSWER 2,B\nANSWER 3,A\n");
    const QString answers = dataFolder() + QStringLiteral("VotingDevice/TevAnswerInfo.xml");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(answers);
            return f.open(QIODevice::ReadOnly) && f.readAll().count("<Answer ") == 3;
        },
        10000));
    pty.hangUp();
    QTest::qWaitFor([&] { return !notices.isEmpty(); }, 5000);

    ASSERT_TRUE(frame->OnFrameCommand(42787));
    kp::voting::CVotingDlg* dlg = frame->votingHolder()->dialog;
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->statisticsDialog() && dlg->statisticsDialog()->isVisible(); }, 5000))
        << "no statistics window after the vote";
    EXPECT_EQ(dlg->statisticsDialog()->control()->list->topLevelItemCount(), 3);
    ASSERT_TRUE(frame->OnFrameCommand(42911));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->isVisible(); }, 5000)) << "no question manager after the vote";
    closer.stop();
}

// The frame starts its devices, then classroom voting, unless the voting
// menu is in the edition's or the user's hidden commands; starting them
// again keeps the one voting holder.
TEST_F(VotingFrame, TheDevicesStartThenVotingUnlessItsMenuIsHidden) {
    struct Case {
        const char* name;
        bool editionHides, userHides, voting;
    };
    for (const Case& c : {Case{"shown", false, false, true}, Case{"hidden by the edition", true, false, false},
                          Case{"hidden by the user", false, true, false}}) {
        SCOPED_TRACE(c.name);
        m_builder->configurationHidden.clear();
        m_builder->userHidden.clear();
        if (c.editionHides) m_builder->configurationHidden.insert(12268);
        if (c.userHides) m_builder->userHidden.insert(12268);
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->devices()) << "the devices start with the frame";
        EXPECT_EQ(frame->votingHolder() != nullptr, c.voting);
        kp::voting::CVotingHolder* holder = frame->votingHolder();
        frame->InitDevices();
        EXPECT_TRUE(frame->devices());
        ASSERT_FALSE(frame->devices()->devices().empty()) << "at least the mouse device";
        EXPECT_EQ(frame->votingHolder(), holder) << "no second voting object";
        ASSERT_TRUE(frame->OnClose());
    }
}

TEST_F(VotingFrame, ClosingTheFrameTakesTheQuestionManagerWithIt) {
    kp::frame::CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    ASSERT_TRUE(frame->OnFrameCommand(42911));
    QPointer<kp::voting::CVotingDlg> dlg = frame->votingHolder()->dialog;
    ASSERT_TRUE(dlg && dlg->isVisible());
    ASSERT_TRUE(frame->OnFrameCommand(42905));
    ASSERT_TRUE(frame->OnClose());
    EXPECT_FALSE(frame->votingHolder());
    EXPECT_FALSE(dlg) << "no voting window stays on the screen (nor keeps the program running)";
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->objectName() == QStringLiteral("13134")) << "the quiz bar went too";
}

} // namespace
