// Render-property commands: with nothing selected the pens change, with a
// selection the items get the dispatch puts; the aid board follows where
// the frame says so; the controls show the current values.
#include "frame/KpConfigUser.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "tests/frame/commands/CommandDocument.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// The helper appends to the selection and nothing in these tests takes the strokes away again, so
// a test checks the case without a selection first and calls this once afterwards.
struct RenderFixture : CommandFixture {
    void selectTwoStrokes() {
        for (int i = 0; i < 2; ++i)
            doc->modules->selection->items.push_back(
                kp::ComPtr<IKpPrimitiveItem>(KindItem::make("KpSmoothStroke", 0, 0, 5, 5)->primitive()));
    }
};

TEST_F(RenderFixture, CapsDashesAndTexturesGoToThePensOrToTheSelection) {
    // A null string stands for a command that must leave both the pens and the selection alone, as
    // 37582, 37600 and 37492 do. The recorded text carries the variant's type too, so a cap put as
    // i4 and a dash style put as ui4 are told apart.
    const struct { int32_t id; const char* pens; const char* selected; } cases[] = {
        {37575, "doc.pens.SetStartCap(2)", "selection.put(5011,i4:2)"},
        {37576, "doc.pens.SetStartCap(1)", "selection.put(5011,i4:1)"},
        {37581, "doc.pens.SetStartCap(20)", "selection.put(5011,i4:20)"},
        {37615, "doc.pens.SetEndCap(2)", "selection.put(5012,i4:2)"},
        {37618, "doc.pens.SetEndCap(17)", "selection.put(5012,i4:17)"},
        {37621, "doc.pens.SetEndCap(20)", "selection.put(5012,i4:20)"},
        {37595, "doc.pens.SetDashStyle(0)", "selection.put(5010,ui4:0)"},
        {37599, "doc.pens.SetDashStyle(4)", "selection.put(5010,ui4:4)"},
        {37582, nullptr, nullptr}, {37600, nullptr, nullptr}, {37492, nullptr, nullptr},
    };
    for (bool selected : {false, true}) {
        if (selected) selectTwoStrokes();
        for (const auto& c : cases) {
            log.calls.clear();
            OnRenderPropertyCommand(frame, c.id);
            const char* want = selected ? c.selected : c.pens;
            EXPECT_EQ(log.calls, want ? QStringList{QLatin1String(want)} : QStringList{}) << c.id << selected;
        }
    }
    // Texture files: cancelled, then chosen, non-ASCII path kept whole.
    frame.openChoices = {std::nullopt, QStringLiteral("/Bilder/Kreide-ü.png"), QStringLiteral("/Bilder/Holz.png")};
    // The two strokes from the loop's second round are still selected, so the textures go to the
    // selection. The first 37638 uses up the cancelled choice and puts nothing, which is why three
    // dialogs give two puts.
    log.calls.clear();
    OnRenderPropertyCommand(frame, 37638);
    OnRenderPropertyCommand(frame, 37638);
    OnRenderPropertyCommand(frame, 37639);
    EXPECT_EQ(callsOf(log, "selection"), (QStringList{"selection.put(5008,bstr:/Bilder/Kreide-ü.png)",
                                                      "selection.put(5009,bstr:/Bilder/Holz.png)"}));
    EXPECT_EQ(callsOf(log, "frame.openDialog").size(), 3);
}

TEST_F(RenderFixture, MoreColoursRecolourTheSelectionOpaqueAndLeaveThePens) {
    frame.color = 0x00306090; // COLORREF: red 0x90, green 0x60, blue 0x30
    OnRenderPropertyCommand(frame, 37548);
    // Red and blue change places on the way from COLORREF to ARGB and the alpha becomes ff:
    // 0x00306090 turns into ff906030.
    EXPECT_EQ(callsOf(log, "doc.pens"), QStringList{"doc.pens.SetDrawColor(ff906030)"});
    frame.aid = aidDoc.get();
    log.calls.clear();
    OnRenderPropertyCommand(frame, 37548);
    OnRenderPropertyCommand(frame, 37552);
    // The draw colour is copied to the aid board; the fill colour goes to the document's pens
    // alone.
    EXPECT_EQ(log.calls, (QStringList{"frame.colorDialog(255)", "doc.pens.SetDrawColor(ff906030)", "aid.pens.SetDrawColor(ff906030)",
                                      "frame.colorDialog(255)", "doc.pens.SetFillColor(ff906030)"}));
    selectTwoStrokes();
    log.calls.clear();
    OnRenderPropertyCommand(frame, 37548);
    // With a selection neither board's pens are called. The colour arrives in decimal: 0x90, 0x60,
    // 0x30 are 144, 96, 48.
    EXPECT_EQ(log.calls, (QStringList{"frame.colorDialog(255)", "selection.put(5003,color(144,96,48,255))"}));
    // Cancel changes nothing; with the aid request but no aid board there is no dialog.
    frame.color.reset();
    log.calls.clear();
    OnRenderPropertyCommand(frame, 37552);
    frame.aid = nullptr;
    frame.aidFlag = true;
    OnRenderPropertyCommand(frame, 37548);
    // The one dialog belongs to the cancelled 37552; 37548 adds none and leaves the aid request
    // set.
    EXPECT_EQ(log.calls, QStringList{"frame.colorDialog(255)"});
    EXPECT_TRUE(frame.aidFlag);
}

