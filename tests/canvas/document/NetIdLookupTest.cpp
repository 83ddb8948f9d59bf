// Finding items and slides by NetID while the lists change under the
// lookup: every answer must be the one a scan of the list gives.
#include "tests/canvas/document/DocumentTestKit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using List = CKpPrimitiveItems::List;

uint64_t idOf(IKpPrimitiveItem* item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}

// The answer of a scan from the front.
int scan(const CKpPrimitiveItems::ItemVector& v, uint64_t id) {
    for (size_t i = 0; i < v.size(); ++i)
        if (idOf(v[i]) == id) return int(i);
    return -1;
}

kp::ComPtr<IKpPrimitiveItem> probe(uint64_t netId) {
    kp::ComPtr<CKpProbeItem> p = CKpProbeItem::create();
    kp::ComPtr<IKpPrimitiveItem> item(static_cast<IKpPrimitiveItem*>(p.get()));
    item->put_NetID(netId);
    return item;
}

} // namespace

TEST(NetIdLookup, ItemListsAnswerAsAScanThroughInsertsRemovalsAndRenames) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    std::mt19937 random(15);
    std::vector<kp::ComPtr<IKpPrimitiveItem>> made;
    uint64_t next = 1000;
    for (int step = 0; step < 3000; ++step) {
        const List which = random() % 2 ? List::All : List::Shown;
        const int count = list->GetItemCount(which);
        switch (random() % 6) {
        case 0:
        case 1: {  // append or insert anywhere (a new item, or one of the other list)
            kp::ComPtr<IKpPrimitiveItem> item = made.empty() || random() % 3 ? probe(next++) : made[random() % made.size()];
            made.push_back(item);
            list->InsertItemAt(item.get(), random() % 2 ? -1 : int(random() % (count + 1)), which);
            break;
        }
        case 2:  // take one out, often the last
            if (count) list->RemoveItemAt(which, random() % 2 ? count - 1 : int(random() % count));
            break;
        case 3:  // an item listed somewhere is given a fresh NetID
            if (!made.empty()) {
                IKpPrimitiveItem* item = made[random() % made.size()].get();
                const uint64_t old = idOf(item);
                item->put_NetID(next++);
                for (List l : {List::All, List::Shown})
                    for (uint64_t id : {old, idOf(item)}) {
                        const auto v = list->items(l);
                        int index = -7;
                        list->FindItemByNetID(l, id, &index);
                        ASSERT_EQ(index, scan(v, id)) << "step " << step << " renamed " << old << " to " << idOf(item);
                    }
            }
            break;
        default: {  // look up present, renamed-away and absent NetIDs
            const auto v = list->items(which);
            for (uint64_t id : {v.empty() ? 0 : idOf(v[random() % v.size()]), uint64_t(1000 + random() % (next - 999)),
                                next + 5}) {
                int index = -7;
                IKpPrimitiveItem* found = list->FindItemByNetID(which, id, &index);
                const int expected = scan(v, id);
                ASSERT_EQ(index, expected) << "step " << step << " id " << id;
                ASSERT_EQ(found, expected < 0 ? nullptr : v[size_t(expected)]);
            }
        }
        }
        if (step == 1500) {
            list->Clearup(VARIANT_TRUE);
            EXPECT_EQ(list->FindItemByNetID(List::All, idOf(made.back().get())), nullptr);
        }
    }
    // An item enters each list at most once, also after a rename.
    kp::ComPtr<IKpPrimitiveItem> once = probe(next++);
    list->InsertItemAt(once.get(), -1, List::All);
    once->put_NetID(next++);
    const int before = list->GetItemCount(List::All);
    list->InsertItemAt(once.get(), 0, List::All);
    EXPECT_EQ(list->GetItemCount(List::All), before);
    list->Clearup(VARIANT_TRUE);
}

