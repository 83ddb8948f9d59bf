// The store's editing and lookup operations (the effect list's calls), by
// index and by key, and the picture of hidden items; the written NetID form.
#include "tests/plugins/effects/LessonKit.h"

namespace {

// Records 10, 20, 30 (their uuids), each with one action of the next uuid.
CKpInteractiveStore threeRecords() {
    CKpInteractiveStore store;
    for (uint64_t key : {10u, 20u, 30u}) store.records.append(makeTrigger({key}, {makeAction("ACTION_SHOW", {key}, key + 1)}, key));
    return store;
}

QList<uint64_t> keysOf(const CKpInteractiveStore& store) {
    QList<uint64_t> keys;
    for (const auto& r : store.records) keys.append(r.uuid);
    return keys;
}

QList<uint64_t> actionKeys(const KpInteractiveItem& record) {
    QList<uint64_t> keys;
    for (const auto& a : record.actions) keys.append(a.uuid);
    return keys;
}

} // namespace

TEST(InteractiveStore, MovesFollowTheBeforePositionRule) {
    const struct {
        qsizetype from, to;
        int result;
        QList<uint64_t> order;
    } cases[] = {
        {0, 0, 0, {10, 20, 30}},   // to itself
        {0, 1, 0, {10, 20, 30}},   // to i + 1: before the next, where it stands
        {0, 2, 0, {20, 10, 30}},
        {0, 3, 0, {20, 30, 10}},   // to the count: the last
        {0, 99, 0, {20, 30, 10}},  // lowered to the count
        {2, 0, 0, {30, 10, 20}},
        {1, 0, 0, {20, 10, 30}},
        {-1, 0, 1, {10, 20, 30}},
        {3, 0, 1, {10, 20, 30}},
        {0, -1, 1, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        CKpInteractiveStore store = threeRecords();
        EXPECT_EQ(store.MoveActiveItem(c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(keysOf(store), c.order) << c.from << "->" << c.to;
        // The same rule inside one record's actions.
        CKpInteractiveStore actions;
        actions.records = {makeTrigger({}, {makeAction("A", {}, 10), makeAction("B", {}, 20), makeAction("C", {}, 30)})};
        EXPECT_EQ(actions.MoveTarget(0, c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(actionKeys(actions.records[0]), c.order) << c.from << "->" << c.to;
    }
    CKpInteractiveStore store = threeRecords();
    EXPECT_EQ(store.MoveTarget(3, 0, 0), 1);
}

TEST(InteractiveStore, InsertsAndErasesByIndex) {
    const KpInteractiveItem added = makeTrigger({}, {}, 99);
    const struct {
        qsizetype at;
        QList<uint64_t> order;
    } inserts[] = {{0, {99, 10, 20, 30}}, {2, {10, 20, 99, 30}}, {3, {10, 20, 30, 99}},
                   {-1, {10, 20, 30, 99}}, {7, {10, 20, 30, 99}}, {-5, {10, 20, 30, 99}}};
    for (const auto& c : inserts) {
        CKpInteractiveStore store = threeRecords();
        EXPECT_EQ(store.InsertActiveItem(added, c.at), 0);
        EXPECT_EQ(keysOf(store), c.order) << c.at;
        // An action into record 1 by the same positions (it holds one: 21).
        KpInteractiveAction a = makeAction("ACTION_HIDE", {}, 99);
        EXPECT_EQ(store.InsertTarget(c.order.indexOf(20), a, c.at), 0);
        const QList<uint64_t> expected = c.at == 0 ? QList<uint64_t>{99, 21} : QList<uint64_t>{21, 99};
        EXPECT_EQ(actionKeys(store.records[c.order.indexOf(20)]), expected) << c.at;
    }
    CKpInteractiveStore store = threeRecords();
    EXPECT_EQ(store.InsertTarget(3, makeAction("X", {}, 1), 0), 1);
    EXPECT_EQ(store.InsertTarget(-1, makeAction("X", {}, 1), 0), 1);

    EXPECT_EQ(store.EraseActiveItem(9), 0);  // past the last: the last goes
    EXPECT_EQ(keysOf(store), QList<uint64_t>({10, 20}));
    EXPECT_EQ(store.EraseActiveItem(-1), 1);
    EXPECT_EQ(store.EraseActiveItem(0), 0);
    EXPECT_EQ(keysOf(store), QList<uint64_t>({20}));
    EXPECT_EQ(store.EraseTarget(0, 1), 1);
    EXPECT_EQ(store.EraseTarget(1, 0), 1);
    EXPECT_EQ(store.EraseTarget(0, 0), 0);
    EXPECT_TRUE(store.records[0].actions.isEmpty());
    store.records.clear();
    EXPECT_EQ(store.EraseActiveItem(0), 1);
}

TEST(InteractiveStore, UpDownAndIdsByIndex) {
    CKpInteractiveStore store = threeRecords();
    EXPECT_EQ(store.MoveActiveItemUp(0), 1);
    EXPECT_EQ(store.MoveActiveItemDown(2), 1);
    EXPECT_EQ(store.MoveActiveItemUp(5), 1);
    EXPECT_EQ(store.MoveActiveItemDown(-1), 1);
    EXPECT_EQ(store.MoveActiveItemUp(2), 0);
    EXPECT_EQ(keysOf(store), QList<uint64_t>({10, 30, 20}));
    // The whole contents move: the trigger ids and actions go with the key.
    EXPECT_EQ(store.records[1].triggerIds, QList<uint64_t>({30}));
    EXPECT_EQ(store.MoveActiveItemDown(0), 0);
    EXPECT_EQ(keysOf(store), QList<uint64_t>({30, 10, 20}));

    store.records[0].actions = {makeAction("A", {}, 1), makeAction("B", {}, 2)};
    EXPECT_EQ(store.MoveTargetUp(0, 0), 1);
    EXPECT_EQ(store.MoveTargetDown(0, 1), 1);
    EXPECT_EQ(store.MoveTargetDown(0, 0), 0);
    EXPECT_EQ(actionKeys(store.records[0]), QList<uint64_t>({2, 1}));
    EXPECT_EQ(store.MoveTargetUp(0, 1), 0);
    EXPECT_EQ(actionKeys(store.records[0]), QList<uint64_t>({1, 2}));
    EXPECT_EQ(store.MoveTargetUp(7, 1), 1);

    EXPECT_EQ(store.SetActiveItemIds(1, {5, 6}), 0);
    EXPECT_EQ(store.records[1].triggerIds, QList<uint64_t>({5, 6}));
    EXPECT_EQ(store.SetActiveItemIds(3, {5}), 1);
    EXPECT_EQ(store.SetTargetIds(0, 1, {7}), 0);
    EXPECT_EQ(store.records[0].actions[1].targetIds, QList<uint64_t>({7}));
    EXPECT_EQ(store.SetTargetIds(0, 2, {7}), 1);
    EXPECT_EQ(store.SetTargetIds(-1, 0, {7}), 1);
}

TEST(InteractiveStore, KeyFormsActOnTheFirstKeyOnly) {
    CKpInteractiveStore store = threeRecords();
    // Two actions sharing a key (a lesson edited elsewhere): one place moves.
    store.records[1].actions = {makeAction("A", {}, 7), makeAction("B", {}, 7), makeAction("C", {}, 8)};
    EXPECT_EQ(store.InsertTargetByKey(1, makeAction("N", {}, 9), 8), 0);
    EXPECT_EQ(actionKeys(store.records[1]), QList<uint64_t>({7, 7, 9, 8}));
    EXPECT_EQ(store.InsertTargetByKey(1, makeAction("M", {}, 6), kAppendKey), 0);
    EXPECT_EQ(actionKeys(store.records[1]).last(), 6u);
    EXPECT_EQ(store.InsertTargetByKey(1, makeAction("M", {}, 6), 12345), 1);
    EXPECT_EQ(store.InsertTargetByKey(4, makeAction("M", {}, 6), kAppendKey), 1);
    EXPECT_EQ(store.EraseTargetByKey(7), 0);
    EXPECT_EQ(store.records[1].actions[0].interactiveType, "B");
    EXPECT_EQ(store.EraseTargetByKey(12345), 1);
    EXPECT_EQ(store.MoveTargetDownByKey(7), 0);
    EXPECT_EQ(actionKeys(store.records[1]), QList<uint64_t>({9, 7, 8, 6}));
    EXPECT_EQ(store.MoveTargetUpByKey(9), 1);  // already the first
    EXPECT_EQ(store.MoveActiveItemDownByKey(10), 0);
    EXPECT_EQ(keysOf(store), QList<uint64_t>({20, 10, 30}));
    EXPECT_EQ(store.MoveActiveItemUpByKey(30), 0);
    EXPECT_EQ(keysOf(store), QList<uint64_t>({20, 30, 10}));
    EXPECT_EQ(store.MoveActiveItemUpByKey(12345), 1);
    EXPECT_EQ(store.MoveActiveItemDownByKey(10), 1);
}

TEST(InteractiveStore, KeyLookupsFindRecordsAndActionsByState) {
    CKpInteractiveStore store;
    store.records = {makeTrigger({1}, {makeAction("A", {}, 5, true), makeAction("B", {}, 5), makeAction("C", {}, 6)}, 100),
                     makeTrigger({2}, {makeAction("D", {}, 6, true), makeAction("E", {}, 100)}, 200)};
    const struct {
        uint64_t key;
        bool executed;
        int result;
        KpStorePosition at;
    } cases[] = {
        {5, false, 0, {0, 1}},  {5, true, 0, {0, 0}},   {6, false, 0, {0, 2}},  {6, true, 0, {1, 0}},
        {100, false, 0, {0, -1}}, {100, true, 0, {0, -1}},  // a record's own uuid finds the record
        {200, false, 0, {1, -1}}, {7, false, 1, {}},  {7, true, 1, {}},
        {~uint64_t(0), false, 1, {}},
    };
    for (const auto& c : cases) {
        KpStorePosition at;
        const int r = c.executed ? store.FindExecutedTarget(c.key, at) : store.FindUnexecutedTarget(c.key, at);
        EXPECT_EQ(r, c.result) << c.key << " " << c.executed;
        if (r == 0) {
            EXPECT_EQ(at, c.at) << c.key << " " << c.executed;
        }
    }
    EXPECT_EQ(store.ActionAt({0, -1}), nullptr);
    EXPECT_EQ(store.ActionAt({1, 2}), nullptr);
    ASSERT_NE(store.ActionAt({1, 1}), nullptr);
    EXPECT_EQ(store.ActionAt({1, 1})->interactiveType, "E");
    EXPECT_EQ(&CKpInteractiveStore::Instance(), &GetInteractiveStore());
}

TEST(InteractiveStore, FromXmlAppendsAndRefusesNonXml) {
    CKpInteractiveStore store = threeRecords();
    const QString text = store.ToXml();
    EXPECT_EQ(store.FromXml("<interactive><activeItem"), -1);
    EXPECT_EQ(store.records.size(), 3);
    EXPECT_EQ(store.FromXml(text), 0);
    EXPECT_EQ(store.records.size(), 6);
}

TEST(InteractiveStore, NetIdsAreWrittenSignedAndReadEitherWay) {
    const uint64_t big = 18446744073709551611ull;  // -5 as a signed value
    const QString text = WriteInteractiveXml({makeTrigger({big, 3}, {makeAction("ACTION_GOTOSLIDE", {big}, big)}, big)});
    EXPECT_TRUE(text.contains("value=\"-5;3\" loopState=\"0\" uuid=\"-5\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("<targetItem value=\"-5\" uuid=\"-5\">")) << text.toStdString();
    QList<KpInteractiveItem> back;
    ASSERT_EQ(ReadInteractiveXml(text, back), 0);
    EXPECT_EQ(back[0].triggerIds, QList<uint64_t>({big, 3}));
    EXPECT_EQ(back[0].uuid, big);
    // Texts older writers made unsigned keep their bits.
    back.clear();
    ASSERT_EQ(ReadInteractiveXml("<i><a value=\"18446744073709551611\" uuid=\"9223372036854775808\"/></i>", back), 0);
    EXPECT_EQ(back[0].triggerIds, QList<uint64_t>({big}));
    EXPECT_EQ(back[0].uuid, 9223372036854775808ull);
    EXPECT_EQ(NetIdText(big), "-5");
    EXPECT_EQ(ParseNetId(QString("-5")), big);
    EXPECT_EQ(ParseNetId(QString("18446744073709551611")), big);
}

TEST(InteractiveStore, SnapshotPicturesHiddenItemsAndHidesThemAgain) {
    Lesson l;
    kp::ComPtr<IKpPrimitiveItem> a = l.doc->addProbe(10, 10), b = l.doc->addProbe(40, 10), c = l.doc->addProbe(70, 10);
    const uint64_t ia = Lesson::netId(a.get()), ib = Lesson::netId(b.get()), ic = Lesson::netId(c.get());
    CKpInteractiveStore& store = GetInteractiveStore();
    // B is off the slide; the picture must show it.
    CKpInteractiveActions(l.app.get(), &l.runtime).ShowItem(ib, false);
    ASSERT_EQ(l.shown(), QList<uint64_t>({ia, ic}));
    QList<uint64_t> shownDuringPicture;
    l.runtime.onSnapshot = [&] { shownDuringPicture = l.shown(); };
    QString path;
    std::array<float, 4> rect{};
    EXPECT_EQ(store.SnapshotItems(l.app.get(), &l.runtime, {ib, ia}, path, &rect), 0);
    EXPECT_TRUE(shownDuringPicture.contains(ib));
    EXPECT_EQ(l.runtime.snapshotTargets.last(), QList<uint64_t>({ib, ia}));
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(rect, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(l.shown(), QList<uint64_t>({ia, ic}));
    ASSERT_EQ(store.hiddenItems.size(), 1);
    EXPECT_EQ(store.hiddenItems[0].get(), b.get());
    // A failing picture routine: its result, the item still hidden.
    EXPECT_EQ(store.SnapshotItems(l.app.get(), &l.runtime, {}, path), 1);
    EXPECT_EQ(store.hiddenItems.size(), 1);
    // No active slide.
    l.app->current = nullptr;
    EXPECT_EQ(store.SnapshotItems(l.app.get(), &l.runtime, {ib}, path), 1);
}
