// The question manager over a real lesson with a recording answer control:
// the teacher handset's keys in both layouts, the moves between slides and
// question slides at both ends, deleting the current question, the question
// ids of quick and prepared questions, the statistics reused, the refresh,
// the language switch, the help file and the settings dialog.
#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/VotingDlg.h"

#include "frame/voting/VotingQuestionFile.h"
#include "interfaces/IKpQuestionManager.h"
#include "tests/canvas/lesson/LessonTestKit.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kp::voting;

namespace {

// Stands in for the real answer control. Commands append one text to calls and return S_OK, so the
// dialog always sees success; CanClose and the two getters log nothing, so the dialog may query
// state without disturbing the expected sequences.
class RecordingAnswer : public kp::ComObject<RecordingAnswer, IKpVotingAnswer> {
public:
    QStringList calls;
    bool answering = false, rollCalling = false;
    // The assignment inside the argument list sets the flag that get_RollCalling reports; rec
    // ignores the value. StopRollCall and StopAnswer use the same form.
    HRESULT StartRollCall() override { return rec(u"roll", rollCalling = true); }
    HRESULT StopRollCall() override { return rec(u"stop roll", rollCalling = false); }
    HRESULT put_MessageWindow(HWND__*) override { return rec(u"window"); }
    // The id is appended after "start ", giving for example "start 2000". Tests match on that
    // prefix or cut off its six characters to get the id back.
    HRESULT StartAnswer(const QString& id) override {
        answering = true;
        return rec(QStringLiteral("start ") + id);
    }
    HRESULT put_Folder(const QString&) override { return rec(u"folder"); }
    HRESULT CanClose(VARIANT_BOOL* ok) override {
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT StopAnswer() override { return rec(u"stop", answering = false); }
    HRESULT put_Language(int32_t l) override { return rec(QStringLiteral("language %1").arg(l)); }
    HRESULT get_Answering(VARIANT_BOOL* v) override {
        *v = answering ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_RollCalling(VARIANT_BOOL* v) override {
        *v = rollCalling ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // The unnamed bool exists only so that callers can change a flag in the same expression; its
    // value is never read.
    HRESULT rec(QStringView what, bool = false) {
        calls << what.toString();
        return S_OK;
    }
};

// A lesson, a recorder and the dialog under test. The host callbacks capture this, so the fixture
// must stay at one address while the dialog lives. dlg is declared last and is therefore destroyed
// first, before the lists, the recorder and the temporary folder it may still reach.
struct VotingFixture : kptest::LessonFixture {
    kptest::TempRoot root;
    kp::ComPtr<RecordingAnswer> answer = RecordingAnswer::create();
    QStringList frame; // what the dialog asked of the frame
    QStringList opened;
    QList<std::pair<int32_t, bool>> enabled;
    std::unique_ptr<CVotingDlg> dlg;

    // Slides 0..n-1, questions on the given slides (titled "Q<slide>").
    VotingFixture(int slideCount, std::initializer_list<int> questionSlides) : LessonFixture(slideCount) {
        kp::ComPtr<kptest::QuestionPartBuilder> builder = kptest::QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
        // Even slides get the right answer "B", odd slides none. With questions on 1, 2 and 4,
        // slide 1 has no right answer while 2 and 4 have "B".
        for (int s : questionSlides) place(s, s % 2 ? QString() : QStringLiteral("B"));
        // Placing questions leaves the last question slide active, so the lesson goes back to
        // slide 0 before the dialog is built.
        slides()->SlideChangeShow(0, nullptr);
        dlg = std::make_unique<CVotingDlg>(host());
        // Drops whatever the dialog's construction asked of the control, so a test sees only the
        // calls it causes itself.
        answer->calls.clear();
    }
    VotingHost host() {
        VotingHost h;
        h.presentation = [this] { return static_cast<IKpPresentation*>(ip()); };
        h.frameCommand = [this](int32_t id) { frame << QStringLiteral("command %1").arg(id); };
        h.showPasteBar = [this] { frame << QStringLiteral("paste bar"); };
        h.modifyQuestion = [this](int n) { frame << QStringLiteral("modify %1").arg(n); };
        h.newQuestion = [this](int layout) { frame << QStringLiteral("new %1").arg(layout); };
        h.enableCommand = [this](int32_t id, bool on) { enabled.append({id, on}); };
        // Records the path and reports success; nothing is really opened.
        h.openPath = [this](const QString& p) {
            opened << p;
            return true;
        };
        // Hands out the same recorder on every request, so the log stays in one place even if the
        // dialog asks again.
        h.makeAnswerControl = [this] { return kp::ComPtr<IKpVotingAnswer>(answer.get()); };
        h.dataFolder = root.path();
        h.programFolder = root.file(QStringLiteral("program"));
        // Only 42911 has a text; every other command yields an empty string. The language test
        // relies on this for the window title.
        h.commandText = [](int32_t id) { return id == 42911 ? QStringLiteral("Question manager") : QString(); };
        return h;
    }
    kp::ComPtr<IKpQuestionManager> manager() {
        kp::ComPtr<IKpQuestionManager> m;
        slides()->GetQuestionManager(m.put());
        return m;
    }
    // The slide is shown first because the question is added to the current slide. A failed ASSERT
    // here leaves only this helper, not the calling test, which runs on with the failure recorded.
    void place(int slide, const QString& right) {
        slides()->SlideChangeShow(slide, nullptr);
        kp::ComPtr<IKpQuestion> q;
        manager()->AppendQuestion(q.put());
        q->PutQuestionType(SingleSelect);
        q->PutQuestionTitle(QStringLiteral("Q%1").arg(slide));
        q->PutRightAnswer(right);
        q->PutResponseNum(3);
        ASSERT_EQ(manager()->AddQuestion2CurrentSlide(q.get()), S_OK);
    }
    int questions() {
        int32_t n = 0;
        manager()->GetQuestionCount(&n);
        return n;
    }
    // Walks the visible slides from the first and skips those without a question, so the titles
    // come in slide order and show which question a deletion took.
    QStringList titles() {
        QStringList out;
        for (int i = 0; i < slides()->visible().size(); ++i) {
            kp::ComPtr<IKpQuestion> q;
            manager()->GetQuestionFromSlide(i, q.put());
            if (!q) continue;
            QString t;
            q->GetQuestionTitle(&t);
            out << t;
        }
        return out;
    }
    // The key code travels in the first message parameter; the second is unused here and passed as
    // zero.
    void key(int code) { dlg->OnDeviceMessage(WPARAM(code), 0); }
    // Code 254 is not a key: it announces the handset's layout, carried in the second parameter.
    void layout(int l) { dlg->OnDeviceMessage(254, l); }
};

TEST(VotingDialog, KeyTablesOfBothLayouts) {
    // The same code can mean different things per layout: 7 deletes the question in layout 0 but
    // sends command 36927 in layout 1. From slide 2, code 15 in either layout goes to slide 3,
    // while the next question slide is 4 (code 17 in layout 0, 18 in layout 1). Slide 1 is both
    // the previous slide and the previous question slide, so codes 11 and 13 of layout 0 agree
    // here; the next test tells them apart.
    struct Case {
        int layout, code;
        const char* answerCall; // the answer control's last call, "" for none, "*" for any
        const char* frameCall;  // what the frame was asked, or ""
        int slideAfter;         // from slide 2 of 0..5 (questions on 1, 2, 4); -1: unchanged
    } cases[] = {
        {0, 1, "start", "", -1},        {0, 2, "stop", "", -1},         {0, 7, "", "", -1},
        {0, 8, "", "", -1},             {0, 9, "*", "", -1},             {0, 10, "", "command 36927", -1},
        {0, 11, "", "", 1},             {0, 12, "stop roll", "", -1},   {0, 13, "", "", 1},
        {0, 15, "", "", 3},             {0, 16, "roll", "", -1},        {0, 17, "", "", 4},
        {0, 3, "", "", -1},             {0, 18, "", "", -1},            {1, 1, "", "", -1},
        {1, 3, "stop", "", -1},         {1, 4, "", "", -1},             {1, 5, "", "", -1},
        {1, 6, "*", "", -1},             {1, 7, "", "command 36927", -1}, {1, 16, "", "", 1},
        {1, 9, "stop roll", "", -1},    {1, 13, "", "", 1},             {1, 15, "", "", 3},
        {1, 17, "roll", "", -1},        {1, 18, "", "", 4},             {1, 2, "", "", -1},
        {1, 11, "", "", -1},            {1, 12, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " key " << c.code);
        // Each case gets a new lesson and dialog, since a key may delete a question, move the
        // slide or leave a layout set.
        VotingFixture f(6, {1, 2, 4});
        f.slides()->SlideChangeShow(2, nullptr);
        // Brings the dialog's slide index to the active slide, which was changed behind its back.
        f.dlg->Refresh();
        ASSERT_EQ(f.dlg->currentSlideIndex(), 2);
        // Before a layout no key acts.
        f.key(c.code);
        EXPECT_TRUE(f.answer->calls.isEmpty());
        EXPECT_TRUE(f.frame.isEmpty());
        EXPECT_EQ(f.active(), 2);
        f.layout(c.layout);
        EXPECT_EQ(f.dlg->keyLayout(), c.layout);
        // Counted after the press without a layout, so the comparison below measures only the
        // second press.
        const int before = f.questions();
        f.key(c.code);
        // last() must not be called on an empty list, so no calls becomes an empty string.
        const QString last = f.answer->calls.isEmpty() ? QString() : f.answer->calls.last();
        // An empty expectation demands that nothing was called. "*" passes both branches and
        // checks nothing, for the statistics keys. Otherwise a prefix is compared, because a start
        // call carries the question id.
        if (!*c.answerCall) EXPECT_TRUE(f.answer->calls.isEmpty()) << f.answer->calls.join(u',').toStdString();
        else if (*c.answerCall != '*') EXPECT_TRUE(last.startsWith(QString::fromLatin1(c.answerCall))) << last.toStdString();
        // Joining covers both cases at once: no request gives an empty string, and an additional
        // request would add a comma and fail.
        EXPECT_EQ(f.frame.join(u','), QString::fromLatin1(c.frameCall));
        EXPECT_EQ(f.active(), c.slideAfter < 0 ? 2 : c.slideAfter);
        const bool deletes = (c.layout == 0 && c.code == 7) || (c.layout == 1 && c.code == 4);
        EXPECT_EQ(f.questions(), deletes ? before - 1 : before);
        // The statistics dialog is only made on demand, so a non-null pointer shows that this key
        // asked for it.
        const bool stats = (c.layout == 0 && c.code == 9) || (c.layout == 1 && c.code == 6);
        EXPECT_EQ(f.dlg->statisticsDialog() != nullptr, stats);
        const bool help = (c.layout == 0 && c.code == 8) || (c.layout == 1 && c.code == 5);
        EXPECT_EQ(f.opened.size(), help ? 1 : 0);
    }
}

// Questions sit on 1, 3 and 5 of slides 0 to 6, so there is a plain slide beyond the question
// slides at each end. In layout 0, 13 and 15 step one slide back and on, 11 and 17 step between
// question slides.
TEST(VotingDialog, SlideAndQuestionSlideMovesStopAtBothEnds) {
    VotingFixture f(7, {1, 3, 5});
    f.layout(0);
    f.dlg->Refresh();
    ASSERT_EQ(f.dlg->currentSlideIndex(), 0);
    f.key(13); // previous slide on the first
    EXPECT_EQ(f.active(), 0);
    EXPECT_EQ(f.dlg->currentSlideIndex(), 0);
    f.key(11); // previous question slide before the first question slide: the first one
    EXPECT_EQ(f.active(), 1);
    f.key(11);
    EXPECT_EQ(f.active(), 1) << "never before the first question slide";
    f.key(17);
    EXPECT_EQ(f.active(), 3);
    f.key(17);
    EXPECT_EQ(f.active(), 5);
    f.key(17);
    EXPECT_EQ(f.active(), 5) << "never past the last question slide";
    // The first press goes from 5 to 6, the last slide; the second must already leave it there.
    f.key(15);
    f.key(15);
    EXPECT_EQ(f.active(), 6);
    f.key(15);
    EXPECT_EQ(f.active(), 6) << "next slide on the last";
    f.key(17);
    EXPECT_EQ(f.active(), 5) << "from past the last question slide back to it";
    f.key(11);
    EXPECT_EQ(f.active(), 3);
}

// The question number is the position among question slides, not the slide index: slide 3 is the
// third of 0, 2, 3 and 5, so question 3 goes and Q5 remains.
TEST(VotingDialog, DeletingOnTheNthQuestionSlideDeletesQuestionN) {
    VotingFixture f(6, {0, 2, 3, 5});
    f.layout(1);
    f.slides()->SlideChangeShow(3, nullptr);
    f.dlg->Refresh();
    f.key(4);
    EXPECT_EQ(f.titles(), (QStringList{u"Q0"_qs, u"Q2"_qs, u"Q5"_qs})) << "the third question went";
    f.key(4);
    EXPECT_EQ(f.titles().size(), 3) << "slide 3 holds no question any more";
    // The toolbar's Delete takes the selected row's question.
    f.dlg->FillList();
    ASSERT_EQ(f.dlg->list->topLevelItemCount(), 3);
    // Rows count from zero, so row 2 is now Q5. Selecting it also activates its slide, still
    // number 5, because deleting a question leaves its slide in place.
    f.dlg->SelectRow(2);
    EXPECT_EQ(f.active(), 5);
    f.dlg->ExecuteCommand(42748);
    EXPECT_EQ(f.titles(), (QStringList{u"Q0"_qs, u"Q2"_qs}));
    f.dlg->ExecuteCommand(42749);
    // Question numbers passed to the frame count from one: of the two questions left, 2 is Q2, the
    // last row.
    EXPECT_TRUE(f.frame.contains(QStringLiteral("modify 2")));
}

// Quick ids are 2000 plus the counter: the first two starts use 2000 and 2001 and leave the
// counter at 2. A start whose file cannot be saved must neither reach the answer control nor use
// up an id.
TEST(VotingDialog, QuickQuestionIdsAndAFailedSaveLeavingTheCounter) {
    VotingFixture f(2, {1});
    f.dlg->ExecuteCommand(42775); // Cloze
    f.dlg->ExecuteCommand(42774);
    EXPECT_EQ(f.answer->calls, (QStringList{u"start 2000"_qs, u"start 2001"_qs}));
    EXPECT_EQ(f.dlg->quickCounter(), 2);
    EXPECT_EQ(f.dlg->questionIdText(), QStringLiteral("2001"));
    EXPECT_TRUE(CVotingDlg::questionStarted());
    const QString file = f.dlg->folder() + QStringLiteral("/TevQuestionInfo.xml");
    EXPECT_TRUE(QFile::exists(file));

    // The voting folder made unusable (a link in its place): nothing is told, the counter stays.
    const QString folder = f.dlg->folder();
    // The real folder has to go first, as a link cannot be created over an existing name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(f.root.file(QStringLiteral("other"))));
    // The link leads to an existing folder, so a plain write would succeed through it. The check
    // at the end that this folder is still empty shows that the dialog did not follow the link.
    ASSERT_TRUE(QFile::link(f.root.file(QStringLiteral("other")), folder));
    f.dlg->ExecuteCommand(42785);
    EXPECT_EQ(f.answer->calls.size(), 2);
    EXPECT_EQ(f.dlg->quickCounter(), 2);
    // The id of the earlier question must not linger, or it would seem to be still the current
    // one.
    EXPECT_EQ(f.dlg->questionIdText(), QString());
    EXPECT_TRUE(QDir(f.root.file(QStringLiteral("other"))).isEmpty());
}

TEST(VotingDialog, PreparedQuestionsStartOnlyOnAQuestionSlide) {
    VotingFixture f(3, {0, 1});
    QStringList notices;
    CKpVotingAnswer::setNotifier([&](const QString& text) { notices << text; });
    f.slides()->SlideChangeShow(2, nullptr);
    f.dlg->ExecuteCommand(42906);
    EXPECT_TRUE(f.answer->calls.isEmpty()) << "no question on the active slide";
    ASSERT_EQ(notices.size(), 1) << "the teacher is told why nothing starts";
    EXPECT_TRUE(notices[0].startsWith(u"This page holds no question"_qs)) << notices[0].toStdString();
    // The notifier is static and holds a reference to the local list, so it is taken off before
    // the list ends.
    CKpVotingAnswer::setNotifier({});
    f.slides()->SlideChangeShow(1, nullptr);
    f.dlg->ExecuteCommand(42906);
    ASSERT_EQ(f.answer->calls.size(), 2);
    // The control gets its language before the start, so exactly two calls are expected in this
    // order.
    EXPECT_EQ(f.answer->calls[0], QStringLiteral("language 2052"));
    const QString id = f.answer->calls[1].mid(6);
    EXPECT_EQ(f.dlg->questionIdText(), id);
    EXPECT_FALSE(f.dlg->hasRightAnswer()) << "slide 1's question has no right answer";
    // The file lists all prepared questions in slide order, not just the one started: row 0 is
    // slide 0 with "B", row 1 is slide 1 with the id just started.
    const kp::xml::Document doc = kp::xml::Document::fromFile(f.dlg->folder() + QStringLiteral("/TevQuestionInfo.xml"));
    const QList<kp::xml::Element> rows = doc.documentElement().childElements();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].attributeOr("ID", QString()), id);
    EXPECT_EQ(rows[0].attributeOr("RightAnswer", QString()), QStringLiteral("B"));

    // Its statistics: the correct-rate buttons disabled, the dialog reused after closing.
    f.dlg->ShowStatistics();
    CKpVotingStatDlg* stat = f.dlg->statisticsDialog();
    ASSERT_TRUE(stat);
    EXPECT_TRUE(stat->isVisible());
    EXPECT_FALSE(stat->correctPie->isEnabled());
    EXPECT_FALSE(stat->correctHistogram->isEnabled());
    EXPECT_EQ(f.answer->calls.last(), QStringLiteral("stop")) << "answering stops for the statistics";
    // Escape must hide the dialog and keep the object, as this raw pointer is read at once and
    // compared again after the next question.
    QTest::keyClick(stat, Qt::Key_Escape);
    EXPECT_FALSE(stat->isVisible());
    f.slides()->SlideChangeShow(0, nullptr);
    f.dlg->ExecuteCommand(42906);
    EXPECT_TRUE(f.dlg->hasRightAnswer());
    QuestionAnswers answers;
    // The answers are saved under the id of the running question, which is how the statistics are
    // tied to it.
    answers.id = f.dlg->questionIdText();
    answers.type = QStringLiteral("\u5355\u9009");
    answers.responseNum = 3;
    answers.rightAnswer = QStringLiteral("B");
    answers.answers = {{1, u"B"_qs}, {2, u"A"_qs}, {3, u"B"_qs}};
    ASSERT_TRUE(saveAnswers(answers, f.dlg->folder()));
    f.dlg->ExecuteCommand(42908);
    EXPECT_EQ(f.dlg->statisticsDialog(), stat) << "the same dialog again";
    EXPECT_TRUE(stat->isVisible());
    EXPECT_EQ(stat->questionId(), answers.id);
    EXPECT_EQ(stat->control()->list->topLevelItemCount(), 3) << "the current question's list";
    EXPECT_TRUE(stat->correctPie->isEnabled());
}

TEST(VotingDialog, RefreshAndTheLanguageSwitch) {
    VotingFixture f(4, {1, 3});
    f.dlg->FillList();
    ASSERT_EQ(f.dlg->list->topLevelItemCount(), 2);
    EXPECT_EQ(f.dlg->list->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(f.dlg->list->topLevelItem(1)->text(1), QStringLiteral("Q3"));
    // Adds a third question without telling the dialog, so its list of two is now out of date and
    // shows whether a refresh refills it.
    f.place(0, QString());
    f.slides()->SlideChangeShow(2, nullptr);
    f.dlg->ExecuteCommand(42912); // hidden, normal slide: the index follows, the list stays
    EXPECT_EQ(f.dlg->currentSlideIndex(), 2);
    EXPECT_EQ(f.dlg->list->topLevelItemCount(), 2);
    f.dlg->show();
    f.dlg->ExecuteCommand(42912);
    EXPECT_EQ(f.dlg->list->topLevelItemCount(), 3);

    f.dlg->ShowStatistics();
    CKpVotingStatDlg* before = f.dlg->statisticsDialog();
    ASSERT_TRUE(before && before->isVisible());
    // No question was started in this test, so the flag is set by hand to make the dialog find
    // answering in progress when the language changes.
    f.answer->answering = true;
    f.answer->calls.clear();
    const QString barBefore = f.dlg->toolbar->actions().first()->text();
    f.dlg->OnLanguageChange(2052);
    EXPECT_EQ(f.dlg->windowTitle(), QStringLiteral("Question manager"));
    EXPECT_EQ(f.dlg->toolbar->actions().size(), 6);
    EXPECT_EQ(f.dlg->toolbar->actions().first()->text(), barBefore);
    // A running question is carried over the switch: the new language is set, then answering is
    // stopped and started again with the same id.
    EXPECT_EQ(f.answer->calls, (QStringList{u"language 2052"_qs, u"stop"_qs, u"start "_qs + f.dlg->questionIdText()}))
        << f.answer->calls.join(u',').toStdString();
    // The pointer is fetched again because the dialog was made anew; the one in before must not be
    // used after the switch.
    ASSERT_TRUE(f.dlg->statisticsDialog());
    EXPECT_TRUE(f.dlg->statisticsDialog()->isVisible()) << "a visible statistics dialog is made anew";
    f.dlg->statisticsDialog()->hide();
    f.dlg->OnLanguageChange(1033);
    EXPECT_FALSE(f.dlg->statisticsDialog()) << "a hidden one goes";
    QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.dlg->isVisible()) << "Escape hides the question manager";
}

TEST(VotingDialog, HelpOpensOnlyADocumentOfTheLanguageElseTheProgramFolder) {
    VotingFixture f(1, {});
    const QString help = f.root.file(QStringLiteral("program/Help"));
    // A folder whose name resembles a help document. mkpath also creates the Help and program
    // folders above it.
    ASSERT_TRUE(QDir().mkpath(help + QStringLiteral("/Help1033.pdf.d")));
    const auto touch = [&](const QString& name) {
        QFile file(help + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    f.dlg->Help();
    EXPECT_EQ(f.opened, QStringList{f.root.file(QStringLiteral("program"))}) << "no help: the program folder";
    // Near misses for the search: other file types, a name with an extra letter after the language
    // number, and a link with a matching name. None may be returned.
    touch(QStringLiteral("Help1033.sh"));
    touch(QStringLiteral("Help1033.desktop"));
    touch(QStringLiteral("Help1033x.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), help + QStringLiteral("/Help1033.txt")));
    EXPECT_EQ(FindHelpFile(f.root.file(QStringLiteral("program")), 1033), QString()) << "no document among them";
    touch(QStringLiteral("Help1033.pdf"));
    // Without a document for 2052 the search falls back to the one for 1033; the next step shows
    // that a document of the asked language takes precedence.
    EXPECT_EQ(FindHelpFile(f.root.file(QStringLiteral("program")), 2052), help + QStringLiteral("/Help1033.pdf"));
    touch(QStringLiteral("Help2052.html"));
    EXPECT_EQ(FindHelpFile(f.root.file(QStringLiteral("program")), 2052), help + QStringLiteral("/Help2052.html"));
}

TEST(VotingDialog, SettingsDialogKeepsOpenOnAFailedSaveAndEscapeDiscards) {
    kptest::TempRoot root;
    // This test has no lesson fixture, and Qt needs an application object before the first widget
    // is made.
    kptest::ensureWidgetApp("kptest");
    const QString folder = votingFolder(root.path());
    {
        CKpVotingSettingDlg dlg(folder);
        dlg.show();
        dlg.control()->node->setText(QStringLiteral("relative/node"));
        dlg.saveButton->click();
        // QDialog::Rejected is also 0, so result() cannot tell a dialog still open from one
        // dismissed; visibility is what separates the two.
        EXPECT_TRUE(dlg.isVisible()) << "a save answering false keeps the dialog";
        EXPECT_EQ(dlg.result(), 0);
        dlg.control()->node->setText(QStringLiteral("/dev/ttyACM0"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.control()->node->text(), QString()) << "Escape discards";
    }
    // Neither the refused save nor the discarded entry may leave a settings file, so the second
    // dialog starts from the same state as the first.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/VotingSettings.xml")));
    CKpVotingSettingDlg dlg(folder);
    dlg.show();
    dlg.control()->node->setText(QStringLiteral("/dev/ttyACM0"));
    dlg.saveButton->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(loadSettings(folder).receiverNode, QStringLiteral("/dev/ttyACM0"));
}

TEST(VotingDialog, TakeAQuizWithLayoutZeroDisablesItsFourCommands) {
    for (int layout : {0, 1}) {
        VotingFixture f(1, {});
        f.layout(layout);
        CVotingHolder holder;
        // release() empties f.dlg, so from here on the dialog is reached through the holder. The
        // holder is declared after the fixture and goes first, while the recorder and lists used
        // by the host callbacks still exist.
        holder.dialog = f.dlg.release();
        OnVotingCommand(holder, 42905);
        ASSERT_TRUE(holder.quickBar);
        EXPECT_TRUE(holder.quickBar->isVisible());
        // For layout 1 the list stays empty: no enable or disable request at all may reach the
        // frame, not even one that enables.
        QList<std::pair<int32_t, bool>> expected;
        if (layout == 0) expected = {{42775, false}, {42779, false}, {42780, false}, {12270, false}};
        EXPECT_EQ(f.enabled, expected);
        for (int32_t id : {42775, 42779, 42780, 12270}) {
            // The bar's actions are looked up by object name, which is the command id in decimal.
            QAction* a = holder.quickBar->findChild<QAction*>(QString::number(id));
            ASSERT_TRUE(a) << id;
            EXPECT_EQ(a->isEnabled(), layout != 0) << id;
        }
        // 42776 is not among the four disabled commands, so it can be triggered in both layouts.
        // The id is 2000 in each round because every round has a new dialog.
        holder.quickBar->findChild<QAction*>(QStringLiteral("42776"))->trigger();
        EXPECT_EQ(f.answer->calls.last(), QStringLiteral("start 2000")) << "the popup's quick question";
        QTest::keyClick(holder.quickBar, Qt::Key_Escape);
        EXPECT_FALSE(holder.quickBar->isVisible()) << "Escape closes the bar";
        OnVotingCommand(holder, 42911);
        EXPECT_TRUE(holder.dialog->isVisible());
    }
}

} // namespace
