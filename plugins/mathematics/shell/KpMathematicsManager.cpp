/*
 * Ties the maths plug-in to the host application and turns frame events into work on pens,
 * commands and captions. OnConnection subscribes to the frame and the presentation, sees that the
 * presentation has a maths pen, then fills the command list and sets which figures can be chosen;
 * OnDisConnection gives the figures back and lets go of the application. In between, onFrameEvent
 * unpacks each event's arguments for the matching handler, and command texts go on to the element
 * proxy. Handlers that need the application return early while m_application is null.
 */
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"

#include "plugins/mathematics/formula/item/KpFormulaEditing.h"

#include "interfaces/IKpModules.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/shell/KpMathCommands.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"

namespace kp::numerion {

namespace {

// Interface pointers travel as pointer-sized integers (arguments travel
// reversed: argument i of n is rgvarg[n - 1 - i]).
IKpPresentation* presentationArgument(const DISPPARAMS* params, UINT i) {
    // An argument the sender left out reads as null instead of running past the array.
    if (!params || i >= params->cArgs || !params->rgvarg) return nullptr;
    // With three arguments, argument 2 is rgvarg[0] and argument 0 is rgvarg[2].
    const KpVariant* v = &params->rgvarg[params->cArgs - 1 - i];
    // The pointer is borrowed in both forms: no reference is taken, so it is good only for the
    // duration of the event.
    if (v->vt() == VT_I8) return reinterpret_cast<IKpPresentation*>(static_cast<intptr_t>(v->i8()));
    // Static casts check nothing, so an object sent here has to be a presentation.
    if (IUnknown* unknown = v->unknown()) return static_cast<IKpPresentation*>(static_cast<IDispatch*>(unknown));
    return nullptr;
}
} // namespace

namespace {
kp::ComPtr<CKpModuleMathematics> makeMathModule() { return CKpModuleMathematics::create(); }
MathModuleMaker& mathModuleMaker() {
    // A static inside a function exists from its first use, whatever the order in which other
    // globals are set up.
    static MathModuleMaker maker = &makeMathModule;
    return maker;
}
} // namespace

void SetMathModuleMaker(MathModuleMaker maker) { mathModuleMaker() = maker ? maker : &makeMathModule; }

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

void CKpMathematicsManager::onFrameEvent(DISPID id, const DISPPARAMS* params) {
    namespace ev = kp::mainframe_events;
    switch (id) {
    case ev::ChangeLanguage: OnChangeLanguage(kp::eventInt(params, 0), kp::eventInt(params, 1)); break;
    case ev::PluginNotify: OnPluginNotify(kp::eventInt(params, 0), kp::eventText(params, 1)); break;
    case ev::ChangeActivePresentation: OnChangeActivePresentation(kp::eventText(params, 0)); break;
    case ev::AddPluginModule: OnAddPluginModule(presentationArgument(params, 0)); break;
    case ev::SwitchPluginModule:
        OnSwitchPluginModule(kp::eventInt(params, 0), kp::eventText(params, 1), presentationArgument(params, 2));
        break;
    default: break;
    }
}

CKpMathematicsManager::CKpMathematicsManager() {
    // The handler holds a bare this, not a reference, which would form a cycle and keep the
    // manager alive.
    m_sinks.frame->handler = [this](DISPID id, const DISPPARAMS* params) { onFrameEvent(id, params); };
}

CKpMathematicsManager::~CKpMathematicsManager() = default;

const kp::DispatchTable<CKpMathematicsManager>& CKpMathematicsManager::dispatchTable() {
    static const kp::DispatchTable<CKpMathematicsManager> table;
    return table;
}


HRESULT CKpMathematicsManager::OnConnection(IKpApplication* application) {
    m_application = kp::ComPtr<IKpApplication>(application);
    if (!application) qCInfo(kp::numerion::mathLog) << "maths plug-in connected without an application";
    m_proxy->SetApplication(m_application.get());
    kp::plane::SetHostApplication(m_application.get());
    kp::ComPtr<IKpMainFrame> frame;
    // A frame without events is only logged: the connection goes on, but no frame event will
    // arrive.
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame && !m_sinks.connectFrame(frame.get()))
        qCWarning(kp::numerion::mathLog) << "maths plug-in: the main frame has no events or refused its event sink";
    kp::ComPtr<IKpPresentation> presentation;
    // Having no presentation yet is no failure; its pen is made when OnChangeActivePresentation
    // reports "After".
    if (m_application && SUCCEEDED(m_application->get_Presentation(presentation.put())) && presentation) {
        m_sinks.connectPresentation(presentation.get());
        if (!ensureMathModule(presentation.get())) {
            // A refused connection leaves nothing listening.
            m_sinks.disconnect();
            // SUCCEEDED accepts S_FALSE, so a caller has to compare with S_OK to notice that the
            // pen could not be made.
            return S_FALSE;
        }
    }
    FillCommandList();
    if (frame) offerFigures(frame.get(), false);
    return S_OK;
}

