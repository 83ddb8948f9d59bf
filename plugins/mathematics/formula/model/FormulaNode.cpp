/*
 * Implements the nodes of a formula tree: each owns up to two children and handles its own layout,
 * painting, hit testing, formatting, storage and text output. Drawing and hit testing both measure
 * the children and the symbol, then arrange the three rectangles around a common axis, so they
 * agree on positions. Measured boxes are cached per node for the length of one layout pass,
 * tracked by thread-local counters. Formatting runs down the tree, deriving each child's level
 * from its parent's level and step. The typed and value nodes add variants and numbers to this
 * scheme, and append them to the end of the stored record.
 */
#include "plugins/mathematics/formula/model/FormulaNode.h"

#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/BinTree.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"
#include "plugins/mathematics/formula/model/FormulaLog.h"

#include <algorithm>
#include <memory>

namespace kp::formula {

namespace {
// One layout pass: the outermost Draw, HitTest or GetTotalSize call starts a
// pass, and within it every subtree is measured once (drawing a node measures
// its children again; without the cache a long chain costs n squared).
thread_local int t_passDepth = 0;
// Identifies the current pass; a cached box counts as fresh while its stored number equals this
// one.
thread_local uint64_t t_pass = 0;
struct MeasurePass {
    MeasurePass() {
        // Nested calls find the depth above zero and keep the number. If Draw on the root moves
        // the pass from 7 to 8, the GetTotalSize calls below it still see 8 and can reuse each
        // other's boxes.
        if (t_passDepth++ == 0) ++t_pass;
    }
    ~MeasurePass() { --t_passDepth; }
    MeasurePass(const MeasurePass&) = delete;
    MeasurePass& operator=(const MeasurePass&) = delete;
};
} // namespace

CNode::CNode() {
    const auto& set = DefaultFormulaFormat();
    for (int i = 0; i < 5; ++i) m_sizes[i] = set.GetLevelSize(i);
    m_font.height = 10 * set.GetLevelSize(0);
}

CNode::~CNode() {
    // Deep chains (long sums, stored records up to the depth cap) are freed
    // without recursion: children are moved onto a work list.
    std::vector<CNode*> pending;
    if (m_left) pending.push_back(m_left);
    if (m_right) pending.push_back(m_right);
    m_left = m_right = nullptr;
    while (!pending.empty()) {
        CNode* n = pending.back();
        pending.pop_back();
        if (n->m_left) pending.push_back(n->m_left);
        if (n->m_right) pending.push_back(n->m_right);
        // The links are cleared before the delete, so the destructor of n finds no children and
        // returns at once; otherwise it would free nodes that are already on this list.
        n->m_left = n->m_right = nullptr;
        delete n;
    }
}

void CNode::InitKind(const FormulaKindInfo& info) {
    m_precedence = info.precedence;
    m_leftStep = info.leftStep;
    m_rightStep = info.rightStep;
    m_flags = info.flags;
    m_displayText = info.shows;
    m_description = QString::fromLatin1(info.description);
    m_textFormat = QString::fromLatin1(info.textFormat);
    m_textOperator = QString::fromLatin1(info.textOperator);
}

// Copies the look and layout data but not the child or parent links, the size table or the text
// format and operator, so the target keeps its place in its own tree.
void CNode::CopyFormat(const CNode& s) {
    m_precedence = s.m_precedence;
    m_flags = s.m_flags;
    m_level = s.m_level;
    m_leftStep = s.m_leftStep;
    m_rightStep = s.m_rightStep;
    m_kindName = s.m_kindName;
    m_displayText = s.m_displayText;
    m_description = s.m_description;
    m_colour = s.m_colour;
    m_symbolRect = s.m_symbolRect;
    m_axis = s.m_axis;
    m_font = s.m_font;
}

// An index outside the table takes the nearest end: 7 reads entry 4, and -1 reads entry 0.
int32_t CNode::Size(int index) const { return m_sizes[std::clamp(index, 0, 4)]; }

TextSize CNode::TextExtent(IFormulaCanvas& dc, const QString& text) {
    dc.setFont(m_font);
    return dc.measureText(text);
}

TextSize CNode::GetOwnSize(IFormulaCanvas& dc) {
    // Must come before measuring, because it may change both the text and the font face that the
    // extent depends on.
    PrepareSymbol();
    const TextSize t = TextExtent(dc, m_displayText);
    // The 4 extra units of width become a margin of 2 on each side, since DrawSymbol centres the
    // text.
    return {t.width + 4, t.height};
}

// Measuring a child also leaves its axis up to date, which DefaultArrange reads afterwards. A
// missing child yields an empty rectangle.
void CNode::MeasureParts(IFormulaCanvas& dc, FormulaRect& l, FormulaRect& r, FormulaRect& s) {
    l = m_left ? m_left->GetTotalSize(dc) : FormulaRect{};
    const TextSize own = GetOwnSize(dc);
    s = {0, 0, own.width, own.height};
    r = m_right ? m_right->GetTotalSize(dc) : FormulaRect{};
    l.moveTo(0, 0);
    r.moveTo(0, 0);
}

FormulaRect CNode::GetTotalSize(IFormulaCanvas& dc) {
    MeasurePass pass;
    // The canvas is part of the key because text extents depend on it. The axis is restored with
    // the box, since the parent aligns by it.
    if (m_cachedPass == t_pass && m_cachedCanvas == &dc) {
        m_axis = m_cachedAxis;
        return m_cachedBox;
    }
    FormulaRect l, r, s;
    MeasureParts(dc, l, r, s);
    FormulaRect box;
    Arrange(box, l, r, s);
    box.moveTo(0, 0);
    m_cachedBox = box;
    m_cachedAxis = m_axis;
    m_cachedPass = t_pass;
    m_cachedCanvas = &dc;
    return box;
}

// Aligns the parts on the lowest axis and lets the box grow from its top left corner. With heights
// 20, 10 and 40 for left, symbol and right, and child axes 10 and 25, the symbol axis is 5 and e
// is 25. The tops then lie at 15, 20 and 0 below y, and the box is 40 high.
void CNode::DefaultArrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) {
    const int x = box.left, y = box.top;
    const int sa = s.height() / 2;
    // An absent or empty child borrows the symbol's axis, so it cannot shift the common one.
    const int la = (l.height() != 0 && m_left) ? m_left->m_axis : sa;
    const int ra = (r.height() != 0 && m_right) ? m_right->m_axis : sa;
    const int e = std::max({la, sa, ra});
    l.moveTo(x, y + e - la);
    s.moveTo(l.right + 1, y + e - sa);
    r.moveTo(s.right + 1, y + e - ra);
    box.right = r.right + 1;
    box.bottom = y + std::max({l.height() + e - la, s.height() + e - sa, r.height() + e - ra});
    m_axis = e;
}