TEST_F(RenderFixture, WidthPresetsComeFromTheUserAndReachTheAidBoardWithoutASelection) {
    TempRoot root;
    KpConfigUser user(QStringLiteral("teacher"), root.path() + QLatin1Char('/'));
    // The three presets probe the conversion to whole widths: 0 comes out as 2, 4.7 as 4 and 9.2
    // as 9, so a fraction is dropped, not rounded.
    user.widthThin = 0.f;
    user.widthMiddle = 4.7f;
    user.widthThick = 9.2f;
    OnRenderPropertyCommand(frame, 37560);
    EXPECT_TRUE(log.calls.isEmpty()); // no user
    frame.user = &user;
    frame.aid = aidDoc.get();
    OnRenderPropertyCommand(frame, 37560);
    OnRenderPropertyCommand(frame, 37562);
    EXPECT_EQ(log.calls, (QStringList{"doc.pens.SetWidth(2)", "aid.pens.SetWidth(2)", "doc.pens.SetWidth(9)", "aid.pens.SetWidth(9)"}));
    // The user keeps the converted width, not the 9.2 of the preset.
    EXPECT_EQ(user.penWidth, 9.f);
    EXPECT_EQ(frame.currentWidthCommand, 37562);
    selectTwoStrokes();
    log.calls.clear();
    OnRenderPropertyCommand(frame, 37561);
    EXPECT_EQ(log.calls, QStringList{"selection.put(5001,r4:4)"});
}

TEST_F(RenderFixture, SlidersSelectorsAndPalettesTreatBothBoards) {
    frame.aid = aidDoc.get();
    OnTransparencySlider(frame, 55);
    OnWidthSlider(frame, 7);
    OnPenColorSelector(frame, 0x000000FF);
    OnTexturePalette(frame, true, QStringLiteral("/t/sand.png"));
    // The slider runs opposite to what the pens store: 255 - 55 = 200. The fill texture isn't
    // passed on to the aid board.
    EXPECT_EQ(log.calls, (QStringList{"doc.pens.SetDrawColorTransparency(200)", "aid.pens.SetDrawColorTransparency(200)",
                                      "doc.pens.SetWidth(7)", "aid.pens.SetWidth(7)", "doc.pens.SetDrawColor(ffff0000)",
                                      "aid.pens.SetDrawColor(ffff0000)", "doc.pens.SetFillTexture(/t/sand.png)"}));
    selectTwoStrokes();
    log.calls.clear();
    OnTransparencySlider(frame, 55);
    OnWidthSlider(frame, 7);
    OnTexturePalette(frame, false, QStringLiteral("/t/k.png"));
    // The targets differ by property and their order counts: transparency goes to the pens, the
    // selection and the aid board, width skips the document's pens, and the draw texture skips the
    // aid board. The selection gets the slider's own 55, not 200.
    EXPECT_EQ(log.calls, (QStringList{"doc.pens.SetDrawColorTransparency(200)", "selection.put(5004,i4:55)",
                                      "aid.pens.SetDrawColorTransparency(200)", "selection.put(5001,i4:7)",
                                      "aid.pens.SetWidth(7)", "doc.pens.SetDrawTexture(/t/k.png)",
                                      "selection.put(5008,bstr:/t/k.png)"}));
}

TEST_F(RenderFixture, ControlsShowThePensAndThenTheSelection) {
    auto& pens = *doc->modules->render;
    pens.drawColor = 0xFF112233;
    pens.drawTransparency = 200;
    pens.fillTransparency = 90;
    pens.width = 6.f;
    EXPECT_EQ(PenColorSelectorValue(frame), 0x00332211u);
    // Draw transparency is turned round for its slider, 255 - 200 = 55, while fill transparency is
    // shown as stored.
    EXPECT_EQ(TransparencySliderValue(frame), 55);
    EXPECT_EQ(FillTransparencySliderValue(frame), 90);
    EXPECT_EQ(WidthSliderValue(frame)->position, 6);
    selectTwoStrokes();
    auto& selection = *doc->modules->selection;
    selection.values[5004] = KpVariant::fromI4(100);
    selection.values[5001] = KpVariant::fromR4(12.f);
    selection.values[5007] = KpVariant::fromI4(30);
    // The selection's values take over from the pens', with the same turn for 5004: 255 - 100 =
    // 155.
    EXPECT_EQ(TransparencySliderValue(frame), 155);
    EXPECT_EQ(WidthSliderValue(frame)->position, 12);
    EXPECT_EQ(FillTransparencySliderValue(frame), 30);
    // A text box in the selection keeps the pens' values on the sliders.
    selection.items.push_back(kp::ComPtr<IKpPrimitiveItem>(KindItem::make("KpTextBoard", 0, 0, 5, 5)->primitive()));
    EXPECT_EQ(TransparencySliderValue(frame), 55);
    EXPECT_EQ(WidthSliderValue(frame)->position, 6);
    // This comes last because the values read above live in the modules; without them the selector
    // reports no value instead of some colour.
    doc->modules = nullptr;
    EXPECT_FALSE(PenColorSelectorValue(frame));
}

TEST_F(RenderFixture, PopupsClearTheAidRequestAndTheTabCommandSelectsThePenTab) {
    frame.aidFlag = true;
    OnRenderPropertyCommand(frame, 37573);
    EXPECT_FALSE(frame.aidFlag);
    OnRenderPropertyCommand(frame, 37640);
    EXPECT_EQ(log.calls, (QStringList{"frame.popup(37573)", "frame.mainToolbarTab(3)"}));
    // Both helpers exchange red and blue; the first fills in alpha ff, the second throws the alpha
    // 80 away.
    EXPECT_EQ(OpaqueArgbOfColorRef(0x00332211), 0xFF112233u);
    EXPECT_EQ(ColorRefOfArgb(0x80112233), 0x00332211u);
}

} // namespace
