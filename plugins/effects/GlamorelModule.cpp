// Server entry points of Glamorel. The plug-in manager reaches the module
// through GetPlugin; DllGetClassObject and the registration serve the
// re-creation of the plug-in object by its class id. The module carries no
// type library, so its registration is the application id and the classes.
#include "plugins/effects/GlamorelModule.h"

#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/effects/education/KpPageEffect.h"
#include "plugins/effects/shell/KpEffectManager.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(glamorelLog)

namespace glamorel {

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(
        u"Glamorel", {kp::classEntry<CKpPageEffectObject>(kPageEffectClsid, u"KpPageEffect", false),
                      kp::classEntry<kp::glamorel::CKpEffectManager>(kp::glamorel::kEffectManagerClsid,
                                                                      u"KpEffectManager", false)});
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(objects(), false);
    return classes;
}

namespace {
QString thisModulePath() { return kp::win::modulePathContaining(reinterpret_cast<const void*>(&thisModulePath)); }
HRESULT registerServerNow() { return registerServer(true); }
HRESULT unregisterServerNow() { return registerServer(false); }
} // namespace

kp::win::RegistryScript registryScript(const QString& modulePath) {
    return kp::win::inprocServerScript(QStringLiteral("Glamorel"), kAppId, inprocClasses(), modulePath, kTypeLibId);
}

HRESULT registerServer(bool registering) {
    // Registry texts are written under the system's default locale.
    const kp::win::ScopedSystemThreadLocale locale;
    const HRESULT hr = kp::win::runRegistryScript(registryScript(thisModulePath()), registering);
    if (FAILED(hr)) qCWarning(glamorelLog) << "Glamorel" << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

} // namespace glamorel

extern "C" KP_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    return kp::exportGetClassObject(&glamorel::objects, clsid, iid, out);
}

// S_OK only while no object, class factory or server lock of the module lives.
extern "C" KP_EXPORT HRESULT DllCanUnloadNow() { return kp::exportCanUnloadNow(); }

KP_SERVER_REGISTRATION_EXPORTS(glamorel::registerServerNow, glamorel::unregisterServerNow,
                               kp::win::PerUserCommand::WholeWord)
