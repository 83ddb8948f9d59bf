/*
 * Turns host events into state changes of the active slide's camera items. OnConnection stores the
 * application in the reference the items share, connects the event sinks and registers the module.
 * From then on the two handlers set in the constructor unpack the event arguments and call the
 * matching methods. OnDisConnection undoes this, sinks first. GetPlugin is the exported entry
 * through which the host obtains the object.
 */
#include "plugins/camera/KpVisualizerManager.h"

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSelection.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/camera/KpModuleVisualizer.h"
#include "plugins/camera/KpVisualizerNew.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOculane)

namespace kp::oculane {

namespace {
// An interface argument of an event (arguments travel reversed).
IUnknown* unknownArgument(const DISPPARAMS* params, UINT i) {
    // With two arguments, index 0 is read from rgvarg[1] and index 1 from rgvarg[0]; an index past
    // the count gives null.
    if (!params || i >= params->cArgs || !params->rgvarg) return nullptr;
    const KpVariant* v = &params->rgvarg[params->cArgs - 1 - i];
    // The pointer may also travel as a 64-bit integer.
    if (v->vt() == VT_I8) return reinterpret_cast<IUnknown*>(static_cast<intptr_t>(v->i8()));
    return v->unknown();
}
} // namespace

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

CKpVisualizerManager::CKpVisualizerManager() {
    namespace fe = kp::mainframe_events;
    namespace pe = kp::presentation_events;
    // The handlers hold a bare this and no reference: they do not keep the object alive and may
    // run only while it exists.
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) {
        switch (id) {
        case fe::ShowMainFrame: OnShowMainFrame(kp::eventInt(params, 0)); break;
        case fe::ChangeLanguage: OnChangeLanguage(kp::eventInt(params, 0), kp::eventInt(params, 1)); break;
        case fe::ChangeActivePresentation: OnChangeActivePresentation(kp::eventText(params, 0)); break;
        default: break; // PluginNotify and the rest change nothing here
        }
    };
    m_sinks.presentation->handler = [this](DISPID id, const DISPPARAMS* params) {
        if (id != pe::SelectionItemsNumberChanged) return;
        kp::ComPtr<IKpSelection> selection = kp::query<IKpSelection>(unknownArgument(params, 0));
        kp::ComPtr<IKpPresentation> presentation = kp::query<IKpPresentation>(unknownArgument(params, 1));
        OnSelectionItemsNumberChanged(selection.get(), presentation.get());
    };
}

CKpVisualizerManager::~CKpVisualizerManager() = default;

const kp::DispatchTable<CKpVisualizerManager>& CKpVisualizerManager::dispatchTable() {
    static const kp::DispatchTable<CKpVisualizerManager> table;
    return table;
}

kp::ComPtr<IKpPresentation> CKpVisualizerManager::presentation() const {
    kp::ComPtr<IKpPresentation> p;
    // Null when there is no application or the call fails; CameraItemsOf takes null and answers an
    // empty list.
    if (!moduleApplication() || FAILED(moduleApplication()->get_Presentation(p.put()))) p.reset();
    return p;
}

HRESULT CKpVisualizerManager::OnConnection(IKpApplication* application) {
    moduleApplication() = kp::query<IKpApplication>(application);
    // Without an application nothing is connected or registered, but the answer is still S_OK.
    if (!moduleApplication()) return S_OK;
    kp::ComPtr<IKpMainFrame> frame;
    if (SUCCEEDED(moduleApplication()->get_MainFrame(frame.put())) && frame) m_sinks.connectFrame(frame.get());
    m_sinks.connectPresentation(presentation().get());
    m_module = CKpModuleVisualizer::create();
    if (!m_module) return S_FALSE;
    if (kp::ComPtr<IKpPresentation> p = presentation()) {
        kp::ComPtr<IKpModules> modules;
        if (SUCCEEDED(p->get_Modules(modules.put())) && modules)
            modules->AddModule(static_cast<IKpModule*>(m_module.get()));
    }
    qCInfo(lcOculane) << "camera plug-in connected" << (FollowsFrame() ? "following the main frame" : "without a main frame");
    return S_OK;
}

