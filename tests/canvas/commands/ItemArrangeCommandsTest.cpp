// Stacking order, mirroring and alignment of items as undoable commands.
#include "canvas/commands/KpCommandItemRangeAlign.h"
#include "canvas/commands/KpCommandItemsChangePos.h"
#include "canvas/commands/KpCommandItemsFlip.h"
#include "tests/canvas/commands/ItemEditTestKit.h"

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

namespace {

// Five items a..e (NetIDs 501..505), bottom to top.
struct Stack : EditDocument {
    Stack() : EditDocument(5) {}
    QString order() const {
        QString out;
        for (uint64_t id : slide->shownIds()) out += QChar('a' + int(id - 501));
        return out;
    }
};

template <class C>
kp::ComPtr<C> make(EditDocument& d) {
    C* raw = nullptr;
    C::Create(d.ip(), &raw);
    return kp::ComPtr<C>::adopt(raw);
}

} // namespace

TEST(ItemStacking, OrderTypes) {
    struct Case {
        int type;
        std::initializer_list<size_t> items;
        const char* after;
        QList<int32_t> offsets;
    };
    const Case cases[] = {
        {0, {1, 3}, "acebd", {2, 1}},      // Top keeps their order among themselves
        {1, {3, 4}, "abcde", {}},          // Up: e at the top stays, d is blocked below it
        {1, {1, 2}, "adbce", {1, 1}},      // Up moves each one place
        {2, {0, 2}, "acbde", {-1}},        // Down: a stays at the bottom
        {3, {0, 1}, "abcde", {}},          // Bottom of items already at the bottom
        {3, {2, 4}, "ceabd", {-2, -3}},    // Bottom
        {0, {4, 1}, "acdbe", {2}},         // range order does not matter; e already on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " -> " << c.after);
        Stack d;
        KpCommandArguments arguments{.values = {c.type}};
        for (size_t i : c.items) arguments.objects << d.item(i);
        ASSERT_EQ(d.submit("Item_Change_Pos", arguments), S_OK);
        auto* command = static_cast<CKpCommandItemsChangePos*>(d.last());
        EXPECT_EQ(d.order(), QString::fromLatin1(c.after));
        EXPECT_EQ(command->PlaceOffsets(), c.offsets);
        d.doc->UndoCommand();
        EXPECT_EQ(d.order(), QStringLiteral("abcde"));
        d.doc->RedoCommand();
        EXPECT_EQ(d.order(), QString::fromLatin1(c.after));
    }
}

