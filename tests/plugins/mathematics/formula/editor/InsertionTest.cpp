// The palette's insertion table run on real trees: the kinds of the new
// subtree per button, entry and selection, the groups' conditions, the
// matrix size asked first, and the undo snapshots the editor keeps.
#include "EditorTestKit.h"
#include "plugins/mathematics/formula/editor/FormulaInsert.h"

namespace kp::formula::test {
namespace {

// A null node gives "-", which is no kind name, so a missing child fails a comparison instead of
// crashing the test.
QString kindOf(const CNode* n) { return n ? n->GetKindName() : QStringLiteral("-"); }

// The subtree's kinds in preorder, children absent shown as "-".
QString shape(const CNode* n) {
    // The recursion ends here for an absent child, so a node with one child still shows both
    // places, as in "ROOT(VARIABLE,-)".
    if (!n) return QStringLiteral("-");
    // mid(3) drops the "NT_" prefix. A node without children prints bare, which is why a range
    // with nothing in it reads "RANGE" in the table and not "RANGE(-,-)".
    if (n->IsLeaf()) return n->GetKindName().mid(3);
    return n->GetKindName().mid(3) + QLatin1Char('(') + shape(n->GetLeft()) + QLatin1Char(',') + shape(n->GetRight()) +
           QLatin1Char(')');
}

TEST(FormulaInsertion, EntriesWrapTheSelectionAsTheTableSays) {
    struct Case {
        int button, entry;
        bool selectHole; // else the variable a
        const char* expected; // the shape now in the selected node's place
    };
    // For 33450 the variable stays on top and the index hangs on its right: entry 0 fills the
    // index's left place, entry 1 its right place, entry 2 both.
    const Case cases[] = {
        {33000, 0, false, "DIVISION(VARIABLE,PLACEHOLDER)"},
        {33000, 6, false, "ROOT(VARIABLE,-)"},
        {33000, 7, false, "NTHROOT(VARIABLE,PLACEHOLDER)"},
        {33050, 0, false, "FUNC(-,BRACE(VARIABLE,-))"},
        {33050, 21, false, "LIMES(OPERATOR(PLACEHOLDER,PLACEHOLDER),VARIABLE)"},
        {33050, 22, false, "BRACE(BINOMIAL(VARIABLE,PLACEHOLDER),-)"},
        {33200, 0, false, "SXDB(-,VARIABLE)"},
        {33200, 9, false, "SXDB(VARIABLE,-)"},
        {33450, 0, false, "VARIABLE(-,INDEX(PLACEHOLDER,-))"},
        {33450, 1, false, "VARIABLE(-,INDEX(-,PLACEHOLDER))"},
        {33450, 2, false, "VARIABLE(-,INDEX(PLACEHOLDER,PLACEHOLDER))"},
        {33500, 0, false, "SUM(RANGE(PLACEHOLDER,EQUATION(PLACEHOLDER,PLACEHOLDER)),VARIABLE)"},
        {33500, 2, false, "SUM(RANGE,VARIABLE)"},
        {33600, 3, true, "ARROWS(PLACEHOLDER,PLACEHOLDER)"},
        {33700, 33, false, "EQUATION(VARIABLE,PLACEHOLDER)"},
        {33850, 0, false, "DERIVE(PLACEHOLDER,VARIABLE)"},
        {33850, 2, false, "CROSS(NABLA,VARIABLE)"},
        {33800, 0, true, "NUMBER"},
        {33800, 6, false, "PI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("button %1 entry %2").arg(c.button).arg(c.entry).toStdString());
        // A fresh tree per case, so that no insertion builds on the one before.
        SumTree s;
        CNode* selected = c.selectHole ? s.hole : s.a;
        s.tree.SetSelection(selected, 1);
        // The side is noted before the insertion because afterwards the selected node may sit
        // deeper: in a fraction it is the left child, and the new subtree has to be read from the
        // operator's own place.
        const bool leftSide = selected == s.a;
        ASSERT_TRUE(InsertPaletteEntry(s.tree, c.button, c.entry));
        EXPECT_EQ(shape(leftSide ? s.plus->GetLeft() : s.plus->GetRight()), QLatin1String(c.expected));
        // The entries of 33800 change the kind of the selected node itself, so the old pointer is
        // not compared for them.
        if (c.button != 33800) EXPECT_EQ(s.tree.GetSelectedNode(), selected) << "the selection stays";
    }
}

TEST(FormulaInsertion, AMatrixTakesTheSelectionAsItsFirstElement) {
    SumTree s;
    s.tree.SetSelection(s.hole, 1);
    ASSERT_TRUE(InsertPaletteEntry(s.tree, 33150, 5));
    CNode* brace = s.plus->GetRight();
    ASSERT_EQ(kindOf(brace), QStringLiteral("NT_BRACE"));
    EXPECT_EQ(brace->GetVariant(), 1);
    CNode* matrix = brace->GetLeft();
    ASSERT_EQ(kindOf(matrix), QStringLiteral("NT_MATRIX"));
    int lines = 0, placeholders = 0;
    // Lines are chained through their left links and the elements of a line through their right
    // links; an element's content hangs on its left. Both counters therefore hold the index of the
    // current line and element inside the loops.
    for (CNode* line = matrix->GetLeft(); line; line = line->GetLeft(), ++lines) {
        ASSERT_EQ(kindOf(line), QStringLiteral("NT_LINE"));
        int elements = 0;
        for (CNode* e = line->GetRight(); e; e = e->GetRight(), ++elements) {
            ASSERT_EQ(kindOf(e), QStringLiteral("NT_ELEMENT"));
            if (lines == 0 && elements == 0) EXPECT_EQ(e->GetLeft(), s.hole) << "the old selection first";
            if (kindOf(e->GetLeft()) == QLatin1String("NT_PLACEHOLDER")) ++placeholders;
        }
        EXPECT_EQ(elements, 3);
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(placeholders, 9) << "the first element is the selected placeholder, then eight new ones";
}

TEST(FormulaInsertion, ValueKindsAndGreekLettersKeepWhatTheyCarry) {
    SumTree s;
    s.a->SetValue(2.5);
    s.a->SetAttrs(7, 9);
    s.tree.SetSelection(s.a, 1);
    ASSERT_TRUE(InsertPaletteEntry(s.tree, 33800, 1)); // variable -> constant
    CNode* constant = s.plus->GetLeft();
    ASSERT_EQ(kindOf(constant), QStringLiteral("NT_CONSTANT"));
    EXPECT_EQ(constant->GetDisplayText(), QStringLiteral("a"));
    EXPECT_EQ(constant->GetValue(), 2.5);
    EXPECT_EQ(constant->GetAttr1(), 7);
    // No new selection is made here: the second conversion works on what the first one left
    // selected.
    ASSERT_TRUE(InsertPaletteEntry(s.tree, 33800, 2)); // and back
    EXPECT_EQ(s.plus->GetLeft()->GetDisplayText(), QStringLiteral("a"));
    EXPECT_EQ(s.plus->GetLeft()->GetAttr2(), 9);

    s.tree.SetSelection(s.hole, 1);
    ASSERT_TRUE(InsertPaletteEntry(s.tree, 33350, 0)); // a placeholder becomes alpha
    CNode* alpha = s.plus->GetRight();
    EXPECT_EQ(kindOf(alpha), QStringLiteral("NT_VARIABLE"));
    // Character 97 is a plain "a"; only the Symbol face draws it as alpha, so text and face have
    // to be right together.
    EXPECT_EQ(alpha->GetDisplayText(), QString(QChar(97)));
    EXPECT_EQ(alpha->GetFaceName(), QStringLiteral("Symbol"));
    s.tree.SetSelection(s.plus, 1);
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33300, 0)) << "an operator takes no letter";
}

TEST(FormulaInsertion, EntriesThatDoNotApplyChangeNothing) {
    SumTree s;
    // Compared once at the very end, so every refused entry in between must have left the stored
    // form as it was.
    const QByteArray before = s.tree.Store();
    int asked = 0;
    auto ask = [&](int* rows, int* columns) {
        ++asked;
        *rows = std::max(*rows, 2);
        *columns = std::max(*columns, 2);
        return true;
    };
    // The root with its subtree (what Ctrl+A selects).
    s.tree.SetSelection(s.tree.GetRoot(), 2);
    for (const PaletteButton& b : PaletteButtons())
        for (int entry = 0; entry < b.entries; ++entry) EXPECT_FALSE(InsertPaletteEntry(s.tree, b.id, entry, ask));
    EXPECT_EQ(asked, 3) << "Mat 9 to 11 still ask the size first";
    // An operator with only its symbol selected; "=" beyond its last entry.
    s.tree.SetSelection(s.plus, 1);
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33000, 0));
    s.tree.SetSelection(s.a, 1);
    // Entry 33 is accepted in the table above, so 34 tests the first index past the end.
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33700, 34));
    // A palette popup reports -1 for a cell without a picture, so this value does reach the
    // insertion.
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33000, -1));
    // The matrix size cancelled, or out of range.
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33150, 11, [](int*, int*) { return false; }));
    // The answer is yes but with 11 rows, one more than the matrix dialog allows; the size has to
    // be checked again after the question.
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33150, 11, [](int* r, int* c) { return *r = 11, *c = 1, true; }));
    // Entry 9 needs a size, and with an empty callback there is nobody to ask, so it must be
    // refused and not called.
    EXPECT_FALSE(InsertPaletteEntry(s.tree, 33150, 9, {}));
    EXPECT_EQ(s.tree.Store(), before);
}

