// Shared routines: token splitting, boolean attributes with a default on real
// XML, file extensions, popup placement and folder popups of real folders.
#include "frame/commands/FrameRoutines.h"
#include "helpers/KpHelperXml.h"
#include "platform/xml/KpXml.h"

#include "RecordingHost.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

using kp::frame::ScreenRect;

// Checks the shared frame routines by their results alone. The first four tests run tables of
// inputs with expected results and stream the row's own text, so a failure names its row. The last
// one builds a small directory tree and walks the menu made from it. No test depends on another,
// and those that touch the disk work in their own TempRoot.
TEST(FrameRoutinesTest, SplitTokensAppendsTheTokens) {
    const struct {
        const char* text;
        // Each character is a delimiter of its own, so "a;b,c" with ";," gives three tokens. With
        // no delimiters the text stays whole.
        const char* delimiters;
        const char* tokens;  // joined by "|"
    } cases[] = {
        {";a;;b;", ";", "a|b"}, {"a;b,c", ";,", "a|b|c"}, {"", ";", ""}, {";;;", ";", ""},
        {"abc", ";", "abc"},    {"a b", ";", "a b"},      {"a;b", "", "a;b"}, {" ; ", ";", " | "},
    };
    for (const auto& c : cases) {
        // Three entries stand in the list beforehand to tell appending from replacing. For
        // ";a;;b;" the call returns 2, the new tokens only, while the list grows to five.
        QStringList list = {u"x"_qs, u"y"_qs, u"z"_qs};
        const int n = kp::frame::SplitTokens(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiters), list);
        const QStringList expected = QString::fromLatin1(c.tokens).split(u'|', Qt::SkipEmptyParts);
        EXPECT_EQ(n, expected.size()) << c.text;
        EXPECT_EQ(list.mid(0, 3), (QStringList{u"x"_qs, u"y"_qs, u"z"_qs})) << "not emptied first";
        EXPECT_EQ(list.mid(3), expected) << c.text;
    }
}

TEST(FrameRoutinesTest, BooleanAttributesWithADefaultOnRealXml) {
    const struct {
        const char* stored;  // null: no attribute
        bool fallback;
        // In these rows only the exact text "0" reads as false; "", "false" and " 0" read as true.
        // The fallback decides just for an absent attribute.
        bool value;
    } reads[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"0", true, false}, {"1", false, true},
        {"no", true, true},    {"false", false, true},  {"", false, true},  {" 0", true, true},
    };
    for (const auto& r : reads) {
        kp::xml::Document doc = kp::xml::Document::fromXml(u"<Solution/>"_qs);
        const kp::xml::Element e = doc.documentElement();
        if (r.stored) e.setAttribute(u"Enable"_qs, QString::fromLatin1(r.stored));
        EXPECT_EQ(KpHelperXml::GetAttrBoolDefault(e, u"Enable"_qs, r.fallback), r.value)
            << (r.stored ? r.stored : "(absent)") << " default " << r.fallback;
    }
    // Writing keeps only what differs from the default, and reads back the same.
    kptest::TempRoot root;
    const QString path = root.file(u"solution.xml"_qs);
    for (bool fallback : {false, true})
        for (bool value : {false, true}) {
            // The attribute exists beforehand, so a value equal to the default has to remove it,
            // not just skip the write. With value and fallback both false, Enable disappears and
            // the read returns the fallback.
            kp::xml::Document doc = kp::xml::Document::fromXml(u"<Solution Enable=\"1\"/>"_qs);
            KpHelperXml::SetAttrBoolDefault(doc.documentElement(), u"Enable"_qs, value, fallback);
            ASSERT_TRUE(doc.saveFile(path));
            const kp::xml::Document back = kp::xml::Document::fromFile(path);
            EXPECT_EQ(back.documentElement().hasAttribute(u"Enable"_qs), value != fallback);
            EXPECT_EQ(KpHelperXml::GetAttrBoolDefault(back.documentElement(), u"Enable"_qs, fallback), value);
        }
}

