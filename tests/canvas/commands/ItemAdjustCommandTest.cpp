// The drag of an item's adjuster handle as an undoable command: what undo
// passes to the item, the record's text, a peer, the replay with its pauses.
#include "canvas/commands/KpCommandItemsAdjust.h"
#include "interfaces/IKpAdjustments.h"
#include "tests/canvas/commands/ItemEditTestKit.h"

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

namespace {

// An item with adjusters that notes every call as "verb index x y flag".
class HandleItem : public KitItem<HandleItem, IKpAdjustments> {
public:
    HandleItem() { m_typeName = QStringLiteral("KpTestItem"); }
    // With three adjusters, index 2, the one the tests drag, is the last valid one.
    HRESULT GetAdjusterCount(int32_t* count) override {
        *count = 3;
        return S_OK;
    }
    HRESULT FindAdjuster(float, float, int32_t* index) override {
        *index = -1;
        return S_OK;
    }
    HRESULT BeginAdjust(int32_t i, float x, float y, int32_t f) override { return note("begin", i, x, y, f); }
    HRESULT Adjust(int32_t i, float x, float y, int32_t f) override { return note("move", i, x, y, f); }
    HRESULT EndAdjust(int32_t i, float x, float y, int32_t f) override { return note("end", i, x, y, f); }

    QStringList calls;

private:
    // All three calls share this note, so a test can compare their order and arguments as one list
    // of strings.
    HRESULT note(const char* verb, int32_t i, float x, float y, int32_t f) {
        // A number is formatted to six significant digits, which hides the widening from float to
        // double: 12.4f reads as 12.4.
        calls << QStringLiteral("%1 %2 %3 %4 %5").arg(QLatin1String(verb)).arg(i).arg(x).arg(y).arg(f);
        return S_OK;
    }
};

// A document whose only item is the handle item, entered in both the whole and the shown list.
struct HandleDocument : EditDocument {
    kp::ComPtr<HandleItem> handle = HandleItem::create();
    HandleDocument() : EditDocument(0) {
        IKpPrimitiveItem* p = static_cast<IKpPrimitiveItem*>(handle.get());
        // Each HandleDocument gives its item the same NetID, so a record made in one finds its
        // counterpart in another.
        p->put_NetID(701);
        slide->whole << kp::ComPtr<IKpPrimitiveItem>(p);
        slide->shown << p;
    }
    IKpPrimitiveItem* target() { return static_cast<IKpPrimitiveItem*>(handle.get()); }
    // The drag as the transform handler records it: already done on screen.
    IKpCommand* drag(const KpTransformTrack& samples, float dx, float dy) {
        // The values go in as adjuster index, total x, total y and the sampled track; the record's
        // text holds the first three as Q, O and P.
        KpCommandArguments arguments{.objects = {target()}, .values = {2, dx, dy, QVariant::fromValue(samples)}};
        kp::ComPtr<IKpCommand> command;
        // ASSERT_EQ would not compile here, because it returns without a value and this function
        // returns a pointer.
        EXPECT_EQ(CKpCommandsBuffer::MakeCommand(ip(), QStringLiteral("Item_Adjust"), arguments, command.put()), S_OK);
        // Must be set before AddCommand, or adding the command would move the adjuster a second
        // time.
        command->put_ExecuteType(cmdExecuteNot);
        ip()->AddCommand(command.get());
        return command.get();
    }
};

} // namespace

