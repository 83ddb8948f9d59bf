// Classroom voting: the question file of 500 question slides (goal: under
// 100 ms), and 40 handsets answering in one burst, every answer kept and
// written to the answer file.
#include "bench/support/BenchApp.h"
#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/VotingQuestionFile.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace kp::voting;

namespace {

// Times the two file-bound halves of classroom voting, each in a data root of its own. The first
// turns a prepared list of questions into a question file and saves it; the list is built before
// the loop, while conversion and writing are both timed. The second replaces the receiver with one
// inside the process, starts a question, hands over all the answers as one block of bytes and
// compares the count in memory with the count read back from disk.
void QuestionFileOf500Slides(benchmark::State& state) {
    kpbench::EnsureApp<QCoreApplication>();
    kpbench::ScopedDataRoot root;
    const QString folder = votingFolder(qEnvironmentVariable("KP_DATA_ROOT"));
    QList<PreparedQuestion> questions;
    for (int i = 0; i < 500; ++i) {
        PreparedQuestion q;
        // The slide index fills the upper 32 bits, which keeps the ids distinct: i = 1 gives
        // 0x100001234. The cast comes before the shift because shifting a 32-bit int by 32 is
        // undefined.
        q.id = (int64_t(i) << 32) | 0x1234;
        q.title = QStringLiteral("Question %1 about rivers & <lakes>").arg(i);
        q.type = QuestionType(i % 6);
        // Every third question has a non-ASCII answer, so the text conversion is exercised along
        // with plain letters.
        q.rightAnswer = i % 3 ? QStringLiteral("B") : QString(QChar(0x662F));
        q.responseNum = 4;
        q.letters = i % 2;
        q.time = 30;
        q.score = 2.5f;
        questions << q;
    }
    for (auto _ : state) {
        if (!saveQuestionFile(preparedQuestionFile(questions), folder)) state.SkipWithError("not written");
    }
}
BENCHMARK(QuestionFileOf500Slides)->Unit(benchmark::kMillisecond);

// A receiver in the process: the lines are handed to the answer control as they would arrive.
class BurstReceiver : public KpVotingReceiver {
public:
    bool open() override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    // The bytes are dropped; the result only tells whether the receiver is open.
    bool send(const QByteArray&) override { return m_open; }
    QString name() const override { return QStringLiteral("burst"); }
    void deliver(const QByteArray& bytes) { received(bytes); }

private:
    bool m_open = false;
};

void FortyHandsetsAnswering(benchmark::State& state) {
    kpbench::EnsureApp<QCoreApplication>();
    kpbench::ScopedDataRoot root;
    const QString folder = votingFolder(qEnvironmentVariable("KP_DATA_ROOT"));
    // Borrowed only: the maker below passes ownership on and notes the address here. It stays null
    // until the maker has run, so deliver may be called only after that.
    BurstReceiver* receiver = nullptr;
    CKpVotingAnswer::setReceiverMaker([&](const VotingSettings&) {
        auto r = std::make_unique<BurstReceiver>();
        receiver = r.get();
        return r;
    });
    saveQuestionFile(*quickQuestionFile(QStringLiteral("SingleFour"), 0), folder);
    QByteArray burst;
    // The letters run through A to D: handset 1 sends "ANSWER 1,B" and handset 4 sends "ANSWER
    // 4,A". The char cast is needed because 'A' + h % 4 is an int.
    for (int h = 1; h <= 40; ++h) burst += "ANSWER " + QByteArray::number(h) + "," + char('A' + h % 4) + "\n";
    kp::ComPtr<CKpVotingAnswer> answer = CKpVotingAnswer::create();
    answer->put_Folder(folder);
    for (auto _ : state) {
        answer->StartAnswer(QStringLiteral("2000"));
        receiver->deliver(burst);
        if (answer->current().answers.size() != 40) state.SkipWithError("answers dropped");
        // Reading the file back proves that the answers were on disk by the time deliver returned.
        // This reading is part of the measured time.
        if (loadAnswers(folder, QStringLiteral("2000"))->answers.size() != 40) state.SkipWithError("not written");
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    answer->CanClose(&ok);
    answer.reset();
}
BENCHMARK(FortyHandsetsAnswering)->Unit(benchmark::kMillisecond);

} // namespace

