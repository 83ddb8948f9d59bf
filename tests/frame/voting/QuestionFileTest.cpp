// The question file the answer control reads: every quick kind, prepared
// questions of a real lesson in slide order with the attribute rules, the
// answer control's Chinese words byte for byte, hostile titles read back,
// and folders that must not be written.
#include "frame/voting/VotingQuestionFile.h"

#include "interfaces/IKpQuestionManager.h"
#include "tests/canvas/lesson/LessonTestKit.h"
#include "tests/support/KpQuestionPartFakes.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kp::voting;
using kp::xml::Element;

namespace {

// The file's bytes as UTF-8 literals: what the answer control compares.
const QByteArray kMulti = "\xE5\xA4\x9A\xE9\x80\x89";
const QByteArray kSingle = "\xE5\x8D\x95\xE9\x80\x89";
const QByteArray kNumber = "\xE6\x95\xB0\xE5\xAD\x97";
const QByteArray kYesNo = "\xE6\x98\xAF\xE9\x9D\x9E";
const QByteArray kRequired = "\xE5\xBF\x85\xE7\xAD\x94";
const QByteArray kLetters = "A\xE3\x80\x81" "B\xE3\x80\x81" "C";
const QByteArray kDigits = "1\xE3\x80\x81" "2\xE3\x80\x81" "3";

QString u8(const QByteArray& b) { return QString::fromUtf8(b); }
QString a(const Element& e, const char* name) { return e.attributeOr(name, QStringLiteral("<absent>")); }

QList<Element> entries(const kp::xml::Document& doc) {
    return doc.documentElement().childElements();
}

TEST(VotingQuestionFile, EveryQuickKind) {
    struct Case {
        const char* kind;
        QByteArray type;
        int responses;
        QByteArray labels;
    } cases[] = {
        {"YesOrNo", kYesNo, 2, kLetters},       {"NumberFill", kNumber, 2, kDigits},
        {"SingleTwo", kSingle, 2, kLetters},    {"SingleThree", kSingle, 3, kLetters},
        {"SingleFour", kSingle, 4, kLetters},   {"SingleFive", kSingle, 5, kLetters},
        {"SingleSix", kSingle, 6, kLetters},    {"MultiTwo", kMulti, 2, kLetters},
        {"MultiThree", kMulti, 3, kLetters},    {"MultiFour", kMulti, 4, kLetters},
        {"MultiFive", kMulti, 5, kLetters},     {"MultiSix", kMulti, 6, kLetters},
    };
    ASSERT_EQ(quickQuestionKinds().size(), 12);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(quickQuestionKinds()[row++], QString::fromLatin1(c.kind)) << "the commands' order";
        std::optional<kp::xml::Document> doc = quickQuestionFile(QString::fromLatin1(c.kind), 7);
        ASSERT_TRUE(doc);
        const QByteArray bytes = doc->toBytes();
        EXPECT_TRUE(bytes.contains("Type=\"" + c.type + "\"")) << bytes.constData();
        EXPECT_TRUE(bytes.contains("ResponseType=\"" + c.labels + "\"")) << bytes.constData();
        EXPECT_TRUE(bytes.contains("ReturnType=\"" + kRequired + "\""));
        EXPECT_EQ(doc->documentElement().tagName(), QStringLiteral("HandSetVotingInfo"));
        const QList<Element> e = entries(*doc);
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(a(e[0], "ID"), QStringLiteral("2007"));
        EXPECT_EQ(a(e[0], "ResponseNum"), QString::number(c.responses));
        EXPECT_EQ(a(e[0], "Way"), QStringLiteral("TemType"));
        EXPECT_FALSE(e[0].hasAttribute("Title")) << "a quick question has no title";
        for (const char* empty : {"Content", "RightAnswer", "Time", "Score"}) {
            EXPECT_TRUE(e[0].hasAttribute(empty)) << empty;
            EXPECT_EQ(a(e[0], empty), QString()) << empty;
        }
    }
    EXPECT_FALSE(quickQuestionFile(QStringLiteral("SingleSeven"), 0));
    EXPECT_FALSE(quickQuestionFile(QString(), 0));
}

