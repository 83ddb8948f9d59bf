/*
 * Passes events to the manager of the current education mode, which is made when the first event
 * needs it. Calls from the program and messages from the workspace window meet in RaiseEvent; the
 * window gets there through the callback that wireHost installs. Item clicks reach the manager
 * directly, and playback goes to a KpInteractionPlayer made for each call.
 */
#include "plugins/effects/education/KpEduEventRouter.h"

#include "interfaces/IKpMainFrame.h"
#include "plugins/effects/education/KpAreaSelect.h"
#include "plugins/effects/education/KpGeneralEduManager.h"
#include "plugins/effects/education/KpInteractiveActions.h"
#include "plugins/effects/education/KpPreschoolManager.h"
#include "plugins/effects/host/KpHostWindow.h"

CKpEduEventRouter::CKpEduEventRouter(IKpApplication* application) : m_application(application) {}

// Detaching clears the callback on an attached window, which holds a plain pointer to this router.
// If there is an own host, AttachWorkspace falls back to it, so it is released only afterwards.
CKpEduEventRouter::~CKpEduEventRouter() {
    m_areaSelect.reset();
    AttachWorkspace(nullptr);
    m_ownHost.reset();
    m_pageEffect.reset();
    m_manager.reset();
}

// The main frame's answer wins; m_mode serves only when there is no frame, the query fails or the
// answer is empty.
QString CKpEduEventRouter::modeText() const {
    kp::ComPtr<IKpMainFrame> frame;
    QString mode;
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame &&
        SUCCEEDED(frame->GetDiverseInfo(19, &mode)) && !mode.isEmpty())
        return mode;
    return m_mode;
}

// Null for a mode other than the two named here. Once a manager exists it is returned without
// asking for the mode again, so a later change of mode does not replace it here.
CKpEduManager* CKpEduEventRouter::EnsureManager() {
    if (m_manager) return m_manager.get();
    // Asked again on every event while the mode has no manager.
    const QString mode = modeText();
    if (mode.compare(QLatin1StringView("modeMultiSubjects"), Qt::CaseInsensitive) == 0) {
        if (!m_pageEffect) m_pageEffect = std::make_unique<CKpPageEffect>(m_application.get(), this);
        m_manager = std::make_unique<CKpGeneralEduManager>(m_application.get(), this);
    } else if (mode.compare(QLatin1StringView("modePreschoolEducation"), Qt::CaseInsensitive) == 0) {
        m_manager = std::make_unique<CKpPreSchoolEduManager>(m_application.get(), this);
    }
    return m_manager.get();
}

void CKpEduEventRouter::RaiseEvent(const QString& name, const QString& param, int32_t flag) {
    // Without a manager the event is dropped, not queued.
    if (CKpEduManager* m = EnsureManager()) m->HandleEvent(name, param, flag);
}

void CKpEduEventRouter::OnAncientEdition(int32_t edition, const QString& folder) {
    // Number and folder are joined without a separator: edition 2 and folder "abc" arrive as
    // "2abc".
    RaiseEvent(QStringLiteral("AncientEdition"), QString::number(edition) + folder, -1);
}

// Names other than these two are ignored. The comparison is case-sensitive, and the flag passed on
// is -1 in both cases.
void CKpEduEventRouter::OnWorkspaceCallback(const QString& name, const QString& text) {
    if (name == QLatin1StringView("onPresentationSave")) RaiseEvent(name, text, -1);
    else if (name == QLatin1StringView("onDeleteInteractive")) RaiseEvent(QStringLiteral("OnDeleteInteractiveHandle"), text, -1);
}

// Answers 1 whether or not the click was handled. Outside a presentation it returns before
// EnsureManager, so such a click does not create a manager.
int CKpEduEventRouter::OnItemClick(IKpPrimitiveItem* item, void* hideHandle) {
    if (!presenting) return 1;
    if (CKpEduManager* m = EnsureManager()) m->OnItemClick(item, hideHandle);
    return 1;
}

void CKpEduEventRouter::wireHost(kp::glamorel::CKpEffectHostWindow* window) {
    if (!window) return;
    // Replaces any callback the window had. Both spellings of the delete event are folded into
    // "onDeleteInteractive", which OnWorkspaceCallback sends on as "OnDeleteInteractiveHandle".
    window->toManager = [this](const QString& name, const QString& param, int32_t flag) {
        // The workspace's own answers (the pages to keep at a save, items it deleted)
        // go through the callback path; everything else is an event for the manager.
        if (name == QLatin1StringView("onPresentationSave")) OnWorkspaceCallback(name, param);
        else if (name == QLatin1StringView("OnDeleteInteractiveHandle") || name == QLatin1StringView("onDeleteInteractive"))
            OnWorkspaceCallback(QStringLiteral("onDeleteInteractive"), param);
        else RaiseEvent(name, param, flag);
    };
}

int CKpEduEventRouter::PlaySlideStart() {
    // The player is a temporary that ends with this statement, so it keeps nothing of its own from
    // one call to the next.
    return KpInteractionPlayer(m_application.get(), this).PlaySlideStart();
}

void CKpEduEventRouter::PlayItemTrigger(uint64_t netId, const QString& activeMode) {
    KpInteractionPlayer(m_application.get(), this).PlayItemTrigger(netId, activeMode);
}

void CKpEduEventRouter::PreviewAction(int32_t itemIndex, int32_t actionIndex) {
    KpInteractionPlayer(m_application.get(), this).PreviewAction(itemIndex, actionIndex);
}

bool CKpEduEventRouter::PlayAfter(uint64_t uuid) {
    return KpInteractionPlayer(m_application.get(), this).PlayAfter(uuid);
}

void CKpEduEventRouter::AttachWorkspace(kp::glamorel::CKpEffectHostWindow* window) {
    // Must come before m_workspace is overwritten, or the old window would go on sending its
    // events here. Attaching the same window again works, because it is wired anew below.
    if (m_workspace) m_workspace->toManager = nullptr;
    m_workspace = window;
    if (window) {
        m_hostMade = true;
        wireHost(window);
    } else if (m_ownHost) {
        // Back to the window made here.
        m_workspace = m_ownHost.get();
        wireHost(m_ownHost.get());
    }
}
