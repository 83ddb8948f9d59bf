// An application for tests of the document model: only its configuration
// switches answer (QueryFunFromConf); a test fills `switches`.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "platform/com/KpObject.h"

#include <QMap>

namespace kptest {

// Stands in for the application with state the test sets directly: the public fields feed the
// getters, while the other calls give fixed answers. Only put_Presentation changes that state from
// the interface side, and only when keepsPresentation is set; get_Presentation then hands the same
// object back. Objects given out carry an extra reference that the caller must release.
class FakeApplication : public kp::ComObject<FakeApplication, IKpApplication, kp::Via<IDispatch, IKpApplication>> {
public:
    QMap<QString, QString> switches;
    // The main frame it answers (none unless a test sets one).
    kp::ComPtr<IKpMainFrame> mainFrame;

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT get_MainFrame(IKpMainFrame** frame) override {
        if (!frame) return E_POINTER;
        *frame = mainFrame.get();
        // The raw pointer is stored before this test, so with no frame set the caller's pointer is
        // null as well as the result being E_FAIL.
        if (!*frame) return E_FAIL;
        (*frame)->AddRef();
        return S_OK;
    }
    HRESULT get_CommandBars(IKpCommandBars**) override { return E_FAIL; }
    // With keepsPresentation the presentation put is the one answered.
    bool keepsPresentation = false;
    kp::ComPtr<IKpPresentation> current;
    HRESULT get_Presentation(IKpPresentation** out) override {
        // On failure the caller's pointer is left untouched, unlike in get_MainFrame.
        if (!keepsPresentation || !out || !current) return E_FAIL;
        *out = current.get();
        current->AddRef();
        return S_OK;
    }
    HRESULT put_Presentation(IKpPresentation* p) override {
        // Putting null while keeping empties the field, so the next get_Presentation fails again.
        if (keepsPresentation) current = kp::ComPtr<IKpPresentation>(p);
        return S_OK;
    }
    HRESULT get_PluginMgr(IKpPluginMgr**) override { return S_FALSE; }
    HRESULT get_Name(QString*) override { return S_OK; }
    HRESULT get_Path(QString*) override { return S_OK; }
    HRESULT get_PathName(QString*) override { return S_OK; }
    HRESULT get_PrimitiveItems(IKpPrimitiveItems**) override { return E_FAIL; }
    HRESULT InitApplication(LONG) override { return S_OK; }
    HRESULT AppRun() override { return S_OK; }
    HRESULT QueryFunFromConf(const QString& key, QString* value) override {
        // S_FALSE still passes SUCCEEDED, so a caller must compare with S_OK to tell a missing key
        // from a set one.
        if (!switches.contains(key)) return S_FALSE;
        if (value) *value = switches.value(key);
        return S_OK;
    }
};

} // namespace kptest
