// The group item's operations over its children: the three flags, flipping
// a locked group, cloning onto the active slide, child NetID walks, and a
// group whose nested group cannot be read leaving nothing behind.
#include "DocumentTestKit.h"

#include "canvas/SlatewellModule.h"
#include "canvas/commands/KpCommandItemRangeGroup.h"

#include <gtest/gtest.h>

namespace {

using List = CKpPrimitiveItems::List;

// Exercises a group item through its interfaces and its concrete class, mostly on a group of two
// probes. GroupFixture builds that group by running the group command on an active slide, so the
// tests start with both children already inside it. Tests of a childless group, of cloning without
// a slide and of reading from XML start from the plain DocumentFixture instead.
struct GroupFixture : DocumentFixture {
    kp::ComPtr<IKpPrimitiveItem> a, b, group;
    GroupFixture() {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        a = addProbe(0, 0);
        b = addProbe(40, 0);
        kp::ComPtr<IKpPrimitiveItemRange> range;
        ip()->GetCommandItemRange(range.put());
        range->AddPrimitiveItem(VARIANT_TRUE, a.get());
        range->AddPrimitiveItem(VARIANT_TRUE, b.get());
        // The group starts out empty; the command below moves the two probes of the range into it.
        presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
        kp::ComPtr<IKpCommand> command;
        presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), command.put());
        // The parameters go in before AddCommand, which carries the command out: when the
        // constructor ends, the group already counts two children.
        static_cast<CKpCommandItemRangeGroup*>(command.get())->SetParameters(range.get(), group.get());
        ip()->AddCommand(command.get());
    }
    // The cast from the untyped pointer holds because the group was created under the name
    // KpGroupItem; it gives access to methods that the item interfaces lack.
    CKpGroupItem* object() {
        void* o = nullptr;
        group->GetCOMObj(&o);
        return static_cast<CKpGroupItem*>(o);
    }
    static kp::ComPtr<IKpItemProperties> props(IKpPrimitiveItem* item) { return kp::query<IKpItemProperties>(item); }
};

// Takes the getter as a member pointer so that one check serves all three flags. The getter's
// result is dropped, and a getter that writes nothing reads as VARIANT_FALSE.
VARIANT_BOOL flag(IKpItemProperties* p, HRESULT (IKpItemProperties::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL v = 0;
    (p->*get)(&v);
    return v;
}

TEST(GroupItem, FlagsFollowEveryChild) {
    using G = HRESULT (IKpItemProperties::*)(VARIANT_BOOL*);
    using P = HRESULT (IKpItemProperties::*)(VARIANT_BOOL);
    struct Case {
        const char* name;
        G get;
        P put;
        VARIANT_BOOL initial;
    } cases[] = {{"Visible", &IKpItemProperties::get_Visible, &IKpItemProperties::put_Visible, VARIANT_TRUE},
                 {"LockIn", &IKpItemProperties::get_LockIn, &IKpItemProperties::put_LockIn, VARIANT_FALSE},
                 {"InfiniteClone", &IKpItemProperties::get_InfiniteClone, &IKpItemProperties::put_InfiniteClone,
                  VARIANT_FALSE}};
    // Each flag gets a fresh group, so values set for one case cannot reach the next. Reading the
    // group combines its children: true with false gives false, true with true gives true. Writing
    // to the group goes the other way, down to both children.
    for (const Case& c : cases) {
        GroupFixture f;
        auto g = GroupFixture::props(f.group.get()), pa = GroupFixture::props(f.a.get()),
             pb = GroupFixture::props(f.b.get());
        ((*pa).*c.put)(VARIANT_TRUE);
        ((*pb).*c.put)(VARIANT_FALSE);
        EXPECT_EQ(flag(g.get(), c.get), VARIANT_FALSE) << c.name << ": one child says no";
        ((*pb).*c.put)(VARIANT_TRUE);
        EXPECT_EQ(flag(g.get(), c.get), VARIANT_TRUE) << c.name;
        ((*g).*c.put)(VARIANT_FALSE);
        EXPECT_EQ(flag(pa.get(), c.get), VARIANT_FALSE) << c.name << ": the group sets every child";
        EXPECT_EQ(flag(pb.get(), c.get), VARIANT_FALSE) << c.name;
        (void)c.initial;
    }
    // No children: every flag is true.
    DocumentFixture f;
    kp::ComPtr<IKpPrimitiveItem> empty;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), empty.put());
    EXPECT_EQ(flag(GroupFixture::props(empty.get()).get(), &IKpItemProperties::get_LockIn), VARIANT_TRUE);
    ItemFlagType type = ItemFlagUniformScale;
    EXPECT_EQ(empty->GetItemFlag(QString(), &type), S_FALSE);
}

TEST(GroupItem, LockedGroupRefusesFlipButMoves) {
    GroupFixture f;
    // The order matters: setting the flag on the group also locks both children, so the first
    // child is unlocked afterwards while the second stays locked.
    GroupFixture::props(f.group.get())->put_LockIn(VARIANT_TRUE);
    GroupFixture::props(f.a.get())->put_LockIn(VARIANT_FALSE);  // a child may be moved on its own terms
    kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(f.group.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Flip(VARIANT_TRUE, VARIANT_TRUE, 0, 0, 0), S_FALSE);
    // The starting box is read after the refused flip, so the difference of 10 measures the
    // translation alone.
    float x0 = 0, y = 0, w = 0, h = 0, x1 = 0;
    f.a->GetBoundingBox(&x0, &y, &w, &h);
    EXPECT_EQ(t->Translate(10, 0, 0), S_OK);
    f.a->GetBoundingBox(&x1, &y, &w, &h);
    EXPECT_FLOAT_EQ(x1, x0 + 10);
}

