// The built-in command-name table: its size, prefixes and telling rows, the
// agreement of the shipped command strings with it, and run-time names.
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/commands/BuiltinCommands.h"

#include "platform/xml/KpXml.h"

#include <gtest/gtest.h>

#include <QSet>

using kp::frame::CommandNameTable;
using kp::frame::GetCommandIdByName;
using kp::frame::GetCommandNameById;

namespace {

// Checks the command names from three sides that have to agree: a fresh CommandNameTable filled by
// insertBuiltinCommands, the process-wide table behind GetCommandIdByName and its sister
// functions, and the shipped XML file parsed again by the test itself. Tests that work on a local
// table leave shared state alone. The others share one table and one id counter within a process,
// so two of them call restoreShippedCommandTable before they count or read strings, and the last
// test needs a counter from which no id has yet been drawn.
CommandNameTable builtinOnly() {
    CommandNameTable t;
    kp::frame::insertBuiltinCommands(t);
    return t;
}

} // namespace

// The totals back each other up: 785 + 47 + 108 = 940, so a name with none of the three prefixes
// would leave the sum short of the table's count. Adding or removing a built-in command means
// changing the total and the count for its prefix together.
TEST(BuiltinCommandsTest, HoldsNineHundredFortyDistinctPairsByPrefix) {
    const CommandNameTable t = builtinOnly();
    EXPECT_EQ(t.count(), 940);
    int id = 0, idc = 0, idr = 0;
    // Both start at the far end, so the first id replaces them and the final values are the true
    // bounds of the list.
    int32_t low = INT32_MAX, high = 0;
    QSet<int32_t> ids;
    for (const kp::frame::BuiltinCommand& c : kp::frame::builtinCommands()) {
        const QString name = QString::fromLatin1(c.name);
        // The order of these tests does not matter: the third character of "IDC_" or "IDR_" is a
        // letter where "ID_" has the underscore, so no name matches two prefixes.
        if (name.startsWith(u"IDC_")) ++idc;
        else if (name.startsWith(u"IDR_")) ++idr;
        else if (name.startsWith(u"ID_")) ++id;
        // A set drops repeats, so a size of 940 at the end proves that no two names share an id.
        // The table's own count could not show which side of a pair was repeated.
        ids.insert(c.id);
        low = std::min(low, c.id);
        high = std::max(high, c.id);
        int32_t back = -1;
        EXPECT_TRUE(t.GetValue(name, &back) && back == c.id) << c.name;
    }
    EXPECT_EQ(id, 785);
    EXPECT_EQ(idc, 47);
    EXPECT_EQ(idr, 108);
    EXPECT_EQ(ids.size(), 940);
    EXPECT_EQ(low, kp::frame::kFirstBuiltinCommandId);
    EXPECT_EQ(high, kp::frame::kLastBuiltinCommandId);
}

