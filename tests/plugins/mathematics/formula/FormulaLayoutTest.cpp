// Layouts on the stub metrics: a text measures (p / 2) per character by p,
// p the font size in points (18 at level 0).
#include "FormulaTestTrees.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <gtest/gtest.h>

using namespace kp::formula;
using namespace kp::formula::test;

namespace {

// Draws the subtree at the origin (0, 0) so every node's symbolRect is current.
void layout(CNode* n, StubCanvas& dc, const CNode* selected = nullptr, int part = 0) {
    n->Draw(dc, {0, 0, 0, 0}, selected, part, false);
}

CNode* placeholderOfSize(CBinTree& t, int points) {
    CNode* p = t.CreateNode("NT_PLACEHOLDER");
    FormulaFont f = p->GetFont();
    // Font heights are in tenths of a point. Attaching the node to a parent derives its font anew,
    // so a caller that needs this size afterwards has to set it again.
    f.height = points * 10;
    p->SetFont(f);
    return p;
}

TEST(FormulaLayout, LeafSizes) {
    CBinTree t;
    StubCanvas dc;
    std::unique_ptr<CNode> leaf(t.CreateNode("NT_STANDARD"));
    leaf->SetDisplayText("");
    // An empty text still has a width of 4 and the full font height, so an empty leaf keeps an
    // area. The total adds 3 more in width, giving 7.
    EXPECT_EQ(leaf->GetOwnSize(dc), (TextSize{4, 18}));
    EXPECT_EQ(leaf->GetTotalSize(dc), (FormulaRect{0, 0, 7, 18}));
    leaf->SetDisplayText("abc");
    // Three characters of 9 make 27, plus 4 for the node itself and 3 around it: 34.
    EXPECT_EQ(leaf->GetTotalSize(dc), (FormulaRect{0, 0, 27 + 4 + 3, 18}));
    std::unique_ptr<CNode> ph(placeholderOfSize(t, 12));
    // A placeholder is 2 higher than its font size, so 12 points give 14. The radical and bracket
    // tests build on this.
    EXPECT_EQ(ph->GetOwnSize(dc), (TextSize{10, 14}));
}

TEST(FormulaLayout, NeighboursAlignOnTheLargerAxis) {
    CBinTree t;
    StubCanvas dc;
    CNode* fraction = binary(t, "NT_DIVISION", variable(t, "x"), variable(t, "y"));
    CNode* right = variable(t, "z");
    std::unique_ptr<CNode> plus(binary(t, "NT_PLUS", fraction, right));
    layout(plus.get(), dc);
    // The fraction's axis is the bar top + 2 = 18 + 1 + 2.
    EXPECT_EQ(fraction->GetAxis(), 21);
    // The larger axis wins: 21 from the fraction against 9, half the height of a plain 18-point
    // text. Both the operator and the right neighbour then start at 21 - 9 = 12.
    EXPECT_EQ(plus->GetAxis(), 21);
    EXPECT_EQ(right->GetSymbolRect().top, 21 - 9);
    EXPECT_EQ(plus->GetSymbolRect().top, 21 - 9);
}

TEST(FormulaLayout, ZeroHeightChildTakesTheSymbolsAxis) {
    CBinTree t;
    StubCanvas dc;
    // Made by CreateNode, NT_BEGIN has no placeholder; NewTree is what adds one.
    CNode* empty = t.CreateNode("NT_BEGIN"); // no size, no children
    std::unique_ptr<CNode> n(t.CreateNode("NT_STANDARD"));
    n->SetDisplayText("ab");
    n->SetRight(empty);
    layout(n.get(), dc);
    EXPECT_EQ(n->GetAxis(), 9);
    // Placed at y + e - (symbol axis), i.e. at the top, not at y + e.
    EXPECT_EQ(empty->GetSymbolRect().top, 0);
    // One unit of gap follows the symbol, and the child keeps one more on its own left.
    EXPECT_EQ(empty->GetSymbolRect().left, n->GetSymbolRect().right + 1 + 1);
}

TEST(FormulaLayout, FractionWithEmptyDenominatorKeepsBarAndGaps) {
    CBinTree t;
    StubCanvas dc;
    std::unique_ptr<CNode> div(binary(t, "NT_DIVISION", variable(t, "x"), nullptr));
    const FormulaRect box = div->GetTotalSize(dc);
    const int numerator = 9 + 4 + 3; // "x" at 18 points, no children
    // The bar is 4 wider than the numerator: 16 + 4 = 20.
    EXPECT_EQ(box.width(), numerator + 4);
    // From the top: numerator 18, gap 1, bar area 5, gap 1, the empty denominator 0 and a closing
    // 1, together 26. The gaps stay although nothing is below the bar.
    EXPECT_EQ(box.height(), 18 + 1 + 5 + 1 + 0 + 1);
    layout(div.get(), dc);
    EXPECT_EQ(div->GetSymbolRect(), (FormulaRect{0, 19, numerator + 4, 24}));
    // The numerator is centred over the bar.
    EXPECT_EQ(div->GetLeft()->GetSymbolRect().left, 2 + 1);
    // The bar is a line 2 below the box top.
    bool bar = false;
    // Searches the calls instead of expecting a fixed position, so other drawing calls don't
    // disturb the check.
    for (const auto& c : dc.calls())
        bar |= c.what == "line" && c.rect == FormulaRect{0, 21, numerator + 4, 21};
    EXPECT_TRUE(bar);
    EXPECT_EQ(div->GetAxis(), 21);
}

TEST(FormulaLayout, RadicalGapGrowsWithTheRadicand) {
    // With integer division, the heights 14, 33 and 70 give gaps of 9, 14 and 25, so the radicand
    // starts at 11, 16 and 27.
    for (int points : {12, 31, 68}) {
        SCOPED_TRACE(points);
        CBinTree t;
        StubCanvas dc;
        CNode* radicand = placeholderOfSize(t, 12);
        std::unique_ptr<CNode> root(binary(t, "NT_ROOT", radicand, nullptr));
        FormulaFont f = radicand->GetFont();
        f.height = points * 10; // after attaching, which re-derives the font
        radicand->SetFont(f);
        const int h = points + 2;
        layout(root.get(), dc);
        const int g = 5 + (2 * h) / 7;
        EXPECT_EQ(radicand->GetSymbolRect().left, g + 1 + 1);
        EXPECT_EQ(radicand->GetSymbolRect().top, 2);
        EXPECT_EQ(root->GetSymbolRect().left, 0);
        // For the smallest radicand the sign decides: max(14, 18) + 2 = 20. The others give 35 and
        // 72.
        EXPECT_EQ(root->GetSymbolRect().height(), std::max(h, 18) + 2); // the sign is 18 high
    }
}

TEST(FormulaLayout, BracketStripsAreAFifthOfTheHeightPlusFive) {
    CBinTree t;
    StubCanvas dc;
    CNode* content = placeholderOfSize(t, 12);
    std::unique_ptr<CNode> brace(binary(t, "NT_BRACE", content, nullptr));
    // Attaching the content to the brace derived its font anew, so the 12 points are set once more
    // before the layout.
    FormulaFont f = content->GetFont();
    f.height = 120;
    content->SetFont(f);
    layout(brace.get(), dc);
    // In numbers: a = 14 / 5 + 5 = 7 and w = 13. The content starts at 9, the symbol is 7 + 13 + 7
    // + 2 = 29 wide and the total is 30.
    const int h = 14, a = h / 5 + 5, w = 10 + 3;
    EXPECT_EQ(content->GetSymbolRect().left, a + 1 + 1);
    EXPECT_EQ(brace->GetSymbolRect(), (FormulaRect{0, 0, a + w + a + 2, h}));
    EXPECT_EQ(brace->GetTotalSize(dc).width(), a + w + a + 2 + 1);
    EXPECT_EQ(brace->GetAxis(), h / 2);
}

TEST(FormulaLayout, BraceVariantsDrawDoubleBars) {
    struct Case { int variant; const char* open; const char* close; };
    // Variants 21 and 22 have a bar on one side only. The other side is still drawn, as a blank,
    // so there are two bracket texts in each case.
    for (Case c : {Case{5, "||", "||"}, Case{21, "||", " "}, Case{22, " ", "||"}, Case{0, "(", ")"}}) {
        SCOPED_TRACE(c.variant);
        CBinTree t;
        StubCanvas dc;
        std::unique_ptr<CNode> brace(binary(t, "NT_BRACE", variable(t, "x"), nullptr));
        ASSERT_TRUE(brace->SetVariant(c.variant));
        layout(brace.get(), dc);
        std::vector<QString> texts;
        for (const auto& call : dc.calls())
            if (call.what == "text" && call.face == "Symbol") texts.push_back(call.text);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], QLatin1String(c.open));
        EXPECT_EQ(texts[1], QLatin1String(c.close));
    }
}