struct VotingLesson : kptest::LessonFixture {
    explicit VotingLesson(int slideCount) : LessonFixture(slideCount) {
        kp::ComPtr<kptest::QuestionPartBuilder> builder = kptest::QuestionPartBuilder::create();
        presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    }
    kp::ComPtr<IKpQuestionManager> manager() {
        kp::ComPtr<IKpQuestionManager> m;
        slides()->GetQuestionManager(m.put());
        return m;
    }
    // A question on slide `index`, filled by `fill`.
    template <class F>
    kp::ComPtr<IKpQuestion> place(int index, F&& fill) {
        slides()->SlideChangeShow(index, nullptr);
        kp::ComPtr<IKpQuestion> q;
        manager()->AppendQuestion(q.put());
        fill(q.get());
        EXPECT_EQ(manager()->AddQuestion2CurrentSlide(q.get()), S_OK);
        return q;
    }
};

TEST(VotingQuestionFile, PreparedQuestionsInSlideOrderWithTheAttributeRules) {
    VotingLesson f(8);
    struct Case {
        int slide;
        QuestionType type;
        const char* answer; // UTF-8
        int responses, time;
        float score;
        bool letters;
        QByteArray typeText, answerText;
    } cases[] = {
        {0, MultiSelect, "AC", 4, 30, 2.5f, true, kMulti, "AC"},
        {1, SingleSelect, "B", 3, 0, 0.0f, false, kSingle, "B"},
        {3, TureOrFalse, "\xE6\x98\xAF", 2, 10, 1.0f, true, kYesNo, "T"},
        {4, TureOrFalse, "\xE5\x90\xA6", 2, 10, 1e-7f, true, kYesNo, "F"},
        {5, Subjective, "", 0, 0, -3.0f, true, kYesNo, ""},
        {6, NumberFill, "42", 0, 5, 5.0f, false, kNumber, "42"},
        {7, CharFill, "x", 1, 5, 5.0f, true, kYesNo, "x"},
    };
    // Placed out of order: the file follows the slides, not the making.
    for (int k : {6, 0, 3, 1, 5, 4, 2}) {
        const Case& c = cases[k];
        f.place(c.slide, [&](IKpQuestion* q) {
            q->PutQuestionType(c.type);
            q->PutQuestionTitle(QStringLiteral("Q%1").arg(c.slide));
            q->PutRightAnswer(QString::fromUtf8(c.answer));
            q->PutResponseNum(c.responses);
            q->PutQuestionTime(c.time);
            q->PutQuestionScore(c.score);
            q->PutResponseType(c.letters ? VARIANT_TRUE : VARIANT_FALSE);
        });
    }
    const QList<PreparedQuestion> questions = preparedQuestions(f.slides());
    ASSERT_EQ(questions.size(), 7) << "slide 2 holds none";
    const kp::xml::Document doc = preparedQuestionFile(questions);
    const QList<Element> e = entries(doc);
    ASSERT_EQ(e.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.slide);
        const Element& q = e[i];
        EXPECT_EQ(a(q, "Title"), QStringLiteral("Q%1").arg(c.slide));
        EXPECT_EQ(a(q, "ID"), QString::number(questions[i].id));
        EXPECT_NE(questions[i].id, 0);
        EXPECT_EQ(a(q, "Type"), u8(c.typeText));
        EXPECT_EQ(a(q, "RightAnswer"), u8(c.answerText));
        EXPECT_TRUE(q.hasAttribute("RightAnswer")) << "written also when empty";
        EXPECT_EQ(a(q, "Way"), QStringLiteral("PerType"));
        EXPECT_EQ(a(q, "Content"), QString());
        EXPECT_TRUE(q.hasAttribute("Content"));
        EXPECT_EQ(a(q, "ReturnType"), u8(kRequired));
        EXPECT_EQ(a(q, "ResponseType"), u8(c.letters ? kLetters : kDigits));
        EXPECT_EQ(q.hasAttribute("ResponseNum"), c.responses != 0);
        if (c.responses) EXPECT_EQ(a(q, "ResponseNum"), QString::number(c.responses));
        EXPECT_EQ(q.hasAttribute("Time"), c.time != 0);
        if (c.time) EXPECT_EQ(a(q, "Time"), QString::number(c.time));
        EXPECT_EQ(q.hasAttribute("Score"), std::fabs(c.score) > 1e-6f);
        if (q.hasAttribute("Score")) EXPECT_FLOAT_EQ(a(q, "Score").toFloat(), c.score);
    }
    // The id rule on its own: 0 leaves it out, a negative 64-bit id is signed text.
    PreparedQuestion zero, negative;
    negative.id = -1234567890123456789LL;
    negative.title = QStringLiteral("neg");
    const QList<Element> ids = entries(preparedQuestionFile({zero, negative}));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids[0].hasAttribute("ID"));
    EXPECT_TRUE(ids[0].hasAttribute("Title")) << "the title is written also when empty";
    EXPECT_EQ(a(ids[1], "ID"), QStringLiteral("-1234567890123456789"));
}

