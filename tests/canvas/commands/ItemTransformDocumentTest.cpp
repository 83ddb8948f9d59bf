// Transform commands on the real document model: a group in the range is
// turned once as a whole (its members move with it, never one by one); a
// flip made on one board ends with the same items at the same places on a
// peer board joined by the loopback sink.
#include "canvas/commands/KpCommandItemRangeGroup.h"
#include "canvas/commands/KpCommandItemsTransform.h"
#include "canvas/commands/KpCommandSlideCreate.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "interfaces/IKpItemProperties.h"
#include "tests/canvas/commands/ItemCommandKit.h"
#include "tests/canvas/network/LoopbackSink.h"
#include "tests/support/KpItemIds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A record as the network channel hands it over: two lengths, UTF-16 text.
QByteArray networkRecord(const QString& xml) {
    const int32_t length = int32_t(xml.size() * 2), attach = 0;
    QByteArray r(8, 0);
    std::memcpy(r.data(), &length, 4);
    std::memcpy(r.data() + 4, &attach, 4);
    r.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    return r;
}

QRectF boxOf(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

float angleOf(IKpPrimitiveItem* item) {
    float angle = 0;
    kp::query<IKpItemProperties>(item)->get_RotateAngle(&angle);
    return angle;
}

} // namespace

TEST(ItemTransformDocument, AGroupInTheRangeIsTurnedOnce) {
    DocumentFixture f;
    kp::ComPtr<IKpCommand> made;
    f.presentation->CreateCommandByName(QStringLiteral("Slide_Create"), made.put());
    static_cast<CKpCommandSlideCreate*>(made.get())->Init(0, QStringLiteral("Normal"), 0xFFFFFFFFu, {}, {});
    f.ip()->AddCommand(made.get());
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(0, 0), b = f.addProbe(30, 0), loose = f.addProbe(100, 100);
    kp::ComPtr<IKpPrimitiveItemRange> members;
    f.ip()->GetCommandItemRange(members.put());
    for (auto* item : {a.get(), b.get()}) members->AddPrimitiveItem(VARIANT_TRUE, item);
    kp::ComPtr<IKpPrimitiveItem> group;
    f.presentation->CreateItemByName(QStringLiteral("KpGroupItem"), group.put());
    kp::ComPtr<IKpCommand> grouping;
    f.presentation->CreateCommandByName(QStringLiteral("ItemRange_Group"), grouping.put());
    static_cast<CKpCommandItemRangeGroup*>(grouping.get())->SetParameters(members.get(), group.get());
    f.ip()->AddCommand(grouping.get());

    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    for (auto* item : {group.get(), loose.get()}) range->AddPrimitiveItem(VARIANT_TRUE, item);
    KpCommandArguments arguments{.objects = {range.get()}, .values = {0.5, QPointF(50, 50)}};
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(f.ip(), QStringLiteral("Item_Rotate"), arguments), S_OK);

    IKpCommand* last = f.presentation->commandBuffer()->Local().UndoList().Items().back();
    auto* rotate = static_cast<CKpCommandItemsRotate*>(last);
    using kptest::netIdOf;
    const uint64_t slideId = f.slides()->activeSlide()->netId();
    EXPECT_EQ(rotate->m_ids, (KpNetIDList{slideId, netIdOf(group.get()), netIdOf(loose.get())}));
    EXPECT_EQ(rotate->m_wholeNetIds, (KpNetIDList{slideId, netIdOf(group.get()), netIdOf(a.get()), netIdOf(b.get()),
                                                  netIdOf(loose.get())}));
    for (auto* item : {a.get(), b.get(), loose.get()}) EXPECT_NEAR(angleOf(item), 0.5, 1e-5);
    LONG need = 0;
    rotate->IsNeedItemCommands(netIdOf(b.get()), &need);
    EXPECT_EQ(need, 1) << "a member is named through WholeNetIDs";

    f.ip()->UndoCommand();
    for (auto* item : {a.get(), b.get(), loose.get()}) EXPECT_NEAR(angleOf(item), 0, 1e-5);
}

