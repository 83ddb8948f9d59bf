#include "application/KeystaneModule.h"

#include "application/KpApplication.h"

#include <QLoggingCategory>

#include "platform/win/KpModuleLoader.h"

Q_DECLARE_LOGGING_CATEGORY(keystaneLog)

namespace keystane {

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Keystane", {
        kp::classEntry<CKpApplication>(CLSID_KpApplication, u"Application"),
    });
    return map;
}

namespace {
QString thisModulePath() { return kp::win::modulePathContaining(reinterpret_cast<const void*>(&thisModulePath)); }
} // namespace

kp::win::RegistryScript registryScript(const QString& modulePath) {
    kp::win::RegistryScript script;
    script.hive = kp::win::Hive::ClassesRoot;
    script.keys = {kp::win::appIdKey(QStringLiteral("Keystane"), kAppId)};
    script.keys += kp::win::inprocClassKeys(QStringLiteral("Keystane"), QStringLiteral("Application"), CLSID_KpApplication,
                                            QStringLiteral("KpApplication Class"), modulePath, kTypeLibId, true);
    return script;
}

HRESULT registerServer(bool registering) {
    const HRESULT hr = kp::win::runRegistryScript(registryScript(thisModulePath()), registering);
    if (FAILED(hr)) qCWarning(keystaneLog) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

HRESULT registerServerNow() { return registerServer(true); }
HRESULT unregisterServerNow() { return registerServer(false); }

} // namespace keystane

KP_COM_SERVER_EXPORTS(keystane::objects)

KP_SERVER_REGISTRATION_EXPORTS(keystane::registerServerNow, keystane::unregisterServerNow,
                               kp::win::PerUserCommand::WholeWord)