// Spot checks with literal ids, independent of the list that fills the table. The test above
// compares the list with itself and would still pass if a name and its id were changed there;
// these rows would not.
TEST(BuiltinCommandsTest, TellingRowsAndMixedCaseNames) {
    const struct {
        const char16_t* name;
        int32_t id;
    } rows[] = {
        {u"ID_SLIDE_NEXT", 36505},          {u"ID_SLIDE_NEW_WHITE", 36304},
        {u"ID_SLIDE_NEW_TRANSPARENT_PPT", 36312}, {u"ID_SLIDE_DRAWBACKGROUND_PROPERTY", 36354},
        {u"ID_SLIDE_DRAWBACKGROUND_GRID_LETTER", 36365}, {u"ID_SLIDE_PRE", 36504},
        {u"ID_SLIDE_FITIN", 36607},         {u"ID_SLIDE_SHOW_OVER", 36626},
        {u"ID_TABS_THUMBNAIL", 38429},      {u"ID_TABS_PROPERTY_BROWSER", 38443},
        {u"ID_TABS_SLIDES", 38456},         {u"ID_SHORTCUTBAR_Material", 38453},
        {u"ID_SHORTCUTBAR_SubjectTool", 38454}, {u"ID_SHORTCUTBAR_ObjectTemplates", 38455},
        {u"ID_ITEM_TEXT_COMBO_FONT", 37149}, {u"ID_ITEM_TEXT_CHAR_UNDERLINE", 37153},
        {u"ID_UISTATE_DESKTOP_RETURN", 35333}, {u"ID_UISTATE_DESKTOP", 35334},
        {u"IDR_MENU_SUBJECT_SWITCH", 12044}, {u"ID_ITEM_IMAGE_FROMLIB", 37203},
        {u"ID_MEDIASTREAM_START", 37693},   {u"ID_PREEDU_BGIMAGE_BLANKPAGE", 43230},
        {u"ID_KP_ITEM_PLAYBACKLO0P", 36831}, {u"ID_KP_ITEM_PLAYBACK", 36830},
        {u"ID_MATH_2D_ARC", 39725},         {u"ID_MUSIC_JIANPU_HANDWRITING", 42428},
        {u"ID_KP_CLOUD_HOMEPAGE", 43169},   {u"ID_KP_CLOUD_LOGOUT", 43173},
        {u"ID_RENDERPROPERTY_TOTALBUCKETFILL", 37644}, {u"ID_TABS_UICUST_SETUP", 38441},
    };
    const CommandNameTable t = builtinOnly();
    for (const auto& r : rows) {
        const QString name = QString::fromUtf16(r.name);
        int32_t id = -1;
        EXPECT_TRUE(t.GetValue(name, &id)) << name.toStdString();
        EXPECT_EQ(id, r.id) << name.toStdString();
        QString back;
        // The reverse lookup has to give back the same spelling, mixed case included: 38453 must
        // return "ID_SHORTCUTBAR_Material", not an upper-case form.
        EXPECT_TRUE(t.GetKey(r.id, &back));
        EXPECT_EQ(back, name);
    }
    int32_t id = -1;
    // The stored name has a lower-case "l" as the second letter of "ElECTRIC". The two lookups
    // differ in that one letter, so the second fails as long as no case folding creeps in.
    EXPECT_TRUE(t.GetValue(u"ID_PHYS_ElECTRIC_BELL_LEGEND"_qs, &id));
    EXPECT_FALSE(t.GetValue(u"ID_PHYS_ELECTRIC_BELL_LEGEND"_qs, &id)) << "names are exact";
}

// Insertion reports what it added: 0 for the whole list and false for a single known pair. Filling
// a table twice is therefore harmless, and the count stays at 940.
TEST(BuiltinCommandsTest, TheSecondInsertionOfAPairChangesNothing) {
    CommandNameTable t = builtinOnly();
    EXPECT_EQ(kp::frame::insertBuiltinCommands(t), 0);
    EXPECT_FALSE(t.InsertValue(37693, u"ID_MEDIASTREAM_START"_qs));
    EXPECT_EQ(t.count(), 940);
    EXPECT_EQ(GetCommandIdByName(u"ID_MEDIASTREAM_START"_qs), 37693);
}

// An unknown name gives -1 and an unknown id gives an empty string. Neither case folding nor
// trimming is applied, so "id_slide_next" and "ID_SLIDE_NEXT " with its trailing blank both miss.
TEST(BuiltinCommandsTest, ProcessTableLooksUpByExactNameAndId) {
    const struct {
        const char16_t* name;
        int32_t id;
    } cases[] = {
        {u"ID_SLIDE_NEXT", 36505}, {u"id_slide_next", -1}, {u"ID_SLIDE_NEXT ", -1},
        {u"", -1},                 {u"ID_NEVER_THERE", -1}, {u"IDC_ITEM_VISUALIZER_STARTRECORD", 43048},
        {u"IDR_MAIN_TOOLBAR_PAGE", 12254},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandIdByName(QString::fromUtf16(c.name)), c.id) << QString::fromUtf16(c.name).toStdString();
    // -1 is also the answer to a failed name lookup, so passing such an answer straight back in
    // must give an empty name and not some command.
    for (int32_t unknown : {0, -1, 12001, 12005, 43231, 57373})
        EXPECT_TRUE(GetCommandNameById(unknown).isEmpty()) << unknown;
    EXPECT_EQ(GetCommandNameById(36505), u"ID_SLIDE_NEXT"_qs);
    for (const kp::frame::BuiltinCommand& c : kp::frame::builtinCommands())
        ASSERT_EQ(GetCommandIdByName(QString::fromLatin1(c.name)), c.id) << c.name;
}

