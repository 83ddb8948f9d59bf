// The language manager over real Configure.xml files, command strings and
// icon files, and the editions' position tests over a test frame window.
#include "FrameTestKit.h"

#include "frame/EditionBuilders.h"
#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "platform/xml/KpXml.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using kp::frame::CLanguageMangerEx;

namespace {

// Wraps the given section in a small configuration. The file is flushed and closed when f goes out
// of scope at the return, so the caller can load the path at once. An existing file is replaced.
QString writeConfigure(const kptest::TempRoot& root, const QByteArray& resLanguages) {
    const QString path = root.file(QStringLiteral("Configure.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("<Configuration><ParametersInfo HideCommand=\"NULL\"/>" + resLanguages + "</Configuration>");
    return path;
}

TEST(LanguageManagerTest, TheCurrentLanguageFollowsTheConfiguration) {
    struct Case {
        const char* section;
        uint16_t system;
        uint16_t current;
        QList<uint16_t> records;
    };
    // A listed default is taken as it is. Where 1033 is not listed, 2057 wins, since both have 9
    // in their low ten bits (0x409 and 0x809); with only 2052 and 1028 listed nothing matches, so
    // 1033 is current and is appended to the records. A default of 0, a missing one or the text
    // "banana" leaves the choice to the system language. Of the list ";x;;70000;-5;1034;3082" only
    // the last two survive: 70000 does not fit 16 bits and -5 is negative.
    const Case cases[] = {
        {"<ResLanguages DefaultLangID=\"1033\" LangIDs=\"2052;1033;2057\"/>", 2052, 1033, {2052, 1033, 2057}},
        {"<ResLanguages DefaultLangID=\"1033\" LangIDs=\"2052;2057\"/>", 2052, 2057, {2052, 2057}},
        {"<ResLanguages DefaultLangID=\"1033\" LangIDs=\"2052;1028\"/>", 2052, 1033, {2052, 1028, 1033}},
        {"<ResLanguages DefaultLangID=\"0\" LangIDs=\"1031;1036\"/>", 1036, 1036, {1031, 1036}},
        {"<ResLanguages LangIDs=\"1031;3082\"/>", 1031, 1031, {1031, 3082}},
        {"<ResLanguages DefaultLangID=\"3082\" LangIDs=\";x;;70000;-5;1034;3082\"/>", 1033, 3082, {1034, 3082}},
        {"<ResLanguages DefaultLangID=\"banana\" LangIDs=\"1041\"/>", 1041, 1041, {1041}},
        {"<ResLanguages DefaultLangID=\"1049\" LangIDs=\"\"/>", 1033, 1033, {1033}},
        {"", 1033, 1033, {1033}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        kptest::TempRoot root;
        CLanguageMangerEx m;
        // Set before loading, so the result does not depend on the language of the machine that
        // runs the test.
        m.systemDefaultLanguage = [&] { return c.system; };
        m.LoadLanguageID(writeConfigure(root, c.section));
        EXPECT_EQ(m.GetLangID(), c.current);
        // Compared as a list, because the order counts: configured languages first, in their
        // written order, then an added one.
        QList<uint16_t> ids;
        for (const auto& r : m.records()) ids << r.languageId;
        EXPECT_EQ(ids, c.records);
    }
    // A configuration that cannot be read still leaves a usable manager with English as its
    // language.
    CLanguageMangerEx missing;
    missing.LoadLanguageID(QStringLiteral("/nonexistent/Configure.xml"));
    EXPECT_EQ(missing.GetLangID(), 1033);
    // An ASSERT, because the next line dereferences the same answer.
    ASSERT_NE(missing.GetDllInfo(1033), nullptr);
    EXPECT_EQ(missing.GetDllInfo(1033)->name, QStringLiteral("English"));
}

// A translated string table beside the program offers its language, with
// English (built in) beside it; tables of unknown or bad names offer none.
TEST(LanguageManagerTest, TranslatedTablesAreLanguagesToChoose) {
    struct Case {
        const char* section;
        QStringList tables;
        int added;
        QList<uint16_t> records;
    };
    // The language is read from the file name. Of the seven files in the third case only 1031.xml
    // and 2052.xml count: "notes" is no number, 0 is no language, 70000 exceeds 65535, 1106 is not
    // a known language and 2052.txt has the wrong ending. In the fourth case one table adds two
    // records, because English comes along when it was not configured. In the last case both are
    // already there, so nothing is added.
    const Case cases[] = {
        {"", {}, 0, {1033}},
        {"", {"2052.xml"}, 1, {1033, 2052}},
        {"", {"1031.xml", "2052.xml", "notes.xml", "0.xml", "70000.xml", "1106.xml", "2052.txt"}, 2, {1033, 1031, 2052}},
        {"<ResLanguages DefaultLangID=\"2052\" LangIDs=\"2052\"/>", {"1031.xml"}, 2, {2052, 1031, 1033}},
        {"<ResLanguages DefaultLangID=\"1033\" LangIDs=\"1033;1031\"/>", {"1031.xml"}, 0, {1033, 1031}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tables.join(u' ').toStdString());
        kptest::TempRoot root;
        const QString strings = root.file(QStringLiteral("FrameData/Strings"));
        QDir().mkpath(strings);
        for (const QString& name : c.tables) {
            QFile f(strings + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A bare root element is enough; a table without a single string still offers its
            // language.
            f.write("<Strings/>");
        }
        CLanguageMangerEx m;
        m.systemDefaultLanguage = [] { return uint16_t(1033); };
        m.LoadLanguageID(writeConfigure(root, c.section));
        // Noted before the call, to show afterwards that offering languages adds choices without
        // changing the chosen one.
        const uint16_t current = m.GetLangID();
        EXPECT_EQ(m.OfferTranslatedLanguages(strings), c.added);
        QList<uint16_t> ids;
        for (const auto& r : m.records()) ids << r.languageId;
        EXPECT_EQ(ids, c.records);
        EXPECT_EQ(m.GetLangID(), current) << "the current language stays";
        // The first call has put the languages into the records, so the same folder adds nothing
        // the second time.
        EXPECT_EQ(m.OfferTranslatedLanguages(strings), 0) << "offered once";
    }
    CLanguageMangerEx none;
    // A missing folder and a null path both count as no tables.
    EXPECT_EQ(none.OfferTranslatedLanguages(QStringLiteral("/nonexistent/Strings")), 0);
    EXPECT_EQ(none.OfferTranslatedLanguages(QString()), 0);
}

TEST(LanguageManagerTest, CommandIdsAreGivenInTheOrderFirstAsked) {
    // Command ids of languages are shared by the whole process. Without this reset an earlier case
    // could have used up 43501 and every number below would shift.
    kptest::FreshFrameState fresh; // no language asked yet
    kptest::TempRoot root;
    CLanguageMangerEx m;
    m.LoadLanguageID(writeConfigure(root, "<ResLanguages DefaultLangID=\"1033\" LangIDs=\"2052;1033\"/>"));
    // Asking is what gives the id: 2052 is asked first and gets 43501, then 1033 gets the next
    // one.
    EXPECT_EQ(m.GetLangCommandID(2052), 43501);
    EXPECT_EQ(m.GetLangCommandID(1033), 43502);
    EXPECT_EQ(m.GetSupportedLangID(43501), 2052);
    EXPECT_EQ(m.GetSupportedLangID(49999), 1033) << "an id never given answers the current language";
    EXPECT_EQ(m.GetDllInfo(2052)->name, QString::fromUtf8("中文简体"));
    // An extra language can be registered once. The repeated id and the id 0 are refused, and 1106
    // then holds 43503, the number after the two given above.
    EXPECT_TRUE(m.RegisterExtraLanguage(1106, QStringLiteral("Cymraeg")));
    EXPECT_FALSE(m.RegisterExtraLanguage(1106, QStringLiteral("Again")));
    EXPECT_FALSE(m.RegisterExtraLanguage(0, QStringLiteral("None")));
    EXPECT_EQ(m.GetDllInfo(1106)->commandId, 43503);
    EXPECT_EQ(CLanguageMangerEx::supportedLanguages().size(), 36);
    // 1025 is Arabic and 1037 Hebrew, both written from right to left; 1033 is English.
    EXPECT_TRUE(CLanguageMangerEx::isRightToLeft(1025));
    EXPECT_TRUE(CLanguageMangerEx::isRightToLeft(1037));
    EXPECT_FALSE(CLanguageMangerEx::isRightToLeft(1033));
}

TEST(LanguageManagerTest, TheChoiceIsWrittenBackKeepingTheRest) {
    kptest::TempRoot root;
    const QString path = writeConfigure(root, "<ResLanguages DefaultLangID=\"1033\" LangIDs=\"1033;1031\"/>");
    CLanguageMangerEx m;
    m.LoadLanguageID(path);
    // Changes the manager only; the file keeps 1033 until SaveLanguageID writes it.
    m.setCurrentLanguage(1031);
    ASSERT_TRUE(m.SaveLanguageID(path));
    // Read as plain XML and not through the manager, since the point is also that the language
    // list and the unrelated ParametersInfo element survive the save.
    const kp::xml::Document doc = kp::xml::Document::fromFile(path);
    const kp::xml::Element section = doc.documentElement().firstChildElement(QStringLiteral("ResLanguages"));
    EXPECT_EQ(section.attributeOr(QStringLiteral("DefaultLangID"), {}), QStringLiteral("1031"));
    EXPECT_EQ(section.attributeOr(QStringLiteral("LangIDs"), {}), QStringLiteral("1033;1031"));
    EXPECT_TRUE(doc.documentElement().firstChildElement(QStringLiteral("ParametersInfo")));
    // A second manager has nothing in memory, so its answer can come only from the file.
    CLanguageMangerEx again;
    again.LoadLanguageID(path);
    EXPECT_EQ(again.GetLangID(), 1031);
}

// A command file of the given text in the temporary root.
QString commandFile(const kptest::TempRoot& root, const char* text) {
    const QString path = root.file(QStringLiteral("Commands.xml"));
    QFile f(path);
    // Closed by the destructor of f at the return, so the text is on disk before the caller loads
    // it.
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    return path;
}

TEST(CommandStringTest, PartsOfACommandString) {
    kptest::TempRoot root;
    // The parts are separated by line feeds, written as &#10; because an XML parser turns a raw
    // line break inside an attribute into a space.
    const QString path = commandFile(root,
                                     "<Commands><Command id=\"1\" name=\"ID_ONE\" string=\"Whole\"/>"
                                     "<Command id=\"2\" name=\"ID_TWO\" string=\"Prompt&#10;Text\"/>"
                                     "<Command id=\"3\" name=\"ID_THREE\" string=\"Prompt&#10;Text&#10;Tip\"/>"
                                     "<Command id=\"4\" name=\"ID_NONE\"/></Commands>");
    // This table serves the whole process. It is emptied so that only the entries of the test file
    // can answer, and the guard puts the shipped commands back on every way out, a failed ASSERT
    // included.
    kp::frame::CommandNameTable& table = kp::frame::GetCommandNameTable();
    table.clear();
    kptest::ShippedCommandsBack restore;
    // The command without a string counts as loaded too; it only has no text to give.
    ASSERT_EQ(table.load(path), 4);
    // One part serves as text and tip alike. With two parts the second serves as both, and with
    // three the second is the text and the third the tip. The first of several parts is the prompt
    // and appears in neither. A command without a string and an unknown id both answer false.
    const struct {
        int32_t id;
        bool found;
        const char16_t* text;
        const char16_t* tip;
    } cases[] = {{1, true, u"Whole", u"Whole"}, {2, true, u"Text", u"Text"}, {3, true, u"Text", u"Tip"},
                 {4, false, u"", u""}, {99, false, u"", u""}};
    for (const auto& c : cases) {
        // Filled beforehand to show that a failed lookup empties the outputs and does not leave
        // the caller's old text in place.
        QString text = u"stale"_qs, tip = u"stale"_qs;
        EXPECT_EQ(kp::frame::LoadCommandString(&text, &tip, c.id), c.found) << c.id;
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.id;
        EXPECT_EQ(tip, QString::fromUtf16(c.tip)) << c.id;
    }
}

// The frame's own strings for plug-in tools the plug-ins leave without a
// caption: found by the exact command text, split like a command string,
// and never a frame command (no id, no name in the table).
TEST(CommandStringTest, PluginToolStringsAreFoundByTheirCommandTextOnly) {
    kptest::TempRoot root;
    // The first two tool entries are good and the others must be ignored: a repeated command text,
    // one without a plug-in part, one with nothing before the dot, one whose name lacks the ID_
    // prefix, one with an empty string and one without a command.
    const QString path = commandFile(
        root,
        "<Commands><Command id=\"1\" name=\"ID_ONE\" string=\"Whole\"/>"
        "<PluginTool command=\"MathsPlugIn.ID_RHOMBUS\" string=\"Draws a rhombus&#10;Rhombus&#10;Rhombus tool\"/>"
        "<PluginTool command=\"MathsPlugIn.ID_PLANE\" string=\"Plane\"/>"
        "<PluginTool command=\"MathsPlugIn.ID_RHOMBUS\" string=\"Second&#10;Second\"/>"
        "<PluginTool command=\"ID_NO_PLUGIN\" string=\"x&#10;x\"/>"
        "<PluginTool command=\".ID_NO_NAME\" string=\"x&#10;x\"/>"
        "<PluginTool command=\"MathsPlugIn.Rhombus\" string=\"x&#10;x\"/>"
        "<PluginTool command=\"MathsPlugIn.ID_EMPTY\" string=\"\"/>"
        "<PluginTool string=\"x&#10;x\"/></Commands>");
    kp::frame::CommandNameTable& table = kp::frame::GetCommandNameTable();
    table.clear();
    kptest::ShippedCommandsBack restore;
    ASSERT_EQ(table.load(path), 1) << "tool strings are no commands";
    EXPECT_EQ(table.count(), 1);
    // With three parts the first is the description, the second the text and the third the tip.
    // The single part "Plane" serves as text and tip and leaves the description empty. Lookups are
    // sensitive to case and need the whole command text, so neither "mathsplugin.ID_RHOMBUS" nor
    // the bare "ID_RHOMBUS" finds anything.
    const struct {
        const char16_t* command;
        bool found;
        const char16_t* text;
        const char16_t* tip;
        const char16_t* description;
    } cases[] = {
        {u"MathsPlugIn.ID_RHOMBUS", true, u"Rhombus", u"Rhombus tool", u"Draws a rhombus"}, // the first one kept
        {u"MathsPlugIn.ID_PLANE", true, u"Plane", u"Plane", u""},
        {u"mathsplugin.ID_RHOMBUS", false, u"", u"", u""},
        {u"ID_RHOMBUS", false, u"", u"", u""},
        {u"OtherPlugIn.ID_RHOMBUS", false, u"", u"", u""},
        {u"ID_NO_PLUGIN", false, u"", u"", u""},
        {u".ID_NO_NAME", false, u"", u"", u""},
        {u"MathsPlugIn.Rhombus", false, u"", u"", u""},
        {u"MathsPlugIn.ID_EMPTY", false, u"", u"", u""},
        {u"ID_ONE", false, u"", u"", u""},
        {u"", false, u"", u"", u""},
    };
    for (const auto& c : cases) {
        const QString command = QString::fromUtf16(c.command);
        QString text = u"stale"_qs, tip = u"stale"_qs, description = u"stale"_qs;
        EXPECT_EQ(kp::frame::LoadPluginToolString(&text, &tip, &description, command), c.found)
            << command.toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << command.toStdString();
        EXPECT_EQ(tip, QString::fromUtf16(c.tip)) << command.toStdString();
        EXPECT_EQ(description, QString::fromUtf16(c.description)) << command.toStdString();
        // Looking up a tool string must not give the tool a command id, so only the real command
        // ID_ONE is known by name.
        EXPECT_EQ(kp::frame::GetCommandIdByName(command), command == u"ID_ONE" ? 1 : -1) << command.toStdString();
    }
    // Each output may be null, which lets a caller ask just whether a string exists.
    EXPECT_TRUE(kp::frame::LoadPluginToolString(nullptr, nullptr, nullptr, u"MathsPlugIn.ID_RHOMBUS"_qs));
    // Clearing has to drop the tool strings along with the commands, or a reloaded table would
    // still answer from the old file.
    table.clear();
    EXPECT_FALSE(kp::frame::LoadPluginToolString(nullptr, nullptr, nullptr, u"MathsPlugIn.ID_RHOMBUS"_qs))
        << "an emptied table keeps none";
}

TEST(CommandIconTest, IconFilesAreLookedUpInTheSizeFolderOfTheIconSet) {
    kptest::TempRoot root;
    const QString program = root.path() + QStringLiteral("/program/");
    kp::frame::setProgramFolder(program);
    CMultiSubjectsBuilder builder(QStringLiteral("M"), 0);
    // The process state holds plain pointers to these two locals, so both are set back to null
    // before the test ends. The checks in between are EXPECTs, which carry on after a failure, so
    // that reset is reached.
    kp::frame::state().builder = &builder;
    kptest::TestFrameWindow window(kp::frame::FrameWindowKind::Standard);
    kp::frame::state().frameWindow = &window;
    const QString set = program + QStringLiteral("Image/Interface/Neutrality/");
    // The same file name goes into three folders, so the folder in the answer alone shows which
    // one was chosen.
    for (const char* folder : {"48_48_L", "32_32", "48_48"}) {
        QDir().mkpath(set + QLatin1String(folder));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(set + QLatin1String(folder) + QStringLiteral("/ID_SYSTEM_SETUP.png"));
    }
    // 35307 is the id of ID_SYSTEM_SETUP, whose name gives the file name. With the flag set, size
    // 48 is looked up in 48_48_L but size 32 in the plain 32_32; with the flag off, 48 uses the
    // plain 48_48. An id without a name and a size without a file both give an empty path.
    EXPECT_EQ(kp::frame::GetCommandIconPath(35307, 48, 48, true, 32), set + QStringLiteral("48_48_L/ID_SYSTEM_SETUP.png"));
    EXPECT_EQ(kp::frame::GetCommandIconPath(35307, 32, 32, true, 32), set + QStringLiteral("32_32/ID_SYSTEM_SETUP.png"));
    EXPECT_EQ(kp::frame::GetCommandIconPath(35307, 48, 48, false, 32), set + QStringLiteral("48_48/ID_SYSTEM_SETUP.png"));
    EXPECT_EQ(kp::frame::GetCommandIconPath(35307, 64, 64, true, 32), QString()) << "no such file";
    EXPECT_EQ(kp::frame::GetCommandIconPath(1, 32, 32, true, 32), QString()) << "no such command";
    // The same question as the first one above, now without a frame window: the answer moves from
    // 48_48_L to 48_48.
    kp::frame::state().frameWindow = nullptr;
    EXPECT_EQ(kp::frame::GetCommandIconPath(35307, 48, 48, true, 32), set + QStringLiteral("48_48/ID_SYSTEM_SETUP.png"))
        << "without a frame the plain size folder";
    kp::frame::state().builder = nullptr;
    kp::frame::setProgramFolder({});
}

// A frame window that answers the position questions from fixed rectangles, so a hit test can be
// traced by hand. The rectangles are public and may be changed between calls.
class HitTestWindow : public kptest::TestFrameWindow {
public:
    using TestFrameWindow::TestFrameWindow;
    bool canvasUnderPoint(QPoint p) const override { return canvasWindowRect.contains(p); }
    QRect canvasScreenRect() const override { return canvasArea; }
    // Answers -1 where no control lies, which the hit tests also use for a point that is not
    // theirs.
    int32_t controlAt(QPoint p) const override { return recycleBin.contains(p) ? 35543 : -1; }
    bool otherProcessAt(QPoint p) const override { return foreign.contains(p); }
    QString activeSlideType() const override { return slideType; }
    // Lies inside canvasArea and covers 100 to 299 both ways, so it overlaps neither the recycle
    // bin nor the foreign rectangle.
    QRect canvasWindowRect{100, 100, 200, 200};
    QRect canvasArea{0, 0, 800, 600};
    QRect recycleBin{700, 500, 50, 50};
    QRect foreign{400, 300, 100, 100};
    QString slideType = QStringLiteral("Transparent");
};

TEST(EditionHitTest, PositionsUnderThePen) {
    kptest::TempRoot root;
    kp::frame::setProgramFolder(root.path() + QStringLiteral("/program"));
    HitTestWindow window(kp::frame::FrameWindowKind::Standard);
    kp::frame::state().frameWindow = &window;
    CMultiSubjectsBuilder multi(QStringLiteral("M"), 0);
    CPreschoolEducationBuilder young(QStringLiteral("Y"), 8);
    // The point (450, 350) misses the canvas window but lies in the foreign rectangle: the first
    // builder answers 0 there on a transparent slide and -1 on a normal one, the second 0 on both.
    // At (50, 50) only the canvas area contains the point, which is enough for the second builder
    // and not for the first. At x = 900 the point is beyond the 800 wide area, so both answer -1.
    const struct {
        QPoint point;
        const char16_t* slide;
        int multiAnswer;
        int youngAnswer;
    } cases[] = {
        {{150, 150}, u"Transparent", 0, 0},       // the canvas window
        {{720, 520}, u"Transparent", 35543, 35543}, // the recycle bin
        {{450, 350}, u"Transparent", 0, 0},       // another program over the canvas area
        {{450, 350}, u"Normal", -1, 0},
        {{50, 50}, u"Transparent", -1, 0},        // inside the area, own window
        {{900, 50}, u"Transparent", -1, -1},      // off the canvas area
    };
    for (const auto& c : cases) {
        window.slideType = QString::fromUtf16(c.slide);
        EXPECT_EQ(multi.TotalHitTest(c.point), c.multiAnswer) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(young.TotalHitTest(c.point), c.youngAnswer) << c.point.x() << "," << c.point.y();
    }
    // Clears the pointer to the local window before it goes, and gives the case without a frame: a
    // point that answered 0 above now answers -1.
    kp::frame::state().frameWindow = nullptr;
    EXPECT_EQ(multi.TotalHitTest(QPoint(150, 150)), -1) << "no frame window";
    kp::frame::setProgramFolder({});
}

} // namespace

namespace {

TEST(CommandStringTest, TranslatedStringsReplaceEnglishWhereGiven) {
    kptest::TempRoot root;
    const QString commands = root.file(QStringLiteral("Commands.xml"));
    QFile f(commands);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Commands><Command id=\"1\" name=\"ID_ONE\" string=\"Open&#10;Open&#10;Open a lesson\"/>"
            "<Command id=\"2\" name=\"ID_TWO\" string=\"Close\"/></Commands>");
    // Closed by hand because f lives to the end of the test, and buffered text might otherwise not
    // be on disk when the table loads it.
    f.close();
    QDir().mkpath(root.file(QStringLiteral("Strings")));
    QFile de(root.file(QStringLiteral("Strings/1031.xml")));
    ASSERT_TRUE(de.open(QIODevice::WriteOnly));
    // The literal is split after each escape because a hexadecimal escape takes all hex digits
    // that follow, and the f of "ffnen" is one. The strings for 77, which no command has, and for
    // 2147483648, one above the largest 32-bit id, must not count.
    de.write("<Strings><String id=\"1\">\xC3\x96""ffnen&#10;\xC3\x96""ffnen&#10;Eine Stunde \xC3\xB6""ffnen</String>"
             "<String id=\"77\">kein Befehl</String><String id=\"2147483648\">zu gro\xC3\x9F</String></Strings>");
    de.close();
    // A table of its own, so the shared one is untouched and no guard is needed to restore it.
    kp::frame::CommandNameTable table;
    ASSERT_EQ(table.load(commands), 2);
    const QString folder = root.file(QStringLiteral("Strings"));
    EXPECT_EQ(table.applyLanguage(folder, 1031), 1);
    EXPECT_EQ(table.commandString(1), QString::fromUtf8("Öffnen\nÖffnen\nEine Stunde öffnen"));
    EXPECT_EQ(table.commandString(2), QStringLiteral("Close")) << "untranslated: English";
    // A language without a file also removes the translation applied before, so the table never
    // stays in the previous language.
    EXPECT_EQ(table.applyLanguage(folder, 1036), 0) << "no French file";
    EXPECT_EQ(table.commandString(1), QStringLiteral("Open\nOpen\nOpen a lesson"));
    // German is applied again first, so that choosing 1033 has a translation to undo.
    table.applyLanguage(folder, 1031);
    EXPECT_EQ(table.applyLanguage(folder, 1033), 0);
    EXPECT_EQ(table.commandString(1), QStringLiteral("Open\nOpen\nOpen a lesson"));
}

} // namespace
