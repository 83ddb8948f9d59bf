// The camera plug-in's object, the one GetPlugin hands out: it registers the
// camera module (module 29) with the module list of each presentation, which
// takes over from the canvas's own camera tool, and follows the main frame's
// and the active presentation's events so that the camera items of the
// current slide go to the edit or unselected state with the selection, give
// up their toolbar when the frame hides, and change language. It adds no
// command of its own to the frame.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpVisualizerNew.h"
#include "interfaces/KpPluginEventSinks.h"

class CKpModuleVisualizer;
struct IKpSelection;

namespace kp::oculane {

class CKpVisualizerManager
    : public kp::ComObject<CKpVisualizerManager, kp::DispatchImpl<CKpVisualizerManager, IKpPlugin>,
                           kp::Via<IDispatch, IKpPlugin>> {
public:
    CKpVisualizerManager();
    ~CKpVisualizerManager() override;
    static const kp::DispatchTable<CKpVisualizerManager>& dispatchTable();

    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;

    void OnShowMainFrame(int32_t show);
    void OnChangeLanguage(int32_t previous, int32_t current);
    void OnChangeActivePresentation(const QString& type);
    void OnSelectionItemsNumberChanged(IKpSelection* selection, IKpPresentation* presentation);

    CKpModuleVisualizer* Module() const { return m_module.get(); }
    bool FollowsFrame() const { return m_sinks.frame->connected(); }
    bool FollowsPresentation() const { return m_sinks.presentation->connected(); }

private:
    kp::ComPtr<IKpPresentation> presentation() const;

    kp::ComPtr<CKpModuleVisualizer> m_module;
    kp::KpPluginEventSinks m_sinks; // last, so that it goes first
};

// The one plug-in object (kept from the first GetPlugin until disconnection).
kp::ComPtr<IKpPlugin>& pluginInstance();

} // namespace kp::oculane
