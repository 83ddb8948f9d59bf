// The nodes of a formula's expression tree: CNode with its two owned children,
// its symbol, font and colour, layout, drawing, point lookup, format
// application, archive record and text form, and the node kinds.
#pragma once

#include "plugins/mathematics/formula/model/FormulaCanvas.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class KpArchive;

namespace kp::formula {

class CBinTree;
class CBinTreeFormat;
struct BigOperatorSupport;

// One row of the kind table: what CBinTree::CreateNode gives a node of the kind.
struct FormulaKindInfo {
    const char* kindName;
    const char* className;
    int32_t precedence;
    int32_t leftStep;
    int32_t rightStep;
    int32_t flags;
    QString shows;       // initial display text (symbol-face codes as characters)
    const char* description;
    const char* textFormat;
    const char* textOperator; // "" means the display text is the operator
};
// The 49 kinds in the factory's order.
const std::vector<FormulaKindInfo>& FormulaKindTable();
const FormulaKindInfo* FindFormulaKind(const QString& kindName);

// Deepest subtree a stored record may hold.
constexpr int kMaxStoredDepth = 512;

class CNode {
public:
    enum Flags : int32_t { TypeInPlace = 1, Deletable = 2, SymbolHidden = 8 };

    CNode();
    virtual ~CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // The C++ class the kind maps to (for checks of the factory).
    virtual const char* ClassName() const { return "CNode"; }

    virtual void CopyFormat(const CNode& source);
    virtual int32_t GetPrecedence() const { return m_precedence; }
    bool IsLeaf() const { return !m_left && !m_right; }
    virtual void Draw(IFormulaCanvas& dc, const FormulaRect& origin, const CNode* selected, int selectionPart,
                      bool opaque);
    virtual CNode* HitTest(IFormulaCanvas& dc, FormulaRect& box, int x, int y);
    virtual void ApplyFormat(const CBinTreeFormat& set);
    virtual FormulaRect GetTotalSize(IFormulaCanvas& dc);
    // Stores or loads the record and the subtree; false (nothing thrown) when
    // a loaded record is damaged, too deep or names a bad range.
    virtual bool SerializeNode(KpArchive& ar, CBinTree& tree, int depth = 0);
    virtual void Arrange(FormulaRect& box, FormulaRect& left, FormulaRect& right, FormulaRect& symbol);
    virtual TextSize GetOwnSize(IFormulaCanvas& dc);
    virtual void DrawSymbol(IFormulaCanvas& dc, const FormulaRect& rect, int selectionPart);
    virtual QString ToFormulaText();
    // False for the kinds that draw no symbol of their own: their box is not
    // filled either, so it never covers a neighbour's sign (the range's gap
    // lies under its big operator's sign).
    virtual bool HasVisibleSymbol() const { return true; }

    static CNode* FindParent(CNode* root, const CNode* node);
    void SetLeft(CNode* child);
    void SetRight(CNode* child);
    // Unlinks and answers the child (the caller owns it).
    CNode* DetachLeft();
    CNode* DetachRight();

    CNode* GetLeft() const { return m_left; }
    CNode* GetRight() const { return m_right; }
    CNode* GetParent() const { return m_parent; }
    void SetParent(CNode* p) { m_parent = p; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t f) { m_flags = f; }
    int32_t GetLevel() const { return m_level; }
    void SetLevel(int32_t l) { m_level = l; }
    int32_t GetLeftStep() const { return m_leftStep; }
    int32_t GetRightStep() const { return m_rightStep; }
    const QString& GetKindName() const { return m_kindName; }
    void SetKindName(const QString& k) { m_kindName = k; }
    const QString& GetDisplayText() const { return m_displayText; }
    void SetDisplayText(const QString& t) { m_displayText = t; }
    const QString& GetDescription() const { return m_description; }
    void SetDescription(const QString& d) { m_description = d; }
    QString GetFaceName() const { return m_font.faceName; }
    const FormulaFont& GetFont() const { return m_font; }
    void SetFont(const FormulaFont& f) { m_font = f; }
    Colour GetColour() const { return m_colour; }
    const FormulaRect& GetSymbolRect() const { return m_symbolRect; }
    int32_t GetAxis() const { return m_axis; }
    const QString& GetTextFormat() const { return m_textFormat; }
    const QString& GetTextOperator() const { return m_textOperator; }
    virtual int32_t GetVariant() const { return 0; }
    // False when the kind has no variant of that index.
    virtual bool SetVariant(int32_t) { return false; }
    virtual double GetValue() const { return 0.0; }
    virtual void SetValue(double) {}
    virtual int32_t GetAttr1() const { return 0; }
    virtual int32_t GetAttr2() const { return 0; }
    virtual void SetAttrs(int32_t, int32_t) {}

