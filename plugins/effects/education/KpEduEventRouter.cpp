#include "plugins/effects/education/KpEduEventRouter.h"

#include "plugins/effects/education/KpGeneralEduManager.h"
#include "plugins/effects/education/KpPreschoolManager.h"

CKpEduEventRouter::CKpEduEventRouter(IKpApplication* application) : m_application(application) {}

CKpEduEventRouter::~CKpEduEventRouter() = default;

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
