// "Item_Ungroup" on the real document model: the group item's UnGroup, the
// command's record, undo and redo, a peer, playback, refusals, and a
// document written and read back after ungrouping.
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandItemUngroup.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

namespace {

using List = CKpPrimitiveItems::List;
using Items = CKpPrimitiveItems::ItemVector;

using kptest::netIdOf;

// Takes a group apart and checks that each route to the same change agrees: the group item's own
// UnGroup, undo and redo, a received record, playback, and saving and loading. The fixture leaves
// one slide showing the plain item d and above it a group of a, b and c. The tests compare the
// shown items by pointer, so the very same objects have to come back. Ungrouping hides the group
// instead of destroying it, and undo relies on that to show it again.
struct UngroupFixture : DocumentFixture {
    kp::ComPtr<IKpPrimitiveItem> a, b, c, d, group;

    UngroupFixture() {
        // The slide has to exist before the probes are added, because the items go onto the active
        // slide.
        kp::ComPtr<IKpCommand> made;
        presentation->CreateCommandByName(QStringLiteral("Slide_Create"), made.put());
        static_cast<CKpCommandSlideCreate*>(made.get())->Init(0, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, {});
        ip()->AddCommand(made.get());
        // Added first and kept out of the group, so d stays at the bottom and shows whether the
        // other items return above it.
        d = addProbe(0, 40);
        a = addProbe(0, 0);
        b = addProbe(30, 0);
        c = addProbe(60, 0);
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ip()->GetCommandItemRange(range.put());
        // The order in the range becomes the order of the children, which the tests expect as a,
        // b, c.
        for (auto* item : {a.get(), b.get(), c.get()}) range->AddPrimitiveItem(VARIANT_TRUE, item);
        presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
        kp::ComPtr<IKpCommand> grouping;
        presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), grouping.put());
        // The group item is still empty here. It gets its children from the range, so the
        // parameters must be set before the command is added.
        static_cast<CKpCommandItemRangeGroup*>(grouping.get())->SetParameters(range.get(), group.get());
        ip()->AddCommand(grouping.get());
    }
    CKpPrimitiveItems* list() const { return slides()->activeSlide()->itemList(); }
    Items shown() const { return list()->items(List::Shown); }
    uint64_t slideId() const { return slides()->activeSlide()->netId(); }
    kp::ComPtr<CKpCommandItemUngroup> lastCommand() const {
        // Needs a command in the undo list. After an undo the newest entry is a different one, so
        // tests call this while the ungrouping is still done.
        IKpCommand* last = presentation->commandBuffer()->Local().UndoList().Items().back();
        QString name;
        last->get_Name(&name);
        EXPECT_EQ(name, QStringLiteral("Item_Ungroup"));
        return kp::ComPtr<CKpCommandItemUngroup>(static_cast<CKpCommandItemUngroup*>(last));
    }
    std::vector<IKpPrimitiveItem*> rangeItems(IKpPrimitiveItemRange* range) const { return kptest::rangeItems(range); }
    IKpPrimitiveItem* parentOf(IKpPrimitiveItem* item) const {
        kp::ComPtr<IKpPrimitiveItem> parent;
        item->get_ParentGroup(parent.put());
        // The result is good for comparing only: the local reference ends on return, and it is the
        // fixture's group member that keeps the group alive.
        return parent.get();
    }
};

