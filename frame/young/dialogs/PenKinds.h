// The pen kind table of the young-pupil frame: the five pen kinds with the
// command id and name of their tool (the name is the pen's type name), the
// kind bit the pen dialogs select pages by, and the ink module id that the
// module list switches to. Frames and dialogs look pens up here only.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace kp::young {

struct PenKind {
    int32_t commandId;
    uint32_t kindBit;
    uint32_t moduleId;
    const char16_t* caption; // the tab caption when the command table has none
};

// The five rows, in the order they are searched: smooth pen, brush,
// highlighter, laser pen, texture pen.
std::span<const PenKind> PenKindTable();

// The kind bit of the first row with the ink module id; 0 for none.
uint32_t PenKindFromModuleId(uint32_t moduleId);
// The command name of the first row with the kind bit; empty for none.
QString PenCommandNameFromKind(uint32_t kindBit);
// The command name of a command id (command-name table); empty for none.
QString PenCommandNameFromId(int32_t commandId);
// The kind bit of a pen type name; 0 when the name is no pen kind.
uint32_t PenKindFromTypeName(const QString& name);
// The ink module id of a pen type name; 0 when the name is no pen kind.
uint32_t PenModuleIdFromTypeName(const QString& name);
// The row of a command id; null for none.
const PenKind* PenKindOfCommand(int32_t commandId);
// The tab caption of a kind's command: the button text of its command
// string, or the English caption of the row.
QString PenKindCaption(int32_t commandId);

} // namespace kp::young
