// Item creation and item data update commands on the test document: adding
// items, undo and redo, the network form and re-execution on a peer.
#include "canvas/commands/KpCommandItemDataUpdate.h"
#include "tests/support/KpCommandTestKit.h"

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Runs the item create and item data update commands on a document with two slides, 1001 and 1002,
// of which 1002 is active. A test adds items through an item list, drives the command buffer or
// the command itself, then reads the outcome from the slide's two lists: whole keeps an item once
// it was added, shown holds it only while it is visible. The peer tests take the text of the last
// published record and feed it to a second document through receive. There slide and item are
// found by NetID, so a peer needs a slide numbered 1002 as well.
class ItemCommands : public ::testing::Test {
protected:
    void SetUp() override {
        slide1 = doc->addSlide(1001);
        slide2 = doc->addSlide(1002);
        doc->activate(1);
    }
    // Adds an item through slide 1's item list (slide 2 is active).
    kp::ComPtr<TestItem> addItem(const QString& text = {}) {
        // The box has its corner at (10, 20) and is 30 wide and 40 high; the tests of undo and
        // data update expect exactly this rectangle among the slide's invalidated areas.
        kp::ComPtr<TestItem> item = TestItem::make(10, 20, 30, 40, text);
        kp::ComPtr<IKpPrimitiveItems> items;
        slide1->get_PrimitiveItems(items.put());
        EXPECT_EQ(items->AddPrimitiveItem(0, item->primitive(), 1), S_OK);
        return item;
    }
    // The cast is unchecked, so this may be called only while a create command is the newest entry
    // of the undo list. After an undo the pointer has to come from an earlier call or from
    // Local().At().
    CKpCommandItemCreate* lastCreate() {
        return static_cast<CKpCommandItemCreate*>(doc->buffer->Local().UndoList().Last());
    }
    // The record a peer receives: the published copy in its network form.
    QString publishedText() {
        // Callers turn networkSink on before they add the command whose record they want, and
        // Last() then picks the newest published one.
        const CKpCommandsPublish& publish = doc->buffer->Publish();
        EXPECT_FALSE(publish.IsEmpty());
        QString text;
        publish.Last()->ToString(saveBaseInformation | saveNetworkInformation, &text);
        return text;
    }
    // A peer receives a record: made by name, read, marked as received, added.
    static void receive(TestPresentation* peer, const QString& name, const QString& text) {
        kp::ComPtr<IKpCommand> command;
        // A failing ASSERT leaves only this function; the calling test runs on with the peer as it
        // was at that point.
        ASSERT_EQ(peer->buffer->CreateCommandByName(name, command.put()), S_OK);
        ASSERT_EQ(command->FromString(text, loadBaseInformation | loadNetworkInformation), S_OK);
        // The mark has to be set before AddCommand, because adding is what performs the record on
        // the peer.
        command->put_NetCommand(VARIANT_TRUE);
        ASSERT_EQ(peer->AddCommand(command.get()), S_OK);
    }

    // Google Test builds a new fixture for each test, so the document, its undo list and its
    // running number start afresh every time.
    kp::ComPtr<TestPresentation> doc = TestPresentation::create();
    kp::ComPtr<TestSlide> slide1, slide2;
};

} // namespace

