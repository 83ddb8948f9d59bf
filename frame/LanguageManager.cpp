/*
 * Picks the current interface language and builds the list of offered ones, and turns command ids
 * into texts and icons. LoadLanguageID rebuilds the records from the configuration, so
 * OfferTranslatedLanguages has to run after it to add to them; SaveLanguageID writes the choice
 * back. Command ids come from one process-wide map that the records and the menu lookups share.
 * The icon routines try a file first, then the theme, then a drawn tile that uses the command's
 * text.
 */
#include "frame/LanguageManager.h"

#include "frame/KpCommandNames.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "helpers/KpHelperString.h"
#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>

#include <array>

Q_DECLARE_LOGGING_CATEGORY(frameLog)

namespace kp::frame {

namespace {

struct NamedLanguage {
    uint16_t id;
    const char* name;
};
// In the order the table is searched.
constexpr std::array<NamedLanguage, 43> kLanguageNames = {{
    {2052, "中文简体"}, {1028, "中文繁體"}, {1033, "English"}, {1042, "한국어"}, {1036, "Français"},
    {1049, "Русский"}, {1041, "日本語"}, {1045, "Polski"}, {1035, "suomi"}, {3082, "Español"},
    {1038, "Magyar"}, {1040, "Italiano"}, {1037, "עברית"}, {1087, "КАЗАК"}, {1051, "slovenčina"},
    {1061, "Eesti"}, {1054, "ไทย"}, {1065, "فارسی"}, {1104, "Mongolian"}, {1105, "Tibetan"},
    {1025, "العربية"}, {1031, "Deutsch"}, {1032, "Ελληνικά"}, {1050, "Hrvatski"}, {1029, "Čeština"},
    {1030, "Dansk"}, {1043, "Nederlands"}, {1062, "Latviešu valoda"}, {1063, "Lietuvių"}, {1044, "Norsk"},
    {2070, "Português (Portugal)"}, {1046, "Português (Brasil)"}, {1048, "Română"}, {2074, "српском језику"},
    {1060, "slovenščina"}, {1053, "Svenska"}, {1058, "українська"}, {1055, "Turkish"}, {1026, "България"},
    {1057, "Indonesian"}, {1086, "Bahasa Melayu"}, {1066, "Tiếng Việt"}, {1124, "Tagalog"},
}};

constexpr int32_t kFirstLanguageCommandId = 43501;

// The two maps mirror each other and must be filled together; next is the id that the next new
// language gets.
struct LanguageCommands {
    QHash<uint16_t, int32_t> byLanguage;
    QHash<int32_t, uint16_t> byCommand;
    int32_t next = kFirstLanguageCommandId;
};
LanguageCommands& languageCommands() {
    static LanguageCommands c;
    return c;
}

// A language id from a configuration text: decimal 1..65535, else 0.
uint16_t parseLanguageId(const QString& text, bool* ok) {
    bool good = false;
    const qint64 v = text.trimmed().toLongLong(&good, 10);
    // A plain "0" passes with ok true, so callers can tell "not set" from a refused text: "70000"
    // or "abc" gives 0 with ok false.
    if (!good || v < 0 || v > 0xFFFF) {
        *ok = false;
        return 0;
    }
    *ok = true;
    return static_cast<uint16_t>(v);
}

// The Windows language ids of the languages the product offers, by locale name.
const QHash<QString, uint16_t>& localeLanguageIds() {
    // Chinese and Portuguese are keyed with their territory because each has two ids here; the
    // others are keyed by language alone.
    static const QHash<QString, uint16_t> ids = {
        {"zh_CN", 2052}, {"zh_TW", 1028}, {"en", 1033}, {"ko", 1042}, {"fr", 1036}, {"ru", 1049}, {"ja", 1041},
        {"pl", 1045}, {"fi", 1035}, {"es", 3082}, {"hu", 1038}, {"it", 1040}, {"he", 1037}, {"kk", 1087},
        {"sk", 1051}, {"et", 1061}, {"th", 1054}, {"fa", 1065}, {"mn", 1104}, {"bo", 1105}, {"ar", 1025},
        {"de", 1031}, {"el", 1032}, {"hr", 1050}, {"cs", 1029}, {"da", 1030}, {"nl", 1043}, {"lv", 1062},
        {"lt", 1063}, {"nb", 1044}, {"pt_PT", 2070}, {"pt_BR", 1046}, {"ro", 1048}, {"sr", 2074}, {"sl", 1060},
        {"sv", 1053}, {"uk", 1058}, {"tr", 1055}, {"bg", 1026}, {"id", 1057}, {"ms", 1086}, {"vi", 1066},
        {"fil", 1124}};
    return ids;
}

uint16_t localeLanguageId() {
    const QHash<QString, uint16_t>& ids = localeLanguageIds();
    const QLocale locale = QLocale::system();
    const QString full = locale.name();
    // The full name goes first, so "pt_BR" gives 1046. Otherwise the part before the underscore
    // decides: "de_AT" becomes "de" and gives 1031, while "zh_HK" becomes "zh", which has no
    // entry, and gives 1033.
    if (ids.contains(full)) return ids.value(full);
    return ids.value(full.section(u'_', 0, 0), 1033);
}

} // namespace

// The system language is held as a replaceable function, so a caller can put another source in its
// place before loading.
CLanguageMangerEx::CLanguageMangerEx() : systemDefaultLanguage(localeLanguageId) {}

const QList<uint16_t>& CLanguageMangerEx::supportedLanguages() {
    // Narrower than the name table: 1032, for example, has a name but is not listed here, so a
    // string table for it is not offered, although LangIDs may still name it.
    static const QList<uint16_t> ids = {1025, 1028, 1029, 1030, 1031, 1033, 1035, 1036, 1037, 1038, 1040, 1041,
                                        1042, 1043, 1044, 1045, 1046, 1048, 1049, 1051, 1053, 1054, 1055, 1057,
                                        1061, 1065, 1066, 1086, 1087, 1104, 1105, 1124, 2052, 2070, 2074, 3082};
    return ids;
}

QString CLanguageMangerEx::languageName(uint16_t id) {
    for (const NamedLanguage& l : kLanguageNames)
        if (l.id == id) return QString::fromUtf8(l.name);
    return {};
}

bool CLanguageMangerEx::isRightToLeft(uint16_t id) {
    // The low ten bits of a Windows language id are the primary language, so regional variants
    // count too: 1025 & 0x3FF is 0x01, 1065 & 0x3FF is 0x29.
    const uint16_t primary = id & 0x3FF;
    return primary == 0x01 || primary == 0x0D || primary == 0x29; // Arabic, Hebrew, Persian
}

// Ids are handed out in the order languages are first asked for: the first gets 43501, the second
// 43502, and asking again returns the same one.
int32_t languageCommandId(uint16_t languageId) {
    LanguageCommands& c = languageCommands();
    auto it = c.byLanguage.constFind(languageId);
    if (it != c.byLanguage.constEnd()) return it.value();
    const int32_t id = c.next++;
    c.byLanguage.insert(languageId, id);
    c.byCommand.insert(id, languageId);
    return id;
}

QLocale localeOfLanguage(uint16_t languageId) {
    const QHash<QString, uint16_t>& ids = localeLanguageIds();
    // A reverse search by value; each id occurs once in the table, so the hash's unspecified order
    // does not affect the result.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (it.value() == languageId) return QLocale(it.key());
    return QLocale::c();
}

uint16_t languageOfCommand(int32_t commandId) { return languageCommands().byCommand.value(commandId, 0); }

// Records made earlier keep their old command ids, which no longer resolve after this; reload the
// languages before using their commands.
void forgetLanguageCommandIds() { languageCommands() = LanguageCommands{}; }

int32_t CLanguageMangerEx::GetLangCommandID(uint16_t languageId) { return languageCommandId(languageId); }

// A command that belongs to no language gives the current one, so applying the result changes
// nothing.
uint16_t CLanguageMangerEx::GetSupportedLangID(int32_t commandId) const {
    const uint16_t id = languageOfCommand(commandId);
    return id ? id : m_current;
}

// Adds the language or, when it is already there, refreshes its record in place. A repeated id in
// LangIDs therefore keeps its first position and makes no second entry, and m_recordIndex stays
// valid.
void CLanguageMangerEx::addRecord(uint16_t id) {
    LanguageRecord r{GetLangCommandID(id), id, languageName(id), {}};
    auto it = m_recordIndex.constFind(id);
    if (it != m_recordIndex.constEnd()) {
        m_records[it.value()] = r;
        return;
    }
    m_recordIndex.insert(id, m_records.size());
    m_records.append(r);
}

// The pointer goes into m_records, so use it before the list is next changed; an append may move
// the records.
const LanguageRecord* CLanguageMangerEx::GetDllInfo(uint16_t id) const {
    auto it = m_recordIndex.constFind(id);
    return it == m_recordIndex.constEnd() ? nullptr : &m_records[it.value()];
}

// Unlike addRecord this leaves an existing record alone, and the name is the caller's instead of
// the one from the name table.
bool CLanguageMangerEx::RegisterExtraLanguage(uint16_t id, const QString& name) {
    if (id == 0 || GetDllInfo(id)) return false;
    LanguageRecord r{GetLangCommandID(id), id, name, {}};
    m_recordIndex.insert(id, m_records.size());
    m_records.append(r);
    return true;
}

// A missing or unreadable file leaves an earlier choice and its records as they were; only when no
// language was set yet does the fallback at the end apply.
void CLanguageMangerEx::LoadLanguageID(const QString& configurePath) {
    kp::xml::Document doc;
    const bool loaded = !configurePath.isEmpty() && QFile::exists(configurePath) && doc.loadFile(configurePath).ok();
    if (loaded) {
        const kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("ResLanguages"));
        uint16_t def = 0;
        if (section) {
            const QString text = section.attributeOr(QStringLiteral("DefaultLangID"), QStringLiteral("0"));
            bool ok = false;
            def = parseLanguageId(text, &ok);
            if (!ok) qCWarning(frameLog) << "Configure.xml: DefaultLangID" << text << "refused; the system language is used";
        }
        // Zero stands for a missing section, a missing or refused DefaultLangID, or a plain "0".
        if (def == 0) def = systemDefaultLanguage ? systemDefaultLanguage() : 1033;
        const uint16_t primary = def & 0x3FF;
        m_current = 0;
        m_records.clear();
        m_recordIndex.clear();
        QStringList pieces;
        if (section) KpHelperString::Split(section.attributeOr(QStringLiteral("LangIDs"), {}), QStringLiteral(";"), pieces);
        bool exact = false;
        for (const QString& piece : pieces) {
            bool ok = false;
            const uint16_t id = parseLanguageId(piece, &ok);
            if (!ok || id == 0) {
                qCWarning(frameLog) << "Configure.xml: language id" << piece << "refused";
                continue;
            }
            // Chooses the current language from the list: a listed id with the default's primary
            // language is taken until the exact id turns up, which then stays. With default 2052
            // and "1028;2052;1033", 1028 matches first (both have primary 4), then 2052 replaces
            // it and ends the search. Without 2052 in the list, 1028 would remain.
            if (!exact) {
                if ((id & 0x3FF) == primary) m_current = id;
                if (id == def) exact = true;
            }
            addRecord(id);
        }
    }
    // No listed language matched, or nothing was ever loaded: 1033 becomes current and gets a
    // record, so the current language is among the offered ones.
    if (m_current == 0) {
        m_current = m_fallback;
        addRecord(m_fallback);
    }
}

