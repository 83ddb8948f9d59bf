// The node kinds: the kind table, the classes with their variant tables and
// the sizes, arrangements, symbol drawing, format application and records
// that differ from the base node.
#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/BinTree.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"
#include "plugins/mathematics/formula/model/FormulaLog.h"
#include "plugins/mathematics/formula/model/FormulaNode.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace kp::formula {

namespace {
// Makes a one-character string from a character code. Many kinds give their sign as a position in
// a symbol font, so the code need not be the Unicode value of what is shown.
QString code(int c) { return QString(QChar(char16_t(c))); }
QString codes(std::initializer_list<int> cs) {
    QString s;
    for (int c : cs) s += QChar(char16_t(c));
    return s;
}
// g(h) of the radical and division signs: 5 + floor(2h / 7) as the original arithmetic truncates it.
int gap(int h) { return 5 - (h * -2) / 7; }
// Moves a part sideways only: a part 20 wide within a width of 34 at x = 0 starts at 7. Callers
// therefore settle the vertical place beforehand, and the width must already cover all parts.
void centreX(FormulaRect& part, int x, int width) { part.moveTo(x + (width - part.width()) / 2, part.top); }
} // namespace

// Built once on the first call and not changed afterwards, so the row pointers from
// FindFormulaKind stay valid. Every kind in NewNodeOfKind needs a row here, because the row is
// used there without a check.
const std::vector<FormulaKindInfo>& FormulaKindTable() {
    static const std::vector<FormulaKindInfo> table = {
        {"NT_STANDARD", "CNode", -1, 0, 0, 0, "", "", "%s %s %s", ""},
        {"NT_DIVISION", "CDivisionNode", 4, 0, 0, 2, "/", "over", "(%s)%s(%s)", "/"},
        {"NT_NTHROOT", "CNthRootNode", 1, 0, 1, 2, code(214), "n-th root", "(%s) %s (%s)))", "** (-(1.0D0 /"},
        {"NT_ROOT", "CSquareRootNode", 1, 0, 1, 2, code(214), "square root", "SQRT(%s%s%s", ")"},
        {"NT_CHUHAO", "CChuHaoNode", 1, 0, 1, 2, code(248), "n-th root", "(%s) %s (%s)))", "** (-(1.0D0 /"},
        {"NT_CHUHAO1", "CChuHao1Node", 1, 0, 1, 2, code(248), "n-th root", "(%s) %s (%s)))", "** (-(1.0D0 /"},
        {"NT_POWERTO", "CPowerToNode", 1, 0, 1, 2, "^", "power to", "(%s) %s (%s)", "**"},
        {"NT_BEGIN", "CBeginNode", 1, 0, 0, 2, "", "begin", "(%s) %s (%s)", "**"},
        {"NT_PLACEHOLDER", "CPlaceHolderNode", -1, 0, 0, 2, "", "", "%s%s%s", "EMPTY"},
        {"NT_BRACE", "CBraceNode", 1, 0, 0, 2, "()", "brace", "(%s%s%s", ")"},
        {"NT_EQUATION", "CEquationNode", 20, 0, 0, 2, "=", "equation", "%s %s %s", "="},
        {"NT_PLUS", "CPlusNode", 6, 0, 0, 2, "+", "plus", "%s %s %s", "+"},
        {"NT_MINUS", "CMinusNode", 6, 0, 0, 2, "-", "minus", "%s %s %s", "-"},
        {"NT_TIMES", "CTimesNode", 4, 0, 0, 2, code(215), "times", "(%s)%s(%s)", "*"},
        {"NT_NUMBER", "CNumberNode", 0, 0, 0, 3, "0.0", "number", "%s%s%s", ""},
        {"NT_PARTDERIVE", "CPartialDerivativeNode", 1, 0, 0, 2, code(182), "partial d/dt", "DERIVE(%s %s %s)", ","},
        {"NT_DERIVE", "CDerivativeNode", 1, 0, 0, 2, "d", "d/dt", "DERIVE(%s %s %s)", ","},
        {"NT_SUM", "CSumNode", -1, 0, 0, 2, code(229), "sum", "SUM(%s %s %s)", ","},
        {"NT_PROD", "CProdNode", -1, 0, 0, 2, QStringLiteral("∏"), "product", "PROD(%s %s %s)", ","},
        {"NT_PROD1", "CProd1Node", -1, 0, 0, 2, QStringLiteral("Ц"), "product", "PROD(%s %s %s)", ","},
        {"NT_PROD2", "CProd2Node", -1, 0, 0, 2, QStringLiteral("∪"), "product", "PROD(%s %s %s)", ","},
        {"NT_PROD3", "CProd3Node", -1, 0, 0, 2, QStringLiteral("∩"), "product", "PROD(%s %s %s)", ","},
        {"NT_RANGE", "CRangeNode", -1, 1, 1, 0, "range", "placeholder for ranges", "RANGE(%s %s %s)", ","},
        {"NT_INTEGRAL", "CIntegralNode", -1, 0, 0, 2, code(242), "Integral", "INT(%s %s %s)", ","},
        {"NT_INTEGRAND", "CIntegrandNode", -1, 0, 0, 0, "d", "integrand", "%s%s %s", ","},
        {"NT_FUNC", "CFuncNode", -1, 0, 0, 2, "sin", "function", "%s%s%s", "SIN"},
        {"NT_USERFUNC", "CUserFuncNode", -1, 0, 0, 3, "f", "user function", "%s%s%s", ""},
        {"NT_EXTFUNC", "CExtFuncNode", -1, 0, 0, 2, "", "", "%s %s %s", ""},
        {"NT_POISON", "CPoisonNode", -1, 0, 0, 2, "()", "brace", "(%s%s%s", ")"},
        {"NT_INDEX", "CIndexNode", 1, 1, 1, 0, "", "", "_%s_%s%s", ""},
        {"NT_VECTOR", "CVectorNode", 1, 0, 0, 2, code(215), "overline", "%s%s%s", "_P"},
        {"NT_CONSTANT", "CConstantNode", -1, 0, 0, 3, "const", "", "%s%s%s", ""},
        {"NT_VARIABLE", "CVariableNode", 0, 0, 0, 3, "var", "variable", "%s%s%s", ""},
        {"NT_LIMES", "CLimesNode", 1, 1, 0, 2, "lim", "lim", "LIMES(%s %s %s)", ","},
        {"NT_OPERATOR", "COperatorNode", 1, 0, 0, 2, code(174), "->", "%s %s %s", ","},
        {"NT_ARROWS", "CArrowNode", 1, 0, 0, 2, code(174), "arrow", "%s %s %s", ""},
        {"NT_BINOMIAL", "CBinomialNode", 1, 0, 0, 2, "", "", "%s %s %s", ""},
        {"NT_MATRIX", "CMatrixNode", 1, 0, 0, 2, "", "", "MATRIX(%s%s%s", ")"},
        {"NT_LINE", "CLineNode", 1, 0, 0, 2, "", "", "%s%s%s)", " LINE("},
        {"NT_ELEMENT", "CElementNode", 1, 0, 0, 2, "", "", " ELEMENT(%s%s%s", ")"},
        {"NT_NABLA", "CNablaNode", 1, 0, 0, 2, code(209), "nabla", "%s%s%s", "NABLA"},
        {"NT_LAPLACE", "CLaplaceNode", 1, 0, 0, 2, "D", "laplace", "%s%s_%s", "DELTA"},
        {"NT_INFINITY", "CInfinityNode", 1, 0, 0, 2, code(165), "infinity", "%s%s%s", "INFINITY"},
        {"NT_PLANCK", "CPlanckNode", 1, 0, 0, 2, "h", "planck", "%s%s%s", "PLANCK"},
        {"NT_LAMBDA", "CLambdaNode", 1, 0, 0, 2, "D", "Lambda", "%s%s%s", "LAMBDA"},
        {"NT_CROSS", "CCrossNode", 4, 0, 0, 2, code(180), "vectorproduct", "(%s)%s(%s)", "VEC_PROD"},
        {"NT_LABEL", "CLabelNode", 0, 1, 1, 1, "l", "label", "%s%s%s", ""},
        {"NT_SXDB", "CSxdbNode", -1, 0, 0, 2, QStringLiteral("∠"), "equation", "%s %s %s", "="},
        {"NT_PI", "CPINode", 1, 0, 0, 2, QStringLiteral("π"), "pi", "%s%s%s", "PI"},
    };
    return table;
}