TEST(VotingQuestionFile, SavedWholeWithHostileTitlesReadBackAndUnsafeFoldersRefused) {
    kptest::TempRoot root;
    const QString folder = votingFolder(root.path());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/VotingDevice")));
    PreparedQuestion q;
    q.id = 99;
    q.title = QStringLiteral("<&\"") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("'>");
    ASSERT_TRUE(saveQuestionFile(preparedQuestionFile({q}), folder));
    const QString path = folder + QStringLiteral("/TevQuestionInfo.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(60).constData();
    EXPECT_TRUE(bytes.contains("\xF0\x9F\x98\x80")) << "a non-BMP character as four UTF-8 bytes";
    kp::xml::Document back = kp::xml::Document::fromFile(path);
    ASSERT_EQ(entries(back).size(), 1);
    EXPECT_EQ(a(entries(back)[0], "Title"), q.title);

    // A second save replaces the file whole.
    ASSERT_TRUE(saveQuestionFile(*quickQuestionFile(QStringLiteral("YesOrNo"), 0), folder));
    back = kp::xml::Document::fromFile(path);
    ASSERT_EQ(entries(back).size(), 1);
    EXPECT_EQ(a(entries(back)[0], "ID"), QStringLiteral("2000"));

    // Deleting takes both files, and nothing else.
    QFile answers(folder + QStringLiteral("/TevAnswerInfo.xml"));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
    answers.close();
    QFile other(folder + QStringLiteral("/VotingSettings.xml"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    DeleteVotingFiles(folder);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(answers.fileName()));
    EXPECT_TRUE(QFile::exists(other.fileName()));

    // A symbolic link in place of the folder is not followed; a file in its place is no folder.
    const QString elsewhere = root.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linked = root.file(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(linked));
    ASSERT_TRUE(QFile::link(elsewhere, linked + QStringLiteral("/VotingDevice")));
    EXPECT_EQ(votingFolder(linked), QString());
    EXPECT_FALSE(saveQuestionFile(preparedQuestionFile({q}), votingFolder(linked)));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    const QString blocked = root.file(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    QFile plug(blocked + QStringLiteral("/VotingDevice"));
    ASSERT_TRUE(plug.open(QIODevice::WriteOnly));
    plug.close();
    EXPECT_EQ(votingFolder(blocked), QString());

    // An unwritable folder: the save fails and says so.
    const QString locked = root.file(QStringLiteral("locked"));
    const QString lockedFolder = votingFolder(locked);
    ASSERT_FALSE(lockedFolder.isEmpty());
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner);
    const bool ignored = QFileInfo(lockedFolder).isWritable();
    if (!ignored) EXPECT_FALSE(saveQuestionFile(preparedQuestionFile({q}), lockedFolder));
    QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (ignored) GTEST_SKIP() << "running with rights that ignore the mode: the unwritable folder is not tried";
}

} // namespace
