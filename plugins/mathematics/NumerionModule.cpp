// Server entry points of Numerion. The plug-in manager reaches the module
// through its plug-in entry; the manager's later re-creation of the plug-in
// by its class id goes through DllGetClassObject and the registration. The
// object map serves every class the registration names: the plug-in's own
// classes and every maths item class, by class id and by its type name
// ("Numerion.KpMath2DCircle"), made as the item builder makes them.
#include "plugins/mathematics/NumerionModule.h"

#include "platform/win/KpModuleLoader.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/shell/KpMathematicsManager.h"
#include "plugins/mathematics/shell/KpMathPropertyPages.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"

#include <array>
#include <utility>
#include <vector>

namespace numerion {

namespace {

using kp::numerion::MathClassRow;

// The plug-in object, the element proxy, the pen module and the two
// property pages: made by class id only.
std::vector<kp::ClassEntry> pluginClasses() {
    return {kp::classEntry<kp::numerion::CKpMathematicsManager>(kp::numerion::kMathematicsManagerClsid,
                                                                u"KpMathematicsManager", false),
            kp::classEntry<kp::numerion::CKpMathematicsElementProxy>(kp::numerion::kMathematicsElementProxyClsid,
                                                                     u"KpMathematicsElementProxy", false),
            kp::classEntry<kp::numerion::CKpModuleMathematics>(kp::numerion::kModuleMathematicsClsid,
                                                               u"KpModuleMathematics", false),
            kp::classEntry<kp::numerion::CKpMath2DGeoSegPropPage>(kp::numerion::kGeoSegPropPageClsid,
                                                                  u"KpMath2DGeoSegPropPage", false),
            kp::classEntry<kp::numerion::CKpMathToolExpressionsPropPage>(kp::numerion::kExpressionsPropPageClsid,
                                                                         u"KpMathToolExpressionsPropPage", false)};
}

// The creator of the class table's row: a new item of the row's type name
// through the factory its kind registered, as the item builder makes it.
template <std::size_t Row>
HRESULT createMathRow(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return kp::numerion::CreateMathItem(QString::fromUtf16(kp::numerion::MathClassTable()[Row].typeName), iid, out);
}
template <std::size_t... Rows>
constexpr std::array<kp::CreatorFunction, sizeof...(Rows)> rowCreators(std::index_sequence<Rows...>) {
    return {&createMathRow<Rows>...};
}
constexpr auto kRowCreators = rowCreators(std::make_index_sequence<kp::numerion::kMathClassCount>{});

// Every maths class whose kind is registered (the kinds register as the
// module loads, before any entry point runs): the classes with a class id
// of their own first, so that a class id finds its own class; then the
// kinds of another class (the arrowed segments, the regular polygons),
// which share its class id and are made by their type names.
std::vector<kp::ClassEntry> mathClasses() {
    std::vector<kp::ClassEntry> own, kinds;
    const auto rows = kp::numerion::MathClassTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MathClassRow& row = rows[i];
        if (!kp::numerion::IsMathClassRegistered(QString::fromUtf16(row.typeName))) continue;
        const MathClassRow& coclass = kp::numerion::CoclassRowOf(row);
        if (coclass.clsid == GUID{}) continue;
        const kp::ClassEntry entry{coclass.clsid, row.typeName, kRowCreators[i], &coclass.iid, true};
        (row.clsid == GUID{} ? kinds : own).push_back(entry);
    }
    own.insert(own.end(), kinds.begin(), kinds.end());
    return own;
}

} // namespace

const kp::ObjectMap& objects() {
    static const kp::ObjectMap map(u"Numerion", [] {
        std::vector<kp::ClassEntry> entries = pluginClasses();
        const std::vector<kp::ClassEntry> maths = mathClasses();
        entries.insert(entries.end(), maths.begin(), maths.end());
        return entries;
    }());
    return map;
}

const QList<kp::win::InprocClass>& inprocClasses() {
    static const kp::ObjectMap plugin(u"Numerion", pluginClasses());
    static const QList<kp::win::InprocClass> classes = kp::win::inprocClassesOf(plugin, false);
    return classes;
}

// The application id, the plug-in's own classes and every maths coclass in
// its form (control or plain).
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

KP_COM_SERVER_EXPORTS(numerion::objects)

// "user" in any letter case registers for the current user; any other text
// (also "users") for the machine.
KP_SERVER_REGISTRATION_EXPORTS_OF(numerion::registerServer, kp::win::PerUserCommand::WholeWord)
