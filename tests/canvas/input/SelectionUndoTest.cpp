// A selection's drag, scale and turn through the pen input become commands
// of the document: each is one undo step that puts the items back, and redo
// does it again. The overlap listeners hear the drag and may take its items.
#include "InputTestKit.h"

#include "canvas/commands/KpCommandItemRangeAlign.h"
#include "canvas/commands/KpCommandItemWalk.h"
#include "canvas/commands/KpCommandItemsTranslateAndClone.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/ISelectionOverlap.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

using M = CKpModules;

QRectF boxOf(IKpPrimitiveItem* item) { return kp::commands::boundsOf(item); }

void expectBox(IKpPrimitiveItem* item, const QRectF& want) {
    const QRectF box = boxOf(item);
    EXPECT_NEAR(box.x(), want.x(), 0.01);
    EXPECT_NEAR(box.y(), want.y(), 0.01);
    EXPECT_NEAR(box.width(), want.width(), 0.01);
    EXPECT_NEAR(box.height(), want.height(), 0.01);
}

// Needs a non-empty undo list, since back() on an empty one is undefined. The test that uses it
// asserts the new undo entry first.
IKpCommand* lastCommand(InputFixture& f) { return f.presentation->commandBuffer()->Local().UndoList().Items().back(); }

} // namespace

TEST(SelectionUndo, ADraggedItemGoesBackOnUndo) {
    InputFixture f;
    auto item = f.addProbe(50, 50);  // 20 x 10
    ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
    // Read after the tool switch, so whatever the switch itself might record is not counted as
    // part of the drag.
    const qsizetype before = f.undoCount();
    // The press falls inside the 20 x 10 item at (50, 50). From there to the release is (30, 20),
    // which takes the corner to (80, 70).
    f.route(M::MouseDown, mouseText(55, 55));
    f.route(M::MouseMove, mouseText(65, 60));
    f.route(M::MouseMove, mouseText(75, 70));
    f.route(M::MouseUp, mouseText(85, 75));
    expectBox(item.get(), QRectF(80, 70, 20, 10));
    ASSERT_EQ(f.undoCount(), before + 1) << "the drag is one undo step";
    QString name;
    lastCommand(f)->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Item_Translate_And_Clone"));
    auto* move = static_cast<CKpCommandItemsTranslateAndClone*>(lastCommand(f));
    EXPECT_EQ(move->Track().size(), 3) << "every pen move is a step of the replay";

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    expectBox(item.get(), QRectF(50, 50, 20, 10));
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    expectBox(item.get(), QRectF(80, 70, 20, 10));
}

TEST(SelectionUndo, ScaleAndTurnGesturesAreUndone) {
    InputFixture f;
    auto item = f.addProbe(100, 100);  // 20 x 10
    CKpSelection& s = *f.modules->pen(0)->selection;
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    const QRectF start = boxOf(item.get());
    const qsizetype before = f.undoCount();
    // The scale handle dragged to twice its distance from the left-top handle.
    ASSERT_EQ(s.PenDown(132, 122), CKpSelection::ScaleMode);
    // The fixed corner is (88, 88), 12 outside the item on both axes. The press lies (44, 34) from
    // it, this move (66, 51), a factor of 1.5, and the release (88, 68), a factor of 2, so the
    // width goes from 20 to 40.
    s.PenMove(154, 139);
    s.PenUp(176, 156);
    ASSERT_EQ(f.undoCount(), before + 1);
    EXPECT_NEAR(boxOf(item.get()).width(), 40, 0.01);
    f.ip()->UndoCommand();
    expectBox(item.get(), start);

    // Undo leaves the selection empty, so the item is added again before the handles are read.
    s.ClearItems();
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    const QPointF centre = s.rotateCentre(), rotate = s.handlePoints()[1];
    ASSERT_EQ(s.PenDown(float(rotate.x()), float(rotate.y())), CKpSelection::RotateMode);
    const QPointF arm = rotate - centre;
    // Turning the arm (x, y) into (-y, x) is a quarter turn about the centre: an arm of (0, -30)
    // becomes (30, 0). No move comes before the release, so PenUp alone must apply the whole turn,
    // which swaps the 20 x 10 box to 10 x 20.
    s.PenUp(float(centre.x() - arm.y()), float(centre.y() + arm.x()));
    EXPECT_NEAR(boxOf(item.get()).height(), 20, 0.05) << "a quarter turn";
    f.ip()->UndoCommand();
    expectBox(item.get(), start);
    f.ip()->RedoCommand();
    EXPECT_NEAR(boxOf(item.get()).height(), 20, 0.05);
}