TEST(FrameRoutinesTest, FileExtensionOfTheFileNameOnly) {
    // The extension starts after the last dot of the last path part, with both kinds of slash as
    // separators. Letter case is kept.
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"C:\\lessons\\lesson.dpb", "dpb"}, {"/home/t/lesson.tev", "tev"}, {"lesson.tar.gz", "gz"},
        {"lesson.", ""},                    {"lesson", ""},                 {"", ""},
        {"/home/t/my.lessons/lesson", ""},  {"C:\\a.b\\c", ""},            {".hidden", "hidden"},
        {"/a.b/c.TEV", "TEV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kp::frame::GetFileExtension(QString::fromLatin1(c.path)), QString::fromLatin1(c.extension)) << c.path;
}

TEST(FrameRoutinesTest, PopupPlacementBesideAControl) {
    const QList<ScreenRect> monitors = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
    const struct {
        const char* what;
        ScreenRect control;
        int w, h;
        // Left, top, right, bottom. In the row with no room above, below would end at 940 + 450 =
        // 1390, past 1040, and above would start at 400 - 450 = -50. So the popup moves to the
        // control's right edge, 140, and ends at 1035, five short of the monitor's bottom.
        ScreenRect expected;
    } cases[] = {
        {"fits below", {100, 100, 140, 140}, 200, 450, {100, 140, 300, 590}},
        {"above the button", {100, 900, 140, 940}, 200, 450, {100, 450, 300, 900}},
        {"beside it, no room above", {100, 400, 140, 940}, 200, 450, {140, 585, 340, 1035}},
        {"beside, pushed left at the right edge", {1800, 400, 1900, 940}, 200, 450, {1600, 585, 1800, 1035}},
        {"right edge, below", {1850, 100, 1900, 140}, 200, 450, {1720, 140, 1920, 590}},
        {"second monitor", {3100, 100, 3150, 140}, 200, 300, {3000, 140, 3200, 440}},
        {"a point low on the screen", {500, 1038, 500, 1038}, 200, 450, {500, 588, 700, 1038}},
        {"a point high on the screen", {500, 300, 500, 300}, 200, 900, {500, 135, 700, 1035}},
    };
    for (const auto& c : cases) {
        // The call writes the placed rectangle back into this argument as well as returning it, so
        // each row needs a fresh size.
        ScreenRect size{0, 0, c.w, c.h};
        const ScreenRect r = kp::frame::PlacePopupNextTo(size, c.control, monitors);
        EXPECT_EQ(r, c.expected) << c.what << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(size, r) << c.what;
    }
}

TEST(FrameRoutinesTest, FolderPopupOfRealFolders) {
    kptest::ensureApplication();
    kptest::TempRoot root;
    QDir top(root.path());
    ASSERT_TRUE(top.mkpath(u"A/C"_qs));
    ASSERT_TRUE(top.mkpath(u"B.v2"_qs));
    QFile file(root.file(u"A/notes.txt"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Following it would lead from A to the root and into A again without end.
    QFile::link(root.path(), root.file(u"A/loop"_qs));  // a link back up is not followed

    std::unique_ptr<QMenu> bar(kp::frame::BuildFolderPopup({42001, 1}, root.path()));
    ASSERT_TRUE(bar);
    const QList<QAction*> entries = bar->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), u"A"_qs);
    ASSERT_TRUE(entries[0]->menu());
    // The full path travels in the action's data; the title can't identify a folder, as B.v2 is
    // shown as B.
    EXPECT_EQ(entries[0]->data().toString(), QDir(root.file(u"A"_qs)).absolutePath());
    EXPECT_EQ(entries[0]->property(kp::frame::kFolderPopupCommandProperty).toInt(), 42001);
    EXPECT_EQ(entries[0]->menu()->property(kp::frame::kFolderPopupBarProperty).toInt(), 2);
    const QList<QAction*> nested = entries[0]->menu()->actions();
    ASSERT_EQ(nested.size(), 1) << "files and links are not listed";
    EXPECT_EQ(nested[0]->text(), u"C"_qs);
    EXPECT_FALSE(nested[0]->menu());
    EXPECT_EQ(entries[1]->text(), u"B"_qs) << "title without the last extension";
    EXPECT_FALSE(entries[1]->menu()) << "an empty folder is a plain entry";
    EXPECT_EQ(entries[1]->toolTip(), u"B"_qs);

    // An empty path and a missing folder both give a null menu, so a caller has to test the result
    // before using it.
    EXPECT_EQ(kp::frame::BuildFolderPopup({1, 0}, QString()), nullptr);
    EXPECT_EQ(kp::frame::BuildFolderPopup({1, 0}, root.file(u"missing"_qs)), nullptr);
}
