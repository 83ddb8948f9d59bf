// Server entry points of Tiberel. The plug-in manager reaches the module
// through GetPlugin; DllGetClassObject and the registration serve its two
// classes (the plug-in object and the import button's proxy) by class id.
#include "plugins/import/TiberelModule.h"

#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/import/shell/KpIWBRelatedManager.h"

namespace tiberel {

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(
        u"Tiberel",
        {kp::classEntry<kp::tiberel::CIWBRelatedManager>(kp::tiberel::CLSID_IWBRelatedManager, u"IWBRelatedManager", false),
         kp::classEntry<kp::tiberel::CUIBtnSetParam>(kp::tiberel::CLSID_UIBtnSetParam, u"UIBtnSetParam", false)});
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(objects(), true);
    return classes;
}

HRESULT registerServer(bool registering) {
    // Registry texts are written under the system's default locale.
    const kp::win::ScopedSystemThreadLocale locale;
    return kp::win::registerInprocServer(QStringLiteral("Tiberel"), kp::tiberel::kTiberelAppId, inprocClasses(),
                                         KP_THIS_MODULE_PATH(), kp::tiberel::LIBID_TiberelLib, registering);
}

} // namespace tiberel

KP_CLASS_OBJECT_EXPORTS(tiberel::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(tiberel::registerServer, kp::win::PerUserCommand::WholeWord)
