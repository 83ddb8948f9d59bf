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

// The arguments travel reversed: argument i of n is rgvarg[n - 1 - i].
const KpVariant* argument(const DISPPARAMS* params, UINT i) {
    if (!params || i >= params->cArgs || !params->rgvarg) return nullptr;
    return &params->rgvarg[params->cArgs - 1 - i];
}
int32_t intArgument(const DISPPARAMS* params, UINT i) {
    const KpVariant* v = argument(params, i);
    return v ? v->toInt32().value_or(-1) : -1;
}
QString textArgument(const DISPPARAMS* params, UINT i) {
    const KpVariant* v = argument(params, i);
    return v ? v->toText().value_or(QString()) : QString();
}
// Interface pointers travel as pointer-sized integers.
IKpPresentation* presentationArgument(const DISPPARAMS* params, UINT i) {
    const KpVariant* v = argument(params, i);
    if (!v) return nullptr;
    if (v->vt() == VT_I8) return reinterpret_cast<IKpPresentation*>(static_cast<intptr_t>(v->i8()));
    if (IUnknown* unknown = v->unknown()) return static_cast<IKpPresentation*>(static_cast<IDispatch*>(unknown));
    return nullptr;
}
} // namespace

namespace {
kp::ComPtr<CKpModuleMathematics> makeMathModule() { return CKpModuleMathematics::create(); }
MathModuleMaker& mathModuleMaker() {
    static MathModuleMaker maker = &makeMathModule;
    return maker;
}
} // namespace

void SetMathModuleMaker(MathModuleMaker maker) { mathModuleMaker() = maker ? maker : &makeMathModule; }

kp::ComPtr<IKpPlugin>& pluginInstance() {
    static kp::ComPtr<IKpPlugin> instance;
    return instance;
}

const kp::DispatchTable<CKpMathFrameSink>& CKpMathFrameSink::dispatchTable() {
    static const kp::DispatchTable<CKpMathFrameSink> table;
    return table;
}

HRESULT CKpMathFrameSink::Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) {
    if (!manager) return S_OK;
    namespace ev = kp::mainframe_events;
    switch (id) {
    case ev::ChangeLanguage: manager->OnChangeLanguage(intArgument(params, 0), intArgument(params, 1)); break;
    case ev::PluginNotify: manager->OnPluginNotify(intArgument(params, 0), textArgument(params, 1)); break;
    case ev::ChangeActivePresentation: manager->OnChangeActivePresentation(textArgument(params, 0)); break;
    case ev::AddPluginModule: manager->OnAddPluginModule(presentationArgument(params, 0)); break;
    case ev::SwitchPluginModule:
        manager->OnSwitchPluginModule(intArgument(params, 0), textArgument(params, 1), presentationArgument(params, 2));
        break;
    default: break;
    }
    return S_OK;
}

const kp::DispatchTable<CKpMathPresentationSink>& CKpMathPresentationSink::dispatchTable() {
    static const kp::DispatchTable<CKpMathPresentationSink> table;
    return table;
}

CKpMathematicsManager::CKpMathematicsManager() = default;

CKpMathematicsManager::~CKpMathematicsManager() {
    disconnectFrame();
    disconnectPresentation();
}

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
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame && m_frameCookie == kNotConnected) {
        if (kp::ComPtr<IConnectionPoint> point = kp::ConnectionPointOf(frame.get(), kp::iidOf<_IMainFrameWindowEvents>())) {
            if (!m_frameSink) {
                m_frameSink = CKpMathFrameSink::create();
                m_frameSink->manager = this;
            }
            DWORD cookie = 0;
            if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(m_frameSink.get()), &cookie))) {
                m_framePoint = point;
                m_frameCookie = cookie;
            } else {
                qCWarning(kp::numerion::mathLog) << "maths plug-in: the main frame refused its event sink";
            }
        } else {
            qCWarning(kp::numerion::mathLog) << "maths plug-in: the main frame has no events to connect to";
        }
    }
    kp::ComPtr<IKpPresentation> presentation;
    if (m_application && SUCCEEDED(m_application->get_Presentation(presentation.put())) && presentation) {
        connectPresentation(presentation.get());
        if (!ensureMathModule(presentation.get())) {
            // A refused connection leaves nothing listening.
            disconnectFrame();
            disconnectPresentation();
            return S_FALSE;
        }
    }
    FillCommandList();
    if (frame) offerFigures(frame.get(), false);
    return S_OK;
}

void CKpMathematicsManager::connectPresentation(IKpPresentation* presentation) {
    if (!presentation || m_presentationCookie != kNotConnected) return;
    kp::ComPtr<IConnectionPoint> point = kp::ConnectionPointOf(presentation, kp::iidOf<_IPresentationEvents>());
    if (!point) return; // a presentation without events: nothing to follow
    DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<IDispatch*>(m_presentationSink.get()), &cookie))) {
        qCWarning(kp::numerion::mathLog) << "maths plug-in: the presentation refused its event sink";
        return;
    }
    m_presentationPoint = point;
    m_presentationCookie = cookie;
}