TEST(ItemAdjust, UndoAndRedoMoveTheAdjusterThroughBeginMoveEnd) {
    HandleDocument d;
    IKpCommand* command = d.drag({{12.4f, -3.6f, 0, 100}}, 12.4f, -3.6f);
    EXPECT_TRUE(d.handle->calls.isEmpty()) << "the drag is already on screen";
    d.doc->UndoCommand();
    // Undo passes the negated totals as offsets, not positions; the last number is 1 only for the
    // move.
    EXPECT_EQ(d.handle->calls, (QStringList{"begin 2 -12.4 3.6 0", "move 2 -12.4 3.6 1", "end 2 -12.4 3.6 0"}));
    d.handle->calls.clear();
    d.doc->RedoCommand();
    EXPECT_EQ(d.handle->calls, (QStringList{"begin 2 12.4 -3.6 0", "move 2 12.4 -3.6 1", "end 2 12.4 -3.6 0"}));

    QString text;
    command->ToString(saveBaseInformation, &text);
    // O and P keep the fractions, while Offsets holds rounded whole numbers padded to four places:
    // 12.4 becomes 12 and -3.6 becomes -4.
    for (const char* part : {R"(O="12.4")", R"(P="-3.6")", R"(Q="2")", R"(Offsets="  12,  -4,")", R"(Times="100,")"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("AdjustItem"))) << "this item needs no content record";

    // A peer repeats the move.
    HandleDocument peer;
    ASSERT_EQ(receive(peer, networkText(command)), S_OK);
    // The peer moves by 12.4 and -3.6, so the totals come from O and P and not from the rounded
    // Offsets.
    EXPECT_EQ(peer.handle->calls, (QStringList{"begin 2 12.4 -3.6 0", "move 2 12.4 -3.6 1", "end 2 12.4 -3.6 0"}));
}

TEST(ItemAdjust, ReplayMovesSampleBySampleWithThePauses) {
    HandleDocument d;
    // Each sample is a step with its tick; the steps add up to the totals, 2.6 + 1 + 1 = 4.6 and 0
    // + 1 + 1 = 2.
    IKpCommand* command = d.drag({{2.6f, 0, 0, 10}, {1, 1, 0, 25}, {1, 1, 0, 65}}, 4.6f, 2);
    QString text;
    command->ToString(saveBaseInformation, &text);
    // Each pair after the first holds the change from the sample before it, so x = 1 following 2.6
    // is written as -2.
    EXPECT_TRUE(text.contains(QLatin1String(R"(Offsets="   3,   0,  -2,   1,   0,   0,")"))) << text.toStdString();

    auto player = RecordingPlayer::create();
    KpPlayerNetIDs all;
    ASSERT_EQ(command->LocalPlayBack(all.value(), player.get()), S_OK);
    // The pauses are the gaps between ticks, 25 - 10 and 65 - 25; nothing is waited before the
    // first sample.
    EXPECT_EQ(player->waits, (QList<ULONG>{15, 40}));
    // One begin, three moves and one end.
    EXPECT_EQ(d.handle->calls.size(), 5) << d.handle->calls.join('|').toStdString();
    EXPECT_EQ(d.handle->calls[1], QStringLiteral("move 2 2.6 0 1"));
    // A null NetID list is answered with S_FALSE, unlike the default-built list above, with which
    // the item moves.
    for (auto call : {&IKpCommand::PlayBackUndo, &IKpCommand::PlayBackRedo}) EXPECT_EQ((command->*call)(nullptr), S_FALSE);
    EXPECT_EQ(command->LocalPlayBack(nullptr, player.get()), S_FALSE);

    // Read back, the rounded steps are summed again.
    kp::ComPtr<IKpCommand> read;
    d.doc->CreateCommandByName(QStringLiteral("Item_Adjust"), read.put());
    ASSERT_EQ(read->FromString(text, loadBaseInformation), S_OK);
    const KpTransformTrack& samples = static_cast<CKpCommandItemsAdjust*>(read.get())->Samples();
    ASSERT_EQ(samples.size(), 3);
    // The first x comes back as 3 instead of 2.6, and the second as 3 - 2 = 1.
    EXPECT_EQ(samples[0].first, 3);
    EXPECT_EQ(samples[1].first, 1);
    EXPECT_EQ(samples[2].tick, 65u);
}

TEST(ItemAdjust, BadRecordsAreRefused) {
    // In turn: three offsets where one time needs a pair; two times, one negative, for a single
    // pair; and IDs that leave out the item 701.
    const char* records[] = {
        R"(<Item_Adjust IDs="1001,701," O="3" Offsets="3,0,1," Times="1,"/>)",
        R"(<Item_Adjust IDs="1001,701," O="3" Offsets="3,0," Times="5,-1,"/>)",
        R"(<Item_Adjust IDs="1001," O="3" Offsets="3,0," Times="5,"/>)",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        HandleDocument peer;
        EXPECT_EQ(receive(peer, QString::fromLatin1(record)), E_INVALIDARG);
        // Refusal has to come before BeginAdjust, so that a bad record leaves no half-done drag on
        // the item.
        EXPECT_TRUE(peer.handle->calls.isEmpty());
    }
}
