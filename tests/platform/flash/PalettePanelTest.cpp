// The palette panel behind the young-pupil host: colour texts read and
// written, the current colour marked, clicks on cells and buttons reported
// through CFlashControlHost, bad colour texts ignored.
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpPalettePanel.h"
#include "platform/win/KpKnownFolders.h"
#include "support/KpTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <vector>

using namespace kp::flash;

namespace {

// Filled by recordPalette as pairs of code and text, in the order the reports arrive.
std::vector<std::pair<int, QString>> g_palette;

int recordPalette(int code, const wchar_t* text, void*) {
    // The text is left empty for codes 22 to 24, whose pointer is not read as a string.
    g_palette.emplace_back(code, text && (code < 22 || code > 24) ? QString::fromWCharArray(text) : QString());
    return 0;
}

} // namespace

TEST(PalettePanelTest, ReadsAndWritesColourTexts) {
    // The 0x prefix is required in either case, blanks around the text are ignored, and short
    // numbers fill up from the right, so 0x1 is nearly black blue. Nine digits are too many.
    // Parsed colours are opaque, hence the leading FF in rgb.
    struct Case {
        const char* text;
        bool ok;
        QRgb rgb;
    } cases[] = {
        {"0XFF0000", true, 0xFFFF0000}, {"0x00ff00", true, 0xFF00FF00}, {"0x1", true, 0xFF000001},
        {" 0x0000FF ", true, 0xFF0000FF}, {"zz", false, 0},          {"0x", false, 0},
        {"0x123456789", false, 0},      {"0xGG0000", false, 0},       {"FF0000", false, 0},
        {"-3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QColor> colour = ParseColourText(QString::fromUtf8(c.text));
        ASSERT_EQ(colour.has_value(), c.ok);
        if (c.ok) EXPECT_EQ(colour->rgba(), c.rgb);
    }
    // Written texts have a lower-case prefix and six upper-case digits, zeros included, and carry
    // no alpha.
    EXPECT_EQ(ColourText(QColor(0, 255, 0)), u"0x00FF00"_qs);
    EXPECT_EQ(ColourText(QColor(1, 2, 3)), u"0x010203"_qs);
}

TEST(PalettePanelTest, MarksTheCurrentColourAndReportsClicks) {
    kptest::ensureWidgetApp();
    // Has to run before the window is created, because the panel is chosen by the movie's file
    // name at that moment.
    RegisterPalettePanel();
    // The movie and its data as the build ships them.
    const QString movie = QDir(kp::win::programFolder()).filePath(u"Image/Interface/Neutrality/Palette.swf"_qs);
    QWidget parent;
    CFlashControlHost host;
    // Only its address matters: it gives the host user data that is not null, while recordPalette
    // ignores the value.
    int data = 0;
    ASSERT_TRUE(host.CreateFlashWindow(&parent, movie.toStdWString().c_str(), recordPalette, &data, 0, true,
                                       QRect(20, 20, 300, 260)));
    auto* palette = qobject_cast<CKpPalettePanel*>(host.GetHwnd());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->colours().size(), 14);
    // Cells a child's finger hits.
    EXPECT_GE(palette->colourRect(0).width(), 48);
    EXPECT_GE(palette->customRect(0).height(), 48);
    EXPECT_LE(palette->sizeHint().width(), 452) << "the palette fits its panel";
    EXPECT_LE(palette->sizeHint().height(), 188);
    EXPECT_EQ(palette->buttonText(CKpPalettePanel::SaveButton), u"Save"_qs);

    host.CallFunction(FormatInvoke(u"onSetCurrentColor"_qs, u"0XFF0000"_qs));
    ASSERT_TRUE(palette->current());
    EXPECT_EQ(palette->current()->rgb(), QColor(Qt::red).rgb());
    // Bad texts leave the mark where it is.
    for (const QString& bad : {u"zz"_qs, u"0x"_qs, u"0x123456789"_qs})
        host.CallFunction(FormatInvoke(u"onSetCurrentColor"_qs, bad));
    EXPECT_EQ(palette->current()->rgb(), QColor(Qt::red).rgb());
    // The invoke breaks off inside its argument, so even a valid colour in it must not move the
    // mark.
    host.CallFunction(u"<invoke name=\"onSetCurrentColor\"><arguments><string>0x0000FF"_qs);  // no closing
    EXPECT_EQ(palette->current()->rgb(), QColor(Qt::red).rgb());

    const int green = int(palette->colours().indexOf(QColor(Qt::green)));
    // indexOf gives -1 when the colour is absent, which must not reach colourRect.
    ASSERT_GE(green, 0);
    g_palette.clear();
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->colourRect(green).center());
    ASSERT_FALSE(g_palette.empty());
    // Only the last report is compared, as a click may also produce others before it.
    EXPECT_EQ(g_palette.back(), std::make_pair(10, u"0x00FF00"_qs));

    // The entry zz is left out and the two valid colours keep their order.
    host.CallFunction(FormatInvoke(u"onInitCustomColor"_qs, u"0x112233,zz,0x445566"_qs));
    EXPECT_EQ(palette->custom().size(), 2);
    host.CallFunction(FormatInvoke(u"onCustomColorResult"_qs, u"0x778899"_qs));
    ASSERT_EQ(palette->custom().size(), 3);
    // A new custom colour goes to the front of the list, so the order becomes 778899, 112233,
    // 445566.
    EXPECT_EQ(palette->custom().first().rgb(), QColor(0x77, 0x88, 0x99).rgb());
    g_palette.clear();
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->buttonRect(CKpPalettePanel::SaveButton).center());
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->buttonRect(CKpPalettePanel::CustomButton).center());
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->buttonRect(CKpPalettePanel::CloseButton).center());
    std::vector<std::pair<int, QString>> commands;
    // Drops codes 22 to 24, so that one command per button remains, in click order.
    for (const auto& r : g_palette)
        if (r.first < 22 || r.first > 24) commands.push_back(r);
    ASSERT_EQ(commands.size(), 3u);
    // Save sends the whole custom list joined by commas, newest first, while the custom button
    // sends the single colour added last.
    EXPECT_EQ(commands[0], std::make_pair(9, u"0x778899,0x112233,0x445566"_qs));
    EXPECT_EQ(commands[1], std::make_pair(8, u"0x778899"_qs));
    EXPECT_EQ(commands[2].first, 11);
    // Leaves a picture in the temporary folder to look at; whether saving works does not affect
    // the test.
    palette->grab().save(QDir::temp().filePath(u"kp-palette-panel.png"_qs));
    // Input is taken only on the controls.
    EXPECT_TRUE(palette->mask().contains(palette->colourRect(0).center()));
    // The mask leaves out the space near the corner, so clicks there do not reach the palette.
    EXPECT_FALSE(palette->mask().contains(QPoint(2, 2)));
}
