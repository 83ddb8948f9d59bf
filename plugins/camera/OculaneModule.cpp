// Server entry points of Oculane, the camera plug-in. The plug-in manager
// reaches it through GetPlugin (KpVisualizerManager.cpp); DllGetClassObject
// and the registration serve its three classes by class id. Its camera items
// are made by the camera module for the lesson, never by name.
#include "interfaces/IKpVisualizerNew.h"
#include "platform/com/KpModule.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpRegistrar.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/camera/KpModuleVisualizer.h"
#include "plugins/camera/KpVisualizerManager.h"
#include "plugins/camera/KpVisualizerNew.h"

namespace oculane {

inline constexpr GUID kAppId = kp::guid("A7310832-08D0-4771-AA26-D82B7FF0CF1A");

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(
        u"Oculane",
        {kp::classEntry<kp::oculane::CKpVisualizerManager>(CLSID_KpVisualizerManager, u"KpVisualizerManager", false),
         kp::classEntry<CKpModuleVisualizer>(CLSID_KpModuleVisualizer, u"KpModuleVisualizer", false),
         kp::classEntry<CKpVisualizerNew>(CLSID_KpVisualizerNew, u"KpVisualizerNew", false)});
    return map;
}

HRESULT registerServer(bool registering) {
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(objects(), true);
    // Registry texts are written under the system's default locale.
    const kp::win::ScopedSystemThreadLocale locale;
    return kp::win::registerInprocServer(QStringLiteral("Oculane"), kAppId, classes, KP_THIS_MODULE_PATH(),
                                         LIBID_OculaneLib, registering);
}

} // namespace oculane

KP_CLASS_OBJECT_EXPORTS(oculane::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(oculane::registerServer, kp::win::PerUserCommand::WholeWord)