TEST(ItemUngroup, UngroupUndoRedoAndTheRecord) {
    UngroupFixture f;
    ASSERT_EQ(f.shown(), (Items{f.d.get(), f.group.get()}));
    kp::ComPtr<IKpPrimitiveItemRange> children;
    ASSERT_EQ(f.group->UnGroup(children.put()), S_OK);
    ASSERT_TRUE(children);
    EXPECT_EQ(f.rangeItems(children.get()), (std::vector<IKpPrimitiveItem*>{f.a.get(), f.b.get(), f.c.get()}));
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.a.get(), f.b.get(), f.c.get()}));
    // The five are d, a, b, c and the hidden group.
    EXPECT_EQ(f.list()->GetItemCount(List::All), 5) << "ungrouping destroys nothing";
    EXPECT_EQ(f.parentOf(f.a.get()), nullptr) << "ungrouped items can be grouped again";

    auto command = f.lastCommand();
    // The record's order is the slide, then the group, then the children in their order within the
    // group.
    EXPECT_EQ(command->m_ids, (KpNetIDList{f.slideId(), netIdOf(f.group.get()), netIdOf(f.a.get()),
                                           netIdOf(f.b.get()), netIdOf(f.c.get())}));
    EXPECT_TRUE(command->m_wholeNetIds.isEmpty());
    LONG need = 0;
    command->IsNeedItemCommands(netIdOf(f.a.get()), &need);
    EXPECT_EQ(need, 0);
    // The record counts as needed for its slide but not for a single child, as the query above
    // shows.
    command->IsNeedSlideCommands(f.slideId(), &need);
    EXPECT_EQ(need, 1);
    QString text;
    command->ToString(saveBaseInformation | saveNetworkInformation, &text);
    kp::xml::Document doc = kp::xml::Document::fromXml(text);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Item_Ungroup"));
    // Which items belong to the group is stored through the IDs alone, without a separate
    // attribute.
    EXPECT_FALSE(text.contains(QLatin1String("Group=")));

    // Undo: the group comes back on top, its children hidden and in it again.
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.group.get()}));
    EXPECT_EQ(f.parentOf(f.b.get()), f.group.get());
    QList<uint64_t> ids;
    void* object = nullptr;
    // CollectChildNetIDs belongs to the implementing class, not to the item interface. The cast
    // holds because the fixture created this item as a KpGroupItem.
    f.group->GetCOMObj(&object);
    static_cast<CKpGroupItem*>(object)->CollectChildNetIDs(ids);
    EXPECT_EQ(ids.size(), 3) << "the group keeps its children";
    ASSERT_EQ(f.ip()->RedoCommand(), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.a.get(), f.b.get(), f.c.get()}));
    EXPECT_EQ(f.parentOf(f.b.get()), nullptr);

    // The ungrouped items group again.
    kp::ComPtr<IKpPrimitiveItemRange> again;
    f.ip()->GetCommandItemRange(again.put());
    again->AddPrimitiveItem(VARIANT_TRUE, f.a.get());
    again->AddPrimitiveItem(VARIANT_TRUE, f.b.get());
    kp::ComPtr<IKpPrimitiveItem> second;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), second.put());
    kp::ComPtr<IKpCommand> grouping;
    f.presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), grouping.put());
    // Accepting the parameters is the whole check: a child that still had a parent group would not
    // be free to join another. The command is not added, so the slide stays as it is.
    EXPECT_EQ(static_cast<CKpCommandItemRangeGroup*>(grouping.get())->SetParameters(again.get(), second.get()), S_OK);
}

TEST(ItemUngroup, APeerAndThePlayerFollowTheRecord) {
    UngroupFixture f;
    // The caller may pass null when it does not want the range of children.
    ASSERT_EQ(f.group->UnGroup(nullptr), S_OK);
    QString text;
    // The text is taken before the undo, while the ungrouping is still the newest command in the
    // undo list.
    f.lastCommand()->ToString(saveBaseInformation | saveNetworkInformation, &text);
    // Brings the group back, so that this same document can play the peer that still shows it.
    ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
    ASSERT_EQ(f.shown(), (Items{f.d.get(), f.group.get()}));

    // A received record dissolves the group shown here the same way.
    kp::ComPtr<IKpCommand> received;
    ASSERT_EQ(f.presentation->CreateCommandByName(QStringLiteral("Item_Ungroup"), received.put()), S_OK);
    ASSERT_EQ(received->FromString(text, loadBaseInformation | loadNetworkInformation), S_OK);
    received->put_NetCommand(-1);
    ASSERT_EQ(f.ip()->AddCommand(received.get()), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.a.get(), f.b.get(), f.c.get()}));

    // Playback: a null list does nothing; an own record replays as a redo
    // and plays back undone as an undo.
    kp::ComPtr<IKpCommand> played;
    f.presentation->CreateCommandByName(QStringLiteral("Item_Ungroup"), played.put());
    // Loaded without the network part and without put_NetCommand, so this one counts as the
    // document's own record.
    played->FromString(text, loadBaseInformation);
    // A pointer to a single zero names no item, yet it is not null: the calls below act on the
    // whole record with it, while a null pointer gives S_FALSE and changes nothing.
    LONG list = 0;
    EXPECT_EQ(played->PlayBackUndo(nullptr), S_FALSE);
    EXPECT_EQ(f.shown().size(), 4u);
    EXPECT_EQ(played->PlayBackUndo(&list), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.group.get()}));
    EXPECT_EQ(played->LocalPlayBack(nullptr, nullptr), S_FALSE);
    EXPECT_EQ(played->LocalPlayBack(&list, nullptr), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.a.get(), f.b.get(), f.c.get()}));
    // With the execute type set to undo, PlayBackRedo brings the group back instead of dissolving
    // it.
    played->put_ExecuteType(cmdExecuteUndo);
    EXPECT_EQ(played->PlayBackRedo(&list), S_OK);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.group.get()}));

    // A record naming a slide that is gone, or too few ids, changes nothing.
    for (const QString& bad : {QStringLiteral("<Item_Ungroup IDs=\"1,%1,\"/>").arg(netIdOf(f.group.get())),
                               QStringLiteral("<Item_Ungroup IDs=\"%1,\"/>").arg(f.slideId())}) {
        // The first record names slide 1, which does not exist here; the second has a slide but no
        // group. Redo and Undo both still return S_OK, so the shown items are what tells that
        // nothing happened.
        kp::ComPtr<IKpCommand> odd;
        f.presentation->CreateCommandByName(QStringLiteral("Item_Ungroup"), odd.put());
        odd->FromString(bad, loadBaseInformation);
        EXPECT_EQ(odd->Redo(), S_OK);
        EXPECT_EQ(odd->Undo(), S_OK);
        EXPECT_EQ(f.shown(), (Items{f.d.get(), f.group.get()})) << bad.toStdString();
    }
}