TEST_F(ItemCommands, AddedItemGoesToTheActiveSlideWithNetIDAndNumber) {
    // Starting at 7 makes the numbering visible: the first item gets 7, the second 8, and 9 is
    // left for the next one.
    doc->runningItemNumber = 7;
    auto first = addItem();
    auto second = addItem();
    // The items went in through slide 1's list, yet the active slide decides where they land.
    EXPECT_TRUE(slide1->whole.isEmpty());
    ASSERT_EQ(slide2->shown.size(), 2);
    EXPECT_EQ(slide2->whole.size(), 2);
    // The id list of a create command starts with the slide and ends with the item it made.
    EXPECT_EQ(lastCreate()->m_ids, (KpNetIDList{1002, second->netId()}));
    EXPECT_NE(first->netId(), 0u);
    EXPECT_GT(second->netId(), first->netId());
    EXPECT_EQ(first->m_id, 7u);
    EXPECT_EQ(second->m_id, 8u);
    EXPECT_EQ(doc->runningItemNumber, 9u);
    EXPECT_EQ(first->m_canvasWnd, 77);
    EXPECT_TRUE(first->m_defaultCreatingPainter);
    EXPECT_EQ(slide2->draws, (QStringList{QStringLiteral("item %1").arg(first->netId()),
                                          QStringLiteral("item %1").arg(second->netId())}));
    // One reference is the local variable's, the other the whole list's. The shown list adds none,
    // so an item must stay in whole for as long as it is shown.
    EXPECT_EQ(first->refCount(), 2u) << "the whole item list holds a reference; the command none";
}

TEST_F(ItemCommands, UndoHidesAndRedoShowsAtTheEnd) {
    // The option is set before the commands run, so that the dual board notices can be counted at
    // the end.
    doc->buildOptions << QStringLiteral("BO_Twinpane");
    auto a = addItem();
    auto b = addItem();
    // The item is selected first so that the fall back to StateStatic, checked after the undo, can
    // be seen.
    a->put_StateType(StateSelect);
    // Undo b, undo a, redo a: a is shown again; b stays hidden but kept.
    doc->UndoCommand();
    // Undo takes the newest command first, so b disappears before a.
    EXPECT_EQ(slide2->shownIds(), QList<uint64_t>{a->netId()});
    doc->UndoCommand();
    EXPECT_TRUE(slide2->shown.isEmpty());
    EXPECT_EQ(slide2->whole.size(), 2) << "undo never destroys";
    EXPECT_EQ(a->m_state, StateStatic);
    EXPECT_EQ(slide2->invalidated.last(), QRectF(10, 20, 30, 40));
    doc->RedoCommand();
    doc->RedoCommand();
    EXPECT_EQ(slide2->shownIds(), (QList<uint64_t>{a->netId(), b->netId()}));
    // Two undos and two redos make the four notices.
    EXPECT_EQ(doc->dualBoardNotices.size(), 4);
    EXPECT_EQ(doc->dualBoardNotices.first(), QStringLiteral("ItemUpdateNotify 1"));

    // Reordered: hide a alone by an undo record played back, then redo it: it comes back at the end.
    auto* createA = static_cast<CKpCommandItemCreate*>(doc->buffer->Local().At(0));
    // DoUndo and DoRedo are called on the command itself, past the buffer, so a can be hidden
    // while the later item b stays shown. Redo appends: from [a, b] the list becomes [b], then [b,
    // a].
    createA->DoUndo();
    createA->DoRedo();
    EXPECT_EQ(slide2->shownIds(), (QList<uint64_t>{b->netId(), a->netId()}));
    // The item is already shown here; without a check for that, redo would append it again and the
    // list would grow to three.
    createA->DoRedo();
    EXPECT_EQ(slide2->shown.size(), 2) << "redo of a shown item changes nothing";
}

TEST_F(ItemCommands, WithoutActiveSlideNothingIsAdded) {
    // An index of -1 leaves the document without an active slide.
    doc->activate(-1);
    kp::ComPtr<TestItem> item = TestItem::make(0, 0, 5, 5);
    kp::ComPtr<IKpPrimitiveItems> items;
    slide1->get_PrimitiveItems(items.put());
    items->AddPrimitiveItem(-1, item->primitive(), 0);
    // The slide whose list was used is no fallback: with no active slide the item goes nowhere.
    EXPECT_TRUE(slide1->whole.isEmpty());
    EXPECT_TRUE(slide2->whole.isEmpty());
    // A NetID of 0 means that none was given, since the item never entered a slide.
    EXPECT_EQ(item->netId(), 0u);
    // The command still reaches the undo list, only with no ids, so undo and redo must cope with
    // an empty id list.
    EXPECT_TRUE(lastCreate()->m_ids.isEmpty());
    doc->UndoCommand();  // a command naming nothing undoes nothing
    doc->RedoCommand();
}

