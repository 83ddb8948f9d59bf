// Item effects and the slide's effect list: the items' states when a slide
// is entered and left, the list operations, the stored form (written after
// the slide's items, read back against the slide's own items, bad values
// refused with the value kept) and a lesson with effects on three slides
// saved and opened again.
#include "LessonTestKit.h"

#include "canvas/lesson/KpItemEffect.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "tests/support/TempRoot.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kptest;
using namespace kp::lesson;

namespace {

// The result of get_NetID is dropped and id starts at 0, so a call that writes nothing reads as
// NetID 0.
uint64_t netIdOf(const kp::ComPtr<IKpPrimitiveItem>& item) {
    uint64_t id = 0;
    item->get_NetID(&id);
    return id;
}

// An effect of the kind on the active slide's list over the items.
kp::ComPtr<CKpItemEffect> addEffect(LessonFixture& f, const QString& name,
                                    std::initializer_list<kp::ComPtr<IKpPrimitiveItem>> items, uint64_t netId) {
    // The effect is put together by hand instead of through list->Add, so no button is placed for
    // it, and a test that needs m_buttonNetId sets it itself. Start type and duration stay as
    // create() left them. The slide the effect is meant for has to be the active one at the time
    // of the call.
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    kp::ComPtr<CKpItemEffect> effect = CKpItemEffect::create();
    effect->m_name = name;
    // The owner comes from the list; the storage test hands the same owner on to the effects it
    // reads back.
    effect->m_owner = list->owner();
    effect->m_netId = netId;
    // The range keeps the order of the call, and the stored ids and rangeIds follow that order.
    for (const auto& item : items) effect->m_range.push_back(item);
    list->Append(effect);
    return effect;
}

// Joined without a closing comma, unlike the stored form, which puts a comma after each id. Items
// 5 and 9 give "5,9" here and "5,9," in the file; an empty range gives an empty string.
QString rangeIds(CKpItemEffect* effect) {
    QStringList ids;
    for (const auto& item : effect->m_range) ids << QString::number(netIdOf(item));
    return ids.join(QLatin1Char(','));
}

} // namespace