void CNode::Arrange(FormulaRect& box, FormulaRect& l, FormulaRect& r, FormulaRect& s) { DefaultArrange(box, l, r, s); }

void CNode::DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int) {
    // Measuring the children may have left another font on the canvas, so the node selects its own
    // again.
    dc.setFont(m_font);
    dc.drawText(m_displayText, rect, AlignHCentre | AlignVCentre);
}

void CNode::Draw(IFormulaCanvas& dc, const FormulaRect& origin, const CNode* selected, int part, bool opaque) {
    MeasurePass pass;
    FormulaRect l, r, s;
    MeasureParts(dc, l, r, s);
    // Just the top left corner of the origin counts; Arrange works out the extent.
    FormulaRect box{origin.left, origin.top, origin.left, origin.top};
    Arrange(box, l, r, s);
    m_symbolRect = s;
    const bool isSelected = this == selected;
    // A hidden symbol skips painting alone: it still takes up its space, and the children are
    // drawn as usual.
    if (!(m_flags & SymbolHidden) && HasVisibleSymbol()) {
        const Colour ink = isSelected ? FormulaSystemColours::HighlightText : m_colour;
        if (opaque) dc.fillRect(s, isSelected ? FormulaSystemColours::Highlight : FormulaSystemColours::Window);
        dc.setPenColour(ink);
        dc.setTextColour(ink);
        DrawSymbol(dc, s, isSelected ? part : 0);
    }
    // Part 2 selects the whole subtree: each child is passed as its own selected node, which
    // repeats the step down to the leaves. With another part, just the selected node's symbol is
    // highlighted.
    const bool whole = isSelected && part == 2;
    if (m_left) m_left->Draw(dc, l, whole ? m_left : selected, part, opaque);
    if (m_right) m_right->Draw(dc, r, whole ? m_right : selected, part, opaque);
}

