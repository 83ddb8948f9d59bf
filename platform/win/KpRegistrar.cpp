/*
 * Applies registry scripts, which are trees of keys with values and a removal rule, to a hive, and
 * builds the scripts that describe an in-process server and its classes. registerInprocServer()
 * builds such a script and registerServerScript() hands it to runRegistryScript(), which walks the
 * tree with writeKey() or removeKey(). A process-wide flag, read at the start of each run, sends
 * ClassesRoot scripts to the current user instead. Registering and unregistering must therefore
 * run under the same setting to reach the same keys.
 */
#include "platform/win/KpRegistrar.h"

#include <QLoggingCategory>

#include <atomic>

namespace kp::win {

namespace {
Q_LOGGING_CATEGORY(registrarLog, "kp.win.registrar")
std::atomic<bool> g_perUser{false};

QString join(const QString& path, const QString& name) {
    return path.isEmpty() ? name : path + QLatin1Char('\\') + name;
}

void writeKey(RegistryHive& h, const QString& parent, const RegistryKeyScript& k) {
    const QString path = join(parent, k.name);
    // Clearing the tree first keeps values and subkeys of an earlier registration from surviving
    // under the new one. It must come before createKey(), or the fresh key would go with it.
    if (k.removal == RegistryKeyScript::Removal::ForceRemove) h.deleteKeyTree(path);
    h.createKey(path);
    for (const auto& [name, value] : k.values) h.setValue(path, name, value);
    for (const RegistryKeyScript& child : k.keys) writeKey(h, path, child);
}

void removeKey(RegistryHive& h, const QString& parent, const RegistryKeyScript& k) {
    const QString path = join(parent, k.name);
    if (!h.keyExists(path)) return;
    if (k.removal == RegistryKeyScript::Removal::ForceRemove) {
        h.deleteKeyTree(path);
        return;
    }
    // Children go first, since a key can only be empty once they are gone. A NoRemove key stops
    // after that step, so a shared parent keeps its values while the script's entries below it are
    // handled. Other keys lose only the values listed here, and go themselves only if nothing else
    // is left in them.
    for (const RegistryKeyScript& child : k.keys) removeKey(h, path, child);
    if (k.removal == RegistryKeyScript::Removal::NoRemove) return;
    for (const auto& [name, value] : k.values) h.deleteValue(path, name);
    if (h.isKeyEmpty(path)) h.deleteKeyTree(path);
}
} // namespace

bool perUserRegistration() { return g_perUser.load(); }
void setPerUserRegistration(bool perUser) { g_perUser.store(perUser); }

// With the flag set, the key "CLSID" of a ClassesRoot script ends up at Software\Classes\CLSID
// under the current user; other hives are not redirected.
QPair<Hive, QString> registrationTarget(Hive hive) {
    if (hive == Hive::ClassesRoot && perUserRegistration())
        return {Hive::CurrentUser, QStringLiteral("Software\\Classes")};
    return {hive, QString()};
}

HRESULT runRegistryScript(const RegistryScript& script, bool registering) {
    const QPair<Hive, QString> target = registrationTarget(script.hive);
    const QString& prefix = target.second;
    const bool ok = updateRegistry(target.first, [&](RegistryHive& h) {
        for (const RegistryKeyScript& k : script.keys) {
            if (registering) writeKey(h, prefix, k);
            else removeKey(h, prefix, k);
        }
        return true;
    });
    return ok ? S_OK : E_FAIL;
}

bool isPerUserCommand(const char16_t* command, PerUserCommand rule) {
    if (!command) return false;
    const QString text = QString::fromUtf16(command);
    // "USER" passes both rules, "user:all" only the prefix rule.
    if (rule == PerUserCommand::WholeWord) return text.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0;
    return text.startsWith(QLatin1String("user"), Qt::CaseInsensitive);
}

HRESULT installServer(bool install, bool perUser, HRESULT (*registerFn)(), HRESULT (*unregisterFn)()) {
    if (!registerFn || !unregisterFn) return E_POINTER;
    // A setting already in force is kept: a false perUser does not switch it off. The scope lasts
    // to the end of the function, so it covers the cleanup after a failure as well.
    ScopedPerUserRegistration scope(perUser || perUserRegistration());
    if (!install) return unregisterFn();
    const HRESULT hr = registerFn();
    // A failed registration may have left some keys behind. The caller still gets the first error,
    // not the result of this cleanup.
    if (FAILED(hr)) unregisterFn();
    return hr;
}

RegistryKeyScript registryKey(const QString& name, QList<QPair<QString, RegistryValue>> values,
                              QList<RegistryKeyScript> keys, RegistryKeyScript::Removal removal) {
    RegistryKeyScript k;
    k.name = name;
    k.values = std::move(values);
    k.keys = std::move(keys);
    k.removal = removal;
    return k;
}

QPair<QString, RegistryValue> registryText(const QString& name, const QString& value) {
    return {name, RegistryValue::string(value)};
}

QList<RegistryKeyScript> inprocClassKeys(const QString& server, const QString& classPart, const CLSID& clsid,
                                         const QString& description, const QString& modulePath, const GUID& typeLib,
                                         bool programmable) {
    const QString id = kp::formatGuid(clsid);
    const QString versionIndependent = server + QLatin1Char('.') + classPart;
    // Server "Board" and class part "Shape" give "Board.Shape" and "Board.Shape.1".
    const QString progId = versionIndependent + QStringLiteral(".1");
    using R = RegistryKeyScript::Removal;
    QList<RegistryKeyScript> classKeys = {
        registryKey(QStringLiteral("ProgID"), {registryText({}, progId)}),
        registryKey(QStringLiteral("VersionIndependentProgID"), {registryText({}, versionIndependent)}),
    };
    if (programmable) classKeys << registryKey(QStringLiteral("Programmable"));
    classKeys << registryKey(QStringLiteral("InprocServer32"),
                             {registryText({}, modulePath), registryText(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"))})
              << registryKey(QStringLiteral("TypeLib"), {registryText({}, kp::formatGuid(typeLib))});
    // Lookups work both ways: each name leads to the class id, and the id's key leads back to both
    // names. The id's key belongs to this class alone and is ForceRemove; CLSID is shared with the
    // classes of other servers, so it must stay NoRemove.
    return {
        registryKey(progId, {registryText({}, description)}, {registryKey(QStringLiteral("CLSID"), {registryText({}, id)})}),
        registryKey(versionIndependent, {registryText({}, description)},
                    {registryKey(QStringLiteral("CLSID"), {registryText({}, id)}),
                     registryKey(QStringLiteral("CurVer"), {registryText({}, progId)})}),
        registryKey(QStringLiteral("CLSID"), {}, {registryKey(id, {registryText({}, description)}, classKeys, R::ForceRemove)},
                    R::NoRemove),
    };
}

RegistryKeyScript appIdKey(const QString& server, const GUID& appId) {
    const QString id = kp::formatGuid(appId);
    // AppID is a shared parent like CLSID and is kept for the same reason. Below it the id's key
    // names the server, and the server's ".DLL" key names the id.
    return registryKey(QStringLiteral("AppID"), {},
                       {registryKey(id, {registryText({}, server)}),
                        registryKey(server + QStringLiteral(".DLL"), {registryText(QStringLiteral("AppID"), id)})},
                       RegistryKeyScript::Removal::NoRemove);
}

RegistryScript inprocServerScript(const QString& server, const GUID& appId, const QList<InprocClass>& classes,
                                  const QString& modulePath, const GUID& typeLib) {
    RegistryScript script;
    script.hive = Hive::ClassesRoot;
    script.keys = {appIdKey(server, appId)};
    for (const InprocClass& c : classes)
        script.keys += inprocClassKeys(server, c.classPart, c.clsid, c.description, modulePath, typeLib, c.programmable);
    return script;
}

QList<InprocClass> inprocClassesOf(const kp::ObjectMap& map, bool programmable) {
    QList<InprocClass> list;
    for (const kp::ClassEntry& c : map.classes()) {
        // The name serves twice: "Shape" is the class part and also gives the description "Shape
        // Class".
        const QString name = QString::fromUtf16(c.className);
        list.append({name, c.clsid, name + QStringLiteral(" Class"), programmable});
    }
    return list;
}

HRESULT registerServerScript(const QString& server, const RegistryScript& script, bool registering) {
    const HRESULT hr = runRegistryScript(script, registering);
    if (FAILED(hr)) qCWarning(registrarLog) << server << (registering ? "registering" : "unregistering") << "failed";
    return hr;
}

HRESULT registerInprocServer(const QString& server, const GUID& appId, const QList<InprocClass>& classes,
                             const QString& modulePath, const GUID& typeLib, bool registering) {
    return registerServerScript(server, inprocServerScript(server, appId, classes, modulePath, typeLib), registering);
}

} // namespace kp::win