TEST(NetIdLookup, SlideListFollowsInsertsRemovalsAndNewNetIDs) {
    DocumentFixture f;
    CKpSlides* slides = f.slides();
    for (int i = 0; i < 6; ++i) slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    auto check = [&](const char* when) {
        const auto v = slides->visible();
        for (size_t i = 0; i < v.size(); ++i) {
            int index = -1;
            EXPECT_EQ(slides->FindSlideByNetID(v[i]->netId(), &index), v[i]) << when;
            EXPECT_EQ(index, int(i)) << when;
        }
        int index = -1;
        EXPECT_EQ(slides->FindSlideByNetID(0xFFFFFFFFFFFFull, &index), nullptr) << when;
        EXPECT_EQ(index, 0) << when;
    };
    check("after adding");
    CKpSlide* second = slides->visible()[1];
    slides->RemoveVisibleAt(1);
    EXPECT_EQ(slides->FindSlideByNetID(second->netId()), nullptr);
    check("after a removal in the middle");
    slides->InsertVisible(second, 0);
    check("after an insert at the front");
    const uint64_t old = second->netId();
    second->SetNetID(old + 12345);
    EXPECT_EQ(slides->FindSlideByNetID(old), nullptr) << "the old NetID no longer names it";
    check("after a new NetID");
    slides->RemoveVisibleAt(int(slides->visible().size()) - 1);
    check("after removing the last");
}

// The runs the item commands make: taking a selection out of the shown list
// in list order or from the back, putting it back at the end, then at the
// front; every position looked up between the changes is the one a scan gives.
TEST(NetIdLookup, RunsOfRemovalsAndInsertsKeepPositions) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    std::vector<kp::ComPtr<IKpPrimitiveItem>> made;
    for (uint64_t i = 0; i < 60; ++i) {
        made.push_back(probe(500 + i));
        list->InsertItemAt(made.back().get(), -1, List::All);
        list->InsertItemAt(made.back().get(), -1, List::Shown);
    }
    auto checkAll = [&](const char* when) {
        const auto v = list->items(List::Shown);
        for (const auto& item : made) {
            int index = -7;
            IKpPrimitiveItem* found = list->FindItemByNetID(List::Shown, idOf(item.get()), &index);
            const int expected = scan(v, idOf(item.get()));
            ASSERT_EQ(index, expected) << when << " id " << idOf(item.get());
            ASSERT_EQ(found, expected < 0 ? nullptr : item.get()) << when;
        }
    };
    auto hideEvery = [&](int step, bool fromBack) {
        for (int k = 0; k < int(made.size()); k += step) {
            const int i = fromBack ? int(made.size()) - 1 - k : k;
            int index = -1;
            ASSERT_NE(list->FindItemByNetID(List::Shown, idOf(made[size_t(i)].get()), &index), nullptr);
            list->RemoveItemAt(List::Shown, index);
        }
    };
    auto showHidden = [&](bool atFront) {
        for (const auto& item : made)
            if (!list->FindItemByNetID(List::Shown, idOf(item.get())))
                list->InsertItemAt(item.get(), atFront ? 0 : -1, List::Shown);
    };
    hideEvery(3, false);
    checkAll("after hiding every third in order");
    showHidden(false);
    checkAll("after showing them at the end");
    hideEvery(2, true);
    checkAll("after hiding every second from the back");
    showHidden(true);
    checkAll("after showing them at the front");
    hideEvery(1, false);
    EXPECT_EQ(list->GetItemCount(List::Shown), 0);
    checkAll("after hiding all");
    EXPECT_EQ(list->GetItemCount(List::All), int(made.size()));
    list->Clearup(VARIANT_TRUE);
}

