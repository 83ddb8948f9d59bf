// The maths plug-in's object, the one GetPlugin hands out: it connects to the
// application's main frame, follows the frame's plug-in notifications and
// runs the maths commands the frame hands it as command texts.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

namespace kp::numerion {

inline constexpr CLSID kMathematicsManagerClsid = kp::guid("46997F36-7DD5-47AB-B4EA-6F331072CEAD");
// The cookie of a sink that is not connected.
inline constexpr DWORD kNotConnected = 0xFEFEFEFE;

class CKpMathematicsManager;

// The manager's sink on the main frame's events; it forwards the events the
// plug-in handles to its manager while that lives.
class CKpMathFrameSink : public kp::ComObject<CKpMathFrameSink, kp::DispatchImpl<CKpMathFrameSink, _IMainFrameWindowEvents>,
                                              kp::Via<IDispatch, _IMainFrameWindowEvents>> {
public:
    static const kp::DispatchTable<CKpMathFrameSink>& dispatchTable();
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS* params, KpVariant*, EXCEPINFO*, UINT*) override;
    CKpMathematicsManager* manager = nullptr;
};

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
    void OnPluginNotify(int32_t code, const QString& text);
    void OnSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation);

    // Runs a command text on the presentation given, else on the active one.
    // S_OK when run; S_FALSE for a text that is none of the plug-in's;
    // E_NOTIMPL for a maths figure whose pen is not available in this build;
    // E_FAIL when the application, frame or presentation it needs is missing.
    HRESULT RunCommand(const QString& text, IKpPresentation* presentation);

    DWORD frameCookie() const { return m_frameCookie; }
    IKpApplication* application() const { return m_application.get(); }

private:
    void disconnectFrame();
    void offerFigures(IKpMainFrame* frame, bool enable);

    kp::ComPtr<IKpApplication> m_application;
    kp::ComPtr<CKpMathFrameSink> m_frameSink;
    kp::ComPtr<IConnectionPoint> m_framePoint;
    DWORD m_frameCookie = kNotConnected;
};

// The module's one plug-in object: created by the first GetPlugin, dropped by
// OnDisConnection so the next GetPlugin creates a new one.
kp::ComPtr<IKpPlugin>& pluginInstance();

} // namespace kp::numerion
