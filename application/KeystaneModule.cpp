/*
 * Supplies the class table and registration data that the two export macros at the end hand to
 * COM, with the Application class as its one entry.
 */
#include "application/KeystaneModule.h"

#include "application/KpApplication.h"


#include "platform/win/KpModuleLoader.h"


namespace keystane {

// Built on the first call and shared from then on, so the returned reference stays valid between
// calls.
const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Keystane", {
        kp::classEntry<CKpApplication>(CLSID_KpApplication, u"Application"),
    });
    return map;
}

// Its CLSID must match the one in objects(), or the registry names a class that the map does not
// hold.
const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = {
        {QStringLiteral("Application"), CLSID_KpApplication, QStringLiteral("KpApplication Class"), true},
    };
    return classes;
}

kp::win::RegistryScript registryScript(const QString& modulePath) {
    return kp::win::inprocServerScript(QStringLiteral("Keystane"), kAppId, inprocClasses(), modulePath, kTypeLibId);
}

HRESULT registerServer(bool registering) {
    return kp::win::registerInprocServer(QStringLiteral("Keystane"), kAppId, inprocClasses(), KP_THIS_MODULE_PATH(), kTypeLibId,
                                         registering);
}

} // namespace keystane

KP_COM_SERVER_EXPORTS(keystane::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(keystane::registerServer, kp::win::PerUserCommand::WholeWord)
