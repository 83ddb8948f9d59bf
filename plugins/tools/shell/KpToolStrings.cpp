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