TEST(FormulaLayout, AccentsSitAboveOrBelow) {
    for (int variant : {7, 12}) {
        SCOPED_TRACE(variant);
        CBinTree t;
        StubCanvas dc;
        CNode* content = variable(t, "v");
        std::unique_ptr<CNode> vec(binary(t, "NT_VECTOR", content, nullptr));
        ASSERT_TRUE(vec->SetVariant(variant));
        layout(vec.get(), dc);
        const FormulaRect accent = vec->GetSymbolRect();
        EXPECT_EQ(accent.height(), 12); // higher-script size
        // Variant 7 sits above: the content starts after the accent's 12 and a gap of 1. Variant
        // 12 sits below and follows the content's 18 without a gap.
        if (variant == 7) {
            EXPECT_EQ(accent.top, 0);
            EXPECT_EQ(content->GetSymbolRect().top, accent.bottom + 1);
        } else {
            EXPECT_EQ(content->GetSymbolRect().top, 0);
            EXPECT_EQ(accent.top, 18);
        }
    }
}

TEST(FormulaLayout, MatrixLinesAreCentredAndColumnsNotAligned) {
    CBinTree t;
    StubCanvas dc;
    // Columns are chained through the right child: each element holds its content on the left and
    // the next column on the right.
    auto element = [&](const QString& text, CNode* next) { return binary(t, "NT_ELEMENT", variable(t, text), next); };
    CNode* e1 = element("a", element("bbbbbb", nullptr));
    CNode* e2 = element("cccc", element("d", nullptr));
    CNode* line2 = binary(t, "NT_LINE", nullptr, e2);
    // Lines are chained through the left child and hold their elements on the right, so the last
    // line has to be built first.
    CNode* line1 = binary(t, "NT_LINE", line2, e1);
    std::unique_ptr<CNode> matrix(binary(t, "NT_MATRIX", line1, nullptr));
    layout(matrix.get(), dc);
    const int w1 = line1->GetRight()->GetTotalSize(dc).width();
    const int w2 = e2->GetTotalSize(dc).width();
    // With equal widths both lines would start at the same x, and the centring checks below would
    // prove nothing.
    ASSERT_NE(w1, w2);
    const int width = matrix->GetTotalSize(dc).width();
    EXPECT_EQ(width, std::max(w1, w2));
    // Each line's first content starts at its own centred offset (+1 gap of the variable leaf).
    EXPECT_EQ(e1->GetLeft()->GetSymbolRect().left, (width - w1) / 2 + 1);
    EXPECT_EQ(e2->GetLeft()->GetSymbolRect().left, (width - w2) / 2 + 1);
    // Second columns start at different x.
    EXPECT_NE(e1->GetRight()->GetLeft()->GetSymbolRect().left, e2->GetRight()->GetLeft()->GetSymbolRect().left);
    // Lines stack without a gap.
    EXPECT_EQ(e2->GetLeft()->GetSymbolRect().top, 18);
}