bool CKpMathematicsManager::ensureMathModule(IKpPresentation* presentation) {
    kp::ComPtr<IKpModules> modules;
    if (!presentation || FAILED(presentation->get_Modules(modules.put())) || !modules) {
        qCInfo(kp::numerion::mathLog) << "maths plug-in: a presentation without a module list gets no maths pen";
        // Nothing to add a pen to counts as success, so the connection is not refused for it.
        return true;
    }
    IKpModule* found = nullptr; // the list's own, no reference
    // Because of this lookup the method can run at each change of presentation without adding a
    // second pen.
    if (SUCCEEDED(modules->FindModules(kMathModuleId, VARIANT_FALSE, &found)) && found) return true;
    kp::ComPtr<CKpModuleMathematics> module = mathModuleMaker()();
    if (!module) {
        qCWarning(kp::numerion::mathLog) << "maths plug-in: the maths pen cannot be made";
        return false;
    }
    modules->AddModule(static_cast<IKpModule*>(module.get()));
    return true;
}

// A figure is offered only while its kind is built, and the formula not
// while formulas are masked: the frame keeps the others disabled while the
// plug-in is connected (a connected plug-in otherwise enables every subject
// command), and gets them back on disconnection.
void CKpMathematicsManager::offerFigures(IKpMainFrame* frame, bool enable) {
    // Handing the commands back enables them all, so the option is read only when figures are
    // being offered.
    const bool masked = !enable && IsFormulaMasked();
    for (const MathCommand& c : mathCommands()) {
        // Commands that the maths pen does not run keep whatever state the frame gave them.
        if (commandRun(c.id) != MathCommandRun::MathModule) continue;
        // The command id doubles as the branch id. With masking on, the formula is disabled even
        // though its class is registered.
        const bool offered = enable || (IsBranchAvailable(uint32_t(c.id)) && !(masked && c.id == kFormulaCommandId));
        // A command the frame knows only as the plug-in's button goes by its text.
        const VARIANT_BOOL state = offered ? VARIANT_TRUE : VARIANT_FALSE;
        if (FAILED(frame->EnableCommand(QLatin1StringView(c.name), state))) frame->EnableCommand(commandText(c), state);
    }
}

HRESULT CKpMathematicsManager::OnDisConnection() {
    kp::ComPtr<IKpMainFrame> frame;
    // This has to come before m_application is reset, which is the only way to the frame from
    // here.
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame) offerFigures(frame.get(), true);
    m_sinks.disconnect();
    m_proxy->SetApplication(nullptr);
    kp::plane::SetHostApplication(nullptr);
    m_application.reset();
    // The instance goes last: it may hold the last reference but one to this
    // object, and the plug-in manager still holds its own.
    if (pluginInstance().get() == static_cast<IKpPlugin*>(this)) pluginInstance().reset();
    return S_OK;
}

HRESULT CKpMathematicsManager::get_Name(QString* name) {
    if (!name) return E_POINTER;
    *name = QStringLiteral("MathematicsPlugIn");
    return S_OK;
}

HRESULT CKpMathematicsManager::get_GUID(QString* guid) {
    if (!guid) return E_POINTER;
    *guid = kp::formatGuid(kMathematicsManagerClsid);
    return S_OK;
}

HRESULT CKpMathematicsManager::get_Description(QString* description) {
    if (!description) return E_POINTER;
    *description = QStringLiteral("Mathematics figures, formulas and drawing instruments");
    return S_OK;
}