// The comparison is exact and case-sensitive. An unknown name answers null, which callers must
// handle unless the name is known to be in the table.
const FormulaKindInfo* FindFormulaKind(const QString& kindName) {
    for (const auto& k : FormulaKindTable())
        if (kindName == QLatin1String(k.kindName)) return &k;
    return nullptr;
}

// The layout and record shared by the sum family and the integral.
struct BigOperatorSupport {
    static void Arrange(CNode* self, FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s);
    static bool Record(CNode* self, KpArchive& ar, CBinTree& tree, int depth,
                       const std::function<void(KpArchive&)>& fields, const std::function<bool(KpArchive&)>& extra);
    // Big signs use the two symbol sizes: sizes[3] on the outermost level and sizes[4] on nested
    // ones, in tenths of a point. With sizes of 24 and 18 points the heights are 240 and 180.
    static void Format(CNode*, FormulaFont& font, const int32_t* sizes, int level) {
        font.height = 10 * (level <= 0 ? sizes[3] : sizes[4]);
    }
};

// Turns the class name into the answer of ClassName. Each derived class has to repeat it, or it
// would report the name of its parent class.
#define KP_FORMULA_CLASS(name) \
    const char* ClassName() const override { return #name; }

namespace {

// ---- leaves without a symbol of their own ----
class CZeroSizeNode : public CNode {
public:
    // Kinds built on this class exist only to arrange their children, so their own part takes no
    // room and the drawing call does nothing.
    TextSize GetOwnSize(IFormulaCanvas&) override { return {0, 0}; }
    void DrawSymbol(IFormulaCanvas&, const FormulaRect&, int) override {}
    bool HasVisibleSymbol() const override { return false; }
};

class CBeginNode final : public CZeroSizeNode { public: KP_FORMULA_CLASS(CBeginNode) };

class CPlaceHolderNode final : public CNode {
public:
    KP_FORMULA_CLASS(CPlaceHolderNode)
    TextSize GetOwnSize(IFormulaCanvas&) override {
        // The font height is in tenths of a point, so a height of 180 gives a box 16 wide and 20
        // high.
        const int p = m_font.height / 10;
        return {p - 2, p + 2};
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& r, int part) override {
        // The hatching stays one unit inside the box on every side. Any part value other than 0
        // switches to the highlight text colour.
        const FormulaRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        dc.hatchedRect(inner, part != 0 ? FormulaSystemColours::HighlightText : Colour(0x800000));
    }
};

class CPowerToNode final : public CZeroSizeNode {
public:
    KP_FORMULA_CLASS(CPowerToNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // The base (left) is lowered by the full height of the exponent (right), which starts at
        // the base's right edge. A base of 20 by 18 and an exponent of 10 by 12 put the exponent
        // at (20, 0) and the base at (0, 12); the box is 31 by 30 and the axis lies at 12 + 9 =
        // 21.
        const int x = box.left, y = box.top;
        l.moveTo(x, y);
        // Needs the base already moved to x, since its right edge is read here. Lowering the base
        // afterwards leaves that edge where it is.
        r.moveTo(l.right, y);
        l.moveTo(x, y + r.height());
        s = {x, y, std::max(l.right, r.right), std::max(l.bottom, r.bottom)};
        box.right = x + l.width() + r.width() + 1;
        box.bottom = std::max(l.bottom, r.bottom);
        m_axis = l.top + l.height() / 2 - y;
    }
};

class CIndexNode final : public CZeroSizeNode {
public:
    KP_FORMULA_CLASS(CIndexNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // Stacks the left part over the right one, flush left and one unit apart. The axis lies
        // near the seam and not in the middle of the box: parts 10 and 8 high give a box 19 high
        // with the axis at 12.
        const int x = box.left, y = box.top;
        l.moveTo(x, y);
        r.moveTo(x, l.bottom + 1);
        s = {x, l.bottom, x, l.bottom};
        box.right = x + std::max(l.width(), r.width());
        box.bottom = r.bottom;
        m_axis = l.height() + 2;
    }
};

class CMatrixNode final : public CZeroSizeNode {
public:
    KP_FORMULA_CLASS(CMatrixNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // Like the index layout but without a gap, and with the axis in the middle of the whole
        // box.
        const int x = box.left, y = box.top;
        l.moveTo(x, y);
        r.moveTo(x, l.bottom);
        s = {x, y, x, y};
        box.right = x + std::max(l.width(), r.width());
        box.bottom = std::max(l.bottom, r.bottom);
        // Read from the finished box, so right and bottom have to be set before this.
        m_axis = box.height() / 2;
    }
};

class CLineNode final : public CZeroSizeNode {
public:
    KP_FORMULA_CLASS(CLineNode)
    // Elements (right) on this line, the next line (left) directly below.
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // Both parts are centred on the wider one: a line of 40 above a line of 20 leaves the
        // lower one 10 units in. As the next line is itself the left child, a column of lines is
        // laid out by nesting, each level adding one line.
        const int x = box.left, y = box.top;
        r.moveTo(x, y);
        l.moveTo(x, r.bottom);
        const int w = std::max(l.width(), r.width());
        centreX(r, x, w);
        centreX(l, x, w);
        s = {x, y, x, y};
        box.right = x + w;
        box.bottom = l.bottom;
        m_axis = box.height() / 2;
    }
};

class CElementNode final : public CZeroSizeNode {
public:
    KP_FORMULA_CLASS(CElementNode)
    // Content (left), a 2-unit gap, the next element (right).
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        // The parts are centred on the tallest of them, so content 12 high in a row of 20 starts 4
        // units down. The next element nests on the right and brings the rest of its row with it.
        const int h = std::max({l.height(), r.height(), s.height()});
        l.moveTo(x, y + (h - l.height()) / 2);
        s.moveTo(l.right, y + (h - s.height()) / 2);
        r.moveTo(l.right + 2, y + (h - r.height()) / 2);
        box.right = r.right;
        box.bottom = y + h;
        m_axis = h / 2;
    }
};

