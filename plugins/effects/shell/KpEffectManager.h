// The effects plug-in's object, the one GetPlugin hands out: it follows the
// main frame's and the active presentation's events and turns those that
// matter into calls of the education event router, and it listens to the
// selection's overlap events while items are dragged on the canvas.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/ISelectionOverlap.h"
#include "interfaces/KpPluginEventSinks.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "plugins/effects/education/KpEduEventRouter.h"
#include "plugins/effects/ui/KpEffectProxies.h"

#include <memory>

namespace kp::glamorel {

inline constexpr CLSID kEffectManagerClsid = kp::guid("2DB7C8A5-EF06-498A-859C-F93E19CD60B5");
inline constexpr LONG kDefaultListenerMask = 6;

class CKpEffectManager
    : public kp::ComObject<CKpEffectManager, kp::DispatchImpl<CKpEffectManager, IKpPlugin>, ISelectionOverlapListener> {
public:
    CKpEffectManager();
    ~CKpEffectManager() override;
    static const kp::DispatchTable<CKpEffectManager>& dispatchTable();

    // IKpPlugin
    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;

    // ISelectionOverlapListener
    HRESULT GetOverlapMask(LONG* mask) override;
    HRESULT OnSelectionOverlap(LONG event, LONG point, IUnknown* selection) override;
    void SetMask(LONG mask) { m_listenerMask = mask; }

    // Frame events.
    void OnProjectChanged(int32_t code);
    void OnChangeLanguage(int32_t previous, int32_t current);
    void OnPluginNotify(int32_t code, const QString& text);
    void OnChangeActivePresentation(const QString& type);
    // Presentation events.
    void OnSlideChanged(const QString& type, const QString& sourceId);
    void OnPresentationEvent(const QString& type, const QString& parameter);
    void OnClickSelectionItem(IKpPrimitiveItem* item, void* hideHandle);

    bool multiSubjects() const;
    bool preschool() const;
    const QString& mode() const { return m_mode; }
    CKpEduEventRouter* router() const { return m_router.get(); }
    kp::CKpEventSink* frameSink() const { return m_sinks.frame.get(); }
    kp::CKpEventSink* presentationSink() const { return m_sinks.presentation.get(); }
    ISelectionOverlapCenter* overlapCenter() const { return m_overlapCenter.get(); }
    bool slideChanging() const { return m_slideChanging; }
    // The panel and the tab (made at the first interface update in the
    // multi-subject mode), or null.
    CUIPanelSetParam* effectPanel() const { return m_effectPanel.get(); }
    CUIBtnSetParam* slideEffectTab() const { return m_slideEffectTab.get(); }

private:
    kp::ComPtr<IKpPresentation> activePresentation() const;
    void attachPresentation(IKpPresentation* presentation);
    void detachPresentation(IKpPresentation* presentation);
    // The panel and the tab put into the main frame, each once per connection.
    void addElements(IKpMainFrame* frame);
    // After a presentation event: the tab marks the slide's page effect and
    // the interaction list is filled again (multi-subject mode only).
    void syncElements(const QString& type);
    void refillInteractionList();
    CPropertiesView* interactionView() const;
    void publishServices();

    kp::ComPtr<IKpApplication> m_application;
    std::unique_ptr<CKpEduEventRouter> m_router;
    kp::ComPtr<ISelectionOverlapCenter> m_overlapCenter;
    kp::ComPtr<CUIPanelSetParam> m_effectPanel;
    kp::ComPtr<CUIBtnSetParam> m_slideEffectTab;
    LONG m_listenerMask = kDefaultListenerMask;
    QString m_mode;
    bool m_slideChanging = false;
    bool m_disconnected = false;
    // Last, so that it goes first: no event reaches a half-gone manager.
    kp::KpPluginEventSinks m_sinks;
};

// The module's one plug-in object: made by the first GetPlugin, dropped by
// OnDisConnection.
kp::ComPtr<IKpPlugin>& pluginInstance();

// The edition of the current document: "Tev-Version" of its "DataManager"
// element; 0 when the attribute is missing (the old format), -1 without the
// element.
int32_t GetDocumentEdition(IKpPresentation* presentation);

} // namespace kp::glamorel
