// Rotating, scaling and moving items as undoable commands: execute, undo and
// redo, the record's text, a peer performing it, playback with the recorded
// pauses, and records that are refused.
#include "canvas/commands/KpCommandItemsTransform.h"
#include "tests/canvas/commands/ItemEditTestKit.h"

#include <QtMath>

using namespace kptest;
using kp::commands::KpPlayerNetIDs;

namespace {

// The expected box of an item turned about a point. The transform applies its last step first: it
// moves the centre to the origin, turns, and moves back. The result is the upright box around the
// turned one: a quarter turn of a 2 by 1 box at 0, 0 about the origin gives x from -1 to 0 and y
// from 0 to 2.
QRectF rotated(const QRectF& r, double cx, double cy, double angle) {
    QTransform t;
    t.translate(cx, cy);
    t.rotateRadians(angle);
    t.translate(-cx, -cy);
    return t.mapRect(r);
}

// Makes a command without submitting it, so a test can set its parameters and drive it alone, with
// nothing entering the undo history. Create hands its reference out through the raw pointer and
// adopt takes it over.
template <class C>
kp::ComPtr<C> make(EditDocument& d) {
    C* raw = nullptr;
    C::Create(d.ip(), &raw);
    return kp::ComPtr<C>::adopt(raw);
}

} // namespace

TEST(ItemTransform, RotateHalfARadianExecuteUndoRedo) {
    EditDocument d;
    const QList<QRectF> start = d.boxes();
    ASSERT_EQ(d.submit("Item_Rotate", {.objects = {d.item(0), d.item(1)}, .values = {0.5, QPointF(100, 100)}}), S_OK);
    auto* command = static_cast<CKpCommandItemsRotate*>(d.last());
    // 1001 is the slide, 501 and 502 are the first two items. No group is involved, so the whole
    // list equals the short one.
    EXPECT_EQ(command->m_ids, (KpNetIDList{1001, 501, 502}));
    EXPECT_EQ(command->m_wholeNetIds, (KpNetIDList{1001, 501, 502}));
    for (int i : {0, 1}) {
        expectNear(boxOf(d.item(i)), rotated(start[i], 100, 100, 0.5));
        EXPECT_NEAR(d.items[i]->m_rotateAngle, 0.5, 1e-6);
    }
    expectNear(boxOf(d.item(2)), start[2]);
    // The repaint covers the old and the turned boxes with 10 units to spare.
    const QRectF swept = start[0].united(start[1]).united(rotated(start[0].united(start[1]), 100, 100, 0.5));
    ASSERT_FALSE(d.slide->invalidated.isEmpty());
    const QRectF painted = d.slide->invalidated.back();
    EXPECT_LE(painted.left(), swept.left() - 9);
    EXPECT_GE(painted.right(), swept.right() + 9);

    d.doc->UndoCommand();
    for (int i : {0, 1}) {
        expectNear(boxOf(d.item(i)), start[i]);
        EXPECT_NEAR(d.items[i]->m_rotateAngle, 0, 1e-6);
    }
    d.doc->RedoCommand();
    for (int i : {0, 1}) EXPECT_NEAR(d.items[i]->m_rotateAngle, 0.5, 1e-6);
}

TEST(ItemTransform, ScaleUndoScalesByTheReciprocalsAboutTheSameCentre) {
    EditDocument d;
    const QRectF start = boxOf(d.item(0));
    ASSERT_EQ(d.submit("Item_Scale", {.objects = {d.item(0)}, .values = {2.0, 0.5, QPointF(10, 20)}}), S_OK);
    // The centre is the item's own top left corner, so only the size changes: 30 by 40 becomes 30
    // * 2 = 60 by 40 * 0.5 = 20. Undo multiplies by 0.5 and 2 about the same corner, which gives
    // 30 by 40 again.
    expectNear(boxOf(d.item(0)), QRectF(10, 20, 60, 20));
    d.doc->UndoCommand();
    expectNear(boxOf(d.item(0)), start);
    EXPECT_NEAR(d.items[0]->m_xScale, 1, 1e-6);
    EXPECT_NEAR(d.items[0]->m_yScale, 1, 1e-6);
    d.doc->RedoCommand();
    expectNear(boxOf(d.item(0)), QRectF(10, 20, 60, 20));
}