class CBinomialNode final : public CNode {
public:
    KP_FORMULA_CLASS(CBinomialNode)
    void DrawSymbol(IFormulaCanvas&, const FormulaRect&, int) override {}
    // Nothing is drawn, yet the class does not override its own size, so the measured symbol still
    // separates the upper and the lower part.
    bool HasVisibleSymbol() const override { return false; }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        l.moveTo(x, y);
        s.moveTo(x, l.bottom + 1);
        r.moveTo(x, s.bottom + 1);
        // The widths of the two children decide alone; the symbol's width does not widen the box.
        const int w = std::max(l.width(), r.width());
        centreX(l, x, w);
        centreX(r, x, w);
        box.right = x + w;
        box.bottom = r.bottom;
    }
};

class CRangeNode final : public CNode {
public:
    KP_FORMULA_CLASS(CRangeNode)
    TextSize GetOwnSize(IFormulaCanvas& dc) override {
        // Reserves a hole as large as the parent's own sign between the upper limit (left) and the
        // lower limit (right). The parent draws its sign there. Without a parent there is no hole.
        return m_parent ? m_parent->GetOwnSize(dc) : TextSize{0, 0};
    }
    void DrawSymbol(IFormulaCanvas&, const FormulaRect&, int) override {}
    bool HasVisibleSymbol() const override { return false; }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        l.moveTo(x, y);
        // For a range the axis is the top of the hole and not a centre line.
        // BigOperatorSupport::Arrange relies on this to put the sign in the hole: an upper limit 9
        // high gives 10.
        m_axis = l.height() + 1;
        s.moveTo(x, l.bottom + 1);
        r.moveTo(x, s.bottom + 1);
        const int w = std::max({l.width(), s.width(), r.width()});
        centreX(l, x, w);
        centreX(r, x, w);
        centreX(s, x, w);
        box.right = x + w;
        box.bottom = r.bottom;
    }
    // Repeats the layout at the given corner and asks the children in turn, the lower limit before
    // the upper. A point in the hole or beside the limits answers null and leaves box as it was;
    // on a hit, box becomes the rectangle of the node found.
    CNode* HitTest(IFormulaCanvas& dc, FormulaRect& box, int x, int y) override {
        FormulaRect l, r, s;
        MeasureParts(dc, l, r, s);
        FormulaRect b{box.left, box.top, box.left, box.top};
        Arrange(b, l, r, s);
        for (auto [child, rect] : {std::pair{m_right, r}, std::pair{m_left, l}}) {
            if (child && rect.contains(x, y)) {
                FormulaRect inner = rect;
                if (CNode* n = child->HitTest(dc, inner, x, y)) {
                    box = inner;
                    return n;
                }
            }
        }
        return nullptr;
    }
};

class CIntegrandNode final : public CNode { public: KP_FORMULA_CLASS(CIntegrandNode) };
class CLabelNode final : public CNode { public: KP_FORMULA_CLASS(CLabelNode) };
class CLaplaceNode final : public CNode {
public:
    KP_FORMULA_CLASS(CLaplaceNode)
    CLaplaceNode() { m_font.height = 10 * Size(1); }
};

// Draws the base symbol and adds a small arrow over it, so the symbol stands for a vector.
class CNablaNode final : public CNode {
public:
    KP_FORMULA_CLASS(CNablaNode)
    CNablaNode() { m_font.height = 10 * Size(1); }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& r, int part) override {
        CNode::DrawSymbol(dc, r, part);
        // The shaft runs two units below the top edge; the other two lines form a half arrow head
        // at its right end. For a box from 0 to 12 the shaft goes from 1 to 11 and the head from
        // (11, 2) up to (9, 0) and back down to (9, 2).
        dc.line(r.left + 1, r.top + 2, r.right - 1, r.top + 2);
        dc.line(r.right - 1, r.top + 2, r.right - 3, r.top);
        dc.line(r.right - 3, r.top, r.right - 3, r.top + 2);
    }
};

class CLimesNode final : public CNode {
public:
    KP_FORMULA_CLASS(CLimesNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // Brings the middle of the word level with the operand's axis by lowering whichever of the
        // two sits higher. A word 20 high has its middle at 10: an axis of 16 lowers the word by
        // 6, an axis of 4 lowers the operand by 6.
        const int x = box.left, y = box.top;
        const int a = (r.height() != 0 && m_right) ? m_right->GetAxis() : 0;
        const int h = s.height() / 2;
        s.moveTo(x, h < a ? y + a - h : y);
        l.moveTo(x, s.bottom + 1);
        // The operand starts to the right of the wider of word and limit, so a long limit cannot
        // run under it.
        const int w = std::max(s.width(), l.width());
        centreX(s, x, w);
        centreX(l, x, w);
        r.moveTo(x + w + 1, h < a ? y : y + h - a);
        box.right = r.right + 1;
        box.bottom = std::max({s.bottom, l.bottom, r.bottom});
        m_axis = s.top + s.height() / 2 - y;
    }
};