// Items sharing a NetID (pasted twice, or stored so): a lookup finds one of
// them while any is listed, and none once all are gone or renamed away.
TEST(NetIdLookup, SharedNetIDsFindOneOfTheirItemsUntilTheLastGoes) {
    std::vector<kp::ComPtr<IKpPrimitiveItem>> made;  // outlives the lists that point at them
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    std::mt19937 random(2015);
    for (int step = 0; step < 4000; ++step) {
        const List which = random() % 2 ? List::All : List::Shown;
        const int count = list->GetItemCount(which);
        switch (random() % 5) {
        case 0:
        case 1: {
            kp::ComPtr<IKpPrimitiveItem> item =
                made.empty() || random() % 3 ? probe(1 + random() % 6) : made[random() % made.size()];
            made.push_back(item);
            list->InsertItemAt(item.get(), random() % 2 ? -1 : int(random() % (count + 1)), which);
            break;
        }
        case 2:
            if (count) list->RemoveItemAt(which, int(random() % count));
            break;
        case 3:
            if (!made.empty()) made[random() % made.size()]->put_NetID(1 + random() % 6);
            break;
        default: break;
        }
        const auto v = list->items(which);
        for (uint64_t id = 1; id <= 7; ++id) {
            int index = -7;
            IKpPrimitiveItem* found = list->FindItemByNetID(which, id, &index);
            // The shown list takes an item of the NetID that is hidden for
            // the only one (it leaves out the scan then), so there only what
            // is found is checked.
            if (which == List::Shown && index < 0) continue;
            if (scan(v, id) < 0) {
                ASSERT_EQ(index, -1) << "step " << step << " id " << id;
                ASSERT_EQ(found, nullptr);
                continue;
            }
            ASSERT_GE(index, 0) << "step " << step << " id " << id;
            ASSERT_LT(size_t(index), v.size());
            ASSERT_EQ(found, v[size_t(index)]);
            ASSERT_EQ(idOf(found), id) << "step " << step;
        }
    }
    list->Clearup(VARIANT_TRUE);
}

namespace {

// Serves "KpSameItem" with one object, every time: a faulty builder.
class CKpSameObjectBuilder : public kp::ComObject<CKpSameObjectBuilder, IKpItemBuilder> {
public:
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (typeName != QLatin1String("KpSameItem")) return E_FAIL;
        if (!same) same = CKpProbeItem::create();
        same->AddRef();
        *item = static_cast<IKpPrimitiveItem*>(same.get());
        return S_OK;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
    kp::ComPtr<CKpProbeItem> same;
};

// The bytes of a lesson of one slide of `count` probes; every fifth shares
// the NetID of the one before it.
QByteArray lessonOfProbes(int count) {
    DocumentFixture f;
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    for (int i = 0; i < count; ++i) {
        kp::ComPtr<IKpPrimitiveItem> item = f.addProbe(float(i), 2);
        item->put_NetID(9000 + uint64_t(i - (i % 5 == 4)));
    }
    QByteArray bytes;
    f.presentation->SaveDocumentXml(loadBaseInformation, bytes);
    return bytes;
}

} // namespace

