// The voting folder's files and the receiver's lines: the input is cut into
// a settings file, a question file, an answer file and the bytes a receiver
// sends (each part a 16-bit length, then its bytes; the receiver takes the
// rest). Settings that read hold counts within their bounds; an answer
// file's question reads within the bounds and is written back to the same;
// the first question of the question file is started on an in-process
// receiver fed the bytes, every answer taken is one the receiver's line gave,
// and the answer file the control wrote reads back with those answers.
#include "FuzzCheck.h"

#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/KpVotingReceiver.h"
#include "frame/voting/VotingFiles.h"
#include "frame/voting/VotingQuestionFile.h"
#include "interfaces/IKpQuestion.h"
#include "platform/xml/KpXml.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

using namespace kp::voting;

// A receiver in the process: it is always there and hands over the bytes given.
class FuzzReceiver : public KpVotingReceiver {
public:
    bool open() override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    bool send(const QByteArray&) override { return m_open; }
    QString name() const override { return QStringLiteral("fuzz"); }
    void give(const QByteArray& bytes) { received(bytes); }

private:
    bool m_open = false;
};

FuzzReceiver* g_receiver = nullptr;

QString folder() {
    static const QString path = [] {
        const QString p = votingFolder(kpfuzz::temporaryDataRoot());
        QDir().mkpath(p);
        return p;
    }();
    return path;
}

bool put(const QString& name, const QByteArray& bytes) {
    QFile f(folder() + u'/' + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray part(kpfuzz::Input& in) {
    const size_t n = in.u16();
    const std::string s = in.bytes(n);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void checkAnswers(const QuestionAnswers& a) {
    KP_FUZZ_CHECK(kp::ResponseNumInRange(a.responseNum));
    for (auto it = a.answers.begin(); it != a.answers.end(); ++it) {
        KP_FUZZ_CHECK(it.key() >= 1 && it.key() <= VotingSettings::kMaxHandsets);
        KP_FUZZ_CHECK(it.value().size() <= 10);
    }
    a.tally();
    a.correctCount();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kpfuzz::startApp<QApplication>(argc, argv);
    CKpVotingAnswer::setNotifier([](const QString&) {});
    CKpVotingAnswer::setReceiverMaker([](const VotingSettings&) {
        auto r = std::make_unique<FuzzReceiver>();
        g_receiver = r.get();
        return std::unique_ptr<KpVotingReceiver>(std::move(r));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    kpfuzz::Input in(data, size);
    const QByteArray settings = part(in), questions = part(in), answers = part(in);
    const std::string rest = in.rest();
    const QByteArray receiverBytes(rest.data(), qsizetype(rest.size()));

    // The settings, read as a file of any name (the import) and as the folder's own.
    KP_FUZZ_CHECK(put(kSettingsFileName.toString(), settings));
    const VotingSettings read = loadSettingsFile(folder() + u'/' + kSettingsFileName.toString());
    KP_FUZZ_CHECK(read.handsetCount >= 1 && read.handsetCount <= VotingSettings::kMaxHandsets);
    KP_FUZZ_CHECK(read.baudRate >= 1200 && read.baudRate <= 4000000);

    // The answer file: every question in it reads within the bounds, and
    // written back reads the same.
    KP_FUZZ_CHECK(put(kAnswerFileName.toString(), answers));
    QStringList ids;
    const kp::xml::Document answerDoc = kp::xml::Document::fromXml(QString::fromUtf8(answers));
    for (const kp::xml::Element& q : answerDoc.documentElement().childElements(QStringLiteral("Question")))
        if (ids.size() < 8) ids << q.attributeOr("ID", QString());
    for (const QString& id : ids) {
        const std::optional<QuestionAnswers> loaded = loadAnswers(folder(), id);
        if (!loaded) continue;
        checkAnswers(*loaded);
        QuestionAnswers again = *loaded;
        if (!saveAnswers(again, folder())) continue;
        const std::optional<QuestionAnswers> back = loadAnswers(folder(), id);
        KP_FUZZ_CHECK(back);
        KP_FUZZ_CHECK(back->answers == loaded->answers && back->responseNum == loaded->responseNum &&
                      back->type == loaded->type && back->rightAnswer == loaded->rightAnswer);
    }

    // The question file's first question, answered by the receiver's bytes.
    QFile::remove(folder() + u'/' + kAnswerFileName.toString());
    KP_FUZZ_CHECK(put(kQuestionFileName.toString(), questions));
    const kp::xml::Document questionDoc = kp::xml::Document::fromXml(QString::fromUtf8(questions));
    const QString first = questionDoc.documentElement()
                              .firstChildElement(QStringLiteral("QuestionInfo"))
                              .attributeOr("ID", QString());
    kp::ComPtr<CKpVotingAnswer> answer = CKpVotingAnswer::create();
    answer->put_Folder(folder());
    g_receiver = nullptr;
    if (!first.isEmpty() && answer->StartAnswer(first) == S_OK && g_receiver) {
        // What the receiver's lines answered, by handset, as the control may take them.
        ReceiverLineSplitter splitter;
        QMap<int, QSet<QString>> sent;
        for (const QByteArray& line : splitter.feed(receiverBytes)) {
            const ReceiverLine r = parseReceiverLine(line);
            KP_FUZZ_CHECK(r.kind != ReceiverLine::Answer || (r.number >= 1 && r.text.size() <= 10));
            if (r.kind == ReceiverLine::Answer) sent[r.number].insert(r.text);
        }
        g_receiver->give(receiverBytes);
        const QuestionAnswers& taken = answer->current();
        checkAnswers(taken);
        for (auto it = taken.answers.begin(); it != taken.answers.end(); ++it)
            KP_FUZZ_CHECK(sent.value(it.key()).contains(it.value()));
        if (!taken.answers.isEmpty()) {
            // The program reads back the file it wrote itself.
            const std::optional<QuestionAnswers> stored = loadAnswers(folder(), first);
            KP_FUZZ_CHECK(stored);
            KP_FUZZ_CHECK(stored->answers == taken.answers);
        }
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    answer->CanClose(&ok);
    return 0;
}
