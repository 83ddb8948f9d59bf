// Deleting, cloning, pasting and mirroring items on the real document model:
// the item range's operations make the commands, which the buffer performs,
// undoes and redoes; each record goes through a command file and to a peer
// presentation that holds the same slide and items (the record text handed
// to the peer's network entry point); playback with the player's list.
#include "canvas/commands/KpCommandItemRangeMirror.h"
#include "canvas/commands/KpCommandItemsClone.h"
#include "canvas/commands/KpCommandItemsPaste.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/input/KpClipboard.h"
#include "interfaces/IKpItemProperties.h"
#include "tests/canvas/commands/ItemCommandKit.h"
#include "tests/canvas/network/LoopbackSink.h"
#include "tests/support/KpTestApp.h"

#include <QRegularExpression>

namespace {

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

// The delete takes a, the group and g1 out of five probes and one group. Undo appends what it
// restores instead of returning it to its old place: a was added first, yet comes back behind b
// and c. The playback checks further down rely on the same order.
TEST(ItemRangeDelete, RestoredItemsComeLastAndAGroupGoesWithItsMembers) {
    Board f;
    auto a = f.addProbe(0, 0), b = f.addProbe(30, 0), c = f.addProbe(60, 0);
    auto g1 = f.addProbe(0, 50), g2 = f.addProbe(30, 50);
    kp::ComPtr<IKpPrimitiveItem> group;
    ASSERT_EQ(f.range({g1.get(), g2.get()})->Group(group.put()), S_OK);
    ASSERT_TRUE(group);
    const uint64_t s = f.slide()->netId();

    // The range holds an item inside the group: it is not deleted on its own.
    const int before = f.undoable();
    ASSERT_EQ(f.range({a.get(), group.get(), g1.get()})->Delete(), S_OK);
    // The count before is taken after the set-up, because adding probes and grouping are commands
    // of their own. However many items the range holds, the delete may add one undo step only.
    EXPECT_EQ(f.undoable(), before + 1);
    IKpCommand* command = f.last();
    // The slide's id comes first, then one id for each item deleted in its own right. g1 is left
    // out here and appears only in the whole list, where a group's members follow the group.
    EXPECT_EQ(idsOf(command), (KpNetIDList{s, netIdOf(a.get()), netIdOf(group.get())}));
    EXPECT_EQ(wholeOf(command),
              (KpNetIDList{s, netIdOf(a.get()), netIdOf(group.get()), netIdOf(g1.get()), netIdOf(g2.get())}));
    EXPECT_EQ(f.shown(), (Items{b.get(), c.get()}));
    // The six are a, b, c, g1, g2 and the group. Undo needs the deleted objects to be there still,
    // since it shows the same pointers again.
    EXPECT_EQ(f.list()->GetItemCount(List::All), 6) << "deleted items stay in the whole list";

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{b.get(), c.get(), a.get(), group.get()})) << "restored on top";
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{b.get(), c.get()}));

    // Through a file without WholeNetIDs: rebuilt from the slide; playback
    // with the player's list [a] touches a only.
    QString text;
    command->ToString(saveBaseInformation, &text);
    // With the attribute cut out of the text, the reader has to find g1 and g2 through the group
    // on the slide, and must arrive at the same list in the same order.
    text.replace(QRegularExpression(QStringLiteral(" WholeNetIDs=\"[0-9,]*\"")), QString());
    kp::ComPtr<IKpCommand> read;
    f.presentation->CreateCommandByName(QStringLiteral("ItemRange_Delete"), read.put());
    ASSERT_EQ(read->FromString(text, loadBaseInformation), S_OK);
    EXPECT_EQ(wholeOf(read.get()), wholeOf(command));
    KpPlayerNetIDs onlyA({netIdOf(a.get())});
    // The items are deleted at this point, so the undo has to be played before the forward
    // playback. The group is part of the command but not of the player's list, and therefore stays
    // deleted.
    EXPECT_EQ(read->PlayBackUndo(onlyA.value()), S_OK);
    EXPECT_EQ(f.shown(), (Items{b.get(), c.get(), a.get()}));
    EXPECT_EQ(read->LocalPlayBack(onlyA.value(), nullptr), S_OK);
    EXPECT_EQ(f.shown(), (Items{b.get(), c.get()}));
    // A missing list is not the same as an empty one: this command refuses null with E_FAIL, while
    // the empty list used below lets every item through.
    EXPECT_EQ(read->PlayBackRedo(nullptr), E_FAIL);

    // A peer holding the same slide and items deletes the same ones.
    Board peer;
    // The record names its slide by id, so the peer's slide must carry the sender's id before the
    // record arrives.
    peer.slide()->SetNetID(s);
    auto pa = peer.twin(a.get()), pb = peer.twin(b.get());
    // The record also names the group, which this peer does not hold. The unknown id must not stop
    // the rest: the call still succeeds and a is deleted.
    ASSERT_EQ(peer.receive(published(command)), S_OK);
    EXPECT_EQ(peer.shown(), (Items{pb.get()}));
    // The command read from the sender's file plays back on such a board.
    Board reader;
    reader.slide()->SetNetID(s);
    auto ra = reader.twin(a.get()), rb = reader.twin(b.get());
    // Reading back does not depend on the reader holding everything: the group and its members are
    // unknown on this board, yet both id lists must come back complete.
    IKpCommand* loaded = throughFile(f, reader, command);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(idsOf(loaded), idsOf(command));
    EXPECT_EQ(wholeOf(loaded), wholeOf(command));
    // A default-made list names no item and so restricts nothing, which is why a goes and returns
    // below.
    KpPlayerNetIDs all;
    EXPECT_EQ(loaded->LocalPlayBack(all.value(), nullptr), S_OK);
    EXPECT_EQ(reader.shown(), (Items{rb.get()}));
    EXPECT_EQ(loaded->PlayBackUndo(all.value()), S_OK);
    EXPECT_EQ(reader.shown(), (Items{rb.get(), ra.get()}));
}

