/*
 * Runs voting questions and roll calls over a handset receiver. Starting either one opens the
 * receiver if needed, with the settings of the folder, and sends it a text command. The receiver's
 * lines then come back through a callback; answers are checked against the running state, the
 * handset count and the question's type before they are kept and saved. Losing the receiver ends
 * both activities but leaves the collected answers in place. The receiver maker and the notifier
 * are process-wide and shared by all controls.
 */
#include "frame/voting/KpVotingAnswer.h"

#include "frame/voting/VotingQuestionFile.h"
#include "platform/win/KpWindowMessages.h"
#include "platform/xml/KpXml.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVotingAnswer, "kp.voting.answer")

namespace kp::voting {

namespace {
// The default maker gives no receiver when no device is set, which ensureReceiver() treats like
// one that fails to open.
CKpVotingAnswer::ReceiverMaker& receiverMaker() {
    static CKpVotingAnswer::ReceiverMaker maker = [](const VotingSettings& s) -> std::unique_ptr<KpVotingReceiver> {
        if (s.receiverNode.isEmpty()) return nullptr;
        return std::make_unique<KpSerialVotingReceiver>(s.receiverNode, s.baudRate);
    };
    return maker;
}
std::function<void(const QString&)>& notifier() {
    static std::function<void(const QString&)> n;
    return n;
}
// The text is logged even when no notifier is set, which is the state at start.
void notify(const QString& text) {
    qCWarning(lcVotingAnswer).noquote() << text;
    if (notifier()) notifier()(text);
}
} // namespace

void CKpVotingAnswer::setReceiverMaker(ReceiverMaker maker) { receiverMaker() = std::move(maker); }
void CKpVotingAnswer::setNotifier(std::function<void(const QString&)> n) { notifier() = std::move(n); }
void CKpVotingAnswer::tellTeacher(const QString& text) { notify(text); }

// Settings are read only when a receiver is made. While it stays open, its device, the handset
// count and the permission to change answers remain as they were loaded.
bool CKpVotingAnswer::ensureReceiver() {
    if (m_receiver && m_receiver->isOpen()) return true;
    m_settings = loadSettings(m_folder);
    m_receiver = receiverMaker() ? receiverMaker()(m_settings) : nullptr;
    if (!m_receiver || !m_receiver->open()) {
        // A receiver that did not open is dropped, so the next start makes a new one from freshly
        // loaded settings.
        m_receiver.reset();
        notify(QStringLiteral("No voting receiver is connected. Choose its device in the voting settings."));
        return false;
    }
    // The callbacks hold a plain pointer to this object, which owns the receiver; the receiver
    // must not outlive it.
    m_receiver->setEvents({[this](const ReceiverLine& line) { onLine(line); },
                           [this](const QString& why) { onLost(why); }});
    return true;
}

HRESULT CKpVotingAnswer::StartRollCall() {
    if (!ensureReceiver()) return E_FAIL;
    m_present.clear();
    m_rollCalling = m_receiver->send("ROLLCALL START");
    return m_rollCalling ? S_OK : E_FAIL;
}

// Also succeeds when no roll call runs. The handsets found present stay readable until the next
// StartRollCall().
HRESULT CKpVotingAnswer::StopRollCall() {
    if (m_rollCalling && m_receiver) m_receiver->send("ROLLCALL STOP");
    m_rollCalling = false;
    return S_OK;
}

HRESULT CKpVotingAnswer::put_MessageWindow(HWND__* window) {
    m_window = window;
    return S_OK;
}

HRESULT CKpVotingAnswer::StartAnswer(const QString& questionId) {
    // The question must be in the question file of the folder.
    const kp::xml::Document doc = kp::xml::Document::fromFile(m_folder + u'/' + kQuestionFileName.toString());
    // The loop does not stop at a match, so of several questions with the same ID the last one
    // counts. An empty ID matches none and ends in E_INVALIDARG, before the receiver or a running
    // question is touched.
    kp::xml::Element found;
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("QuestionInfo")))
        if (!questionId.isEmpty() && e.attributeOr("ID", QString()) == questionId) found = e;
    if (found.isNull()) {
        qCWarning(lcVotingAnswer).noquote() << "no question" << questionId << "in the question file of" << m_folder;
        return E_INVALIDARG;
    }
    if (!ensureReceiver()) return E_FAIL;
    // The running question is stopped before its answers are replaced below, so late lines cannot
    // be counted for the new one.
    if (m_answering) StopAnswer();
    m_current = QuestionAnswers();
    m_current.id = questionId;
    m_current.type = found.attributeOr("Type", QString());
    // The count as the answer file reads it back: a number outside the bound
    // (or none) counts as 0, the default six letters.
    bool isNumber = false;
    // Text that is no number also gives 0 here, equal to the stored count, so the warning below
    // appears only for a number outside the bound.
    const int responses = found.attributeOr("ResponseNum", QStringLiteral("0")).trimmed().toInt(&isNumber);
    m_current.responseNum = isNumber && kp::ResponseNumInRange(responses) ? responses : 0;
    if (m_current.responseNum != responses)
        qCWarning(lcVotingAnswer).noquote() << "question" << questionId << "has a response count outside 0 to"
                                            << kp::kMaxResponseNum << "; read as 0";
    m_current.rightAnswer = found.attributeOr("RightAnswer", QString());
    m_current.responseType = found.attributeOr("ResponseType", QString());
    // If the command cannot be sent, the control stays idle and writes no answer file.
    if (!m_receiver->send("START " + questionId.toLatin1())) return E_FAIL;
    m_answering = true;
    // Saves the question before the first answer has come.
    saveAnswers(m_current, m_folder);
    return S_OK;
}