TEST(ItemStacking, RecordPeerAndPlaybackOfOneItem) {
    Stack sender, peer;
    ASSERT_EQ(sender.submit("Item_Change_Pos", {.objects = {sender.item(1), sender.item(3)}, .values = {0}}), S_OK);
    const QString text = networkText(sender.last());
    EXPECT_TRUE(text.contains(QLatin1String(R"(OffsetPos="2,1,")"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(R"(ChangeItemsIDs="502,504,")")));
    ASSERT_EQ(receive(peer, text), S_OK);
    EXPECT_EQ(peer.order(), QStringLiteral("acebd"));

    // The player names only d: d moves back by its own offset.
    KpPlayerNetIDs onlyD({504});
    auto* command = sender.last();
    ASSERT_EQ(command->PlayBackUndo(onlyD.value()), S_OK);
    EXPECT_EQ(sender.order(), QStringLiteral("acedb"));
    EXPECT_EQ(command->PlayBackUndo(nullptr), S_FALSE);

    // A record without offsets does nothing; a record whose lists differ in length is refused.
    Stack other;
    EXPECT_EQ(receive(other, R"(<Item_Change_Pos IDs="1001,502,"/>)"), S_OK);
    EXPECT_EQ(other.order(), QStringLiteral("abcde"));
    EXPECT_EQ(receive(other, R"(<Item_Change_Pos IDs="1001,502," OffsetPos="2,1," ChangeItemsIDs="502,"/>)"),
              E_INVALIDARG);
    EXPECT_EQ(receive(other, R"(<Item_Change_Pos IDs="" OffsetPos="2," ChangeItemsIDs="502,"/>)"), E_INVALIDARG);
    EXPECT_EQ(other.order(), QStringLiteral("abcde"));
    EXPECT_EQ(other.submit("Item_Change_Pos", {.objects = {other.item(0)}, .values = {4}}), E_INVALIDARG);
}

TEST(ItemFlip, TwiceIsTheIdentityAndLockedItemsStay) {
    EditDocument d;
    d.items[2]->put_LockIn(VARIANT_TRUE);
    const QList<QRectF> start = d.boxes();
    ASSERT_EQ(d.submit("Item_Flip", {.objects = {d.item(0), d.item(1), d.item(2)}, .values = {true, false, 300.0, 0.0}}),
              S_OK);
    expectNear(boxOf(d.item(0)), QRectF(560, 20, 30, 40));  // mirrored about x = 300
    expectNear(boxOf(d.item(2)), start[2]);
    d.doc->UndoCommand();
    for (int i = 0; i < 3; ++i) expectNear(boxOf(d.item(i)), start[i]);
    d.doc->RedoCommand();
    d.doc->UndoCommand();
    for (int i = 0; i < 3; ++i) expectNear(boxOf(d.item(i)), start[i]);

    // Mirrored in place, each item stays on its own box; the record carries
    // that flag, so a peer does the same. A record without it (an older
    // edition's) mirrors about the reference lines.
    auto flip = make<CKpCommandItemsFlip>(d);
    flip->SetParameters(VARIANT_TRUE, d.range({0}), VARIANT_FALSE, 0, 100);
    flip->DoExecute();
    expectNear(boxOf(d.item(0)), start[0]);
    QString text;
    flip->ToString(saveBaseInformation, &text);
    ASSERT_TRUE(text.contains(QStringLiteral("InPlace=\"1\""))) << text.toStdString();
    const struct {
        const char* what;
        QString record;
        QRectF box;
    } received[] = {
        {"in place", text, start[0]},
        {"without the flag", QString(text).remove(QStringLiteral(" InPlace=\"1\"")), QRectF(10, 140, 30, 40)},
        {"the flag off", QString(text).replace(QStringLiteral("InPlace=\"1\""), QStringLiteral("InPlace=\"0\"")),
         QRectF(10, 140, 30, 40)},
    };
    for (const auto& r : received) {
        EditDocument peer;
        ASSERT_EQ(receive(peer, r.record), S_OK) << r.what << ": " << r.record.toStdString();
        expectNear(boxOf(peer.item(0)), r.box);
    }
    EXPECT_EQ(flip->PlayBackUndo(nullptr), E_FAIL);
    EXPECT_EQ(flip->LocalPlayBack(nullptr, nullptr), E_FAIL);
}

TEST(ItemAlign, OffsetsAreKeptPerItem) {
    EditDocument d;
    d.add(40, 60, 30, 10, 504);
    d.add(70, 90, 10, 10, 505);
    auto align = make<CKpCommandItemRangeAlign>(d);
    align->SetParameters(0, d.range({0, 3, 4}));  // x = 10, 40 and 70
    EXPECT_EQ(align->Reference().x(), 10);
    d.ip()->AddCommand(static_cast<IKpCommand*>(align.get()));
    EXPECT_EQ(align->Offsets().value(501), QPointF(0, 0));
    EXPECT_EQ(align->Offsets().value(504), QPointF(-30, 0));
    EXPECT_EQ(align->Offsets().value(505), QPointF(-60, 0));
    for (size_t i : {0, 3, 4}) EXPECT_NEAR(boxOf(d.item(i)).x(), 10, 1e-4);
    // The repaint covers the old and new areas grown by 30 on each side.
    expectNear(d.slide->invalidated.back(), QRectF(-20, -10, 130, 140));

    // Moved by hand, then undone: the item moves back by its stored offset.
    kp::query<IKpTransform>(d.item(3))->Translate(5, 0, 0);
    d.doc->UndoCommand();
    EXPECT_NEAR(boxOf(d.item(3)).x(), 45, 1e-4);
    EXPECT_NEAR(boxOf(d.item(4)).x(), 70, 1e-4);

    // A copy holds the negated offsets: performed forward it undoes.
    kp::ComPtr<IKpCommand> copy;
    ASSERT_EQ(align->GetCopyCommand(copy.put()), S_OK);
    EXPECT_EQ(static_cast<CKpCommandItemRangeAlign*>(copy.get())->Offsets().value(505), QPointF(60, 0));
    EXPECT_EQ(align->PlayBackRedo(nullptr), E_FAIL);
    // The factory makes no align command from a record.
    kp::ComPtr<IKpCommand> byName;
    EXPECT_EQ(d.doc->CreateCommandByName(QStringLiteral("Item_Align"), byName.put()), E_FAIL);
}

TEST(ItemAlign, AlignTypes) {
    const QRectF reference(0, 0, 100, 80), item(10, 20, 20, 40);
    const std::pair<int, QPointF> cases[] = {
        {0, {-10, 0}}, {1, {70, 0}}, {2, {0, -20}}, {3, {0, 20}}, {4, {0, 0}}, {5, {30, 0}}, {6, {0, 0}},
    };
    for (const auto& [type, expected] : cases) EXPECT_EQ(kp::commands::alignOffset(type, reference, item), expected) << type;
    // Centres of widths 20 and 40 in a reference of X 0, W 100 end at x = 50.
    EditDocument d(0);
    d.add(0, 0, 20, 10, 601);
    d.add(60, 0, 40, 10, 602);
    auto align = make<CKpCommandItemRangeAlign>(d);
    align->SetParameters(5, d.range({0, 1}));
    align->DoExecute();
    for (int i : {0, 1}) EXPECT_NEAR(boxOf(d.item(i)).center().x(), 50, 1e-4);
}
