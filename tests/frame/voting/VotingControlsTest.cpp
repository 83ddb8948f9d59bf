// The voting controls over a receiver on a pseudo-terminal: the receiver's
// lines (good, garbage, oversize, cut), the answer control's commands,
// messages and answer file, a receiver unplugged mid-answer, no receiver at
// all, the settings kept in the voting folder, and the statistics' list and
// charts read from the answer file.
#include "VotingPty.h"

#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/KpVotingControls.h"
#include "frame/voting/KpVotingReceiver.h"
#include "frame/voting/VotingQuestionFile.h"
#include "tests/support/KpTestApp.h"
#include "tests/support/TempRoot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kp::voting;

namespace {

TEST(VotingReceiverLines, ParsedOrRefused) {
    struct Case {
        const char* line;
        ReceiverLine::Kind kind;
        int number;
        const char* text;
    } cases[] = {
        {"LAYOUT 0", ReceiverLine::Layout, 0, ""},
        {"LAYOUT 1\r", ReceiverLine::Layout, 1, ""},
        {"KEY 17", ReceiverLine::Key, 17, ""},
        {"ANSWER 12,B", ReceiverLine::Answer, 12, "B"},
        {"ANSWER 3, ACD", ReceiverLine::Answer, 3, "ACD"},
        {"ANSWER 4,T", ReceiverLine::Answer, 4, "T"},
        {"ANSWER 5,0042", ReceiverLine::Answer, 5, "0042"},
        {"ROLL 9", ReceiverLine::Present, 9, ""},
        {"HELLO sim 1.0", ReceiverLine::Hello, 0, "sim 1.0"},
        {"LAYOUT 2", ReceiverLine::Invalid, 0, ""},
        {"LAYOUT", ReceiverLine::Invalid, 0, ""},
        {"KEY 0", ReceiverLine::Invalid, 0, ""},
        {"KEY -3", ReceiverLine::Invalid, 0, ""},
        {"KEY 99999999999999999999", ReceiverLine::Invalid, 0, ""},
        {"ANSWER -1,A", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 0,A", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 12345,A", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 2,AA", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 2,G", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 2,", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 2", ReceiverLine::Invalid, 0, ""},
        {"ANSWER 2,12345678901", ReceiverLine::Invalid, 0, ""},
        {"answer 2,A", ReceiverLine::Invalid, 0, ""},
        {"HELLO \x01\x02", ReceiverLine::Invalid, 0, ""},
        {"\xff\xfe garbage", ReceiverLine::Invalid, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ReceiverLine r = parseReceiverLine(QByteArray(c.line));
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == ReceiverLine::Invalid) continue;
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text));
    }

    ReceiverLineSplitter s;
    EXPECT_EQ(s.feed("KEY 1\r\nKEY"), QList<QByteArray>{"KEY 1"});
    EXPECT_EQ(s.feed(" 2\n"), QList<QByteArray>{"KEY 2"}) << "a line cut in two arrives whole";
    EXPECT_TRUE(s.feed(QByteArray(500, 'A')).isEmpty());
    EXPECT_EQ(s.feed("BC\nKEY 3\n"), QList<QByteArray>{"KEY 3"}) << "the oversize line is dropped to its end";
    EXPECT_EQ(s.dropped(), 1);
    EXPECT_EQ(s.feed(QByteArray(128, 'x') + "\n"), QList<QByteArray>{QByteArray(128, 'x')}) << "128 bytes still pass";
}

// A message window that records what the answer control posts.
struct RecordingWindow {
    QList<std::pair<WPARAM, LPARAM>> got;
    HWND hwnd = nullptr;
    RecordingWindow() {
        hwnd = kp::win::CreateMessageWindow(QStringLiteral("VotingTest"), QString(), [this](HWND, UINT m, WPARAM w, LPARAM l) {
            if (m == kWmVotingDevice) got.append({w, l});
            return LRESULT(0);
        });
    }
    ~RecordingWindow() { kp::win::DestroyWindow(hwnd); }
};

