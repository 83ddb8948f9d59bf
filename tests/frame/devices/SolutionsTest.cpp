// Function-key solutions read from UnifiedDevice.xml fixtures, the user's
// overrides, key lookups with captions, and the written user section.
#include "DeviceTestKit.h"

#include "frame/devices/KpUniSolutions.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>

using namespace devtest;

namespace {

// Loads function-key solutions from XML files and checks the parsed values, the way from a pressed
// key to an action, the user's changes and the XML written back. Load comes first in each test,
// since lookups, overrides, SetButtonAction and WriteXml work on the solutions it filled in. An
// action travels as one text of type, content and tooltip, each closed by a bar. The main file is
// found through the frame's config folder; tests with broken or special files replace the path
// with setPath.
QString fixture(const char* name) { return QStringLiteral(KP_DEVICE_TEST_DATA "/") + QLatin1String(name); }

class SolutionsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The path expected in the first test is this folder with the file name put straight
        // behind it, so the closing slash has to stay.
        frame.configFolder = QStringLiteral(KP_DEVICE_TEST_DATA "/");
    }
};

} // namespace

TEST_F(SolutionsTest, TheFixtureIsReadWithItsDefaults) {
    KpUniSolutions s(&frame);
    EXPECT_EQ(s.path(), fixture("UnifiedDevice.xml"));
    ASSERT_TRUE(s.Load());
    ASSERT_EQ(s.solutions().size(), 2u);
    const KpUniSolution* two = s.FindSolution(2);
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->symmetry);
    EXPECT_EQ(two->customizeBtnIndex, (QList<int>{0, 1, 3}));
    EXPECT_EQ(two->customizeBtnNumber, 3);
    // These four count as defaults: WriteXml leaves them out for solution 2, but writes 10, 60,
    // 120 and 4 for solution 6.
    EXPECT_EQ(std::make_tuple(two->leftSideStart, two->rightSideStart, two->bottomSideStart, two->btnNumPerRowInEditorDlg),
              std::make_tuple(0, 50, 100, 3));
    const KpUniSolution* six = s.FindSolution(6);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->btnNumPerRowInEditorDlg, 4); // "4x": the leading number
    EXPECT_EQ(six->customizeBtnNumber, 0);
    // A button with only a writing action answers it in mouse mode too.
    const KpUniButton* b0 = two->FindButton(0);
    ASSERT_TRUE(b0);
    EXPECT_EQ(b0->writeAction, QStringLiteral("Tools|ID_SLIDE_NEW_WHITE|White page|"));
    EXPECT_EQ(b0->mouseAction, b0->writeAction);
    EXPECT_EQ(b0->functionAction, kKpNoAction);
    const KpUniButton* b1 = two->FindButton(1);
    EXPECT_NE(b1->writeAction, b1->mouseAction);
    // The shortcut names a command, and the key lookup borrows that command's caption: the PageUp
    // key of this button is shown as "Previous page".
    EXPECT_EQ(b1->mouseShortcut, QStringLiteral("ID_SLIDE_PRE"));
    // Unknown children are ignored; the service's own function is kept.
    const KpUniButton* b103 = two->FindButton(103);
    EXPECT_EQ(b103->type, QStringLiteral("ServerOnly"));
    EXPECT_EQ(b103->writeAction, kKpNoAction);
    EXPECT_EQ(b103->functionAction, QStringLiteral("Tools|PageDown|Next|"));
    // A later child overrides an earlier one.
    EXPECT_EQ(two->FindButton(5)->writeAction, QStringLiteral("Open|/tmp/lesson.tev|Lesson|"));
    EXPECT_EQ(s.strings().size(), 3u);
}