HRESULT CKpVotingAnswer::put_Folder(const QString& folder) {
    m_folder = folder;
    return S_OK;
}

// Ends a running question and roll call, then always agrees to close. A null pointer is refused
// first, with both left running.
HRESULT CKpVotingAnswer::CanClose(VARIANT_BOOL* canClose) {
    if (!canClose) return E_POINTER;
    StopAnswer();
    StopRollCall();
    *canClose = VARIANT_TRUE;
    return S_OK;
}

// The question and its answers stay in m_current, so they can still be read after the stop.
HRESULT CKpVotingAnswer::StopAnswer() {
    if (m_answering && m_receiver) m_receiver->send("STOP");
    m_answering = false;
    return S_OK;
}

HRESULT CKpVotingAnswer::put_Language(int32_t language) {
    m_language = language;
    return S_OK;
}

HRESULT CKpVotingAnswer::get_Answering(VARIANT_BOOL* answering) {
    if (!answering) return E_POINTER;
    *answering = m_answering ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpVotingAnswer::get_RollCalling(VARIANT_BOOL* rollCalling) {
    if (!rollCalling) return E_POINTER;
    *rollCalling = m_rollCalling ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void CKpVotingAnswer::finalRelease() {
    if (m_receiver) m_receiver->close();
    m_receiver.reset();
}

// Tells whether an answer suits the type of the current question. The first type takes exactly T
// or F, the second only digits; the remaining ones take letters from A on.
bool CKpVotingAnswer::fits(const QString& answer) const {
    const QString& type = m_current.type;
    if (type == QStringLiteral("\u662F\u975E")) return answer == u"T" || answer == u"F";
    const bool digits = std::all_of(answer.begin(), answer.end(), [](QChar c) { return c.isDigit(); });
    if (type == QStringLiteral("\u6570\u5B57")) return digits;
    // With a count of 4, D has the offset 3 and passes, while E has the offset 4 and fails. A
    // count of 0 allows A to F.
    const int n = kp::ResponseNumInRange(m_current.responseNum) && m_current.responseNum > 0 ? m_current.responseNum : 6;
    for (QChar c : answer)
        if (c < u'A' || int(c.unicode()) - int(u'A') >= n) return false;
    return type == QStringLiteral("\u591A\u9009") || answer.size() == 1;
}

void CKpVotingAnswer::onLine(const ReceiverLine& line) {
    switch (line.kind) {
    case ReceiverLine::Layout:
        // Layout and key lines are passed on whether or not a question runs. The first message
        // parameter tells them apart: kLayoutReport with the number in the second, or the key
        // itself.
        if (m_window) kp::win::PostMessage(m_window, kWmVotingDevice, kLayoutReport, line.number);
        return;
    case ReceiverLine::Key:
        if (m_window) kp::win::PostMessage(m_window, kWmVotingDevice, WPARAM(line.number), 0);
        return;
    case ReceiverLine::Present:
        // The set counts a handset once, however often it reports.
        if (m_rollCalling && line.number <= m_settings.handsetCount) m_present.insert(line.number);
        return;
    case ReceiverLine::Answer:
        if (!m_answering) return;
        if (line.number > m_settings.handsetCount) {
            qCInfo(lcVotingAnswer).noquote() << "an answer from the unknown handset" << line.number << "is dropped";
            return;
        }
        if (!fits(line.text)) {
            qCInfo(lcVotingAnswer).noquote() << "the answer" << line.text << "of handset" << line.number
                                             << "does not fit the question; dropped";
            return;
        }
        // Where changes are not allowed, the first accepted answer of a handset stands; otherwise
        // the insert below replaces it.
        if (!m_settings.changeAllowed && m_current.answers.contains(line.number)) return;
        m_current.answers.insert(line.number, line.text);
        // Saving after each accepted answer is what lets onLost() promise that the answers are
        // kept.
        saveAnswers(m_current, m_folder);
        return;
    default:
        return;
    }
}

// The receiver object is left in place, as this runs in its own callback; ensureReceiver()
// replaces it when it is no longer open.
void CKpVotingAnswer::onLost(const QString& why) {
    // Must be read before the flags are cleared. A receiver lost while idle causes no notice.
    const bool wasBusy = m_answering || m_rollCalling;
    m_answering = m_rollCalling = false;
    // The answers so far stay in the answer file.
    if (wasBusy) notify(QStringLiteral("The voting receiver was disconnected (%1). The answers so far are kept.").arg(why));
}

} // namespace kp::voting