// ---- radicals ----
class CNthRootNode : public CNode {
public:
    KP_FORMULA_CLASS(CNthRootNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        // From left to right stand the root index (right child), the sign and the radicand (left
        // child). The radicand begins two units down to leave room for the top line. Its offset
        // grows with its height: for 28 units gap gives 5 + 56 / 7 = 13, plus one unit of space.
        const int x = box.left, y = box.top;
        r.moveTo(x, y);
        s.moveTo(r.right, y);
        l.moveTo(x + r.width() + gap(l.height()) + 1, y + 2);
        box.right = l.right + 1;
        const int h = std::max({l.height(), s.height(), r.height()}) + 2;
        box.bottom = y + h;
        // The sign's rectangle is stretched over the radicand because DrawSign draws the top line
        // up to its right edge.
        s.right = box.right;
        s.bottom = box.bottom;
        m_axis = h / 2;
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) override { DrawSign(dc, rect, 9, 10, 0); }

protected:
    // The sign scaled to the box; the top line starts num/den of the sign width in.
    void DrawSign(IFormulaCanvas& dc, const FormulaRect& rect, int num, int den, int lineDrop) {
        // Works on a copy of the font, so the node's own font keeps its size for the next
        // measuring. A box 29 high gives a height of 27 * 200 / 27 = 200 tenths of a point and a
        // width of gap(29) = 13.
        const int h = rect.height();
        FormulaFont f = m_font;
        f.height = int((h - 2) * 200 / 27);
        f.width = gap(h);
        dc.setFont(f);
        dc.drawText(m_displayText, {rect.left, rect.top, rect.left + f.width, rect.bottom}, AlignLeft | AlignVCentre);
        // The starting point depends on the shape of the glyph: with a width of 13, 9/10 begins
        // the line at 11 and 1/2 begins it at 6.
        dc.line(rect.left + f.width * num / den, rect.top + lineDrop, rect.right, rect.top + lineDrop);
    }
};
class CSquareRootNode final : public CNthRootNode { public: KP_FORMULA_CLASS(CSquareRootNode) };
// Keeps the layout of the n-th root. Only the line differs, as it starts from the middle of the
// sign.
class CChuHaoNode final : public CNthRootNode {
public:
    KP_FORMULA_CLASS(CChuHaoNode)
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) override { DrawSign(dc, rect, 1, 2, 0); }
};

class CChuHao1Node final : public CNthRootNode {
public:
    // Needs no width of its own; Arrange gives the sign its width and height from the two
    // children.
    KP_FORMULA_CLASS(CChuHao1Node)
    TextSize GetOwnSize(IFormulaCanvas&) override { return {0, 5}; }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        // Sets the left child above the line and the right child below it. With a left child of 20
        // by 14 and a right one of 30 by 10 at the origin, g is 9 and w is 43. The left child
        // lands at (11, 0), the right one at (6, 21), the sign spans (0, 15) to (43, 31) and the
        // axis is 17.
        const int g = gap(l.height());
        l.moveTo(x + g / 2, y);
        // The lower edge of the left child must be settled before this, and the right child is
        // then placed from the sign. The later shifts are sideways only, so these heights remain
        // valid.
        s = {x, l.bottom + 1, x + s.width() + g / 2, l.bottom + 1 + s.height()};
        r.moveTo(x + g / 2, s.bottom + 1);
        const int w = g + 4 + std::max(l.width(), r.width());
        l.moveTo(l.left + (w - l.width()) / 2 - g / 2, l.top);
        r.moveTo(r.left + (w - r.width()) / 2 - g / 2, r.top);
        s.right = x + w;
        s.bottom = std::max(s.bottom, r.bottom);
        box.right = x + w;
        box.bottom = std::max(s.bottom, r.bottom) + 1;
        // Equals the line that DrawSymbol draws two units below the top of the sign.
        m_axis = s.top - y + 2;
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) override { DrawSign(dc, rect, 1, 2, 2); }
};

// ---- derivatives ----
class CPartialDerivativeNode : public CNode {
public:
    KP_FORMULA_CLASS(CPartialDerivativeNode)
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        const int a = (r.height() != 0 && m_right) ? m_right->GetAxis() : 0;
        // The bar of the fraction lies k below the top of the sign, and this height is matched
        // with the operand's axis. With a sign of 8 by 16, a variable of 10 by 16 and an operand
        // axis of 12, k is 18. The sign stays at the top and the operand goes to (20, 6).
        const int k = s.height() + 2;
        s.moveTo(x, k < a ? y + a - k : y);
        r.moveTo(s.right + l.width() + 2, k < a ? y : y + k - a);
        // The sign grows into the whole fraction so that the variable fits in its lower right
        // corner. In the same example it becomes 18 by 38 and the variable stands at (8, 22). The
        // operand is placed earlier, from the sign's unwidened edge.
        s.right += l.width();
        s.bottom += l.height() + 6;
        l.moveTo(s.right - l.width(), s.bottom - l.height());
        box.right = r.right + 1;
        box.bottom = std::max({s.bottom, r.bottom, l.bottom});
        m_axis = s.top + k - y;
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) override {
        dc.setFont(m_font);
        // The rectangle now covers the whole fraction, so the height of a single symbol has to be
        // measured again to find the bar.
        const int h = dc.measureText(m_displayText).height;
        dc.drawText(m_displayText, {rect.left, rect.top, rect.right, rect.top + h}, AlignHCentre | AlignTop);
        dc.line(rect.left, rect.top + h + 2, rect.right, rect.top + h + 2);
        // The lower symbol is set to the left because the variable follows it in the same
        // rectangle.
        dc.drawText(m_displayText, {rect.left, rect.top + h + 5, rect.right, rect.bottom}, AlignLeft | AlignVCentre);
    }
};
class CDerivativeNode final : public CPartialDerivativeNode { public: KP_FORMULA_CLASS(CDerivativeNode) };

