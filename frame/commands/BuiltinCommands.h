// The frame's built-in command names: the 940 id/name pairs every menu,
// toolbar, ribbon and pane command of the frame is known by. The process-wide
// command-name table (frame/KpCommandNames.h) starts from these pairs; the
// shipped "FrameData/Commands.xml" adds the English strings and icons of the
// same ids (its names must agree with these) and nothing else names them.
// The frame's own commands beside them (its bars, the tray state, ...) are
// named by a list of the frame's own and stay out of that table.
#pragma once

#include <QStringView>

#include <cstdint>
#include <span>

namespace kp::frame {

// The built-in ids by name (cmd::ID_KP_FILE_SAVE, cmd::IDR_TOOLBAR_MAIN, ...):
// the frame's code names a command by these, never by its number.
namespace cmd {
enum Id : int32_t {
#define KP_BUILTIN_COMMAND(id, name) name = id,
#include "frame/commands/BuiltinCommandNames.inc"
#undef KP_BUILTIN_COMMAND
};
} // namespace cmd

class CommandNameTable;

struct BuiltinCommand {
    int32_t id;
    const char* name;
};

// Every built-in pair, ascending by id.
std::span<const BuiltinCommand> builtinCommands();

// Inserts every built-in pair into the table; answers the number inserted
// (pairs the table already holds are left as they are).
int insertBuiltinCommands(CommandNameTable& table);

// The frame's own commands beside the built-in pairs: its bars (the main
// toolbar, the tabbed category bar, the toggle bars of both editions), the
// tray state, the resource library's folder popup and folder pane, the action
// button, the question insert and the maths solids. The shipped command file
// gives their strings and icons; their names are the frame's own, asked of
// this list, never entered into the command-name table.
std::span<const BuiltinCommand> frameOwnCommands();
// The name of one of them (null for any other id).
const char* frameOwnCommandName(int32_t id);
// The id of one of them by its exact name (-1 for any other name).
int32_t frameOwnCommandId(QStringView name);

// The lowest and highest built-in ids.
constexpr int32_t kFirstBuiltinCommandId = 12002;
constexpr int32_t kLastBuiltinCommandId = 43230;

} // namespace kp::frame