TEST(ItemTransformDocument, ThePresentationsNetworkQueuePerformsReceivedRecords) {
    DocumentFixture f;
    f.presentation->SetCanvasWnd(7);
    f.slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
    const QString slide = QString::number(f.slides()->activeSlide()->netId());
    kp::ComPtr<IKpPrimitiveItem> a = f.addProbe(0, 0), b = f.addProbe(50, 0);
    a->put_NetID(801);
    b->put_NetID(802);
    kp::query<IKpItemProperties>(b.get())->put_InfiniteClone(VARIANT_TRUE);
    CKpPrimitiveItems* list = f.slides()->activeSlide()->itemList();
    const int before = list->GetItemCount(CKpPrimitiveItems::List::All);
    const qsizetype history = f.presentation->commandBuffer()->Local().Count();
    const QString records[] = {
        // A drag that cloned b as 9001 and moved the clone and a by (10, 5).
        QStringLiteral(R"(<Item_Translate_And_Clone Name="Item_Translate_And_Clone" IDs="%1,801,9001," O="10" P="5")"
                       R"( DownClonedItems="802,9001," Offsets="  10,   5," Times="100,"/>)"),
        QStringLiteral(R"(<Item_Change_Pos Name="Item_Change_Pos" IDs="%1,801," OffsetPos="1," ChangeItemsIDs="801,"/>)"),
        // Refused: a negative pause, and an odd list of cloned items.
        QStringLiteral(R"(<Item_Translate_And_Clone Name="Item_Translate_And_Clone" IDs="%1,801," O="10")"
                       R"( Offsets="10,0,10,0," Times="100,-20,"/>)"),
        QStringLiteral(R"(<Item_Translate_And_Clone Name="Item_Translate_And_Clone" IDs="%1,801," O="10")"
                       R"( DownClonedItems="802," Offsets="10,0," Times="100,"/>)"),
    };
    for (const QString& text : records) {
        const QByteArray r = networkRecord(text.arg(slide));
        ASSERT_EQ(f.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0), S_OK);
    }
    ASSERT_EQ(f.presentation->ProcessNetCommands(), S_OK);
    EXPECT_EQ(f.presentation->commandBuffer()->Local().Count(), history + 2) << "two records performed, two dropped";
    ASSERT_EQ(list->GetItemCount(CKpPrimitiveItems::List::All), before + 1);
    IKpPrimitiveItem* clone = list->FindItemByNetID(CKpPrimitiveItems::List::All, 9001);
    ASSERT_TRUE(clone);
    EXPECT_EQ(boxOf(clone).topLeft(), QPointF(60, 5));
    EXPECT_EQ(boxOf(a.get()).topLeft(), QPointF(10, 5));
    EXPECT_EQ(boxOf(b.get()).topLeft(), QPointF(50, 0)) << "the source stays";
    const auto shown = list->items(CKpPrimitiveItems::List::Shown);
    EXPECT_EQ(shown.back(), clone);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], b.get()) << "a went one place up";
    EXPECT_EQ(shown[1], a.get());
}

// Flips made on the teacher's board reach the pupil's board through the
// loopback sink: each item ends where the teacher's did, turned over the
// same way (its outline point by point), whether it was flipped about its
// own centre or about a reference line.
TEST(ItemTransformDocument, AFlipSentToAPeerGivesTheSameItemsAtTheSamePlaces) {
    struct Case {
        const char* what;
        bool horizontal, inPlace;
        float xRef, yRef;
        int items;  // flipped together: the first, or the first two
        QRectF firstAfter;  // the first item's box on both boards afterwards
    };
    const Case cases[] = {
        {"left-right in place", true, true, 500, 400, 1, {40, 30, 20, 10}},
        {"top-bottom in place", false, true, 500, 400, 1, {40, 30, 20, 10}},
        {"two items each in place", true, true, 0, 0, 2, {40, 30, 20, 10}},
        {"left-right about x = 300", true, false, 300, 0, 1, {540, 30, 20, 10}},
        {"top-bottom about y = 200", false, false, 0, 200, 2, {40, 360, 20, 10}},
    };
    auto outline = [](IKpPrimitiveItem* item) {
        auto* probe = dynamic_cast<CKpProbeItem*>(item);
        return probe ? probe->placedPolygon() : QPolygonF();
    };
    auto near = [](const QPolygonF& a, const QPolygonF& b) {
        if (a.size() != b.size() || a.isEmpty()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (std::abs(a[i].x() - b[i].x()) > 1e-3 || std::abs(a[i].y() - b[i].y()) > 1e-3) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kptest::Board teacher, pupil;
        pupil.slide()->SetNetID(teacher.slide()->netId());
        kp::ComPtr<kptest::LoopbackSink> sink = kptest::LoopbackSink::create();
        sink->senderFolder = teacher.root.path() + QLatin1Char('/');
        sink->peerFolder = pupil.root.path() + QLatin1Char('/');
        DWORD cookie = 0;
        ASSERT_EQ(teacher.presentation->m_networkEvents.Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
        auto deliver = [&] {
            ASSERT_TRUE(teacher.presentation->commandBuffer()->Publish().Publisher().WaitIdle(3000));
            const QList<QByteArray> records = sink->takeRecords();
            ASSERT_FALSE(records.isEmpty());
            for (const QByteArray& r : records)
                ASSERT_EQ(pupil.ip()->AddCommandString(reinterpret_cast<const uint8_t*>(r.constData()), LONG(r.size()), 0),
                          S_OK);
            ASSERT_EQ(pupil.presentation->ProcessNetCommands(), S_OK);
        };
        kp::ComPtr<IKpPrimitiveItem> first = teacher.addProbe(40, 30), second = teacher.addProbe(120, 70);
        deliver();
        ASSERT_EQ(pupil.shownIds(), teacher.shownIds());
        const QPolygonF firstBefore = outline(first.get());

        KpCommandArguments arguments{.values = {c.horizontal, c.inPlace, c.xRef, c.yRef}};
        arguments.objects << first.get();
        if (c.items > 1) arguments.objects << second.get();
        ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(teacher.ip(), QStringLiteral("Item_Flip"), arguments), S_OK);
        deliver();
        sink->release();
        teacher.presentation->m_networkEvents.Unadvise(cookie);

        EXPECT_EQ(boxOf(first.get()), c.firstAfter) << "on the teacher's board";
        EXPECT_FALSE(near(outline(first.get()), firstBefore)) << "the outline is turned over";
        const auto mine = teacher.shown(), theirs = pupil.shown();
        ASSERT_EQ(theirs.size(), mine.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(boxOf(theirs[i]), boxOf(mine[i])) << "item " << i;
            EXPECT_TRUE(near(outline(theirs[i]), outline(mine[i]))) << "item " << i;
        }
    }
}
