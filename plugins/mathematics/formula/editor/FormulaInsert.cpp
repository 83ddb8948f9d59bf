/*
 * Turns a palette button id and entry number into an edit of the formula's binary tree.
 * InsertPaletteEntry picks a builder by button id. The wrapping builders make the selected node a
 * child of a new node and fill open sides with placeholders; others change the node in place or
 * hang an index on it. A builder answers false when the entry or selection does not fit.
 * PlaceCaretAfterInsert comes next, given the node selected before the edit, and moves the
 * selection to a placeholder still to be filled.
 */
#include "plugins/mathematics/formula/editor/FormulaInsert.h"

#include "plugins/mathematics/formula/model/BinTree.h"

#include <array>

namespace kp::formula {

// Built on the first call and kept to the end of the program, so pointers from FindPaletteButton
// stay valid. InsertPaletteEntry switches on the same ids, so a new row needs a case there; the
// order sets the dialog's grid.
const std::vector<PaletteButton>& PaletteButtons() {
    static const std::vector<PaletteButton> buttons = {
        {33000, "x/y", 251, "Fraction and radical expression", 300, 21, 3, 11},
        {33050, "sin", 252, "Function", 320, 32, 4, 24},
        {33100, "Int", 248, "Integral", 314, 21, 3, 9},
        {33150, "Mat", 250, "Matrix", 318, 21, 3, 12},
        {33200, "**", 257, "Geometric symbols and unit symbols", 330, 21, 3, 12},
        {33250, "()", 229, "Fence (brackets)", 304, 21, 5, 25},
        {33300, "ALPHA", 244, "U. C. Greek", 306, 21, 4, 26},
        {33350, "alpha", 245, "L. C. Greek", 308, 21, 4, 26},
        {33400, "Vec", 254, "Bottom line and top line", 324, 21, 5, 15},
        {33450, "Sub", 255, "Superscript and subscript", 328, 21, 1, 3},
        {33500, "Sum", 246, "Sum", 310, 21, 1, 3},
        {33550, "Prod", 247, "Product and set theory", 312, 21, 3, 12},
        {33600, "->", 256, "Arrow", 326, 21, 3, 12},
        {33700, "=", 243, "Relationship symbols", 302, 21, 3, 36},
        {33800, "Core", 253, "Numbers, constants, variables, symbols", 322, 32, 1, 7},
        {33850, "d/dt", 249, "Derivative", 316, 21, 2, 6},
    };
    return buttons;
}

const PaletteButton* FindPaletteButton(int id) {
    for (const PaletteButton& b : PaletteButtons())
        if (b.id == id) return &b;
    return nullptr;
}

// Default children that CreateNode may have added are detached and freed, so the caller can set
// both sides itself. Deleting a null child is harmless.
CNode* NewBareNode(CBinTree& t, const QString& kind) {
    CNode* n = t.CreateNode(kind);
    delete n->DetachLeft();
    delete n->DetachRight();
    return n;
}

namespace {

enum Side { Left = 1, Right = 2 };

CNode* placeholder(CBinTree& t) { return t.CreateNode(QStringLiteral("NT_PLACEHOLDER")); }

// Frees the old left subtree before the new child goes in. It must not be used on the side that
// holds the selection, which would be deleted with it.
void putLeft(CNode* n, CNode* child) {
    delete n->DetachLeft();
    n->SetLeft(child);
}

void putRight(CNode* n, CNode* child) {
    delete n->DetachRight();
    n->SetRight(child);
}

CNode* bare(CBinTree& t, const QString& kind) { return NewBareNode(t, kind); }

// The kind put in the selected node's place, the selected node becoming its
// child on the side; the selection stays on the node that was selected.
CNode* above(CBinTree& t, const QString& kind, Side side, int variant = -1) {
    CNode* sel = t.GetSelectedNode();
    CNode* n = t.InsertNode(t.FindParent(sel), sel, kind, side);
    if (n && variant >= 0) n->SetVariant(variant);
    return n;
}

// The kind put between a parent and the selected node, on the side.
CNode* between(CBinTree& t, CNode* parent, const QString& kind, Side side) {
    return t.InsertNode(parent, t.GetSelectedNode(), kind, side);
}

// A brace that cannot be deleted on its own (the function's argument).
void argumentBrace(CBinTree& t, CNode* function) {
    // The function already sits above the selection, with it as the right child. For x the result
    // is the function, its right child the brace, and the brace's left child x.
    if (CNode* brace = between(t, function, QStringLiteral("NT_BRACE"), Left)) {
        brace->SetVariant(0);
        brace->SetFlags(brace->GetFlags() & ~CNode::Deletable);
    }
}

bool isKind(const CNode* n, const char* kind) { return n && n->GetKindName() == QLatin1String(kind); }

// The group condition most entries share: a selection that is not the root,
// taken with its subtree or a leaf.
bool wrappable(const CBinTree& t) {
    const CNode* sel = t.GetSelectedNode();
    return sel && sel != t.GetRoot() && t.FindParent(sel) && (t.GetSelectionPart() == 2 || sel->IsLeaf());
}

bool fractionsAndRoots(CBinTree& t, int entry) {
    if (entry == 0 || entry == 1) {
        CNode* n = above(t, QStringLiteral("NT_DIVISION"), Left, entry);
        if (n) putRight(n, placeholder(t));
        return n;
    }
    static const std::array<const char*, 9> kinds = {"NT_CROSS", "NT_TIMES", "NT_PLUS",    "NT_MINUS",  "NT_ROOT",
                                                     "NT_NTHROOT", "NT_POWERTO", "NT_CHUHAO", "NT_CHUHAO1"};
    if (entry < 2 || entry > 10) return false;
    const QString kind = QLatin1String(kinds[size_t(entry - 2)]);
    CNode* n = above(t, kind, Left);
    // Entry 7 took kinds[5], NT_NTHROOT, and gets a placeholder beside the selection. Entries 6
    // and 9, NT_ROOT and NT_CHUHAO, get none on the right.
    if (n && entry != 6 && entry != 9) putRight(n, placeholder(t));
    return n;
}

bool functions(CBinTree& t, int entry) {
    if (entry >= 0 && entry <= 20) {
        CNode* f = above(t, QStringLiteral("NT_FUNC"), Right, entry);
        if (f) argumentBrace(t, f);
        return f;
    }
    if (entry == 21) {
        CNode* lim = above(t, QStringLiteral("NT_LIMES"), Right);
        if (!lim) return false;
        CNode* op = bare(t, QStringLiteral("NT_OPERATOR"));
        op->SetLeft(placeholder(t));
        op->SetRight(placeholder(t));
        putLeft(lim, op);
        return true;
    }
    if (entry == 22) {
        CNode* brace = above(t, QStringLiteral("NT_BRACE"), Left, 0);
        if (!brace) return false;
        // The brace is already above the selection and the binomial now slips in between, so the
        // selection becomes the binomial's left child and a placeholder its right.
        if (CNode* binomial = between(t, brace, QStringLiteral("NT_BINOMIAL"), Left)) putRight(binomial, placeholder(t));
        return true;
    }
    if (entry == 23) {
        CNode* f = above(t, QStringLiteral("NT_USERFUNC"), Right);
        if (f) argumentBrace(t, f);
        return f;
    }
    return false;
}

bool integrals(CBinTree& t, int entry) {
    if (entry < 0 || entry > 8) return false;
    CNode* n = above(t, QStringLiteral("NT_INTEGRAL"), Right, entry);
    if (!n) return false;
    CNode* range = n->GetLeft();
    if (!range) return true;
    // The entries come in threes: remainder 0 adds no limits, 1 the lower one, 2 both. Entry 5
    // gives 5 % 3 = 2, so variant 5 gets both.
    const int column = entry % 3;
    if (column >= 1) putRight(range, placeholder(t)); // lower limit
    if (column == 2) putLeft(range, placeholder(t));  // upper limit
    return true;
}

bool matrix(CBinTree& t, int entry, const MatrixSizeAsk& ask) {
    static const std::array<std::pair<int, int>, 9> fixed = {
        {{1, 2}, {2, 1}, {2, 2}, {1, 3}, {3, 1}, {3, 3}, {1, 4}, {4, 1}, {4, 4}}};
    int rows = 0, columns = 0;
    if (entry >= 0 && entry <= 8) {
        rows = fixed[size_t(entry)].first;
        columns = fixed[size_t(entry)].second;
    } else if (entry >= 9 && entry <= 11) {
        // The size is asked before the selection is looked at.
        rows = entry == 9 ? -1 : 1;
        // A -1 marks the dimension the user cannot choose: entry 9 asks for columns, entry 10 for
        // rows, entry 11 for both.
        columns = entry == 10 ? -1 : 1;
        if (!ask || !ask(&rows, &columns)) return false;
        if (rows < 1 || rows > 10 || columns < 1 || columns > 10) return false;
    } else {
        return false;
    }
    if (!wrappable(t)) return false;
    CNode* sel = t.GetSelectedNode();
    CNode* brace = above(t, QStringLiteral("NT_BRACE"), Left, 1);
    if (!brace) return false;
    CNode* m = bare(t, QStringLiteral("NT_MATRIX"));
    brace->DetachLeft(); // the selection, which goes into the first element
    brace->SetLeft(m);
    CNode* lineParent = m;
    for (int r = 0; r < rows; ++r) {
        CNode* line = bare(t, QStringLiteral("NT_LINE"));
        lineParent->SetLeft(line);
        lineParent = line;
        CNode* elementParent = line;
        for (int c = 0; c < columns; ++c) {
            CNode* element = bare(t, QStringLiteral("NT_ELEMENT"));
            // The detached selection goes into the first element. Both loops must therefore run at
            // least once, which the sizes of 1 or more ensure; otherwise the node would be left
            // outside the tree.
            element->SetLeft(r == 0 && c == 0 ? sel : placeholder(t));
            elementParent->SetRight(element);
            elementParent = element;
        }
    }
    return true;
}

// A Greek letter in the selected placeholder, variable or constant.
bool greek(CBinTree& t, int entry, int firstCode) {
    if (entry < 0 || entry > 25) return false;
    CNode* sel = t.GetSelectedNode();
    if (!isKind(sel, "NT_PLACEHOLDER") && !isKind(sel, "NT_VARIABLE") && !isKind(sel, "NT_CONSTANT")) return false;
    // Work continues with the node ChangeNodeKind returns, not the old pointer. Variables and
    // constants keep their kind.
    if (isKind(sel, "NT_PLACEHOLDER")) sel = t.ChangeNodeKind(sel, QStringLiteral("NT_VARIABLE"));
    if (!sel) return false;
    FormulaFont font = sel->GetFont();
    font.faceName = QStringLiteral("Symbol");
    font.charSet = 2;
    sel->SetFont(font);
    // The letter is stored as its Latin code and the Symbol face shows it in Greek: first code 97
    // with entry 2 gives 99, 'c', shown as chi.
    sel->SetDisplayText(QString(QChar(firstCode + entry)));
    return true;
}

bool scripts(CBinTree& t, int entry) {
    CNode* sel = t.GetSelectedNode();
    // A leaf has its right side free for the index, so no child is overwritten. This builder runs
    // without the wrappable() check and tests for the root itself.
    if (entry < 0 || entry > 2 || !sel || !sel->IsLeaf() || sel == t.GetRoot()) return false;
    CNode* index = bare(t, QStringLiteral("NT_INDEX"));
    if (entry == 0 || entry == 2) index->SetLeft(placeholder(t));
    if (entry == 1 || entry == 2) index->SetRight(placeholder(t));
    sel->SetRight(index);
    return true;
}

// The limits of a big operator's range: lower on the right, upper on the left.
void limits(CBinTree& t, CNode* op, bool lower, bool upper, bool lowerIsEquation) {
    CNode* range = op ? op->GetLeft() : nullptr;
    if (!range) return;
    if (lower) {
        CNode* low = placeholder(t);
        if (lowerIsEquation) {
            delete low;
            low = bare(t, QStringLiteral("NT_EQUATION"));
            low->SetLeft(placeholder(t));
            low->SetRight(placeholder(t));
        }
        putRight(range, low);
    }
    if (upper) putLeft(range, placeholder(t));
}

bool sums(CBinTree& t, int entry) {
    if (entry < 0 || entry > 2) return false;
    CNode* n = above(t, QStringLiteral("NT_SUM"), Right);
    // Entry 0 asks for both limits, entry 1 for the lower one, entry 2 for none. The lower limit
    // is an equation with two placeholders, as in i = 1.
    if (n) limits(t, n, entry <= 1, entry == 0, true);
    return n;
}

bool products(CBinTree& t, int entry) {
    static const std::array<const char*, 4> kinds = {"NT_PROD", "NT_PROD1", "NT_PROD2", "NT_PROD3"};
    if (entry < 0 || entry > 11) return false;
    CNode* n = above(t, QLatin1String(kinds[size_t(entry / 3)]), Right);
    // Entry 7 gives 7 / 3 = 2, NT_PROD2, and 7 % 3 = 1, a lower limit only. The order differs from
    // sums(), where entry 0 has both limits.
    if (n) limits(t, n, entry % 3 >= 1, entry % 3 == 2, false);
    return n;
}

bool withPlaceholderRight(CBinTree& t, const char* kind, int entry) {
    CNode* n = above(t, QLatin1String(kind), Left, entry);
    if (n) putRight(n, placeholder(t));
    return n;
}

// The kind of the selected leaf or value node changed in place.
bool core(CBinTree& t, int entry) {
    static const std::array<const char*, 7> kinds = {"NT_NUMBER",  "NT_CONSTANT", "NT_VARIABLE", "NT_INFINITY",
                                                     "NT_PLANCK", "NT_LAMBDA",   "NT_PI"};
    if (entry < 0 || entry > 6) return false;
    CNode* sel = t.GetSelectedNode();
    if (!sel) return false;
    const bool valueKind = isKind(sel, "NT_NUMBER") || isKind(sel, "NT_CONSTANT") || isKind(sel, "NT_VARIABLE") ||
                           isKind(sel, "NT_INFINITY") || isKind(sel, "NT_PLACEHOLDER");
    // A number, constant or variable that carries an index is no longer a leaf but may still
    // change its kind; inner nodes of other kinds are refused.
    if (!sel->IsLeaf() && !valueKind) return false;
    const bool carry = (entry == 1 && isKind(sel, "NT_VARIABLE")) || (entry == 2 && isKind(sel, "NT_CONSTANT"));
    // Copied before ChangeNodeKind, after which the old node is not used again. The copies go back
    // only when a variable becomes a constant or the reverse; otherwise what ChangeNodeKind set
    // stands.
    const QString text = sel->GetDisplayText(), description = sel->GetDescription(), face = sel->GetFaceName();
    const double value = sel->GetValue();
    const int32_t a1 = sel->GetAttr1(), a2 = sel->GetAttr2();
    CNode* n = t.ChangeNodeKind(sel, QLatin1String(kinds[size_t(entry)]));
    if (!n) return false;
    if (carry) {
        n->SetDisplayText(text);
        n->SetDescription(description);
        FormulaFont font = n->GetFont();
        font.faceName = face;
        n->SetFont(font);
        n->SetValue(value);
        n->SetAttrs(a1, a2);
    }
    return true;
}

bool derivatives(CBinTree& t, int entry) {
    if (entry == 0 || entry == 1) {
        CNode* n = above(t, QLatin1String(entry == 0 ? "NT_DERIVE" : "NT_PARTDERIVE"), Right);
        if (n) putLeft(n, placeholder(t));
        return n;
    }
    if (entry == 2 || entry == 3) {
        CNode* n = above(t, QLatin1String(entry == 2 ? "NT_CROSS" : "NT_TIMES"), Right);
        if (n) putLeft(n, bare(t, QStringLiteral("NT_NABLA")));
        return n;
    }
    if (entry == 4 || entry == 5) return above(t, QLatin1String(entry == 4 ? "NT_NABLA" : "NT_LAPLACE"), Right);
    return false;
}

} // namespace

bool InsertPaletteEntry(CBinTree& t, int buttonId, int entry, const MatrixSizeAsk& askMatrix) {
    if (entry < 0) return false;
    bool changed = false;
    switch (buttonId) {
    case 33150: changed = matrix(t, entry, askMatrix); break;
    case 33300: changed = greek(t, entry, 65); break;
    case 33350: changed = greek(t, entry, 97); break;
    case 33450: changed = scripts(t, entry); break;
    case 33800: changed = core(t, entry); break;
    default:
        // The five buttons above test the selection themselves: Greek letters, scripts and core
        // kinds have other conditions, and the matrix asks its size first. The remaining buttons
        // share this test.
        if (!wrappable(t)) return false;
        switch (buttonId) {
        case 33000: changed = fractionsAndRoots(t, entry); break;
        case 33050: changed = functions(t, entry); break;
        case 33100: changed = integrals(t, entry); break;
        case 33200:
            if (entry >= 0 && entry <= 11) changed = above(t, QStringLiteral("NT_SXDB"), entry <= 8 ? Right : Left, entry);
            break;
        case 33250: changed = entry <= 24 && above(t, QStringLiteral("NT_BRACE"), Left, entry); break;
        case 33400: changed = entry <= 14 && above(t, QStringLiteral("NT_VECTOR"), Left, entry); break;
        case 33500: changed = sums(t, entry); break;
        case 33550: changed = products(t, entry); break;
        case 33600: changed = entry <= 11 && withPlaceholderRight(t, "NT_ARROWS", entry); break;
        case 33700: changed = entry <= 33 && withPlaceholderRight(t, "NT_EQUATION", entry); break;
        case 33850: changed = derivatives(t, entry); break;
        default: break;
        }
    }
    if (changed) t.ApplyFormat(nullptr);
    return changed;
}

// Searches the node, then left, then right, so in a range with both limits the upper one, on the
// left, is found before the lower.
CNode* FirstPlaceholder(CNode* from) {
    if (!from) return nullptr;
    if (from->GetKindName() == QLatin1String("NT_PLACEHOLDER")) return from;
    if (CNode* left = FirstPlaceholder(from->GetLeft())) return left;
    return FirstPlaceholder(from->GetRight());
}

void PlaceCaretAfterInsert(CBinTree& t, int buttonId, CNode* selectedBefore) {
    // Greek letters and the core kinds change the selected node in place.
    if (buttonId == 33300 || buttonId == 33350 || buttonId == 33800) return;
    // Wrapping has put the new node above the old selection, so its parent is the place to look:
    // with x made a numerator, the division's right placeholder is chosen. An index hangs below
    // the selected node instead, so for scripts its right child is searched first.
    CNode* made = selectedBefore ? t.FindParent(selectedBefore) : nullptr;
    CNode* target = buttonId == 33450 && selectedBefore ? FirstPlaceholder(selectedBefore->GetRight()) : nullptr;
    if (!target) target = FirstPlaceholder(made);
    // A construct with no empty place near the selection, such as a function of x, sends the caret
    // to the first placeholder of the whole formula; without one, the selection stays.
    if (!target) target = FirstPlaceholder(t.GetRoot());
    if (target) t.SetSelection(target, 1);
}

} // namespace kp::formula
