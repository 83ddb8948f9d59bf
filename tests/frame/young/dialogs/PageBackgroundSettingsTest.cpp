// The background settings file and the colour page on a real lesson: where
// the custom cells live, what a save keeps, the delete mark, "more
// colours", and what a transparent slide lets through.
#include "frame/young/dialogs/PageBGColorDlg.h"
#include "tests/frame/young/dialogs/PageBackgroundKit.h"
#include "platform/xml/KpXml.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace kp::young;

namespace {

// Clicks a cell away from its delete mark, or on it.
void click(CStyleButton* b, bool onMark = false) {
    // The mark is in the top right corner, so (width - 4, 3) hits it; the other point, near the
    // bottom left, is well clear of it.
    QTest::mouseClick(b, Qt::LeftButton, {}, onMark ? QPoint(b->width() - 4, 3) : QPoint(8, b->height() - 8));
}

// Puts the section into a document of its own, so that the text holds that section alone. An
// unreadable file and a missing section give different answers, and a comparison cannot mistake
// one for the other.
QString sectionText(const QString& file, const char* name) {
    kp::xml::Document d;
    if (!d.loadFile(file).ok()) return QStringLiteral("<unreadable>");
    const kp::xml::Element e = d.documentElement().firstChildElement(QString::fromUtf8(name));
    if (!e) return QString();
    kp::xml::Document copy;
    copy.setDocumentElement(e);
    return copy.toString();
}

} // namespace

TEST(PageBackgroundSettings, ColourTextReadsBackUnchangedAndRefusesOutOfRange) {
    // 0 and 0xFFFFFF are the ends of the valid range. 16777216 is 0xFFFFFF + 1, the first value
    // refused; 4294967295 would still fit 32 bits but is no colour. Hexadecimal forms are refused
    // as well, since the text is a plain decimal number.
    for (uint32_t c : {0u, 1u, 0x102030u, 0xFFFFFFu}) EXPECT_EQ(ParseColorText(ColorText(c)), c);
    for (const char* bad : {"16777216", "4294967295", "-1", "#FF0000", "red", "0x10", "12.5"})
        EXPECT_FALSE(ParseColorText(QString::fromUtf8(bad))) << bad;
}

TEST(PageBackgroundSettings, WithoutFileOrUserFillingACellWritesDefaultConfig) {
    PageBgKit kit;
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    for (int i = 0; i < kCustomCells; ++i) EXPECT_FALSE(page.filled(i));
    kit.colors.push_back(0x00336699u);
    // Cells count from 0 and attributes from 1, so custom cell 1 is stored as Color2.
    click(page.cell(CPageBGColorDlg::kFirstCustom + 1));
    const QString file = kit.env.configFolder + u"Default.Config.xml"_qs;
    kp::xml::Document d;
    ASSERT_TRUE(d.loadFile(file).ok());
    EXPECT_EQ(d.documentElement().tagName(), u"Configuration"_qs);
    // A new file gets the one section and no empty companions.
    EXPECT_EQ(d.documentElement().childElements().size(), 1);
    const kp::xml::Element s = d.documentElement().firstChildElement(u"CustomColor"_qs);
    ASSERT_TRUE(s);
    EXPECT_EQ(s.attribute(u"Color2"_qs), ColorText(0x336699));
    EXPECT_FALSE(s.hasAttribute(u"Color1"_qs)) << "an empty cell is an absent property";
    EXPECT_EQ(kit.triple().color, 0x336699u) << "an empty cell's chosen colour is applied";
    EXPECT_EQ(page.cell(CPageBGColorDlg::kFirstCustom + 1)->faceColour(), ColorOfRef(0x336699));

    // A stored black is a filled black cell at the next opening.
    ASSERT_TRUE(SaveCustomColors(file, {0u, std::nullopt, 0x10u, std::nullopt, std::nullopt}));
    // A second page reads the file afresh. Black is the number 0, so "filled" has to depend on the
    // attribute being there and not on its value.
    CPageBGColorDlg again(&kit.env);
    again.OnInitDialog();
    EXPECT_TRUE(again.filled(0));
    EXPECT_EQ(again.customColors()[0], 0u);
    EXPECT_FALSE(again.filled(1));
}

