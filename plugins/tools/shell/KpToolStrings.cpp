/*
 * Looks up the tools' texts in one fixed table by number and language. The one-argument ToolString
 * adds the current language, which setToolLanguage changes, and the two-argument form does the
 * search and the fall back to English. A text is chosen at the moment of the call, so a language
 * change does not touch strings already handed out.
 */
#include "plugins/tools/shell/KpToolStrings.h"

#include <iterator>

namespace kp::gizmark {

namespace {

struct ToolText {
    uint32_t id;
    uint16_t language;
    const char16_t* text;
};

// Each row is found by number and language together, never by its text: "Topmost" stands under
// 32778, 32775 and 32774 because different menus use it. Rows may stand in any order. A new text
// needs its 1033 row, since that is the one the fall back looks for; rows in other languages are
// optional.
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
    {11802, 1033, u"Drag over the area to capture - Esc cancels"},
    {11803, 1033, u"Draw around the area to capture - Esc cancels"},
    // Menu 207 (the curtain and the wrap screen) and menu 208 (the spotlight).
    {10101, 1033, u"Move vertically"},
    {10102, 1033, u"Move horizontally"},
    {10105, 1033, u"Adjust color"},
    {10106, 1033, u"Adjust picture"},
    {2071, 1033, u"Photo location"},
    {10108, 1033, u"Stretching"},
    {10109, 1033, u"Tile"},
    {10104, 1033, u"Reset"},
    {10107, 1033, u"Specify rectangle"},
    {32775, 1033, u"Topmost"},
    {10103, 1033, u"Exit"},
    {2081, 1033, u"Transparency"},
    {10201, 1033, u"Opaque"},
    {10202, 1033, u"10%"},
    {10203, 1033, u"25%"},
    {10204, 1033, u"50%"},
    {10205, 1033, u"75%"},
    {10206, 1033, u"90%"},
    {2082, 1033, u"Shape"},
    {10207, 1033, u"Rectangle"},
    {10208, 1033, u"Circular"},
    {10209, 1033, u"Triangle"},
    {10210, 1033, u"Arch"},
    {10211, 1033, u"Five-pointed star"},
    {10212, 1033, u"Reset"},
    {10215, 1033, u"Specified rectangular area"},
    {10214, 1033, u"Color"},
    {32774, 1033, u"Topmost"},
    {10213, 1033, u"Exit"},
    // Dialog 211 (the viewer).
    {208, 1033, u"Open the file"},
    {209, 1033, u"Close the file"},
    {211, 1033, u"Maximize"},
    {210, 1033, u"Minimize"},
    {212, 1033, u"Restore"},
    {213, 1033, u"Exit"},
    {40013, 1033, u"Please install the GStreamer media plug-ins (gstreamer1.0-plugins-good, -bad and gstreamer1.0-libav), otherwise this feature is not available!"},
    {IDS_OPENFILE_ERROR_CAPTION, 1031, u"Fehler beim Öffnen der Datei"},
    {IDS_OPENFILE_ERROR_TEXT, 1031, u"Dateifehler oder kein passender Decoder"},
};

// One value for the whole module, shared by every caller of these functions.
uint16_t g_language = kEnglish;

// Walks the table from the top and takes the first match, so a second row with the same number and
// language would never be reached. The answer points to a literal that lives as long as the
// module; null means no such row.
const char16_t* find(uint32_t id, uint16_t language) {
    for (const ToolText& t : kTexts)
        if (t.id == id && t.language == language) return t.text;
    return nullptr;
}

} // namespace

uint16_t toolLanguage() { return g_language; }

void setToolLanguage(uint16_t language) {
    // The language is not checked against the table: one without any rows is accepted, and its
    // texts then come out in English.
    if (language != 0) g_language = language;
}

QString ToolString(uint32_t id, uint16_t language) {
    const char16_t* text = find(id, language);
    // With language 1031, IDS_OK has no row, so the second search gives "Ok", while
    // IDS_OPENFILE_ERROR_CAPTION is found in German at once. A miss in English is not searched
    // again.
    if (!text && language != kEnglish) text = find(id, kEnglish);
    return text ? QString::fromUtf16(text) : QString();
}

QString ToolString(uint32_t id) { return ToolString(id, g_language); }

} // namespace kp::gizmark
