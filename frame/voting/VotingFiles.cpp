/*
 * Keeps two XML files in a voting folder, one for the receiver settings and one for the answers
 * given to each question, and scores the answers. Loading never reports an error to the caller
 * beyond a log warning: settings fall back to defaults, and answers come back as nullopt. Saving
 * returns false on failure. Number attributes pass through one range check on the way in, and the
 * answer file is read whole, changed and written back, so the other questions in it survive a
 * save.
 */
#include "frame/voting/VotingFiles.h"

#include "frame/voting/VotingQuestionFile.h"
#include "platform/xml/KpXml.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcVotingFiles, "kp.voting.files")

namespace kp::voting {

namespace {
QString pathOf(const QString& folder, QStringView name) { return folder + u'/' + name.toString(); }

// A missing attribute counts as success and leaves *out alone, so callers put the default there
// first. False means the text is no integer or lies outside low..high, both ends allowed; *out is
// untouched then too.
bool readInt(const kp::xml::Element& e, const char* name, int low, int high, int* out) {
    if (!e.hasAttribute(name)) return true;
    bool ok = false;
    const int v = e.attributeOr(name, QString()).toInt(&ok);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}
} // namespace

VotingSettings loadSettings(const QString& folder) {
    // Without the test an empty folder would give a path starting at "/", the root of the file
    // system.
    return folder.isEmpty() ? VotingSettings() : loadSettingsFile(pathOf(folder, kSettingsFileName));
}

VotingSettings loadSettingsFile(const QString& path) {
    VotingSettings s;
    if (!QFileInfo::exists(path)) return s;
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &result);
    const kp::xml::Element root = doc.documentElement();
    // Values are gathered in a second object so that a failure halfway returns plain defaults, not
    // a mixture. With HandsetCount accepted and BaudRate "300", below 1200, the handset count
    // already read is dropped as well.
    VotingSettings read;
    int change = 1;
    if (!result || root.tagName() != u"VotingSettings" ||
        !readInt(root, "HandsetCount", 1, VotingSettings::kMaxHandsets, &read.handsetCount) ||
        !readInt(root, "BaudRate", 1200, 4000000, &read.baudRate) || !readInt(root, "ChangeAllowed", 0, 1, &change)) {
        qCWarning(lcVotingFiles).noquote() << "the voting settings" << path << "are malformed; the defaults are used";
        return s;
    }
    read.receiverNode = root.attributeOr("ReceiverNode", QString());
    read.changeAllowed = change != 0;
    return read;
}

// Returns the text of the first problem found, or an empty string when there is none;
// saveSettingsFile relies on that emptiness. An empty receiver node is accepted.
QString settingsProblem(const VotingSettings& s) {
    if (s.handsetCount < 1 || s.handsetCount > VotingSettings::kMaxHandsets)
        return QStringLiteral("The number of handsets must lie between 1 and %1.").arg(VotingSettings::kMaxHandsets);
    // The prefix alone is not enough: "/dev/../tmp/x" starts with "/dev/" yet leads out of it, so
    // a "/../" is refused too.
    if (!s.receiverNode.isEmpty() &&
        (!s.receiverNode.startsWith(QStringLiteral("/dev/")) || s.receiverNode.contains(QStringLiteral("/../"))))
        return QStringLiteral("The receiver must be given as its device node below /dev/.");
    return {};
}

bool saveSettings(const VotingSettings& s, const QString& folder) {
    return !folder.isEmpty() && saveSettingsFile(s, pathOf(folder, kSettingsFileName));
}

bool saveSettingsFile(const VotingSettings& s, const QString& path) {
    // Checked before the document is built, so refused settings leave an existing file as it was.
    if (path.isEmpty() || !settingsProblem(s).isEmpty()) return false;
    kp::xml::Document doc;
    const kp::xml::Element root = doc.setDocumentElement(doc.createElement("VotingSettings"));
    root.setAttribute("ReceiverNode", s.receiverNode);
    root.setAttributeInt32("HandsetCount", s.handsetCount);
    root.setAttributeInt32("BaudRate", s.baudRate);
    root.setAttributeInt32("ChangeAllowed", s.changeAllowed ? 1 : 0);
    if (!doc.saveFile(path)) {
        qCWarning(lcVotingFiles).noquote() << "the voting settings were not written to" << path;
        return false;
    }
    return true;
}