TEST(PageBackgroundSettings, AUsersFileStandsInAndKeepsItsOtherContent) {
    PageBgKit kit;
    kit.env.userName = u"Ann"_qs;
    const QString ann = kit.env.configFolder + u"Ann.Config.xml"_qs;
    // The entity and the self-closing tags are there on purpose: saving must not rewrite them, as
    // the byte comparison below shows.
    const QByteArray userText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration><UsersInfo Name=\"Ann\" AutoSave=\"1\"><Extra a=\"&amp;b\"/></UsersInfo>"
        "<PenTube Count=\"2\"/><CustomColor Color1=\"255\"/></Configuration>";
    ASSERT_TRUE(PageBgKit::write(ann, userText));
    const QString usersBefore = sectionText(ann, "UsersInfo");
    const QString pensBefore = sectionText(ann, "PenTube");
    // The user's file is picked while no default file exists.
    EXPECT_EQ(kit.env.settingsPath(), ann);
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    EXPECT_TRUE(page.filled(0)) << "read from the user's file";
    kit.colors.push_back(0x00FF00u);
    // The colour goes to the first empty cell. Cell 0 holds 255, so the new one becomes Color2.
    click(page.cell(CPageBGColorDlg::kMoreCell));
    EXPECT_FALSE(QFile::exists(kit.env.configFolder + u"Default.Config.xml"_qs));
    // Byte for byte the same file but for the one section.
    QByteArray expected = userText;
    // The expected text is made from the original by replacing one section, so a change of
    // spacing, quoting or order elsewhere fails the test.
    expected.replace("<CustomColor Color1=\"255\"/>", "<CustomColor Color1=\"255\" Color2=\"" + ColorText(0x00FF00).toUtf8() + "\"/>");
    EXPECT_EQ(PageBgKit::read(ann), expected);
    EXPECT_EQ(sectionText(ann, "UsersInfo"), usersBefore);
    EXPECT_EQ(sectionText(ann, "PenTube"), pensBefore);
    EXPECT_EQ(LoadCustomColors(ann)[1], 0x00FF00u);
    // The order of the sections stays.
    kp::xml::Document d;
    ASSERT_TRUE(d.loadFile(ann).ok());
    QStringList names;
    for (const kp::xml::Element& e : d.documentElement().childElements()) names << e.tagName();
    EXPECT_EQ(names, QStringList({u"UsersInfo"_qs, u"PenTube"_qs, u"CustomColor"_qs}));
}

TEST(PageBackgroundSettings, DeleteMarkEmptiesWithoutApplyingAndElsewhereApplies) {
    PageBgKit kit;
    const QString file = kit.env.settingsPath();
    ASSERT_TRUE(SaveCustomColors(file, {0x0000FFu, 0x00FF00u, std::nullopt, std::nullopt, std::nullopt}));
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    const uint32_t before = kit.triple().color;
    // The mark empties the cell in the page and in the file at once, without any closing step.
    click(page.cell(CPageBGColorDlg::kFirstCustom), true);
    EXPECT_FALSE(page.filled(0));
    EXPECT_EQ(kit.triple().color, before) << "the delete mark applies nothing";
    EXPECT_FALSE(LoadCustomColors(file)[0]);
    EXPECT_EQ(kit.colorAsked, 0);
    click(page.cell(CPageBGColorDlg::kFirstCustom + 1));
    EXPECT_EQ(kit.triple().color, 0x00FF00u);
    EXPECT_EQ(kit.colorAsked, 0) << "a filled cell applies without asking";
    // Undo takes the colour back.
    kit.doc.ip()->UndoCommand();
    EXPECT_EQ(kit.triple().color, before);
}