HRESULT CKpVisualizerManager::OnDisConnection() {
    kp::ComPtr<CKpVisualizerManager> keep(this); // the global reference may be the last but the caller's
    // Events are cut off first, so that no handler runs while the references below are dropped.
    m_sinks.disconnect();
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    moduleApplication().reset();
    m_module = nullptr;
    return S_OK;
}

HRESULT CKpVisualizerManager::get_Name(QString*) { return S_OK; }
HRESULT CKpVisualizerManager::get_Description(QString*) { return S_OK; }

HRESULT CKpVisualizerManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(CLSID_KpVisualizerManager);
    return S_OK;
}

void CKpVisualizerManager::OnShowMainFrame(int32_t show) {
    // Only a hide (0) acts. Showing the frame again restores nothing; the next selection event
    // does.
    if (show == 0 && m_module) SetCameraItemsState(presentation().get(), StateUnselect);
}

void CKpVisualizerManager::OnChangeLanguage(int32_t, int32_t current) {
    // The locale is switched before the items rebuild their toolbars, so that these find the new
    // one in place. 1033 passes; 0 and 70000 leave the locale as it was, and the items are still
    // told.
    if (current > 0 && current <= 0xFFFF) kp::win::SetThreadLocale(LCID(current));
    if (!m_module) return;
    for (const kp::ComPtr<IKpPrimitiveItem>& item : CameraItemsOf(presentation().get()))
        if (kp::ComPtr<IKpVisualizerNew> camera = kp::query<IKpVisualizerNew>(item.get())) camera->ChangeLanguage();
}

void CKpVisualizerManager::OnChangeActivePresentation(const QString& type) {
    if (type == QLatin1String("Before")) {
        kp::ComPtr<IKpPresentation> old = presentation();
        // Cut off before the items are unselected, so that a selection event of the presentation
        // being left cannot put one back into the edit state.
        m_sinks.disconnectPresentation();
        if (m_module) SetCameraItemsState(old.get(), StateUnselect);
        return;
    }
    if (type != QLatin1String("After")) return;
    kp::ComPtr<IKpPresentation> fresh = presentation();
    if (!fresh) return;
    if (m_sinks.presentation->connected())
        qCWarning(lcOculane) << "the camera plug-in still follows a presentation; the new one is not followed";
    else
        m_sinks.connectPresentation(fresh.get());
    kp::ComPtr<IKpModules> modules;
    if (FAILED(fresh->get_Modules(modules.put())) || !modules || !m_module) return;
    IKpModule* found = nullptr; // the prototype, no reference
    modules->FindModules(CKpModuleVisualizer::kModuleId, VARIANT_FALSE, &found);
    // Added only when the list has no module of this id, so that coming back to a presentation
    // does not register it twice.
    if (!found) modules->AddModule(static_cast<IKpModule*>(m_module.get()));
    // The module keeps its first presentation and refuses any further one.
    static_cast<IKpModule*>(m_module.get())->PutPresentation(fresh.get());
}

void CKpVisualizerManager::OnSelectionItemsNumberChanged(IKpSelection* selection, IKpPresentation* presentation) {
    if (!selection) return;
    LONG count = 0;
    if (FAILED(selection->Count(&count))) return;
    kp::ComPtr<IKpPrimitiveItem> selected;
    // The item is asked for only in a selection of one. If that fails, selected is null and all
    // cameras are unselected.
    if (count == 1 && FAILED(selection->GetItem(0, selected.put()))) selected.reset();
    for (const kp::ComPtr<IKpPrimitiveItem>& item : CameraItemsOf(presentation)) {
        // Compared through IUnknown, the interface whose pointer COM keeps the same for one
        // object. A camera selected together with a text box gives count 2: it is not alone, and
        // its toolbar goes.
        const bool alone = count == 1 && selected && kp::query<IUnknown>(selected.get()).get() == kp::query<IUnknown>(item.get()).get();
        item->put_StateType(alone ? StateEdit : StateUnselect);
    }
}

} // namespace kp::oculane

extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    // No exception may cross the C interface; the host gets 1 instead.
    try {
        return kp::handOutPlugin<kp::oculane::CKpVisualizerManager>(kp::oculane::pluginInstance(), out);
    } catch (...) {
        return 1;
    }
}