// What differs between the three members of the family.
TEST(ItemTransform, FamilyDifferences) {
    // One row per command, with the results that differ on purpose: writing a record without
    // steps, reading steps without times, and playing back or undoing with a null list. A change
    // to shared code that makes the three alike shows up here.
    struct Case {
        const char* name;
        QVariantList values;
        HRESULT writeWithoutSteps;
        const char* stepsText;  // a track's text, read back
        HRESULT readWithoutTimes;
        HRESULT undoWithoutList, localWithoutList;
        bool filterByWhole;     // the player's list is checked against WholeNetIDs
    };
    const Case cases[] = {
        {"Item_Rotate", {0.25, QPointF(0, 0)}, S_OK, R"(Angles="0.100000,0.100000,")", S_OK, E_FAIL, E_FAIL, true},
        {"Item_Scale", {2.0, 1.0, QPointF(0, 0)}, S_OK, R"(Rates="2.000000,1.000000,0.500000,0.000000,")", E_FAIL,
         E_FAIL, S_FALSE, true},
        {"Item_Translate", {5.0, 0.0}, E_FAIL, R"(Offsets="   5,   0,   2,   0,")", E_FAIL, S_FALSE, S_FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDocument d;
        ASSERT_EQ(d.submit(c.name, {.objects = {d.item(0)}, .values = c.values}), S_OK);
        auto* command = static_cast<IKpPureCommandImpl*>(d.last());
        // The move leaves its whole list empty, so the player's list can only be checked against
        // its plain ids; rotate and scale fill it and are checked against it.
        EXPECT_EQ(command->m_wholeNetIds.isEmpty(), !c.filterByWhole);

        // A record without steps: written again, the move reports it incomplete.
        kp::ComPtr<IKpCommand> bare;
        d.doc->CreateCommandByName(QString::fromLatin1(c.name), bare.put());
        bare->FromString(QStringLiteral(R"(<%1 IDs="1001,501," O="5"/>)").arg(c.name), loadBaseInformation);
        kp::xml::Document doc;
        kp::xml::Element element = doc.createElement(QString::fromLatin1(c.name));
        EXPECT_EQ(bare->ToXmlElement(doc, element, saveBaseInformation), c.writeWithoutSteps);
        // The attribute is there even for the move, whose write has just returned E_FAIL: a failed
        // write still leaves in the element what was put there before.
        EXPECT_EQ(element.attributeOr("O", QString()), QStringLiteral("5"));
        EXPECT_FALSE(element.attribute("Times"));
        // Made by a caller without a track, the whole transform is its one step.
        QString made;
        command->ToString(saveBaseInformation, &made);
        EXPECT_TRUE(made.contains(QLatin1String("Times="))) << made.toStdString();

        // Steps without times.
        kp::ComPtr<IKpCommand> read;
        d.doc->CreateCommandByName(QString::fromLatin1(c.name), read.put());
        const QString text = QStringLiteral(R"(<%1 IDs="1001,501," %2/>)").arg(c.name, c.stepsText);
        EXPECT_EQ(read->FromString(text, loadBaseInformation), c.readWithoutTimes);

        EXPECT_EQ(command->PlayBackUndo(nullptr), c.undoWithoutList);
        EXPECT_EQ(command->LocalPlayBack(nullptr, nullptr), c.localWithoutList);

        // A player naming only the slide and an item outside the command.
        const QRectF before = boxOf(d.item(0));
        KpPlayerNetIDs other({1001, 503});
        // The list shares only the slide's id with the command, and the slide alone does not count
        // as a match. The call succeeds and the item stays transformed, which the next playback
        // needs in order to have something to undo.
        EXPECT_EQ(command->PlayBackUndo(other.value()), S_OK);
        expectNear(boxOf(d.item(0)), before);
        // The same player naming the item plays it back.
        KpPlayerNetIDs mine({1001, 501});
        command->PlayBackUndo(mine.value());
        expectNear(boxOf(d.item(0)), QRectF(10, 20, 30, 40));
    }
}

TEST(ItemTransform, TrackTextsReadBackAsRunningValues) {
    struct Case {
        const char* record;
        QList<std::pair<float, float>> steps;
        QList<uint32_t> ticks;
    };
    // Records hold differences, the track holds running sums. Angles 0.1, 0.1 read as 0.1, 0.2 and
    // times 1000, 40 as 1000, 1040; rates 2, 1 and 0.5, 0 read as 2, 1 and 2.5, 1. The move has
    // two steps but one time, and the missing one counts as 0, so both ticks are 5.
    const Case cases[] = {
        {R"(<Item_Rotate IDs="1," Angles="0.100000,0.100000," Times="1000,40,"/>)", {{0.1f, 0}, {0.2f, 0}}, {1000, 1040}},
        {R"(<Item_Scale IDs="1," Rates="2.000000,1.000000,0.500000,0.000000," Times="7,3,"/>)",
         {{2, 1}, {2.5f, 1}}, {7, 10}},
        {R"(<Item_Translate IDs="1," Offsets="  12,  -3,   1,   1," Times="5,"/>)", {{12, -3}, {13, -2}}, {5, 5}},
    };
    EditDocument d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        kp::xml::Document doc = kp::xml::Document::fromXml(QString::fromLatin1(c.record));
        kp::ComPtr<IKpCommand> command;
        d.doc->CreateCommandByName(doc.documentElement().tagName(), command.put());
        ASSERT_EQ(command->FromXmlElement(doc, doc.documentElement(), loadBaseInformation), S_OK);
        // Every member keeps its track in the same place.
        const KpTransformTrack& track = static_cast<CKpCommandItemsRotate*>(command.get())->Transform().track;
        ASSERT_EQ(track.size(), c.steps.size());
        for (qsizetype i = 0; i < track.size(); ++i) {
            EXPECT_NEAR(track[i].first, c.steps[i].first, 1e-5);
            EXPECT_NEAR(track[i].second, c.steps[i].second, 1e-5);
            EXPECT_EQ(track[i].tick, c.ticks[i]);
        }
    }
    // Writing: the rotate example and the rounding of move steps.
    auto rotate = make<CKpCommandItemsRotate>(d);
    // Writing is the reverse: 0.2 - 0.1 gives the second angle and 1040 - 1000 the second time.
    // The total of 0.3 adds no third step.
    rotate->SetParameters({{0.1f, 0, 0, 1000}, {0.2f, 0, 0, 1040}}, d.range({0}), 0, 0, 0.3f);
    QString text;
    rotate->ToString(saveBaseInformation, &text);
    EXPECT_TRUE(text.contains(R"(Angles="0.100000,0.100000,")")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"(Times="1000,40,")")) << text.toStdString();
    auto move = make<CKpCommandItemsTranslate>(d);
    // The second step is 2.6 - 12 = -9.4 across, written as -9, and 0 - (-3) = 3 down. Each number
    // is padded to four characters.
    move->SetParameters({{12, -3, 0, 1}, {2.6f, 0, 0, 2}}, d.range({0}), 14.6f, -3);
    move->ToString(saveBaseInformation, &text);
    EXPECT_TRUE(text.contains(R"(Offsets="  12,  -3,  -9,   3,")")) << text.toStdString();
}

