/*
 * Builds a column of buttons, one for each id in commands(), above a line of text that tells which
 * handset receiver is set. A button takes over the QAction the host gives for its id, so the pane
 * handles no clicks itself. The receiver line comes from the settings file, which is read again on
 * construction, on each showing and after an accepted language change.
 */
#include "frame/voting/VotingPane.h"

#include "frame/voting/VotingFiles.h"

#include <QAction>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcVotingPane, "kp.voting.pane")

namespace kp::voting {

const QList<int32_t>& CKpVotingPane::commands() {
    // Answer, Statistics, Set a question in advance, Take a quiz, Question manager.
    static const QList<int32_t> ids = {42906, 42908, 42904, 42905, 42911};
    return ids;
}

CKpVotingPane::CKpVotingPane(VotingPaneHost host, QWidget* parent) : QWidget(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("Voting"));
    auto* layout = new QVBoxLayout(this);
    for (int32_t id : commands()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(id));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The host may leave commandAction empty or return null for an id; both lead to the greyed
        // button.
        if (QAction* action = m_host.commandAction ? m_host.commandAction(id) : nullptr) {
            b->setDefaultAction(action);
        } else {
            // A command without its strings stands greyed under its number.
            b->setText(QString::number(id));
            b->setEnabled(false);
        }
        layout->addWidget(b);
        m_buttons.append(b);
    }
    m_receiver = new QLabel(this);
    layout->addWidget(m_receiver);
    layout->addStretch();
    Relabel();
}

QToolButton* CKpVotingPane::button(int32_t id) const {
    const qsizetype i = commands().indexOf(id);
    // The constructor appends the buttons in the order of commands(), so an id's index there is
    // also its button's index. An unknown id has index -1 and gives null.
    return i >= 0 && i < m_buttons.size() ? m_buttons.at(i).data() : nullptr;
}

bool CKpVotingPane::SetLanguage(const QString& languageText) {
    bool ok = false;
    const int value = languageText.trimmed().toInt(&ok, 10);
    // Only 1 to 65535 pass: " 1033 " is trimmed and taken, while "0", "70000" and "en" are refused
    // and leave m_language as it was.
    if (!ok || value <= 0 || value > 0xFFFF) {
        qCInfo(lcVotingPane).noquote() << "the language" << languageText << "is no language id; the pane keeps its texts";
        return false;
    }
    m_language = value;
    Relabel();
    return true;
}

void CKpVotingPane::Relabel() {
    const VotingSettings settings = loadSettings(m_host.votingFolder);
    m_receiver->setText(settings.receiverNode.isEmpty()
                            ? tr("No handset receiver is set:\nchoose one in the settings\nof the question manager.")
                            : tr("Handset receiver: %1\n%2 handsets").arg(settings.receiverNode).arg(settings.handsetCount));
}

void CKpVotingPane::showEvent(QShowEvent* event) {
    Relabel(); // the settings may have changed while it was hidden
    QWidget::showEvent(event);
}

} // namespace kp::voting