int CLanguageMangerEx::OfferTranslatedLanguages(const QString& stringsFolder) {
    if (stringsFolder.isEmpty()) return 0;
    // Sorting by file name gives the added records the same order on each run.
    const QFileInfoList tables =
        QDir(stringsFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    int added = 0;
    for (const QFileInfo& table : tables) {
        bool ok = false;
        // Only the last suffix is cut off: "1036.xml" gives 1036, but "1036.bak.xml" leaves
        // "1036.bak" and is passed over.
        const uint16_t id = parseLanguageId(table.completeBaseName(), &ok);
        if (!ok || id == 0 || GetDllInfo(id)) continue;
        if (!supportedLanguages().contains(id)) {
            qCInfo(frameLog) << "string table" << table.fileName() << "names no language the product knows";
            continue;
        }
        addRecord(id);
        ++added;
    }
    // English joins only when a table added something, and it counts: one new "1036.xml" without a
    // record for 1033 returns 2.
    if (added > 0 && !GetDllInfo(1033)) {
        addRecord(1033);
        ++added;
    }
    return added;
}

bool CLanguageMangerEx::SaveLanguageID(const QString& configurePath) const {
    if (configurePath.isEmpty()) return false;
    kp::xml::Document doc;
    // A file that is missing, does not parse or has another root element is replaced by a new
    // document; otherwise the loaded one is changed, so its LangIDs survive.
    if (!QFile::exists(configurePath) || !doc.loadFile(configurePath).ok() ||
        doc.documentElement().tagName() != u"Configuration")
        doc = kp::xml::Document::fromXml(QStringLiteral("<Configuration/>"));
    kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("ResLanguages"));
    if (!section) section = doc.documentElement().appendChildElement(QStringLiteral("ResLanguages"));
    section.setAttributeUInt32(QStringLiteral("DefaultLangID"), m_current);
    return doc.saveFile(configurePath).ok();
}

