/*
 * Turns questions into a HandSetVotingInfo document and keeps it in the voting folder. For
 * questions on slides, preparedQuestions() collects the fields through readQuestion() and
 * preparedQuestionFile() writes them; quickQuestionFile() goes from the name of a kind straight to
 * a document. The folder comes from votingFolder(), which gives an empty path on failure, and
 * saveQuestionFile() and DeleteVotingFiles() touch no file when they get that empty path.
 */
#include "frame/voting/VotingQuestionFile.h"

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpQuestionManager.h"
#include "interfaces/IKpSlides.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcVotingFile, "kp.voting.file")

namespace kp::voting {

namespace {
// The answer control's words, kept as they are.
const QString kMulti = QStringLiteral("\u591A\u9009");      // multiple choice
const QString kSingle = QStringLiteral("\u5355\u9009");     // single choice
const QString kNumber = QStringLiteral("\u6570\u5B57");     // number
const QString kYesNo = QStringLiteral("\u662F\u975E");      // true or false
const QString kRequired = QStringLiteral("\u5FC5\u7B54");   // answer required
const QString kYes = QStringLiteral("\u662F");
const QString kNo = QStringLiteral("\u5426");
const QString kLetters = QStringLiteral("A\u3001B\u3001C");
const QString kDigits = QStringLiteral("1\u30012\u30013");

// Both sorts of document start here, so they share the declaration and the root name. The callers
// append their QuestionInfo entries to the returned root.
kp::xml::Element newFile(kp::xml::Document& doc) {
    doc.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
    return doc.setDocumentElement(doc.createElement("HandSetVotingInfo"));
}

QString typeText(QuestionType type) {
    switch (type) {
    case MultiSelect: return kMulti;
    case SingleSelect: return kSingle;
    case NumberFill: return kNumber;
    // The remaining types, such as the Subjective a PreparedQuestion starts with, are written as
    // true or false.
    default: return kYesNo;
    }
}
} // namespace

const QList<QString>& quickQuestionKinds() {
    // The order is a contract with the command ids 42774..42785: "SingleFour" at index 4 belongs
    // to 42778. A kind added or moved in the middle shifts those after it.
    static const QList<QString> kinds = {
        QStringLiteral("YesOrNo"),     QStringLiteral("NumberFill"),  QStringLiteral("SingleTwo"),
        QStringLiteral("SingleThree"), QStringLiteral("SingleFour"),  QStringLiteral("SingleFive"),
        QStringLiteral("SingleSix"),   QStringLiteral("MultiTwo"),    QStringLiteral("MultiThree"),
        QStringLiteral("MultiFour"),   QStringLiteral("MultiFive"),   QStringLiteral("MultiSix")};
    return kinds;
}

PreparedQuestion readQuestion(IKpQuestion* question) {
    PreparedQuestion q;
    // A null question gives the default entry; its id 0 makes preparedQuestionFile() leave out the
    // ID attribute.
    if (!question) return q;
    if (kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(question)) {
        uint64_t netId = 0;
        item->get_NetID(&netId);
        // The unsigned id keeps its bits but may turn negative: the largest 64-bit value becomes
        // -1.
        q.id = int64_t(netId);
    }
    question->GetQuestionTitle(&q.title);
    question->GetQuestionType(&q.type);
    question->GetRightAnswer(&q.rightAnswer);
    question->GetResponseNum(&q.responseNum);
    VARIANT_BOOL letters = VARIANT_FALSE;
    question->GetResponseType(&letters);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    q.letters = letters != VARIANT_FALSE;
    question->GetQuestionTime(&q.time);
    question->GetQuestionScore(&q.score);
    return q;
}

QList<PreparedQuestion> preparedQuestions(IKpSlides* slides) {
    QList<PreparedQuestion> out;
    kp::ComPtr<IKpQuestionManager> manager;
    LONG count = 0;
    // A failure here gives the same empty list as slides without questions; the caller cannot tell
    // them apart.
    if (!slides || FAILED(slides->GetQuestionManager(manager.put())) || !manager ||
        FAILED(slides->get_SlideCount(&count)))
        return out;
    // Slides are counted from 0, and those without a question are skipped, so an index in the
    // result is no slide index: questions on slides 0 and 2 come out as entries 0 and 1.
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpQuestion> question;
        if (SUCCEEDED(manager->GetQuestionFromSlide(i, question.put())) && question)
            out << readQuestion(question.get());
    }
    return out;
}

