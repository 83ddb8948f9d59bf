// Small frame commands: text tool, table size, thumbnail multi-selection,
// electromagnetic pen styles and the resource-library strip.
#include "frame/commands/SmallCommands.h"
#include "tests/frame/commands/CommandDocument.h"

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

struct SmallFixture : CommandFixture {};

// A frame whose thumbnail pane can be switched off and which logs the calls that lock the main
// window and lay it out again.
struct PaneFrame : LogFrame {
    bool thumbnails = true;
    // Only this exact pane name is answered with true, so a question about another pane counts as
    // a missing pane.
    bool hasFramePane(const QString& name) const override { return thumbnails && name == QLatin1String("ID_TABS_THUMBNAIL"); }
    void enableMainUI(bool on) override { add(QStringLiteral("mainUI(%1)").arg(on)); }
    void recalcLayout() override { add("layout"); }
};

TEST_F(SmallFixture, TextToolAndTableSizeSwitchThePens) {
    SelectTextTool(frame);
    EXPECT_TRUE(InsertTableFromSelector(frame, 4, 3));
    // The table size travels as the text "4,3", in the order of the arguments, and unlike the text
    // tool the table switch does not refresh the pen state.
    EXPECT_EQ(log.calls, (QStringList{"doc.modules.switch(9,0,'',-1)", "frame.refreshPenState", "doc.modules.switch(28,0,'4,3',-1)"}));
    frame.current = nullptr;
    // Without a presentation there are no pens to switch, and the caller learns this from the
    // false result.
    EXPECT_FALSE(InsertTableFromSelector(frame, 4, 3));
}

// The board service is told before the pen changes. Only 38696 sends the additional device call
// 248.
TEST_F(SmallFixture, PenStylesTellTheBoardServiceAndCheckOneButton) {
    const struct { int32_t id; QStringList calls; } cases[] = {
        {38695, {"frame.device(247,0)", "doc.modules.switch(1,0,'FHZTA',-1)"}},
        {38696, {"frame.device(247,1)", "frame.device(248,0)", "doc.modules.switch(2,0,'FHZTB',-1)"}},
        {38697, {"frame.device(247,0)", "doc.modules.switch(3,0,'FHZTC',-1)"}},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        OnElectromagneticPenStyle(frame, c.id);
        EXPECT_EQ(log.calls, c.calls) << c.id;
        // All three buttons are looked at after each command, so a check left over from the
        // previous pen would fail.
        for (int32_t id : {38695, 38696, 38697}) EXPECT_EQ(frame.uiManager().GetCheck(id), id == c.id) << c.id;
    }
}

TEST(SmallCommandsPanes, MultiSelectionNeedsTheThumbnailPane) {
    CallLog log;
    auto doc = makeDocument(log, 2);
    PaneFrame frame;
    frame.log = &log;
    frame.current = doc.get();
    ToggleThumbnailMultiSelect(frame);
    // The main window is disabled while the mode changes and enabled again before the layout is
    // redone.
    EXPECT_EQ(log.calls, (QStringList{"frame.mainUI(0)", "doc.slides.ChangeMultiSelectMode(0)", "frame.mainUI(1)", "frame.layout"}));
    frame.thumbnails = false;
    log.calls.clear();
    ToggleThumbnailMultiSelect(frame);
    EXPECT_TRUE(log.calls.isEmpty());
}

struct FakeStrip : ResourceLibraryStrip {
    bool visible = false;
    QString shown;
    QRect geometry;
    QSize item{100, 80};
    bool isVisible() const override { return visible; }
    QString currentFolder() const override { return shown; }
    void hideStrip() override { visible = false; }
    QSize itemSize() const override { return item; }
    QSize itemMargin() const override { return {10, 0}; }
    // Nine columns and one row need 9 * 100 + 10 = 910 by 80.
    QSize neededSize(int columns, int rows) const override { return {columns * item.width() + 10, rows * item.height()}; }
    // Added to the needed size, this turns 910 x 80 into the 914 x 104 expected below.
    QSize frameExtra() const override { return {4, 24}; }
    void showAt(const QRect& g) override { geometry = g; visible = true; }
    void navigate(const QString& folder) override { shown = folder; }
};

TEST(ResourceStrip, TogglesAtTheBottomAndReopensTheLastFolder) {
    ResourceStripState state;
    FakeStrip* strip = nullptr;
    int made = 0;
    auto create = [&]() -> std::unique_ptr<ResourceLibraryStrip> {
        ++made;
        auto s = std::make_unique<FakeStrip>();
        // The strip is handed over by unique_ptr and kept for later calls, so this plain pointer
        // only observes it.
        strip = s.get();
        return s;
    };
    // The top edge at 100 shows that the parent's offset counts: 100 + 600 - 104 = 596, and
    // centring gives (1000 - 914) / 2 = 43.
    const QRect parent(0, 100, 1000, 600);
    ShowResourceLibraryStrip(state, 0, {}, parent, create, QStringLiteral("/data/Annotation"));
    // Mode 0 hides, and hiding a strip that was never made must not create one.
    EXPECT_EQ(made, 0);
    ShowResourceLibraryStrip(state, -1, {}, parent, create, QStringLiteral("/data/Annotation"));
    ASSERT_TRUE(strip && strip->visible);
    // 9 columns of 100 fit into 1000 - 10; the window is 914 x 104, centred, on the bottom edge.
    EXPECT_EQ(strip->geometry, QRect(43, 596, 914, 104));
    EXPECT_EQ(strip->shown, QStringLiteral("/data/Annotation"));
    ShowResourceLibraryStrip(state, 1, QStringLiteral("/data/Maps"), parent, create, {});
    // Mode -1 toggles; the strip is visible here, so it is hidden.
    ShowResourceLibraryStrip(state, -1, {}, parent, create, {});
    EXPECT_FALSE(strip->visible);
    ShowResourceLibraryStrip(state, 1, {}, parent, create, QStringLiteral("/data/Annotation"));
    // The folder shown last wins over the default folder passed with the call.
    EXPECT_EQ(strip->shown, QStringLiteral("/data/Maps"));
    EXPECT_EQ(made, 1);
    // A workspace narrower than one item still gets one column.
    FakeStrip narrow;
    // One column needs 100 + 10 + 4 = 114, even though the workspace is only 50 wide.
    EXPECT_EQ(ResourceStripGeometry(QRect(0, 0, 50, 300), narrow).width(), 114);
    // A strip that cannot be made: nothing.
    ResourceStripState none;
    ShowResourceLibraryStrip(none, 1, {}, parent, [] { return std::unique_ptr<ResourceLibraryStrip>(); }, {});
    // The state must not claim a visible strip when the creator returned null.
    EXPECT_FALSE(none.shownByFrame);
}

} // namespace
