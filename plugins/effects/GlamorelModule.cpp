// Server entry points of Glamorel. The plug-in manager reaches the module
// through GetPlugin; DllGetClassObject and the registration serve the
// re-creation of the plug-in object by its class id. The module carries no
// type library, so its registration is the application id and the classes.
#include "plugins/effects/GlamorelModule.h"

#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/effects/education/KpPageEffect.h"
#include "plugins/effects/shell/KpEffectManager.h"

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

HRESULT registerServer(bool registering) {
    // Registry texts are written under the system's default locale.
    const kp::win::ScopedSystemThreadLocale locale;
    return kp::win::registerInprocServer(QStringLiteral("Glamorel"), kAppId, inprocClasses(), KP_THIS_MODULE_PATH(),
                                         kTypeLibId, registering);
}

} // namespace glamorel

KP_CLASS_OBJECT_EXPORTS(glamorel::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(glamorel::registerServer, kp::win::PerUserCommand::WholeWord)