TEST_F(ItemCommands, CreateIsWrittenOnlyWithNetworkInformation) {
    auto item = addItem(QStringLiteral("hello"));
    QString plain, network;
    // The DPB save option alone does not bring the item's content into the record; the network
    // option does.
    lastCreate()->ToString(saveBaseInformation | saveDPBInformation, &plain);
    lastCreate()->ToString(saveBaseInformation | saveNetworkInformation, &network);
    EXPECT_FALSE(kp::xml::Document::fromXml(plain).documentElement().hasAttribute("Create"));
    const QString create = kp::xml::Document::fromXml(network).documentElement().attributeOr("Create", {});
    // The Create attribute holds a whole XML document as text, so it is parsed a second time to
    // reach the item's own element.
    const kp::xml::Element itemElement = kp::xml::Document::fromXml(create).documentElement();
    EXPECT_EQ(itemElement.tagName(), QStringLiteral("KpTestItem"));
    EXPECT_EQ(itemElement.attributeOr("Text", {}), QStringLiteral("hello"));

    // Read back: the text only with network information.
    auto read = [&](LoadFileOption option) {
        kp::ComPtr<IKpCommand> command;
        doc->buffer->CreateCommandByName(QStringLiteral("Item_Create"), command.put());
        EXPECT_EQ(command->FromString(network, option), S_OK);
        return static_cast<CKpCommandItemCreate*>(command.get())->itemText();
    };
    EXPECT_TRUE(read(loadBaseInformation).isEmpty());
    EXPECT_EQ(read(loadBaseInformation | loadNetworkInformation), create);

    // Old records carry a leading id.
    kp::ComPtr<IKpCommand> old;
    doc->buffer->CreateCommandByName(QStringLiteral("Item_Create"), old.put());
    // With the old format option the first of the three ids is dropped and 2 and 3 remain. The
    // trailing comma adds no empty id.
    old->FromString(QStringLiteral("<Item_Create IDs=\"1,2,3,\"/>"), loadBaseInformation | loadOldDpbInformation);
    EXPECT_EQ(static_cast<CKpCommandItemCreate*>(old.get())->m_ids, (KpNetIDList{2, 3}));

    // Without a slide list the network form cannot be made.
    kp::ComPtr<TestPresentation> empty = TestPresentation::create();
    kp::ComPtr<IKpCommand> orphan;
    empty->buffer->CreateCommandByName(QStringLiteral("Item_Create"), orphan.put());
    kp::xml::Document d;
    EXPECT_EQ(orphan->ToXmlElement(d, d.createElement("Item_Create"), saveNetworkInformation), E_FAIL);
}

