// Server entry points of Vectrel. The value objects are made by their class
// factories or directly by the code that carries them: Vectrel has no
// creation by name, only the standard server exports.
#include "art/KpValueObjects.h"
#include "platform/com/KpModule.h"
#include "platform/win/KpRegistrar.h"
#include "platform/win/KpThreadLocale.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVectrel, "kp.vectrel")

namespace {

constexpr GUID kAppId = kp::guid("86A2C31C-039C-4952-BA5A-0E3845CFF05F");

kp::win::RegistryKeyScript key(const QString& name, QList<QPair<QString, kp::win::RegistryValue>> values = {},
                               QList<kp::win::RegistryKeyScript> keys = {},
                               kp::win::RegistryKeyScript::Removal removal =
                                   kp::win::RegistryKeyScript::Removal::Normal) {
    kp::win::RegistryKeyScript k;
    k.name = name;
    k.values = std::move(values);
    k.keys = std::move(keys);
    k.removal = removal;
    return k;
}

// The application id with the name "Vectrel" and "Vectrel.DLL" pointing at it;
// the classes register nothing.
kp::win::RegistryScript registryScript() {
    const QString appId = kp::formatGuid(kAppId);
    kp::win::RegistryScript script;
    script.hive = kp::win::Hive::ClassesRoot;
    script.keys = {
        key(QStringLiteral("AppID"), {},
            {key(appId, {{QString(), kp::win::RegistryValue::string(QStringLiteral("Vectrel"))}}),
             key(QStringLiteral("Vectrel.DLL"), {{QStringLiteral("AppID"), kp::win::RegistryValue::string(appId)}})},
            kp::win::RegistryKeyScript::Removal::NoRemove),
    };
    return script;
}

HRESULT registerServer(bool registering) {
    kp::win::ScopedSystemThreadLocale locale;
    const HRESULT hr = kp::win::runRegistryScript(registryScript(), registering);
    if (FAILED(hr)) qCWarning(lcVectrel) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

} // namespace

KP_CLASS_OBJECT_EXPORTS(vectrel::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(registerServer, kp::win::PerUserCommand::Prefix)
