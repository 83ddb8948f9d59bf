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
} // namespace

std::span<const BuiltinCommand> builtinCommands() { return kBuiltin; }

int insertBuiltinCommands(CommandNameTable& table) {
    int inserted = 0;
    for (const BuiltinCommand& c : kBuiltin)
        if (table.InsertValue(c.id, QString::fromLatin1(c.name))) ++inserted;
    return inserted;
}

} // namespace kp::frame