namespace {

// A choice answer as letters in order: '1'..'6' are 'A'..'F'.
QString choiceLetters(const QString& text) {
    QString out;
    // Sorting makes the order of key presses irrelevant: "31" becomes "CA", then "AC", and so
    // equals "ac" or "13".
    for (QChar c : text) out += (c >= u'1' && c <= u'6') ? QChar(u'A' + (c.unicode() - u'1')) : c.toUpper();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool QuestionAnswers::isRight(const QString& answer) const {
    if (!hasRightAnswer()) return false;
    // These two types are compared character by character. Passing numbers through choiceLetters
    // would sort their digits and make "12" equal to "21".
    if (type == QStringLiteral("\u662F\u975E") || type == QStringLiteral("\u6570\u5B57")) return answer == rightAnswer;
    return choiceLetters(answer) == choiceLetters(rightAnswer);
}

int QuestionAnswers::correctCount() const {
    return int(std::count_if(answers.begin(), answers.end(), [&](const QString& a) { return isRight(a); }));
}

// Rows come in a fixed order for the types with known choices, zeros included, so unchosen ones
// still show. The numeric type starts with no rows and gains one for each distinct answer, in the
// order first met.
QList<std::pair<QString, int>> QuestionAnswers::tally() const {
    QList<std::pair<QString, int>> out;
    if (type == QStringLiteral("\u662F\u975E")) {
        out = {{QStringLiteral("T"), 0}, {QStringLiteral("F"), 0}};
    } else if (type != QStringLiteral("\u6570\u5B57")) {
        // The clamp keeps the rows within A to F: a count of 0 still gives the row A, and 9 gives
        // six rows.
        const int n = std::clamp(responseNum, 1, 6);
        for (int i = 0; i < n; ++i) out.append({QString(QChar(u'A' + i)), 0});
    }
    for (const QString& a : answers) {
        // The counts can add up to more than the number of answers: with four choices, "AC" and
        // "A" give A 2, B 0, C 1, D 0. A letter without a row is ignored here, whereas a
        // single-letter answer without one gets a new row below.
        if (type == QStringLiteral("\u591A\u9009") && a.size() > 1) { // each chosen letter counts
            for (QChar c : a)
                for (auto& row : out)
                    if (row.first == QString(c)) ++row.second;
            continue;
        }
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& row) { return row.first == a; });
        if (it != out.end()) ++it->second;
        else out.append({a, 1});
    }
    return out;
}

// Nullopt covers a missing file, a malformed one and an unknown question alike. A question that is
// found but has no answers yields a value with an empty answer set. The first element with the ID
// decides.
std::optional<QuestionAnswers> loadAnswers(const QString& folder, const QString& questionId) {
    const QString path = pathOf(folder, kAnswerFileName);
    if (folder.isEmpty() || questionId.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &result);
    if (!result || doc.documentElement().tagName() != u"VotingAnswerInfo") {
        qCWarning(lcVotingFiles).noquote() << "the answer file" << path << "is malformed";
        return std::nullopt;
    }
    for (const kp::xml::Element& q : doc.documentElement().childElements(QStringLiteral("Question"))) {
        if (q.attributeOr("ID", QString()) != questionId) continue;
        QuestionAnswers out;
        out.id = questionId;
        out.type = q.attributeOr("Type", QString());
        out.rightAnswer = q.attributeOr("RightAnswer", QString());
        out.responseType = q.attributeOr("ResponseType", QString());
        // A bad count rejects the whole question, while a bad answer below costs only that answer.
        if (!readInt(q, "ResponseNum", 0, kp::kMaxResponseNum, &out.responseNum)) {
            qCWarning(lcVotingFiles).noquote() << "the answer file" << path << "has a bad response count";
            return std::nullopt;
        }
        for (const kp::xml::Element& a : q.childElements(QStringLiteral("Answer"))) {
            int handset = 0;
            // Presence is tested separately because readInt accepts a missing attribute, which
            // would file the answer under handset 0.
            if (!a.hasAttribute("Handset") || !readInt(a, "Handset", 1, VotingSettings::kMaxHandsets, &handset) ||
                !a.hasAttribute("Value") || a.attributeOr("Value", QString()).size() > 10) {
                qCWarning(lcVotingFiles).noquote() << "a malformed answer in" << path << "is left out";
                continue;
            }
            out.answers.insert(handset, a.attributeOr("Value", QString()));
        }
        return out;
    }
    return std::nullopt;
}

bool saveAnswers(const QuestionAnswers& answers, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString path = pathOf(folder, kAnswerFileName);
    kp::xml::Document doc;
    if (QFileInfo::exists(path)) {
        kp::xml::Result result;
        doc = kp::xml::Document::fromFile(path, &result);
        if (!result || doc.documentElement().tagName() != u"VotingAnswerInfo") {
            qCWarning(lcVotingFiles).noquote() << "the answer file" << path << "was malformed and is written anew";
            // The empty document has no root, so the step below creates one; whatever the
            // malformed file held is replaced on saving.
            doc = kp::xml::Document();
        }
    }
    kp::xml::Element root = doc.documentElement();
    if (root.isNull()) root = doc.setDocumentElement(doc.createElement("VotingAnswerInfo"));
    // Earlier entries with this ID go before the new one is appended. loadAnswers stops at the
    // first match, so an old entry left in front would hide the new answers.
    for (const kp::xml::Element& q : root.childElements(QStringLiteral("Question")))
        if (q.attributeOr("ID", QString()) == answers.id) root.removeChild(q);
    const kp::xml::Element q = root.appendChildElement("Question");
    q.setAttribute("ID", answers.id);
    q.setAttribute("Type", answers.type);
    q.setAttributeInt32("ResponseNum", answers.responseNum);
    q.setAttribute("RightAnswer", answers.rightAnswer);
    q.setAttribute("ResponseType", answers.responseType);
    for (auto it = answers.answers.begin(); it != answers.answers.end(); ++it) {
        const kp::xml::Element a = q.appendChildElement("Answer");
        a.setAttributeInt32("Handset", it.key());
        a.setAttribute("Value", it.value());
    }
    if (!doc.saveFile(path)) {
        qCWarning(lcVotingFiles).noquote() << "the answer file" << path << "was not written";
        return false;
    }
    return true;
}

} // namespace kp::voting
