// The kind table as data, the factory, the text forms and the variant faces.
#include "FormulaTestTrees.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <gtest/gtest.h>

using namespace kp::formula;
using namespace kp::formula::test;

namespace {

// The expected properties of one kind. The format has three slots, filled in order with the left
// child's text, the operator and the right child's text. The shown text is a QString because some
// rows build it from a character code.
struct KindRow {
    const char* kind;
    const char* cls;
    int prec, lstep, rstep, flags;
    QString shows;
    const char* format;
    const char* op;
};

// Makes a one-character string from a code of the Symbol face, which is what the nodes hold; the
// Unicode sign comes later, from SymbolTextToUnicode.
QString ch(int c) { return QString(QChar(char16_t(c))); }

TEST(FormulaKinds, FactoryMatchesTheKindTable) {
    // Written out by hand rather than read from FormulaKindTable, so that a changed table entry
    // shows up as a failure. Some operators carry a closing part: NT_ROOT opens with "SQRT(" in
    // the format and its operator is the ")".
    const std::vector<KindRow> rows = {
        {"NT_STANDARD", "CNode", -1, 0, 0, 0, "", "%s %s %s", ""},
        {"NT_BEGIN", "CBeginNode", 1, 0, 0, 2, "", "(%s) %s (%s)", "**"},
        {"NT_PLACEHOLDER", "CPlaceHolderNode", -1, 0, 0, 2, "", "%s%s%s", "EMPTY"},
        {"NT_VARIABLE", "CVariableNode", 0, 0, 0, 3, "var", "%s%s%s", ""},
        {"NT_CONSTANT", "CConstantNode", -1, 0, 0, 3, "const", "%s%s%s", ""},
        {"NT_NUMBER", "CNumberNode", 0, 0, 0, 3, "0.0", "%s%s%s", ""},
        {"NT_INFINITY", "CInfinityNode", 1, 0, 0, 2, ch(165), "%s%s%s", "INFINITY"},
        {"NT_LABEL", "CLabelNode", 0, 1, 1, 1, "l", "%s%s%s", ""},
        {"NT_TIMES", "CTimesNode", 4, 0, 0, 2, ch(215), "(%s)%s(%s)", "*"},
        {"NT_DIVISION", "CDivisionNode", 4, 0, 0, 2, "/", "(%s)%s(%s)", "/"},
        {"NT_ROOT", "CSquareRootNode", 1, 0, 1, 2, ch(214), "SQRT(%s%s%s", ")"},
        {"NT_NTHROOT", "CNthRootNode", 1, 0, 1, 2, ch(214), "(%s) %s (%s)))", "** (-(1.0D0 /"},
        {"NT_CHUHAO1", "CChuHao1Node", 1, 0, 1, 2, ch(248), "(%s) %s (%s)))", "** (-(1.0D0 /"},
        {"NT_INDEX", "CIndexNode", 1, 1, 1, 0, "", "_%s_%s%s", ""},
        {"NT_PARTDERIVE", "CPartialDerivativeNode", 1, 0, 0, 2, ch(182), "DERIVE(%s %s %s)", ","},
        {"NT_SUM", "CSumNode", -1, 0, 0, 2, ch(229), "SUM(%s %s %s)", ","},
        {"NT_PROD3", "CProd3Node", -1, 0, 0, 2, QStringLiteral("∩"), "PROD(%s %s %s)", ","},
        {"NT_RANGE", "CRangeNode", -1, 1, 1, 0, "range", "RANGE(%s %s %s)", ","},
        {"NT_LIMES", "CLimesNode", 1, 1, 0, 2, "lim", "LIMES(%s %s %s)", ","},
        {"NT_LINE", "CLineNode", 1, 0, 0, 2, "", "%s%s%s)", " LINE("},
        {"NT_EQUATION", "CEquationNode", 20, 0, 0, 2, "=", "%s %s %s", "="},
        {"NT_USERFUNC", "CUserFuncNode", -1, 0, 0, 3, "f", "%s%s%s", ""},
        {"NT_PI", "CPINode", 1, 0, 0, 2, QStringLiteral("π"), "%s%s%s", "PI"},
    };
    CBinTree t;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // A node made by CreateNode is not part of the tree until it is attached, so the test has
        // to own it.
        std::unique_ptr<CNode> n(t.CreateNode(QString::fromLatin1(row.kind)));
        EXPECT_STREQ(n->ClassName(), row.cls);
        EXPECT_EQ(n->GetKindName(), QLatin1String(row.kind));
        EXPECT_EQ(n->GetPrecedence(), row.prec);
        EXPECT_EQ(n->GetLeftStep(), row.lstep);
        EXPECT_EQ(n->GetRightStep(), row.rstep);
        EXPECT_EQ(n->GetFlags(), row.flags);
        EXPECT_EQ(n->GetDisplayText(), row.shows);
        EXPECT_EQ(n->GetTextFormat(), QLatin1String(row.format));
        EXPECT_EQ(n->GetTextOperator(), QLatin1String(row.op));
    }
}

