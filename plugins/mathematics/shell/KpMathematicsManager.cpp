#include "plugins/mathematics/shell/KpMathematicsManager.h"

#include "interfaces/IKpModules.h"
#include "platform/win/KpWindowMessages.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/shell/KpMathCommands.h"

namespace kp::numerion {

namespace {
constexpr uint32_t kWmCommand = 0x0111;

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
    case ev::PluginNotify: manager->OnPluginNotify(intArgument(params, 0), textArgument(params, 1)); break;
    case ev::SwitchPluginModule:
        manager->OnSwitchPluginModule(intArgument(params, 0), textArgument(params, 1), presentationArgument(params, 2));
        break;
    default: break;
    }
    return S_OK;
}

CKpMathematicsManager::CKpMathematicsManager() = default;

CKpMathematicsManager::~CKpMathematicsManager() { disconnectFrame(); }

const kp::DispatchTable<CKpMathematicsManager>& CKpMathematicsManager::dispatchTable() {
    static const kp::DispatchTable<CKpMathematicsManager> table;
    return table;
}

HRESULT CKpMathematicsManager::OnConnection(IKpApplication* application) {
    m_application = kp::ComPtr<IKpApplication>(application);
    if (!application) qCInfo(kp::numerion::mathLog) << "maths plug-in connected without an application";
    kp::ComPtr<IKpMainFrame> frame;
    if (m_application && SUCCEEDED(m_application->get_MainFrame(frame.put())) && frame && m_frameCookie == kNotConnected) {
        kp::ComPtr<IConnectionPointContainer> container;
        kp::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(frame->QueryInterface(kp::iidOf<IConnectionPointContainer>(), container.putVoid())) && container &&
            SUCCEEDED(container->FindConnectionPoint(kp::iidOf<_IMainFrameWindowEvents>(), point.put())) && point) {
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
    if (frame) offerFigures(frame.get(), false);
    return S_OK;
}

// The figure commands have no pen in this build: the frame keeps them
// disabled while the plug-in is connected (a connected plug-in otherwise
// enables every subject command), and gets them back on disconnection.
void CKpMathematicsManager::offerFigures(IKpMainFrame* frame, bool enable) {
    for (const MathCommand& c : mathCommands())
        if (commandRun(c.id) == MathCommandRun::MathModule)
            frame->EnableCommand(QLatin1StringView(c.name), enable ? VARIANT_TRUE : VARIANT_FALSE);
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

void CKpMathematicsManager::OnPluginNotify(int32_t code, const QString& text) {
    if (code == pluginUpdateUI) {
        // The subject tool bar goes up only with its element proxy, which
        // answers the captions and pictures; until then the plug-in offers no
        // tools, so none of its figures stands enabled without a pen.
        qCInfo(kp::numerion::mathLog) << "maths plug-in: subject tool bar not offered (no element proxy in this build)";
        return;
    }
    if (code == pluginExecute) RunCommand(text, nullptr);
}

void CKpMathematicsManager::OnSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) {
    if (code == pluginExecute) RunCommand(text, presentation);
}

HRESULT CKpMathematicsManager::RunCommand(const QString& text, IKpPresentation* presentation) {
    const MathCommand* command = findMathCommand(text);
    if (!command) return S_FALSE;
    if (!m_application) {
        qCWarning(kp::numerion::mathLog) << "maths command" << text << "without an application";
        return E_FAIL;
    }
    const MathCommandRun run = commandRun(command->id);
    if (run == MathCommandRun::Instrument) {
        kp::ComPtr<IKpMainFrame> frame;
        intptr_t window = 0;
        if (FAILED(m_application->get_MainFrame(frame.put())) || !frame || FAILED(frame->get_FrameWindow(&window)) ||
            !window) {
            qCWarning(kp::numerion::mathLog) << "maths command" << text << "without a frame window";
            return E_FAIL;
        }
        kp::win::PostMessage(reinterpret_cast<HWND>(window), kWmCommand, static_cast<WPARAM>(command->id), 0);
        return S_OK;
    }
    kp::ComPtr<IKpPresentation> target(presentation);
    if (!target && (FAILED(m_application->get_Presentation(target.put())) || !target)) {
        qCWarning(kp::numerion::mathLog) << "maths command" << text << "without a presentation";
        return E_FAIL;
    }
    kp::ComPtr<IKpModules> modules;
    if (FAILED(target->get_Modules(modules.put())) || !modules) {
        qCWarning(kp::numerion::mathLog) << "maths command" << text << "without a module list";
        return E_FAIL;
    }
    if (run == MathCommandRun::FormulaRecognition)
        return modules->ProcessSwitchModule(kFormulaRecognitionModuleId, 0, KpVariant(QString()), -1);
    // The maths pen that draws the figures is not part of this build: say so
    // rather than leave the pen where it was without a word.
    qCWarning(kp::numerion::mathLog) << "maths command" << text << "refused: the maths pen is not available";
    return E_NOTIMPL;
}

} // namespace kp::numerion

extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    if (!out) return 1;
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
