#include "frame/voting/VotingPane.h"

#include "frame/voting/VotingFiles.h"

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
        connect(b, &QToolButton::clicked, this, [this, id] {
            if (m_host.commandWorks && !m_host.commandWorks(id)) return;
            if (m_host.runCommand) m_host.runCommand(id);
            Relabel();
        });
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
    return i >= 0 && i < m_buttons.size() ? m_buttons.at(i).data() : nullptr;
}

bool CKpVotingPane::SetLanguage(const QString& languageText) {
    bool ok = false;
    const int value = languageText.trimmed().toInt(&ok, 10);
    if (!ok || value <= 0 || value > 0xFFFF) {
        qCInfo(lcVotingPane).noquote() << "the language" << languageText << "is no language id; the pane keeps its texts";
        return false;
    }
    m_language = value;
    Relabel();
    return true;
}

void CKpVotingPane::Relabel() {
    for (int i = 0; i < commands().size() && i < m_buttons.size(); ++i) {
        QToolButton* b = m_buttons.at(i);
        if (!b) continue;
        const int32_t id = commands().at(i);
        QString text = m_host.commandText ? m_host.commandText(id) : QString();
        if (text.isEmpty()) text = QString::number(id);
        b->setText(text);
        b->setAccessibleName(text);
        if (m_host.commandTip) b->setToolTip(m_host.commandTip(id));
        b->setEnabled(!m_host.commandWorks || m_host.commandWorks(id));
    }
    const VotingSettings settings = loadSettings(m_host.votingFolder);
    m_receiver->setText(settings.receiverNode.isEmpty()
                            ? tr("No handset receiver is set:\nchoose one in the settings\nof the question manager.")
                            : tr("Handset receiver: %1\n%2 handsets").arg(settings.receiverNode).arg(settings.handsetCount));
}

void CKpVotingPane::showEvent(QShowEvent* event) {
    Relabel(); // the settings and the commands' state may have changed while it was hidden
    QWidget::showEvent(event);
}

} // namespace kp::voting
