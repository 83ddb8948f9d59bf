// Server entry points of Numerion. The plug-in manager reaches the module
// through its plug-in entry; the manager's later re-creation of the plug-in
// by its class id goes through DllGetClassObject and the registration. The
// module has no creation by name of its own.
#include "plugins/mathematics/NumerionModule.h"

#include "platform/win/KpModuleLoader.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"
#include "plugins/mathematics/shell/KpMathPropertyPages.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"

namespace numerion {

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(
        u"Numerion",
        {kp::classEntry<kp::numerion::CKpMathematicsManager>(kp::numerion::kMathematicsManagerClsid,
                                                             u"KpMathematicsManager", false),
         kp::classEntry<kp::numerion::CKpMathematicsElementProxy>(kp::numerion::kMathematicsElementProxyClsid,
                                                                  u"KpMathematicsElementProxy", false),
         kp::classEntry<kp::numerion::CKpModuleMathematics>(kp::numerion::kModuleMathematicsClsid,
                                                            u"KpModuleMathematics", false),
         kp::classEntry<kp::numerion::CKpMath2DGeoSegPropPage>(kp::numerion::kGeoSegPropPageClsid,
                                                               u"KpMath2DGeoSegPropPage", false),
         kp::classEntry<kp::numerion::CKpMathToolExpressionsPropPage>(kp::numerion::kExpressionsPropPageClsid,
                                                                      u"KpMathToolExpressionsPropPage", false)});
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(objects(), false);
    return classes;
}

// The application id, the classes of the object map and every maths coclass
// in its form (control or plain).
kp::win::RegistryScript registryScript(const QString& modulePath) {
    const QString server = QStringLiteral("Numerion");
    kp::win::RegistryScript script = kp::win::inprocServerScript(server, kAppId, inprocClasses(), modulePath, kTypeLibId);
    script.keys += kp::numerion::MathClassKeys(server, kAppId, modulePath, kTypeLibId);
    return script;
}

HRESULT registerServer(bool registering) {
    return kp::win::registerServerScript(QStringLiteral("Numerion"), registryScript(KP_THIS_MODULE_PATH()), registering);
}

} // namespace numerion

KP_CLASS_OBJECT_EXPORTS(numerion::objects)

// "user" in any letter case registers for the current user; any other text
// (also "users") for the machine.
KP_SERVER_REGISTRATION_EXPORTS_OF(numerion::registerServer, kp::win::PerUserCommand::WholeWord)
