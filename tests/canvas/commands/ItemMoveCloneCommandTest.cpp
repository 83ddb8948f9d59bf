// Moving items with the arrow keys or a drag: infinite-clone items stay and
// give copies instead, undo hides those copies and redo shows them, a peer
// makes the drag's copies with the sender's NetIDs, and playback shows them
// before it replays the motion.
#include "canvas/commands/KpCommandItemsTranslateAndClone.h"
#include "tests/canvas/commands/ItemEditTestKit.h"

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

namespace {

// Checks the command that moves items and leaves infinite-clone sources in place, giving copies of
// them instead. It is fed in two ways: the arrow key form hands over only items and an offset, and
// the command moves and clones by itself; the drag form, built by dragRecord, hands over motion
// that has already happened, with its track and the pairs of source and clone. Only the drag form
// puts those pairs into the record, so only there does a peer make the clones too.
const QString kMove = QStringLiteral("Item_Translate_And_Clone");

// The drag road: the selection has cloned item 1 in place as `cloneId` and
// dragged the clone and item 0 by (20, 10) in two steps.
kp::ComPtr<IKpCommand> dragRecord(EditDocument& d, uint64_t cloneId) {
    kp::ComPtr<IKpPrimitiveItem> clone;
    d.item(1)->Clone(0, 0, clone.put());
    clone->put_NetID(cloneId);
    // Clone copies the infinite-clone flag as well, so it is cleared here; otherwise the clone
    // would itself count as a source that stays in place.
    kp::query<IKpItemProperties>(clone.get())->put_InfiniteClone(VARIANT_FALSE);
    d.doc->InsertItemAt(d.slide.get(), clone.get(), -1, itemListWhole);
    d.doc->InsertItemAt(d.slide.get(), clone.get(), -1, itemListShown);
    for (IKpPrimitiveItem* moved : {d.item(0), clone.get()}) kp::query<IKpTransform>(moved)->Translate(20, 10, 0);
    // The steps add up to the whole offset, 12 + 8 = 20 and 4 + 6 = 10, and their times lie 30
    // apart, which is the pause the playback test expects.
    const KpTransformTrack track{{12, 4, 0, 500}, {8, 6, 0, 530}};
    // The values are, in order, the offset in x, the offset in y, the track, and a flat list of
    // pairs, source first: 502 was cloned as cloneId.
    KpCommandArguments arguments{.objects = {d.item(0), clone.get()},
                                 .values = {20.0, 10.0, QVariant::fromValue(track),
                                            QVariant::fromValue(KpNetIDList{502, cloneId})}};
    kp::ComPtr<IKpCommand> command;
    EXPECT_EQ(CKpCommandsBuffer::MakeCommand(d.ip(), kMove, arguments, command.put()), S_OK);
    // The items were already moved above, so the command is only recorded; performing it would
    // move them by (20, 10) once more.
    command->put_ExecuteType(cmdExecuteNot);
    d.ip()->AddCommand(command.get());
    return command;
}

} // namespace

TEST(ItemMoveClone, ArrowKeyMovesOrdinaryItemsAndClonesInfiniteCloneSources) {
    EditDocument d;
    d.items[1]->put_InfiniteClone(VARIANT_TRUE);
    const QList<QRectF> start = d.boxes();
    // Without a track and a pair list the command does the work itself when it is added.
    ASSERT_EQ(d.submit(kMove, {.objects = {d.item(0), d.item(1)}, .values = {5.0, 0.0}}), S_OK);
    auto* command = static_cast<CKpCommandItemsTranslateAndClone*>(d.last());

    expectNear(boxOf(d.item(0)), start[0].translated(5, 0));
    expectNear(boxOf(d.item(1)), start[1]);
    ASSERT_EQ(d.slide->whole.size(), 4);
    IKpPrimitiveItem* clone = d.slide->whole.back().get();
    const uint64_t cloneId = kp::commands::netIdOf(clone);
    expectNear(boxOf(clone), start[1].translated(5, 0));
    EXPECT_EQ(d.slide->shown.back(), clone);
    // The ids begin with the slide, then come the items handed over, and the new clone is appended
    // last.
    EXPECT_EQ(command->m_ids, (KpNetIDList{1001, 501, 502, cloneId}));
    EXPECT_EQ(command->ExecutedClones(), (KpNetIDList{502, cloneId}));
    EXPECT_GT(cloneId, 1000000u) << "a NetID from the nanosecond clock";
    EXPECT_EQ(d.slide->draws.size(), 1) << "the clone is painted into the slide";

    d.doc->UndoCommand();
    expectNear(boxOf(d.item(0)), start[0]);
    EXPECT_FALSE(d.slide->shown.contains(clone)) << "undo hides the clone";
    EXPECT_EQ(d.slide->whole.size(), 4) << "and keeps it";
    d.doc->RedoCommand();
    expectNear(boxOf(d.item(0)), start[0].translated(5, 0));
    EXPECT_TRUE(d.slide->shown.contains(clone));
    expectNear(boxOf(clone), start[1].translated(5, 0));  // shown where it was made
    EXPECT_EQ(d.slide->whole.size(), 4) << "redo makes no second clone";

    // The record names no clone: a peer moves the ordinary item only.
    EditDocument peer;
    // The peer's item 1 is a source too, so it stays in place, and with no pair in the record no
    // clone appears: whole keeps its three items.
    peer.items[1]->put_InfiniteClone(VARIANT_TRUE);
    const QString text = networkText(command);
    EXPECT_FALSE(text.contains(QLatin1String("DownClonedItems")));
    ASSERT_EQ(receive(peer, text), S_OK) << text.toStdString();
    expectNear(boxOf(peer.item(0)), start[0].translated(5, 0));
    EXPECT_EQ(peer.slide->whole.size(), 3);
}