// On entry the box gives the position of this subtree; on return it holds the symbol rectangle of
// the node found. Children are asked before the symbol. A point that meets no part still returns
// this node with the box unchanged, so a caller that needs a real hit must check the bounds
// itself.
CNode* CNode::HitTest(IFormulaCanvas& dc, FormulaRect& box, int x, int y) {
    MeasurePass pass;
    FormulaRect l, r, s;
    MeasureParts(dc, l, r, s);
    FormulaRect b{box.left, box.top, box.left, box.top};
    Arrange(b, l, r, s);
    if (m_left && l.contains(x, y)) {
        FormulaRect inner = l;
        if (CNode* n = m_left->HitTest(dc, inner, x, y)) {
            box = inner;
            return n;
        }
    }
    if (m_right && r.contains(x, y)) {
        FormulaRect inner = r;
        if (CNode* n = m_right->HitTest(dc, inner, x, y)) {
            box = inner;
            return n;
        }
    }
    if (s.contains(x, y)) box = s;
    return this;
}

void CNode::ApplyFormat(const CBinTreeFormat& set) {
    if (m_left) {
        // The level is set before descending because the grandchildren derive theirs from it. From
        // level 0 with steps of 1, a child gets 1 and its child 2.
        m_left->m_level = m_level + m_leftStep;
        m_left->ApplyFormat(set);
    }
    if (m_right) {
        m_right->m_level = m_level + m_rightStep;
        m_right->ApplyFormat(set);
    }
    ApplyOwnFormat(set);
}

void CNode::ApplyOwnFormat(const CBinTreeFormat& set) {
    for (int i = 0; i < 5; ++i) m_sizes[i] = set.GetLevelSize(i);
    // A kind the set does not know takes the standard entry.
    const CFormatInfoOb* e = set.Lookup(m_kindName);
    if (!e) e = &set.Entry(0);
    m_font.faceName = e->faceName;
    m_colour = e->colour;
    m_font.weight = e->bold == 1 ? 700 : 400;
    m_font.italic = e->italic == 1 ? 1 : 0;
    m_font.charSet = e->charSet;
    // Levels of 2 and deeper share size entry 2, so nested scripts stop shrinking there. The font
    // height is ten times the table size.
    m_font.height = 10 * Size(m_level <= 0 ? 0 : m_level == 1 ? 1 : 2);
}

// Searches downward through the child links and does not rely on m_parent. The node is compared by
// address without being dereferenced; the root itself, or a node outside the tree, gives null.
CNode* CNode::FindParent(CNode* root, const CNode* node) {
    if (!root || !node) return nullptr;
    std::vector<CNode*> pending{root};
    while (!pending.empty()) {
        CNode* n = pending.back();
        pending.pop_back();
        if (n->m_left == node || n->m_right == node) return n;
        if (n->m_left) pending.push_back(n->m_left);
        if (n->m_right) pending.push_back(n->m_right);
    }
    return nullptr;
}

// Takes ownership of the child but does not free the one it replaces, so detach or delete that
// first. The default set is applied to the whole attached subtree, replacing formatting set on it
// earlier.
void CNode::SetLeft(CNode* child) {
    m_left = child;
    if (!child) return;
    child->m_parent = this;
    child->m_level = m_level + m_leftStep;
    child->ApplyFormat(DefaultFormulaFormat());
}

void CNode::SetRight(CNode* child) {
    m_right = child;
    if (!child) return;
    child->m_parent = this;
    child->m_level = m_level + m_rightStep;
    child->ApplyFormat(DefaultFormulaFormat());
}

// Passes ownership to the caller; the detached subtree keeps its levels and fonts until it is
// attached or formatted again.
CNode* CNode::DetachLeft() {
    CNode* c = m_left;
    m_left = nullptr;
    if (c) c->m_parent = nullptr;
    return c;
}

CNode* CNode::DetachRight() {
    CNode* c = m_right;
    m_right = nullptr;
    if (c) c->m_parent = nullptr;
    return c;
}