TEST(PageBackgroundSettings, MoreColoursWithFiveFilledCellsAppliesAndKeepsTheCells) {
    PageBgKit kit;
    const CustomColors five = {1u, 2u, 3u, 4u, 5u};
    ASSERT_TRUE(SaveCustomColors(kit.env.settingsPath(), five));
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    kit.colors.push_back(0x00ABCDEFu);
    // With no empty cell left, the colour is applied to the slide but stored nowhere, and no older
    // cell gives way to it.
    click(page.cell(CPageBGColorDlg::kMoreCell));
    EXPECT_EQ(kit.triple().color, 0xABCDEFu);
    EXPECT_EQ(page.customColors(), five);
    EXPECT_EQ(LoadCustomColors(kit.env.settingsPath()), five);
    // Cancel changes nothing.
    click(page.cell(CPageBGColorDlg::kMoreCell));
    EXPECT_EQ(kit.triple().color, 0xABCDEFu);
}

TEST(PageBackgroundSettings, TransparentSlideTakesOnlyTheChosenColours) {
    // The kit makes the slide of this type the active one, and the page then follows its rules.
    PageBgKit kit("Transparent");
    ASSERT_EQ(kit.activeType(), u"Transparent"_qs);
    ASSERT_TRUE(SaveCustomColors(kit.env.settingsPath(), {0x000011u, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    const uint32_t before = kit.triple().color;
    // A preset cell and a filled custom cell apply directly on a normal slide; here both clicks
    // must be without effect.
    click(page.cell(CPageBGColorDlg::kFirstCell + 2));
    click(page.cell(CPageBGColorDlg::kFirstCustom));
    EXPECT_EQ(kit.triple().color, before) << "presets and filled cells change nothing";
    kit.colors.push_back(0x000022u);
    click(page.cell(CPageBGColorDlg::kMoreCell));
    EXPECT_EQ(kit.triple().color, 0x000022u);
    kit.colors.push_back(0x000033u);
    // "More colours" has just filled the first empty cell, index 1. Index 2 is therefore used
    // here, as it is still empty and so asks for a colour.
    click(page.cell(CPageBGColorDlg::kFirstCustom + 2));
    EXPECT_EQ(kit.triple().color, 0x000033u);
}

TEST(PageBackgroundSettings, ASettingsFileThatIsNotXmlIsReadEmptyAndNeverOverwritten) {
    PageBgKit kit;
    const QString file = kit.env.configFolder + u"Default.Config.xml"_qs;
    const QByteArray junk("not xml at all <<<\x01\xff");
    ASSERT_TRUE(PageBgKit::write(file, junk));
    CPageBGColorDlg page(&kit.env);
    page.OnInitDialog();
    for (int i = 0; i < kCustomCells; ++i) EXPECT_FALSE(page.filled(i));
    kit.colors.push_back(0x00FF00u);
    click(page.cell(CPageBGColorDlg::kMoreCell));
    // The colour reaches the slide even though it cannot be saved, so a bad settings file does not
    // block the dialog.
    EXPECT_EQ(kit.triple().color, 0x00FF00u);
    EXPECT_EQ(PageBgKit::read(file), junk);
    // Saving pictures obeys the same rule: it answers false and leaves the file byte for byte as
    // it was.
    EXPECT_FALSE(SaveCustomPictures(file, {}));
    EXPECT_EQ(PageBgKit::read(file), junk);

    // Colours out of range or not numbers are empty cells.
    ASSERT_TRUE(PageBgKit::write(file, "<Configuration><CustomColor Color1=\"16777216\" Color2=\"abc\" Color3=\"16777215\"/></Configuration>"));
    // A bad value empties its own cell and not its neighbours: 16777216 is one too large and "abc"
    // is no number, while 16777215 is still read as 0xFFFFFF.
    const CustomColors read = LoadCustomColors(file);
    EXPECT_FALSE(read[0]);
    EXPECT_FALSE(read[1]);
    EXPECT_EQ(read[2], 0xFFFFFFu);
}
