// The Dockrel server: the plug-in manager and the plug-in list, their
// creation by name and their registry entries.
#include "pluginmanager/KpPluginMgr.h"
#include "pluginmanager/KpPlugins.h"

#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"


#include "platform/win/KpModuleLoader.h"


namespace dockrel {

// {3221B662-D9A0-4A74-AD7B-8D7A02A64844}
constexpr GUID kAppId = kp::guid("3221B662-D9A0-4A74-AD7B-8D7A02A64844");
// {09C2989D-25E1-4A3C-9975-CA3BD2F67343}
constexpr GUID kTypeLibId = kp::guid("09C2989D-25E1-4A3C-9975-CA3BD2F67343");

// The map is built on the first call and then shared. It covers creation only; a class added here
// also needs its row in inprocClasses(), or it can be created through this map but gets no
// registry entry.
const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Dockrel", {
        kp::classEntry<CKpPluginMgr>(CLSID_KpPluginMgr, u"KpPluginMgr"),
        kp::classEntry<CKpPlugins>(CLSID_KpPlugins, u"KpPlugins"),
    });
    return map;
}

// One list feeds both registryScript() and registerServer(), so the two describe the same classes.
// The CLSIDs must match those in objects().
const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = {
        {QStringLiteral("KpPluginMgr"), CLSID_KpPluginMgr, QStringLiteral("KpPluginMgr Class"), false},
        {QStringLiteral("KpPlugins"), CLSID_KpPlugins, QStringLiteral("KpPlugins Class"), false},
    };
    return classes;
}

// Takes the module path as a parameter, so the entries can be produced for a path other than this
// module's own.
kp::win::RegistryScript registryScript(const QString& modulePath) {
    return kp::win::inprocServerScript(QStringLiteral("Dockrel"), kAppId, inprocClasses(), modulePath, kTypeLibId);
}

// Uses the path of the running module; `registering` is passed through to choose the direction.
HRESULT registerServer(bool registering) {
    return kp::win::registerInprocServer(QStringLiteral("Dockrel"), kAppId, inprocClasses(), KP_THIS_MODULE_PATH(), kTypeLibId,
                                         registering);
}

} // namespace dockrel

KP_COM_SERVER_EXPORTS(dockrel::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(dockrel::registerServer, kp::win::PerUserCommand::WholeWord)