// Both branches must list the fields in the same order, as the record carries no field names.
void CNode::SerializeFields(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeI32(m_flags);
        ar.writeI32(m_precedence);
        ar.writeI32(m_level);
        ar.writeI32(m_leftStep);
        ar.writeI32(m_rightStep);
        ar.writeString(m_kindName);
        ar.writeString(m_displayText);
        ar.writeString(m_description);
        ar.writeU32(m_colour);
        ar.writeI32(m_symbolRect.left);
        ar.writeI32(m_symbolRect.top);
        ar.writeI32(m_symbolRect.right);
        ar.writeI32(m_symbolRect.bottom);
        ar.writeI32(m_axis);
    } else {
        m_flags = ar.readI32();
        m_precedence = ar.readI32();
        m_level = ar.readI32();
        m_leftStep = ar.readI32();
        m_rightStep = ar.readI32();
        // The node keeps the kind it was made as: a record whose own kind
        // name differs from the one its parent named would otherwise store
        // back as another class with another record layout.
        const QString kind = ar.readString();
        if (ar.ok() && kind != m_kindName)
            qCWarning(formulaLog) << "formula node made as" << m_kindName << "names itself" << kind << "; kept as made";
        m_displayText = ar.readString();
        m_description = ar.readString();
        m_colour = ar.readU32();
        m_symbolRect.left = ar.readI32();
        m_symbolRect.top = ar.readI32();
        m_symbolRect.right = ar.readI32();
        m_symbolRect.bottom = ar.readI32();
        m_axis = ar.readI32();
        // Levels and steps only choose font sizes; keep them in a sane range.
        m_level = std::clamp(m_level, 0, 64);
        m_leftStep = std::clamp(m_leftStep, 0, 8);
        m_rightStep = std::clamp(m_rightStep, 0, 8);
    }
}

void CNode::SerializeFace(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeString(m_font.faceName);
        ar.writeI32(m_font.italic ? 1 : 0);
        ar.writeI32(m_font.weight >= 700 ? 1 : 0);
    } else {
        const QString face = ar.readString();
        const int32_t italic = ar.readI32();
        const int32_t bold = ar.readI32();
        // The values are applied together after a successful read, so a truncated record leaves
        // the font as it was.
        if (!ar.ok()) return;
        m_font.faceName = face;
        m_font.italic = italic == 1 ? 1 : 0;
        m_font.weight = bold == 1 ? 700 : 400;
    }
}

bool CNode::LoadChild(KpArchive& ar, CBinTree& tree, int depth, CNode*& out, const QString& kind) {
    out = nullptr;
    // An empty kind name stands for no child; the archive state tells that apart from a failed
    // read.
    if (kind.isEmpty()) return ar.ok();
    // The smart pointer frees a partly loaded child when its record fails.
    std::unique_ptr<CNode> child(tree.CreateNode(kind));
    if (!child->SerializeNode(ar, tree, depth + 1)) return false;
    out = child.release();
    return true;
}

// A record holds the left kind and subtree, the right kind and subtree, and then the node's own
// fields, face and extra data. Loading must follow the same order.
bool CNode::SerializeNode(KpArchive& ar, CBinTree& tree, int depth) {
    if (ar.IsStoring()) {
        ar.writeString(m_left ? m_left->m_kindName : QString());
        if (m_left) m_left->SerializeNode(ar, tree, depth + 1);
        ar.writeString(m_right ? m_right->m_kindName : QString());
        if (m_right) m_right->SerializeNode(ar, tree, depth + 1);
        SerializeFields(ar);
        SerializeFace(ar);
        SerializeExtra(ar);
        return true;
    }
    if (depth > kMaxStoredDepth) {
        qCWarning(formulaLog) << "formula record nests deeper than" << kMaxStoredDepth << "nodes";
        return false;
    }
    CNode* left = nullptr;
    CNode* right = nullptr;
    if (!LoadChild(ar, tree, depth, left, ar.readString())) return false;
    // Holds the left subtree so that a failure in the right one or in the fields frees it. The
    // node's present children stay in place until these reads have succeeded.
    std::unique_ptr<CNode> keepLeft(left);
    if (!LoadChild(ar, tree, depth, right, ar.readString())) return false;
    std::unique_ptr<CNode> keepRight(right);
    SerializeFields(ar);
    if (!ar.ok()) return false;
    delete m_left;
    delete m_right;
    m_left = m_right = nullptr;
    // Attaching comes after SerializeFields because the children's levels are computed from the
    // level and steps just read.
    SetLeft(keepLeft.release());
    SetRight(keepRight.release());
    // Read after the children are attached, and before the extra data, to match the stored order.
    SerializeFace(ar);
    SerializeExtra(ar);
    return ar.ok();
}

