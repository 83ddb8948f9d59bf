/*
 * Turns a shortcut text into key or mouse events in two steps. Parsing produces a ShortcutAction
 * without side effects: either a kind to carry out or a refusal saying why nothing happens.
 * Executing then sends the action to an input backend and only logs a refusal. Key names are
 * resolved through one table built on first use. The overload without a backend uses the one put
 * in place by the caller, or else an automatic one that is chosen once and kept.
 */
#include "frame/commands/ShortcutText.h"

#include "frame/commands/XTestBackend.h"
#include "helpers/KpHelperString.h"
#include "platform/input/KpInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QScreen>

#include <memory>

Q_LOGGING_CATEGORY(shortcutLog, "kp.frame.shortcut")

namespace kp::frame {

namespace {

struct NamedKey {
    const char* name;
    int code;
};

// The named keys beside digits, letters and function keys.
constexpr NamedKey kNamedKeys[] = {
    {"=", 0xBB},           {"\\", 0xDC},         {"`", 0xC0},          {"-", 0xBD},
    {"[", 0xDB},           {"]", 0xDD},          {";", 0xBA},          {"'", 0xDE},
    {",", 0xBC},           {".", 0xBE},          {"/", 0xBF},          {"Applications", 0x5D},
    {"Delete", 0x2E},      {"Insert", 0x2D},     {"Home", 0x24},       {"End", 0x23},
    {"Page Up", 0x21},     {"Page Down", 0x22},  {"Ctrl", 0x11},       {"Shift", 0x10},
    {"Left Arrow", 0x25},  {"Right Arrow", 0x27}, {"Up Arrow", 0x26},  {"Down Arrow", 0x28},
    {"Space", 0x20},       {"Escape", 0x1B},     {"Backspace", 0x08},  {"Tab", 0x09},
    {"Caps Lock", 0x14},   {"Windows", 0x5B},    {"Return", 0x0D},     {"Pause", 0x13},
    {"Print Screen", 0x2C}, {"Add", 0x6B},       {"Subtract", 0x6D},   {"Multiply", 0x6A},
    {"Divide", 0x6F},      {"Num Lock", 0x90},   {"Scroll Lock", 0x91}, {"Alt", 0x12},
};

// Digits and letters use their own character code as key code ('S' is 0x53), and function keys
// count up from 0x70, so F16 is 0x7F. With the 40 named keys that makes 10 + 26 + 16 + 40 = 92
// entries. A name added twice would replace the earlier code and leave the count unchanged.
const QHash<QString, int>& keyTable() {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (char c = '0'; c <= '9'; ++c) t.insert(QString(QChar(c)), c);
        for (char c = 'A'; c <= 'Z'; ++c) t.insert(QString(QChar(c)), c);
        for (int n = 1; n <= 16; ++n) t.insert(QStringLiteral("F%1").arg(n), 0x70 + n - 1);
        for (const NamedKey& k : kNamedKeys) t.insert(QString::fromLatin1(k.name), k.code);
        return t;
    }();
    return table;
}

// Borrowed pointer: whoever sets it must keep the backend alive until another one or null is set.
kp::input::InputBackend* g_backend = nullptr;

} // namespace

int virtualKeyOfName(const QString& name) { return keyTable().value(name, 0); }

int keyNameCount() { return int(keyTable().size()); }

QList<int> keyCodesOfNames(const QStringList& names) {
    QList<int> codes;
    // Code 0 can stand for "unknown" because no table entry has it.
    for (const QString& n : names)
        if (const int code = virtualKeyOfName(n)) codes.append(code);
    return codes;
}

