#include "plugins/effects/education/KpEduEventRouter.h"

#include "plugins/effects/education/KpGeneralEduManager.h"
#include "plugins/effects/education/KpInteractiveActions.h"
#include "plugins/effects/education/KpPreschoolManager.h"
#include "plugins/effects/host/KpHostWindow.h"

CKpEduEventRouter::CKpEduEventRouter(IKpApplication* application) : m_application(application) {}

CKpEduEventRouter::~CKpEduEventRouter() {
    AttachWorkspace(nullptr);
}

CKpEduManager* CKpEduEventRouter::ensureManager() {
    if (!m_manager && m_mode.compare(QLatin1StringView("modeMultiSubjects"), Qt::CaseInsensitive) == 0)
        m_manager = std::make_unique<CKpGeneralEduManager>(m_application.get(), this);
    if (!m_manager && m_mode.compare(QLatin1StringView("modePreschoolEducation"), Qt::CaseInsensitive) == 0)
        m_manager = std::make_unique<CKpPreSchoolEduManager>(m_application.get(), this);
    return m_manager.get();
}

void CKpEduEventRouter::RaiseEvent(const QString& name, const QString& param, int32_t flag) {
    if (CKpEduManager* m = ensureManager()) m->HandleEvent(name, param, flag);
}

void CKpEduEventRouter::OnAncientEdition(int32_t edition, const QString& folder) {
    RaiseEvent(QStringLiteral("AncientEdition"), QString::number(edition) + folder, -1);
}

void CKpEduEventRouter::OnWorkspaceCallback(const QString& name, const QString& text) {
    if (name == QLatin1StringView("onPresentationSave")) RaiseEvent(name, text, -1);
    else if (name == QLatin1StringView("onDeleteInteractive")) RaiseEvent(QStringLiteral("OnDeleteInteractiveHandle"), text, -1);
}

void CKpEduEventRouter::OnItemClick(IKpPrimitiveItem* item, void* hideHandle) {
    if (!presenting) return;
    if (CKpEduManager* m = ensureManager()) m->OnItemClick(item, hideHandle);
}

int CKpEduEventRouter::PlaySlideStart() {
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

QString CKpEduEventRouter::CallWorkspace(const QString& callText) {
    return m_workspace ? m_workspace->CallFunction(callText) : QString();
}

void CKpEduEventRouter::AttachWorkspace(kp::glamorel::CKpEffectHostWindow* window) {
    if (m_workspace) m_workspace->toManager = nullptr;
    m_workspace = window;
    if (window)
        window->toManager = [this](const QString& name, const QString& param, int32_t flag) {
            // The workspace's own answers (the pages to keep at a save, items it deleted)
            // go through the callback path; everything else is an event for the manager.
            if (name == QLatin1StringView("onPresentationSave") || name == QLatin1StringView("onDeleteInteractive"))
                OnWorkspaceCallback(name, param);
            else
                RaiseEvent(name, param, flag);
        };
}