struct AnswerFixture {
    kptest::TempRoot root;
    kptest::VotingPty pty;
    QString folder;
    QStringList notices;
    RecordingWindow window;
    kp::ComPtr<CKpVotingAnswer> answer;
    AnswerFixture(int handsets = 5, bool receiver = true) {
        kptest::ensureWidgetApp("kptest");
        folder = votingFolder(root.path());
        VotingSettings s;
        s.receiverNode = receiver ? pty.path() : QString();
        s.handsetCount = handsets;
        EXPECT_TRUE(saveSettings(s, folder));
        CKpVotingAnswer::setNotifier([this](const QString& text) { notices << text; });
        answer = CKpVotingAnswer::create();
        answer->put_Folder(folder);
        answer->put_MessageWindow(window.hwnd);
    }
    ~AnswerFixture() {
        VARIANT_BOOL ok = VARIANT_FALSE;
        answer->CanClose(&ok);
        answer.reset();
        CKpVotingAnswer::setNotifier({});
    }
    bool answering() {
        VARIANT_BOOL v = VARIANT_FALSE;
        answer->get_Answering(&v);
        return v != VARIANT_FALSE;
    }
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
};

TEST(VotingAnswerControl, AnswersKeysAndTheAnswerFileOverAPseudoTerminal) {
    AnswerFixture f;
    ASSERT_TRUE(f.pty.ok());
    EXPECT_EQ(f.answer->StartAnswer(QStringLiteral("2000")), E_INVALIDARG) << "no question file yet";
    ASSERT_TRUE(saveQuestionFile(*quickQuestionFile(QStringLiteral("SingleFour"), 0), f.folder));
    ASSERT_EQ(f.answer->StartAnswer(QStringLiteral("2000")), S_OK);
    EXPECT_TRUE(f.answering());
    EXPECT_TRUE(f.pty.readUntil("START 2000\n", 5000).contains("START 2000\n"));

    f.pty.write("HELLO sim\nLAYOUT 1\nKEY 16\nKEY 0\n"
                "ANSWER 1,B\nANSWER 2,D\nANSWER 9,A\nANSWER 3,E\nANSWER 4,AB\n\xff\xfe\x01garbage\n" +
                QByteArray(300, 'Z') + "\nANSWER 1,C\nANSWER 3,A\n");
    ASSERT_TRUE(f.waitFor([&] { return f.answer->current().answers.size() == 3 && f.window.got.size() == 2; }))
        << f.answer->current().answers.size() << " answers, " << f.window.got.size() << " messages";
    EXPECT_EQ(f.window.got[0], std::make_pair(WPARAM(254), LPARAM(1))) << "the layout report";
    EXPECT_EQ(f.window.got[1], std::make_pair(WPARAM(16), LPARAM(0)));
    QMap<int, QString> expected{{1, QStringLiteral("C")}, {2, QStringLiteral("D")}, {3, QStringLiteral("A")}};
    EXPECT_EQ(f.answer->current().answers, expected)
        << "handset 9 is unknown, E is past four options, AB is two answers to a single choice";
    std::optional<QuestionAnswers> stored = loadAnswers(f.folder, QStringLiteral("2000"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->answers, expected);
    EXPECT_EQ(stored->responseNum, 4);

    // Stopping tells the receiver; answers after it are not taken.
    ASSERT_EQ(f.answer->StopAnswer(), S_OK);
    EXPECT_TRUE(f.pty.readUntil("STOP\n", 5000).contains("STOP\n"));
    f.pty.write("ANSWER 4,A\nKEY 2\n");
    ASSERT_TRUE(f.waitFor([&] { return f.window.got.size() == 3; }));
    EXPECT_EQ(f.answer->current().answers.size(), 3);

    // Roll call.
    ASSERT_EQ(f.answer->StartRollCall(), S_OK);
    EXPECT_TRUE(f.pty.readUntil("ROLLCALL START\n", 5000).contains("ROLLCALL START\n"));
    f.pty.write("ROLL 2\nROLL 4\nROLL 77\nKEY 3\n");
    ASSERT_TRUE(f.waitFor([&] { return f.window.got.size() == 4; }));
    EXPECT_EQ(f.answer->present(), (QSet<int>{2, 4}));
    VARIANT_BOOL calling = VARIANT_FALSE;
    f.answer->get_RollCalling(&calling);
    EXPECT_NE(calling, VARIANT_FALSE);
    f.answer->StopRollCall();
    EXPECT_TRUE(f.pty.readUntil("ROLLCALL STOP\n", 5000).contains("ROLLCALL STOP\n"));
    EXPECT_TRUE(f.notices.isEmpty());
}

// A question file whose response count lies outside 0..100 (as a lesson
// may hold it): the count reads as 0, the letters of a single choice are
// taken and the answer file the control wrote reads back with them.
TEST(VotingAnswerControl, AResponseCountOutsideItsBoundReadsAsTheDefault) {
    for (const char* count : {"2147483647", "101", "-1", "x"}) {
        SCOPED_TRACE(count);
        AnswerFixture f;
        ASSERT_TRUE(f.pty.ok());
        kp::xml::Document doc = *quickQuestionFile(QStringLiteral("SingleFour"), 0);
        kp::xml::Element q = doc.documentElement().firstChildElement(QStringLiteral("QuestionInfo"));
        ASSERT_FALSE(q.isNull());
        q.setAttribute(QStringLiteral("ResponseNum"), QString::fromLatin1(count));
        ASSERT_TRUE(saveQuestionFile(doc, f.folder));
        ASSERT_EQ(f.answer->StartAnswer(QStringLiteral("2000")), S_OK);
        EXPECT_TRUE(f.pty.readUntil("START 2000\n", 5000).contains("START 2000\n"));
        f.pty.write("ANSWER 1,A\nANSWER 2,C\n");
        ASSERT_TRUE(f.waitFor([&] { return f.answer->current().answers.size() == 2; }))
            << f.answer->current().answers.size() << " answers taken";
        EXPECT_EQ(f.answer->current().responseNum, 0);
        const std::optional<QuestionAnswers> stored = loadAnswers(f.folder, QStringLiteral("2000"));
        ASSERT_TRUE(stored) << "the answer file the control wrote reads back";
        EXPECT_EQ(stored->answers, (QMap<int, QString>{{1, QStringLiteral("A")}, {2, QStringLiteral("C")}}));
    }
}

TEST(VotingAnswerControl, AReceiverUnpluggedMidAnswerKeepsTheAnswersAndTellsTheTeacher) {
    AnswerFixture f;
    ASSERT_TRUE(f.pty.ok());
    ASSERT_TRUE(saveQuestionFile(*quickQuestionFile(QStringLiteral("YesOrNo"), 5), f.folder));
    ASSERT_EQ(f.answer->StartAnswer(QStringLiteral("2005")), S_OK);
    f.pty.write("ANSWER 1,T\nANSWER 2,F\nANSWER 3,B\n");
    ASSERT_TRUE(f.waitFor([&] { return f.answer->current().answers.size() == 2; }));
    f.pty.closeSlave();
    f.pty.hangUp();
    ASSERT_TRUE(f.waitFor([&] { return !f.notices.isEmpty(); })) << "the hang-up is noticed";
    EXPECT_FALSE(f.answering());
    EXPECT_FALSE(f.answer->receiverOpen());
    EXPECT_TRUE(f.notices.first().contains(QStringLiteral("disconnected")));
    std::optional<QuestionAnswers> stored = loadAnswers(f.folder, QStringLiteral("2005"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->answers.size(), 2);
    EXPECT_EQ(stored->tally(), (QList<std::pair<QString, int>>{{QStringLiteral("T"), 1}, {QStringLiteral("F"), 1}}));
    // Starting again without the receiver: a notice, no answering.
    f.notices.clear();
    EXPECT_EQ(f.answer->StartAnswer(QStringLiteral("2005")), E_FAIL);
    EXPECT_FALSE(f.answering());
    EXPECT_EQ(f.notices.size(), 1);
}

TEST(VotingAnswerControl, WithoutAReceiverTheTeacherIsToldAndNodesThatAreNoDevicesAreRefused) {
    AnswerFixture f(5, false);
    ASSERT_TRUE(saveQuestionFile(*quickQuestionFile(QStringLiteral("YesOrNo"), 0), f.folder));
    EXPECT_EQ(f.answer->StartAnswer(QStringLiteral("2000")), E_FAIL);
    EXPECT_FALSE(f.answering());
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_TRUE(f.notices[0].contains(QStringLiteral("No voting receiver")));
    EXPECT_EQ(f.answer->StartRollCall(), E_FAIL);
    EXPECT_FALSE(QFile::exists(f.folder + QStringLiteral("/TevAnswerInfo.xml")));

    // A regular file, a link to the pseudo-terminal and a missing node are no receivers.
    const QString plain = f.root.file(QStringLiteral("plain"));
    QFile(plain).open(QIODevice::WriteOnly);
    EXPECT_FALSE(KpSerialVotingReceiver::isDeviceNode(plain));
    EXPECT_FALSE(KpSerialVotingReceiver::isDeviceNode(QStringLiteral("/dev/no-such-receiver")));
    EXPECT_FALSE(KpSerialVotingReceiver::isDeviceNode(QStringLiteral("relative/tty")));
    EXPECT_TRUE(KpSerialVotingReceiver::isDeviceNode(f.pty.path()));
    KpSerialVotingReceiver notADevice(plain);
    EXPECT_FALSE(notADevice.open());
}

TEST(VotingSettingsControl, SavedOnlyWhenValidDiscardedAndCarriedByExportAndImport) {
    kptest::TempRoot root;
    kptest::ensureWidgetApp("kptest");
    const QString folder = votingFolder(root.path());
    kp::ComPtr<CKpVotingSettings> s = CKpVotingSettings::create();
    s->put_Folder(folder);
    QWidget* w = s->widget();
    ASSERT_TRUE(w);
    ASSERT_EQ(s->ShowSettings(), S_OK);
    EXPECT_EQ(s->handsets->value(), 40);
    EXPECT_EQ(s->node->text(), QString());

    s->node->setText(QStringLiteral("/home/pupil/evil"));
    VARIANT_BOOL saved = VARIANT_TRUE;
    ASSERT_EQ(s->Save(&saved), S_OK);
    EXPECT_EQ(saved, VARIANT_FALSE);
    EXPECT_FALSE(s->problem->text().isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/VotingSettings.xml")));

    s->node->setText(QStringLiteral("/dev/ttyUSB3"));
    s->handsets->setValue(30);
    s->changeAllowed->setChecked(false);
    ASSERT_EQ(s->Save(&saved), S_OK);
    EXPECT_EQ(saved, VARIANT_TRUE);
    VotingSettings expected;
    expected.receiverNode = QStringLiteral("/dev/ttyUSB3");
    expected.handsetCount = 30;
    expected.changeAllowed = false;
    EXPECT_EQ(loadSettings(folder), expected);

    s->handsets->setValue(7);
    s->DiscardChanges();
    EXPECT_EQ(s->handsets->value(), 30);

    const QString exported = root.file(QStringLiteral("exported.xml"));
    CKpVotingSettings::setFileChooser([&](QWidget*, bool) { return exported; });
    EXPECT_EQ(s->Export(), S_OK);
    EXPECT_EQ(loadSettingsFile(exported), expected);
    QFile bad(exported);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<VotingSettings HandsetCount=\"-5\" ReceiverNode=\"/dev/x\"/>");
    bad.close();
    EXPECT_EQ(s->Import(), S_OK);
    EXPECT_EQ(s->handsets->value(), 40) << "a malformed file gives the defaults";
    EXPECT_EQ(loadSettings(folder), expected) << "nothing is kept before Save";
    CKpVotingSettings::setFileChooser({});
}

QuestionAnswers threeAnswers() {
    QuestionAnswers a;
    a.id = QStringLiteral("-77");
    a.type = QStringLiteral("\u5355\u9009");
    a.responseNum = 3;
    a.rightAnswer = QStringLiteral("B");
    a.responseType = QStringLiteral("A\u3001B\u3001C");
    a.answers = {{1, QStringLiteral("B")}, {2, QStringLiteral("B")}, {5, QStringLiteral("C")}};
    return a;
}

// Handsets answer choices in letters; the wizard keeps the right answer of a
// question with numbered options in digits, and a multiple choice in the order
// of its rows.
TEST(VotingStatisticsControl, AnAnswerIsRightWhateverTheOptionsLabelsAndOrder) {
    const QString single = QStringLiteral("\u5355\u9009"), multiple = QStringLiteral("\u591A\u9009"),
                  yesNo = QStringLiteral("\u662F\u975E"), number = QStringLiteral("\u6570\u5B57");
    struct Case { QString type, right, answer; bool isRight; };
    const Case cases[] = {
        {single, QStringLiteral("2"), QStringLiteral("B"), true},   {single, QStringLiteral("2"), QStringLiteral("C"), false},
        {single, QStringLiteral("B"), QStringLiteral("B"), true},   {single, QStringLiteral("6"), QStringLiteral("F"), true},
        {multiple, QStringLiteral("134"), QStringLiteral("ACD"), true}, {multiple, QStringLiteral("AC"), QStringLiteral("CA"), true},
        {multiple, QStringLiteral("134"), QStringLiteral("AC"), false}, {yesNo, QStringLiteral("T"), QStringLiteral("T"), true},
        {yesNo, QStringLiteral("T"), QStringLiteral("F"), false},   {number, QStringLiteral("12"), QStringLiteral("12"), true},
        {number, QStringLiteral("12"), QStringLiteral("21"), false}, {single, QString(), QStringLiteral("A"), false},
    };
    for (const Case& c : cases) {
        QuestionAnswers a = threeAnswers();
        a.type = c.type;
        a.rightAnswer = c.right;
        a.answers = {{1, c.answer}};
        EXPECT_EQ(a.isRight(c.answer), c.isRight) << c.right.toStdString() << " / " << c.answer.toStdString();
        EXPECT_EQ(a.correctCount(), c.isRight ? 1 : 0) << c.right.toStdString() << " / " << c.answer.toStdString();
    }
}

TEST(VotingStatisticsControl, ListAndChartsFromTheAnswerFile) {
    kptest::TempRoot root;
    kptest::ensureWidgetApp("kptest");
    const QString folder = votingFolder(root.path());
    ASSERT_TRUE(saveAnswers(threeAnswers(), folder));
    QuestionAnswers other = threeAnswers();
    other.id = QStringLiteral("2000");
    other.answers = {{4, QStringLiteral("A")}};
    ASSERT_TRUE(saveAnswers(other, folder));

    kp::ComPtr<CKpVotingStatistics> s = CKpVotingStatistics::create();
    s->put_Folder(folder);
    s->widget()->resize(500, 360);
    ASSERT_EQ(s->ShowList(QStringLiteral("-77")), S_OK);
    ASSERT_EQ(s->list->topLevelItemCount(), 3);
    EXPECT_EQ(s->list->topLevelItem(2)->text(0), QStringLiteral("5"));
    EXPECT_EQ(s->list->topLevelItem(2)->text(1), QStringLiteral("C"));
    EXPECT_EQ(s->list->topLevelItem(2)->text(2), QStringLiteral("no"));
    EXPECT_TRUE(s->summary->text().contains(QStringLiteral("2 right")));

    ASSERT_EQ(s->ShowPie(QStringLiteral("-77")), S_OK);
    EXPECT_EQ(s->chart->rows(), (QList<std::pair<QString, int>>{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 1}}));
    QImage image(500, 300, QImage::Format_ARGB32);
    {
        QPainter p(&image);
        s->chart->paintChart(p, image.rect());
    }
    // Two thirds of the pie in B's colour, one third in C's, none in A's.
    QMap<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 300; ++x) ++colours[image.pixel(x, y)];
    const int a = colours.value(qRgb(0x3b, 0x7d, 0xd8)), b = colours.value(qRgb(0xe8, 0x6a, 0x2b)),
              c = colours.value(qRgb(0x4c, 0xaf, 0x50));
    EXPECT_GT(b, 10000);
    EXPECT_NEAR(double(b) / c, 2.0, 0.2);
    EXPECT_LT(a, 200) << "only the legend's swatch";

    ASSERT_EQ(s->ShowCorrectRateHistogram(QStringLiteral("-77")), S_OK);
    EXPECT_EQ(s->chart->rows(), (QList<std::pair<QString, int>>{{QStringLiteral("Right"), 2}, {QStringLiteral("Wrong"), 1}}));
    ASSERT_EQ(s->ShowHistogram(QStringLiteral("2000")), S_OK);
    EXPECT_EQ(s->chart->rows(), (QList<std::pair<QString, int>>{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 0}, {QStringLiteral("C"), 0}}));
    EXPECT_EQ(s->ExportToExcel(), E_NOTIMPL);

    // A malformed answer file: nothing shown, no crash; a bad answer is left out.
    QFile file(folder + QStringLiteral("/TevAnswerInfo.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<VotingAnswerInfo><Question ID=\"9\" ResponseNum=\"2\"><Answer Handset=\"-1\" Value=\"A\"/>"
               "<Answer Handset=\"2\" Value=\"B\"/><Answer Value=\"C\"/></Question><Question ID=\"8\" ResponseNum=\"x\"/>"
               "</VotingAnswerInfo>");
    file.close();
    std::optional<QuestionAnswers> nine = loadAnswers(folder, QStringLiteral("9"));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->answers, (QMap<int, QString>{{2, QStringLiteral("B")}}));
    EXPECT_FALSE(loadAnswers(folder, QStringLiteral("8")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<VotingAnswerInfo><Question ID=\"9\"");
    file.close();
    EXPECT_FALSE(loadAnswers(folder, QStringLiteral("9")));
    EXPECT_EQ(s->ShowList(QStringLiteral("9")), S_OK);
    EXPECT_EQ(s->list->topLevelItemCount(), 0);
    EXPECT_TRUE(s->summary->text().contains(QStringLiteral("No answers")));
}

} // namespace