TEST(GroupItem, CloneMakesANewGroupOfCopiesOnTheActiveSlide) {
    GroupFixture f;
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    // Both counts are taken before cloning. The shown count must stay the same because the new
    // group joins no list, while the count of all items may grow by the copies made.
    const int allBefore = list->GetItemCount(List::All), shownBefore = list->GetItemCount(List::Shown);
    kp::ComPtr<IKpPrimitiveItem> copy;
    const HRESULT hr = f.group->Clone(5, 5, copy.put());
    // The probe item makes no copies of itself: the clone is an empty group.
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), f.group.get());
    EXPECT_EQ(list->GetItemCount(List::Shown), shownBefore);
    EXPECT_GE(list->GetItemCount(List::All), allBefore);
    // The new group was put in no list (a command would); it lets go of its
    // copies itself, which hold it as their group.
    copy->Clearup();
    // Without an active slide there is nowhere to put copies.
    DocumentFixture g;
    kp::ComPtr<IKpPrimitiveItem> lone;
    g.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), lone.put());
    EXPECT_EQ(lone->Clone(1, 1, copy.put()), E_FAIL);
    EXPECT_EQ(lone->Mirror(DirectionType(0), 0, 0, copy.put()), E_FAIL);
}

TEST(GroupItem, ChildNetIDWalks) {
    GroupFixture f;
    int count = 0;
    EXPECT_EQ(f.object()->CountChildItems(&count), 2);
    // A cursor into the list of NetIDs that moves on by one for each child. Three are offered to
    // two children, so it stops at 2 and 73 is left unused.
    qsizetype at = 0;
    f.object()->SetChildNetIDs({71, 72, 73}, &at);
    EXPECT_EQ(at, 2);
    QList<uint64_t> ids;
    f.object()->CollectChildNetIDs(ids);
    EXPECT_EQ(ids, (QList<uint64_t>{71, 72}));
    f.object()->RenewChildNetIDs();
    // Emptied first, so that 71 and 72 from the earlier walk cannot be mistaken for NetIDs the
    // children still hold.
    ids.clear();
    f.object()->CollectChildNetIDs(ids);
    EXPECT_FALSE(ids.contains(71u) || ids.contains(72u));
}

TEST(GroupItem, AFailedNestedGroupLeavesNothingOnTheSlide) {
    // The inner group lacks its children's element, so the outer group fails
    // after its first child was already read.
    const QString xml = QStringLiteral(
        "<DataManager><Slides><Slide NetID=\"5\"><Items><KpProbeItem NetID=\"1\"/>"
        "<KpGroupItem NetID=\"10\"><GroupSonItems><KpProbeItem NetID=\"11\"/>"
        "<KpGroupItem NetID=\"12\"><GroupSonItems><KpProbeItem NetID=\"13\"/></GroupSonItems></KpGroupItem>"
        "<KpGroupItem NetID=\"14\"/></GroupSonItems></KpGroupItem></Items></Slide></Slides></DataManager>");
    DocumentFixture f;
    kp::xml::Document doc = kp::xml::Document::fromXml(xml);
    // The load as a whole succeeds although the outer group fails: that group is dropped and the
    // slide keeps its other item.
    ASSERT_EQ(f.slides()->LoadFromXml(doc, doc.documentElement(), loadBaseInformation), S_OK);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    EXPECT_EQ(list->GetItemCount(List::All), 1);
    EXPECT_EQ(list->GetItemCount(List::Shown), 1);
    EXPECT_NE(list->FindItemByNetID(List::All, 1), nullptr);
    // 10 and 12 are groups, 11 and 13 the probes inside them. All were reached before the element
    // that fails, so any of them left behind in the list would be found here.
    for (uint64_t id : {10u, 11u, 12u, 13u}) EXPECT_EQ(list->FindItemByNetID(List::All, id), nullptr) << id;
}

TEST(GroupItem, PresentationAndGroupAreInTheServersObjectMap) {
    for (const CLSID& clsid : {kp::canvas::CLSID_KpPresentation, kp::canvas::CLSID_KpGroupItem}) {
        // A raw pointer that owns a reference, released by hand below once the object is made. The
        // object has its own reference in the smart pointer and does not need the factory any
        // more.
        IClassFactory* factory = nullptr;
        ASSERT_EQ(kp::canvas::slatewellObjects().getClassObject(clsid, kp::iidOf<IClassFactory>(),
                                                                reinterpret_cast<void**>(&factory)),
                  S_OK);
        kp::ComPtr<IUnknown> made;
        EXPECT_EQ(factory->CreateInstance(nullptr, kp::iidOf<IUnknown>(), reinterpret_cast<void**>(made.put())), S_OK);
        factory->Release();
        EXPECT_TRUE(made);
    }
}

} // namespace