TEST_F(SolutionsTest, KeysResolveToButtonsByRowWithCaptions) {
    KpUniSolutions s(&frame);
    ASSERT_TRUE(s.Load());
    // The row is chosen by the start numbers and its start is subtracted. In solution 2 the right
    // row starts at 50, so key 51 is button 1 and key 77 would be button 27, which does not exist.
    // From the bottom start on, the key is the button id itself, as with 103.
    const struct {
        int solution, key;
        const char* mode;
        int side;
        const char* action;
    } cases[] = {
        {2, 1, "WriteMode", 0, "Tools|ID_SLIDE_PRE|Previous page|"},  // the command's own caption
        {2, 51, "WriteMode", 1, "Tools|ID_SLIDE_PRE|Previous page|"}, // the right row shares button ids
        {2, 1, "MouseMode", 0, "Keyboard|PageUp|Previous page|"},     // caption of the shortcut's command
        {2, 0, "MouseMode", 0, "Tools|ID_SLIDE_NEW_WHITE|White page|"},
        {2, 3, "MouseMode", 0, "Internet|Example.ORG/board|Nothing matches|"}, // the entry's tooltip
        {2, 103, "WriteMode", 2, "NULL|NULL|NULL|"},                  // the bottom row: absolute numbers
        {2, 3, "Function", 0, ""},                                    // not a mode of the lookup
        {2, 77, "WriteMode", 1, ""},                                  // no such button
        {9, 1, "WriteMode", 0, ""},                                   // no such solution
        {6, 5, "WriteMode", 0, "Tools|ID_SLIDE_NEXT|Next|"},          // below LeftSideStart: the key itself
        {6, 14, "WriteMode", 0, "Tools|ID_SLIDE_PRE|Previous page|"}, // 14 - 10
        {6, 65, "WriteMode", 1, "Tools|ID_SLIDE_NEXT|Next|"},          // 65 - 60
        {6, 120, "WriteMode", 2, ""},
    };
    for (const auto& c : cases) {
        // No row has the number -1, so a lookup that returns an action without setting the side
        // fails the check below.
        int side = -1;
        QString got = s.GetButtonAction(c.solution, c.key, QLatin1String(c.mode), &side);
        // A null and an empty QString compare equal here, so the table does not tell which of them
        // a failed lookup returns.
        EXPECT_EQ(got, QLatin1String(c.action)) << c.solution << " " << c.key << " " << c.mode;
        // The side is compared only when an action was found; in the rows with an empty action its
        // value has no effect.
        if (!got.isEmpty()) EXPECT_EQ(side, c.side) << c.key;
    }
}

TEST_F(SolutionsTest, LookupStringTakesTheFirstWellFormedTranslation) {
    KpUniSolutions s(&frame);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.LookupString(QStringLiteral("x"), QStringLiteral("Page up")), QStringLiteral("Previous slide"));
    EXPECT_EQ(s.LookupString(QStringLiteral("/usr/bin/true"), QStringLiteral("run")), QStringLiteral("Ausfuehren"));
    // This translation wins over the tooltip given: button 3 of solution 2 carries the tooltip
    // "Site", yet its key lookup shows "Nothing matches".
    EXPECT_EQ(s.LookupString(QStringLiteral("Example.ORG/board"), QStringLiteral("Site")), QStringLiteral("Nothing matches"));
    // Without a matching entry the second argument comes back unchanged, so a button keeps its own
    // tooltip as caption.
    EXPECT_EQ(s.LookupString(QStringLiteral("none"), QStringLiteral("kept")), QStringLiteral("kept"));
}