// The range names the question alone. Its two children are separate items on the slide, unlike a
// group's members, so three items are shown before the delete, none after it and three again after
// one undo.
TEST(ItemRangeDelete, AQuestionTakesItsChildrenWithIt) {
    Board f;
    kp::ComPtr<QuestionProbe> question = QuestionProbe::create();
    auto text = f.addProbe(0, 0), answer = f.addProbe(0, 30);
    question->children = {text, answer};
    auto* q = static_cast<IKpPrimitiveItem*>(question.get());
    q->put_NetID(4242);
    f.list()->AddPrimitiveItem(-1, q, 0);
    ASSERT_EQ(f.shown().size(), 3u);
    ASSERT_EQ(f.range({q})->Delete(), S_OK);
    EXPECT_TRUE(f.shown().empty());
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown().size(), 3u);
    EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, netIdOf(answer.get())));
}

// Execute, undo and redo on the active slide each give one notice with that slide's index, while
// playback and a delete received from a peer give none.
TEST(ItemRangeDelete, TheThumbnailBoardHearsOfTheActiveSlideButNotOfAPeerOrAPlayback) {
    Board f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    // The added slide becomes the active one. Its index 1 shows that the notice carries the active
    // slide and not simply the first, which would be 0.
    ASSERT_EQ(f.slides()->activeIndex(), 1);
    auto a = f.addProbe(0, 0), b = f.addProbe(30, 0);
    // Listening starts after the slide and the probes are made, so that their own notices cannot
    // mix with the single one expected from the delete.
    ThumbnailNotices notices(f.presentation.get());
    ASSERT_EQ(f.range({a.get()})->Delete(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:1"});
    // The record is taken while the command stands as first executed, before undo, redo and
    // playback act on it, and is sent to the peer only at the end.
    const QString record = published(f.last());
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:1"});
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(notices.take(), QStringList{"SlideUpdateNotify:1"});
    IKpCommand* command = f.last();
    KpPlayerNetIDs all;
    // The redo above left a deleted, so this playback really restores it and brings the count back
    // to 2. The silence checked next is therefore not that of a playback that did nothing.
    ASSERT_EQ(command->PlayBackUndo(all.value()), S_OK);
    EXPECT_EQ(f.shown().size(), 2u);
    EXPECT_TRUE(notices.take().isEmpty()) << "a playback tells no board";

    Board peer;
    peer.slide()->SetNetID(f.slide()->netId());
    auto pa = peer.twin(a.get());
    ThumbnailNotices peerNotices(peer.presentation.get());
    ASSERT_EQ(peer.receive(record), S_OK);
    EXPECT_TRUE(peer.shown().empty());
    EXPECT_EQ(peerNotices.take(), QStringList()) << "a received delete tells no board";
}

TEST(ItemsClone, CopiesLandFortyAwayWithFreshIdsAndAPeerMakesTheSame) {
    Board f;
    auto a = f.addProbe(10, 20), b = f.addProbe(100, 20);
    kp::ComPtr<IKpPrimitiveItemRange> cloned;
    // The 5, 5 passed here do not show in the result: the first source at 10, 20 gives a copy at
    // 50, 60, which is 40 further on both axes.
    ASSERT_EQ(f.range({a.get(), b.get()})->Clone(5, 5, cloned.put()), S_OK);
    ASSERT_TRUE(cloned);
    const auto copies = kptest::rangeItems(cloned.get());
    ASSERT_EQ(copies.size(), 2u);
    const uint64_t s = f.slide()->netId();
    IKpCommand* command = f.last();
    // After the slide the ids run in pairs, each source followed by its copy. A peer needs this
    // order to know which item to copy and which id the copy gets.
    EXPECT_EQ(idsOf(command), (KpNetIDList{s, netIdOf(a.get()), netIdOf(copies[0]), netIdOf(b.get()), netIdOf(copies[1])}));
    float x = 0, y = 0, w = 0, h = 0;
    copies[0]->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 50);
    EXPECT_FLOAT_EQ(y, 60);
    ULONG n0 = 0, n1 = 0;
    copies[0]->get_ID(&n0);
    copies[1]->get_ID(&n1);
    EXPECT_EQ(n1, n0 + 1) << "consecutive item numbers";
    EXPECT_NE(netIdOf(copies[0]), netIdOf(a.get()));
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[0], copies[1]}));

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get()}));
    // Undo only hides the copies; they stay in the whole list. Redo shows the same two objects
    // again, as the pointer comparison after it demands, and makes no new ones.
    EXPECT_EQ(f.list()->GetItemCount(List::All), 4);
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[0], copies[1]}));

    // A file record carries no offsets (the network record does).
    {
        Board other;
        IKpCommand* loaded = throughFile(f, other, command);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(idsOf(loaded), idsOf(command));
        EXPECT_EQ(wholeOf(loaded), wholeOf(command));
        // The offset reads back as 0 although the copies lie 40 away. A command loaded from a file
        // still names its copies, but cannot tell how far they were moved.
        EXPECT_FLOAT_EQ(static_cast<CKpCommandItemsClone*>(loaded)->m_xOffset, 0.0f);
    }
    // The player's list is matched against the ids of the copies, not of the sources: naming the
    // second copy hides and shows that one and leaves the first alone.
    KpPlayerNetIDs onlySecond({netIdOf(copies[1])});
    EXPECT_EQ(command->PlayBackUndo(onlySecond.value()), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[0]}));
    EXPECT_EQ(command->PlayBackRedo(onlySecond.value()), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[0], copies[1]}));
    // Null is answered with S_FALSE here, where the delete command answers E_FAIL. Callers see the
    // difference, so the two must not be made alike by accident.
    EXPECT_EQ(command->PlayBackRedo(nullptr), S_FALSE);

    // The peer makes the copies under the sender's NetIDs; one that lacks
    // the first source makes none at all.
    struct Case {
        const char* what;
        bool hasFirst;
        int copies;
    } cases[] = {{"both sources", true, 2}, {"the first source missing", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board peer;
        peer.slide()->SetNetID(s);
        if (c.hasFirst) peer.twin(a.get());
        peer.twin(b.get());
        const qsizetype before = peer.shown().size();
        ASSERT_EQ(peer.receive(published(command)), S_OK);
        EXPECT_EQ(peer.shown().size(), before + c.copies);
        if (c.copies) {
            // The first two shown items are the peer's own sources, so the copies start at index
            // 2. This holds only for the case with both sources, hence the condition around it.
            EXPECT_EQ(peer.shownIds().mid(2), (QList<uint64_t>{netIdOf(copies[0]), netIdOf(copies[1])}));
            float px = 0, py = 0;
            peer.shown()[2]->GetBoundingBox(&px, &py, &w, &h);
            EXPECT_FLOAT_EQ(px, 50);
            EXPECT_FLOAT_EQ(py, 60);
        }
    }
}