// Part 1 marks the selected node's own symbol, part 2 the whole subtree. For a + b that is one
// highlighted text out of three, or all three.
TEST(FormulaLayout, SelectionParts) {
    CBinTree t;
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* plus = binary(t, "NT_PLUS", variable(t, "a"), variable(t, "b"));
    t.ReplaceNode(root->GetRight(), plus);
    for (int part : {1, 2}) {
        SCOPED_TRACE(part);
        // A new canvas for each part, so that the counts don't include the calls of the round
        // before.
        StubCanvas dc;
        t.SetSelection(plus, part);
        t.Draw(dc, {0, 0, 0, 0}, true);
        int highlighted = 0, texts = 0;
        for (const auto& c : dc.calls()) {
            if (c.what != "text") continue;
            ++texts;
            highlighted += c.colour == FormulaSystemColours::HighlightText;
        }
        EXPECT_EQ(texts, 3);
        EXPECT_EQ(highlighted, part == 2 ? 3 : 1);
        int highlightFills = 0;
        // Each highlighted text has a highlight fill of its own, so the two counts agree.
        for (const auto& c : dc.calls()) highlightFills += c.what == "fill" && c.colour == FormulaSystemColours::Highlight;
        EXPECT_EQ(highlightFills, part == 2 ? 3 : 1);
    }
}