// ---- big operators ----
class CSumNode : public CNode {
public:
    KP_FORMULA_CLASS(CSumNode)
    CSumNode() {
        // The node has a range as left child from the start. Arrange places the sign in the hole
        // of that range, and Record loads into it.
        auto* range = NewNodeOfKind(QStringLiteral("NT_RANGE"));
        range->SetKindName(QStringLiteral("NT_RANGE"));
        range->InitKind(*FindFormulaKind(QStringLiteral("NT_RANGE")));
        SetLeft(range);
    }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        BigOperatorSupport::Arrange(this, box, l, r, s);
    }
    bool SerializeNode(KpArchive& ar, CBinTree& tree, int depth) override {
        // The sum family has nothing to add after the common fields, so the last argument is an
        // empty function and Record skips it.
        return BigOperatorSupport::Record(this, ar, tree, depth, [this](KpArchive& a) { SerializeFields(a); }, {});
    }

protected:
    void ApplyOwnFormat(const CBinTreeFormat& set) override {
        // The general format has to come first, since it sets the font whose height is then
        // replaced by the symbol size.
        CNode::ApplyOwnFormat(set);
        BigOperatorSupport::Format(this, m_font, m_sizes, m_level);
    }
};

// Differs from the sum in its sign, which comes from the kind table, and in the starting height.
// The height holds until a format is applied and chooses it by level.
class CProdNode final : public CSumNode {
public:
    KP_FORMULA_CLASS(CProdNode)
    CProdNode() { m_font.height = 10 * Size(3); }
};
class CProd1Node final : public CSumNode {
public:
    KP_FORMULA_CLASS(CProd1Node)
    CProd1Node() { m_font.height = 10 * Size(3); }
};
class CProd2Node final : public CSumNode {
public:
    KP_FORMULA_CLASS(CProd2Node)
    CProd2Node() { m_font.height = 10 * Size(3); }
};
class CProd3Node final : public CSumNode {
public:
    KP_FORMULA_CLASS(CProd3Node)
    CProd3Node() { m_font.height = 10 * Size(3); }
};

// ---- typed kinds ----
class COpNode : public CTypedNode { public: KP_FORMULA_CLASS(COpNode) };
class CPlusNode final : public COpNode { public: KP_FORMULA_CLASS(CPlusNode) };
class CMinusNode final : public COpNode { public: KP_FORMULA_CLASS(CMinusNode) };
class CTimesNode final : public COpNode { public: KP_FORMULA_CLASS(CTimesNode) };
class CCrossNode final : public COpNode { public: KP_FORMULA_CLASS(CCrossNode) };

// Variant 0 is a fraction with a horizontal bar and variant 1 a quotient with a slanting stroke.
// Both are drawn as lines, so no symbol tables are set and the variant is checked here.
class CDivisionNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CDivisionNode)
    bool SetVariant(int32_t v) override {
        if (v != 0 && v != 1) return false;
        m_variant = v;
        return true;
    }
    // The bar gets a strip 5 units high and is drawn two units below its top. The stroke asks for
    // no room here because its width depends on the finished height.
    TextSize GetOwnSize(IFormulaCanvas&) override { return {0, m_variant == 0 ? 5 : 0}; }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        if (m_variant == 1) {
            // The parts are first set side by side; then a quarter of the height is opened up
            // between them for the stroke. A box 20 high gives 5 units, by which the right part
            // and the box edge move.
            DefaultArrange(box, l, r, s);
            const int w = box.height() / 4;
            s = {s.left, y, s.left + w, box.bottom};
            r.moveTo(r.left + w, r.top);
            box.right += w;
            return;
        }
        l.moveTo(x, y);
        s.moveTo(x, l.bottom + 1);
        r.moveTo(x, s.bottom + 1);
        // The bar reaches two units beyond the wider part on either side. With parts of 20 by 14
        // and 30 by 14, w is 34, the upper part starts at 7 and the lower one at 2. The strip
        // begins at 15, so the axis of 17 falls on the bar.
        const int w = std::max({l.width(), s.width(), r.width()}) + 4;
        s.right = s.left + w;
        centreX(l, x, w);
        centreX(r, x, w);
        box.right = x + w;
        box.bottom = r.bottom + 1;
        m_axis = s.top - y + 2;
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& r, int) override {
        if (m_variant == 0)
            dc.line(r.left, r.top + 2, r.right, r.top + 2);
        else
            dc.line(r.right, r.top, r.left, r.bottom);
    }
};

// The place in the list is the variant number, and DrawSymbol tests some numbers directly, so the
// order must not change. A blank leaves that side without a bracket. Variants 4 and 5, 19 and 21,
// and 20 and 22 hold the same text and differ only in how they are drawn.
QStringList bracketPairs() {
    return {"()", "[]", "{}", codes({225, 241}), "||", "||", "[[", "]]", "][", "[)", "(]", "( ", " )", "[ ",
            " ]", "{ ", " }", codes({225, ' '}), codes({' ', 241}), "| ", " |", "| ", " |", codes({'|', 241}),
            codes({225, '|'})};
}

class CBraceNode : public COpNode {
public:
    KP_FORMULA_CLASS(CBraceNode)
    CBraceNode() { SetTables(bracketPairs()); }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        const int h = l.height();
        // The room for one bracket grows with the content: 20 units of height give 9. Content 20
        // wide then starts at 10 and the brackets span 40. DrawSymbol uses the same formula for
        // the glyph width, so both have to be changed together.
        const int a = h / 5 + 5;
        l.moveTo(x + a + 1, y);
        s = {x, y, x + a + l.width() + a + 2, y + h};
        r.moveTo(s.right, y);
        box.right = s.right + 1;
        // The content alone decides the height; the measured size of the symbol is not used.
        box.bottom = y + h;
        m_axis = h / 2;
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) override {
        PrepareSymbol();
        const int h = rect.height();
        FormulaFont f = m_font;
        // Scales the glyphs to the content: a height of 20 gives 18 * 100 / 12 = 150 tenths of a
        // point.
        f.height = int((h - 2) * 100 / 12);
        f.width = h / 5 + 5;
        dc.setFont(f);
        const QString pair = m_displayText;
        QString open = pair.left(1), close = pair.mid(1, 1);
        // The display text holds one character for each side, so double bars are put together
        // here: both sides for variant 5, the left for 21 and the right for 22.
        if (m_variant == 5) open = close = pair;
        if (m_variant == 21) open = QStringLiteral("||");
        if (m_variant == 22) close = QStringLiteral("||");
        dc.drawText(open, {rect.left, rect.top, rect.left + f.width, rect.bottom}, AlignLeft | AlignBottom);
        dc.drawText(close, {rect.right - f.width, rect.top, rect.right, rect.bottom}, AlignRight | AlignBottom);
    }
};
class CPoisonNode final : public CBraceNode { public: KP_FORMULA_CLASS(CPoisonNode) };

class CEquationNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CEquationNode)
    CEquationNode() {
        // The two lists run in parallel, the sign to show and the text to write for it; code 163,
        // for instance, goes with .LE. as the third variant's neighbour 179 goes with .GE.
        QStringList d = {"=", code(163), code(179), "<", ">", code(185)};
        QStringList o = {"=", ".LE.", ".GE.", ".LT.", ".GT.", ".NE."};
        // The remaining signs have no written operator of their own and all take the equals sign.
        // Adding to both lists in one step keeps them the same length, 34 in all.
        for (int c : std::initializer_list<int>{186, 187, '@', 199, 200, 201, 202, 203, 204, 205, 206, 207, '\'', '$', '"', 216, 217, 218,
                      '+', '-', 180, 184, '/', 177, 197, 196, '^', 181}) {
            d << code(c);
            o << QStringLiteral("=");
        }
        SetTables(d, o);
    }
};

class CIntegralNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CIntegralNode)
    CIntegralNode() {
        QStringList d;
        // The nine variants come in threes: 0 to 2 show one sign, 3 to 5 two and 6 to 8 three.
        for (int n : {1, 1, 1, 2, 2, 2, 3, 3, 3}) d << QString(n, QChar(242));
        SetTables(d);
        m_font.height = 10 * Size(3);
        auto* range = NewNodeOfKind(QStringLiteral("NT_RANGE"));
        range->SetKindName(QStringLiteral("NT_RANGE"));
        range->InitKind(*FindFormulaKind(QStringLiteral("NT_RANGE")));
        SetLeft(range);
    }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        BigOperatorSupport::Arrange(this, box, l, r, s);
    }
    bool SerializeNode(KpArchive& ar, CBinTree& tree, int depth) override {
        return BigOperatorSupport::Record(
            this, ar, tree, depth, [this](KpArchive& a) { SerializeFields(a); },
            [this](KpArchive& a) {
                if (a.IsStoring()) {
                    a.writeI32(m_variant);
                    return true;
                }
                const int32_t v = a.readI32();
                if (a.ok() && !SetVariant(v))
                    qCWarning(formulaLog) << "integral sign variant" << v << "unknown; variant 0 shown";
                return a.ok();
            });
    }

protected:
    void ApplyOwnFormat(const CBinTreeFormat& set) override {
        // As in the sum, the symbol height has to be set after the general format, which would
        // otherwise overwrite it.
        CTypedNode::ApplyOwnFormat(set);
        BigOperatorSupport::Format(this, m_font, m_sizes, m_level);
    }
};

class CVectorNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CVectorNode)
    CVectorNode() {
        // Fifteen variants in parallel lists. Variants 0 to 9 stand above the content and 10 to 14
        // below it, which Arrange decides by number. Some texts repeat because DrawSymbol gives
        // the same glyph different lines.
        SetTables({code(215), codes({215, 215}), codes({215, 215, 215}), "~", code(187), code(190), code(190),
                   code(174), code(172), codes({172, 174}), code(190), code(190), code(174), code(172),
                   codes({172, 174})},
                  {"_P", "_PP", "_PPP", "_WINDED", "_DOUBLE_WINDED", "_MEAN", "_NORM", "_VEC", "_MEAN", "_MEAN",
                   "_MEAN", "_NORM", "_VEC", "_MEAN", "_MEAN"});
    }
    TextSize GetOwnSize(IFormulaCanvas& dc) override {
        PrepareSymbol();
        // The height is set again at each measuring, so the mark keeps size 2 even after a format
        // has given the font another height.
        m_font.height = 10 * Size(2);
        return CNode::GetOwnSize(dc);
    }
    void Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) override {
        const int x = box.left, y = box.top;
        const int w = std::max(s.width(), l.width());
        if (m_variant < 10) {
            s.moveTo(x, y);
            l.moveTo(x, s.bottom + 1);
            // A mark above pushes the content down, so the content's own axis moves by the mark's
            // height and the gap. Empty or absent content falls back to half its height.
            m_axis = (m_left && l.height() ? m_left->GetAxis() : l.height() / 2) + s.height() + 1;
        } else {
            l.moveTo(x, y);
            s.moveTo(x, l.bottom);
            m_axis = s.height() / 2 + 1;
        }
        // The mark is widened to the content so that the lines drawn with it span the full width.
        s.right = s.left + w;
        centreX(l, x, w);
        r.moveTo(x + w, y);
        box.right = x + w;
        box.bottom = std::max(s.bottom, l.bottom);
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& r, int) override {
        PrepareSymbol();
        dc.setFont(m_font);
        // The font height in points serves as an estimate of the glyph's width. Lines stop that
        // far short of an end with a glyph: from 0 to 40 with 12 points, the line runs from 0 to
        // 28.
        const int pt = m_font.height / 10;
        const int mid = (r.top + r.bottom) / 2 + 1;
        const QString t = m_displayText;
        switch (m_variant) {
        case 5: case 7: case 10: case 12:
            dc.drawText(t, r, AlignRight | AlignVCentre);
            dc.line(r.left, mid, r.right - pt, mid);
            break;
        // The same as the case above with a second line four units lower.
        case 6: case 11:
            dc.drawText(t, r, AlignRight | AlignVCentre);
            dc.line(r.left, mid, r.right - pt, mid);
            dc.line(r.left, mid + 4, r.right + 1, mid + 4);
            break;
        case 8: case 13:
            dc.drawText(t, r, AlignLeft | AlignVCentre);
            dc.line(r.left + pt, mid, r.right, mid);
            break;
        // The text holds two glyphs, one for each end, so the line is shortened on both sides.
        case 9: case 14:
            dc.drawText(t.left(1), r, AlignLeft | AlignVCentre);
            dc.drawText(t.mid(1, 1), r, AlignRight | AlignVCentre);
            dc.line(r.left + pt, mid, r.right - pt, mid);
            break;
        // Variants 0 to 4 are plain marks, centred over the content without a line.
        default: dc.drawText(t, r, AlignHCentre | AlignVCentre); break;
        }
    }
};