// Cloning a group makes new members as well. Their ids have to travel with the record, or later
// commands that name a member would find nothing on the peer.
TEST(ItemsClone, ACopiedGroupsMembersKeepTheirIdsOnThePeer) {
    Board f;
    auto g1 = f.addProbe(0, 0), g2 = f.addProbe(30, 0);
    kp::ComPtr<IKpPrimitiveItem> group;
    ASSERT_EQ(f.range({g1.get(), g2.get()})->Group(group.put()), S_OK);
    kp::ComPtr<IKpPrimitiveItemRange> cloned;
    ASSERT_EQ(f.range({group.get()})->Clone(0, 0, cloned.put()), S_OK);
    const auto copies = kptest::rangeItems(cloned.get());
    ASSERT_EQ(copies.size(), 1u);
    const auto members = membersOf(copies[0]);
    ASSERT_EQ(members.size(), 2u);
    // The list is flat: the copied group first, then its members in their order. The peer hands
    // the ids out in the same order, which the last two checks confirm member by member.
    const QList<uint64_t> cloneIds{netIdOf(copies[0]), netIdOf(members[0]), netIdOf(members[1])};
    EXPECT_EQ(static_cast<CKpCommandItemsClone*>(f.last())->m_cloneNetIds, cloneIds);
    EXPECT_NE(netIdOf(members[0]), netIdOf(g1.get()));

    // The peer has the group as the sender had it before the clone.
    Board peer;
    peer.slide()->SetNetID(f.slide()->netId());
    auto p1 = peer.twin(g1.get()), p2 = peer.twin(g2.get());
    kp::ComPtr<IKpPrimitiveItem> peerGroup;
    ASSERT_EQ(peer.range({p1.get(), p2.get()})->Group(peerGroup.put()), S_OK);
    // The peer's group was made by a call of its own, so it must be given the sender's id by hand.
    // Without it the record's source id would name nothing on this board.
    peerGroup->put_NetID(netIdOf(group.get()));
    ASSERT_EQ(peer.receive(published(f.last())), S_OK);
    IKpPrimitiveItem* made = peer.list()->FindItemByNetID(List::Shown, cloneIds[0]);
    ASSERT_TRUE(made);
    const auto peerMembers = membersOf(made);
    ASSERT_EQ(peerMembers.size(), 2u);
    EXPECT_EQ(netIdOf(peerMembers[0]), cloneIds[1]);
    EXPECT_EQ(netIdOf(peerMembers[1]), cloneIds[2]);
}

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

