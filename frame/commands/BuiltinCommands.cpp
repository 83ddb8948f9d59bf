#include "frame/commands/BuiltinCommands.h"

#include "frame/KpCommandNames.h"

#include <QString>

namespace kp::frame {

namespace {
constexpr BuiltinCommand kBuiltin[] = {
#define KP_BUILTIN_COMMAND(id, name) {id, #name},
#include "frame/commands/BuiltinCommandNames.inc"
#undef KP_BUILTIN_COMMAND
};

constexpr BuiltinCommand kFrameOwn[] = {
    // The bars: the main toolbar, the tabbed category bar, the toggle bars.
    {13002, "IDR_TOOLBAR_MAIN"},
    {13107, "IDR_MAIN_TOOLBAR"},
    {13144, "IDR_TOOLBAR_TOGGLE_MAIN1"},
    {13025, "IDR_TOOLBAR_TOGGLE_MAIN2"},
    {13026, "IDR_TOOLBAR_TOGGLE_MAIN3"},
    {13145, "IDR_TOOLBAR_TOGGLE_SECOND1"},
    {13148, "IDR_TOOLBAR_TOGGLE_SECOND2"},
    {13149, "IDR_TOOLBAR_TOGGLE_SECOND3"},
    {13152, "IDR_TOOLBAR_TOGGLE_MAIN1_PLENTOR"},
    {13154, "IDR_TOOLBAR_TOGGLE_MAIN2_PLENTOR"},
    {13155, "IDR_TOOLBAR_TOGGLE_SECOND1_PLENTOR"},
    {13156, "IDR_TOOLBAR_TOGGLE_SECOND2_PLENTOR"},
    // The tray state beside Full Screen and Desktop Mode.
    {35338, "ID_UISTATE_TRAY"},
    // The resource library's folder popup and folder pane.
    {12047, "IDR_RESOURCE_FOLDERS"},
    {13009, "ID_RESOURCE_BROWSER"},
    // Insert: the action button and the classroom question.
    {37480, "ID_ITEM_ACTIONBUTTON"},
    {42743, "IDC_VOTING_QM_INSERT"},
    // The maths bar's solids.
    {33921, "ID_MATH_3D_TETRAHEDRAL"},
    {33922, "ID_MATH_3D_MultiSurface_FrustumofPrism"},
    {33923, "ID_MATH_3D_MultiSurface_Prism"},
    {33924, "ID_MATH_3D_MultiSurface_PYRAMID"},
};
} // namespace

std::span<const BuiltinCommand> builtinCommands() { return kBuiltin; }

std::span<const BuiltinCommand> frameOwnCommands() { return kFrameOwn; }

const char* frameOwnCommandName(int32_t id) {
    for (const BuiltinCommand& c : kFrameOwn)
        if (c.id == id) return c.name;
    return nullptr;
}

int32_t frameOwnCommandId(QStringView name) {
    for (const BuiltinCommand& c : kFrameOwn)
        if (name == QLatin1StringView(c.name)) return c.id;
    return -1;
}

int insertBuiltinCommands(CommandNameTable& table) {
    int inserted = 0;
    for (const BuiltinCommand& c : kBuiltin)
        if (table.InsertValue(c.id, QString::fromLatin1(c.name))) ++inserted;
    return inserted;
}

} // namespace kp::frame