TEST(ItemTransform, ReplayWaitsBetweenStepsAndUndoRecordsApplyAtOnce) {
    EditDocument d;
    auto rotate = make<CKpCommandItemsRotate>(d);
    rotate->SetParameters({{0.1f, 0, 0, 1000}, {0.1f, 0, 0, 1040}, {0.1f, 0, 0, 1100}}, d.range({0}), 0, 0, 0.3f);
    // LocalPlayBack goes by the execute type: with this value it plays the steps forward, with the
    // undo value further down it applies the inverse.
    rotate->put_ExecuteType(cmdExecuteNot);
    auto player = RecordingPlayer::create();
    // An empty list sets no limit, so the item is turned although the list does not name it.
    KpPlayerNetIDs none;
    ASSERT_EQ(rotate->LocalPlayBack(none.value(), player.get()), S_OK);
    // Pauses lie between steps only: 1040 - 1000 = 40 and 1100 - 1040 = 60. The first tick itself,
    // 1000, is not waited for.
    EXPECT_EQ(player->waits, (QList<ULONG>{40, 60}));
    EXPECT_NEAR(d.items[0]->m_rotateAngle, 0.3, 1e-5);
    EXPECT_EQ(d.slide->invalidated.size(), 3) << "one repaint per step";

    // The record of an undo plays back as the inverse, at once.
    rotate->put_ExecuteType(cmdExecuteUndo);
    player->waits.clear();
    rotate->LocalPlayBack(none.value(), player.get());
    EXPECT_TRUE(player->waits.isEmpty());
    EXPECT_NEAR(d.items[0]->m_rotateAngle, 0, 1e-5);

    // A move replays its steps in order; each pause is the tick difference.
    auto move = make<CKpCommandItemsTranslate>(d);
    move->SetParameters({{5, 0, 0, 10}, {5, 5, 0, 25}}, d.range({1}), 10, 5);
    move->put_ExecuteType(cmdExecuteNot);
    player->waits.clear();
    move->LocalPlayBack(none.value(), player.get());
    // 25 - 10 = 15, and again no wait before the first step. The item ends up moved by the whole
    // 10, 5.
    EXPECT_EQ(player->waits, (QList<ULONG>{15}));
    expectNear(boxOf(d.item(1)), QRectF(120, 25, 30, 40));
}