// Two tables must stay in step: a kind added to the kind table also needs a format entry, or
// EntryIndexOf gives -1 for it. Both counts have to be raised here too.
TEST(FormulaKinds, EveryKindOfTheTableHasItsClassAndAFormatEntry) {
    CBinTree t;
    ASSERT_EQ(FormulaKindTable().size(), 49u);
    EXPECT_EQ(DefaultFormulaFormat().KindNames().size(), 49);
    for (const auto& k : FormulaKindTable()) {
        SCOPED_TRACE(k.kindName);
        std::unique_ptr<CNode> n(t.CreateNode(QString::fromLatin1(k.kindName)));
        EXPECT_STREQ(n->ClassName(), k.className);
        EXPECT_GE(DefaultFormulaFormat().EntryIndexOf(QString::fromLatin1(k.kindName)), 0);
    }
    // A name outside the table: a plain node of that name with the standard entry's look.
    std::unique_ptr<CNode> other(t.CreateNode(QStringLiteral("NT_BOGUS")));
    EXPECT_STREQ(other->ClassName(), "CNode");
    EXPECT_EQ(other->GetKindName(), QStringLiteral("NT_BOGUS"));
    EXPECT_EQ(other->GetFaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(other->GetFont().height, 180);
}

// The range comes from the factory, not from the caller, so code that builds one of these kinds
// fills in the existing left child.
TEST(FormulaKinds, BigOperatorsCreateTheirRange) {
    CBinTree t;
    for (const char* k : {"NT_SUM", "NT_PROD", "NT_PROD1", "NT_PROD2", "NT_PROD3", "NT_INTEGRAL"}) {
        SCOPED_TRACE(k);
        std::unique_ptr<CNode> n(t.CreateNode(QString::fromLatin1(k)));
        ASSERT_NE(n->GetLeft(), nullptr);
        EXPECT_EQ(n->GetLeft()->GetKindName(), QStringLiteral("NT_RANGE"));
        EXPECT_EQ(n->GetLeft()->GetParent(), n.get());
        // The range itself stays at level 0; the step to smaller script happens below it, for the
        // limits.
        EXPECT_EQ(n->GetLeft()->GetLevel(), 0);
        EXPECT_EQ(n->GetFont().height, 240); // symbol size at level 0
    }
}

// Each text comes from the kind's format, with the children's texts put in recursively. A missing
// child gives an empty string, while a placeholder gives the word EMPTY.
TEST(FormulaKinds, TextForms) {
    CBinTree t;
    std::unique_ptr<CNode> division(binary(t, "NT_DIVISION", variable(t, "x"), t.CreateNode("NT_PLACEHOLDER")));
    EXPECT_EQ(division->ToFormulaText(), QStringLiteral("(x)/(EMPTY)"));
    // The format "SQRT(%s%s%s" gets x, the operator ")" and nothing, which makes SQRT(x).
    std::unique_ptr<CNode> root(binary(t, "NT_ROOT", variable(t, "x"), nullptr));
    EXPECT_EQ(root->ToFormulaText(), QStringLiteral("SQRT(x)"));
    std::unique_ptr<CNode> leaf(t.CreateNode("NT_STANDARD"));
    leaf->SetDisplayText("k");
    // The format "%s %s %s" keeps its two spaces even when both children are missing. With an
    // empty operator, the display text fills the middle slot.
    EXPECT_EQ(leaf->ToFormulaText(), QStringLiteral(" k "));
    std::unique_ptr<CNode> eq(binary(t, "NT_EQUATION", variable(t, "a"), variable(t, "b")));
    // The variant replaces the operator: the "=" of variant 0 becomes .LE. here.
    ASSERT_TRUE(eq->SetVariant(1));
    EXPECT_EQ(eq->ToFormulaText(), QStringLiteral("a .LE. b"));
    // The function adds no parentheses of its own; those in LOG(x) come from the brace node on its
    // right.
    std::unique_ptr<CNode> f(binary(t, "NT_FUNC", nullptr, binary(t, "NT_BRACE", variable(t, "x"), nullptr)));
    ASSERT_TRUE(f->SetVariant(17));
    EXPECT_EQ(f->ToFormulaText(), QStringLiteral("LOG(x)"));
}

// Valid variants run from 0 to the count less 1. SetVariant refuses anything beyond and keeps the
// variant it had, unlike loading, where a stored 999 turns into 0.
TEST(FormulaKinds, VariantTablesHaveTheirSizes) {
    CBinTree t;
    const std::pair<const char*, int> sizes[] = {{"NT_BRACE", 25}, {"NT_POISON", 25}, {"NT_EQUATION", 34},
                                                 {"NT_FUNC", 21},  {"NT_INTEGRAL", 9}, {"NT_VECTOR", 15},
                                                 {"NT_ARROWS", 12}, {"NT_SXDB", 12},   {"NT_OPERATOR", 1}};
    // For NT_OPERATOR with its single variant, the last valid index is 0, and 1 is already
    // refused.
    for (auto [kind, n] : sizes) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CNode> node(t.CreateNode(kind));
        auto* typed = dynamic_cast<CTypedNode*>(node.get());
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->VariantCount(), n);
        EXPECT_TRUE(node->SetVariant(n - 1));
        EXPECT_FALSE(node->SetVariant(n));
        EXPECT_FALSE(node->SetVariant(999));
        EXPECT_EQ(node->GetVariant(), n - 1);
    }
}