TEST_F(ItemCommands, PeerRebuildsShowsAgainAndIgnoresRepeats) {
    doc->networkSink = true;
    auto item = addItem(QStringLiteral("from A"));
    const QString text = publishedText();

    kp::ComPtr<TestPresentation> peer = TestPresentation::create();
    // The peer's slide has the same NetID as the sender's active slide, which is how the record
    // finds its place.
    auto peerSlide = peer->addSlide(1002);
    // This item is put straight into the lists without a command, so it leaves no entry in the
    // peer's undo list and the later count of 1 belongs to the received record alone.
    kp::ComPtr<TestItem> existing = TestItem::make(0, 0, 1, 1);
    existing->put_NetID(555);
    // Starting as selected shows the handover: the rebuilt item takes the selection and this one
    // loses it.
    existing->put_StateType(StateSelect);
    peerSlide->whole << kp::ComPtr<IKpPrimitiveItem>(existing->primitive());
    peerSlide->shown << existing->primitive();

    receive(peer.get(), QStringLiteral("Item_Create"), text);
    ASSERT_EQ(peerSlide->shown.size(), 2);
    void* object = nullptr;
    // The list holds interface pointers; GetCOMObj gives the object behind one, and the cast fits
    // because the record names the type KpTestItem.
    peerSlide->shown[1]->GetCOMObj(&object);
    auto* rebuilt = static_cast<TestItem*>(object);
    EXPECT_EQ(rebuilt->netId(), item->netId()) << "the peer's item takes the command's NetID";
    EXPECT_EQ(rebuilt->text, QStringLiteral("from A"));
    EXPECT_EQ(rebuilt->m_state, StateSelect);
    EXPECT_EQ(existing->m_state, StateUnselect);
    EXPECT_EQ(peerSlide->draws.size(), 1);
    ASSERT_EQ(peer->buffer->Local().Count(), 1);
    uint64_t netId = 0;
    peer->buffer->Local().At(0)->get_NetID(&netId);
    // The received command keeps the NetID of the sender's command, apart from the NetID of the
    // item it makes.
    EXPECT_EQ(netId, static_cast<CKpCommandItemCreate*>(doc->buffer->Local().At(0))->m_netId);
    EXPECT_TRUE(peer->buffer->Publish().IsEmpty());

    // A repeat changes nothing; after a local undo it shows the same object again.
    receive(peer.get(), QStringLiteral("Item_Create"), text);
    EXPECT_EQ(peerSlide->whole.size(), 2);
    EXPECT_EQ(peerSlide->shown.size(), 2);
    // Two undos step back over both received records. The item placed by hand stays, since no
    // command put it there.
    peer->UndoCommand();
    peer->UndoCommand();
    EXPECT_EQ(peerSlide->shown.size(), 1);
    // The item is hidden but still in whole under its NetID, so the record shows that object again
    // and whole stays at two.
    receive(peer.get(), QStringLiteral("Item_Create"), text);
    EXPECT_EQ(peerSlide->whole.size(), 2) << "shown again without rebuilding";
    EXPECT_EQ(peerSlide->shownIds(), (QList<uint64_t>{555, item->netId()}));

    // Text naming an unknown item type, or not parsing, creates nothing.
    kp::ComPtr<TestPresentation> third = TestPresentation::create();
    auto thirdSlide = third->addSlide(1002);
    QString unknown = text;
    // Only the type name changes, so the record still reads well and receive expects S_OK
    // throughout; the unknown type matters when the item is to be built, and then nothing is
    // added.
    unknown.replace(QStringLiteral("KpTestItem"), QStringLiteral("KpNoSuchItem"));
    receive(third.get(), QStringLiteral("Item_Create"), unknown);
    EXPECT_TRUE(thirdSlide->whole.isEmpty());
}

TEST_F(ItemCommands, LessonPlaybackShowsAHiddenItem) {
    auto item = addItem();
    auto* create = lastCreate();
    LONG value = 0;
    // Playback of a create has something to do only while the item is hidden, and a shown item is
    // answered with E_FAIL.
    EXPECT_EQ(create->LocalPlayBack(&value, nullptr), E_FAIL) << "already shown";
    create->DoUndo();
    EXPECT_EQ(create->LocalPlayBack(&value, nullptr), S_OK);
    EXPECT_EQ(slide2->shownIds(), QList<uint64_t>{item->netId()});
    // Only the successful playback is counted, not the refused one.
    EXPECT_EQ(doc->itemPlaybacks, 1);
}

