/*
 * Publishes the ink classes of this COM server from a single table. inkrillObjects ties each class
 * identifier and name to its class; createByName looks a class up there and makes an object
 * through its factory, and registryScript walks the same table to describe the registry keys by
 * which COM finds the classes. The exports at the end open these routes to the outside, so a class
 * without an entry in the table can be neither created nor registered here.
 */
#include "ink/strokes/InkrillModule.h"

#include "ink/formula/KpFormulaItems.h"
#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpBrushStroke.h"
#include "ink/strokes/KpBrushStrokeVelocity.h"
#include "ink/strokes/KpCombineStroke.h"
#include "ink/strokes/KpLaserStroke.h"
#include "ink/strokes/KpStrokeTexture.h"
#include "ink/strokes/KpFluorescentStroke.h"
#include "ink/strokes/KpInkModules.h"
#include "ink/strokes/KpSelectStroke.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "platform/win/KpModuleLoader.h"

namespace kp::ink {

// Identities of the modules; those of the stroke and formula items come from the included headers.
// They end up in the registry and are what COM clients ask for, so a changed value breaks existing
// registrations.
constexpr CLSID CLSID_KpModuleSmooth = kp::guid("D268FCD4-5CBA-4980-9452-4F2CEF94AD58");
constexpr CLSID CLSID_KpModuleFluorescent = kp::guid("4365F483-185D-4AEA-8487-5D87A8015859");
constexpr CLSID CLSID_KpModuleLaser = kp::guid("9968FCE1-D47F-43DF-9D66-5D7B3987FB1D");
constexpr CLSID CLSID_KpModuleCombine = kp::guid("CB7CB3C6-BBAE-4AF2-87EF-4BB6A3674715");
constexpr CLSID CLSID_KpModuleBrush = kp::guid("8860952D-B73B-443C-9BB7-1FF65D34F473");
constexpr CLSID CLSID_KpModuleSketchRecognition = kp::guid("E5D3B1CD-09BB-4FD8-8675-7B5C26BD109E");
constexpr CLSID CLSID_KpModuleSelect = kp::guid("CB8FC0D4-063D-4A77-A16B-7F087A3D58FB");
constexpr CLSID CLSID_KpModuleDelete = kp::guid("BFD16905-0FA7-4DE9-AF45-7B7107AA4F74");
constexpr CLSID CLSID_KpModuleGesture = kp::guid("54125113-ACAE-4706-BEF0-9CC836AE8C3D");
constexpr CLSID CLSID_KpModuleTexture = kp::guid("2AA7823B-229C-48A8-8FFA-4A558A622514");
constexpr CLSID CLSID_KpModuleChemistryReco = kp::guid("B72302B4-F34B-41CE-8637-2E84B7A0207E");
constexpr CLSID CLSID_KpModuleMathReco = kp::guid("9572FF66-D7D3-45C3-B187-8458291DD789");

// Built on the first call and kept until the process ends, so the reference and the entries found
// through it can be held. C++ lets other threads wait while a local static is being initialised.
const kp::ObjectMap& inkrillObjects() {
    static const kp::ObjectMap map(u"Inkrill", {
        kp::classEntry<CKpModuleSmooth>(CLSID_KpModuleSmooth, u"KpModuleSmooth"),
        kp::classEntry<CKpModuleFluorescent>(CLSID_KpModuleFluorescent, u"KpModuleFluorescent"),
        kp::classEntry<CKpModuleLaser>(CLSID_KpModuleLaser, u"KpModuleLaser"),
        kp::classEntry<CKpModuleCombine>(CLSID_KpModuleCombine, u"KpModuleCombine"),
        kp::classEntry<CKpModuleBrush>(CLSID_KpModuleBrush, u"KpModuleBrush"),
        kp::classEntry<CKpModuleSketchRecognition>(CLSID_KpModuleSketchRecognition, u"KpModuleSketchRecognition"),
        kp::classEntry<CKpModuleSelect>(CLSID_KpModuleSelect, u"KpModuleSelect"),
        kp::classEntry<CKpModuleDelete>(CLSID_KpModuleDelete, u"KpModuleDelete"),
        kp::classEntry<CKpModuleGesture>(CLSID_KpModuleGesture, u"KpModuleGesture"),
        kp::classEntry<CKpModuleTexture>(CLSID_KpModuleTexture, u"KpModuleTexture"),
        kp::classEntry<CKpModuleChemistryReco>(CLSID_KpModuleChemistryReco, u"KpModuleChemistryReco"),
        kp::classEntry<CKpModuleMathReco>(CLSID_KpModuleMathReco, u"KpModuleMathReco"),
        // Stroke items: made by their modules and by type name, never by
        // the creation name.
        kp::classEntry<CKpSmoothStroke>(CLSID_KpSmoothStroke, u"KpSmoothStroke", false),
        kp::classEntry<CKpSelectStroke>(CLSID_KpSelectStroke, u"KpSelectStroke", false),
        kp::classEntry<CKpBrushStroke>(CLSID_KpBrushStroke, u"KpBrushStroke", false),
        kp::classEntry<CKpBrushStrokeVelocity>(CLSID_KpBrushStrokeVelocity, u"KpBrushStrokeVelocity", false),
        kp::classEntry<CKpCombineStroke>(CLSID_KpCombineStroke, u"KpCombineStroke", false),
        kp::classEntry<CKpLaserStroke>(CLSID_KpLaserStroke, u"KpLaserStroke", false),
        kp::classEntry<CKpStrokeTexture>(CLSID_KpStrokeTexture, u"KpStrokeTexture", false),
        kp::classEntry<CKpFluorescentStroke>(CLSID_KpFluorescentStroke, u"KpFluorescentStroke", false),
        // The formula items: made by their type names too.
        kp::classEntry<CKpFormulaMath>(CLSID_KpFormulaMath, u"KpFormulaMath"),
        kp::classEntry<CKpFormulaChem>(CLSID_KpFormulaChem, u"KpFormulaChem"),
    });
    return map;
}

// Makes an object from a name of two parts, Inkrill and a class name such as KpModuleLaser. A null
// or badly formed name gives E_FAIL, an unknown class CLASS_E_CLASSNOTAVAILABLE, and only after
// that does a null out give E_POINTER. out is written on success alone, and the caller then owns
// the reference.
HRESULT createByName(const char16_t* name, void** out) {
    if (!name) return E_FAIL;
    const QStringList parts = kp::splitCreationName(QString::fromUtf16(name));
    if (parts.size() != 2 || parts[0] != QLatin1String("Inkrill")) return E_FAIL;
    const kp::ClassEntry* entry = inkrillObjects().findByName(parts[1]);
    if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
    if (!out) return E_POINTER;
    IClassFactory* factory = nullptr;
    HRESULT hr = inkrillObjects().getClassObject(entry->clsid, kp::iidOf<IClassFactory>(),
                                                 reinterpret_cast<void**>(&factory));
    // A success code without a factory becomes E_FAIL, so the call below does not go through a
    // null pointer.
    if (FAILED(hr) || !factory) return FAILED(hr) ? hr : E_FAIL;
    // A module answers its IKpModule, a formula item its main interface.
    const bool item = entry->clsid == CLSID_KpFormulaMath || entry->clsid == CLSID_KpFormulaChem;
    void* made = nullptr;
    // The null outer object means no aggregation. mainIid is dereferenced only for the two formula
    // classes.
    hr = factory->CreateInstance(nullptr, item ? *entry->mainIid : kp::iidOf<IKpModule>(), &made);
    // Released whether or not creation worked; by COM's rules the object made holds a reference of
    // its own.
    factory->Release();
    if (SUCCEEDED(hr)) *out = made;
    return hr;
}

namespace {

using kp::win::RegistryKeyScript;
using kp::win::RegistryValue;
using Removal = RegistryKeyScript::Removal;

RegistryKeyScript key(const QString& name, Removal removal, QList<QPair<QString, RegistryValue>> values = {},
                      QList<RegistryKeyScript> keys = {}) {
    return RegistryKeyScript{name, removal, std::move(values), std::move(keys)};
}
QPair<QString, RegistryValue> text(const QString& name, const QString& value) {
    return {name, RegistryValue::string(value)};
}

} // namespace

// Only describes the keys; registerServer applies them. KpModuleLaser, for example, yields
// Inkrill.KpModuleLaser.1, Inkrill.KpModuleLaser and an entry under CLSID.
kp::win::RegistryScript registryScript(const QString& modulePath) {
    const QString appId = kp::formatGuid(kAppId);
    kp::win::RegistryScript script;
    script.hive = kp::win::Hive::ClassesRoot;
    // AppID, like CLSID below, is a parent that other software keeps entries under, hence
    // NoRemove; the keys beneath are this server's own.
    script.keys.append(key(QStringLiteral("AppID"), Removal::NoRemove, {},
                           {key(appId, Removal::Normal, {text({}, QStringLiteral("Inkrill"))}),
                            key(QStringLiteral("Inkrill.DLL"), Removal::Normal, {text(QStringLiteral("AppID"), appId)})}));
    QList<RegistryKeyScript> classes;
    for (const kp::ClassEntry& c : inkrillObjects().classes()) {
        const QString name = QString::fromUtf16(c.className);
        const QString clsid = kp::formatGuid(c.clsid);
        const QString className = name + QStringLiteral(" Class");
        const QString progId = QStringLiteral("Inkrill.") + name + QStringLiteral(".1");
        const QString independent = QStringLiteral("Inkrill.") + name;
        script.keys.append(key(progId, Removal::Normal, {text({}, className)},
                               {key(QStringLiteral("CLSID"), Removal::Normal, {text({}, clsid)})}));
        // The name without a number stays the same across versions, and its CurVer leads to the
        // numbered one.
        script.keys.append(key(independent, Removal::Normal, {text({}, className)},
                               {key(QStringLiteral("CLSID"), Removal::Normal, {text({}, clsid)}),
                                key(QStringLiteral("CurVer"), Removal::Normal, {text({}, progId)})}));
        // Gathered in a list so that the shared CLSID parent is added once, after the loop. With
        // the Apartment model COM creates these objects in a single-threaded apartment and
        // marshals calls from other apartments.
        classes.append(key(clsid, Removal::ForceRemove, {text({}, className)},
                           {key(QStringLiteral("ProgID"), Removal::Normal, {text({}, progId)}),
                            key(QStringLiteral("VersionIndependentProgID"), Removal::Normal, {text({}, independent)}),
                            key(QStringLiteral("InprocServer32"), Removal::Normal,
                                {text({}, modulePath), text(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"))}),
                            key(QStringLiteral("TypeLib"), Removal::Normal, {text({}, kp::formatGuid(kTypeLibId))})}));
    }
    script.keys.append(key(QStringLiteral("CLSID"), Removal::NoRemove, {}, classes));
    return script;
}

// Both directions use the same script, so unregistering works from the very keys that registering
// describes. The module path is read at run time and goes into InprocServer32, so a moved DLL has
// to be registered again.
HRESULT registerServer(bool registering) {
    const HRESULT hr = kp::win::runRegistryScript(registryScript(KP_THIS_MODULE_PATH()), registering);
    if (FAILED(hr)) qCWarning(inkLog) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

} // namespace kp::ink

// Exceptions stop here because a caller across a C interface expects an HRESULT and cannot be
// relied on to handle C++ exceptions.
extern "C" KP_EXPORT HRESULT DllGetClassObject2(const char16_t* name, void** out) {
    try {
        return kp::ink::createByName(name, out);
    } catch (...) {
        qCWarning(kp::ink::inkLog) << "creation by name failed with an exception";
        return E_FAIL;
    }
}
// These exports are given the same table function that createByName uses, so both ways of creating
// objects draw on one set of entries.
KP_CLASS_OBJECT_EXPORTS(kp::ink::inkrillObjects)

KP_SERVER_REGISTRATION_EXPORTS_OF(kp::ink::registerServer, kp::win::PerUserCommand::Prefix)
