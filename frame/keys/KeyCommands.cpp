#include "frame/keys/KeyCommands.h"

#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "frame/window/KpFrameWnd.h"
#include "helpers/KpHelperString.h"

#include <QHash>
#include <QKeyEvent>

namespace kp::frame {

namespace {
QString keyName(int code) {
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return QString(QChar(code));
    if (code >= 96 && code <= 105) return QString(QChar('0' + code - 96));
    if (code >= 112 && code <= 127) return QStringLiteral("F%1").arg(code - 111);
    static const QHash<int, QString> names = {
        {8, QStringLiteral("Backspace")},   {9, QStringLiteral("Tab")},           {13, QStringLiteral("Return")},
        {19, QStringLiteral("Pause")},      {20, QStringLiteral("Caps Lock")},    {27, QStringLiteral("Escape")},
        {32, QStringLiteral("Space")},      {33, QStringLiteral("Page Up")},      {34, QStringLiteral("Page Down")},
        {35, QStringLiteral("End")},        {36, QStringLiteral("Home")},         {37, QStringLiteral("Left Arrow")},
        {38, QStringLiteral("Up Arrow")},   {39, QStringLiteral("Right Arrow")},  {40, QStringLiteral("Down Arrow")},
        {44, QStringLiteral("Print Screen")}, {45, QStringLiteral("Insert")},     {46, QStringLiteral("Delete")},
        {91, QStringLiteral("Windows")},    {92, QStringLiteral("Windows")},      {93, QStringLiteral("Applications")},
        {106, QStringLiteral("Multiply")},  {107, QStringLiteral("Add")},         {109, QStringLiteral("Subtract")},
        {110, QStringLiteral(".")},         {111, QStringLiteral("Divide")},      {144, QStringLiteral("Num Lock")},
        {145, QStringLiteral("Scroll Lock")}, {186, QStringLiteral(";")},         {187, QStringLiteral("=")},
        {188, QStringLiteral(",")},         {189, QStringLiteral("-")},           {190, QStringLiteral(".")},
        {191, QStringLiteral("/")},         {192, QStringLiteral("`")},           {219, QStringLiteral("[")},
        {220, QStringLiteral("\\")},        {221, QStringLiteral("]")},           {222, QStringLiteral("'")},
    };
    return names.value(code);
}
} // namespace

QString KeyCodeToText(int virtualKey, int modifierCode) {
    static const char* const prefixes[] = {"",           "Ctrl+",      "Shift+",     "Alt+",
                                           "Ctrl+Shift+", "Ctrl+Alt+", "Shift+Alt+", "Ctrl+Shift+Alt+"};
    if (modifierCode < 0 || modifierCode > 7) return {};
    const QString name = keyName(virtualKey);
    QString text = QString::fromLatin1(prefixes[modifierCode]) + name;
    if (name.isEmpty() && !text.isEmpty()) text.chop(1);
    return text;
}

QStringList actionFields(const QString& action) {
    QStringList fields;
    KpHelperString::Split(action, QStringLiteral("|"), fields);
    return fields;
}

QString makeAction(const QString& kind, const QString& content, const QString& caption) {
    return kind + u'|' + content + u'|' + caption + u'|';
}

int GetActionKind(const QString& action) {
    const QStringList fields = actionFields(action);
    if (fields.size() != 3) return -1;
    static const QHash<QString, int> kinds = {
        {QStringLiteral("Tools"), 1}, {QStringLiteral("Keyboard"), 2}, {QStringLiteral("Run"), 3},
        {QStringLiteral("Open"), 3},  {QStringLiteral("Play"), 3},     {QStringLiteral("Internet"), 4},
        {QStringLiteral("NULL"), 7},
    };
    return kinds.value(fields.first(), -1);
}

bool IsTextEqual(const QString& text, const char* literal) { return literal && text == QLatin1String(literal); }
bool IsTextDifferent(const QString& text, const char* literal) { return !IsTextEqual(text, literal); }

QString GetModuleFolder() { return programFolder(); }

QIcon GetCommandIcon(int32_t id, int size) { return frameCommandIcon(id, size); }

QString CommandTableGetName(const CommandNameTable& table, int32_t id) {
    QString name;
    return table.GetKey(id, &name) ? name : QString();
}

int modifierCodeOf(Qt::KeyboardModifiers m) {
    const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier, alt = m & Qt::AltModifier;
    if (ctrl && shift && alt) return 7;
    if (shift && alt) return 6;
    if (ctrl && alt) return 5;
    if (ctrl && shift) return 4;
    if (alt) return 3;
    if (shift) return 2;
    if (ctrl) return 1;
    return 0;
}

int virtualKeyOfKeyEvent(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return 112 + (key - Qt::Key_F1);
    // Shifted punctuation reports its own character: the key it lies on counts.
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},     {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},       {Qt::Key_Up, 38},          {Qt::Key_Right, 39},      {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},     {Qt::Key_Super_L, 91},
        {Qt::Key_Super_R, 92},    {Qt::Key_Menu, 93},        {Qt::Key_Asterisk, 106},  {Qt::Key_Plus, 107},
        {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
        {Qt::Key_Equal, 187},     {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},  {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
    };
    if (keypad) {
        if (key == Qt::Key_Asterisk) return 106;
        if (key == Qt::Key_Plus) return 107;
        if (key == Qt::Key_Minus) return 109;
        if (key == Qt::Key_Period) return 110;
        if (key == Qt::Key_Slash) return 111;
    }
    return codes.value(key, 0);
}

} // namespace kp::frame