TEST_F(ItemCommands, DataUpdateCarriesContentToPeers) {
    auto item = addItem(QStringLiteral("old"));
    kp::ComPtr<IKpCommand> made;
    ASSERT_EQ(doc->buffer->CreateCommandByName(QStringLiteral("Item_DataUpdate"), made.put()), S_OK);
    auto* update = static_cast<CKpCommandItemDataUpdate*>(made.get());
    item->text = QStringLiteral("new text");
    update->SetItem(item->primitive());
    // The sink is turned on after the item was added, so the record looked at later is the data
    // update.
    doc->networkSink = true;
    doc->AddCommand(update);
    EXPECT_EQ(update->m_ids, (KpNetIDList{1002, item->netId()}));

    QString plain;
    update->ToString(saveBaseInformation, &plain);
    EXPECT_TRUE(kp::xml::Document::fromXml(plain).documentElement().hasAttribute("ItemDate"))
        << "written whatever the save option";
    kp::ComPtr<IKpCommand> copy;
    update->GetCopyCommand(copy.put());
    // A plain copy leaves the content out, while the published copy read next carries it.
    EXPECT_TRUE(static_cast<CKpCommandItemDataUpdate*>(copy.get())->itemText().isEmpty());
    const QString text = publishedText();
    EXPECT_TRUE(text.contains(QStringLiteral("new text")));

    // Undo is a no-op.
    doc->UndoCommand();
    EXPECT_EQ(slide2->shown.size(), 1);

    // The peer has the item with the old text.
    kp::ComPtr<TestPresentation> peer = TestPresentation::create();
    auto peerSlide = peer->addSlide(1002);
    kp::ComPtr<TestItem> target = TestItem::make(10, 20, 30, 40, QStringLiteral("old"));
    // The update looks its target up by NetID, so the peer's item must have the same one as the
    // sender's.
    target->put_NetID(item->netId());
    peerSlide->whole << kp::ComPtr<IKpPrimitiveItem>(target->primitive());
    peerSlide->shown << target->primitive();

    target->put_StateType(StateEdit);
    receive(peer.get(), QStringLiteral("Item_DataUpdate"), text);
    EXPECT_EQ(target->text, QStringLiteral("old")) << "dropped while the local user edits the item";
    EXPECT_TRUE(peerSlide->invalidated.isEmpty());

    target->put_StateType(StateUnselect);
    // The same record arrives a second time and now takes effect, so a record dropped during
    // editing does not block a later one.
    receive(peer.get(), QStringLiteral("Item_DataUpdate"), text);
    EXPECT_EQ(target->text, QStringLiteral("new text"));
    ASSERT_EQ(peerSlide->invalidated.size(), 1);
    EXPECT_EQ(peerSlide->invalidated[0], QRectF(10, 20, 30, 40));

    // Read without network information, the content is not taken.
    kp::ComPtr<IKpCommand> reader;
    peer->buffer->CreateCommandByName(QStringLiteral("Item_DataUpdate"), reader.put());
    reader->FromString(text, loadBaseInformation);
    EXPECT_TRUE(static_cast<CKpCommandItemDataUpdate*>(reader.get())->itemText().isEmpty());
    // Starting from -1 proves that the 0 below was written by the call.
    LONG need = -1;
    // The record does name slide 1002, but a data update answers 0 for it both here and when asked
    // about saving.
    reader->IsNeedSlideCommands(1002, &need);
    EXPECT_EQ(need, 0);
    reader->IsNeedToSaveCommands(1002, &need);
    EXPECT_EQ(need, 0);
}

TEST_F(ItemCommands, SavedWithTheSlideOnlyWhileTheItemIsShown) {
    auto item = addItem();
    auto* create = lastCreate();
    LONG need = 0;
    create->IsNeedToSaveCommands(1002, &need);
    EXPECT_EQ(need, 1);
    create->IsNeedItemCommands(item->netId(), &need);
    EXPECT_EQ(need, 1);
    // This question compares with the item's NetID only; the slide's id, though it stands first in
    // the command's list, does not match.
    create->IsNeedItemCommands(1002, &need);
    EXPECT_EQ(need, 0);
    doc->UndoCommand();
    create->IsNeedToSaveCommands(1002, &need);
    EXPECT_EQ(need, 0);
    // Belonging to the slide does not depend on visibility: with the item hidden the answer stays
    // 1, while the question about saving has turned to 0.
    create->IsNeedSlideCommands(1002, &need);
    EXPECT_EQ(need, 1);
}