ShortcutAction parseShortcutText(const QString& text) {
    ShortcutAction action;
    QStringList pieces;
    KpHelperString::Split(text, QStringLiteral("|"), pieces);
    if (pieces.isEmpty()) {
        action.refusal = QStringLiteral("empty action text");
        return action;
    }
    if (pieces.first() != u"Keyboard") {
        action.refusal = QStringLiteral("kind is not Keyboard");
        return action;
    }
    if (pieces.size() < 2) {
        action.refusal = QStringLiteral("no keys");
        return action;
    }
    // Pieces after the second are ignored.
    const QString& keys = pieces.at(1);
    if (keys == u"NULL") {
        action.refusal = QStringLiteral("no action (NULL)");
        return action;
    }
    if (keys == u"MouseDoubleClick") {
        action.kind = ShortcutAction::Kind::DoubleClick;
        return action;
    }
    if (keys == u"MouseRightClick") {
        action.kind = ShortcutAction::Kind::RightClick;
        return action;
    }
    QStringList names;
    KpHelperString::Split(keys, QStringLiteral("+"), names);
    if (names.isEmpty()) {
        action.refusal = QStringLiteral("no key names");
        return action;
    }
    // Unknown names are dropped, not refused, as long as one name is known: "Ctrl+Nope" yields
    // just 0x11. The plus key of the number pad has to be written "Add", since "+" separates
    // names.
    action.keys = keyCodesOfNames(names);
    if (action.keys.isEmpty()) {
        action.refusal = QStringLiteral("no known key name");
        return action;
    }
    action.kind = ShortcutAction::Kind::Keys;
    return action;
}

void ExecuteShortcutText(const QString& text, kp::input::InputBackend& backend) {
    using kp::input::Button;
    using kp::input::Source;
    const ShortcutAction action = parseShortcutText(text);
    switch (action.kind) {
    case ShortcutAction::Kind::None:
        qCDebug(shortcutLog) << "shortcut text" << text << "types nothing:" << action.refusal;
        return;
    case ShortcutAction::Kind::Keys:
        for (int code : action.keys) backend.key(code, true, false);
        // For "Ctrl+Shift+S" the presses are 0x11, 0x10, 0x53 and the releases 0x53, 0x10, 0x11,
        // so the modifiers are still held when the S goes up.
        for (auto it = action.keys.crbegin(); it != action.keys.crend(); ++it) backend.key(*it, false, false);
        return;
    case ShortcutAction::Kind::DoubleClick:
    case ShortcutAction::Kind::RightClick: {
        // Put the cursor where it is, so that the click lands there even on
        // backends that track their own pointer position.
        const QPoint at = QGuiApplication::instance() ? QCursor::pos() : QPoint();
        backend.moveTo(Source::System, at.x(), at.y());
        const Button b = action.kind == ShortcutAction::Kind::RightClick ? Button::Right : Button::Left;
        const int clicks = action.kind == ShortcutAction::Kind::DoubleClick ? 2 : 1;
        for (int i = 0; i < clicks; ++i) {
            backend.button(Source::System, b, true);
            backend.button(Source::System, b, false);
        }
        return;
    }
    }
}

void ExecuteShortcutText(const QString& text) { ExecuteShortcutText(text, shortcutBackend()); }

void setShortcutBackend(kp::input::InputBackend* backend) { g_backend = backend; }

kp::input::InputBackend& shortcutBackend() {
    if (g_backend) return *g_backend;
    // The lambda runs once, on the first call made while no backend is set. Its result, even the
    // one that types nothing, stays for the rest of the process, and setting a backend later only
    // hides it.
    static std::unique_ptr<kp::input::InputBackend> automatic = [] {
        QString why;
        if (auto x = createXTestBackend(&why)) return x;
        // This size is used only when there is no GUI application or no primary screen; otherwise
        // the area spans all screens of the virtual desktop.
        QRect desktop(0, 0, 1920, 1080);
        if (QGuiApplication::instance() && QGuiApplication::primaryScreen())
            desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QString uinputWhy;
        if (auto u = kp::input::createUinputBackend(desktop, &uinputWhy)) return u;
        // Both failure reasons are kept, so the log and the NullBackend tell why each way was
        // closed.
        const QString reason = why + QStringLiteral("; ") + uinputWhy;
        qCWarning(shortcutLog) << "shortcuts cannot be typed:" << reason;
        return std::unique_ptr<kp::input::InputBackend>(new kp::input::NullBackend(reason));
    }();
    return *automatic;
}

} // namespace kp::frame
