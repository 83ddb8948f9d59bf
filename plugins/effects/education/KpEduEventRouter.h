// The education workspace (also known as the education event router): the
// hub between the host's events and the plug-in's education logic, one per
// plug-in object. The plug-in object hands it the host's events, and it
// passes them on, as named events, to the education-mode manager that suits
// the frame's product mode (made on the first event that needs one, by the
// frame's mode text, and tried again on each event while the mode has none).
// It holds the show flag ("presenting"), the page effects (multi-subject
// mode only) and the workspace movie's window ("MediaFiles/Main.swf" beside
// the plug-in folder), created on the first call that needs it and laid over
// the canvas; every part of the plug-in that talks to the movie does so
// through its call operations. Clicks, slide starts, previews and effect
// ends go to the interaction player (a fresh one per request).
#pragma once

#include "plugins/effects/education/KpEduManager.h"
#include "plugins/effects/education/KpPageEffect.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace kp::glamorel {
class CKpEffectHostWindow;
}
class CKpAreaSelect;

class CKpEduEventRouter : public IKpEduRuntime, public IKpPageEffectHost {
public:
    explicit CKpEduEventRouter(IKpApplication* application);
    ~CKpEduEventRouter() override;

    // The mode text the plug-in object read at connection; used when the
    // frame does not answer its mode (diverse information 19) itself.
    void SetMode(const QString& mode) { m_mode = mode; }
    // The show flag: set while a slide show runs.
    bool presenting = false;

    // Hands the event to the manager (made when missing); nothing without one.
    void RaiseEvent(const QString& name, const QString& param, int32_t flag);
    void NotifyManager(const QString& name, const QString& param, int32_t flag) { RaiseEvent(name, param, flag); }
    void OnPreSlideChange() { RaiseEvent(QStringLiteral("OnPreSlideChange"), QString(), -1); }
    void OnInitCurrentSlideInteractive() { RaiseEvent(QStringLiteral("OnInitCurrentSlideInteractive"), QString(), -1); }
    void OnBeforeSlideDelete() { RaiseEvent(QStringLiteral("OnBeforeSlideDelete"), QString(), -1); }
    void OnSlideAdded() { RaiseEvent(QStringLiteral("OnSlideAdded"), QString(), -1); }
    void OnChangeToProvideMode() { RaiseEvent(QStringLiteral("OnChangeToProvideMode"), QString(), -1); }
    void OnBeforePresentationSave() { RaiseEvent(QStringLiteral("OnBeforePresentationSave"), QString(), -1); }
    void OnAfterPresentationSave() { RaiseEvent(QStringLiteral("OnAfterPresentationSave"), QString(), -1); }
    void OnEndPlayItemEffect(const QString& text, bool ended) { RaiseEvent(QStringLiteral("OnEndPlayItemEffect"), text, ended ? 1 : 0); }
    void OnPerviewTarget(const QString& position) { RaiseEvent(QStringLiteral("OnPerviewTarget"), position, -1); }
    // Tells the workspace movie the presentation closes ("onInteractive"
    // with the quit command; the workspace is made first when needed), then
    // lets the manager drop what it keeps for the document.
    void OnPresentationQuit();
    // "AncientEdition" with the edition digit in front of the folder.
    void OnAncientEdition(int32_t edition, const QString& folder);
    // A callback of the workspace: "onPresentationSave" (the pages at a
    // save) and "onDeleteInteractive" (entities given back to the canvas).
    void OnWorkspaceCallback(const QString& name, const QString& text);
    // Item clicks reach the manager only while presenting; 1.
    int OnItemClick(IKpPrimitiveItem* item, void* hideHandle);

    // The manager in use, or null (none made yet, or the mode has none).
    CKpEduManager* manager() const { return m_manager.get(); }
    CKpEduManager* EnsureManager();
    // Puts a manager in place of the one the mode would make (tests watch
    // the events through it).
    void UseManager(std::unique_ptr<CKpEduManager> manager) { m_manager = std::move(manager); }
    // The page effects; null outside the multi-subject mode.
    CKpPageEffect* pageEffect() const { return m_pageEffect.get(); }

    // --- the workspace movie -------------------------------------------------
    // Makes the movie's window over the canvas and starts the movie. 0 when
    // the movie file is missing (no window; later calls do not try again),
    // 1 when the canvas window cannot be read (no window; the next call
    // tries again), else 0 with the window made.
    int CreateWorkspace();
    // The call without its answer; the workspace is made first when needed. 1.
    int SendToWorkspace(const QString& callText);
    // Where the movie is looked for: the plug-in folder's parent and
    // "MediaFiles/Main.swf".
    static QString MoviePathFor(const QString& pluginFolder);
    // The plug-in folder (this module's folder unless set, e.g. by tests).
    QString pluginFolder;
    // The window showing the movie; null before it is made or without a
    // movie.
    kp::glamorel::CKpEffectHostWindow* hostWindow() const;
    bool hostMade() const { return m_hostMade; }
    CKpAreaSelect* areaSelect() const { return m_areaSelect.get(); }

    // IKpEduRuntime
    bool IsPresenting() const override { return presenting; }
    // The interaction player's operations (one player per request).
    int PlaySlideStart() override;
    void PlayItemTrigger(uint64_t netId, const QString& activeMode) override;
    void PreviewAction(int32_t itemIndex, int32_t actionIndex) override;
    bool PlayAfter(uint64_t uuid) override;
    int MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& targetIds,
                            uint64_t stamp) override;
    QString CallWorkspace(const QString& callText) override;
    void CallHost(const QString& callText) override;
    QRect CanvasScreenRect() const override;

    // IKpPageEffectHost
    bool ShowFlag() const override { return presenting; }
    bool EnsureWorkspace() override;
    kp::glamorel::CKpEffectHostWindow* HostWindow() override { return hostWindow(); }
    QSize CanvasSize() const override;
    QImage CanvasPicture() const override;

    // Uses the window (made by the caller, who keeps it alive while attached)
    // for the workspace's calls and reports instead of making one; null
    // detaches it.
    void AttachWorkspace(kp::glamorel::CKpEffectHostWindow* window);

private:
    void wireHost(kp::glamorel::CKpEffectHostWindow* window);
    QString modeText() const;

    kp::ComPtr<IKpApplication> m_application;
    QString m_mode;
    std::unique_ptr<CKpEduManager> m_manager;
    std::unique_ptr<CKpPageEffect> m_pageEffect;
    // The window made here (owned) or attached (not owned).
    std::unique_ptr<kp::glamorel::CKpEffectHostWindow> m_ownHost;
    QPointer<kp::glamorel::CKpEffectHostWindow> m_workspace;
    bool m_hostMade = false;
    std::unique_ptr<CKpAreaSelect> m_areaSelect;
};

// The same class under the hub's other name.
using CKpEduWorkspace = CKpEduEventRouter;