// Six checkpoints are made, with the texts "a" and "1" to "5". Only five are kept, so "a" drops
// out. The newest one is the current state, which leaves four steps back, from "5" to "1".
TEST(FormulaUndo, KeepsFiveSnapshotsAndACheckpointEmptiesRedo) {
    SumTree s;
    s.tree.CheckPoint();
    for (int i = 1; i <= 5; ++i) {
        s.tree.SetSelection(s.a, 1);
        s.a->SetDisplayText(QString::number(i));
        s.tree.CheckPoint();
    }
    EXPECT_EQ(s.tree.UndoCount(), 5);
    int undone = 0;
    while (s.tree.Undo()) ++undone;
    EXPECT_EQ(undone, 4);
    // The oldest kept state: the text of the second checkpoint.
    CNode* a = s.tree.GetRoot()->GetRight()->GetLeft();
    // The node was looked up from the root again because Undo restores a stored tree, to which
    // earlier pointers such as s.a may no longer belong.
    EXPECT_EQ(a->GetDisplayText(), QStringLiteral("1"));
    EXPECT_EQ(s.tree.GetSelectedNode(), nullptr) << "restoring clears the selection";
    ASSERT_TRUE(s.tree.Redo());
    EXPECT_EQ(s.tree.GetRoot()->GetRight()->GetLeft()->GetDisplayText(), QStringLiteral("2"));
    // One redo went from "1" to "2", so "3" to "5" are still ahead; the next checkpoint has to
    // discard them.
    EXPECT_TRUE(s.tree.CanRedo());
    s.tree.CheckPoint();
    EXPECT_FALSE(s.tree.CanRedo());
    s.tree.LockUndo();
    const qsizetype locked = s.tree.UndoCount();
    s.tree.CheckPoint();
    EXPECT_EQ(s.tree.UndoCount(), locked) << "skipped while locked";
    s.tree.UnlockUndo();
}

} // namespace
} // namespace kp::formula::test
