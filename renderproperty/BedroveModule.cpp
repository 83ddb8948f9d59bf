/*
 * Describes the server to COM: which class it can make and which registry keys lead to it. The
 * object map feeds the exported entry points, while the key tree is built anew from the module's
 * path for each registration or removal. Both take the class id from the same constant, so the
 * registry and the class list agree.
 */
#include "renderproperty/BedroveModule.h"

#include "renderproperty/KpRenderProperty.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistrar.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(bedroveLog, "kp.bedrove")

namespace bedrove {

using kp::win::RegistryKeyScript;
using kp::win::RegistryValue;

// Built on the first call and kept, so the reference stays good for later callers.
const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(kProjectName, {
        kp::classEntry<CKpRenderProperty>(CLSID_KpRenderProperty, u"KpRenderProperty"),
    });
    return map;
}

namespace {

RegistryKeyScript key(const QString& name, QList<QPair<QString, RegistryValue>> values = {},
                      QList<RegistryKeyScript> keys = {},
                      RegistryKeyScript::Removal removal = RegistryKeyScript::Removal::Normal) {
    RegistryKeyScript k;
    k.name = name;
    k.values = std::move(values);
    k.keys = std::move(keys);
    k.removal = removal;
    return k;
}
QPair<QString, RegistryValue> text(const QString& name, const QString& value) {
    return {name, RegistryValue::string(value)};
}

} // namespace

kp::win::RegistryScript registryScript(const QString& modulePath) {
    const QString appId = kp::formatGuid(kAppId);
    const QString clsid = kp::formatGuid(CLSID_KpRenderProperty);
    // The ProgIDs are spelled out and do not follow kProjectName; a new project name must be
    // carried over here by hand.
    const QString className = QStringLiteral("KpRenderProperty Class");
    const QString progId = QStringLiteral("Bedrove.KpRenderProperty.1");
    const QString versionIndependent = QStringLiteral("Bedrove.KpRenderProperty");
    using R = RegistryKeyScript::Removal;

    kp::win::RegistryScript script;
    script.hive = kp::win::Hive::ClassesRoot;
    // A program that knows the name without a version finds the CLSID under it directly, or goes
    // through CurVer to "Bedrove.KpRenderProperty.1". The AppID and CLSID keys also hold the
    // entries of other servers, hence NoRemove on these two, while the class's own key carries
    // ForceRemove. "Apartment" tells COM to run the object in a single-threaded apartment.
    script.keys = {
        key(QStringLiteral("AppID"), {},
            {key(appId, {text({}, QString::fromUtf16(kProjectName))}),
             key(QStringLiteral("Bedrove.DLL"), {text(QStringLiteral("AppID"), appId)})},
            R::NoRemove),
        key(progId, {text({}, className)}, {key(QStringLiteral("CLSID"), {text({}, clsid)})}),
        key(versionIndependent, {text({}, className)},
            {key(QStringLiteral("CLSID"), {text({}, clsid)}), key(QStringLiteral("CurVer"), {text({}, progId)})}),
        key(QStringLiteral("CLSID"), {},
            {key(clsid, {text({}, className)},
                 {key(QStringLiteral("ProgID"), {text({}, progId)}),
                  key(QStringLiteral("VersionIndependentProgID"), {text({}, versionIndependent)}),
                  key(QStringLiteral("Programmable")),
                  key(QStringLiteral("InprocServer32"),
                      {text({}, modulePath), text(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"))}),
                  key(QStringLiteral("TypeLib"), {text({}, kp::formatGuid(kTypeLibId))})},
                 R::ForceRemove)},
            R::NoRemove),
    };
    return script;
}

HRESULT registerServer(bool registering) {
    // One script serves both directions, so a key added to it is covered by registering and
    // unregistering alike. A failure is logged and its code handed back unchanged.
    const HRESULT hr = kp::win::runRegistryScript(registryScript(KP_THIS_MODULE_PATH()), registering);
    if (FAILED(hr)) qCWarning(bedroveLog) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

} // namespace bedrove

// Hands over the function, not a finished map.
KP_COM_SERVER_EXPORTS(bedrove::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(bedrove::registerServer, kp::win::PerUserCommand::Prefix)
