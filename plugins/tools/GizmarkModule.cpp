// Server entry points of Gizmark. The plug-in manager reaches the module
// through GetPlugin; DllGetClassObject and the registration serve its classes
// by class id. The tools are made inside the module, never by name, so the
// module has no creation by name.
#include "plugins/tools/GizmarkModule.h"

#include "interfaces/IKpTools.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "plugins/tools/capture/KpToolsCaptureImg.h"
#include "plugins/tools/instruments/KpToolsMathInstruments.h"
#include "plugins/tools/shell/KpGizmarkManager.h"

namespace gizmark {

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(
        u"Gizmark",
        {kp::classEntry<kp::gizmark::CKpToolsMathRuler>(CLSID_KpToolsMathRuler, u"KpToolsMathRuler", false),
         kp::classEntry<kp::gizmark::CKpToolsMath3060Triangle>(CLSID_KpToolsMath3060Triangle, u"KpToolsMath3060Triangle", false),
         kp::classEntry<kp::gizmark::CKpToolsMath4545Triangle>(CLSID_KpToolsMath4545Triangle, u"KpToolsMath4545Triangle", false),
         kp::classEntry<kp::gizmark::CKpToolsMathCompasses>(CLSID_KpToolsMathCompasses, u"KpToolsMathCompasses", false),
         kp::classEntry<kp::gizmark::CKpToolsMathProtractor>(CLSID_KpToolsMathProtractor, u"KpToolsMathProtractor", false),
         kp::classEntry<kp::gizmark::CKpToolsCaptureImg>(CLSID_KpToolsCaptureImg, u"KpToolsCaptureImg", false),
         kp::classEntry<kp::gizmark::CKpGizmarkManager>(CLSID_GizmarkManager, u"GizmarkManager", false)});
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(objects(), true);
    return classes;
}

HRESULT registerServer(bool registering) {
    // Registry texts are written under the system's default locale.
    const kp::win::ScopedSystemThreadLocale locale;
    return kp::win::registerInprocServer(QStringLiteral("Gizmark"), kAppId, inprocClasses(), KP_THIS_MODULE_PATH(),
                                         LIBID_GizmarkLib, registering);
}

} // namespace gizmark

KP_CLASS_OBJECT_EXPORTS(gizmark::objects)

KP_SERVER_REGISTRATION_EXPORTS_OF(gizmark::registerServer, kp::win::PerUserCommand::WholeWord)

// The plug-in manager's entry: here with the module's other entry points, so
// that a module linking the tools' code for a part of it exports none of them.
extern "C" KP_EXPORT int GetPlugin(IKpPlugin** out) {
    try {
        return kp::handOutPlugin<kp::gizmark::CKpGizmarkManager>(kp::gizmark::pluginInstance(), out);
    } catch (...) {
        return 1;
    }
}
