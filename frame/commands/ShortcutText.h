// Shortcut action texts of pen buttons and board function keys.
//
// An action text is `kind|keys`: kind "Keyboard" and keys either "NULL" (no
// action), "MouseDoubleClick", "MouseRightClick" or key names joined by "+"
// ("Ctrl+Shift+S", "Alt+F4"). The named keys are pressed in order and
// released in reverse order on the desktop's input, with no delay between
// events; the mouse actions click at the cursor without moving it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kp::input {
class InputBackend;
}

namespace kp::frame {

// The virtual-key code of a key name (exact text, case-sensitive), 0 when the
// name is not a key name. 92 names: "0".."9", "A".."Z", "F1".."F16" and 40
// others ("Ctrl", "Left Arrow", "Page Up", "=", ...).
int virtualKeyOfName(const QString& name);
// The number of key names the table knows (92).
int keyNameCount();
// The codes of the names in their order, names that are not key names left out.
QList<int> keyCodesOfNames(const QStringList& names);

// What an action text asks for.
struct ShortcutAction {
    enum class Kind { None, Keys, DoubleClick, RightClick };
    Kind kind = Kind::None;
    QList<int> keys;     // virtual-key codes, in pressing order
    QString refusal;     // why nothing happens (empty for an action)
};
// Reads an action text without acting on it.
ShortcutAction parseShortcutText(const QString& text);

// Types the keys or clicks the mouse of an action text on the backend.
// Texts that ask for nothing are logged and type nothing.
void ExecuteShortcutText(const QString& text, kp::input::InputBackend& backend);
// The same on the process-wide backend (see shortcutBackend()).
void ExecuteShortcutText(const QString& text);

// The backend the process types shortcuts with: the one set with
// setShortcutBackend(), else on an X display the XTest backend, else the
// kernel's virtual devices (uinput), else a backend that types nothing and
// says why.
kp::input::InputBackend& shortcutBackend();
// Puts a backend in place (not owned; null goes back to the automatic one).
void setShortcutBackend(kp::input::InputBackend* backend);

} // namespace kp::frame
