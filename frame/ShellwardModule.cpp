// The Shellward server: the main-frame object, the command-bar and pane
// objects, their creation by name and their registry entries.
#include "frame/KpMainFrame.h"
#include "frame/KpPane.h"

#include "platform/com/KpModule.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistrar.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace shellward {

// {DE460664-E080-4707-9302-A3CE8A481942}
constexpr GUID kAppId = kp::guid("DE460664-E080-4707-9302-A3CE8A481942");
// {1FB00DDE-B3CE-40BF-BE95-B723CC7000A7}
constexpr GUID kTypeLibId = kp::guid("1FB00DDE-B3CE-40BF-BE95-B723CC7000A7");

// Only the main frame is served by name; the command-bar and pane objects
// are reached by class id (FindPane hands out pane objects itself).
const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Shellward", {
        kp::classEntry<CKpMainFrame>(CLSID_KpMainFrame, u"MainFrame"),
        kp::classEntry<CKpCommandBar>(CLSID_KpCommandBar, u"KpCommandBar", false),
        kp::classEntry<CKpPane>(CLSID_KpPane, u"KpPane", false),
    });
    return map;
}

namespace {
QString thisModulePath() { return kp::win::modulePathContaining(reinterpret_cast<const void*>(&thisModulePath)); }
} // namespace

kp::win::RegistryScript registryScript(const QString& modulePath) {
    kp::win::RegistryScript script;
    script.hive = kp::win::Hive::ClassesRoot;
    script.keys = {kp::win::appIdKey(QStringLiteral("Shellward"), kAppId)};
    script.keys += kp::win::inprocClassKeys(QStringLiteral("Shellward"), QStringLiteral("MainFrame"), CLSID_KpMainFrame,
                                            QStringLiteral("KpMainFrame Class"), modulePath, kTypeLibId, false);
    script.keys += kp::win::inprocClassKeys(QStringLiteral("Shellward"), QStringLiteral("KpCommandBar"), CLSID_KpCommandBar,
                                            QStringLiteral("KpCommandBar Class"), modulePath, kTypeLibId, false);
    script.keys += kp::win::inprocClassKeys(QStringLiteral("Shellward"), QStringLiteral("KpPane"), CLSID_KpPane,
                                            QStringLiteral("KpPane Class"), modulePath, kTypeLibId, false);
    return script;
}

HRESULT registerServer(bool registering) {
    const HRESULT hr = kp::win::runRegistryScript(registryScript(thisModulePath()), registering);
    if (FAILED(hr)) qCWarning(frameLog) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}
HRESULT registerServerNow() { return registerServer(true); }
HRESULT unregisterServerNow() { return registerServer(false); }

} // namespace shellward

KP_COM_SERVER_EXPORTS(shellward::objects)

KP_SERVER_REGISTRATION_EXPORTS(shellward::registerServerNow, shellward::unregisterServerNow,
                               kp::win::PerUserCommand::WholeWord)