bool locked(IKpPrimitiveItem* item) {
    // The value starts as unlocked, so a getter that leaves it untouched reads as not locked.
    VARIANT_BOOL v = VARIANT_FALSE;
    kp::query<IKpItemProperties>(item)->get_LockIn(&v);
    return v == VARIANT_TRUE;
}

// Pastes the text at the point through "Item_Paste"; answers the new items.
std::vector<IKpPrimitiveItem*> paste(Board& f, const QString& text, float x, float y) {
    // The command takes its arguments by position: the text, then x, then y.
    KpCommandArguments arguments{.values = {text, x, y}};
    EXPECT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Item_Paste"), arguments), S_OK);
    // The new items come back as an object in the result field, which has to be asked for its
    // range interface before it can be listed.
    return kptest::rangeItems(kp::query<IKpPrimitiveItemRange>(arguments.result.get()).get());
}

TEST(ItemsPaste, ItemsMoveToThePointKeepTheirLockAndAPeerCopiesItsSources) {
    Board f;
    auto a = f.addProbe(100, 60), b = f.addProbe(120, 50);
    // The lock is set before the text is taken, so that the text describes b as locked.
    kp::query<IKpItemProperties>(b.get())->put_LockIn(VARIANT_TRUE);
    const QString text = kp::input::ItemRangeText({a.get(), b.get()});
    const int before = f.undoable();
    const auto pasted = paste(f, text, 400, 300);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(f.undoable(), before + 1) << "one undo step for the whole paste";
    // The range moves as a whole, so that the top left corner of its common box lands on the
    // point. That corner is 100, 50, from a's x and b's y; the shift to 400, 300 is 300, 250. So a
    // goes from 100, 60 to 400, 310 and b from 120, 50 to 420, 300.
    EXPECT_EQ(boxOf(pasted[0]).topLeft(), QPointF(400, 310));
    EXPECT_EQ(boxOf(pasted[1]).topLeft(), QPointF(420, 300));
    EXPECT_TRUE(locked(pasted[1]));
    EXPECT_FALSE(locked(pasted[0]));
    auto* command = static_cast<CKpCommandItemsPaste*>(f.last());
    const uint64_t s = f.slide()->netId();
    // Unlike a clone, a paste lists only the new items behind the slide. The sources are kept in a
    // list of their own, without the slide's id.
    EXPECT_EQ(idsOf(command), (KpNetIDList{s, netIdOf(pasted[0]), netIdOf(pasted[1])}));
    EXPECT_EQ(command->m_sourceNetIds, (KpNetIDList{netIdOf(a.get()), netIdOf(b.get())}));
    EXPECT_NE(netIdOf(pasted[0]), netIdOf(a.get()));
    EXPECT_EQ(boxOf(a.get()).topLeft(), QPointF(100, 60)) << "the sources stay";

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get()}));
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), pasted[0], pasted[1]}));

    // Without the network option the record holds the common attributes only.
    QString local;
    command->ToString(saveBaseInformation, &local);
    for (const char* own : {"Paste=", "PosX", "SourceItemsNetID"}) EXPECT_FALSE(local.contains(QLatin1String(own))) << own;
    Board other;
    IKpCommand* loaded = throughFile(f, other, command);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(static_cast<CKpCommandItemsPaste*>(loaded)->m_text.isEmpty());
    EXPECT_TRUE(static_cast<CKpCommandItemsPaste*>(loaded)->m_sourceNetIds.isEmpty());
    EXPECT_EQ(idsOf(loaded), idsOf(command));

    // A peer copies its own sources under the sender's NetIDs and places
    // them at the same point; one lacking the first source places nothing.
    struct Case {
        const char* what;
        bool hasFirst;
        qsizetype made;
    } cases[] = {{"both sources", true, 2}, {"the first source missing", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board peer;
        peer.slide()->SetNetID(s);
        if (c.hasFirst) peer.twin(a.get());
        auto pb = peer.twin(b.get());
        // The peer copies its own b, so its twin needs the lock as well for the pasted item to
        // come out locked.
        kp::query<IKpItemProperties>(pb.get())->put_LockIn(VARIANT_TRUE);
        const qsizetype before = peer.shown().size();
        ASSERT_EQ(peer.receive(published(command)), S_OK);
        ASSERT_EQ(peer.shown().size(), before + c.made);
        // With nothing placed there is no third or fourth item, and the indexing below would run
        // past the end.
        if (!c.made) continue;
        EXPECT_EQ(peer.shownIds().mid(2), (QList<uint64_t>{netIdOf(pasted[0]), netIdOf(pasted[1])}));
        EXPECT_EQ(boxOf(peer.shown()[2]).topLeft(), QPointF(400, 310));
        EXPECT_EQ(boxOf(peer.shown()[3]).topLeft(), QPointF(420, 300));
        EXPECT_TRUE(locked(peer.shown()[3]));
    }
}

