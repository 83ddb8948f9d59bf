// Small routines of the key command dialogs and the function-key editor:
// key texts of captured keys, the kinds of action texts, text comparisons
// with narrow literals, the module folder, command icons and names.
//
// An action text is three fields each followed by "|": kind, content and
// caption ("Keyboard|Ctrl+C|Ctrl+C|"); "NULL|NULL|NULL|" is no action.
#pragma once

#include <QIcon>
#include <QString>

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace kp::frame {

class CommandNameTable;

// The key text of a key press: the key's name (digits and letters as
// themselves, F1..F16, "Page Up", ";" ...) after the prefix of the modifier
// code (0 none, 1 "Ctrl+", 2 "Shift+", 3 "Alt+", 4 "Ctrl+Shift+",
// 5 "Ctrl+Alt+", 6 "Shift+Alt+", 7 "Ctrl+Shift+Alt+"); a key without a name
// leaves the modifiers alone ("Ctrl"); a code outside 0..7 gives "".
QString KeyCodeToText(int virtualKey, int modifierCode);

// The kind number of an action text: "Tools" 1, "Keyboard" 2, "Run",
// "Open" and "Play" 3, "Internet" 4, "NULL" 7 (exact case); -1 for any
// other kind or a text that does not split into exactly three fields.
int GetActionKind(const QString& action);
// The three fields of an action text (empty fields dropped); the text is
// well formed only when there are three.
QStringList actionFields(const QString& action);
// "kind|content|caption|".
QString makeAction(const QString& kind, const QString& content, const QString& caption);

bool IsTextEqual(const QString& text, const char* literal);
bool IsTextDifferent(const QString& text, const char* literal);

// The folder of the frame's module (the program folder), ending with "/".
QString GetModuleFolder();
// The icon of a command at a size; an empty icon when it has none.
QIcon GetCommandIcon(int32_t id, int size);
// The name the table gives the id, empty when it has none.
QString CommandTableGetName(const CommandNameTable& table, int32_t id);

// A key press as the board keys' codes know it: the virtual-key code of
// the Qt key (0 for a key without one) and the modifier code 0..7 of the
// held modifiers.
int virtualKeyOfKeyEvent(const QKeyEvent& event);
int modifierCodeOf(Qt::KeyboardModifiers modifiers);

} // namespace kp::frame