namespace {

// The hand-driven simulator answers for three handsets, then its end unplugs the receiver.
TEST(VotingSimulator, AnswersForItsHandsetsAndItsEndUnplugsTheReceiver) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kp-voting-sim");
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "kp-voting-sim is not built beside the tests";
    AnswerFixture f;
    QProcess sim;
    sim.start(program, {QStringLiteral("--answers"), QStringLiteral("3")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(f.waitFor([&] { return sim.canReadLine(); }));
    const QString node = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(node.startsWith(QStringLiteral("/dev/"))) << node.toStdString();
    VotingSettings s;
    s.receiverNode = node;
    s.handsetCount = 40;
    ASSERT_TRUE(saveSettings(s, f.folder));
    ASSERT_TRUE(saveQuestionFile(*quickQuestionFile(QStringLiteral("SingleThree"), 1), f.folder));
    ASSERT_EQ(f.answer->StartAnswer(QStringLiteral("2001")), S_OK);
    ASSERT_TRUE(f.waitFor([&] { return f.answer->current().answers.size() == 3; }));
    EXPECT_EQ(f.answer->current().answers,
              (QMap<int, QString>{{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}}));
    QByteArray printed;
    ASSERT_TRUE(f.waitFor([&] {
        printed += sim.readAll();
        return printed.contains("< START 2001");
    })) << "the command reached the receiver";
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(5000));
    ASSERT_TRUE(f.waitFor([&] { return !f.notices.isEmpty(); }));
    EXPECT_FALSE(f.answering());
    EXPECT_EQ(loadAnswers(f.folder, QStringLiteral("2001"))->answers.size(), 3);
}

} // namespace
