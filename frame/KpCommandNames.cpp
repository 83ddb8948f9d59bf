#include "frame/KpCommandNames.h"

#include "frame/commands/BuiltinCommands.h"

#include "platform/win/KpModuleLoader.h"
#include "platform/xml/KpXml.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(frameLog, "kp.frame")

namespace kp::frame {

namespace {
constexpr int32_t kFirstPluginCommandId = 43802;
int32_t g_nextPluginId = kFirstPluginCommandId;

bool hasCommandPrefix(const QString& name) {
    return name.startsWith(u"ID_") || name.startsWith(u"IDC_") || name.startsWith(u"IDR_");
}
} // namespace

bool parseCommandId(const QString& text, int32_t* id) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < 0 || value > INT32_MAX) return false;
    if (id) *id = static_cast<int32_t>(value);
    return true;
}

bool CommandNameTable::GetValue(const QString& name, int32_t* id) const {
    auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd()) return false;
    if (id) *id = it.value();
    return true;
}

bool CommandNameTable::GetKey(int32_t id, QString* name) const {
    auto it = m_byId.constFind(id);
    if (it == m_byId.constEnd()) return false;
    if (name) *name = it.value();
    return true;
}

bool CommandNameTable::InsertValue(int32_t id, const QString& name) {
    if (name.isEmpty() || id < 0 || m_byName.contains(name) || m_byId.contains(id)) return false;
    m_byName.insert(name, id);
    m_byId.insert(id, name);
    return true;
}

void CommandNameTable::clear() {
    m_byName.clear();
    m_byId.clear();
    m_strings.clear();
    m_english.clear();
    m_icons.clear();
    m_toolStrings.clear();
}

int CommandNameTable::applyLanguage(const QString& folder, uint16_t languageId) {
    m_strings = m_english;
    if (languageId == 1033) return 0;
    const QString path = folder + u'/' + QString::number(languageId) + QStringLiteral(".xml");
    if (!QFileInfo::exists(path)) {
        qCInfo(frameLog) << "no command strings for language" << languageId << "- English is shown";
        return 0;
    }
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &result);
    if (!result.ok()) {
        qCWarning(frameLog) << "command strings" << path << "cannot be read:" << result.message << "- English is shown";
        return 0;
    }
    int taken = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("String"))) {
        int32_t id = -1;
        const QString idText = e.attributeOr(QStringLiteral("id"), {});
        if (!parseCommandId(idText, &id) || (!m_byId.contains(id) && !m_english.contains(id))) {
            qCWarning(frameLog) << "command string" << idText << "in" << path << "refused: no such command";
            continue;
        }
        const QString text = e.text();
        if (text.isEmpty()) continue;
        m_strings.insert(id, text);
        ++taken;
    }
    return taken;
}

int CommandNameTable::load(const QString& path) {
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(path, &result);
    if (!result.ok()) {
        qCWarning(frameLog) << "command file" << path << "cannot be read:" << result.message;
        return 0;
    }
    int taken = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("Command"))) {
        const QString name = e.attributeOr(QStringLiteral("name"), {});
        const QString idText = e.attributeOr(QStringLiteral("id"), {});
        int32_t id = -1;
        if (!parseCommandId(idText, &id)) {
            qCWarning(frameLog) << "command" << name << "refused: id" << idText << "is not in 0..2147483647";
            continue;
        }
        if (!hasCommandPrefix(name)) {
            qCWarning(frameLog) << "command" << id << "refused: name" << name << "lacks ID_/IDC_/IDR_";
            continue;
        }
        // A name the table already holds under the same id (a built-in
        // command), or one of the frame's own commands, only gains its
        // string and icon here.
        int32_t known = -1;
        const bool same = GetValue(name, &known) && known == id;
        const char* own = frameOwnCommandName(id);
        const bool frameOwn = own && name == QLatin1StringView(own);
        if (!same && !frameOwn && !InsertValue(id, name)) {
            qCWarning(frameLog) << "command" << name << id << "refused: name or id already in the table";
            continue;
        }
        m_strings.insert(id, e.attributeOr(QStringLiteral("string"), {}));
        m_english.insert(id, m_strings.value(id));
        const QString icon = e.attributeOr(QStringLiteral("icon"), {});
        if (!icon.isEmpty()) m_icons.insert(id, icon);
        ++taken;
    }
    for (const kp::xml::Element& e : doc.documentElement().childElements(QStringLiteral("PluginTool"))) {
        const QString command = e.attributeOr(QStringLiteral("command"), {});
        const QString string = e.attributeOr(QStringLiteral("string"), {});
        const qsizetype stop = command.indexOf(u'.');
        if (stop <= 0 || !hasCommandPrefix(command.mid(stop + 1)) || string.isEmpty()) {
            qCWarning(frameLog) << "plug-in tool string" << command << "refused: no plug-in command text or no string";
            continue;
        }
        if (m_toolStrings.contains(command)) {
            qCWarning(frameLog) << "plug-in tool string" << command << "refused: the tool has one already";
            continue;
        }
        m_toolStrings.insert(command, string);
    }
    return taken;
}

namespace {
QString& stringsFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

void setCommandStringsFolder(const QString& folder) { stringsFolderOverride() = folder; }

QString commandStringsFolder() {
    if (!stringsFolderOverride().isEmpty()) return stringsFolderOverride();
    return QFileInfo(commandDataFile()).absolutePath() + QStringLiteral("/Strings");
}

QString commandDataFile() {
    const QString module = kp::win::modulePathContaining(reinterpret_cast<const void*>(&commandDataFile));
    return QFileInfo(module).absolutePath() + QStringLiteral("/FrameData/Commands.xml");
}

CommandNameTable& GetCommandNameTable() {
    static CommandNameTable* table = [] {
        auto* t = new CommandNameTable;
        insertBuiltinCommands(*t);
        t->load(commandDataFile());
        return t;
    }();
    return *table;
}

void restoreShippedCommandTable() {
    CommandNameTable& table = GetCommandNameTable();
    table.clear();
    insertBuiltinCommands(table);
    table.load(commandDataFile());
    // The plug-in names went with the table: their ids are given from the start again.
    g_nextPluginId = kFirstPluginCommandId;
}

int32_t GetCommandIdByName(const QString& name) {
    int32_t id = -1;
    return GetCommandNameTable().GetValue(name, &id) ? id : frameOwnCommandId(name);
}

QString GetCommandNameById(int32_t id) {
    QString name;
    if (!GetCommandNameTable().GetKey(id, &name))
        if (const char* own = frameOwnCommandName(id)) name = QString::fromLatin1(own);
    return name;
}

int32_t nextPluginCommandId() { return g_nextPluginId; }

int32_t GetOrAssignCommandId(const QString& name) {
    CommandNameTable& table = GetCommandNameTable();
    int32_t id = -1;
    if (table.GetValue(name, &id)) return id;
    if (name.isEmpty()) return -1;
    if (const int32_t own = frameOwnCommandId(name); own >= 0) return own;
    // Skip ids the table already holds (a command file may use the range).
    while (!table.InsertValue(g_nextPluginId, name)) {
        if (g_nextPluginId == INT32_MAX) return -1;
        ++g_nextPluginId;
    }
    return g_nextPluginId++;
}

} // namespace kp::frame