    // Fills the fields of the kind's table row (the factory calls it).
    void InitKind(const FormulaKindInfo& info);

protected:
    // Steps 2 and 3 of format application for this node alone.
    virtual void ApplyOwnFormat(const CBinTreeFormat& set);
    // Copies the current variant's symbol and face into the node (typed kinds).
    virtual void PrepareSymbol() {}
    // Subclass fields after the base record.
    virtual void SerializeExtra(KpArchive&) {}
    // Reads or writes the base fields (3 to 7 and, with face, 8).
    void SerializeFields(KpArchive& ar);
    void SerializeFace(KpArchive& ar);
    bool LoadChild(KpArchive& ar, CBinTree& tree, int depth, CNode*& out, const QString& kind);
    void MeasureParts(IFormulaCanvas& dc, FormulaRect& l, FormulaRect& r, FormulaRect& s);
    void DefaultArrange(FormulaRect& box, FormulaRect& left, FormulaRect& right, FormulaRect& symbol);
    TextSize TextExtent(IFormulaCanvas& dc, const QString& text);
    int32_t Size(int index) const;

    CNode* m_parent = nullptr;
    CNode* m_left = nullptr;
    CNode* m_right = nullptr;
    int32_t m_precedence = -1;
    int32_t m_flags = 2;
    int32_t m_level = 0;
    int32_t m_leftStep = 0;
    int32_t m_rightStep = 0;
    QString m_kindName;
    QString m_displayText;
    QString m_description;
    Colour m_colour = FormulaSystemColours::WindowText;
    FormulaFont m_font;
    QString m_textOperator;
    QString m_textFormat = QStringLiteral("%s %s %s");
    FormulaRect m_symbolRect;
    int32_t m_axis = 0;
    // Total size and axis measured in the current layout pass (see MeasurePass).
    FormulaRect m_cachedBox;
    int32_t m_cachedAxis = 0;
    uint64_t m_cachedPass = 0;
    const IFormulaCanvas* m_cachedCanvas = nullptr;
    // Level sizes of the set applied last (the default set's until then).
    int32_t m_sizes[5] = {18, 15, 12, 24, 18};

    friend class CBinTree;
    friend struct BigOperatorSupport;
};

class CTypedNode : public CNode {
public:
    const char* ClassName() const override { return "CTypedNode"; }
    void CopyFormat(const CNode& source) override;
    int32_t GetVariant() const override { return m_variant; }
    bool SetVariant(int32_t v) override;
    QString ToFormulaText() override;
    TextSize GetOwnSize(IFormulaCanvas& dc) override;
    int VariantCount() const { return int(m_displayTable.size()); }
    const QStringList& DisplayTable() const { return m_displayTable; }
    const QStringList& FaceTable() const { return m_faceTable; }
    const QStringList& OperatorTable() const { return m_textOperatorTable; }

protected:
    void PrepareSymbol() override;
    void SerializeExtra(KpArchive& ar) override;
    // Fills the tables from display texts; every face "Symbol" unless given.
    void SetTables(const QStringList& display, const QStringList& ops = {}, const QStringList& faces = {});

    QStringList m_displayTable;
    QStringList m_faceTable;
    int32_t m_variant = 0;
    QStringList m_textOperatorTable;
    QStringList m_textFormatTable;
};

class CValueNode : public CNode {
public:
    const char* ClassName() const override { return "CValueNode"; }
    void CopyFormat(const CNode& source) override;
    double GetValue() const override { return m_value; }
    void SetValue(double v) override { m_value = v; }
    int32_t GetAttr1() const override { return m_attr1; }
    int32_t GetAttr2() const override { return m_attr2; }
    void SetAttrs(int32_t a1, int32_t a2) override { m_attr1 = a1; m_attr2 = a2; }

protected:
    void ApplyOwnFormat(const CBinTreeFormat& set) override;
    void SerializeExtra(KpArchive& ar) override;
    double m_value = 0.0;
    int32_t m_attr1 = 1;
    int32_t m_attr2 = 1;
};

// Creates the node class of a kind name (a plain CNode for other names);
// the factory of CBinTree::CreateNode.
CNode* NewNodeOfKind(const QString& kindName);

} // namespace kp::formula