TEST(SelectionUndo, AlignedItemsBecomeTheCurrentPensSelectionOnce) {
    InputFixture f;
    auto a = f.addProbe(10, 10), b = f.addProbe(40, 30);
    CKpCommandItemRangeAlign* raw = nullptr;
    ASSERT_EQ(CKpCommandItemRangeAlign::Create(f.ip(), &raw), S_OK);
    kp::ComPtr<CKpCommandItemRangeAlign> align = kp::ComPtr<CKpCommandItemRangeAlign>::adopt(raw);
    align->SetParameters(0, kp::commands::ItemList{a, b});
    // Adding the command also carries it out: b's left goes from 40 to a's 10 while its top stays
    // at 30.
    ASSERT_EQ(f.ip()->AddCommand(static_cast<IKpCommand*>(align.get())), S_OK);
    expectBox(b.get(), QRectF(10, 30, 20, 10));
    kp::ComPtr<IKpSelection> current;
    ASSERT_EQ(f.modules->get_Selection(-1, current.put()), S_OK);
    LONG count = 0;
    current->Count(&count);
    EXPECT_EQ(count, 2) << "the aligned items are selected";

    f.ip()->UndoCommand();
    expectBox(b.get(), QRectF(40, 30, 20, 10));
    f.ip()->RedoCommand();
    expectBox(b.get(), QRectF(10, 30, 20, 10));
    current->Count(&count);
    EXPECT_EQ(count, 0) << "undo and redo clear the selections and select nothing again";
}

namespace {
// An overlap listener that records the events it hears and answers `release`
// when the drag ends.
class DropListener : public kp::ComObject<DropListener, ISelectionOverlapListener> {
public:
    QStringList heard;
    LONG release = 0;
    // 6 is 4 + 2, the two event codes the test expects: 4 for a move and 2 for the end of the
    // drag.
    HRESULT GetOverlapMask(LONG* mask) override {
        *mask = 6;
        return S_OK;
    }
    // point packs x in the low 16 bits and y in the high 16, so (65, 60) arrives as 60 * 65536 +
    // 65 = 3932225. The mask after the shift drops the sign bits a negative value would bring in.
    HRESULT OnSelectionOverlap(LONG event, LONG point, IUnknown* selection) override {
        heard << QStringLiteral("%1@%2,%3%4").arg(event).arg(point & 0xFFFF).arg((point >> 16) & 0xFFFF)
                     .arg(kp::query<IKpSelection>(selection) ? "" : " (no selection)");
        return event == 2 ? release : 0;
    }
};
} // namespace

TEST(SelectionUndo, TheOverlapListenersHearTheDragAndMayTakeTheItems) {
    for (LONG release : {0, 10}) {
        SCOPED_TRACE(release);
        InputFixture f;
        auto item = f.addProbe(50, 50);  // 20 x 10
        auto listener = DropListener::create();
        listener->release = release;
        ASSERT_EQ(f.presentation->AddListener(static_cast<ISelectionOverlapListener*>(listener.get())), S_OK);
        ASSERT_EQ(f.modules->ProcessSwitchModule(6, 0, KpVariant(), 0), S_OK);
        const qsizetype before = f.undoCount();
        f.route(M::MouseDown, mouseText(55, 55));
        f.route(M::MouseMove, mouseText(65, 60));
        f.route(M::MouseMove, mouseText(75, 70));
        f.route(M::MouseUp, mouseText(85, 75));
        // The press is not heard, and the release comes as event 2 only, not as one more move.
        EXPECT_EQ(listener->heard, (QStringList{u"4@65,60"_qs, u"4@75,70"_qs, u"2@85,75"_qs}));
        if (release == 0) {
            expectBox(item.get(), QRectF(80, 70, 20, 10));
            EXPECT_EQ(f.undoCount(), before + 1);
        } else {
            // Taken by the listener (bits 2 and 8): the item stays, nothing to undo.
            expectBox(item.get(), QRectF(50, 50, 20, 10));
            EXPECT_EQ(f.undoCount(), before);
        }
    }
}
