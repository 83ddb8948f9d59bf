// The formula control shown offscreen and driven with synthetic mouse and
// keys: selection and the in-place edit, typing into placeholders, Delete,
// the clipboard between two controls, drops, scroll bars and the read-only
// preview, and what bad clipboard or drop data does.
#include "EditorTestKit.h"

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

namespace kp::formula::test {
namespace {

// Sends synthetic mouse, key and drag events to a formula control and checks the tree behind it,
// the in-place edit and the number of undo checkpoints. Clicks, shortcuts and drags go to the
// viewport, while text goes to the edit once one is open. Where nothing may change, the bytes from
// Store() are compared before and after. Replacing a node puts another in its place, so the tests
// then read the new one through its parent. The data object made here belongs to the caller.
QMimeData* formulaData(const QByteArray& bytes) {
    auto* d = new QMimeData;
    d->setData(QLatin1String(kFormulaMimeFormat), bytes);
    return d;
}

TEST(FormulaControl, SecondClickOpensTheEditAndTypingFollowsTheNode) {
    SumTree s;
    // The tree is declared first, so the control that points to it is destroyed before it.
    ShownControl shown(&s.tree);
    CFormulaCtrl& c = shown.control;
    shown.click(s.a);
    EXPECT_EQ(s.tree.GetSelectedNode(), s.a);
    EXPECT_FALSE(c.inPlaceEdit()) << "the first click only selects";
    shown.click(s.a);
    CFormulaInPlaceEdit* edit = c.inPlaceEdit();
    ASSERT_TRUE(edit);
    // The text opens fully selected, so typing replaces it: the result below is "abc" and not
    // "aabc".
    EXPECT_EQ(edit->selectedText(), QStringLiteral("a"));
    const int widthBefore = c.treeRect().width();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(s.a->GetDisplayText(), QStringLiteral("abc")) << "the node follows every keystroke";
    EXPECT_GT(c.treeRect().width(), widthBefore);
    // Escape brings back the text the edit opened with.
    QTest::keyClick(edit, Qt::Key_Escape);
    // Pending events run first, so that a close which goes through the event queue is finished
    // when the edit is looked for.
    QApplication::processEvents();
    EXPECT_FALSE(c.inPlaceEdit());
    EXPECT_EQ(s.a->GetDisplayText(), QStringLiteral("a"));
    EXPECT_FALSE(s.a->GetFlags() & CNode::SymbolHidden);

    // Emptying the text leaves one space; the edit's end takes a checkpoint.
    s.tree.ClearUndo();
    // One click is enough this time, because the node is still selected from before.
    shown.click(s.a);
    ASSERT_TRUE(c.inPlaceEdit());
    // Created after the edit has opened, so it counts only what the ending emits.
    QSignalSpy ended(&c, &CFormulaCtrl::endLabelEdit);
    // The edit is fetched again, since the earlier pointer belongs to the one that Escape closed.
    c.inPlaceEdit()->clear();
    QTest::keyClick(c.inPlaceEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(s.a->GetDisplayText(), QStringLiteral(" "));
    EXPECT_EQ(ended.count(), 1);
    // The undo list was cleared before the click, so clearing the text and pressing Return
    // together make a single checkpoint.
    EXPECT_EQ(s.tree.UndoCount(), 1);
}

TEST(FormulaControl, TypingOnAPlaceholderMakesAVariable) {
    SumTree s;
    ShownControl shown(&s.tree);
    shown.click(s.hole);
    ASSERT_EQ(s.tree.GetSelectedNode(), s.hole);
    // The key goes to the viewport because no edit is open yet. Without Shift it arrives as a
    // small x.
    QTest::keyClick(shown.control.viewport(), Qt::Key_X, Qt::NoModifier);
    // The placeholder has been replaced, so s.hole must not be used from here on.
    CNode* typed = s.plus->GetRight();
    EXPECT_EQ(typed->GetKindName(), QStringLiteral("NT_VARIABLE"));
    ASSERT_TRUE(shown.control.inPlaceEdit());
    EXPECT_EQ(typed->GetDisplayText(), QStringLiteral("x"));
    // Tab closes the edit and keeps the text, unlike Escape.
    QTest::keyClick(shown.control.inPlaceEdit(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(typed->GetDisplayText(), QStringLiteral("x"));
    EXPECT_FALSE(shown.control.inPlaceEdit());
}

TEST(FormulaControl, SelectAllGuardsTheRootAgainstDeleteAndCut) {
    SumTree s;
    ShownControl shown(&s.tree);
    QWidget* v = shown.control.viewport();
    const QByteArray before = s.tree.Store();
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(s.tree.GetSelectedNode(), s.tree.GetRoot());
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_EQ(s.tree.Store(), before);
    // Emptied so that whatever is found afterwards must come from the cut.
    QApplication::clipboard()->clear();
    // Selects the root again, so the cut does not depend on what Delete did to the selection.
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(v, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(s.tree.Store().size(), before.size());
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasFormat(QLatin1String(kFormulaMimeFormat))) << "the whole formula was copied";
    CBinTree back;
    // Loading the copied bytes into a fresh tree shows that they are a complete record, begin root
    // included.
    ASSERT_TRUE(back.Load(copied->data(QLatin1String(kFormulaMimeFormat))));
    EXPECT_EQ(back.GetRoot()->GetKindName(), QStringLiteral("NT_BEGIN"));

    // Delete on a leaf replaces it by a placeholder and says so.
    QSignalSpy changed(&shown.control, &CFormulaCtrl::endLabelEdit);
    shown.click(s.a);
    QTest::keyClick(v, Qt::Key_Delete);
    EXPECT_EQ(s.plus->GetLeft()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
    // The signal also reports a deletion, although no edit was open.
    EXPECT_EQ(changed.count(), 1);
}

TEST(FormulaControl, CopyInOneControlPasteInAnotherOnlyOverAPlaceholder) {
    SumTree from, to;
    // A different letter from the "a" in the target tree, so a pasted node cannot be mistaken for
    // one that was there already.
    from.a->SetDisplayText(QStringLiteral("q"));
    ShownControl one(&from.tree), two(&to.tree);
    one.click(from.a);
    QTest::keyClick(one.control.viewport(), Qt::Key_C, Qt::ControlModifier);

    // A variable is selected: paste does nothing.
    const QByteArray before = to.tree.Store();
    two.click(to.a);
    QTest::keyClick(two.control.viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to.tree.Store(), before);

    two.click(to.hole);
    // Cleared after the click, so the count below belongs to the paste alone.
    to.tree.ClearUndo();
    QTest::keyClick(two.control.viewport(), Qt::Key_V, Qt::ControlModifier);
    CNode* pasted = to.plus->GetRight();
    EXPECT_EQ(pasted->GetKindName(), QStringLiteral("NT_VARIABLE"));
    EXPECT_EQ(pasted->GetDisplayText(), QStringLiteral("q"));
    EXPECT_EQ(to.tree.UndoCount(), 1) << "a paste takes a checkpoint";
    EXPECT_EQ(from.a->GetDisplayText(), QStringLiteral("q")) << "copying leaves the source";
}

TEST(FormulaControl, BadClipboardDataPastesNothing) {
    SumTree s;
    ShownControl shown(&s.tree);
    CBinTree good;
    // The root here is the variable itself with no begin node above it, so the record holds just
    // the part to be pasted.
    good.SetRoot(var(good, QStringLiteral("z")));
    const QByteArray record = good.Store();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases fail in different ways: bytes that were never a record, a real record that breaks
    // off halfway, a large block of one repeated byte, and no bytes at all.
    const Case cases[] = {
        {"garbage", QByteArray("\x13\x37not a formula at all", 22)},
        {"truncated", record.left(record.size() / 2)},
        {"10 MB", QByteArray(10 * 1024 * 1024, '\x7f')},
        {"empty", QByteArray()},
    };
    const QByteArray before = s.tree.Store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(formulaData(c.bytes));
        // The same placeholder serves for the whole loop, which works only because a refused paste
        // leaves it in the tree.
        EXPECT_FALSE(shown.control.PasteAt(s.hole, data.get()));
        EXPECT_EQ(s.tree.Store(), before);
    }
    // Text from another program carries no formula.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("x+1"));
    // The clipboard takes ownership of the data, so it is not held in a unique_ptr like the
    // others.
    QApplication::clipboard()->setMimeData(text);
    // Paste() is given no node and works on the selection, so the placeholder has to be selected
    // first.
    shown.click(s.hole);
    shown.control.Paste();
    EXPECT_EQ(s.tree.Store(), before);
    // The good record still pastes.
    std::unique_ptr<QMimeData> ok(formulaData(record));
    // The same target accepts a good record, so the refusals above were due to the data.
    EXPECT_TRUE(shown.control.PasteAt(s.hole, ok.get()));
}

TEST(FormulaControl, APasteWhileTheEditIsOpenClosesTheEditFirst) {
    SumTree s;
    ShownControl shown(&s.tree);
    shown.click(s.a);
    shown.click(s.a);
    ASSERT_TRUE(shown.control.inPlaceEdit());
    // Leaves the edit open with changed text, so the paste arrives in the middle of an edit.
    QTest::keyClicks(shown.control.inPlaceEdit(), QStringLiteral("bc"));
    CBinTree other;
    other.SetRoot(var(other, QStringLiteral("w")));
    std::unique_ptr<QMimeData> data(formulaData(other.Store()));
    // The edited node itself is replaced: the edit ends before it goes.
    EXPECT_TRUE(shown.control.PasteAt(s.a, data.get()));
    QApplication::processEvents();
    EXPECT_FALSE(shown.control.inPlaceEdit());
    // The pasted text must survive: an edit that wrote its "bc" back after the replacement would
    // show up here.
    EXPECT_EQ(s.plus->GetLeft()->GetDisplayText(), QStringLiteral("w"));
}

TEST(FormulaControl, ALeafDroppedOnAPlaceholderMovesThere) {
    SumTree s;
    ShownControl shown(&s.tree);
    shown.click(s.a);
    // Made from the selected node, hence the click before it. The caller owns the data, and it has
    // to outlive the events below, which only point to it.
    std::unique_ptr<QMimeData> data(shown.control.CreateDataSource());
    ASSERT_TRUE(data);
    // Both positions are taken while the nodes are still in place, since the drop replaces the
    // placeholder.
    const QPointF onHole = shown.at(s.hole);
    const QPointF onA = shown.at(s.a);
    QWidget* v = shown.control.viewport();
    // The drag comes in (the moves and the drop then go to its target).
    QDragEnterEvent enter(onA.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Over a variable: no drop there.
    QDragMoveEvent overA(onA.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &overA);
    EXPECT_FALSE(overA.isAccepted());
    QDropEvent miss(onA, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &miss);
    EXPECT_FALSE(miss.isAccepted());
    // The refused drop has changed nothing, so s.hole is still a valid target for the second drag.
    EXPECT_EQ(s.plus->GetRight(), s.hole);
    // The drag again (a drop ends it), now over the placeholder: a move, or
    // a copy with Control held.
    QDragEnterEvent again(onA.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &again);
    // The event offers both move and copy, so the choice is left to the control and the Control
    // key decides it.
    QDragMoveEvent copy(onHole.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::ControlModifier);
    QApplication::sendEvent(v, &copy);
    EXPECT_TRUE(copy.isAccepted());
    EXPECT_EQ(copy.dropAction(), Qt::CopyAction);
    // The same position without the key goes back to a move, so the earlier copy does not stick.
    QDragMoveEvent over(onHole.toPoint(), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(over.dropAction(), Qt::MoveAction);
    s.tree.ClearUndo();
    QDropEvent drop(onHole, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(v, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(s.plus->GetRight()->GetKindName(), QStringLiteral("NT_VARIABLE"));
    // Only the receiving side is checked here, not the place the leaf came from.
    EXPECT_EQ(s.plus->GetRight()->GetDisplayText(), QStringLiteral("a"));
    EXPECT_EQ(s.tree.UndoCount(), 1) << "a drop takes a checkpoint";
    // A drop from another program (no formula in it) is refused.
    QMimeData foreign;
    foreign.setText(QStringLiteral("a"));
    QDragEnterEvent foreignEnter(onHole.toPoint(), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    // Refused on entering, even though it is over the placeholder, where a formula would be
    // welcome.
    QApplication::sendEvent(v, &foreignEnter);
    EXPECT_FALSE(foreignEnter.isAccepted());
}

TEST(FormulaControl, TheReadOnlyPreviewIgnoresClicksKeysAndDrops) {
    SumTree s;
    ShownControl shown(&s.tree);
    shown.control.SetReadOnly(true);
    shown.click(s.a);
    // On an editable control these two clicks would select the node and open the edit.
    shown.click(s.a);
    EXPECT_EQ(s.tree.GetSelectedNode(), nullptr);
    EXPECT_FALSE(shown.control.inPlaceEdit());
    // Set directly on the tree, since clicks no longer select. Without a selection Delete would
    // have nothing to remove and the check would pass for the wrong reason.
    s.tree.SetSelection(s.a, 1);
    QTest::keyClick(shown.control.viewport(), Qt::Key_Delete);
    EXPECT_EQ(s.plus->GetLeft(), s.a);
    CBinTree other;
    other.SetRoot(var(other, QStringLiteral("w")));
    // A valid record aimed at a placeholder, so that being read-only is the one reason left to
    // refuse it.
    std::unique_ptr<QMimeData> data(formulaData(other.Store()));
    QDragEnterEvent enter(shown.at(s.hole), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(shown.control.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(shown.at(s.hole)), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(shown.control.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(s.plus->GetRight(), s.hole);
}

TEST(FormulaControl, ScrollBarsFollowTheFormulasSize) {
    SumTree small;
    ShownControl a(&small.tree);
    a.control.UpdateScrollBars();
    EXPECT_EQ(a.control.scrollBarsShown(), 0);

    // A tall formula: fractions stacked twelve deep.
    CBinTree tall;
    CNode* root = tall.NewTree(QStringLiteral("NT_BEGIN"));
    CNode* inner = var(tall, QStringLiteral("x"));
    // Each round makes the formula so far the numerator of a new fraction, so it gains height with
    // every level while staying narrow. That calls for one scroll bar and not the other.
    for (int i = 0; i < 12; ++i) {
        CNode* d = bareNode(tall, "NT_DIVISION");
        d->SetLeft(inner);
        d->SetRight(var(tall, QStringLiteral("y")));
        inner = d;
    }
    // The detached child belongs to the caller, so the one NewTree supplied is deleted before the
    // fractions take its place.
    delete root->DetachRight();
    root->SetRight(inner);
    tall.ApplyFormat(nullptr);
    ShownControl b(&tall, QSize(400, 150));
    b.control.UpdateScrollBars();
    const int height = b.control.treeRect().height();
    // The checks below mean something only if the formula is taller than the control.
    ASSERT_GT(height, 150);
    // The result is a set of bits: 2 stands for the vertical bar and 1 for the horizontal one.
    EXPECT_TRUE(b.control.scrollBarsShown() & 2);
    EXPECT_FALSE(b.control.scrollBarsShown() & 1);
    // This is the last pixel row, counted from zero: a height of 300 gives 299.
    EXPECT_EQ(b.control.verticalMax(), height - 1);
    QScrollBar* bar = b.control.verticalScrollBar();
    // The bar stops one page short of the height. With a height of 300 and a page of 150 the
    // largest value is 150, which puts the last row at the lower edge.
    EXPECT_EQ(bar->maximum() + bar->pageStep(), height) << "positions reach the formula's bottom";
    bar->setValue(bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), bar->maximum()) << "a line down clamps at the end";
}

} // namespace
} // namespace kp::formula::test
