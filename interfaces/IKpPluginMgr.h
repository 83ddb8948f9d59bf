// The plug-in manager, the plug-in list, the plug-in object every plug-in
// library hands out, and the message exchange between plug-ins.
#pragma once

#include "platform/com/KpDispatch.h"
#include "platform/com/KpGuid.h"
#include "platform/com/KpVariant.h"
#include "interfaces/IKpPresentation.h"

#include <QString>

struct IKpApplication;
struct IKpPlugins;

enum PluginLoadStrategy : int32_t {
    pluginMsgRegisterAll = 1,
    pluginMsgRegisterIfNot = 2,
    pluginMsgLoadList = 4,
};

// IKpMessageMgr, the receiver of routed messages (the manager itself, the
// main frame, the presentations, plug-ins), is declared with the presentation.

// The object a plug-in library answers from its GetPlugin export.
struct IKpPlugin : IDispatch {
    // S_FALSE refuses the connection; any other answer counts as accepted.
    virtual HRESULT OnConnection(IKpApplication* application) = 0;
    virtual HRESULT OnDisConnection() = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    // The plug-in's class identifier in registry form ("{...}").
    virtual HRESULT get_GUID(QString* guid) = 0;
    virtual HRESULT get_Description(QString* description) = 0;
};
KP_DECLARE_IID(IKpPlugin, "F0912549-B1AA-44FB-87B2-E645E4A46044")

struct IKpPluginMgr : IDispatch {
    virtual HRESULT Init(LONG supportPlugType, IKpApplication* application, PluginLoadStrategy strategy,
                         const QString& info) = 0;
    virtual HRESULT Uninit(const KpVariant& parameter) = 0;
    virtual HRESULT get_Plugins(IKpPlugins** plugins) = 0;
    virtual HRESULT put_Plugins(IKpPlugins* plugins) = 0;
    virtual HRESULT RegisterMessage(ULONG message, IKpMessageMgr* receiver, ULONG priority, LONG* cookie) = 0;
    virtual HRESULT UnRegisterMessage(LONG cookie) = 0;
};
KP_DECLARE_IID(IKpPluginMgr, "7E35283F-7066-4155-B3E5-A156A3C370F2")

struct IKpPlugins : IDispatch {
    virtual HRESULT Add(IKpPlugin* plugin, GUID clsid, VARIANT_BOOL needUI, const QString& fileName) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_pLugin(LONG index, IKpPlugin** plugin) = 0;
    virtual HRESULT get_PluginMgr(IKpPluginMgr** manager) = 0;
    virtual HRESULT put_PluginMgr(IKpPluginMgr* manager) = 0;
    virtual HRESULT Clear() = 0;
};
KP_DECLARE_IID(IKpPlugins, "6AF9FF5F-D80E-4C27-A767-D7527BBE62E8")

// The export every plug-in library carries: answers its single plug-in
// object with a new reference and 0, or 1 (out untouched) when it has none.
using GetPluginFunction = int (*)(IKpPlugin** plugin);

namespace kp {
// The body of a plug-in library's GetPlugin over the module's one plug-in
// object of class T: made on the first call and kept in `instance`; every
// call hands out a new reference and answers 0, or 1 (out untouched) when
// there is no out pointer or no object could be made.
template <class T>
int handOutPlugin(kp::ComPtr<IKpPlugin>& instance, IKpPlugin** out) {
    if (!out) return 1;
    if (!instance) {
        IKpPlugin* created = nullptr;
        if (FAILED(T::CreateInstance(nullptr, kp::iidOf<IKpPlugin>(), reinterpret_cast<void**>(&created))) || !created)
            return 1;
        instance = kp::ComPtr<IKpPlugin>::adopt(created);
    }
    instance->AddRef();
    *out = instance.get();
    return 0;
}
} // namespace kp