class COperatorNode final : public COpNode {
public:
    KP_FORMULA_CLASS(COperatorNode)
    COperatorNode() {
        SetTables({code(174)});
        m_font.height = 10 * Size(1);
    }
};

// Twelve arrows drawn from two fonts. The face list runs parallel to the signs: the letters "b"
// and "c" at 5 and 11 are arrows only in MT Extra, so moving a sign means moving its face as well.
class CArrowNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CArrowNode)
    CArrowNode() {
        QStringList faces(12, QStringLiteral("Symbol"));
        faces[5] = faces[11] = QStringLiteral("MT Extra");
        SetTables({code(174), code(172), code(171), code(173), code(175), "b", code(222), code(220), code(219),
                   code(221), code(223), "c"},
                  {}, faces);
        m_font.height = 10 * Size(1);
    }
};

class CSxdbNode final : public COpNode {
public:
    KP_FORMULA_CLASS(CSxdbNode)
    CSxdbNode() {
        // These signs are Unicode characters and not positions in a symbol font, so each one names
        // a text face. The other two lists take their length from this one and stay in step when a
        // sign is added.
        const QStringList d = {"∠", "∟", "⊿", "⊙", "∴", "∵", "∶", "∷", "№", "℃", "℉", "‰"};
        SetTables(d, QStringList(d.size(), QStringLiteral("=")), QStringList(d.size(), QStringLiteral("宋体")));
    }
};

class CFunctionNode : public CTypedNode {
public:
    KP_FORMULA_CLASS(CFunctionNode)
    bool SetVariant(int32_t v) override {
        // Accepts -1 as a value outside the tables, before the base class checks the number. Code
        // that uses the variant as an index has to allow for it.
        if (v == -1) {
            m_variant = v;
            return true;
        }
        return CTypedNode::SetVariant(v);
    }
};

class CFuncNode final : public CFunctionNode {
public:
    KP_FORMULA_CLASS(CFuncNode)
    CFuncNode() {
        // The 21 names, their written forms and their faces share one index. The last, "G", is
        // shown in Symbol, where it appears as the Greek capital, and is written as GAMMA.
        QStringList d = {"sin", "cos", "tan", "cot", "arcsin", "arccos", "arctan", "arccot", "sinh", "cosh", "tanh",
                         "coth", "arsinh", "arcosh", "artanh", "arcoth", "exp", "ln", "log2", "log10", "G"};
        QStringList o = {"SIN", "COS", "TAN", "COTAN", "ASIN", "ACOS", "ATAN", "3.141592654D0/2.0D0-ATAN", "SINH",
                         "COSH", "TANH", "1.0D0/TANH", "ASINH", "ACOSH", "ATANH", "ACOTANH", "EXP", "LOG", "LOG2",
                         "LOG10", "GAMMA"};
        QStringList f(21, QStringLiteral("Times New Roman"));
        f[20] = QStringLiteral("Symbol");
        SetTables(d, o, f);
    }
    void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& r, int) override {
        PrepareSymbol();
        dc.setFont(m_font);
        dc.drawText(m_displayText, r, AlignLeft | AlignVCentre);
    }

protected:
    void ApplyOwnFormat(const CBinTreeFormat& set) override {
        CTypedNode::ApplyOwnFormat(set);
        const CFormatInfoOb* e = set.Lookup(m_kindName);
        // A kind missing from the set takes the face of entry 0.
        const QString face = e ? e->faceName : set.Entry(0).faceName;
        // The first 20 names are ordinary words and follow the chosen face. The last keeps Symbol,
        // as it would otherwise turn into a Latin G. The size checks guard against a shorter
        // table.
        for (int i = 0; i < 20 && i < m_faceTable.size(); ++i) m_faceTable[i] = face;
        if (m_faceTable.size() > 20) m_faceTable[20] = QStringLiteral("Symbol");
    }
};
class CExtFuncNode final : public CFunctionNode { public: KP_FORMULA_CLASS(CExtFuncNode) };
class CUserFuncNode final : public CFunctionNode { public: KP_FORMULA_CLASS(CUserFuncNode) };

// ---- values ----
class CVariableNode final : public CValueNode { public: KP_FORMULA_CLASS(CVariableNode) };
class CNumberNode final : public CValueNode { public: KP_FORMULA_CLASS(CNumberNode) };
// Serves as the base for the fixed constants below, which differ from it in name and kind row
// only.
class CConstantNode : public CValueNode { public: KP_FORMULA_CLASS(CConstantNode) };
class CInfinityNode final : public CConstantNode { public: KP_FORMULA_CLASS(CInfinityNode) };
class CPlanckNode final : public CConstantNode { public: KP_FORMULA_CLASS(CPlanckNode) };
class CLambdaNode final : public CConstantNode { public: KP_FORMULA_CLASS(CLambdaNode) };
class CPINode final : public CConstantNode { public: KP_FORMULA_CLASS(CPINode) };

} // namespace

// Lays out the range with the sign in its hole and the operand to the right, with the sign's
// middle level with the operand's axis. Take a sign 20 high and a hole at 10, so b is 20. An
// operand axis of 26 moves range and sign down by 6; an axis of 8 moves the operand down by 12.
void BigOperatorSupport::Arrange(CNode* self, FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) {
    const int x = box.left, y = box.top;
    CNode* range = self->GetLeft();
    CNode* operand = self->GetRight();
    const int a = (operand && r.height() != 0) ? operand->GetAxis() : 0;
    int rangeAxis = range ? range->GetAxis() : 0;
    const int b = s.height() / 2 + rangeAxis;
    l.moveTo(x, y);
    if (b < a) {
        l.moveTo(x, y + a - b);
        rangeAxis += a - b;
        // The shift is written back, so the range's axis now counts from the top of the operator.
        // CRangeNode::Arrange sets it anew from the upper limit.
        if (range) range->m_axis = rangeAxis;
    }
    // Centred on the range's width, which is how the range centres its hole, so sign and hole
    // coincide. Without a range the sign simply starts at the left edge.
    s.moveTo(l.left + (l.width() - s.width()) / 2, y + rangeAxis);
    if (!range) s.moveTo(x, y + rangeAxis);
    const int left = std::max(l.right, s.right);
    r.moveTo(left + 1, b < a ? y : y + b - a);
    box.right = r.right + 1;
    box.bottom = std::max({l.bottom, r.bottom, s.bottom});
    self->m_axis = s.top + s.height() / 2 - y;
}