bool CKpMathematicsManager::IsFormulaMasked() const {
    if (!m_application) return false;
    QString value;
    // S_FALSE means not masked at once. After any other result the text decides: "1" masks, while
    // "0", "true" or an empty text does not.
    if (m_application->QueryFunFromConf(QStringLiteral("BO_MATH_MASKEXPRESSION"), &value) == S_FALSE) return false;
    return value.compare(QLatin1StringView("1"), Qt::CaseInsensitive) == 0;
}

void CKpMathematicsManager::FillCommandList() {
    m_proxy->SetApplication(m_application.get());
    // Clearing first makes a repeated call rebuild the list instead of doubling it.
    m_proxy->ClearCommands();
    const bool masked = IsFormulaMasked();
    for (const MathCommand& c : mathCommands()) {
        // A masked formula is missing from the proxy's list altogether, while offerFigures
        // disables its command in the frame.
        if (masked && c.id == kFormulaCommandId) continue;
        MathCommandEntry entry;
        entry.id = c.id;
        entry.name = QLatin1StringView(c.name);
        // The name and id are the lookup's input, so both must be set before this call.
        m_proxy->LoadCommandImages(entry.name, entry.id, &entry.smallPicture, &entry.largePicture);
        m_proxy->AddCommand(std::move(entry));
    }
}

// Captions follow the language chosen, not the system's.
void CKpMathematicsManager::OnChangeLanguage(int32_t, int32_t current) {
    // The caption language is a 16-bit id: 0x0409 passes, while 0x10000 is ignored because the
    // cast would cut it to 0.
    if (current <= 0 || current > 0xFFFF) return;
    SetMathCaptionLanguage(uint16_t(current));
}

void CKpMathematicsManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code == pluginUpdateUI) {
        kp::ComPtr<IKpMainFrame> frame;
        // A proxy interface already held means the bar was offered before, so later updates stop
        // here.
        if (!m_application || m_proxyInterface || FAILED(m_application->get_MainFrame(frame.put())) || !frame) return;
        // Stored before the frame answers and kept if it refuses, so a refusal is not followed by
        // another try at the next update.
        m_proxyInterface = kp::query<IKpUIElmentProxy>(static_cast<IDispatch*>(m_proxy.get()));
        if (FAILED(frame->AddSubjectTools(m_proxyInterface.get(), subjectToolList()))) {
            qCWarning(kp::numerion::mathLog) << "maths plug-in: the frame took no subject tool bar";
            return;
        }
        // The bar's new buttons take the figures' states.
        offerFigures(frame.get(), false);
        return;
    }
    // This event names no presentation, so the proxy gets null; OnSwitchPluginModule passes one
    // along.
    if (code == pluginExecute) RunCommand(text, nullptr);
}

void CKpMathematicsManager::OnSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
    if (code == pluginExecute) RunCommand(text, presentation);
}

void CKpMathematicsManager::OnChangeActivePresentation(const QString& phase) {
    if (!m_application) return;
    // The old presentation is left as soon as the change is announced, so none is followed until
    // "After" arrives. Any phase other than these two is ignored.
    if (phase == u"Before") {
        m_sinks.disconnectPresentation();
        return;
    }
    if (phase != u"After") return;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(m_application->get_Presentation(presentation.put())) || !presentation) return;
    // "After" without "Before" still leaves the earlier presentation.
    m_sinks.disconnectPresentation();
    m_sinks.connectPresentation(presentation.get());
    // Unlike in OnConnection, a pen that cannot be made does not undo the subscription;
    // ensureMathModule has logged it.
    ensureMathModule(presentation.get());
}

// An aid presentation (or any the frame names) gets its own maths pen once.
void CKpMathematicsManager::OnAddPluginModule(IKpPresentation* presentation) {
    if (!m_application || !presentation) {
        qCInfo(kp::numerion::mathLog) << "maths plug-in: a module request without presentation or connection";
        return;
    }
    ensureMathModule(presentation);
}

HRESULT CKpMathematicsManager::RunCommand(const QString& text, IKpPresentation* presentation) {
    return m_proxy->RunCommand(text, presentation);
}

} // namespace kp::numerion

// C linkage keeps the exported name unmangled, so that it can be looked up as plain "GetPlugin".
extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    if (!out) return 1;
    // The loaded plug-in edits formulas in the formula editor.
    kp::numerion::InstallFormulaEditDialogs();
    return kp::handOutPlugin<kp::numerion::CKpMathematicsManager>(kp::numerion::pluginInstance(), out);
}