CLanguageMangerEx& languageManager() {
    static CLanguageMangerEx m;
    return m;
}

namespace {
// A command string ("prompt\ntext\ntip") split into its button text and
// tooltip; false with both empty for an empty string.
bool splitCommandString(const QString& s, QString* text, QString* tooltip) {
    if (text) text->clear();
    if (tooltip) tooltip->clear();
    if (s.isEmpty()) return false;
    // "a\nb\nc" gives text b and tooltip c, "a\nb" gives b for both, and a single part serves as
    // both. Either output may be null.
    const QStringList parts = s.split(u'\n');
    if (parts.size() == 1) {
        if (text) *text = s;
        if (tooltip) *tooltip = s;
        return true;
    }
    if (text) *text = parts.at(1);
    if (tooltip) *tooltip = parts.size() > 2 ? parts.at(2) : parts.at(1);
    return true;
}
} // namespace

bool LoadCommandString(QString* text, QString* tooltip, int32_t id) {
    return splitCommandString(GetCommandNameTable().commandString(id), text, tooltip);
}

bool LoadPluginToolString(QString* text, QString* tooltip, QString* description, const QString& command) {
    const QString s = GetCommandNameTable().pluginToolString(command);
    if (description) {
        // A string of one part is the button text itself, so it yields no description.
        const QStringList parts = s.split(u'\n');
        *description = parts.size() > 1 ? parts.first() : QString();
    }
    return splitCommandString(s, text, tooltip);
}