void CKpMathematicsManager::disconnectPresentation() {
    if (m_presentationPoint && m_presentationCookie != kNotConnected) m_presentationPoint->Unadvise(m_presentationCookie);
    m_presentationPoint.reset();
    m_presentationCookie = kNotConnected;
}

bool CKpMathematicsManager::ensureMathModule(IKpPresentation* presentation) {
    kp::ComPtr<IKpModules> modules;
    if (!presentation || FAILED(presentation->get_Modules(modules.put())) || !modules) {
        qCInfo(kp::numerion::mathLog) << "maths plug-in: a presentation without a module list gets no maths pen";
        return true;
    }
    IKpModule* found = nullptr; // the list's own, no reference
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
    const bool masked = !enable && IsFormulaMasked();
    for (const MathCommand& c : mathCommands()) {
        if (commandRun(c.id) != MathCommandRun::MathModule) continue;
        const bool offered = enable || (IsBranchAvailable(uint32_t(c.id)) && !(masked && c.id == kFormulaCommandId));
        // A command the frame knows only as the plug-in's button goes by its text.
        const VARIANT_BOOL state = offered ? VARIANT_TRUE : VARIANT_FALSE;
        if (FAILED(frame->EnableCommand(QLatin1StringView(c.name), state))) frame->EnableCommand(commandText(c), state);
    }
}

void CKpMathematicsManager::disconnectFrame() {
    if (m_framePoint && m_frameCookie != kNotConnected) m_framePoint->Unadvise(m_frameCookie);
    m_framePoint.reset();
    m_frameCookie = kNotConnected;
    if (m_frameSink) m_frameSink->manager = nullptr;
    m_frameSink.reset();
}

HRESULT CKpMathematicsManager::OnDisConnection() {
    kp::ComPtr<IKpMainFrame> frame;
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame) offerFigures(frame.get(), true);
    disconnectFrame();
    disconnectPresentation();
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
    if (m_application->QueryFunFromConf(QStringLiteral("BO_MATH_MASKEXPRESSION"), &value) == S_FALSE) return false;
    return value.compare(QLatin1StringView("1"), Qt::CaseInsensitive) == 0;
}

void CKpMathematicsManager::FillCommandList() {
    m_proxy->SetApplication(m_application.get());
    m_proxy->ClearCommands();
    const bool masked = IsFormulaMasked();
    for (const MathCommand& c : mathCommands()) {
        if (masked && c.id == kFormulaCommandId) continue;
        MathCommandEntry entry;
        entry.id = c.id;
        entry.name = QLatin1StringView(c.name);
        m_proxy->LoadCommandImages(entry.name, entry.id, &entry.smallPicture, &entry.largePicture);
        m_proxy->AddCommand(std::move(entry));
    }
}

// Captions follow the language chosen, not the system's.
void CKpMathematicsManager::OnChangeLanguage(int32_t, int32_t current) {
    if (current <= 0 || current > 0xFFFF) return;
    SetMathCaptionLanguage(uint16_t(current));
}

void CKpMathematicsManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code == pluginUpdateUI) {
        kp::ComPtr<IKpMainFrame> frame;
        if (!m_application || m_proxyInterface || FAILED(m_application->get_MainFrame(frame.put())) || !frame) return;
        m_proxyInterface = kp::query<IKpUIElmentProxy>(static_cast<IDispatch*>(m_proxy.get()));
        if (FAILED(frame->AddSubjectTools(m_proxyInterface.get(), subjectToolList()))) {
            qCWarning(kp::numerion::mathLog) << "maths plug-in: the frame took no subject tool bar";
            return;
        }
        // The bar's new buttons take the figures' states.
        offerFigures(frame.get(), false);
        return;
    }
    if (code == pluginExecute) RunCommand(text, nullptr);
}

void CKpMathematicsManager::OnSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
    if (code == pluginExecute) RunCommand(text, presentation);
}

void CKpMathematicsManager::OnChangeActivePresentation(const QString& phase) {
    if (!m_application) return;
    if (phase == u"Before") {
        disconnectPresentation();
        return;
    }
    if (phase != u"After") return;
    kp::ComPtr<IKpPresentation> presentation;
    if (FAILED(m_application->get_Presentation(presentation.put())) || !presentation) return;
    // "After" without "Before" still leaves the earlier presentation.
    disconnectPresentation();
    connectPresentation(presentation.get());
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

extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    if (!out) return 1;
    // The loaded plug-in edits formulas in the formula editor.
    kp::numerion::InstallFormulaEditDialogs();
    kp::ComPtr<IKpPlugin>& instance = kp::numerion::pluginInstance();
    if (!instance) {
        IKpPlugin* created = nullptr;
        if (FAILED(kp::numerion::CKpMathematicsManager::CreateInstance(nullptr, kp::iidOf<IKpPlugin>(),
                                                                      reinterpret_cast<void**>(&created))) ||
            !created)
            return 1;
        instance = kp::ComPtr<IKpPlugin>::adopt(created);
    }
    instance->AddRef();
    *out = instance.get();
    return 0;
}