TEST(ItemTransform, APeerPerformsTheRecordAndLaterItsUndo) {
    EditDocument sender, peer;
    KpTransformTrack track{{4, 0, 0, 100}, {6, 2, 0, 130}};
    ASSERT_EQ(sender.submit("Item_Translate",
                            {.objects = {sender.item(0), sender.item(2)}, .values = {10.0, 2.0, QVariant::fromValue(track)}}),
              S_OK);
    const QString text = networkText(sender.last());
    ASSERT_EQ(receive(peer, text), S_OK) << text.toStdString();
    EXPECT_EQ(peer.boxes(), sender.boxes());
    // Comparing the two documents alone would also pass if neither had moved, so one box is
    // checked against fixed numbers too.
    expectNear(boxOf(peer.item(2)), QRectF(220, 22, 30, 40));
    // The rotate and scale records travel the same way.
    ASSERT_EQ(sender.submit("Item_Rotate", {.objects = {sender.item(1)}, .values = {0.5, QPointF(5, 5)}}), S_OK);
    ASSERT_EQ(receive(peer, networkText(sender.last())), S_OK);
    ASSERT_EQ(sender.submit("Item_Scale", {.objects = {sender.item(1)}, .values = {1.5, 3.0, QPointF(5, 5)}}), S_OK);
    ASSERT_EQ(receive(peer, networkText(sender.last())), S_OK);
    for (int i = 0; i < 3; ++i) expectNear(boxOf(peer.item(i)), boxOf(sender.item(i)));
}

TEST(ItemTransform, BadRecordsAreRefusedAndChangeNothing) {
    // In turn: a negative time, an offset without its partner, no ids, an offset that is no
    // number, a negative time for the rotation, no ids again, a factor of zero, and a rate without
    // its partner.
    const char* records[] = {
        R"(<Item_Translate Name="Item_Translate" IDs="1001,501," O="5" Offsets="5,0," Times="10,-4,"/>)",
        R"(<Item_Translate Name="Item_Translate" IDs="1001,501," O="5" Offsets="5,0,3," Times="10,4,"/>)",
        R"(<Item_Translate Name="Item_Translate" IDs="" O="5" Offsets="5,0," Times="10,"/>)",
        R"(<Item_Translate Name="Item_Translate" IDs="1001,501," O="5" Offsets="5,x," Times="10,"/>)",
        R"(<Item_Rotate Name="Item_Rotate" IDs="1001,501," Q="0.5" Angles="0.5," Times="1,-1,"/>)",
        R"(<Item_Rotate Name="Item_Rotate" IDs="" Q="0.5"/>)",
        R"(<Item_Scale Name="Item_Scale" IDs="1001,501," R="0" S="2" Rates="0,2," Times="1,"/>)",
        R"(<Item_Scale Name="Item_Scale" IDs="1001,501," R="2" S="2" Rates="2,2,1," Times="1,"/>)",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        // Each record gets a document of its own, so nothing left by one can hide or cause a
        // failure in the next.
        EditDocument peer;
        const QList<QRectF> before = peer.boxes();
        EXPECT_TRUE(FAILED(receive(peer, QString::fromLatin1(record))));
        EXPECT_EQ(peer.boxes(), before);
        // A refused record must not enter the history either, or an undo would act on a command
        // that never took effect.
        EXPECT_EQ(peer.doc->buffer->Local().Count(), 0);
    }
    // Refused arguments: no items, a zero factor, no angle.
    EditDocument d;
    EXPECT_EQ(d.submit("Item_Rotate", {.values = {0.5, QPointF()}}), E_INVALIDARG);
    // Undo scales by the reciprocals, and zero has none, so the factor is turned down before
    // anything is changed.
    EXPECT_EQ(d.submit("Item_Scale", {.objects = {d.item(0)}, .values = {0.0, 1.0, QPointF()}}), E_INVALIDARG);
    EXPECT_EQ(d.submit("Item_Rotate", {.objects = {d.item(0)}, .values = {QStringLiteral("half")}}), E_INVALIDARG);
    EXPECT_EQ(d.doc->buffer->Local().Count(), 0);
}