TEST(FormulaLayout, HitTest) {
    CBinTree t;
    StubCanvas dc;
    CNode* root = t.NewTree("NT_BEGIN");
    CNode* a = variable(t, "a");
    CNode* plus = binary(t, "NT_PLUS", a, variable(t, "b"));
    t.ReplaceNode(root->GetRight(), plus);
    // Hit testing and GetSymbolRect work on the rectangles left by the last drawing, so this has
    // to come first.
    t.Draw(dc, {0, 0, 0, 0}, false);
    FormulaRect box{0, 0, 0, 0};
    // A point that meets no symbol falls back to the root rather than to null.
    EXPECT_EQ(t.HitTest(dc, box, 0, 5), root); // left of everything
    const FormulaRect ar = a->GetSymbolRect();
    // HitTest writes the rectangle it found into box, so the box is cleared before each query.
    box = {0, 0, 0, 0};
    EXPECT_EQ(t.HitTest(dc, box, ar.left + 1, ar.top + 1), a);
    EXPECT_EQ(box, ar);
    CBinTree empty;
    // Null comes back when the tree has no root at all.
    EXPECT_EQ(empty.HitTest(dc, box, 0, 0), nullptr);
}

TEST(FormulaLayout, RangeLooksUpItsLimitsOnly) {
    CBinTree t;
    StubCanvas dc;
    CNode* sum = t.CreateNode("NT_SUM");
    CNode* range = sum->GetLeft();
    // The range's left child is the upper limit and its right child the lower one.
    range->SetLeft(variable(t, "n"));
    range->SetRight(variable(t, "i"));
    sum->SetRight(variable(t, "a"));
    // Takes over the sum together with the range, the limits and the summand attached to it.
    std::unique_ptr<CNode> own(sum);
    layout(sum, dc);
    const FormulaRect lower = range->GetRight()->GetSymbolRect();
    const FormulaRect upper = range->GetLeft()->GetSymbolRect();
    // Written with a tolerance of one unit: the upper limit may touch the sign but not reach into
    // it, and the same holds for the lower limit below.
    EXPECT_LT(upper.bottom, sum->GetSymbolRect().top + 1);
    EXPECT_GT(lower.top, sum->GetSymbolRect().bottom - 1);
    FormulaRect box{0, 0, 0, 0};
    // The search starts at the sum and has to pass through the range to reach the limit; the range
    // doesn't answer for itself.
    EXPECT_EQ(sum->HitTest(dc, box, lower.left + 1, lower.top + 1), range->GetRight());
    box = {0, 0, 0, 0};
    EXPECT_EQ(sum->HitTest(dc, box, upper.left + 1, upper.top + 1), range->GetLeft());
    // The sign sits on the range's gap; the point on it answers the sum.
    const FormulaRect sign = sum->GetSymbolRect();
    box = {0, 0, 0, 0};
    EXPECT_EQ(sum->HitTest(dc, box, sign.left + 1, sign.top + 1), sum);
}

} // namespace
