#include "plugins/tools/shell/KpToolStrings.h"

#include <iterator>

namespace kp::gizmark {

namespace {

struct ToolText {
    uint32_t id;
    uint16_t language;
    const char16_t* text;
};

const ToolText kTexts[] = {
    {IDS_OPENFILE_ERROR_CAPTION, 1033, u"Open file error"},
    {IDS_OPENFILE_ERROR_TEXT, 1033, u"File error or no corresponding decoder"},
    {IDS_OK, 1033, u"Ok"},
    {40009, 1033, u"Angle"},
    {40007, 1033, u"Arc"},
    {40008, 1033, u"Sector"},
    {IDS_MENU_FOOT_LENGTH, 1033, u"Foot length"},
    {32780, 1033, u"Short"},
    {32781, 1033, u"Medium"},
    {32782, 1033, u"Length"},
    {IDS_MENU_SIZE, 1033, u"Size"},
    {40012, 1033, u"Large"},
    {40011, 1033, u"Medium"},
    {40010, 1033, u"Small"},
    {40005, 1033, u"Reset"},
    {32808, 1033, u"Flip"},
    {32778, 1033, u"Topmost"},
    {40006, 1033, u"Exit"},
    {118, 1033, u"Image capture"},
    {10301, 1033, u"Screen"},
    {10302, 1033, u"Region"},
    {10303, 1033, u"Irregular"},
    {10304, 1033, u"Capture writing content "},
    {10305, 1033, u"Save"},
    {10306, 1033, u"Import"},
    {10307, 1033, u"Import and save"},
    {11801, 1033, u"Screen capture is not available on this desktop"},
    {IDS_OPENFILE_ERROR_CAPTION, 1031, u"Fehler beim Öffnen der Datei"},
    {IDS_OPENFILE_ERROR_TEXT, 1031, u"Dateifehler oder kein passender Decoder"},
};

uint16_t g_language = kEnglish;

const char16_t* find(uint32_t id, uint16_t language) {
    for (const ToolText& t : kTexts)
        if (t.id == id && t.language == language) return t.text;
    return nullptr;
}

} // namespace

uint16_t toolLanguage() { return g_language; }

void setToolLanguage(uint16_t language) {
    if (language != 0) g_language = language;
}

QString ToolString(uint32_t id, uint16_t language) {
    const char16_t* text = find(id, language);
    if (!text && language != kEnglish) text = find(id, kEnglish);
    return text ? QString::fromUtf16(text) : QString();
}

QString ToolString(uint32_t id) { return ToolString(id, g_language); }

} // namespace kp::gizmark