// A slide read from a lesson lists its items without filing them for
// lookup; whatever first asks or changes the lists finds them filed: every
// lookup finds an item of the NetID where it is listed (of items sharing one,
// any), and an item already listed is not listed again.
TEST(NetIdLookup, ItemsReadFromALessonAnswerAsAScanWhateverComesFirst) {
    const QByteArray bytes = lessonOfProbes(40);
    enum First { Find, FindShown, InsertListed, InsertNew, Remove, HideShown, ShowAgain, ReadMore, Count };
    for (int first = 0; first < Count; ++first) {
        SCOPED_TRACE(first);
        DocumentFixture g;
        ASSERT_EQ(g.presentation->LoadDocumentXml(bytes, loadBaseInformation), S_OK);
        CKpPrimitiveItems* list = g.slides()->visible()[0]->itemList();
        ASSERT_EQ(list->GetItemCount(List::All), 40);
        const auto read = list->items(List::All);
        kp::ComPtr<IKpPrimitiveItem> fresh = probe(9100);
        int expectAll = 40, expectShown = 40;
        switch (first) {
        case Find: EXPECT_EQ(list->FindItemByNetID(List::All, 9010), read[10]); break;
        case FindShown: EXPECT_EQ(list->FindItemByNetID(List::Shown, 9002), read[2]); break;
        case InsertListed:
            list->InsertItemAt(read[7], 0, List::All);
            list->InsertItemAt(read[8], -1, List::Shown);
            break;
        case InsertNew:
            list->InsertItemAt(fresh.get(), 3, List::All);
            ++expectAll;
            break;
        case Remove:
            list->RemoveItemAt(List::All, 39);
            read[39]->Release();  // the list of all items held it
            --expectAll;
            break;
        case HideShown:
            EXPECT_EQ(list->ShowVectorItemsErase(0), S_OK);
            --expectShown;
            break;
        case ShowAgain:
            EXPECT_EQ(list->ShowVectorItemsInsert(fresh.get(), 5), S_OK);
            ++expectShown;
            break;
        case ReadMore: {
            // A second read into the lists already holding items goes the filing way.
            kp::xml::Document more;
            ASSERT_TRUE(more.loadBytes(bytes));
            const kp::xml::Element slide =
                more.documentElement().firstChildElement("DataManager").firstChildElement("Slides").firstChildElement("Slide");
            ASSERT_EQ(list->ReadXml(more, slide, loadBaseInformation, 5), S_OK);
            expectAll += 40;
            expectShown += 40;
            break;
        }
        }
        EXPECT_EQ(list->GetItemCount(List::All), expectAll);
        EXPECT_EQ(list->GetItemCount(List::Shown), expectShown);
        for (List l : {List::All, List::Shown}) {
            const auto v = list->items(l);
            for (uint64_t id = 8999; id <= 9101; ++id) {
                // One of the items holding the NetID, where it is listed.
                int index = -7;
                IKpPrimitiveItem* found = list->FindItemByNetID(l, id, &index);
                if (scan(v, id) < 0) {
                    ASSERT_EQ(found, nullptr) << "id " << id;
                    ASSERT_EQ(index, -1);
                    continue;
                }
                ASSERT_GE(index, 0) << "id " << id;
                ASSERT_LT(size_t(index), v.size());
                ASSERT_EQ(found, v[size_t(index)]);
                ASSERT_EQ(idOf(found), id);
            }
        }
        list->InsertItemAt(read[20], -1, List::All);
        list->InsertItemAt(read[21], 0, List::Shown);
        EXPECT_EQ(list->GetItemCount(List::All), expectAll) << "listed once";
        EXPECT_EQ(list->GetItemCount(List::Shown), expectShown) << "shown once";
        if (first == ShowAgain) list->ShowVectorItemsErase(5);  // not owned by the list
    }
}

// A builder handing out the same object for two elements: the object is
// listed once and the list holds one reference to it.
TEST(NetIdLookup, AnObjectReadTwiceIsListedOnce) {
    DocumentFixture g;
    kp::ComPtr<CKpSameObjectBuilder> builder = CKpSameObjectBuilder::create();
    g.presentation->AddItemBuilder(static_cast<IKpItemBuilder*>(builder.get()));
    ASSERT_EQ(g.presentation->LoadDocumentXml("<WorkSpace><DataManager><Slides><Slide><Items>"
                                              "<KpSameItem NetID=\"5\"/><KpProbeItem NetID=\"6\"/><KpSameItem NetID=\"7\"/>"
                                              "</Items></Slide></Slides></DataManager></WorkSpace>",
                                              loadBaseInformation),
              S_OK);
    CKpPrimitiveItems* list = g.slides()->visible()[0]->itemList();
    ASSERT_TRUE(builder->same);
    EXPECT_EQ(list->GetItemCount(List::All), 2);
    EXPECT_EQ(list->GetItemCount(List::Shown), 2);
    EXPECT_EQ(builder->same->refCount(), 2u) << "the builder's and the list's";
    EXPECT_EQ(list->FindItemByNetID(List::All, 7), static_cast<IKpPrimitiveItem*>(builder->same.get()));
}