kp::xml::Document preparedQuestionFile(const QList<PreparedQuestion>& questions) {
    kp::xml::Document doc;
    const kp::xml::Element root = newFile(doc);
    for (const PreparedQuestion& q : questions) {
        const kp::xml::Element e = root.appendChildElement("QuestionInfo");
        if (q.id != 0) e.setAttributeInt64("ID", q.id);
        // A null title is written as an empty string, so the attribute is there even without a
        // title.
        e.setAttribute("Title", q.title.isNull() ? QStringLiteral("") : q.title);
        e.setAttribute("Content", "");
        e.setAttribute("Way", "PerType");
        e.setAttribute("Type", typeText(q.type));
        e.setAttribute("ReturnType", kRequired);
        if (q.responseNum != 0) e.setAttributeInt32("ResponseNum", q.responseNum);
        // A true-or-false answer comes as one of the two Chinese words and is written as T or F;
        // another answer, such as "AC", goes through unchanged.
        QString answer = q.rightAnswer;
        if (answer == kYes) answer = QStringLiteral("T");
        else if (answer == kNo) answer = QStringLiteral("F");
        e.setAttribute("RightAnswer", answer.isNull() ? QStringLiteral("") : answer);
        e.setAttribute("ResponseType", q.letters ? kLetters : kDigits);
        if (q.time != 0) e.setAttributeInt32("Time", q.time);
        // The score is a float, so it is compared with a small tolerance; one that is practically
        // zero is left out, like a zero time.
        if (std::fabs(q.score) > 1e-6f) e.setAttributeFloat("Score", q.score);
    }
    return doc;
}

std::optional<kp::xml::Document> quickQuestionFile(const QString& kind, int64_t counter) {
    QString type;
    // Zero also means that no kind has matched yet: it keeps the loop below going and leads to the
    // refusal after it.
    int responses = 0;
    if (kind == u"YesOrNo") {
        type = kYesNo;
        responses = 2;
    } else if (kind == u"NumberFill") {
        type = kNumber;
        responses = 2;
    } else {
        static const QString counts[] = {QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four"),
                                         QStringLiteral("Five"), QStringLiteral("Six")};
        // The position in counts gives the number of options: "MultiFour" matches at i = 2 and
        // gets 4 responses.
        for (int i = 0; i < 5 && !responses; ++i) {
            if (kind == QStringLiteral("Single") + counts[i]) type = kSingle;
            else if (kind == QStringLiteral("Multi") + counts[i]) type = kMulti;
            else continue;
            responses = i + 2;
        }
    }
    if (!responses) {
        qCWarning(lcVotingFile).noquote() << "no quick question of the kind" << kind;
        return std::nullopt;
    }
    kp::xml::Document doc;
    const kp::xml::Element e = newFile(doc).appendChildElement("QuestionInfo");
    // A counter of 5 gives the ID 2005.
    e.setAttributeInt64("ID", counter + kQuickQuestionBase);
    e.setAttribute("Content", "");
    e.setAttribute("Way", "TemType");
    e.setAttribute("Type", type);
    e.setAttribute("ReturnType", kRequired);
    e.setAttributeInt32("ResponseNum", responses);
    e.setAttribute("RightAnswer", "");
    e.setAttribute("ResponseType", kind == u"NumberFill" ? kDigits : kLetters);
    // Time and Score are written empty here, whereas a prepared question leaves out the attributes
    // when they are zero.
    e.setAttribute("Time", "");
    e.setAttribute("Score", "");
    return doc;
}

QString votingFolder(const QString& dataFolder) {
    if (dataFolder.isEmpty()) return {};
    // Backslashes become slashes and cleanPath drops doubled ones, so a data folder with or
    // without a trailing separator gives the same path: "C:\Data\" becomes "C:/Data/VotingDevice".
    const QString path = QDir::cleanPath(QString(dataFolder).replace(u'\\', u'/') + u'/' + kVotingFolderName.toString());
    const QFileInfo info(path);
    // The link is tested first because the later tests follow it: isDir() is true for a link to a
    // folder, and exists() is false for a link whose target is gone.
    if (info.isSymLink()) {
        qCWarning(lcVotingFile).noquote() << "the voting folder" << path << "is a symbolic link; it is not used";
        return {};
    }
    if (info.exists() && !info.isDir()) {
        qCWarning(lcVotingFile).noquote() << "the voting folder" << path << "is not a folder";
        return {};
    }
    // mkpath also makes missing parent folders, so the data folder itself need not exist yet.
    if (!info.exists() && !QDir().mkpath(path)) {
        qCWarning(lcVotingFile).noquote() << "the voting folder" << path << "cannot be made";
        return {};
    }
    return path;
}

bool saveQuestionFile(const kp::xml::Document& document, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString path = folder + u'/' + kQuestionFileName.toString();
    const kp::xml::Result result = document.saveFile(path);
    if (!result) {
        qCWarning(lcVotingFile).noquote() << "the question file" << path << "was not written";
        return false;
    }
    return true;
}

void DeleteVotingFiles(const QString& folder) {
    if (folder.isEmpty()) return;
    // The result of remove is not looked at, so a file that does not exist is no error.
    for (QStringView name : {kQuestionFileName, kAnswerFileName}) QFile::remove(folder + u'/' + name.toString());
}

} // namespace kp::voting
