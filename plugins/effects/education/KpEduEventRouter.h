// The education event router: the plug-in object hands it the host's events,
// and it passes them on, as named events, to the education-mode manager that
// suits the frame's product mode (created on the first event that needs
// one). It also holds the presenting flag and serves the managers' run-time
// calls. Workspace calls go to the workspace window once one is attached
// (its reports come back as the manager's events). Clicks, slide starts,
// previews and effect ends go to the interaction player; the page transition
// is not here yet.
#pragma once

#include "plugins/effects/education/KpEduManager.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace kp::glamorel {
class CKpEffectHostWindow;
}

class CKpEduEventRouter : public IKpEduRuntime {
public:
    explicit CKpEduEventRouter(IKpApplication* application);
    ~CKpEduEventRouter() override;

    // The mode text the frame reported ("modeMultiSubjects",
    // "modePreschoolEducation" or empty); the manager follows it.
    void SetMode(const QString& mode) { m_mode = mode; }
    bool presenting = false;

    // Hands the event to the manager (made when missing); nothing without one.
    void RaiseEvent(const QString& name, const QString& param, int32_t flag);
    void OnPreSlideChange() { RaiseEvent(QStringLiteral("OnPreSlideChange"), QString(), -1); }
    void OnInitCurrentSlideInteractive() { RaiseEvent(QStringLiteral("OnInitCurrentSlideInteractive"), QString(), -1); }
    void OnBeforeSlideDelete() { RaiseEvent(QStringLiteral("OnBeforeSlideDelete"), QString(), -1); }
    void OnSlideAdded() { RaiseEvent(QStringLiteral("OnSlideAdded"), QString(), -1); }
    void OnChangeToProvideMode() { RaiseEvent(QStringLiteral("OnChangeToProvideMode"), QString(), -1); }
    void OnBeforePresentationSave() { RaiseEvent(QStringLiteral("OnBeforePresentationSave"), QString(), -1); }
    void OnAfterPresentationSave() { RaiseEvent(QStringLiteral("OnAfterPresentationSave"), QString(), -1); }
    void OnPresentationQuit() { RaiseEvent(QStringLiteral("OnPresentationQuit"), QString(), -1); }
    // "AncientEdition" with the edition digit in front of the folder.
    void OnAncientEdition(int32_t edition, const QString& folder);
    // A callback of the workspace: "onPresentationSave" (the pages at a
    // save) and "onDeleteInteractive" (entities given back to the canvas).
    void OnWorkspaceCallback(const QString& name, const QString& text);
    // Item clicks reach the manager only while presenting.
    void OnItemClick(IKpPrimitiveItem* item, void* hideHandle);

    // The manager in use, or null (none made yet, or the mode has none).
    CKpEduManager* manager() const { return m_manager.get(); }

    // IKpEduRuntime
    bool IsPresenting() const override { return presenting; }
    // The interaction player's operations (one player per request).
    int PlaySlideStart() override;
    void PlayItemTrigger(uint64_t netId, const QString& activeMode) override;
    void PreviewAction(int32_t itemIndex, int32_t actionIndex) override;
    bool PlayAfter(uint64_t uuid) override;
    int MakeTargetsSnapshot(QString&, std::array<float, 4>&, const QList<uint64_t>&, uint64_t) override { return 1; }
    QString CallWorkspace(const QString& callText) override;

    // The workspace window the calls go to and whose reports reach the
    // manager (null detaches it); the caller keeps it alive while attached.
    void AttachWorkspace(kp::glamorel::CKpEffectHostWindow* window);

private:
    CKpEduManager* ensureManager();

    kp::ComPtr<IKpApplication> m_application;
    QString m_mode;
    std::unique_ptr<CKpEduManager> m_manager;
    QPointer<kp::glamorel::CKpEffectHostWindow> m_workspace;
};