QString GetCommandIconPath(int32_t id, int width, int height, bool largeIconOption, int smallIconSize) {
    const QString name = GetCommandNameById(id);
    if (name.isEmpty()) return {};
    CUIBuilder* builder = state().builder;
    // The "_L" variant needs a builder that is not in the young pupil setting and an existing
    // frame window; without these the plain folder is used.
    const bool plain = !builder || builder->isYoungPupil() || !state().frameWindow;
    QString size = QStringLiteral("%1_%2").arg(width).arg(height);
    // With the option on and a small size of 32, a 48 by 48 request looks in "48_48_L", a 32 by 32
    // one in "32_32".
    if (!plain && largeIconOption && width > smallIconSize) size += QStringLiteral("_L");
    const QString set = builder ? builder->iconSetName : QStringLiteral("Neutrality");
    const QString path = programFolder() + QStringLiteral("Image/Interface/") + set + u'/' + size + u'/' + name +
                         QStringLiteral(".png");
    return QFile::exists(path) ? path : QString();
}

QIcon commandIcon(int32_t id, int size) {
    // Passing the size as the small icon size too makes the width test fail, so the "_L" folder is
    // not used here.
    const QString file = GetCommandIconPath(id, size, size, false, size);
    if (!file.isEmpty()) {
        QIcon icon(file);
        if (!icon.isNull()) return icon;
    }
    const QString themeName = GetCommandNameTable().iconName(id);
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    // A drawn tile: the initial of the command's text on a tinted square.
    QString text;
    LoadCommandString(&text, nullptr, id);
    const QString initial = text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue follows from the id, so a command keeps its colour: 35377 * 47 % 360 is 239. The
    // unsigned cast keeps the remainder from going negative, which would be no valid hue.
    p.setBrush(QColor::fromHsv(static_cast<int>((static_cast<uint32_t>(id) * 47u) % 360u), 90, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    QFont font;
    // Three fifths of the tile, but at least 6 pixels: size 24 gives 14, size 8 would give 4 and
    // gets 6.
    font.setPixelSize(qMax(6, size * 3 / 5));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initial);
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace kp::frame