TEST(ItemsPaste, APastedGroupGetsFreshIdsForAllItsMembers) {
    Board f;
    auto g1 = f.addProbe(0, 0), g2 = f.addProbe(30, 0);
    kp::ComPtr<IKpPrimitiveItem> group;
    ASSERT_EQ(f.range({g1.get(), g2.get()})->Group(group.put()), S_OK);
    const auto pasted = paste(f, kp::input::ItemRangeText({group.get()}), 200, 200);
    ASSERT_EQ(pasted.size(), 1u);
    const auto members = membersOf(pasted[0]);
    ASSERT_EQ(members.size(), 2u);
    const KpNetIDList fresh{netIdOf(pasted[0]), netIdOf(members[0]), netIdOf(members[1])};
    // None of the three old ids may turn up among the new ones: if a pasted member kept its id,
    // one id would name two items on the slide.
    for (uint64_t old : {netIdOf(group.get()), netIdOf(g1.get()), netIdOf(g2.get())}) EXPECT_FALSE(fresh.contains(old));
    // The whole list holds the slide, the new group and then its members, the same order as for a
    // deleted group.
    EXPECT_EQ(wholeOf(f.last()), (KpNetIDList{f.slide()->netId()} << fresh));
    EXPECT_EQ(boxOf(pasted[0]).topLeft(), QPointF(200, 200));
}

// The clipboard function goes through the same command as a direct submit, so it adds one undo
// step under the same name.
TEST(ItemsPaste, TheClipboardPasteIsOneCommandAndRefusesFilesOutsideTheDocument) {
    Board f;
    auto a = f.addProbe(10, 10);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> pasted;
    const int before = f.undoable();
    ASSERT_EQ(kp::input::PasteItemRange(f.presentation.get(), kp::input::ItemRangeText({a.get()}), 50, 60, &pasted), S_OK);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(f.undoable(), before + 1);
    QString name;
    f.last()->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Item_Paste"));
    // The three paths stand for the forms to be refused: climbing out with dots, absolute from the
    // root, and with a drive letter.
    for (const char* path : {"../../etc/passwd", "/etc/passwd", "C:\\x.png"}) {
        const QString text = QStringLiteral("<KpSelectionItemRange><KpProbeItem BackFile=\"%1\"/></KpSelectionItemRange>")
                                 .arg(QString::fromLatin1(path));
        EXPECT_EQ(kp::input::PasteItemRange(f.presentation.get(), text, 0, 0), E_INVALIDARG) << path;
    }
    // Still one step more than at the start, from the good paste: a refused text must fail before
    // any command is recorded.
    EXPECT_EQ(f.undoable(), before + 1);
}