// Four kinds of effect on one slide are followed through entering and leaving it. The start and
// end states differ by kind, so each kind has an item of its own.
TEST(ItemEffect, EnteringAndLeavingASlideGivesTheItemsTheirStatesBeforeAndAfter) {
    LessonFixture f(2);
    // The first slide has to be active before anything is placed, as addEffect appends to the
    // active slide's list.
    f.slides()->SlideChangeShow(0, nullptr);
    auto faded = f.placeButton(10, 10);
    auto flown = f.placeButton(100, 10);
    auto flownOut = f.placeButton(200, 10);
    auto turned = f.placeButton(300, 10);
    addEffect(f, kEffectFadeIn, {faded}, 1);
    auto flyIn = addEffect(f, kEffectFlyIn, {flown}, 2);
    auto flyOut = addEffect(f, kEffectFlyOut, {flownOut}, 3);
    addEffect(f, kEffectRotate, {turned}, 4);
    // Hidden by hand, so that a rotate that wrongly showed its item on entry would be caught.
    turned.as<IKpItemProperties>()->put_Visible(VARIANT_FALSE);

    // The effects were added while the slide was already on show. Going away and coming back makes
    // it a real entry, and that is when the start states are given.
    f.slides()->SlideChangeShow(1, nullptr);
    f.slides()->SlideChangeShow(0, nullptr);
    EXPECT_FALSE(itemVisible(faded)) << "fade in starts hidden";
    EXPECT_FALSE(itemVisible(flown)) << "fly in starts hidden";
    EXPECT_TRUE(itemVisible(flownOut)) << "fly out starts shown";
    EXPECT_FALSE(itemVisible(turned)) << "rotate leaves the item as it was";
    // The button stands at 100 and its right edge at 140, so the distance is 100 + 40. For the fly
    // out below it is 200 + 40 = 240.
    EXPECT_FLOAT_EQ(flyIn->m_flyInDistance, 140.0f) << "the right edge of the range";
    EXPECT_FLOAT_EQ(flyOut->m_flyOutDistance, 240.0f);

    // Leaving gives the end states. They are no simple opposite of the start states: the fly in
    // changes to shown, while the fade in stays hidden.
    f.slides()->SlideChangeShow(1, nullptr);
    EXPECT_FALSE(itemVisible(faded)) << "fade in stays hidden after the slide is left";
    EXPECT_TRUE(itemVisible(flown)) << "fly in ends shown";
    EXPECT_FALSE(itemVisible(flownOut)) << "fly out ends hidden";

    // Effect visible on a fly in shows the items at once and on the next entry.
    f.slides()->SlideChangeShow(0, nullptr);
    // Coming back hid the fly in's item again. Without that, the check after put_EffectVisible
    // would prove nothing.
    ASSERT_FALSE(itemVisible(flown));
    ASSERT_EQ(flyIn->put_EffectVisible(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(itemVisible(flown));
    f.slides()->SlideChangeShow(1, nullptr);
    f.slides()->SlideChangeShow(0, nullptr);
    EXPECT_TRUE(itemVisible(flown));

    // Without a range there is nothing to prepare.
    auto empty = CKpItemEffect::create();
    // The kind is set, so a missing name cannot be what makes StartExecute answer S_FALSE.
    empty->m_name = kEffectFadeIn;
    EXPECT_EQ(empty->StartExecute(), S_FALSE);
}

// The list is checked by hand-picked NetIDs, so each expected order below can be read straight
// from the calls before it.
TEST(ItemEffect, TheListFindsMovesAndDeletesItsEffects) {
    LessonFixture f;
    auto a = f.placeButton(10, 10);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    ASSERT_NE(list, nullptr);
    kp::ComPtr<IKpItemEffectInfos> reached;
    ASSERT_EQ(f.slides()->activeSlide()->get_ItemEffectInfos(reached.put()), S_OK);
    // The interface call must hand out the slide's own list and not a copy, or changes made
    // through one would be missed through the other.
    EXPECT_EQ(reached.get(), static_cast<IKpItemEffectInfos*>(list));

    // The three effects share one item: an item may stand in the range of several effects.
    for (uint64_t id : {11u, 12u, 13u}) addEffect(f, kEffectRotate, {a}, id);
    // Reads the list anew at each call, so it shows the order after the change just made.
    auto order = [&] {
        QList<uint64_t> ids;
        for (const auto& e : list->effects()) ids << e->m_netId;
        return ids;
    };
    // With three effects the usable targets are 0 to 2. The call still answers S_OK, so a caller
    // cannot tell from the result that nothing moved.
    EXPECT_EQ(list->ChangePos(0, 3), S_OK);
    EXPECT_EQ(order(), (QList<uint64_t>{11, 12, 13})) << "a target at the count changes nothing";
    // A move, not a swap: taking 11 out of 11, 12, 13 leaves 12, 13, and putting it back at index
    // 2 gives 12, 13, 11. A swap would give 13, 12, 11.
    list->ChangePos(0, 2);
    EXPECT_EQ(order(), (QList<uint64_t>{12, 13, 11})) << "the first goes to the end";

    kp::ComPtr<IKpItemEffect> found;
    EXPECT_EQ(list->GetEffectByNetID(13, found.put()), S_OK);
    EXPECT_EQ(found.get(), static_cast<IKpItemEffect*>(list->effects()[1].get()));
    // The holder was filled by the call before, so null afterwards means the old effect does not
    // linger in it when nothing matches.
    EXPECT_EQ(list->GetEffectByNetID(99, found.put()), S_FALSE);
    EXPECT_EQ(found.get(), nullptr) << "no match answers null";

    uint64_t id = 0;
    kp::ComPtr<IKpItemEffect> at;
    // Index 5 is past the three effects; that is answered with S_FALSE and null, not with an error
    // code.
    EXPECT_EQ(list->GetEffect(5, &id, at.put()), S_FALSE);
    EXPECT_EQ(at.get(), nullptr);

    // The effect's button: one the user deleted, one still on the slide.
    auto button = f.placeButton(300, 300);
    auto gone = f.placeButton(400, 300);
    // At this point index 0 is effect 12 and index 1 is effect 13, so 13 gets the button that is
    // about to disappear.
    list->effects()[0]->m_buttonNetId = netIdOf(button);
    list->effects()[1]->m_buttonNetId = netIdOf(gone);
    ULONG shown = 0;
    f.items()->get_Count(&shown);
    // The index of the last shown item is the count less one, which is the second button only
    // because it was placed last. Another item placed after it would be erased in its stead.
    f.items()->ShowVectorItemsErase(int32_t(shown - 1));  // the user deleted the second button
    ULONG before = 0;
    // Counted after the erase, so the later differences come from the deleted effects alone.
    f.items()->get_Count(&before);
    // Effect 13 still holds the NetID of a button that is no longer shown. Deleting it has to cope
    // with a lookup that finds nothing.
    EXPECT_EQ(list->Delete(1), S_OK);
    EXPECT_EQ(order(), (QList<uint64_t>{12, 11}));
    ULONG after = 0;
    f.items()->get_Count(&after);
    EXPECT_EQ(after, before) << "a deleted button takes no other item with it";
    EXPECT_EQ(list->Delete(0), S_OK);
    f.items()->get_Count(&after);
    EXPECT_EQ(after, before - 1) << "the effect's button goes with it";
    // One effect is left, so index 7 is out of range. The answer is S_OK and the list stays as it
    // is.
    EXPECT_EQ(list->Delete(7), S_OK);
    EXPECT_EQ(order(), (QList<uint64_t>{11}));

    const QList<uint64_t> ids{11};
    // NetIDs and execute types are parallel lists. A null list on either side, or one id against
    // two types, is refused with S_FALSE.
    const QList<int32_t> none, two{2, 2};
    EXPECT_EQ(list->ExecutiveEffects(nullptr, &none), S_FALSE);
    EXPECT_EQ(list->ExecutiveEffects(&ids, nullptr), S_FALSE);
    EXPECT_EQ(list->ExecutiveEffects(&ids, &two), S_FALSE);
}

// Storing and reading are checked one effect at a time, through the text of its element. The
// written text comes first, then a table of values that must be kept, dropped or refused.
TEST(ItemEffect, AnEffectIsStoredWithItsRangeAndBadValuesAreRefused) {
    LessonFixture f;
    auto a = f.placeButton(10, 10);
    auto b = f.placeButton(60, 10);
    auto effect = addEffect(f, kEffectFlyIn, {a, b}, 77);
    QString xml;
    ASSERT_EQ(effect->ToString(saveBaseInformation, &xml), S_OK);
    // Each id is followed by a comma, the last one too, so ids 5 and 9 are stored as "5,9,".
    const QString ids = QStringLiteral("%1,%2,").arg(netIdOf(a)).arg(netIdOf(b));
    // The attribute names are checked letter by letter, EffectStratTime and EffectUration
    // included. Text already stored uses these spellings, so a changed spelling would no longer
    // match it.
    for (const QString& part : {QStringLiteral("EffectName=\"飞入\""), QStringLiteral("EffectType=\"2\""),
                                QStringLiteral("EffectStratTime=\"-1\""), QStringLiteral("EffectEndTime=\"-1\""),
                                QStringLiteral("EffectUration=\"2000000000\""), QStringLiteral("EffectNetID=\"77\""),
                                QStringLiteral("EffectRangeNetIDs=\"%1\"").arg(ids)})
        EXPECT_TRUE(xml.contains(part)) << qPrintable(part) << " in " << qPrintable(xml);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<ItemEffect")));

    const QString A = QString::number(netIdOf(a)), B = QString::number(netIdOf(b));
    // What a fresh effect should hold after reading the attributes. Where a value is refused or
    // absent, the expected duration is the 2000000000 the effect started with.
    struct Case {
        const char* what;
        QString attributes;
        int32_t type;
        // 2^63 would fit this type and is refused all the same, so the limit for reading lies
        // below the limit of the field.
        uint64_t duration;
        QString range;
    };
    // Types are taken as they come, even 0 and 99, while a bad duration is refused by itself
    // without spoiling the type beside it. In the mixed range, 424242 and x fall out and the two
    // real ids keep their order.
    const Case cases[] = {
        {"type 0 is kept and never played", "EffectType=\"0\"", 0, 2000000000, ""},
        {"type 99 likewise", "EffectType=\"99\"", 99, 2000000000, ""},
        {"duration 0 is a valid instant effect", "EffectType=\"1\" EffectUration=\"0\"", 1, 0, ""},
        {"duration abc is refused", "EffectType=\"1\" EffectUration=\"abc\"", 1, 2000000000, ""},
        {"duration 2^63 is refused", "EffectType=\"1\" EffectUration=\"9223372036854775808\"", 1, 2000000000, ""},
        {"a negative duration is refused", "EffectType=\"1\" EffectUration=\"-5\"", 1, 2000000000, ""},
        {"unknown NetIDs are dropped", "EffectType=\"2\" EffectRangeNetIDs=\"" + A + ",424242,x," + B + ",\"", 2,
         2000000000, A + "," + B},
        {"a repeated NetID is kept once", "EffectType=\"2\" EffectRangeNetIDs=\"" + B + "," + B + ",\"", 2,
         2000000000, B},
        {"an empty list is an empty range", "EffectType=\"2\" EffectRangeNetIDs=\"\"", 2, 2000000000, ""},
    };
    for (const Case& c : cases) {
        // A fresh effect for each case, so that no value from the case before can pass for a
        // default.
        auto read = CKpItemEffect::create();
        // Set before reading, because the stored NetIDs are looked up among the items of the
        // owner; the items themselves are not in the text.
        read->m_owner = effect->m_owner;
        // S_OK is expected for the refused values too: a bad attribute costs only its own value
        // and the rest of the element is still read.
        ASSERT_EQ(read->FromString("<ItemEffect EffectName=\"旋转\" " + c.attributes + "/>", loadBaseInformation),
                  S_OK)
            << c.what;
        EXPECT_EQ(read->m_name, kEffectRotate) << c.what;
        EXPECT_EQ(read->m_startType, c.type) << c.what;
        EXPECT_EQ(read->m_duration, c.duration) << c.what;
        EXPECT_EQ(rangeIds(read.get()), c.range) << c.what;
    }
    // Text that is not well-formed XML fails as a whole, unlike a bad value inside a good element.
    auto broken = CKpItemEffect::create();
    EXPECT_EQ(broken->FromString("<ItemEffect", loadBaseInformation), E_FAIL);
    // Without the base-information option nothing is written or read.
    kp::xml::Document document;
    kp::xml::Element e = document.createElement("Effect");
    // No option bit is set, so the element has to come back without the effect's attributes.
    effect->ToXmlElement(document, e, SaveFileOption(0));
    EXPECT_FALSE(e.hasAttribute("EffectName"));
}

// The round trip goes through a real file: ranges are noted as NetIDs before the save and compared
// with what a second lesson finds in it.
TEST(ItemEffect, ALessonWithEffectsOnThreeSlidesKeepsEveryRangeWhenReopened) {
    TempRoot root;
    const QString file = root.file("effects.tev");
    QStringList expected;
    {
        // The first lesson lives only in this block, so the second one can learn nothing from it
        // except through the file.
        LessonFixture f(3);
        for (int s = 0; s < 3; ++s) {
            f.slides()->SlideChangeShow(s, nullptr);
            auto a = f.placeButton(10, 10);
            auto b = f.placeButton(80, 10);
            // The ids depend on the slide, 102 and 202 on the last one, so effects that land on
            // the wrong slide are noticed.
            auto e1 = addEffect(f, kEffectRotate, {a, b}, 100 + s);
            auto e2 = addEffect(f, kEffectFlyOut, {b}, 200 + s);
            e2->m_startType = 3;
            // Above 2147483647, the largest signed 32-bit value, so a duration narrowed to that
            // size on the way would show.
            e2->m_duration = 2500000000ull;
            // One string for each slide, the two ranges parted by a bar: items 5 and 6 give
            // "5,6|6".
            expected << rangeIds(e1.get()) + "|" + rangeIds(e2.get());
        }
        f.slides()->SlideChangeShow(0, nullptr);
        ASSERT_EQ(f.ip()->FileSaveAs(file), S_OK);
    }
    LessonFixture g;
    // The new fixture begins with a slide of its own. It is removed first, so slides 0 to 2 can
    // only come from the file.
    g.slides()->RemoveAllSlides();
    ASSERT_EQ(g.ip()->FileOpen(file), S_OK);
    for (int s = 0; s < 3; ++s) {
        kp::ComPtr<IKpSlide> slide;
        ASSERT_EQ(g.slides()->get_Slide(s, slide.put()), S_OK);
        // The slides are not made active here: the effects must be there right after opening,
        // before any slide is entered.
        CKpItemEffectInfos* list = static_cast<CKpSlide*>(slide.get())->effectList();
        ASSERT_EQ(list->effects().size(), 2u) << "slide " << s;
        const auto& e1 = list->effects()[0];
        const auto& e2 = list->effects()[1];
        // This holds only if the items keep their NetIDs over the save as well, since the effects
        // refer to them by number.
        EXPECT_EQ(rangeIds(e1.get()) + "|" + rangeIds(e2.get()), expected[s]) << "slide " << s;
        EXPECT_EQ(e1->m_netId, uint64_t(100 + s));
        EXPECT_EQ(e2->m_startType, 3);
        EXPECT_EQ(e2->m_duration, 2500000000ull);
        EXPECT_EQ(e2->m_name, kEffectFlyOut);
    }
}

// An instant effect (duration 0) stays instant over a save and a reopen, and
// the lesson's text is the same when written again.
TEST(ItemEffect, AnInstantEffectStaysInstantWhenTheLessonIsSavedAndReopened) {
    TempRoot root;
    const QString file = root.file("instant.tev");
    // Declared outside the block, because the text has to outlive the lesson that wrote it.
    QByteArray first;
    {
        LessonFixture f(1);
        f.slides()->SlideChangeShow(0, nullptr);
        auto a = f.placeButton(10, 10);
        auto instant = addEffect(f, kEffectRotate, {a}, 300);  // leaves the item as it is
        instant->m_startType = 1;
        // Zero must be told apart from a missing value: if it were taken as not set, the effect
        // would come back with 2000000000. The second effect keeps that default for comparison.
        instant->m_duration = 0;
        auto slow = addEffect(f, kEffectRotate, {a}, 301);
        slow->m_startType = 1;
        ASSERT_EQ(f.ip()->FileSaveAs(file), S_OK);
        ASSERT_EQ(f.presentation->SaveDocumentXml(saveBaseInformation, first), S_OK);
    }
    EXPECT_TRUE(first.contains("EffectUration=\"0\"")) << first.toStdString();
    LessonFixture g;
    g.slides()->RemoveAllSlides();
    ASSERT_EQ(g.ip()->FileOpen(file), S_OK);
    kp::ComPtr<IKpSlide> slide;
    ASSERT_EQ(g.slides()->get_Slide(0, slide.put()), S_OK);
    CKpItemEffectInfos* list = static_cast<CKpSlide*>(slide.get())->effectList();
    ASSERT_EQ(list->effects().size(), 2u);
    EXPECT_EQ(list->effects()[0]->m_duration, 0u);
    EXPECT_EQ(list->effects()[1]->m_duration, 2000000000ull);
    QByteArray second;
    ASSERT_EQ(g.presentation->SaveDocumentXml(saveBaseInformation, second), S_OK);
    // The whole texts are compared, so any attribute, id or order that changes on the way through
    // the file fails here, not only the duration.
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

// Add does more than addEffect above: it gives the effect a NetID, places a button and ties the
// two together. The test follows that from the refusal to the button playing its effect.
TEST(ItemEffect, AddPutsTheButtonBesideTheItemsWithAnActionThatNamesTheEffect) {
    LessonFixture f;
    auto a = f.placeButton(100, 200, 40, 20);
    // The first item gives the left edge 100 and the bottom 220, the second the right edge 200 and
    // the top 180. No single item has all four, so a button placed by one item alone would miss.
    auto b = f.placeButton(150, 180, 50, 30);  // the box: 100..200 x 180..220
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_EQ(f.ip()->GetCommandItemRange(range.put()), S_OK);
    range->AddPrimitiveItem(VARIANT_TRUE, a.get());
    range->AddPrimitiveItem(VARIANT_TRUE, b.get());
    ULONG before = 0;
    f.items()->get_Count(&before);

    EXPECT_EQ(list->Add(-1, kEffectFlyIn, range.get()), S_FALSE) << "no effect without a canvas window";
    ULONG count = 0;
    f.items()->get_Count(&count);
    EXPECT_EQ(count, before) << "and no button";
    EXPECT_TRUE(list->effects().empty());

    // Setting the window is the one change between the Add that was refused and the one that
    // succeeds.
    f.presentation->SetCanvasWnd(4711);
    ASSERT_EQ(list->Add(-1, kEffectFlyIn, range.get()), S_OK);
    ASSERT_EQ(list->Add(0, kEffectRotate, range.get()), S_OK) << "before the first";
    ASSERT_EQ(list->effects().size(), 2u);
    // The fly in went in first and the rotate was then inserted at 0, which pushed the fly in to
    // index 1.
    const auto& flyIn = list->effects()[1];
    EXPECT_EQ(list->effects()[0]->m_name, kEffectRotate);
    EXPECT_NE(flyIn->m_netId, list->effects()[0]->m_netId);
    EXPECT_EQ(rangeIds(flyIn.get()), QStringLiteral("%1,%2").arg(netIdOf(a)).arg(netIdOf(b)));
    f.items()->get_Count(&count);
    ASSERT_EQ(count, before + 2) << "one button each";

    // The button: a 30 x 30 square 30 to the right of the items, level with their bottom.
    kp::ComPtr<IKpPrimitiveItem> button = FindSlideItem(f.slides()->activeSlide(), flyIn->m_buttonNetId);
    ASSERT_TRUE(button);
    float x = 0, y = 0, w = 0, h = 0;
    button->GetBoundingBox(&x, &y, &w, &h);
    // 200 + 30 gives x = 230. The bottom 220 less the height 30 gives y = 190.
    EXPECT_EQ(QRectF(x, y, w, h), QRectF(230, 190, 30, 30));
    auto settings = kp::query<IKpActionSettings>(button.get());
    int32_t actions = 0;
    settings->GetActionCount(0, &actions);
    ASSERT_EQ(actions, 1);
    kp::ComPtr<IKpActionSetting> action;
    ASSERT_EQ(settings->GetAction(0, KpVariant::fromInt(0), action.put()), S_OK);
    QString type, param;
    action->get_Action(&type);
    action->get_Param(&param);
    EXPECT_EQ(type, QStringLiteral("actionEffect"));
    // The parameter is the NetID and a closing bar, "42|" for effect 42. As it names the effect by
    // number and not by position, the later insertion before it does no harm.
    EXPECT_EQ(param, QString::number(flyIn->m_netId) + "|");

    // Never played, it is stored with its initial values.
    QString xml;
    flyIn->ToString(saveBaseInformation, &xml);
    for (const QString& part : {QStringLiteral("EffectType=\"2\""), QStringLiteral("EffectStratTime=\"-1\""),
                                QStringLiteral("EffectEndTime=\"-1\""), QStringLiteral("EffectUration=\"2000000000\""),
                                QStringLiteral("EffectNetID=\"%1\"").arg(flyIn->m_netId)})
        EXPECT_TRUE(xml.contains(part)) << qPrintable(part) << " in " << qPrintable(xml);

    // The button plays it.
    list->StartExecuteAll();
    // Zero makes the effect instant, so the wait below covers only the worker and not a running
    // animation.
    flyIn->m_duration = 0;
    ASSERT_FALSE(itemVisible(a));
    EXPECT_EQ(settings->ExecuteActions(0), S_OK);
    // S_OK from ExecuteActions does not mean the effect has played. qWaitFor keeps handling events
    // for up to 10000 milliseconds and returns as soon as the item is visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemVisible(a); }, 10000)) << "the action runs on its worker";
    EXPECT_TRUE(itemVisible(b));

    kp::ComPtr<IKpPrimitiveItemRange> empty;
    f.ip()->GetCommandItemRange(empty.put());
    // An empty range is answered with S_FALSE and a null one with E_POINTER; neither adds to the
    // list.
    EXPECT_EQ(list->Add(-1, kEffectFlyIn, empty.get()), S_FALSE) << "nothing to animate";
    EXPECT_EQ(list->Add(-1, kEffectFlyIn, nullptr), E_POINTER);
    EXPECT_EQ(list->effects().size(), 2u);
}

// Deleting an effect must undo the hiding it did and no other. The list shrinks along the way, so
// the index passed to Delete means a different effect each time.
TEST(ItemEffect, DeletingAnEffectShowsTheItemsItKeptHidden) {
    LessonFixture f(2);
    f.slides()->SlideChangeShow(0, nullptr);
    auto faded = f.placeButton(10, 10);
    auto flown = f.placeButton(100, 10);
    auto turned = f.placeButton(200, 10);
    addEffect(f, kEffectFadeIn, {faded}, 1);
    addEffect(f, kEffectFlyOut, {flown}, 2);
    addEffect(f, kEffectRotate, {turned}, 3);
    // Hidden by hand and not by an effect, which is the state Delete has to respect.
    turned.as<IKpItemProperties>()->put_Visible(VARIANT_FALSE);
    f.slides()->SlideChangeShow(1, nullptr);
    f.slides()->SlideChangeShow(0, nullptr);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    ASSERT_FALSE(itemVisible(faded));
    // Removes the fade in; the fly out is then at index 0 and the rotate at 1.
    list->Delete(0);
    EXPECT_TRUE(itemVisible(faded)) << "no effect is left to show it";
    f.slides()->SlideChangeShow(1, nullptr);
    ASSERT_FALSE(itemVisible(flown)) << "flown out when the slide was left";
    // Entering again shows the fly out's item, and only the fly out is left in the list after the
    // next Delete.
    f.slides()->SlideChangeShow(0, nullptr);
    list->Delete(1);  // the rotate: it hides nothing
    EXPECT_FALSE(itemVisible(turned)) << "hidden by the user, not by the effect";
    // Leaving hides the fly out's item once more, so the last Delete runs while its slide is not
    // the active one.
    f.slides()->SlideChangeShow(1, nullptr);
    kp::ComPtr<IKpSlide> first;
    f.slides()->get_Slide(0, first.put());
    // The active slide is now the second one, so the list has to be fetched through get_Slide.
    static_cast<CKpSlide*>(first.get())->effectList()->Delete(0);
    EXPECT_TRUE(itemVisible(flown)) << "the fly out's items come back on their slide";
}

TEST(ItemEffect, ScriptReachesTheEffectAndTheListByDispatch) {
    LessonFixture f;
    auto item = f.placeButton(10, 10);
    auto effect = addEffect(f, kEffectFadeIn, {item}, 31);
    // With no duration the fade in is over when the call that plays it returns, which is why its
    // result is checked further down without waiting.
    effect->m_duration = 0;
    auto* list = f.slides()->activeSlide()->effectList();
    // The cast goes through the effect's own interface, so the pointer is the same one the list
    // hands back and can be compared with it below.
    IDispatch* e = static_cast<IKpItemEffect*>(effect.get());
    IDispatch* l = static_cast<IKpItemEffectInfos*>(list);

    KpVariant v;
    ASSERT_EQ(kp::getProperty(e, kp::DISPID_EffectName, &v), S_OK);
    EXPECT_EQ(v.bstr(), kEffectFadeIn);
    ASSERT_EQ(kp::putProperty(e, kp::DISPID_EffectStratType, KpVariant(int32_t(3))), S_OK);
    EXPECT_EQ(effect->m_startType, 3);
    ASSERT_EQ(kp::putProperty(e, kp::DISPID_EffectUrationTime, KpVariant::fromUI8(0)), S_OK);
    ASSERT_EQ(kp::getProperty(e, kp::DISPID_EffectUrationTime, &v), S_OK);
    EXPECT_EQ(v.vt(), VT_UI8);
    // Refused even though the effect does have an item in its range.
    EXPECT_EQ(kp::getProperty(e, kp::DISPID_EffectItem, &v), E_FAIL) << "reserved: nothing sets it";
    DISPID id = 0;
    // Written in lower case on purpose: the lookup ignores case, and the id it gives is then used
    // for the call itself.
    const QString name = QStringLiteral("startexecute");
    ASSERT_EQ(e->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, kp::DISPID_EffectStartExecute);
    ASSERT_EQ(kp::invokeDispatch(e, id, DISPATCH_METHOD, {}), S_OK);
    EXPECT_FALSE(itemVisible(item)) << "a fade in starts hidden";

    ASSERT_EQ(kp::getProperty(l, kp::DISPID_EffectsCount, &v), S_OK);
    EXPECT_EQ(v.ui4(), 1u);
    ASSERT_EQ(kp::invokeDispatch(l, kp::DISPID_EffectsGetEffectByNetID, DISPATCH_METHOD, {KpVariant::fromUI8(31)}, &v),
              S_OK);
    EXPECT_EQ(v.vt(), VT_DISPATCH);
    EXPECT_EQ(v.dispatch(), e);
    const KpVariant ids = KpVariant::fromArray(VT_UI8, {KpVariant::fromUI8(31)});
    // One id against no types is a mismatch and must be refused before anything plays.
    EXPECT_EQ(kp::invokeDispatch(l, kp::DISPID_EffectsExecutiveEffects, DISPATCH_METHOD,
                                 {ids, KpVariant::fromArray(VT_I4, {})}),
              S_FALSE)
        << "one execute type for each NetID";
    EXPECT_FALSE(itemVisible(item)) << "and nothing played";
    EXPECT_EQ(kp::invokeDispatch(l, kp::DISPID_EffectsExecutiveEffects, DISPATCH_METHOD,
                                 {ids, KpVariant::fromArray(VT_I4, {KpVariant(int32_t(1))})}),
              S_OK);
    EXPECT_TRUE(itemVisible(item)) << "the fade in played";
    // Leaving the second list out is a wrong number of arguments, which is a dispatch error and
    // not the S_FALSE of lists with different lengths.
    EXPECT_EQ(kp::invokeDispatch(l, kp::DISPID_EffectsExecutiveEffects, DISPATCH_METHOD, {ids}),
              DISP_E_BADPARAMCOUNT);
}

// Made by name through the canvas server, an effect and a list that belong
// to no slide answer their defaults and refuse what needs a slide.
TEST(ItemEffect, TheCanvasServerMakesTheEffectAndTheListByName) {
    // The object comes back with a reference that belongs to the caller. adopt takes that one over
    // instead of adding another, which would keep the object alive for good.
    auto make = [](const char* name) {
        void* out = nullptr;
        EXPECT_EQ(KpHelperSystem::CreateObjectFromModule("Slatewell.dll", QString::fromLatin1(name), &out), S_OK) << name;
        return kp::ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(out));
    };
    kp::ComPtr<IUnknown> effectObject = make("Slatewell.KpItemEffect");
    kp::ComPtr<IKpItemEffect> effect = kp::query<IKpItemEffect>(effectObject.get());
    ASSERT_TRUE(effect);
    EXPECT_TRUE(kp::query<IKpStorage>(effectObject.get()));
    int32_t start = 0;
    EXPECT_EQ(effect->get_EffectStratType(&start), S_OK);
    EXPECT_EQ(start, 2);
    kp::ComPtr<IKpPrimitiveItem> item;
    effect->get_Item(item.put());
    EXPECT_FALSE(item) << "an effect over no items has no item";

    kp::ComPtr<IUnknown> listObject = make("Slatewell.KpItemEffectInfos");
    kp::ComPtr<IKpItemEffectInfos> list = kp::query<IKpItemEffectInfos>(listObject.get());
    ASSERT_TRUE(list);
    // Starts at 7, so the 0 below must have been written by get_Count.
    ULONG count = 7;
    EXPECT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list->Add(-1, QStringLiteral("飞入"), nullptr), E_POINTER);
    list->get_Count(&count);
    EXPECT_EQ(count, 0u);
    const QList<uint64_t> ids{1};
    const QList<int32_t> types{2};
    // No effect has NetID 1, yet the answer is S_OK: the lists match in length, and an id that is
    // not found is no failure.
    EXPECT_EQ(list->ExecutiveEffects(&ids, &types), S_OK);
    kp::ComPtr<IKpItemEffect> found;
    EXPECT_EQ(list->GetEffectByNetID(1, found.put()), S_FALSE);
    EXPECT_FALSE(found);
}
