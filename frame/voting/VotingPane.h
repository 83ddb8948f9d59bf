// The voting pane (the frame's "Voting" pane): the classroom voting commands
// as buttons beside the lesson, and whether a handset receiver is set. The
// frame hands it the interface language as decimal text after a language
// switch, its only input besides the clicks; it then relabels its buttons.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace kp::voting {

struct VotingPaneHost {
    std::function<void(int32_t)> runCommand;          // a voting command, as from the Voting menu
    std::function<bool(int32_t)> commandWorks;         // whether it does something now (else greyed)
    std::function<QString(int32_t)> commandText;       // its caption in the current language
    std::function<QString(int32_t)> commandTip;        // its description
    QString votingFolder;                              // where the voting settings are kept
};

class CKpVotingPane : public QWidget {
public:
    explicit CKpVotingPane(VotingPaneHost host, QWidget* parent = nullptr);

    // The commands the pane offers, in the Voting menu's order.
    static const QList<int32_t>& commands();
    // The interface language as decimal text; anything else is refused (false).
    bool SetLanguage(const QString& languageText);
    int32_t language() const { return m_language; }
    QToolButton* button(int32_t id) const;
    QLabel* receiverLine() const { return m_receiver; }
    // Captions, greying and the receiver line again.
    void Relabel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    VotingPaneHost m_host;
    QList<QPointer<QToolButton>> m_buttons;
    QLabel* m_receiver = nullptr;
    int32_t m_language = 0;
};

} // namespace kp::voting
