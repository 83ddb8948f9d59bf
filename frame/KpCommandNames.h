// The frame's command-name table: every frame command id has a name beginning
// with "ID_", "IDC_" or "IDR_", an English command string ("status prompt\n
// button text\ntooltip") and, where one fits, a freedesktop theme icon name.
// The names are built in (frame/commands/BuiltinCommands.h); the strings and
// icons are read once from "FrameData/Commands.xml" beside the module;
// buttons and panels that plug-ins add get ids from 43802 upwards.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace kp::frame {

class CommandNameTable {
public:
    // True and the id for a known name (exact text).
    bool GetValue(const QString& name, int32_t* id) const;
    // True and the name for a known id.
    bool GetKey(int32_t id, QString* name) const;
    // Adds a pair; refused (false) when the name or the id is already taken
    // or the name is empty.
    bool InsertValue(int32_t id, const QString& name);
    int count() const { return m_byName.size(); }

    // The raw command string of an id (empty when none).
    QString commandString(int32_t id) const { return m_strings.value(id); }
    // The theme icon name of an id (empty when none).
    QString iconName(int32_t id) const { return m_icons.value(id); }
    // The frame's own string for a plug-in's tool, by its command text
    // ("MathematicsPlugIn.ID_MATH_2D_RHOMBUS"): shown when the plug-in gives
    // the tool's button no caption. Empty when the frame has none. These
    // tools are no frame commands: the table neither names nor numbers them.
    QString pluginToolString(const QString& command) const { return m_toolStrings.value(command); }

    // Reads a command file into the table; answers the number of commands
    // taken. Bad entries (no or duplicate name, id outside 0..2^31-1, names
    // without the ID_/IDC_/IDR_ prefix) are refused with a log line. The
    // file's plug-in tool strings ("PluginTool": a command text of a plug-in
    // name, a full stop and a command name, and a string) are kept beside
    // the commands; one without such a text or a string, or a second for the
    // same text, is refused with a log line.
    int load(const QString& path);
    void clear();

    // Puts the command strings of a language in place of the English ones:
    // "<folder>/<language id>.xml" (<Strings><String id="..">text</String>).
    // Commands the file does not translate, and every command when there is
    // no file, keep their English string. 1033 restores English. Answers the
    // number of strings translated.
    int applyLanguage(const QString& folder, uint16_t languageId);

private:
    QHash<QString, int32_t> m_byName;
    QHash<int32_t, QString> m_byId;
    QHash<int32_t, QString> m_strings;
    QHash<int32_t, QString> m_english;
    QHash<int32_t, QString> m_icons;
    QHash<QString, QString> m_toolStrings;
};

// The process-wide table: on first use the built-in commands
// (frame/commands/BuiltinCommands.h), then the strings and icons of the data
// file.
CommandNameTable& GetCommandNameTable();
// Empties the process-wide table and fills it again as on first use (no
// plug-in names: the plug-in counter starts again at 43802).
void restoreShippedCommandTable();
// The data file the process-wide table reads ("<module folder>/FrameData/Commands.xml").
QString commandDataFile();
// The folder of the translated command strings ("FrameData/Strings").
QString commandStringsFolder();
// Another folder of translated strings (a data root's own; empty: the shipped folder).
void setCommandStringsFolder(const QString& folder);

// The frame's commands by name and name by id: the table's pairs, then the
// frame's own commands beside them (frame/commands/BuiltinCommands.h).
// -1 for an unknown name.
int32_t GetCommandIdByName(const QString& name);
// Empty for an id without a name.
QString GetCommandNameById(int32_t id);

// The id of a name (the table's or the frame's own), or the next id from the
// plug-in counter (43802, 43803, ...) which the table then learns.
int32_t GetOrAssignCommandId(const QString& name);
// The next id the counter would give.
int32_t nextPluginCommandId();

// Reads a decimal id from a text: refused (false) for anything but digits
// with an optional sign, and for values outside 0..2^31-1.
bool parseCommandId(const QString& text, int32_t* id);

} // namespace kp::frame
