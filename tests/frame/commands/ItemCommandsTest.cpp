// Item commands on the selection: each id and the calls on the selection's
// range with their exact arguments, the update-UI states, the paste
// toolbar, the recycle bin and undo/redo.
#include "frame/commands/ItemCommands.h"
#include "tests/frame/commands/CommandDocument.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace kp::frame;
using namespace kptest;

namespace {

// Adds a way to fill the selection of the active document. The items report to the same log as the
// frame, so one list shows calls in the order they were made.
struct ItemFixture : CommandFixture {
    LogSelection& selection() { return *doc->modules->selection; }
    // Appends to the selection and never clears it, so a test that selects twice has two items, in
    // that order. The returned pointer is a second reference: the caller can still change the item
    // after it has been selected.
    kp::ComPtr<KindItem> select(const char* type, float x, float y, float w, float h) {
        auto item = KindItem::make(QLatin1String(type), x, y, w, h);
        item->log = &log;
        selection().items.push_back(kp::ComPtr<IKpPrimitiveItem>(item->primitive()));
        return item;
    }
};

// Runs each command id on the same two strokes and compares the whole log, so a missing, extra or
// reordered call fails. An empty list means the command must call nothing for this selection.
TEST_F(ItemFixture, EachCommandCallsTheRangeWithItsArguments) {
    // Union box (100, 50) - (160, 110): x 100, y 50, width 60, height 60.
    select("KpSmoothStroke", 100, 70, 40, 40);
    select("KpSmoothStroke", 120, 50, 40, 20);
    // The positions all come from the union box. Paste adds 40 to its corner (140, 90) and clone
    // adds 15 (115, 65). Flip gets the centre, 100 + 60 / 2 = 130 and 50 + 60 / 2 = 80. The
    // mirrors pass the edge moved 4 outwards: 96, 164, 46 and 114. For z-order and align the
    // argument is the distance from the first id, so 36846 - 36841 gives 5.
    const struct { int32_t id; QStringList calls; } cases[] = {
        {36804, {"range.Cut", "frame.showPasteToolbar"}},
        {36805, {"range.Copy", "frame.showPasteToolbar"}},
        {36806, {"items.Paste(-1,140,90)"}},
        {36808, {"range.Delete"}},
        {36809, {"range.Group"}},
        {36810, {}}, // two items: no ungroup
        {36811, {"range.LockIn(-1)"}}, {36812, {"range.LockIn(0)"}},
        {36813, {"range.Visiable(-1)"}}, {36814, {"range.Visiable(0)"}},
        {36815, {"range.Clone(115,65)"}},
        {36816, {"range.InfiniteClone(-1)"}}, {36817, {"range.InfiniteClone(0)"}},
        {36818, {"range.ZOrder(0)"}}, {36819, {"range.ZOrder(1)"}}, {36820, {"range.ZOrder(2)"}}, {36821, {"range.ZOrder(3)"}},
        {36822, {"transform.Flip(-1,0,130,80,1)"}},
        {36823, {"transform.Flip(0,0,130,80,1)"}},
        {36826, {"range.Mirror(0,96,0)"}},
        {36827, {"range.Mirror(1,164,0)"}},
        {36828, {"range.Mirror(2,0,46)"}},
        {36829, {"range.Mirror(3,0,114)"}},
        {36830, {"selection.ClearItems", "frame.playback(0)", "range.PlayBack(0)"}},
        {36836, {}}, {36837, {}},
        {36839, {"selection.put_ShowRotateCenter(-1)"}},
        {36840, {"selection.PutRotateCenterEffected(-1,0)"}},
        {36841, {"range.Align(0)"}}, {36846, {"range.Align(5)"}},
        {36851, {"frame.PluginNotify(1,ID_KP_ITEM_PRONOUNCE)"}},
        {36803, {}}, {36807, {}}, {36824, {}}, {36833, {}}, {36838, {}}, {36860, {}},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        // A command may change the selected items, as 36830 does by calling ClearItems. The copy
        // is put back after the call so that the next id starts from the same two strokes.
        const auto kept = selection().items;
        OnItemCommand(frame, c.id);
        selection().items = kept;
        EXPECT_EQ(log.calls, c.calls) << c.id;
    }
}

// The single-item counterpart of the table above: ungroup, edit and show toolbar call nothing for
// two items but do act on one.
TEST_F(ItemFixture, MirrorsAndFlipsOfOneBoxAndSingleItemCommands) {
    // Mirror left of a box at x = 10 passes 6; mirror bottom of y = 20, height 30 passes 54.
    auto item = select("KpImagePic", 10, 20, 50, 30);
    OnItemCommand(frame, 36826);
    OnItemCommand(frame, 36829);
    // The centre of this box is 10 + 50 / 2 = 35 and 20 + 30 / 2 = 35, so both coordinates of the
    // flip are 35.
    OnItemCommand(frame, 36823);
    // With one item selected the ungroup goes to the item itself and not to the range.
    OnItemCommand(frame, 36810);
    OnItemCommand(frame, 36836);
    OnItemCommand(frame, 36837);
    // Takes the same path as 36830 but ends in PlayBack(-1) instead of PlayBack(0).
    OnItemCommand(frame, 36831);
    EXPECT_EQ(log.calls, (QStringList{"range.Mirror(0,6,0)", "range.Mirror(3,0,54)", "transform.Flip(0,0,35,35,1)",
                                      "item.UnGroup", "doc.modules.ModuleEdit(1)", "frame.showItemToolbar",
                                      "selection.ClearItems", "frame.playback(0)", "range.PlayBack(-1)"}));
}

TEST_F(ItemFixture, PasteGoesToTheTargetOfADualBoardAndWithoutItemsToFortyFourty) {
    // Nothing is selected, so the offset of 40 counts from the origin and not from the corner of a
    // box.
    OnItemCommand(frame, 36806);
    EXPECT_EQ(log.calls, QStringList{"items.Paste(-1,40,40)"});
    // Dual board with the cursor over the aid board: its selection and its slide.
    frame.dual = true;
    frame.aid = aidDoc.get();
    frame.targetDoc = aidDoc.get();
    // The item's corner is (5, 5), so a clone at (20, 20) is 5 + 15 in both directions. The main
    // document's selection is still empty, which shows that the aid board's selection supplied the
    // box.
    aidDoc->modules->selection->items.push_back(kp::ComPtr<IKpPrimitiveItem>(KindItem::make("KpTextBoard", 5, 5, 5, 5)->primitive()));
    log.calls.clear();
    OnItemCommand(frame, 36815);
    EXPECT_EQ(log.calls, QStringList{"range.Clone(20,20)"});
    // No presentation, no selection, no range: nothing.
    frame.dual = false;
    // Has to come before the modules are dropped further down, because selection() reaches the
    // selection through doc->modules.
    selection().noRange = true;
    // The same command runs three times, each time stopped at another point: no current
    // presentation, then a selection without a range, then a presentation without modules.
    frame.current = nullptr;
    log.calls.clear();
    OnItemCommand(frame, 36808);
    frame.current = doc.get();
    OnItemCommand(frame, 36808);
    doc->modules = nullptr;
    OnItemCommand(frame, 36808);
    EXPECT_TRUE(log.calls.isEmpty());
}

// The text box is placed from the strokes alone. They span x 10 to 60 and y 10 to 60, and the 500
// by 500 picture selected with them does not widen that box.
TEST_F(ItemFixture, RecognitionPlacesTheTextBoxAtTheStrokes) {
    select("KpImagePic", 0, 0, 500, 500);
    select("KpSmoothStroke", 10, 20, 30, 40);
    select("KpBrushStroke", 50, 10, 10, 10);
    OnItemCommand(frame, 36847);
    EXPECT_EQ(log.calls, QStringList{"items.AddTextBoard(HANDLERECOGNIZE,10,10,-10,50,-1,0)"});
    // A texture stroke is read too; without strokes there is nothing to
    // read and no request; with an empty selection nothing happens.
    selection().items.resize(1);
    // Width 20 and height 30 differ here, which shows that the 30 in the expected call is the
    // height. In the first case both were 50 and could not be told apart.
    select("KpStrokeTexture", 100, 100, 20, 30);
    log.calls.clear();
    OnItemCommand(frame, 36847);
    EXPECT_EQ(log.calls, QStringList{"items.AddTextBoard(HANDLERECOGNIZE,100,100,-10,30,-1,0)"});
    selection().items.resize(1);
    log.calls.clear();
    OnItemCommand(frame, 36847);
    EXPECT_TRUE(log.calls.isEmpty()) << "a request without strokes";
    selection().items.clear();
    log.calls.clear();
    OnItemCommand(frame, 36847);
    EXPECT_TRUE(log.calls.isEmpty());
}

// On a single board the command just places the side panel. On a dual board the selection is
// grouped before the browser is asked for and ungrouped again before the panel is placed, and the
// exact list pins that order.
TEST_F(ItemFixture, ThePropertyBrowserGroupsShowsAndUngroupsOnADualBoard) {
    select("KpSmoothStroke", 0, 0, 1, 1);
    OnItemCommand(frame, 36832);
    EXPECT_EQ(log.calls, QStringList{"frame.placeSidePanel(38443)"});
    frame.dual = true;
    log.calls.clear();
    OnItemCommand(frame, 36832);
    EXPECT_EQ(log.calls, (QStringList{"range.Group", "frame.propertyBrowser", "item.UnGroup", "frame.sidePanelAt(0,38443)"}));
}

// Each case selects items of the given types and asks for the state of one command. Flip and
// mirror are refused for a lone KpCommonTubiao but allowed for two of them and for an empty
// selection.
TEST_F(ItemFixture, UpdateStatesFollowTheSelectedItems) {
    struct Case { QList<const char*> types; int32_t id; bool enabled; };
    const Case cases[] = {
        {{"KpCommonTubiao"}, 36822, false}, {{"KpCommonTubiao"}, 36829, false}, {{"KpSmoothStroke"}, 36822, true},
        {{}, 36826, true}, {{"KpCommonTubiao", "KpCommonTubiao"}, 36826, true},
        {{"KpImagePic"}, 36837, true}, {{"KpTable"}, 36837, true}, {{"KpSmoothStroke"}, 36837, false},
        {{"KpImagePic", "KpImagePic"}, 36837, false},
        {{"KpImagePic"}, 36850, true}, {{"KpTextBoard"}, 36850, false},
        {{"KpTextBoard"}, 36851, true}, {{"KpLiteraturePinyin"}, 36851, true}, {{"KpImagePic"}, 36851, false},
        {{"KpSmoothStroke", "KpSmoothStroke"}, 36836, true}, {{}, 36860, true},
    };
    for (const Case& c : cases) {
        selection().items.clear();
        for (const char* t : c.types) select(t, 0, 0, 1, 1);
        // Starts disabled, so an expected true proves that the update enabled the control and did
        // not merely leave it alone.
        ItemCommandUI state{false, false};
        OnUpdateItemCommand(frame, c.id, state);
        EXPECT_EQ(state.enabled, c.enabled) << c.id << " " << c.types.size();
    }
    // An item whose editing module is 0 cannot be edited.
    selection().items.clear();
    select("KpSmoothStroke", 0, 0, 1, 1)->editModule = 0;
    ItemCommandUI edit;
    OnUpdateItemCommand(frame, 36836, edit);
    EXPECT_FALSE(edit.enabled);
    // An item inside a group disables cut, delete, group, ungroup and visibility.
    auto group = KindItem::make("KpGroup", 0, 0, 9, 9);
    // The stroke with editing module 0 is still selected, so the selection holds two items and
    // just the second has a parent. One grouped item is enough to disable these commands.
    select("KpSmoothStroke", 0, 0, 1, 1)->parentItem = group->primitive();
    for (int32_t id : {36804, 36808, 36809, 36810, 36813, 36814}) {
        ItemCommandUI state;
        OnUpdateItemCommand(frame, id, state);
        EXPECT_FALSE(state.enabled) << id;
    }
    // Copy leaves the grouped item where it is and stays available, unlike cut and delete.
    ItemCommandUI copy;
    OnUpdateItemCommand(frame, 36805, copy);
    EXPECT_TRUE(copy.enabled);
    // Out of the group again, a control that came in disabled is enabled.
    selection().items.clear();
    select("KpSmoothStroke", 0, 0, 1, 1);
    for (int32_t id : {36804, 36808, 36809, 36810, 36813, 36814}) {
        ItemCommandUI state{false, false};
        OnUpdateItemCommand(frame, id, state);
        EXPECT_TRUE(state.enabled) << id;
    }
    // Rotation centre checks; the playback commands follow the stored state; no range disables.
    selection().rotateCenter = VARIANT_TRUE;
    ItemCommandUI rotate;
    OnUpdateItemCommand(frame, 36839, rotate);
    EXPECT_TRUE(rotate.checked);
    // Changes the stored state of the playback command, not the selection. The update has to
    // report that stored state.
    frame.uiManager().Enable(36830, false);
    ItemCommandUI play;
    OnUpdateItemCommand(frame, 36830, play);
    EXPECT_FALSE(play.enabled);
    // Copy was enabled for a selected item above, so the missing range is what disables it here.
    selection().noRange = true;
    ItemCommandUI none;
    OnUpdateItemCommand(frame, 36805, none);
    EXPECT_FALSE(none.enabled);
}

// Both paste handlers switch the aid board before the main board and refresh the pen state last.
// Choosing the tool switches to 8; clearing hides bar 13024 first and then switches to 6.
TEST_F(ItemFixture, PasteToolbarRecycleBinAndUndo) {
    ensureApplication();
    frame.dual = true;
    frame.aid = aidDoc.get();
    OnItemPasteTool(frame);
    EXPECT_EQ(log.calls, (QStringList{"aid.modules.switch(8,0,'',-1)", "doc.modules.switch(8,0,'',-1)", "frame.refreshPenState"}));
    log.calls.clear();
    OnItemPasteClear(frame);
    EXPECT_EQ(log.calls, (QStringList{"frame.showToolBar(13024,0)", "aid.modules.switch(6,0,'',-1)",
                                      "doc.modules.switch(6,0,'',-1)", "frame.refreshPenState"}));
    // Recycle bin: a selection is deleted, else the active slide is cleared.
    log.calls.clear();
    // Runs while the selection is still empty, so the slide is cleared. The second call comes
    // after an item is selected and must delete the range without touching the slide.
    OnRecycleBin(frame);
    select("KpSmoothStroke", 0, 0, 1, 1);
    OnRecycleBin(frame);
    EXPECT_EQ(log.calls, (QStringList{"doc.slide0.SlideClearUp", "range.Delete"}));
    log.calls.clear();
    // The middle id changes no document but still resynchronises the voting, as undo and redo do
    // after their own call.
    for (int32_t id : {35516, 35517, 35518}) OnUndoRedo(frame, id);
    EXPECT_EQ(log.calls, (QStringList{"doc.UndoCommand", "frame.votingResync", "frame.votingResync", "doc.RedoCommand",
                                      "frame.votingResync"}));
}

// Takes the save command through its dialog to real files. The written name and the encoder both
// follow from the chosen extension.
TEST_F(ItemFixture, APictureIsSavedUnderTheChosenNameWithTheEncoderOfItsExtension) {
    TempRoot root;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(root.file(QStringLiteral("tafel.png"))));
    select("KpImagePic", 0, 0, 8, 6)->fileName = root.file(QStringLiteral("tafel.png"));
    // One answer for each of the three commands. "pn" is no known extension and becomes bmp, under
    // a name with a letter outside ASCII; the upper-case JPG keeps its spelling and gets the jpeg
    // encoder; the last answer is a cancelled dialog.
    frame.saveChoices = {FileChoice{root.file(QStringLiteral("Übung.pn")), 1}, FileChoice{root.file(QStringLiteral("b.JPG")), 1},
                         std::nullopt};
    OnItemCommand(frame, 36850);
    OnItemCommand(frame, 36850);
    OnItemCommand(frame, 36850); // cancelled: nothing more
    // The dialog gets the filter, the default extension and the source's file name without its
    // folder as the proposal.
    EXPECT_EQ(callsOf(log, "frame.saveDialog").first(),
              QStringLiteral("frame.saveDialog(Image Files(*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff)|"
                             "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff||,*.bmp,tafel.png)"));
    // The reader has to recognise the written data, so a file with the right name but unreadable
    // content would not pass.
    EXPECT_EQ(QImageReader(root.file(QStringLiteral("Übung.bmp"))).format(), QByteArray("bmp"));
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("Übung.pn"))));
    EXPECT_EQ(QImageReader(root.file(QStringLiteral("b.JPG"))).format(), QByteArray("jpeg"));
    // The three files are the source tafel.png, the bitmap and the JPEG. The cancelled dialog must
    // not add a fourth.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files).size(), 3);
}

