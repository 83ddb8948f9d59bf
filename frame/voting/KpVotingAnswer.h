// Our answer control: IKpVotingAnswer over a handset receiver. Starting a
// question reads it from the question file; the receiver's answers of known
// handsets that fit the question are kept and written to the answer file as
// they come; the teacher handset's layout and keys are posted to the message
// window as message 2025.
#pragma once

#include "frame/voting/KpVotingReceiver.h"
#include "frame/voting/VotingFiles.h"
#include "interfaces/IKpVotingAnswer.h"
#include "platform/com/KpObject.h"
#include "platform/win/KpWindowMessages.h"

#include <QSet>

#include <functional>
#include <memory>

namespace kp::voting {

inline constexpr UINT kWmVotingDevice = 2025;   // WM_USER + 1001
inline constexpr UINT kWmVotingDeviceKey = 2027; // WM_USER + 1003
inline constexpr WPARAM kLayoutReport = 254;

class CKpVotingAnswer : public kp::ComObject<CKpVotingAnswer, IKpVotingAnswer> {
public:
    using ReceiverMaker = std::function<std::unique_ptr<KpVotingReceiver>(const VotingSettings&)>;
    // Makes the receiver of the settings (the serial one by default; tests
    // hand a simulated one). Process-wide.
    static void setReceiverMaker(ReceiverMaker maker);
    // Shows a notice to the teacher (no receiver, the receiver went away).
    static void setNotifier(std::function<void(const QString&)> notifier);
    // A notice to the teacher through that notifier (and the log).
    static void tellTeacher(const QString& text);

    HRESULT StartRollCall() override;
    HRESULT StopRollCall() override;
    HRESULT put_MessageWindow(HWND__* window) override;
    HRESULT StartAnswer(const QString& questionId) override;
    HRESULT put_Folder(const QString& folder) override;
    HRESULT CanClose(VARIANT_BOOL* canClose) override;
    HRESULT StopAnswer() override;
    HRESULT put_Language(int32_t language) override;
    HRESULT get_Answering(VARIANT_BOOL* answering) override;
    HRESULT get_RollCalling(VARIANT_BOOL* rollCalling) override;

    void finalRelease();

    // For the statistics and tests.
    const QuestionAnswers& current() const { return m_current; }
    const QSet<int>& present() const { return m_present; }
    int32_t language() const { return m_language; }
    bool receiverOpen() const { return m_receiver && m_receiver->isOpen(); }

private:
    bool ensureReceiver();
    void onLine(const ReceiverLine& line);
    void onLost(const QString& why);
    bool fits(const QString& answer) const;

    QString m_folder;
    HWND__* m_window = nullptr;
    int32_t m_language = 2052;
    bool m_answering = false;
    bool m_rollCalling = false;
    VotingSettings m_settings;
    QuestionAnswers m_current;
    QSet<int> m_present;
    std::unique_ptr<KpVotingReceiver> m_receiver;
};

} // namespace kp::voting