// The shipped command strings name their commands; each name must be the
// built-in name of its id, so that the strings cannot drift to other ids.
TEST(BuiltinCommandsTest, ShippedCommandStringsAgreeWithTheBuiltinNames) {
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(kp::frame::commandDataFile(), &result);
    // A file that failed to parse could yield no elements, and the loop below would then pass
    // without checking anything.
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // The comparison uses a fresh table, so names that other tests have added to the process table
    // cannot hide a mismatch.
    const CommandNameTable t = builtinOnly();
    int checked = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(u"Command"_qs)) {
        const QString name = e.attributeOr(u"name"_qs, {});
        int32_t id = -1;
        ASSERT_TRUE(kp::frame::parseCommandId(e.attributeOr(u"id"_qs, {}), &id));
        int32_t builtin = -1;
        // Each entry is checked in one of two ways. A built-in name must carry its built-in id;
        // any other name must not sit on an id that the built-in table already uses, or one id
        // would mean two commands.
        if (t.GetValue(name, &builtin)) {
            EXPECT_EQ(id, builtin) << name.toStdString();
            ++checked;
        } else {
            QString other;
            EXPECT_FALSE(t.GetKey(id, &other)) << id << " is built in as " << other.toStdString();
        }
        QString text, tip;
        EXPECT_FALSE(kp::frame::GetCommandNameTable().commandString(id).isEmpty()) << id;
    }
    // A lower bound, not an exact count: it catches a file whose names have mostly stopped
    // matching, which the else branch alone would let through.
    EXPECT_GT(checked, 290);
}

// The process table holds the built-in pairs and no more once the shipped
// strings are read; the frame's own commands beside them (its bars, the tray
// state, the maths solids, ...) keep their names, strings and icons.
TEST(BuiltinCommandsTest, TheShippedTableHoldsTheBuiltinPairsAndTheFramesOwnCommandsKeepTheirNames) {
    // Has to come before the count, since the table is shared by the whole process and the 940
    // describes its shipped state.
    kp::frame::restoreShippedCommandTable();
    const CommandNameTable& table = kp::frame::GetCommandNameTable();
    EXPECT_EQ(table.count(), 940);
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(kp::frame::commandDataFile(), &result);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    int own = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(u"Command"_qs)) {
        const QString name = e.attributeOr(u"name"_qs, {});
        int32_t id = -1;
        ASSERT_TRUE(kp::frame::parseCommandId(e.attributeOr(u"id"_qs, {}), &id));
        EXPECT_EQ(GetCommandIdByName(name), id) << name.toStdString();
        EXPECT_EQ(GetCommandNameById(id), name) << id;
        EXPECT_FALSE(table.commandString(id).isEmpty()) << name.toStdString();
        // The icon attribute is optional; an entry without one is not required to have an icon
        // name.
        if (!e.attributeOr(u"icon"_qs, {}).isEmpty()) EXPECT_FALSE(table.iconName(id).isEmpty()) << name.toStdString();
        // The null output asks just whether the name is present. The frame's own commands are
        // missing here although GetCommandIdByName found them a few lines above: the name
        // functions reach further than the table's own pairs.
        if (!table.GetValue(name, nullptr)) {
            EXPECT_TRUE(kp::frame::frameOwnCommandName(id)) << name.toStdString() << " is neither built in nor the frame's own";
            ++own;
        }
    }
    // The loop proves that each extra entry in the file is an own command; the equal totals cover
    // the other direction, so an own command added without an entry in the file fails here.
    EXPECT_EQ(own, int(kp::frame::frameOwnCommands().size())) << "every own command has its strings in the shipped file";
    // A plug-in asking for an own name gets its id, not one of the counter's.
    const int32_t next = kp::frame::nextPluginCommandId();
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"IDR_MAIN_TOOLBAR"_qs), 13107);
    EXPECT_EQ(kp::frame::nextPluginCommandId(), next);
    // The table is held by reference, so this sees whether the request above slipped a pair into
    // it.
    EXPECT_EQ(table.count(), 940);
}