// What keeps a chosen picture file from being written is told: GIF has no
// writer here, a folder that is not there fails the save, a source
// that is no picture saves nothing. TIFF is written.
TEST_F(ItemFixture, APictureThatCannotBeSavedIsReportedAndNothingIsLeft) {
    TempRoot root;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The source is a valid picture for the first three commands, so the two reports they cause
    // come from the chosen targets.
    ASSERT_TRUE(picture.save(root.file(QStringLiteral("tafel.png"))));
    // The pointer is kept because the last part of the test points the same selected item at
    // another source file.
    kp::ComPtr<KindItem> item = select("KpImagePic", 0, 0, 8, 6);
    item->fileName = root.file(QStringLiteral("tafel.png"));
    const QString locked = root.file(QStringLiteral("gone")); // no such folder
    frame.saveChoices = {FileChoice{root.file(QStringLiteral("a.gif")), 1}, FileChoice{locked + QStringLiteral("/b.png"), 1},
                         FileChoice{root.file(QStringLiteral("c.tif")), 1}};
    OnItemCommand(frame, 36850);
    OnItemCommand(frame, 36850);
    OnItemCommand(frame, 36850);
    const QStringList asked = callsOf(log, "frame.ask");
    // Stops the test here when the count is wrong, because the next lines index both reports.
    // Three saves give two reports: the TIFF is written without one.
    ASSERT_EQ(asked.size(), 2) << log.calls.join(u'\n').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("GIF"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("b.png"))) << asked[1].toStdString();
    // A refused format must not leave an empty file behind either.
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("a.gif"))));
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/b.png")));
    EXPECT_EQ(QImageReader(root.file(QStringLiteral("c.tif"))).format(), QByteArray("tiff"));
    // A source that is no picture: reported, nothing written.
    QFile text(root.file(QStringLiteral("note.png")));
    // The source carries a png name but holds plain text, so its extension alone would not reveal
    // that it cannot be read as a picture.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    item->fileName = text.fileName();
    frame.saveChoices = {FileChoice{root.file(QStringLiteral("d.png")), 1}};
    // Drops the two earlier reports so that the count below covers this one save.
    log.calls.clear();
    OnItemCommand(frame, 36850);
    EXPECT_EQ(callsOf(log, "frame.ask").size(), 1);
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("d.png"))));
}

// Checks the choice of name and encoder alone, without writing. The gif row therefore succeeds
// here although the save command reports that format as one it cannot write.
TEST(PictureSaving, UnknownExtensionsBecomeBitmapsAndKnownOnesKeepTheirEncoder) {
    // In "/t.d/a" the dot belongs to the folder, so the file has no extension and gets ".bmp".
    // "JPG" is matched without regard to case, but the path keeps its spelling.
    const struct { const char* chosen; const char* path; const char* format; } cases[] = {
        {"/t/a.pn", "/t/a.bmp", "bmp"}, {"/t/a.JPG", "/t/a.JPG", "jpeg"}, {"/t/a", "/t/a.bmp", "bmp"},
        {"/t.d/a", "/t.d/a.bmp", "bmp"}, {"/t/a.tiff", "/t/a.tiff", "tiff"}, {"/t/a.gif", "/t/a.gif", "gif"},
        {"/t/a.png", "/t/a.png", "png"},
    };
    for (const auto& c : cases) {
        QByteArray format;
        EXPECT_EQ(PictureSavePath(QLatin1String(c.chosen), &format), QLatin1String(c.path)) << c.chosen;
        EXPECT_EQ(format, QByteArray(c.format)) << c.chosen;
    }
}

} // namespace
