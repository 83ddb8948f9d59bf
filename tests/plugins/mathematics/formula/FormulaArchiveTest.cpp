// The stored record of a tree: round trips, the editing operations around
// it, and damaged or hostile records.
#include "FormulaTestTrees.h"
#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

using namespace kp::formula;
using namespace kp::formula::test;

namespace {

// A tree holding every kind, each typed kind once per variant, under a chain
// of standard nodes; values, texts and scripts set.
void buildEveryKind(CBinTree& t) {
    CNode* root = t.NewTree("NT_BEGIN");
    // NewTree gives NT_BEGIN a placeholder on its right; the first chain node takes that place.
    CNode* chain = t.CreateNode("NT_STANDARD");
    t.ReplaceNode(root->GetRight(), chain);
    int i = 0;
    // Hangs a node on the left of the chain's end, then lengthens the chain to the right, so each
    // call makes the tree one node deeper. The last chain node therefore stays without children. i
    // counts the nodes appended and feeds their values and texts, which keeps them apart in a
    // failed comparison.
    auto append = [&](CNode* n) {
        CNode* next = t.CreateNode("NT_STANDARD");
        chain->SetLeft(n);
        chain->SetRight(next);
        chain = next;
        ++i;
    };
    for (const auto& k : FormulaKindTable()) {
        const QString kind = QString::fromLatin1(k.kindName);
        CNode* probe = t.CreateNode(kind);
        // The probe serves just to ask for the variant count. A kind without variants, or one
        // reporting 0, still gets one pass. The probe never joins the tree, so it has to be
        // deleted here.
        const int variants = dynamic_cast<CTypedNode*>(probe) ? std::max(1, dynamic_cast<CTypedNode*>(probe)->VariantCount()) : 1;
        delete probe;
        for (int v = 0; v < variants; ++v) {
            CNode* n = t.CreateNode(kind);
            n->SetVariant(v);
            // Division ends up with variant 1 whatever v is, overriding the call above.
            if (kind == QLatin1String("NT_DIVISION")) n->SetVariant(1);
            // Halves this small are exact in a double, so the == in Seen can compare the values
            // after the round trip without a tolerance.
            n->SetValue(0.5 + i);
            n->SetDisplayText(QStringLiteral("t%1").arg(i));
            // A right child the factory already made is left in place, and NT_RANGE is kept as
            // created. The others get an index whose left child sits one script level deeper, so
            // levels other than 0 are covered too.
            if (!n->GetRight() && kind != QLatin1String("NT_RANGE")) {
                CNode* index = t.CreateNode("NT_INDEX");
                index->SetLeft(variable(t, "sup"));
                n->SetRight(index);
            }
            append(n);
        }
    }
    // A name outside the kind table makes a plain CNode that keeps the name, and that name must
    // survive the round trip as well.
    append(t.CreateNode("NT_BOGUS"));
    t.SetText(QStringLiteral("every kind"));
}

// A flat picture of one node, compared member by member. Fonts are left out because loading
// derives them anew. The two child flags matter: together with the preorder sequence they fix the
// shape of the tree, so equal lists mean equal trees and not just equal nodes.
struct Seen {
    QString kind, cls, text;
    int level, lstep, rstep, variant, flags, prec;
    double value;
    bool hasLeft, hasRight;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> describe(CNode* root) {
    std::vector<Seen> out;
    preorder(root, [&](CNode* n) {
        out.push_back({n->GetKindName(), n->ClassName(), n->GetDisplayText(), n->GetLevel(), n->GetLeftStep(),
                       n->GetRightStep(), n->GetVariant(), n->GetFlags(), n->GetPrecedence(), n->GetValue(),
                       n->GetLeft() != nullptr, n->GetRight() != nullptr});
    });
    return out;
}

TEST(FormulaArchive, EveryKindAndVariantRoundTrips) {
    CBinTree t;
    buildEveryKind(t);
    const QByteArray bytes = t.Store();
    CBinTree back;
    ASSERT_TRUE(back.Load(bytes));
    EXPECT_EQ(back.GetText(), QStringLiteral("every kind"));
    const auto a = describe(t.GetRoot()), b = describe(back.GetRoot());
    // Has to stop the test on a mismatch, since the loop below indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << i << " " << a[i].kind.toStdString();
    // A floor of 129 nodes: 49 kinds plus the 25, 34 and 21 variants of NT_BRACE, NT_EQUATION and
    // NT_FUNC. It keeps the test from passing on a tree that buildEveryKind no longer fills.
    EXPECT_GT(a.size(), 49u + 25 + 34 + 21);
    // Stored again, the record is the same bytes.
    EXPECT_EQ(back.Store(), bytes);
}

// A font set by hand on a node does not come back. After loading, the variable has the look of its
// format entry again: 18 points at level 0, stored as height 180.
TEST(FormulaArchive, FontsOfChildrenAreDerivedFromTheDefaultSet) {
    CBinTree t;
    t.NewTree("NT_BEGIN");
    CNode* v = variable(t, "x");
    t.ReplaceNode(t.GetRoot()->GetRight(), v);
    FormulaFont odd = v->GetFont();
    odd.faceName = QStringLiteral("Odd Face");
    odd.height = 999;
    v->SetFont(odd);
    CBinTree back;
    ASSERT_TRUE(back.Load(t.Store()));
    CNode* r = back.GetRoot()->GetRight();
    EXPECT_EQ(r->GetFaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(r->GetFont().height, 180);
    EXPECT_EQ(r->GetColour(), 0x800000u);
}

// Creating a sum already creates its range. A loader that built the sum through the factory and
// then added the range from the record would end up with two, hence the count.
TEST(FormulaArchive, SumReloadsWithExactlyOneRange) {
    CBinTree t;
    t.NewTree("NT_BEGIN");
    CNode* sum = t.CreateNode("NT_SUM");
    // The left child is the range made by the factory; the limit goes on the range's own left
    // side.
    sum->GetLeft()->SetLeft(variable(t, "n"));
    sum->SetRight(variable(t, "a"));
    t.ReplaceNode(t.GetRoot()->GetRight(), sum);
    CBinTree back;
    ASSERT_TRUE(back.Load(t.Store()));
    int ranges = 0;
    preorder(back.GetRoot(), [&](CNode* n) { ranges += n->GetKindName() == QLatin1String("NT_RANGE"); });
    EXPECT_EQ(ranges, 1);
    CNode* s = back.GetRoot()->GetRight();
    ASSERT_EQ(s->GetKindName(), QStringLiteral("NT_SUM"));
    EXPECT_EQ(s->GetLeft()->GetParent(), s);
    EXPECT_EQ(s->GetLeft()->GetLeft()->GetDisplayText(), QStringLiteral("n"));
    // The sum's left step is 0, so the range stays at level 0; the range's left step is 1, which
    // puts the limit at level 1.
    EXPECT_EQ(s->GetLeft()->GetLeft()->GetLevel(), 1);
    EXPECT_EQ(s->GetRight()->GetDisplayText(), QStringLiteral("a"));
}

// Without a root the record is the text followed by a 32-bit 0 and nothing more. Loading it
// succeeds and leaves a null root, so callers can't take a true result as proof of a root.
TEST(FormulaArchive, EmptyTreeRecord) {
    CBinTree t;
    t.SetText("only text");
    const QByteArray bytes = t.Store();
    KpArchive probe(bytes);
    EXPECT_EQ(probe.readString(), QStringLiteral("only text"));
    EXPECT_EQ(probe.readI32(), 0);
    EXPECT_EQ(probe.remaining(), 0);
    CBinTree back;
    ASSERT_TRUE(back.Load(bytes));
    EXPECT_EQ(back.GetRoot(), nullptr);
}

TEST(FormulaArchive, TreeOperations) {
    CBinTree t;
    CNode* root = t.NewTree("NT_BEGIN");
    EXPECT_EQ(root->GetLeft(), nullptr);
    ASSERT_NE(root->GetRight(), nullptr);
    EXPECT_EQ(root->GetRight()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
    EXPECT_EQ(t.GetSelectedNode(), nullptr);

    // The root can't be replaced this way: the call returns null and the tree, placeholder
    // included, stays as it was.
    EXPECT_EQ(t.ReplaceWithNewNode(root, "NT_PLUS"), nullptr);
    EXPECT_EQ(t.GetRoot(), root);
    EXPECT_EQ(root->GetRight()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));

    CNode* div = t.ReplaceWithNewNode(root->GetRight(), "NT_DIVISION");
    div->SetLeft(variable(t, "x"));
    div->SetRight(variable(t, "y"));
    // Selected on purpose, so that deleting this node below shows what becomes of a selection that
    // pointed at it.
    t.SetSelection(div, 1);
    // The copy belongs to the caller, not to the tree. It brings its own children, which is why
    // its text can still be read after the source is gone.
    std::unique_ptr<CNode> copy(t.CopyNode(div, true));
    t.ReplaceNode(div, t.CreateNode("NT_PLACEHOLDER")); // the source is deleted
    // The selection moves on to the replacement instead of keeping a pointer to the deleted node.
    EXPECT_EQ(t.GetSelectedNode(), root->GetRight());
    EXPECT_EQ(copy->ToFormulaText(), QStringLiteral("(x)/(y)"));
    EXPECT_EQ(copy->GetLeft()->GetParent(), copy.get());

    // Puts the new node between the root and its right child; the former child, the placeholder,
    // ends up on the new node's left.
    CNode* plus = t.InsertNode(root, root->GetRight(), "NT_PLUS", 1);
    EXPECT_EQ(plus->GetLeft()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
    // The change of kind hands back the node to go on with. The child moves over to it, and its
    // parent link must follow.
    CNode* minus = t.ChangeNodeKind(plus, "NT_MINUS");
    EXPECT_EQ(root->GetRight(), minus);
    EXPECT_EQ(minus->GetLeft()->GetParent(), minus);
    EXPECT_EQ(t.FindParent(minus), root);
    EXPECT_EQ(t.FindParent(root), nullptr);

    CBinTree other;
    other.CopyFrom(t);
    EXPECT_EQ(other.GetRoot()->ToFormulaText(), t.GetRoot()->ToFormulaText());
    // Equal text with different root pointers shows a copy of the nodes rather than a shared tree.
    EXPECT_NE(other.GetRoot(), t.GetRoot());
}

// A record of a small formula with a sum, a fraction, a function and text.
QByteArray sampleRecord() {
    CBinTree t;
    t.NewTree("NT_BEGIN");
    CNode* sum = t.CreateNode("NT_SUM");
    // The sum's left side is already taken by the range from the factory, so the record also holds
    // a nested range.
    sum->SetRight(binary(t, "NT_DIVISION", variable(t, "a"), t.CreateNode("NT_NUMBER")));
    CNode* f = t.CreateNode("NT_FUNC");
    f->SetVariant(3);
    t.ReplaceNode(t.GetRoot()->GetRight(), binary(t, "NT_PLUS", sum, f));
    t.SetText("sample");
    return t.Store();
}

// Loading is all or nothing. Each shorter prefix, from 0 bytes to one byte short of the full
// record, must be refused while the tree loaded before keeps its nodes and its text.
TEST(FormulaArchive, RecordCutAtEveryOffsetFailsCleanly) {
    const QByteArray bytes = sampleRecord();
    CBinTree kept;
    ASSERT_TRUE(kept.Load(bytes));
    const QString text = kept.GetRoot()->ToFormulaText();
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(kept.Load(bytes.left(n))) << n;
        // Checked with ASSERT because the next line goes through the pointer.
        ASSERT_NE(kept.GetRoot(), nullptr);
        EXPECT_EQ(kept.GetRoot()->ToFormulaText(), text) << n;
        EXPECT_EQ(kept.GetText(), QStringLiteral("sample"));
    }
}

TEST(FormulaArchive, HostileRecords) {
    // Variant 999 of a bracket: loads, showing variant 0.
    CBinTree brace;
    brace.NewTree("NT_BRACE");
    QByteArray bytes = brace.Store();
    const int32_t variant = 999;
    // Counts on the root's variant being the last four bytes of this record. If a field is ever
    // stored behind it, this patch hits the wrong place.
    std::memcpy(bytes.data() + bytes.size() - 4, &variant, 4);
    CBinTree back;
    ASSERT_TRUE(back.Load(bytes));
    EXPECT_EQ(back.GetRoot()->GetVariant(), 0);

    // Nesting 100 000 deep.
    QByteArray deep;
    {
        KpArchive ar(&deep);
        ar.writeString("");
        // Stands where an empty tree has its 0 and announces that a root follows.
        ar.writeI32(1);
        ar.writeString("NT_STANDARD");
        for (int i = 0; i < 100000; ++i) ar.writeString("NT_STANDARD");
    }
    // Must end in a refusal with the earlier tree kept, not in an exhausted stack.
    EXPECT_FALSE(back.Load(deep));
    EXPECT_EQ(back.GetRoot()->GetKindName(), QStringLiteral("NT_BRACE"));

    // A string claiming 0xFFFFFFFF characters.
    const QByteArray huge = QByteArray::fromHex("fffeffffffffffffffff") + QByteArray(16, 'a');
    // The ten header bytes are the marker FF FE FF, the escapes FF and FF FF, and a 32-bit length.
    // Just 16 bytes follow, so the length can't be trusted for an allocation or a read.
    EXPECT_FALSE(back.Load(huge));
    EXPECT_EQ(back.GetRoot()->GetKindName(), QStringLiteral("NT_BRACE"));

    // A sum whose range side names another kind.
    CBinTree sum;
    sum.NewTree("NT_SUM");
    QByteArray s = sum.Store();
    // The name as it lies in the record: eight characters of two bytes, low byte first, 16 bytes
    // in all.
    const QByteArray range = QByteArray::fromRawData("N\0T\0_\0R\0A\0N\0G\0E\0", 16);
    const qsizetype at = s.indexOf(range);
    ASSERT_GT(at, 0);
    // The new name also has eight characters, so the length in front of it stays right and the
    // kind is the sole thing wrong.
    s.replace(at, 16, QByteArray::fromRawData("N\0T\0_\0P\0L\0U\0S\0X\0", 16));
    EXPECT_FALSE(back.Load(s));
    EXPECT_EQ(back.GetRoot()->GetKindName(), QStringLiteral("NT_BRACE"));

    // Unknown kind names make plain nodes with the standard entry.
    CBinTree unknown;
    // In contrast to the range side of a sum, an unknown name in an ordinary place is no error:
    // the node loads and keeps its name.
    unknown.NewTree("NT_FUTURE");
    unknown.GetRoot()->SetRight(unknown.CreateNode("NT_LATER"));
    ASSERT_TRUE(back.Load(unknown.Store()));
    EXPECT_STREQ(back.GetRoot()->ClassName(), "CNode");
    EXPECT_EQ(back.GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_LATER"));
    EXPECT_EQ(back.GetRoot()->GetRight()->GetFaceName(), QStringLiteral("Times New Roman"));
}

// The lengths lie on both sides of each change of form. After the marker FF FE FF, lengths up to
// 0xFE take one byte (header 4), up to 0xFFFD an FF and a word (header 6), and from 0xFFFE a
// further FFFF and 32 bits (header 10). For 0xFFFD that gives 6 + 2 * 65533 = 131072 bytes.
TEST(FormulaArchive, StringLengthForms) {
    for (int n : {0xFE, 0xFF, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000}) {
        SCOPED_TRACE(n);
        QByteArray bytes;
        KpArchive out(&bytes);
        out.writeString(QString(n, QChar(u'a')));
        const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.constData());
        ASSERT_EQ(b[0], 0xFF);
        ASSERT_EQ(b[1] | (b[2] << 8), 0xFFFE);
        size_t header = 4;
        if (n >= 0xFF) {
            EXPECT_EQ(b[3], 0xFF);
            const int word = b[4] | (b[5] << 8);
            // 0xFFFE would fit into a word but already takes the long form.
            if (n < 0xFFFE) {
                EXPECT_EQ(word, n);
                header = 6;
            } else {
                EXPECT_EQ(word, 0xFFFF);
                header = 10;
            }
        }
        EXPECT_EQ(size_t(bytes.size()), header + 2 * size_t(n));
        KpArchive in(bytes);
        EXPECT_EQ(in.readString().size(), n);
        EXPECT_TRUE(in.ok());
    }
}

TEST(FormulaArchive, NarrowTextReadsAsCodePage936) {
    // A string without the wide marker: length byte 4, then four bytes that make two characters in
    // code page 936. The four zero bytes appended next say that no root follows.
    QByteArray record("\x04\xCB\xCE\xCC\xE5", 5);
    record.append(QByteArray(4, '\0'));
    CBinTree t;
    ASSERT_TRUE(t.Load(record));
    EXPECT_EQ(t.GetText(), QStringLiteral("宋体"));
    // Read through a plain archive, the same bytes come out as Latin-1, so the code page applies
    // to the tree's loading and not to each archive.
    KpArchive latin(record);
    EXPECT_EQ(latin.readString(), QString::fromLatin1("\xCB\xCE\xCC\xE5"));
}

} // namespace

namespace {

// Records put together byte by byte by the seed writer of the fuzz target
// (an encoding made apart from this code) load as the layout says.
TEST(FormulaArchive, HandWrittenRecordsLoad) {
    // Returns a value, so ASSERT can't be used inside it. A seed that can't be opened is reported
    // by name, and the empty bytes then fail the Load as well.
    auto read = [](const char* name) {
        QFile f(QStringLiteral(KP_FORMULA_SEEDS "/") + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    CBinTree t;
    ASSERT_TRUE(t.Load(read("sum")));
    EXPECT_EQ(t.GetText(), QStringLiteral("s"));
    CNode* sum = t.GetRoot()->GetRight();
    ASSERT_NE(sum, nullptr);
    EXPECT_STREQ(sum->ClassName(), "CSumNode");
    EXPECT_EQ(sum->GetLeft()->GetKindName(), QStringLiteral("NT_RANGE"));
    EXPECT_EQ(sum->GetRight()->GetDisplayText(), QStringLiteral("x"));
    EXPECT_EQ(sum->GetRight()->GetValue(), 2.5);
    EXPECT_EQ(sum->GetRight()->GetColour(), 0x800000u); // re-derived, not the stored 0
    ASSERT_TRUE(t.Load(read("bad-variant")));
    EXPECT_EQ(t.GetRoot()->GetVariant(), 0);
    // The order of the loads matters: the refused record leaves the tree from "bad-variant" in
    // place, and that is the brace checked next.
    EXPECT_FALSE(t.Load(read("cut")));
    EXPECT_EQ(t.GetRoot()->GetKindName(), QStringLiteral("NT_BRACE"));
    ASSERT_TRUE(t.Load(read("begin")));
    EXPECT_EQ(t.GetRoot()->GetRight()->GetKindName(), QStringLiteral("NT_PLACEHOLDER"));
}

} // namespace