namespace {

// True when a menu text holds name parts run together ("Screenkeyboard" for
// ID_TOOL_SCREENKEYBOARD, "Handwritingreco setting"): a word of the text is
// two or more consecutive parts of the name, or one long part of it.
bool runsNamePartsTogether(const QString& name, const QString& text) {
    // Both sides are lower-cased, so "Newwhite" and "NEW_WHITE" can be compared letter by letter.
    const QStringList parts = name.toLower().split(u'_', Qt::SkipEmptyParts);
    for (const QString& word : text.toLower().split(u' ', Qt::SkipEmptyParts)) {
        // Starts at 1 to leave out the leading ID, IDC or IDR, which says nothing about the
        // wording.
        for (qsizetype first = 1; first < parts.size(); ++first) {
            QString joined;
            for (qsizetype last = first; last < parts.size(); ++last) {
                joined += parts.at(last);
                // For ID_SLIDE_NEW_WHITE, "new" + "white" equals the word "newwhite" and spans two
                // parts, so it counts. A single part counts only above 12 letters: "addtotemplate"
                // has 13 and is reported, while "spotlight" has 9 and passes as an ordinary word.
                if (joined == word && (last > first || joined.size() > 12)) return true;
            }
        }
    }
    return false;
}

} // namespace

// Begins by testing the helper on known good and bad texts, since a helper that always returned
// false would let the whole file through.
TEST(BuiltinCommandsTest, EveryShippedCommandHasAReadableTextTooltipAndDescription) {
    EXPECT_TRUE(runsNamePartsTogether(u"ID_KP_ITEM_ADDTOTEMPLATE"_qs, u"Addtotemplate"_qs));
    EXPECT_TRUE(runsNamePartsTogether(u"ID_SLIDE_NEW_WHITE"_qs, u"Page newwhite"_qs));
    EXPECT_TRUE(runsNamePartsTogether(u"ID_TOOL_SCREENKEYBOARD"_qs, u"Screenkeyboard"_qs));
    EXPECT_FALSE(runsNamePartsTogether(u"ID_TOOL_SPOTLIGHT"_qs, u"Spotlight"_qs));
    EXPECT_FALSE(runsNamePartsTogether(u"IDC_ITEM_VISUALIZER_SWITCHDEVICE"_qs, u"Switch Device"_qs));

    kp::frame::restoreShippedCommandTable();
    kp::xml::Result result;
    const kp::xml::Document doc = kp::xml::Document::fromFile(kp::frame::commandDataFile(), &result);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    auto expectReadable = [](const QString& name, const QString& string, const QString& text, const QString& tip) {
        const std::string what = name.toStdString();
        const QStringList parts = string.split(u'\n');
        // ASSERT leaves just the lambda, so a malformed string ends the checks for that one
        // command and the loop goes on. It also guards the at(1) and at(2) below.
        ASSERT_EQ(parts.size(), 3) << what << ": description, menu text and tooltip";
        EXPECT_EQ(text, parts.at(1)) << what;
        EXPECT_EQ(tip, parts.at(2)) << what;
        for (const QString& part : parts) {
            EXPECT_FALSE(part.isEmpty()) << what;
            EXPECT_EQ(part, part.trimmed()) << what;
            // Asks for "not lower case" instead of "upper case" so that texts starting with a
            // digit, such as "4:3", are accepted.
            EXPECT_FALSE(part.front().isLower()) << what << ": " << part.toStdString();
        }
        EXPECT_FALSE(runsNamePartsTogether(name, text)) << what << ": " << text.toStdString();
        EXPECT_FALSE(tip.endsWith(u"...")) << what << ": the dots belong to the menu only";
        EXPECT_NE(parts.at(0), text) << what << ": the description says more than the menu text";
        EXPECT_FALSE(parts.at(0).endsWith(u'.')) << what;
    };
    int checked = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(u"Command"_qs)) {
        const QString name = e.attributeOr(u"name"_qs, {});
        int32_t id = -1;
        ASSERT_TRUE(kp::frame::parseCommandId(e.attributeOr(u"id"_qs, {}), &id)) << name.toStdString();
        QString text, tip;
        ASSERT_TRUE(kp::frame::LoadCommandString(&text, &tip, id)) << name.toStdString();
        expectReadable(name, kp::frame::GetCommandNameTable().commandString(id), text, tip);
        ++checked;
    }
    // An exact count, so adding a command to the shipped file or taking one out means updating
    // this number.
    EXPECT_EQ(checked, 416);
    // The frame's strings for plug-in tools: as readable, each for a tool
    // that stays the plug-in's (its name is no frame command).
    int tools = 0;
    for (const kp::xml::Element& e : doc.documentElement().childElements(u"PluginTool"_qs)) {
        const QString command = e.attributeOr(u"command"_qs, {});
        // Takes what follows the first dot: "Gizmo.Other" gives "Other". Without a dot indexOf
        // returns -1, and mid(0) keeps the whole string.
        const QString name = command.mid(command.indexOf(u'.') + 1);
        QString text, tip, description;
        ASSERT_TRUE(kp::frame::LoadPluginToolString(&text, &tip, &description, command)) << command.toStdString();
        expectReadable(name, kp::frame::GetCommandNameTable().pluginToolString(command), text, tip);
        EXPECT_EQ(description, e.attributeOr(u"string"_qs, {}).section(u'\n', 0, 0)) << command.toStdString();
        // Both the short and the qualified name are tried. GetCommandIdByName is the right call
        // for this, because GetOrAssignCommandId would give an unknown name an id and move the
        // counter.
        EXPECT_EQ(GetCommandIdByName(name), -1) << command.toStdString() << " is a frame command";
        EXPECT_EQ(GetCommandIdByName(command), -1) << command.toStdString() << " is a frame command";
        ++tools;
    }
    EXPECT_EQ(tools, 11);

    // Exact wording for a few commands, including two whose menu text and tooltip differ:
    // "About..." loses its dots in the tooltip, and "Mouse" becomes "Mouse Mode".
    struct Case {
        const char16_t* name;
        const char16_t* text;
        const char16_t* tip;
    } cases[] = {
        {u"ID_KP_FILE_NEW", u"New", u"New"},
        {u"ID_KP_FILE_SAVEAS", u"Save as", u"Save as"},
        {u"ID_KP_FILE_EMAIL_TEV", u"Tev attachment", u"Tev attachment"},
        {u"ID_SYSTEM_SETUP", u"System configuration", u"System configuration"},
        {u"ID_SYSTEM_ABOUT", u"About...", u"About"},
        {u"ID_SYSTEM_EXIT", u"Exit", u"Exit"},
        {u"ID_TOOL_SCREENKEYBOARD", u"Screen Keyboard", u"Screen Keyboard"},
        {u"ID_RENDERPROPERTY_TOTALCOLOR", u"Pen Colour", u"Pen Colour"},
        {u"ID_RENDERPROPERTY_WIDTH_MIDDLE", u"Medium", u"Medium"},
        {u"ID_ITEM_VIDEO_SIXTEENTHANNINASIZE", u"4:3", u"4:3"},
        {u"ID_SYSTEM_MOUSE_MODE", u"Mouse", u"Mouse Mode"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        QString text, tip;
        ASSERT_TRUE(kp::frame::LoadCommandString(&text, &tip, GetCommandIdByName(name))) << name.toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << name.toStdString();
        EXPECT_EQ(tip, QString::fromUtf16(c.tip)) << name.toStdString();
    }
}