TEST(ItemUngroup, RefusesWhatIsNoShownGroup) {
    UngroupFixture f;
    const int before = f.presentation->commandBuffer()->Local().UndoList().Count();
    kp::ComPtr<IKpPrimitiveItemRange> range;
    // The plain item refuses by itself with E_FAIL, while the command's SetParameters refuses the
    // same item with E_INVALIDARG.
    EXPECT_EQ(f.d->UnGroup(range.put()), E_FAIL) << "a plain item is no group";
    EXPECT_FALSE(range);
    kp::ComPtr<IKpCommand> made;
    f.presentation->CreateCommandByName(QStringLiteral("Item_Ungroup"), made.put());
    auto* command = static_cast<CKpCommandItemUngroup*>(made.get());
    EXPECT_EQ(command->SetParameters(nullptr, range.put()), E_INVALIDARG);
    EXPECT_EQ(command->SetParameters(f.d.get(), range.put()), E_INVALIDARG);
    // A group already dissolved (hidden) is refused: its undo would show it.
    ASSERT_EQ(f.group->UnGroup(nullptr), S_OK);
    // The second attempt fails with the code that SetParameters gives, and the range stays empty.
    EXPECT_EQ(f.group->UnGroup(range.put()), E_INVALIDARG);
    EXPECT_FALSE(range);
    // Exactly one more than before: the successful ungrouping is recorded and none of the refusals
    // is.
    EXPECT_EQ(f.presentation->commandBuffer()->Local().UndoList().Count(), before + 1);
    EXPECT_EQ(f.shown(), (Items{f.d.get(), f.a.get(), f.b.get(), f.c.get()}));
}

TEST(ItemUngroup, TheDocumentWrittenAfterUngroupingReadsBackUngrouped) {
    UngroupFixture f;
    ASSERT_EQ(f.group->UnGroup(nullptr), S_OK);
    kp::xml::Document doc;
    kp::xml::Element root = doc.createElement(QStringLiteral("DataManager"));
    doc.setDocumentElement(root);
    // Read back from the document, so that the slides are written below the element the document
    // holds.
    root = doc.documentElement();
    ASSERT_EQ(f.slides()->SaveToXml(doc, root, loadBaseInformation), S_OK);
    const QString xml = root.xml();
    // The hidden group is still in the list in memory but is left out of the written document.
    EXPECT_FALSE(xml.contains(QLatin1String("KpGroupItem")));

    DocumentFixture g;
    kp::xml::Document read = kp::xml::Document::fromXml(xml);
    ASSERT_EQ(g.slides()->LoadFromXml(read, read.documentElement(), loadBaseInformation), S_OK);
    ASSERT_EQ(g.slides()->visible().size(), 1u);
    CKpPrimitiveItems* list = g.slides()->GetSlideAt(0)->itemList();
    ASSERT_EQ(list->GetItemCount(List::Shown), 4);
    // Loading makes new objects, so the items are matched by NetID here and not by pointer as in
    // the other tests.
    for (auto* item : {f.d.get(), f.a.get(), f.b.get(), f.c.get()})
        EXPECT_NE(list->FindItemByNetID(List::Shown, netIdOf(item)), nullptr);
    // Searches all items and not just the shown ones, so a group that was loaded but hidden would
    // be found too.
    EXPECT_EQ(list->FindItemByNetID(List::All, netIdOf(f.group.get())), nullptr);
}

} // namespace