TEST(ItemRangeMirror, CopiesAreTurnedOverBesideTheSourcesAndAPeerMirrorsItsOwn) {
    Board f;
    auto a = f.addProbe(10, 0), b = f.addProbe(40, 0);
    kp::ComPtr<IKpPrimitiveItemRange> mirrored;
    // Right with the reference x = 100 turns each source over that vertical line. An edge at x
    // goes to 200 - x, so the right edge 30 of the first box becomes the left edge 170 of its
    // copy.
    ASSERT_EQ(f.range({a.get(), b.get()})->Mirror(Right, 100, 0, mirrored.put()), S_OK);
    const auto copies = kptest::rangeItems(mirrored.get());
    ASSERT_EQ(copies.size(), 2u);
    const uint64_t s = f.slide()->netId();
    IKpCommand* command = f.last();
    EXPECT_EQ(idsOf(command), (KpNetIDList{s, netIdOf(a.get()), netIdOf(copies[0]), netIdOf(b.get()), netIdOf(copies[1])}));
    // The pairs of source and copy are in the first list only. The whole list leaves the sources
    // out, because playing the command back or undoing it touches nothing but the copies.
    EXPECT_EQ(wholeOf(command), (KpNetIDList{s, netIdOf(copies[0]), netIdOf(copies[1])}));
    EXPECT_FLOAT_EQ(float(boxOf(copies[0]).left()), 170.0f);  // 10..30 turned over x = 100
    EXPECT_FLOAT_EQ(float(boxOf(a.get()).left()), 10.0f);

    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get()}));
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[0], copies[1]}));
    KpPlayerNetIDs onlyFirst({netIdOf(copies[0])});
    EXPECT_EQ(command->PlayBackUndo(onlyFirst.value()), S_OK);
    EXPECT_EQ(f.shown(), (Items{a.get(), b.get(), copies[1]}));
    EXPECT_EQ(command->LocalPlayBack(onlyFirst.value(), nullptr), S_OK);
    // For null the answer depends on the direction: forward playback fails with E_FAIL, while undo
    // playback returns S_FALSE.
    EXPECT_EQ(command->LocalPlayBack(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(command->PlayBackUndo(nullptr), S_FALSE);

    // Direction and references travel only with the network option;
    // "DirectionType" 0 is never written.
    QString local, network;
    command->ToString(saveBaseInformation, &local);
    command->ToString(SaveFileOption(saveBaseInformation | saveNetworkInformation), &network);
    EXPECT_FALSE(local.contains(QLatin1String("MxRef")));
    EXPECT_TRUE(network.contains(QLatin1String("DirectionType=\"1\""))) << network.toStdString();
    // The pattern has no closing quote, so it matches whatever decimals the number is written
    // with.
    EXPECT_TRUE(network.contains(QLatin1String("MxRef=\"100")));
    Board other;
    IKpCommand* loaded = throughFile(f, other, command);
    ASSERT_TRUE(loaded);
    // The command was made with Right, but a file record carries no direction, so the loaded one
    // falls back to Left.
    EXPECT_EQ(static_cast<CKpCommandItemRangeMirror*>(loaded)->m_direction, Left);

    // Peers: both sources, the first one missing, and records that end with
    // a source without its copy or carry an unknown direction.
    const QString pairs = QStringLiteral("%1,%2,%3,%4,%5,").arg(s).arg(netIdOf(a.get())).arg(netIdOf(copies[0]))
                              .arg(netIdOf(b.get())).arg(netIdOf(copies[1]));
    // This list stops after the second source, so b has no id for its copy. The complete pair
    // before it must still be carried out.
    const QString odd = QStringLiteral("%1,%2,%3,%4,").arg(s).arg(netIdOf(a.get())).arg(netIdOf(copies[0]))
                            .arg(netIdOf(b.get()));
    // The field made holds the ids expected behind the peer's own items, in order, and left is the
    // left edge of the first of them, unused when nothing is made. The 170 in the last row cannot
    // tell Left from Right, since both turn the box over the same vertical line; the row shows
    // that the unknown value neither fails nor blocks the mirror.
    struct Case {
        const char* what;
        QString record;
        bool hasFirst;
        QList<uint64_t> made;
        float left;
    } cases[] = {
        {"both sources", published(command), true, {netIdOf(copies[0]), netIdOf(copies[1])}, 170},
        {"the first source missing", published(command), false, {}, 0},
        {"a source without its copy",
         QStringLiteral("<ItemRange_Mirror Name=\"ItemRange_Mirror\" NetID=\"91\" IDs=\"%1\" DirectionType=\"1\" MxRef=\"100\"/>").arg(odd),
         true, {netIdOf(copies[0])}, 170},
        {"an unknown direction keeps Left",
         QStringLiteral("<ItemRange_Mirror Name=\"ItemRange_Mirror\" NetID=\"92\" IDs=\"%1\" DirectionType=\"9\" MxRef=\"100\"/>").arg(pairs),
         true, {netIdOf(copies[0]), netIdOf(copies[1])}, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board peer;
        peer.slide()->SetNetID(s);
        if (c.hasFirst) peer.twin(a.get());
        peer.twin(b.get());
        // The peer starts with two items or one, depending on the case, so the new ones are found
        // from this count on and not from a fixed index.
        const qsizetype before = peer.shown().size();
        ASSERT_EQ(peer.receive(c.record), S_OK);
        EXPECT_EQ(peer.shownIds().mid(before), c.made);
        if (!c.made.isEmpty()) EXPECT_FLOAT_EQ(float(boxOf(peer.shown()[before]).left()), c.left);
    }
}

TEST(ItemRangeClipboard, CopyLeavesTheItemsCutTakesThemAndBothPasteBack) {
    // Qt's clipboard needs a running GUI application, so this must come before the first copy or
    // cut.
    kptest::ensureGuiApp();
    Board f;
    auto a = f.addProbe(10, 10), b = f.addProbe(40, 10);
    struct Case {
        const char* what;
        bool cut;
        // Both cases run on the same board, and the copies pasted in the first are still there in
        // the second. The counts are therefore taken afresh or relative to the state before.
        qsizetype shownAfter;  // a and b, before the paste
    } cases[] = {{"copy", false, 2}, {"cut", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = f.undoable();
        QString text;
        auto range = f.range({a.get(), b.get()});
        ASSERT_EQ(c.cut ? range->Cut(&text) : range->Copy(&text), S_OK);
        EXPECT_EQ(text.count(QStringLiteral("<KpProbeItem")), 2);
        QString board;
        ASSERT_TRUE(kp::input::ReadRegisteredClipboardText(kp::input::kItemRangeFormat, &board));
        EXPECT_EQ(board, text);
        EXPECT_EQ(f.undoable(), before + (c.cut ? 1 : 0));
        // Only a and b are counted, by id. The number of shown items would not do: in the cut case
        // the two items pasted earlier remain although both sources are gone.
        qsizetype left = 0;
        for (IKpPrimitiveItem* item : {a.get(), b.get()})
            if (f.list()->FindItemByNetID(List::Shown, netIdOf(item))) ++left;
        EXPECT_EQ(left, c.shownAfter);
        const qsizetype shown = f.shown().size();
        std::vector<kp::ComPtr<IKpPrimitiveItem>> pasted;
        ASSERT_EQ(kp::input::PasteItemRange(f.presentation.get(), board, 0, 0, &pasted), S_OK);
        EXPECT_EQ(pasted.size(), 2u);
        EXPECT_EQ(f.shown().size(), shown + 2);
        if (c.cut) {
            // The steps come off in reverse order: the first undo removes the pasted items, and
            // only the second brings a and b back.
            ASSERT_EQ(f.ip()->UndoCommand(), S_OK);  // the paste
            ASSERT_EQ(f.ip()->UndoCommand(), S_OK);  // the cut
            EXPECT_TRUE(f.list()->FindItemByNetID(List::Shown, netIdOf(a.get())));
        }
    }
    EXPECT_EQ(f.range({})->Copy(nullptr), E_FAIL) << "nothing to copy";
}

} // namespace

// The structural commands between two presentations joined in one process
// by a loopback sink: every record the teacher's board publishes reaches
// the pupil's board, which ends up with the same shown items after each
// step; the whole history then goes through a command file.
TEST(ItemRangeCommandsOverTheNetwork, ThePupilsBoardFollowsEveryStepAndTheHistoryReadsBack) {
    Board teacher, pupil;
    // Every record addresses its slide by id, so both boards must agree on it before the first one
    // is delivered.
    pupil.slide()->SetNetID(teacher.slide()->netId());
    kp::ComPtr<LoopbackSink> sink = LoopbackSink::create();
    sink->senderFolder = teacher.root.path() + QLatin1Char('/');
    sink->peerFolder = pupil.root.path() + QLatin1Char('/');
    DWORD cookie = 0;
    ASSERT_EQ(teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
    // Making the board may already have left commands in the history. Only those from this count
    // on belong to the lesson and are compared at the end.
    const qsizetype historyBefore = teacher.presentation->commandBuffer()->Local().Count();
    // Carries one step across: waits for the publisher, hands its records to the pupil in order,
    // lets the pupil process them and then compares ids and top left corners in shown order. A
    // failed ASSERT leaves only this lambda, so the test goes on with the next step.
    auto deliver = [&](const char* step) {
        SCOPED_TRACE(step);
        // Publishing may still be going on when the teacher's call returns. Taking the records
        // without this wait could find none, or only a part of them.
        ASSERT_TRUE(teacher.presentation->commandBuffer()->Publish().Publisher().WaitIdle(3000));
        const QList<QByteArray> records = sink->takeRecords();
        ASSERT_FALSE(records.isEmpty());
        for (const QByteArray& r : records)
            ASSERT_EQ(pupil.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0),
                      S_OK);
        ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
        EXPECT_EQ(pupil.shownIds(), teacher.shownIds());
        std::vector<QPointF> mine, theirs;
        for (IKpPrimitiveItem* item : teacher.shown()) mine.push_back(boxOf(item).topLeft());
        for (IKpPrimitiveItem* item : pupil.shown()) theirs.push_back(boxOf(item).topLeft());
        EXPECT_EQ(theirs, mine);
    };
    auto a = teacher.addProbe(0, 0), b = teacher.addProbe(30, 0), c = teacher.addProbe(60, 0);
    deliver("items made");
    ASSERT_EQ(pupil.shown().size(), 3u);
    kp::ComPtr<IKpPrimitiveItem> group;
    ASSERT_EQ(teacher.range({a.get(), b.get()})->Group(group.put()), S_OK);
    deliver("grouped");
    kp::ComPtr<IKpPrimitiveItemRange> members;
    ASSERT_EQ(group->UnGroup(members.put()), S_OK);
    deliver("ungrouped");
    kp::ComPtr<IKpPrimitiveItemRange> cloned, mirrored;
    ASSERT_EQ(teacher.range({c.get()})->Clone(0, 0, cloned.put()), S_OK);
    deliver("cloned");
    ASSERT_EQ(teacher.range({b.get()})->Mirror(Right, 0, 0, mirrored.put()), S_OK);
    deliver("mirrored");
    std::vector<kp::ComPtr<IKpPrimitiveItem>> pasted;
    ASSERT_EQ(kp::input::PasteItemRange(teacher.presentation.get(), kp::input::ItemRangeText({a.get(), c.get()}), 300,
                                        200, &pasted),
              S_OK);
    deliver("pasted");
    ASSERT_EQ(teacher.range({a.get(), c.get()})->Delete(), S_OK);
    deliver("deleted");
    // Three items, one clone, one mirrored copy and two pasted items make seven, since ungrouping
    // gave a and b back; deleting a and c leaves five.
    ASSERT_EQ(teacher.shown().size(), 5u);  // b, two copies, two pasted
    sink->release();
    teacher.presentation->m_networkEvents.Unadvise(cookie);

    // The history written to a command file and read back: the same
    // commands with the same ids.
    const auto& history = teacher.presentation->commandBuffer()->Local();
    QList<IKpCommand*> made;
    for (qsizetype i = historyBefore; i < history.Count(); ++i) made.append(history.At(i));
    // One name per command in the order of the steps: each of the three probes is a create command
    // of its own, and each later step is exactly one command, the paste included.
    const QStringList names{"Item_Create", "Item_Create", "Item_Create", "ItemRange_Group", "Item_Ungroup",
                            "Item_Clone", "ItemRange_Mirror", "Item_Paste", "ItemRange_Delete"};
    ASSERT_EQ(made.size(), names.size());
    const QString path = teacher.root.file(QStringLiteral("Lesson.cnd"));
    ASSERT_EQ(teacher.presentation->commandBuffer()->SaveCommandPump(path, saveBaseInformation, {made}), S_OK);
    // The reader has neither the teacher's slide id nor any of the items, so loading a history
    // must not depend on finding them.
    Board reader;
    const qsizetype readBefore = reader.presentation->commandBuffer()->Local().Count();
    KpCommandLoadReport report;
    ASSERT_EQ(reader.presentation->commandBuffer()->LoadCommandPump(path, &report), S_OK)
        << report.errors.join('\n').toStdString();
    const auto& read = reader.presentation->commandBuffer()->Local();
    ASSERT_EQ(read.Count() - readBefore, names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name;
        read.At(readBefore + i)->get_Name(&name);
        EXPECT_EQ(name, names[i]);
        // The ids are compared in order, so a list that came back complete but rearranged would
        // fail as well.
        EXPECT_EQ(idsOf(read.At(readBefore + i)), idsOf(made[i])) << names[i].toStdString();
    }
}
