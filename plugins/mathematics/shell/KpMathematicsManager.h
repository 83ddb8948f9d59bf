// The maths plug-in's object, the one GetPlugin hands out: it connects to the
// application's main frame, follows the frame's plug-in notifications and
// runs the maths commands the frame hands it as command texts.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/KpPluginEventSinks.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "plugins/mathematics/shell/KpMathElementProxy.h"

namespace kp::numerion {

inline constexpr CLSID kMathematicsManagerClsid = kp::guid("46997F36-7DD5-47AB-B4EA-6F331072CEAD");
// The cookie of a sink that is not connected.
inline constexpr DWORD kNotConnected = kp::kSinkNotConnected;

class CKpMathematicsManager
    : public kp::ComObject<CKpMathematicsManager, kp::DispatchImpl<CKpMathematicsManager, IKpPlugin>,
                           kp::Via<IDispatch, IKpPlugin>> {
public:
    CKpMathematicsManager();
    ~CKpMathematicsManager() override;
    static const kp::DispatchTable<CKpMathematicsManager>& dispatchTable();

    HRESULT OnConnection(IKpApplication* application) override;
    HRESULT OnDisConnection() override;
    HRESULT get_Name(QString* name) override;
    HRESULT get_GUID(QString* guid) override;
    HRESULT get_Description(QString* description) override;

    // Frame events.
    void OnChangeLanguage(int32_t previous, int32_t current);
    void OnPluginNotify(int32_t code, const QString& text);
    void OnSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation);
    void OnChangeActivePresentation(const QString& phase);
    void OnAddPluginModule(IKpPresentation* presentation);

    // Runs a command text through the element proxy (see
    // CKpMathematicsElementProxy::RunCommand).
    HRESULT RunCommand(const QString& text, IKpPresentation* presentation);
    // True when the option "BO_MATH_MASKEXPRESSION" is "1" (any letter case).
    bool IsFormulaMasked() const;
    // The proxy's command list from the command table, with pictures.
    void FillCommandList();

    DWORD frameCookie() const { return m_sinks.frame->cookie(); }
    DWORD presentationCookie() const { return m_sinks.presentation->cookie(); }
    IKpApplication* application() const { return m_application.get(); }
    CKpMathematicsElementProxy* proxy() const { return m_proxy.get(); }

private:
    void onFrameEvent(DISPID id, const DISPPARAMS* params);
    // The presentation's own maths pen: looked up by module id first, made
    // and added when missing. False when it cannot be made.
    bool ensureMathModule(IKpPresentation* presentation);
    void offerFigures(IKpMainFrame* frame, bool enable);

    kp::ComPtr<IKpApplication> m_application;
    kp::ComPtr<CKpMathematicsElementProxy> m_proxy = CKpMathematicsElementProxy::create();
    // Kept from the first update of the frame's interface on: the tool bar
    // is offered once.
    kp::ComPtr<IKpUIElmentProxy> m_proxyInterface;
    // Last, so that it goes first: no event reaches a half-gone manager. The
    // presentation's events change nothing here; following them keeps the
    // plug-in subscribed to the presentation shown.
    kp::KpPluginEventSinks m_sinks;
};

class CKpModuleMathematics;
// Makes a presentation's maths pen; replaceable (null puts the real maker
// back), so that a pen that cannot be made can be seen.
using MathModuleMaker = kp::ComPtr<CKpModuleMathematics> (*)();
void SetMathModuleMaker(MathModuleMaker maker);

// The module's one plug-in object: created by the first GetPlugin, dropped by
// OnDisConnection so the next GetPlugin creates a new one.
kp::ComPtr<IKpPlugin>& pluginInstance();

} // namespace kp::numerion