TEST(ItemMoveClone, APeerMakesTheDragsClonesWithTheSendersNetIDs) {
    EditDocument sender, peer;
    for (EditDocument* d : {&sender, &peer}) d->items[1]->put_InfiniteClone(VARIANT_TRUE);
    kp::ComPtr<IKpCommand> command = dragRecord(sender, 9001);
    const QString text = networkText(command.get());
    EXPECT_TRUE(text.contains(QLatin1String(R"(DownClonedItems="502,9001,")"))) << text.toStdString();
    ASSERT_EQ(receive(peer, text), S_OK);

    ASSERT_EQ(peer.slide->whole.size(), 4);
    IKpPrimitiveItem* clone = peer.slide->whole.back().get();
    EXPECT_EQ(kp::commands::netIdOf(clone), 9001u);
    // The variable starts as true, so reading false shows that the peer's clone had its flag
    // cleared.
    VARIANT_BOOL infinite = VARIANT_TRUE;
    kp::query<IKpItemProperties>(clone)->get_InfiniteClone(&infinite);
    EXPECT_EQ(infinite, VARIANT_FALSE);
    // The clone starts on its source at (110, 20) and moves by (20, 10), so it stands at (130, 30)
    // in both documents.
    expectNear(boxOf(clone), boxOf(sender.slide->whole.back().get()));
    expectNear(boxOf(peer.item(0)), boxOf(sender.item(0)));
    expectNear(boxOf(peer.item(1)), boxOf(sender.item(1)));  // the source stays

    // The peer's undo moves the clone back to its source.
    peer.doc->UndoCommand();
    expectNear(boxOf(clone), boxOf(peer.item(1)));
}

TEST(ItemMoveClone, PlaybackShowsTheClonesFirstThenReplaysTheDrag) {
    EditDocument d;
    d.items[1]->put_InfiniteClone(VARIANT_TRUE);
    kp::ComPtr<IKpCommand> command = dragRecord(d, 9001);
    IKpPrimitiveItem* clone = d.slide->whole.back().get();
    // As a lesson starts: the drag undone, the clone hidden.
    KpPlayerNetIDs all;
    // PlayBackUndo both takes the motion back and hides the clone, leaving it exactly over its
    // source.
    ASSERT_EQ(command->PlayBackUndo(all.value()), S_OK);
    EXPECT_FALSE(d.slide->shown.contains(clone));
    expectNear(boxOf(clone), boxOf(d.item(1)));
    auto player = RecordingPlayer::create();
    ASSERT_EQ(command->LocalPlayBack(all.value(), player.get()), S_OK);
    EXPECT_TRUE(d.slide->shown.contains(clone));
    // Two steps give one pause, the difference 530 - 500; there is none before the first step.
    EXPECT_EQ(player->waits, (QList<ULONG>{30}));
    expectNear(boxOf(clone), boxOf(d.item(1)).translated(20, 10));
    // Without a list of ids there is nothing to play, which is answered with S_FALSE and not as a
    // failure.
    EXPECT_EQ(command->LocalPlayBack(nullptr, player.get()), S_FALSE);
}

TEST(ItemMoveClone, BadRecordsAndArgumentsAreRefused) {
    // In order: a pair list with a source but no clone, three offsets that do not form whole x and
    // y pairs, two times (one negative) for a single offset pair, no ids, and no offsets at all.
    const char* records[] = {
        R"(<Item_Translate_And_Clone IDs="1001,501," O="5" DownClonedItems="502," Offsets="5,0," Times="1,"/>)",
        R"(<Item_Translate_And_Clone IDs="1001,501," O="5" Offsets="5,0,7," Times="1,"/>)",
        R"(<Item_Translate_And_Clone IDs="1001,501," O="5" Offsets="5,0," Times="9,-2,"/>)",
        R"(<Item_Translate_And_Clone IDs="" O="5" Offsets="5,0," Times="1,"/>)",
        R"(<Item_Translate_And_Clone IDs="1001,501," O="5"/>)",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        EditDocument peer;
        const QList<QRectF> before = peer.boxes();
        EXPECT_TRUE(FAILED(receive(peer, QString::fromLatin1(record))));
        // A refused record must leave the peer as it was, with no item moved and no clone added.
        EXPECT_EQ(peer.boxes(), before);
        EXPECT_EQ(peer.slide->whole.size(), 3);
    }
    EditDocument d;
    // The track is left empty and the pair list holds the single id 5, which makes no pair.
    EXPECT_EQ(d.submit(kMove, {.objects = {d.item(0)}, .values = {1.0, 1.0, QVariant(), QVariant::fromValue(KpNetIDList{5})}}),
              E_INVALIDARG);
    EXPECT_EQ(d.submit(kMove, {.values = {1.0, 1.0}}), E_INVALIDARG);
    // Refused arguments never reach the undo list.
    EXPECT_EQ(d.doc->buffer->Local().Count(), 0);
}
