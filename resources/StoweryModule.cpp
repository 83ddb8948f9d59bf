#include "resources/StoweryModule.h"

#include "resources/KpStoweryHelpers.h"
#include "resources/media/KpItemFlash.h"
#include "resources/media/KpItemPic.h"
#include "resources/media/KpItemVideo.h"
#include "resources/media/KpModuleImage.h"
#include "resources/media/KpModuleMedia.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpHWRecogModule.h"
#include "resources/text/KpTInputHWStroke.h"
#include "resources/text/KpModuleText.h"
#include "platform/win/KpModuleLoader.h"

namespace kp::stowery {

// The modules the server makes: the picture, text and media tools and the
// handwriting recognition module (which the server asks itself for).
const kp::ObjectMap& stoweryObjects() {
    static const kp::ObjectMap map(u"Stowery", {
        kp::classEntry<CKpModuleImage>(CLSID_KpModuleImage, u"KpModuleImage"),
        kp::classEntry<CKpModuleText>(CLSID_KpModuleText, u"KpModuleText"),
        kp::classEntry<CKpModuleMedia>(CLSID_KpModuleMedia, u"KpModuleMedia"),
        kp::classEntry<CHWRecogModueAtl>(CLSID_HWRecogModueAtl, u"HWRecogModueAtl"),
        // Items: made by their modules and by type name, never by the
        // creation name; by class id they are.
        kp::classEntry<CKpItemPic>(CLSID_KpItemPic, u"KpItemPic", false),
        kp::classEntry<CKpItemVideo>(CLSID_KpItemVideo, u"KpItemVideo", false),
        kp::ClassEntry{CLSID_KpItemVideoNew, u"KpItemVideoNew", &CKpItemVideoNew::CreateInstance,
                       &kp::iidOf<IKpItemVideo>(), false},
        kp::classEntry<CKpItemFlash>(CLSID_KpItemFlash, u"KpItemFlash", false),
        kp::classEntry<CKpItemText>(CLSID_KpItemText, u"KpItemTextBox", false),
        kp::classEntry<CKpTInputHWStroke>(CLSID_KpTInputHWStroke, u"KpTInputHWStroke", false),
    });
    return map;
}

HRESULT createByName(const char16_t* name, void** out) {
    // Only the tool modules are served by name; every refusal is E_FAIL.
    return stoweryObjects().createByName(name, out);
}

kp::win::RegistryScript registryScript(const QString& modulePath) {
    return kp::win::inprocServerScript(QStringLiteral("Stowery"), kAppId, kp::win::inprocClassesOf(stoweryObjects(), false),
                                       modulePath, kTypeLibId);
}

HRESULT registerServer(bool registering) {
    const HRESULT hr = kp::win::runRegistryScript(registryScript(KP_THIS_MODULE_PATH()), registering);
    if (FAILED(hr)) qCWarning(lcStowery) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

} // namespace kp::stowery

KP_COM_SERVER_EXPORTS(kp::stowery::stoweryObjects)

KP_SERVER_REGISTRATION_EXPORTS_OF(kp::stowery::registerServer, kp::win::PerUserCommand::Prefix)
