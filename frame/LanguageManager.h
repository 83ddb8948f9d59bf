// The language manager: which interface language is current, the languages
// the product offers (Configure.xml, section ResLanguages: DefaultLangID and
// LangIDs), a command id per language for the language menu, and the choice
// written back. Also the routines that turn command ids into command strings
// and icon files.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>

namespace kp::frame {

struct LanguageRecord {
    int32_t commandId = 0;
    uint16_t languageId = 0;
    QString name;
    QString description;
};

class CLanguageMangerEx {
public:
    CLanguageMangerEx();

    // Reads ResLanguages of the configuration file and sets the current language.
    void LoadLanguageID(const QString& configurePath);
    // Offers the language of every translated string table in the folder
    // ("<language id>.xml" of a language the product knows) beside the
    // configured ones, and English, whose texts are built in, with them.
    // Returns how many languages it added.
    int OfferTranslatedLanguages(const QString& stringsFolder);
    // Writes the current language as DefaultLangID (other content kept).
    bool SaveLanguageID(const QString& configurePath) const;

    uint16_t GetLangID() const { return m_current; }
    void setCurrentLanguage(uint16_t id) { m_current = id; }
    uint16_t GetSupportedLangID(int32_t commandId) const;
    int32_t GetLangCommandID(uint16_t languageId);
    // Adds a record when none exists for the id; false when it exists or the id is 0.
    bool RegisterExtraLanguage(uint16_t languageId, const QString& name);
    const LanguageRecord* GetDllInfo(uint16_t languageId) const;
    const QList<LanguageRecord>& records() const { return m_records; }
    // Right-to-left layout for Arabic, Hebrew, Persian.
    static bool isRightToLeft(uint16_t languageId);

    // The name of a language in its own language (empty when unknown).
    static QString languageName(uint16_t id);
    // The 36 languages the string tables are made for.
    static const QList<uint16_t>& supportedLanguages();

    // The system's default language: from the process locale.
    std::function<uint16_t()> systemDefaultLanguage;

private:
    void addRecord(uint16_t id);

    uint16_t m_current = 0;
    uint16_t m_fallback = 1033;
    QList<LanguageRecord> m_records;
    QHash<uint16_t, int> m_recordIndex;
};

CLanguageMangerEx& languageManager();
// Bidirectional map of language ids and command ids, process-wide; new ids
// from 43501 on.
int32_t languageCommandId(uint16_t languageId);
uint16_t languageOfCommand(int32_t commandId); // 0 for none
// Forgets every id given: the next language asked gets 43501 again (a
// process that starts its frame over, as the test programs between cases).
void forgetLanguageCommandIds();
// The locale of a language id (numbers, dates, the text direction); C for an unknown id.
QLocale localeOfLanguage(uint16_t languageId);

// The command string of an id split into the button text and the tooltip
// ("prompt\ntext\ntip"): false with both empty for an id without a string.
bool LoadCommandString(QString* text, QString* tooltip, int32_t id);
// The frame's own string for a plug-in's tool by its command text, split the
// same way, and its description (the prompt, empty when the string has
// none): false with all empty when the frame has no string for the tool.
bool LoadPluginToolString(QString* text, QString* tooltip, QString* description, const QString& command);
// The icon file of a command in the icon set ("<program>/Image/Interface/
// <set>/<w>_<h>[_L]/<name>.png"); empty when there is no such file.
QString GetCommandIconPath(int32_t id, int width, int height, bool largeIconOption, int smallIconSize);
// The icon of a command: its icon file, else its freedesktop theme icon,
// else a drawn tile with the command's initial, so no button is ever empty.
QIcon commandIcon(int32_t id, int size);

} // namespace kp::frame
