// Classroom voting in the standard frame: the voting holder made with the
// frame, the voting commands routed to it, the answer control's messages
// and the question manager's refresh when the lesson changes.
#include "frame/window/KpMFCMainFrame.h"

#include "frame/LanguageManager.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/voting/KpVotingAnswer.h"
#include "frame/voting/VotingDlg.h"
#include "frame/voting/VotingPane.h"
#include "frame/voting/VotingQuestionFile.h"
#include "frame/young/dialogs/Wizard.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(frameVotingLog, "kp.frame.voting")

using namespace kp::frame;

void CKpMFCMainFrame::CreateVoting() {
    CUIBuilder* builder = state().builder;
    if (m_voting || !m_window || (builder && builder->IsCommandHidden(cmd::IDR_VOTING_MAIN_MENU))) return;
    kp::voting::VotingHost host;
    host.presentation = [this] { return currentPresentation(); };
    host.canvas = [this] { return static_cast<QWidget*>(m_window); };
    host.frameCommand = [this](int32_t id) { OnCommandRange(id); };
    host.showPasteBar = [this] { showPasteBar(); };
    host.modifyQuestion = [this](int ordinal) {
        kp::young::CWizard wizard(currentPresentation(), m_window);
        wizard.setQuestionToEdit(ordinal);
        wizard.setEditing(true);
        wizard.setExtendedKinds(1);
        wizard.exec();
    };
    host.newQuestion = [this](int keyLayout) {
        // The handset of layout 0 answers no multiple choice, numbers or fifth and sixth options.
        kp::young::CWizard wizard(currentPresentation(), m_window);
        wizard.setExtendedKinds(keyLayout == 0 ? 0 : 1);
        wizard.exec();
    };
    host.enableCommand = [](int32_t id, bool enable) {
        if (CUIBuilder* b = state().builder) b->Enable(id, enable);
    };
    host.commandText = [](int32_t id) {
        QString text, tip;
        LoadCommandString(&text, &tip, id);
        return text;
    };
    host.dataFolder = builder ? builder->dataFolder : QString();
    host.programFolder = kp::frame::programFolder();
    host.language = languageManager().GetLangID();
    kp::voting::CKpVotingAnswer::setNotifier([this](const QString& text) { showVotingNotice(text); });
    m_voting = kp::voting::CreateVotingControls(std::move(host), m_window);
    if (!m_voting) qCInfo(frameVotingLog) << "classroom voting cannot be set up; its commands stay greyed";
}

// The answer control's notices (no receiver, the receiver gone) come while
// the teacher works with the voting windows, often from the receiver's own
// events: a box that waits for its answer there would hold the whole program
// (the quiz bar, the menus, the statistics and the question manager take no
// clicks, and the receiver's handler is still running under it). So the
// notice stands beside the voting windows without blocking them, above the
// quiz bar (which floats over every window), one at a time: a later notice
// takes the place of the one the teacher has not answered yet. Enter and
// Escape close it.
void CKpMFCMainFrame::showVotingNotice(const QString& text) {
    QMessageBox* box = m_votingNotice.data();
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, kp::frame::ProductName(state().builder), text, QMessageBox::Ok,
                              m_window);
        box->setObjectName(QStringLiteral("VotingNotice"));
        box->setWindowModality(Qt::NonModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setAttribute(Qt::WA_DeleteOnClose);
        m_votingNotice = box;
    }
    box->setText(text);
    qCInfo(frameVotingLog).noquote() << "voting notice:" << text;
    box->adjustSize();
    // The quiz bar floats at the middle of the screen: the notice stands above it, its button free.
    kp::frame::PlaceWindowAtScreenFraction(box, 0.5, 0.15);
    box->show();
    box->raise();
    box->activateWindow();
}

void CKpMFCMainFrame::DestroyVoting() {
    delete m_votingNotice.data();
    m_voting.reset();
    kp::voting::CKpVotingAnswer::setNotifier({});
}

bool CKpMFCMainFrame::votingCommandWorks(int32_t id) const {
    return id == kInsertQuestion || (m_voting && m_voting->dialog && kp::voting::VotingCommandWorks(id));
}

void CKpMFCMainFrame::OnVotingCommand(int32_t id) {
    if (m_voting && m_voting->dialog && kp::voting::VotingCommandWorks(id)) kp::voting::OnVotingCommand(*m_voting, id);
}

bool CKpMFCMainFrame::votingMessage(UINT msg, WPARAM wParam) {
    if (msg != kp::voting::kWmVotingDevice && msg != kp::voting::kWmVotingDeviceKey) return false;
    if (m_voting && m_voting->dialog) m_voting->dialog->OnDeviceKey(wParam);
    return true;
}

void CKpMFCMainFrame::refreshVoting(bool force) {
    // A hidden question manager finds its slide as a key comes.
    if (!m_voting || !m_voting->dialog || (!force && !m_voting->dialog->isVisible())) return;
    // The active slide's id and the slide count: the list follows when either changes.
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> active;
    LONG count = 0;
    ULONG id = 0;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides) {
        slides->get_SlideCount(&count);
        if (SUCCEEDED(slides->get_ActiveSlide(active.put())) && active) active->get_SlideID(&id);
    }
    const std::pair<qint64, ULONG> seen{qint64(count), id};
    if (!force && seen == m_votingSeen) return;
    m_votingSeen = seen;
    m_voting->dialog->ExecuteCommand(42912); // the refresh
}

void CKpMFCMainFrame::relabelVoting(int32_t language) {
    if (m_voting && m_voting->dialog) m_voting->dialog->OnLanguageChange(language);
}

QWidget* CKpMFCMainFrame::makeVotingPane() {
    if (!m_votingPane) {
        kp::voting::VotingPaneHost host;
        host.commandAction = [this](int32_t id) { return commandAction(id); };
        CUIBuilder* builder = state().builder;
        host.votingFolder = kp::voting::votingFolder(builder ? builder->dataFolder : QString());
        auto* pane = new kp::voting::CKpVotingPane(std::move(host));
        pane->setMinimumWidth(200);
        m_votingPane = pane;
    }
    return m_votingPane;
}

kp::voting::CKpVotingPane* CKpMFCMainFrame::votingPane() const {
    return static_cast<kp::voting::CKpVotingPane*>(m_votingPane.data());
}
