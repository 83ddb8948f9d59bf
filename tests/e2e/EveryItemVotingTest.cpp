// Classroom voting in the running standard frame (Marmalo --mode 0 on an X
// server of the test's own), driven as a teacher does: two question pages made
// with the question wizard; the Voting pane's "Answer" on the first; three
// pupils' handsets answering through a handset receiver played on a
// pseudo-terminal; Voting > Statistics with its list and pie chart; the
// teacher's handset keys moving to the next question's page and back.
#include "e2e/EveryItemLessonKit.h"
#include "tests/frame/voting/VotingPty.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace e2e;

class EveryItemVoting : public LessonRun {
protected:
    void SetUp() override {
        LessonRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_receiver.ok()) << "no pseudo-terminal for the handset receiver";
        // The voting settings as the settings dialog keeps them: the receiver's node.
        const QString settings = m_root.file(QStringLiteral("ProgramData/Environment/VotingDevice/VotingSettings.xml"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<VotingSettings ReceiverNode=\"%1\" HandsetCount=\"40\" BaudRate=\"115200\" ChangeAllowed=\"1\"/>\n")
                       .arg(m_receiver.path())
                       .toUtf8());
    }

    // The page on the screen, once it has stopped changing.
    QImage settledPage(const QString& label) {
        atRest();
        return pageOf(grab(label));
    }

    kptest::VotingPty m_receiver;
};

} // namespace

TEST_F(EveryItemVoting, ThreeHandsetsAnswerAPreparedQuestionAndTheTeachersKeyMovesToTheNext) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();

    insertChoiceQuestion(QStringLiteral("Fruit"), QStringLiteral("Which one is a fruit"),
                         {QStringLiteral("Stone"), QStringLiteral("Apple"), QStringLiteral("Chair"), QStringLiteral("Cloud")}, 2, false,
                         QStringLiteral("v-00-fruit"));
    if (HasFatalFailure()) return;
    const QImage first = settledPage(QStringLiteral("v-01-first-question"));
    insertChoiceQuestion(QStringLiteral("Colour"), QStringLiteral("Which one is a colour"),
                         {QStringLiteral("Red"), QStringLiteral("Seven"), QStringLiteral("Table"), QStringLiteral("Rain")}, 1, true,
                         QStringLiteral("v-01-colour"));
    if (HasFatalFailure()) return;
    const QImage second = settledPage(QStringLiteral("v-02-second-question"));
    ASSERT_GT(difference(first, second), 0.002) << "the second question's page looks like the first";

    // Back on the first question's page.
    ASSERT_TRUE(press(QStringLiteral("Previous slide")));
    ASSERT_TRUE(waitFor([&] { return difference(pageOf(grab(QStringLiteral("v-03-back"))), first) < 0.002; }, 8000))
        << "Previous slide did not bring the first question back";

    // The handset receiver names the teacher's key layout; Voting > Answer
    // starts the first question on the receiver.
    m_receiver.write("HELLO test receiver\nLAYOUT 0\n");
    // The Voting pane beside the lesson: its "Answer" button.
    ASSERT_TRUE(openTab(QStringLiteral("Voting")));
    const AccessibleRef answer = shown(QStringLiteral("push button"), QStringLiteral("Answer"));
    ASSERT_FALSE(answer.service.isEmpty());
    ASSERT_TRUE(waitFor([&] { return m_access.has(answer, AccessibleState::Showing); }, 5000)) << "the Voting pane is not shown";
    grab(QStringLiteral("v-03b-voting-pane"));
    ASSERT_TRUE(m_access.has(answer, AccessibleState::Enabled)) << "Answer is greyed on the Voting pane";
    click(m_access.extents(answer).center());
    const QByteArray sent = m_receiver.readUntil("START ", 10000);
    ASSERT_TRUE(sent.contains("START ")) << "the receiver was not told to start: " << sent.toStdString() << m_appLog.toStdString();
    m_receiver.readUntil("\n", 2000);
    m_receiver.write("ANSWER 1,B\nANSWER 2,B\nANSWER 3,C\n");
    // The answer file holds the three answers before the teacher looks.
    const QString answers = m_root.file(QStringLiteral("ProgramData/Environment/VotingDevice/TevAnswerInfo.xml"));
    ASSERT_TRUE(waitFor(
        [&] {
            QFile f(answers);
            return f.open(QIODevice::ReadOnly) && f.readAll().count("<Answer ") == 3;
        },
        10000))
        << "the three answers did not reach the answer file";

    // Voting > Statistics: the list of the three handsets, then the pie chart.
    ASSERT_TRUE(choose(QStringLiteral("Voting"), QStringLiteral("Statistics")));
    std::optional<AccessibleRef> stats;
    ASSERT_TRUE(waitFor([&] { return (stats = dialogTitled(QStringLiteral("Statistics"))).has_value(); }, 8000))
        << "no statistics window";
    // The list filled in (what it must hold is checked below).
    waitFor([&] { return m_access.dump(*stats, 8).contains(QStringLiteral("3 answers")); }, 30000);
    atRest();
    const QString list = m_access.dump(*stats, 8);
    for (const char* handset : {"\"1\"", "\"2\"", "\"3\""})
        EXPECT_TRUE(list.contains(QLatin1String(handset))) << "handset " << handset << " is not listed:\n" << list.toStdString();
    // Two of the three chose the right option (the second, "B" on a handset).
    EXPECT_TRUE(list.contains(QStringLiteral("3 answers, 2 right"))) << list.toStdString();
    const QRect window = m_access.extents(*stats);
    const QImage listed = grab(QStringLiteral("v-04-statistics-list"));
    const AccessibleRef pieButton = shown(QStringLiteral("push button"), QStringLiteral("Pie chart"), &*stats);
    ASSERT_FALSE(pieButton.service.isEmpty());
    click(m_access.extents(pieButton).center());
    // The chart: strongly coloured pixels where the list stood.
    const auto coloured = [&](const QImage& shot) {
        int n = 0;
        const QRect area = window & shot.rect();
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 90) ++n;
            }
        return n;
    };
    QImage pie;
    EXPECT_TRUE(waitFor([&] { return coloured(pie = grab(QStringLiteral("v-05-statistics-pie"))) > coloured(listed) + 400; }, 8000))
        << "the pie chart is not drawn";

    // Escape closes the statistics window.
    key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !dialogTitled(QStringLiteral("Statistics")); }, 5000)) << "Escape left the statistics open";

    // The teacher's handset: "next question slide" (17 in layout 0).
    m_receiver.write("KEY 17\n");
    EXPECT_TRUE(waitFor([&] { return difference(pageOf(grab(QStringLiteral("v-06-next-question"))), second) < 0.002; }, 8000))
        << "the teacher's key did not move to the second question";
    // And back with "previous question slide" (11).
    m_receiver.write("KEY 11\n");
    EXPECT_TRUE(waitFor([&] { return difference(pageOf(grab(QStringLiteral("v-07-previous-question"))), first) < 0.002; }, 8000))
        << "the teacher's key did not move back to the first question";
}
