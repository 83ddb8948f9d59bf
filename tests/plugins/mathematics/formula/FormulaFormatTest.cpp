// The format set: defaults, copies, its record and what nodes take from it.
#include "FormulaTestTrees.h"
#include "art/KpArchive.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <gtest/gtest.h>

using namespace kp::formula;
using namespace kp::formula::test;

namespace {

TEST(FormulaFormat, DefaultEntriesAndSizes) {
    CBinTreeFormat set;
    struct Row { int entry; const char* face; Colour colour; int bold, italic, charSet; };
    // One row per entry: the two Symbol entries, MT Extra and the last face have colour 0 and no
    // bold or italic. The faces are held as UTF-8 because the last one isn't ASCII.
    const Row rows[] = {{0, "Times New Roman", 0, 0, 0, 0}, {1, "Times New Roman", 0x800000, 0, 1, 0},
                        {2, "Times New Roman", 0x80, 0, 0, 0}, {3, "Times New Roman", 0xFF, 0, 0, 0},
                        {4, "Times New Roman", 0xFF0000, 1, 0, 0}, {5, "Symbol", 0, 0, 0, 2},
                        {6, "Symbol", 0, 0, 0, 2}, {7, "MT Extra", 0, 0, 0, 2}, {8, "宋体", 0, 0, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        EXPECT_EQ(set.Entry(r.entry).faceName, QString::fromUtf8(r.face));
        EXPECT_EQ(set.Entry(r.entry).colour, r.colour);
        EXPECT_EQ(set.Entry(r.entry).bold, r.bold);
        EXPECT_EQ(set.Entry(r.entry).italic, r.italic);
        EXPECT_EQ(set.Entry(r.entry).charSet, r.charSet);
    }
    // The first three are the sizes of levels 0, 1 and 2 in points. The 24 matches the height of
    // 240 that big operators get at level 0.
    const int sizes[] = {18, 15, 12, 24, 18};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(set.GetLevelSize(i), sizes[i]);
    EXPECT_EQ(set.EntryIndexOf("NT_LAMBDA"), 7);
    EXPECT_EQ(set.EntryIndexOf("NT_SXDB"), 8);
    // A kind without an entry gives -1, which must be checked before it is used as an index.
    EXPECT_EQ(set.EntryIndexOf("NT_BOGUS"), -1);
}

TEST(FormulaFormat, VariableTakesItsEntryAndLevelSize) {
    CBinTree t;
    std::unique_ptr<CNode> v(t.CreateNode("NT_VARIABLE"));
    EXPECT_EQ(v->GetFaceName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(v->GetColour(), 0x800000u);
    EXPECT_EQ(v->GetFont().italic, 1);
    EXPECT_EQ(v->GetFont().weight, 400);
    // Heights are in tenths of a point: 18 points at level 0 make 180.
    EXPECT_EQ(v->GetFont().height, 180);
    // Level 3 and level 2 both give 120, since the script sizes stop shrinking at level 2.
    // ApplyFormat works out the height for the level the node has at that moment, so it follows
    // SetLevel.
    for (auto [level, height] : {std::pair{1, 150}, std::pair{2, 120}, std::pair{3, 120}}) {
        v->SetLevel(level);
        v->ApplyFormat(DefaultFormulaFormat());
        EXPECT_EQ(v->GetFont().height, height) << level;
    }
    std::unique_ptr<CNode> f(t.CreateNode("NT_FUNC"));
    // A bold entry becomes weight 700, one that isn't bold weight 400, as for the variable above.
    EXPECT_EQ(f->GetFont().weight, 700);
}

TEST(FormulaFormat, CopyFromIsIndependent) {
    CBinTreeFormat source, copy;
    source.Entry(1).faceName = QStringLiteral("Liberation Sans");
    source.SetLevelSize(0, 30);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Entry(1).faceName, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(copy.GetLevelSize(0), 30);
    // Changing the source after the copy shows that the two sets share no entries.
    source.Entry(1).faceName = QStringLiteral("DejaVu Serif");
    EXPECT_EQ(copy.Entry(1).faceName, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(copy.EntryIndexOf("NT_VARIABLE"), 1);
}

// Entry 7 is not taken from the record. The reader starts with a face of its own there, so that
// keeping it can be told from both the default and the written face.
TEST(FormulaFormat, RecordLeavesEntrySevenAsItWas) {
    CBinTreeFormat written;
    written.Entry(7).faceName = QStringLiteral("Written Extra");
    written.Entry(8).faceName = QStringLiteral("Written Song");
    written.Entry(3).colour = 0x123456;
    written.SetLevelSize(4, 9);
    QByteArray bytes;
    KpArchive out(&bytes);
    ASSERT_TRUE(written.Serialize(out));

    CBinTreeFormat read;
    read.Entry(7).faceName = QStringLiteral("Kept Extra");
    KpArchive in(bytes);
    ASSERT_TRUE(read.Serialize(in));
    // Nothing is left over, so writer and reader agree on which entries the record holds.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_EQ(read.Entry(7).faceName, QStringLiteral("Kept Extra"));
    EXPECT_EQ(read.Entry(8).faceName, QStringLiteral("Written Song"));
    EXPECT_EQ(read.Entry(3).colour, 0x123456u);
    EXPECT_EQ(read.GetLevelSize(4), 9);
}

// Serialize must read and check the whole record before it changes the set. The altered face of
// entry 1 would show up here if a failed read had already stored part of it.
TEST(FormulaFormat, DamagedRecordsLeaveTheSetAsItWas) {
    CBinTreeFormat good;
    good.Entry(1).faceName = QStringLiteral("New Face");
    QByteArray bytes;
    KpArchive out(&bytes);
    good.Serialize(out);
    // Cut anywhere, or holding a level size of 0 or below.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        CBinTreeFormat set;
        KpArchive in(bytes.left(n));
        EXPECT_FALSE(set.Serialize(in)) << n;
        EXPECT_EQ(set.Entry(1).faceName, QStringLiteral("Times New Roman")) << n;
    }
    for (int32_t bad : {0, -1, -18, 100000}) {
        QByteArray patched = bytes;
        // The record ends with the five level sizes of four bytes each, so 20 bytes from the end
        // lies the size of level 0. Besides 0 and negative sizes, 100000 is refused as too large.
        std::memcpy(patched.data() + patched.size() - 20, &bad, 4);
        CBinTreeFormat set;
        KpArchive in(patched);
        EXPECT_FALSE(set.Serialize(in)) << bad;
        EXPECT_EQ(set.GetLevelSize(0), 18);
        EXPECT_EQ(set.Entry(1).faceName, QStringLiteral("Times New Roman"));
    }
}

TEST(FormulaFormat, WindowTextColourOfACopy) {
    CBinTreeFormat set;
    set.SetWindowTextColour(0x010101);
    // These are the entries whose default colour is 0. Entry 1, with a colour of its own, keeps
    // it.
    for (int i : {0, 5, 6, 7, 8}) EXPECT_EQ(set.Entry(i).colour, 0x010101u);
    EXPECT_EQ(set.Entry(1).colour, 0x800000u);
    // The shared default set must not change along with a local one.
    EXPECT_EQ(DefaultFormulaFormat().Entry(0).colour, 0u);
}

} // namespace