// The record runs: range kind, range, operand kind, operand, common fields and, for the integral,
// the variant. When storing, a missing child is written as an empty kind name with nothing after
// it. When loading, the range has to be there.
bool BigOperatorSupport::Record(CNode* self, KpArchive& ar, CBinTree& tree, int depth,
                                 const std::function<void(KpArchive&)>& fields,
                                 const std::function<bool(KpArchive&)>& extra) {
    if (ar.IsStoring()) {
        ar.writeString(self->m_left ? self->m_left->m_kindName : QString());
        if (self->m_left) self->m_left->SerializeNode(ar, tree, depth + 1);
        ar.writeString(self->m_right ? self->m_right->m_kindName : QString());
        if (self->m_right) self->m_right->SerializeNode(ar, tree, depth + 1);
        fields(ar);
        if (extra) extra(ar);
        return true;
    }
    // Limits how deeply records may nest, so that a damaged file cannot exhaust the stack. It is
    // checked before anything is read.
    if (depth > kMaxStoredDepth) return false;
    const QString rangeKind = ar.readString();
    if (rangeKind != QLatin1String("NT_RANGE")) {
        qCWarning(formulaLog) << "big operator record names" << rangeKind << "as its range";
        return false;
    }
    // The range is read in place; the operand is made anew.
    if (!self->m_left) self->SetLeft(tree.CreateNode(rangeKind));
    // The range is changed directly, so a later failure leaves its new content in place, while the
    // old operand is still untouched.
    if (!self->m_left->SerializeNode(ar, tree, depth + 1)) return false;
    CNode* operand = nullptr;
    if (!self->LoadChild(ar, tree, depth, operand, ar.readString())) return false;
    // Holds the new operand while the rest is read, so the early returns below free it.
    std::unique_ptr<CNode> keep(operand);
    fields(ar);
    if (!ar.ok()) return false;
    if (extra && !extra(ar)) return false;
    // The old operand is given up only once everything has been read. The pointer is cleared
    // straight away, so SetRight does not meet a deleted node.
    delete self->m_right;
    self->m_right = nullptr;
    self->m_left->m_parent = self;
    self->SetLeft(self->m_left);
    self->SetRight(keep.release());
    return ar.ok();
}

// Answers a new node that the caller owns, never null. A name outside the list gives a plain CNode
// on which InitKind has not been called, so callers that must refuse unknown kinds have to check
// the name first.
CNode* NewNodeOfKind(const QString& k) {
    // The list is built once and the functions run only afterwards. That matters because the
    // constructors of the sum family and the integral call back into this function for their
    // range.
    static const std::vector<std::pair<const char*, std::function<CNode*()>>> makers = {
        {"NT_STANDARD", [] { return new CNode; }},
        {"NT_DIVISION", [] { return new CDivisionNode; }},
        {"NT_NTHROOT", [] { return new CNthRootNode; }},
        {"NT_ROOT", [] { return new CSquareRootNode; }},
        {"NT_CHUHAO", [] { return new CChuHaoNode; }},
        {"NT_CHUHAO1", [] { return new CChuHao1Node; }},
        {"NT_POWERTO", [] { return new CPowerToNode; }},
        {"NT_BEGIN", [] { return new CBeginNode; }},
        {"NT_PLACEHOLDER", [] { return new CPlaceHolderNode; }},
        {"NT_BRACE", [] { return new CBraceNode; }},
        {"NT_EQUATION", [] { return new CEquationNode; }},
        {"NT_PLUS", [] { return new CPlusNode; }},
        {"NT_MINUS", [] { return new CMinusNode; }},
        {"NT_TIMES", [] { return new CTimesNode; }},
        {"NT_NUMBER", [] { return new CNumberNode; }},
        {"NT_PARTDERIVE", [] { return new CPartialDerivativeNode; }},
        {"NT_DERIVE", [] { return new CDerivativeNode; }},
        {"NT_SUM", [] { return new CSumNode; }},
        {"NT_PROD", [] { return new CProdNode; }},
        {"NT_PROD1", [] { return new CProd1Node; }},
        {"NT_PROD2", [] { return new CProd2Node; }},
        {"NT_PROD3", [] { return new CProd3Node; }},
        {"NT_RANGE", [] { return new CRangeNode; }},
        {"NT_INTEGRAL", [] { return new CIntegralNode; }},
        {"NT_INTEGRAND", [] { return new CIntegrandNode; }},
        {"NT_FUNC", [] { return new CFuncNode; }},
        {"NT_USERFUNC", [] { return new CUserFuncNode; }},
        {"NT_EXTFUNC", [] { return new CExtFuncNode; }},
        {"NT_POISON", [] { return new CPoisonNode; }},
        {"NT_INDEX", [] { return new CIndexNode; }},
        {"NT_VECTOR", [] { return new CVectorNode; }},
        {"NT_CONSTANT", [] { return new CConstantNode; }},
        {"NT_VARIABLE", [] { return new CVariableNode; }},
        {"NT_LIMES", [] { return new CLimesNode; }},
        {"NT_OPERATOR", [] { return new COperatorNode; }},
        {"NT_ARROWS", [] { return new CArrowNode; }},
        {"NT_BINOMIAL", [] { return new CBinomialNode; }},
        {"NT_MATRIX", [] { return new CMatrixNode; }},
        {"NT_LINE", [] { return new CLineNode; }},
        {"NT_ELEMENT", [] { return new CElementNode; }},
        {"NT_NABLA", [] { return new CNablaNode; }},
        {"NT_LAPLACE", [] { return new CLaplaceNode; }},
        {"NT_INFINITY", [] { return new CInfinityNode; }},
        {"NT_PLANCK", [] { return new CPlanckNode; }},
        {"NT_LAMBDA", [] { return new CLambdaNode; }},
        {"NT_CROSS", [] { return new CCrossNode; }},
        {"NT_LABEL", [] { return new CLabelNode; }},
        {"NT_SXDB", [] { return new CSxdbNode; }},
        {"NT_PI", [] { return new CPINode; }},
    };
    for (const auto& [name, make] : makers) {
        if (k == QLatin1String(name)) {
            CNode* n = make();
            // Used without a null check, so a kind added to this list needs its row in
            // FormulaKindTable as well.
            n->InitKind(*FindFormulaKind(k));
            return n;
        }
    }
    return new CNode;
}

} // namespace kp::formula