TEST_F(SolutionsTest, BadFilesLeaveTheSetEmptyAndEveryKeyWithoutAction) {
    kptest::TempRoot& root = m_root;
    {
        // The inner block closes the file, and so flushes it, before a solution set reads it.
        QFile f(root.file("Unknown.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Root name, attributes and elements are partly unknown on purpose, the solution's ID is
        // no number and the button has no ID at all.
        f.write("<Whatever><Solutions><Solution ID=\"abc\" Colour=\"red\"><Button Bogus=\"1\"><WriteMode Type=\"Tools\" "
                "Content=\"X\" Extra=\"y\"/></Button></Solution></Solutions><Extra/></Whatever>");
    }
    // A file that breaks off counts as a failed load and keeps nothing from before the break;
    // unknown names alone do not make a load fail.
    const struct {
        QString path;
        bool loads;
        size_t solutions;
    } cases[] = {
        {fixture("Truncated.xml"), false, 0},
        {root.file("missing.xml"), false, 0},
        {root.file("Unknown.xml"), true, 1}, // unknown names are ignored, numbers read as 0
    };
    for (const auto& c : cases) {
        KpUniSolutions s(&frame);
        s.setPath(c.path);
        EXPECT_EQ(s.Load(), c.loads) << c.path.toStdString();
        EXPECT_EQ(s.solutions().size(), c.solutions);
    }
    KpUniSolutions s(&frame);
    s.setPath(root.file("Unknown.xml"));
    ASSERT_TRUE(s.Load());
    // "abc" and the absent button ID both read as 0, so solution 0 and key 0 find the button. The
    // missing tooltip leaves an empty last field, and a caller that does not need the side may
    // pass null.
    EXPECT_EQ(s.GetButtonAction(0, 0, QStringLiteral("WriteMode"), nullptr), QStringLiteral("Tools|X||"));
}

TEST_F(SolutionsTest, TheUsersActionsAreLaidOverTheShippedOnes) {
    frame.userConfig = fixture("User.Config.xml");
    KpUniSolutions s(&frame);
    ASSERT_TRUE(s.Load());
    // Overrides change the buttons already loaded, so this has to follow Load.
    ASSERT_TRUE(s.ApplyUserOverrides());
    const KpUniButton* b0 = s.FindSolution(2)->FindButton(0);
    EXPECT_TRUE(b0->appModeDifferent);
    // Mirroring the writing action into mouse mode is for buttons with one action only; here the
    // user's mouse action stands beside the shipped writing action.
    EXPECT_EQ(b0->writeAction, QStringLiteral("Tools|ID_SLIDE_NEW_WHITE|White page|")); // not mirrored
    EXPECT_EQ(b0->mouseAction, QStringLiteral("Keyboard|Ctrl+Z|Undo|"));
    // The path is taken from the frame at each call, so the same set can be tried with no user
    // file and then with an unsuitable one.
    frame.userConfig.clear();
    EXPECT_FALSE(s.ApplyUserOverrides());
    frame.userConfig = fixture("UnifiedDevice.xml"); // no Devices section
    EXPECT_FALSE(s.ApplyUserOverrides());
}

TEST_F(SolutionsTest, SetButtonActionAndTheWrittenUserSection) {
    KpUniSolutions s(&frame);
    ASSERT_TRUE(s.Load());
    // An unknown solution or button is refused; SetButtonAction does not create one.
    EXPECT_FALSE(s.SetButtonAction(9, 0, QStringLiteral("WriteMode"), kKpNoAction));
    EXPECT_FALSE(s.SetButtonAction(2, 99, QStringLiteral("WriteMode"), kKpNoAction));
    // Both modes of button 1 now hold the same action, so it is not marked as different. Button 0
    // below gets a mouse action unlike its writing action and is marked.
    ASSERT_TRUE(s.SetButtonAction(2, 1, QStringLiteral("MouseMode"), QStringLiteral("Tools|ID_SLIDE_PRE|Back|")));
    EXPECT_FALSE(s.FindSolution(2)->FindButton(1)->appModeDifferent);
    ASSERT_TRUE(s.SetButtonAction(2, 0, QStringLiteral("MouseMode"), QStringLiteral("Keyboard|Ctrl+Z|Undo|")));
    EXPECT_TRUE(s.FindSolution(2)->FindButton(0)->appModeDifferent);

    // Both solutions are already in the document, one with an old button 7. Writing has to replace
    // that content: button 7 must be gone and each solution must appear once.
    kp::xml::Document doc = kp::xml::Document::fromXml(
        QStringLiteral("<U><Solutions><Solution ID=\"2\"><Button ID=\"7\"/></Solution><Solution ID=\"6\"/></Solutions></U>"));
    const kp::xml::Element sols = doc.documentElement().firstChildElement(QStringLiteral("Solutions"));
    // Only the buttons listed in customizeBtnIndex, 0, 1 and 3, are written; buttons 5 and 103
    // stay out of the user's section.
    s.FindSolution(2)->WriteXml(doc, sols);
    s.FindSolution(6)->WriteXml(doc, sols);
    // Removing all spaces makes the comparison independent of indentation, but also joins names
    // and values: "Solution ID" becomes "SolutionID" and "White page" becomes "Whitepage". Button
    // 1 keeps its ShortCut although its mouse action was replaced.
    EXPECT_EQ(sols.xml().simplified().remove(u' '),
              QStringLiteral(
                  "<Solutions>"
                  "<SolutionID=\"2\"Symmetry=\"0\"CustomizeBtnIndex=\"0,1,3,\"CustomizeBtnNumber=\"3\">"
                  "<ButtonID=\"0\"CanCustomize=\"1\"AppModeDifferent=\"1\">"
                  "<WriteModeType=\"Tools\"Content=\"ID_SLIDE_NEW_WHITE\"Tooltip=\"Whitepage\"/>"
                  "<MouseModeType=\"Keyboard\"Content=\"Ctrl+Z\"Tooltip=\"Undo\"/></Button>"
                  "<ButtonID=\"1\"CanCustomize=\"1\"><WriteModeType=\"Tools\"Content=\"ID_SLIDE_PRE\"Tooltip=\"Back\"/>"
                  "<MouseModeType=\"Tools\"Content=\"ID_SLIDE_PRE\"Tooltip=\"Back\"ShortCut=\"ID_SLIDE_PRE\"/></Button>"
                  "<ButtonID=\"3\"CanCustomize=\"1\"><WriteModeType=\"Internet\"Content=\"Example.ORG/board\"Tooltip=\"Site\"/>"
                  "<MouseModeType=\"Internet\"Content=\"Example.ORG/board\"Tooltip=\"Site\"/></Button>"
                  "</Solution>"
                  "<SolutionID=\"6\"LeftSideStart=\"10\"RightSideStart=\"60\"BottomSideStart=\"120\"BtnNumPerRowInEditorDlg=\"4\"/>"
                  "</Solutions>"));
}

// A stored action whose file name or address holds "|" is refused when read
// (a log line, no action) rather than cut at the "|"; written again it stays
// no action, and the first button keeps its ID="0".
TEST_F(SolutionsTest, AStoredFieldHoldingTheSeparatorIsReadAsNoAction) {
    KpUniSolutions s(&frame);
    s.setPath(QStringLiteral(KP_KEY_SOLUTION_CRASHES "/bar-in-file-name.xml"));
    // A refused field costs only its own action; the load still succeeds and the other buttons
    // stay usable.
    ASSERT_TRUE(s.Load());
    const KpUniSolution* two = s.FindSolution(2);
    ASSERT_TRUE(two);
    for (int id : {5, 6}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(two->FindButton(id));
        EXPECT_EQ(two->FindButton(id)->writeAction, kKpNoAction);
        // The buttons exist, so the lookup answers with the no-action text "NULL|NULL|NULL|" and
        // not with the empty string it gives for an unknown key.
        EXPECT_EQ(s.GetButtonAction(2, id, QStringLiteral("WriteMode"), nullptr), kKpNoAction);
    }
    EXPECT_EQ(two->FindButton(0)->writeAction, QStringLiteral("Tools|ID_SLIDE_NEW_WHITE|White page|"));
    // Unlike the test above, the section starts empty, so WriteXml has to create the solution
    // element itself.
    kp::xml::Document doc = kp::xml::Document::fromXml(QStringLiteral("<U><Solutions/></U>"));
    const kp::xml::Element sols = doc.documentElement().firstChildElement(QStringLiteral("Solutions"));
    two->WriteXml(doc, sols);
    const QString xml = sols.xml();
    // A name cut at the bar would leave its front part, "/tmp/a", in the written section.
    EXPECT_FALSE(xml.contains(QStringLiteral("/tmp/a"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Button ID=\"0\""))) << xml.toStdString();
}