// Variant 20 overrides the face of the format set. Its text is the letter G, which is a gamma in
// the Symbol face but would read as a plain G in another one.
TEST(FormulaKinds, GammaFunctionDrawsInTheSymbolFaceWhateverTheSetGives) {
    CBinTreeFormat set;
    // A face that differs from the default, so the test can tell that the set passed to
    // ApplyFormat is the one in use.
    set.Entry(4).faceName = QStringLiteral("Liberation Sans");
    CBinTree t;
    std::unique_ptr<CNode> f(t.CreateNode("NT_FUNC"));
    f->ApplyFormat(set);
    StubCanvas dc;
    // Variant 0 comes second on purpose: the node must go back to the set's face, so the override
    // may not stick to its font.
    for (auto [variant, text, face] : {std::tuple{20, "G", "Symbol"}, std::tuple{0, "sin", "Liberation Sans"}}) {
        ASSERT_TRUE(f->SetVariant(variant));
        dc.clear();
        f->Draw(dc, {0, 0, 0, 0}, nullptr, 0, false);
        // One text call and nothing else, which also makes the index 0 below valid.
        ASSERT_EQ(dc.calls().size(), 1u);
        EXPECT_EQ(dc.calls()[0].text, QLatin1String(text));
        EXPECT_EQ(dc.calls()[0].face, QLatin1String(face));
    }
    EXPECT_EQ(SymbolTextToUnicode("Symbol", "G"), QStringLiteral("Γ"));
}

TEST(FormulaKinds, SymbolCodesMapToUnicode) {
    const std::pair<int, const char16_t*> codes[] = {{165, u"∞"}, {174, u"→"}, {182, u"∂"}, {209, u"∇"},
                                                     {214, u"√"}, {229, u"∑"}, {242, u"∫"}, {'p', u"π"}};
    for (auto [c, u] : codes)
        EXPECT_EQ(SymbolTextToUnicode("Symbol", QString(QChar(char16_t(c)))), QString::fromUtf16(u)) << c;
    // The mapping depends on the face: "p" is π in Symbol but stays a letter in a text face.
    EXPECT_EQ(SymbolTextToUnicode("Times New Roman", "p"), QStringLiteral("p"));
    // MT Extra has a mapping of its own, apart from the one for Symbol.
    EXPECT_EQ(SymbolTextToUnicode("MT Extra", "h"), QStringLiteral("ℏ"));
}

} // namespace