namespace {
// Fills "%s" markers of the format in order (other text unchanged).
QString fillFormat(const QString& format, const QString& a, const QString& b, const QString& c) {
    QString out;
    const QString* parts[3] = {&a, &b, &c};
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            // Markers beyond the third are dropped. Inserted text is not scanned again, so a
            // percent sign inside an operand survives.
            if (next < 3) out += *parts[next++];
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
} // namespace

QString CNode::ToFormulaText() {
    const QString l = m_left ? m_left->ToFormulaText() : QString();
    const QString r = m_right ? m_right->ToFormulaText() : QString();
    // The operator goes between the operands, with the display text standing in when no operator
    // is set. A format of (%s%s%s) with a, + and b gives (a+b).
    return fillFormat(m_textFormat, l, m_textOperator.isEmpty() ? m_displayText : m_textOperator, r);
}

// --- CTypedNode ---

void CTypedNode::SetTables(const QStringList& display, const QStringList& ops, const QStringList& faces) {
    // The face table is padded to the length of the display table: three symbols with one face
    // gain two Symbol entries.
    m_displayTable = display;
    m_textOperatorTable = ops;
    m_faceTable = faces;
    while (m_faceTable.size() < m_displayTable.size()) m_faceTable << QStringLiteral("Symbol");
}

void CTypedNode::CopyFormat(const CNode& source) {
    CNode::CopyFormat(source);
    // The variant is copied without a check against this node's tables; the methods that index
    // them test the range themselves.
    if (auto* t = dynamic_cast<const CTypedNode*>(&source)) m_variant = t->m_variant;
}

bool CTypedNode::SetVariant(int32_t v) {
    // Without a display table just variant 0 is accepted; with four entries, 0 to 3 are. A refused
    // value leaves the variant unchanged.
    if (m_displayTable.isEmpty() ? v != 0 : (v < 0 || v >= m_displayTable.size())) return false;
    m_variant = v;
    return true;
}

// Runs on each fresh measurement, so the variant's own face replaces the one that ApplyOwnFormat
// took from the set.
void CTypedNode::PrepareSymbol() {
    if (m_variant >= 0 && m_variant < m_displayTable.size()) {
        m_displayText = m_displayTable[m_variant];
        if (m_variant < m_faceTable.size()) m_font.faceName = m_faceTable[m_variant];
    }
}

TextSize CTypedNode::GetOwnSize(IFormulaCanvas& dc) { return CNode::GetOwnSize(dc); }

QString CTypedNode::ToFormulaText() {
    // A variant outside a table keeps the operator or format already held, and the base method
    // then builds the text from these members.
    if (m_variant >= 0 && m_variant < m_textOperatorTable.size()) m_textOperator = m_textOperatorTable[m_variant];
    if (m_variant >= 0 && m_variant < m_textFormatTable.size()) m_textFormat = m_textFormatTable[m_variant];
    return CNode::ToFormulaText();
}

void CTypedNode::SerializeExtra(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeI32(m_variant);
        return;
    }
    const int32_t v = ar.readI32();
    // An unknown variant is logged but does not fail the load, since the archive itself is still
    // in order.
    if (ar.ok() && !SetVariant(v))
        qCWarning(formulaLog) << "formula node" << m_kindName << "has no variant" << v << "; variant 0 shown";
}

// --- CValueNode ---

void CValueNode::CopyFormat(const CNode& source) {
    CNode::CopyFormat(source);
    if (auto* v = dynamic_cast<const CValueNode*>(&source)) {
        m_value = v->m_value;
        m_attr1 = v->m_attr1;
        m_attr2 = v->m_attr2;
    }
}

void CValueNode::ApplyOwnFormat(const CBinTreeFormat& set) {
    // Noted before the base method overwrites the face. SetLeft and SetRight also come through
    // here, so a value shown in Symbol keeps that face when it is attached, including during
    // loading.
    const bool symbol = m_font.faceName == QLatin1String("Symbol");
    CNode::ApplyOwnFormat(set);
    if (symbol) m_font.faceName = QStringLiteral("Symbol");
}

void CValueNode::SerializeExtra(KpArchive& ar) {
    if (ar.IsStoring()) {
        ar.writeDouble(m_value);
        ar.writeI32(m_attr1);
        ar.writeI32(m_attr2);
    } else {
        // Read errors are not checked here; SerializeNode returns the archive state right after
        // this call.
        m_value = ar.readDouble();
        m_attr1 = ar.readI32();
        m_attr2 = ar.readI32();
    }
}

} // namespace kp::formula
