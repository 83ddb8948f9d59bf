// The voting pane (the frame's "Voting" pane): the classroom voting commands
// as buttons beside the lesson, and whether a handset receiver is set. The
// buttons are the frame's own command actions (their captions, tips and
// greying follow the frame's); the frame hands the pane the interface
// language as decimal text after a language switch.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QToolButton;

namespace kp::voting {

struct VotingPaneHost {
    std::function<QAction*(int32_t)> commandAction; // the frame's action of a voting command
    QString votingFolder;                            // where the voting settings are kept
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
    // The receiver the voting settings name, read again.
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
