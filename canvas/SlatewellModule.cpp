/*
 * Describes the server's classes and writes or removes their registry entries. slatewellObjects
 * holds the classes the server can create and classRegistrations those with registry data; only a
 * class found in both is processed. The script functions merely build descriptions of keys, and
 * run hands them to the registrar with the direction. registerServer goes from the AppID through
 * the classes to the type library, and unregisterServer leaves the AppID for last. The macros at
 * the end export the entry points built on these functions.
 */
#include "canvas/SlatewellModule.h"

#include "canvas/camera/KpVisualizer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/items/ATLCanvasWindow.h"
#include "canvas/items/KpGroupItem.h"
#include "canvas/lesson/KpActionButton.h"
#include "canvas/lesson/KpItemEffect.h"
#include "canvas/lesson/KpItemsTemplates.h"
#include "canvas/lesson/KpSlideTemplates.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSlatewell, "kp.canvas.module")

namespace kp::canvas {

using kp::win::RegistryKeyScript;
using kp::win::RegistryScript;
using kp::win::RegistryValue;
using Removal = RegistryKeyScript::Removal;

// The map is built on the first call and shared by all later ones. It also decides which classes
// get registry entries, because inObjectMap looks them up here by CLSID.
const kp::ObjectMap& slatewellObjects() {
    static const kp::ObjectMap map(u"Slatewell", {
        kp::classEntry<CKpPresentation>(CLSID_KpPresentation, u"KpPresentation", false),
        kp::classEntry<CATLCanvasWindow>(CLSID_ATLCanvasWindow, u"ATLCanvasWindow"),
        kp::classEntry<CKpGroupItem>(CLSID_KpGroupItem, u"KpGroupItem", false),
        kp::classEntry<CKpActionButton>(CLSID_KpActionButton, u"KpActionButton"),
        kp::classEntry<CKpItemEffect>(CLSID_KpItemEffect, u"KpItemEffect"),
        kp::classEntry<CKpItemEffectInfos>(CLSID_KpItemEffectInfos, u"KpItemEffectInfos"),
        kp::classEntry<CKpVisualizer>(CLSID_KpVisualizer, u"KpVisualizer"),
        kp::classEntry<CKpItemsTemplates>(CLSID_KpItemsTemplates, u"KpItemsTemplates"),
        kp::classEntry<CKpSlideTemplates>(CLSID_KpSlideTemplates, u"KpSlideTemplates"),
    });
    return map;
}

// The list order is the order of registering and of unregistering. KpCreatingPainter is listed
// here but has no entry in the object map, so both loops pass over it. The last field is true for
// the canvas window alone and adds the control keys in classScript.
const QList<ClassRegistration>& classRegistrations() {
    static const QList<ClassRegistration> list = {
        {CLSID_KpPresentation, "KpPresentation", false},
        {CLSID_ATLCanvasWindow, "ATLCanvasWindow", true},
        {CLSID_KpCreatingPainter, "KpCreatingPainter", false},
        {CLSID_KpGroupItem, "KpGroupItem", false},
        {CLSID_KpActionButton, "KpActionButton", false},
        {CLSID_KpItemEffect, "KpItemEffect", false},
        {CLSID_KpItemEffectInfos, "KpItemEffectInfos", false},
        {CLSID_KpVisualizer, "KpVisualizer", false},
        {CLSID_KpItemsTemplates, "KpItemsTemplates", false},
        {CLSID_KpSlideTemplates, "KpSlideTemplates", false},
    };
    return list;
}

namespace {
RegistryValue sz(const QString& s) { return RegistryValue::string(s); }

// Lets the nested scripts below be written as a tree: values belong to the key itself, keys are
// its children, and either may be left out.
RegistryKeyScript key(const QString& name, Removal removal, QList<QPair<QString, RegistryValue>> values = {},
                      QList<RegistryKeyScript> keys = {}) {
    return RegistryKeyScript{name, removal, std::move(values), std::move(keys)};
}

// Logs a failure and passes the registrar's result on unchanged, so callers decide whether to
// stop.
HRESULT run(const RegistryScript& script, bool registering) {
    const HRESULT hr = kp::win::runRegistryScript(script, registering);
    if (FAILED(hr)) qCWarning(lcSlatewell) << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

// Needs the CLSIDs in both lists to agree, since the class name plays no part in the match.
bool inObjectMap(const ClassRegistration& cls) { return slatewellObjects().find(cls.clsid) != nullptr; }
} // namespace

// Links both ways of finding the server: the GUID key carries its name, and the key named after
// the library carries the GUID. The AppID parent is marked NoRemove because entries of other
// programs live under it too.
RegistryScript appIdScript() {
    const QString appId = kp::formatGuid(APPID_Slatewell);
    return RegistryScript{kp::win::Hive::ClassesRoot,
        {key("AppID", Removal::NoRemove, {},
             {key(appId, Removal::Normal, {{"", sz("Slatewell")}}),
              key("Slatewell.DLL", Removal::Normal, {{"AppID", sz(appId)}})})}};
}

// For ATLCanvasWindow the names become "Slatewell.ATLCanvasWindow" and
// "Slatewell.ATLCanvasWindow.1". Both ProgIDs lead to the same CLSID key, and the unversioned one
// also names the current version through CurVer. A name changed here must change in both
// directions at once, because unregistering builds the same script to know what to remove.
RegistryScript classScript(const ClassRegistration& cls, const QString& modulePath) {
    const QString name = QString::fromLatin1(cls.className);
    const QString clsid = kp::formatGuid(cls.clsid);
    const QString progId = QStringLiteral("Slatewell.") + name;
    const QString versioned = progId + QStringLiteral(".1");

    QList<RegistryKeyScript> clsidKeys = {
        key("ProgID", Removal::Normal, {{"", sz(versioned)}}),
        key("VersionIndependentProgID", Removal::Normal, {{"", sz(progId)}}),
        key("InprocServer32", Removal::Normal, {{"", sz(modulePath)}, {"ThreadingModel", sz("Apartment")}}),
        key("TypeLib", Removal::Normal, {{"", sz(kp::formatGuid(LIBID_SlatewellLib))}}),
        key("Version", Removal::Normal, {{"", sz("1.0")}}),
    };
    // The extra keys mark the class as a control that can be inserted into containers; ordinary
    // classes go without them.
    if (cls.control) {
        clsidKeys << key("Programmable", Removal::ForceRemove) << key("Control", Removal::ForceRemove)
                  << key("Insertable", Removal::ForceRemove)
                  << key("ToolboxBitmap32", Removal::ForceRemove, {{"", sz(modulePath + QStringLiteral(", 112"))}})
                  << key("MiscStatus", Removal::Normal, {{"", sz("0")}},
                         {key("1", Removal::Normal, {{"", sz(QString::fromLatin1(kCanvasMiscStatus))}})});
    }
    // The CLSID parent is shared with every COM class on the system and is marked NoRemove;
    // ForceRemove applies only to this class's own key below it.
    return RegistryScript{kp::win::Hive::ClassesRoot,
        {key(versioned, Removal::Normal, {{"", sz(name)}}, {key("CLSID", Removal::Normal, {{"", sz(clsid)}})}),
         key(progId, Removal::Normal, {{"", sz(name)}},
             {key("CLSID", Removal::Normal, {{"", sz(clsid)}}), key("CurVer", Removal::Normal, {{"", sz(versioned)}})}),
         key("CLSID", Removal::NoRemove, {},
             {key(clsid, Removal::ForceRemove,
                  {{"", sz(name)}, {"AppID", sz(kp::formatGuid(APPID_Slatewell))}}, clsidKeys)})}};
}

// Takes the last of the three separators and keeps it in the result: "C:\app\Slatewell.dll" gives
// "C:\app\", and "C:Slatewell.dll" gives "C:". Without a separator cut stays -1, left(0) is taken
// and the result is empty.
QString typeLibraryHelpDir(const QString& modulePath) {
    qsizetype cut = -1;
    for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, modulePath.lastIndexOf(sep));
    return modulePath.left(cut + 1);
}

// The library GUID and the version 1.0 must match the TypeLib and Version values that classScript
// writes, as those values point a class to this entry.
RegistryScript typeLibraryScript(const QString& modulePath) {
    return RegistryScript{kp::win::Hive::ClassesRoot,
        {key("TypeLib", Removal::NoRemove, {},
             {key(kp::formatGuid(LIBID_SlatewellLib), Removal::Normal, {},
                  {key("1.0", Removal::ForceRemove, {{"", sz("SlatewellLib")}},
                       {key("0", Removal::Normal, {}, {key("win64", Removal::Normal, {{"", sz(modulePath)}})}),
                        key("FLAGS", Removal::Normal, {{"", sz("0")}}),
                        key("HELPDIR", Removal::Normal, {{"", sz(typeLibraryHelpDir(modulePath))}})})})})}};
}

// The address of a static variable lies inside this library's own image, so the lookup finds this
// library and not the program that loaded it.
QString serverModulePath() {
    static const int anchor = 0;
    return kp::win::modulePathContaining(&anchor);
}

// Steps done before a failure are not taken back here; the undoing belongs to installServer.
HRESULT registerServer() {
    kp::win::ScopedSystemThreadLocale locale;
    const QString module = serverModulePath();
    // Stops before the first write, as the class and type library entries would otherwise carry an
    // empty path.
    if (module.isEmpty()) return E_FAIL;
    HRESULT hr = run(appIdScript(), true);
    if (FAILED(hr)) return hr;
    for (const ClassRegistration& cls : classRegistrations()) {
        if (!inObjectMap(cls)) continue;
        hr = run(classScript(cls, module), true);
        if (FAILED(hr)) return hr;
    }
    return run(typeLibraryScript(module), true);
}

// Goes on even when the module path is empty: the path appears only in values, while the keys are
// named by GUIDs and ProgIDs. The first failure ends the work, so later entries, the AppID among
// them, then stay in place.
HRESULT unregisterServer() {
    kp::win::ScopedSystemThreadLocale locale;
    const QString module = serverModulePath();
    HRESULT hr = S_OK;
    for (const ClassRegistration& cls : classRegistrations()) {
        if (!inObjectMap(cls)) continue;
        hr = run(classScript(cls, module), false);
        if (FAILED(hr)) return hr;
    }
    hr = run(typeLibraryScript(module), false);
    if (FAILED(hr)) return hr;
    return run(appIdScript(), false);
}

// Settles only whether the command asks for a per-user installation; the order of calls and the
// undoing lie in kp::win::installServer. The two functions come in as parameters, so the caller
// chooses what is run.
HRESULT installServer(bool install, const char16_t* command, HRESULT (*registerFn)(), HRESULT (*unregisterFn)()) {
    return kp::win::installServer(install, kp::win::isPerUserCommand(command, kp::win::PerUserCommand::WholeWord),
                                  registerFn, unregisterFn);
}

} // namespace kp::canvas

// The macro receives the function and not the map, and stands outside the namespace, hence the
// full name.
KP_COM_SERVER_EXPORTS(kp::canvas::slatewellObjects)

KP_SERVER_REGISTRATION_EXPORTS(kp::canvas::registerServer, kp::canvas::unregisterServer,
                               kp::win::PerUserCommand::WholeWord)