// The literal ids hold only if nothing earlier in the process has drawn from the counter. A new
// test placed before this one must not request an unknown name without restoring the counter, or
// 43802 will already be taken.
TEST(BuiltinCommandsTest, RunTimeNamesGetIdsFromTheCounterAndBuiltinNamesKeepTheirs) {
    EXPECT_EQ(kp::frame::nextPluginCommandId(), 43802);
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"MathematicsPlugIn.ID_TOOL_RULER"_qs), 43802);
    // The qualified and the bare name are separate keys: "MathematicsPlugIn.ID_TOOL_RULER" took a
    // new id, while plain "ID_TOOL_RULER" still resolves to the built-in one.
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"ID_TOOL_RULER"_qs), GetCommandIdByName(u"ID_TOOL_RULER"_qs));
    EXPECT_LT(GetCommandIdByName(u"ID_TOOL_RULER"_qs), 43230) << "a built-in name keeps its built-in id";
    EXPECT_EQ(kp::frame::nextPluginCommandId(), 43803) << "a known name leaves the counter";
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"Gizmo.Other"_qs), 43803);
    // Asking again returns the id first given, even after another name has been registered in
    // between, so a plug-in may repeat its request.
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"MathematicsPlugIn.ID_TOOL_RULER"_qs), 43802);
    EXPECT_EQ(GetCommandNameById(43803), u"Gizmo.Other"_qs);
    // Receiving 43804 also shows that the repeated request above used up no id.
    EXPECT_EQ(kp::frame::GetOrAssignCommandId(u"mathematicsplugin.id_tool_ruler"_qs), 43804) << "case differs: new name";
}
