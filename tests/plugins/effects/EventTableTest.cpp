// The interaction manager's named events on a real lesson, as event
// scripts: presenting on and off, ended and played-out item effects, the
// preview, leaving a slide, conversions of older editions and bad input.
#include "tests/plugins/effects/LessonKit.h"

#include <QDir>

namespace {

// A lesson whose active slide holds three probes and one trigger: the first action fades in a and
// b, the second hides the trigger. While presenting, a and b are what gets taken off the slide, so
// the tests read the state from shown() and the store's hidden items.
struct PresentingLesson : Lesson {
    uint64_t a = 0, b = 0, trigger = 0;
    static constexpr uint64_t kFade = 501, kChained = 502;
    PresentingLesson() {
        // The probes are added in the order a, b, trigger. Items put back later go to the end, so
        // a changed order in shown() tells that they were off the slide.
        a = netId(doc->addProbe(10, 10).get());
        b = netId(doc->addProbe(40, 10).get());
        trigger = netId(doc->addProbe(70, 10).get());
        // The tag must be on the slide before the init event below, which fills the store from it.
        setTag(active(), WriteInteractiveXml({makeTrigger(
                             {trigger}, {makeAction("ANIMATION_FADE_IN", {a, b}, kFade),
                                         makeAction("ACTION_HIDE", {trigger}, kChained)}, 500)}));
        // As the opening of the lesson does.
        manager->HandleEvent("OnInitCurrentSlideInteractive", {}, -1);
    }
    // What the plug-in object sends for the working state 1.
    void presentOn() {
        // The flag comes first because the init event looks at it to decide whether entrance
        // targets are taken off. The leave event before it stores the slide and empties the store,
        // so the init starts from the tag again.
        runtime.presenting = true;
        manager->HandleEvent("OnPreSlideChange", {}, -1);
        manager->HandleEvent("OnInitCurrentSlideInteractive", {}, -1);
    }
    // The parameter names the action and then the slide, separated by ';'. It uses the slide that
    // is active at the time of the call.
    QString endParam(uint64_t uuid) const { return id(uuid) + ";" + id(netId(active())); }
};

} // namespace

TEST(EventTable, PresentingTakesEntranceTargetsOffAndAnEndedEffectPutsThemBack) {
    PresentingLesson l;
    l.presentOn();
    // Only the fade's targets are gone. The trigger is also the target of an action, but of a
    // hiding one, so it stays.
    EXPECT_EQ(l.shown(), QList<uint64_t>({l.trigger}));
    ASSERT_EQ(GetInteractiveStore().hiddenItems.size(), 2);

    // Played out (flag 0): only the chain runs, the targets stay off.
    EXPECT_TRUE(l.manager->HandleEvent("onEndPlayItemEffect", l.endParam(l.kFade), 0));
    EXPECT_EQ(l.shown(), QList<uint64_t>({l.trigger}));
    // The event name above starts in lower case and is still recognised, so names are matched
    // without regard to case.
    EXPECT_EQ(l.runtime.chainedAfter, QList<uint64_t>({l.kFade}));

    // Ended (flag 1): the targets come back at the end, then the chain.
    EXPECT_TRUE(l.manager->HandleEvent("OnEndPlayItemEffect", l.endParam(l.kFade), 1));
    EXPECT_EQ(l.shown(), QList<uint64_t>({l.trigger, l.a, l.b}));
    EXPECT_TRUE(GetInteractiveStore().hiddenItems.isEmpty());
    EXPECT_EQ(l.runtime.chainedAfter, QList<uint64_t>({l.kFade, l.kFade}));

    // Presenting off: everything stays on the slide.
    l.runtime.presenting = false;
    // The hidden items are already back, so this round shows that entering a slide takes nothing
    // off once presenting has ended.
    l.manager->HandleEvent("OnPreSlideChange", {}, -1);
    l.manager->HandleEvent("OnInitCurrentSlideInteractive", {}, -1);
    EXPECT_EQ(l.shown().size(), 3);
    EXPECT_TRUE(GetInteractiveStore().hiddenItems.isEmpty());
}

TEST(EventTable, AnEndedEffectGivesBackOnlyWhatIsHiddenAndTheFirstPerNetId) {
    PresentingLesson l;
    l.presentOn();
    // One of the two targets is back already: the other comes back alone.
    CKpInteractiveStore& store = GetInteractiveStore();
    // Moves a from the store to the slide by hand, leaving only b hidden.
    kp::ComPtr<IKpPrimitiveItem> first = store.hiddenItems.takeFirst();
    ASSERT_EQ(Lesson::netId(first.get()), l.a);
    l.active()->itemList()->ShowVectorItemsInsert(first.get(), -1);
    // A second hidden item with b's NetID (a copy kept off the slide).
    kp::ComPtr<IKpPrimitiveItem> twin = l.doc->addProbe(90, 10);
    const uint64_t twinId = Lesson::netId(twin.get());
    // The twin is found by its own NetID and taken off before it gets b's. Afterwards the number
    // would no longer tell the two apart.
    l.active()->itemList()->ShowVectorItemsErase(l.shown().indexOf(twinId));
    twin->put_NetID(l.b);
    store.hiddenItems.append(twin);
    ASSERT_EQ(store.hiddenItems.size(), 2);
    kp::ComPtr<IKpPrimitiveItem> original = store.hiddenItems.first();

    EXPECT_TRUE(l.manager->HandleEvent("OnEndPlayItemEffect", l.endParam(l.kFade), 1));
    EXPECT_EQ(l.shown(), QList<uint64_t>({l.trigger, l.a, l.b}));
    // One item comes back for each NetID, the first in the list. The original b stood before the
    // twin, so the twin is the one left over.
    ASSERT_EQ(store.hiddenItems.size(), 1);
    EXPECT_EQ(store.hiddenItems.first().get(), twin.get());
    EXPECT_NE(original.get(), twin.get());
}

TEST(EventTable, AnEndedEffectOfAnotherSlideNeverMovesItemsThere) {
    PresentingLesson l;
    l.doc->slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    // Goes back to the first slide, so that the new one is not the active slide when presenting
    // starts.
    l.show(0);
    CKpSlide* other = l.slide(1);
    // The other slide's action targets a, which is hidden from the first slide. Looking only at
    // NetIDs would find a in the store and put it on the wrong slide.
    Lesson::setTag(other, WriteInteractiveXml({makeTrigger({}, {makeAction("ANIMATION_FADE_IN", {l.a}, 900)})}));
    l.presentOn();
    const qsizetype hidden = GetInteractiveStore().hiddenItems.size();
    ULONG before = 0;
    kp::ComPtr<IKpPrimitiveItems> otherItems;
    static_cast<IKpSlide*>(other)->get_PrimitiveItems(otherItems.put());
    otherItems->get_Count(&before);

    // True, because the action exists on the slide named in the parameter, although nothing is
    // moved.
    EXPECT_TRUE(l.manager->HandleEvent("OnEndPlayItemEffect", Lesson::id(900) + ";" + Lesson::id(Lesson::netId(other)), 1));
    ULONG after = 0;
    otherItems->get_Count(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(GetInteractiveStore().hiddenItems.size(), hidden);
    EXPECT_TRUE(l.runtime.chainedAfter.isEmpty()) << "the chain runs on the active slide only";
}

TEST(EventTable, AnEndedEffectThatFindsNothingAnswersAsTheCaseSays) {
    PresentingLesson l;
    l.doc->slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    l.show(0);
    l.presentOn();
    const QList<uint64_t> shown = l.shown();
    // The uuid is looked up on the named slide only: 501 exists on the active slide, yet
    // "501;OTHER" fails. With flag 0 it is not looked up at all, so even 999 answers true.
    const struct {
        const char* param;
        int32_t flag;
        bool result;
    } cases[] = {
        {"123", 1, false},          // no ';'
        {"501;77", 1, true},        // no such slide
        {"999;ACTIVE", 1, false},   // no such action
        {"501;OTHER", 1, false},    // another slide without interactions
        {"999;ACTIVE", 0, true},    // played out: only the chain
    };
    for (const auto& c : cases) {
        QString param = QString::fromLatin1(c.param);
        // NetIDs are known only at run time, so the table holds placeholder words that are
        // replaced here.
        param.replace("ACTIVE", Lesson::id(Lesson::netId(l.active()))).replace("OTHER", Lesson::id(Lesson::netId(l.slide(1))));
        EXPECT_EQ(l.manager->HandleEvent("OnEndPlayItemEffect", param, c.flag), c.result) << c.param;
        EXPECT_EQ(l.shown(), shown) << c.param;
    }
    // Not presenting: a preview's action puts its targets back; unknown uuid: false.
    l.runtime.presenting = false;
    // a and b are still hidden from presentOn. The unknown uuid leaves them there, and the known
    // one brings the count back to three.
    EXPECT_FALSE(l.manager->HandleEvent("OnEndPlayItemEffect", l.endParam(4711), 1));
    EXPECT_TRUE(l.manager->HandleEvent("OnEndPlayItemEffect", l.endParam(l.kFade), 1));
    EXPECT_EQ(l.shown().size(), 3);
}

TEST(EventTable, PreviewTakesTwoIndicesAndUnknownNamesChangeNothing) {
    PresentingLesson l;
    EXPECT_TRUE(l.manager->HandleEvent("OnPerviewTarget", "2;0", -1));
    EXPECT_TRUE(l.manager->HandleEvent("onperviewtarget", " 1x;-3", -1));
    EXPECT_FALSE(l.manager->HandleEvent("OnPerviewTarget", "20", -1));
    // Only the two parameters with a ';' were passed on. " 1x" reads as 1: leading blanks and text
    // after the digits are ignored, and negative numbers go through unchecked.
    EXPECT_EQ(l.runtime.previews, (QList<std::pair<int32_t, int32_t>>{{2, 0}, {1, -3}}));

    const QString tag = Lesson::tag(l.active());
    const QList<KpInteractiveItem> records = GetInteractiveStore().records;
    // Unknown names answer true and do nothing. "OnPreSlideChange2" shows that the whole name has
    // to match, since a match by its beginning would store the slide and empty the store.
    for (const char* name : {"OnDeleteInteractiveHandle", "", "OnPreSlideChange2"})
        EXPECT_TRUE(l.manager->HandleEvent(name, "1;2", 1)) << name;
    EXPECT_EQ(Lesson::tag(l.active()), tag);
    EXPECT_EQ(GetInteractiveStore().records, records);
}

TEST(EventTable, LeavingASlideStoresItRestoredAndEmptiesTheStore) {
    PresentingLesson l;
    l.presentOn();
    // Marks an action as already run. This is a state of the show and must not reach the tag, so
    // the stored actions are checked to have it cleared.
    GetInteractiveStore().records[0].actions[1].executeState = true;
    EXPECT_TRUE(l.manager->HandleEvent("OnPreSlideChange", {}, -1));
    EXPECT_EQ(l.shown().size(), 3);
    EXPECT_TRUE(GetInteractiveStore().records.isEmpty());
    EXPECT_TRUE(GetInteractiveStore().hiddenItems.isEmpty());
    QList<KpInteractiveItem> stored;
    ASSERT_EQ(ReadInteractiveXml(Lesson::tag(l.active()), stored), 0);
    ASSERT_EQ(stored.size(), 1);
    for (const KpInteractiveAction& action : stored[0].actions) EXPECT_FALSE(action.executeState);

    // Saving while presenting: all back for the save, off again after it.
    l.manager->HandleEvent("OnInitCurrentSlideInteractive", {}, -1);
    // presenting is still set, so entering the slide again reads the stored tag and takes a and b
    // off once more.
    EXPECT_EQ(l.shown().size(), 1);
    l.manager->HandleEvent("OnBeforePresentationSave", {}, -1);
    EXPECT_EQ(l.shown().size(), 3);
    l.manager->HandleEvent("OnAfterPresentationSave", {}, -1);
    EXPECT_EQ(l.shown().size(), 1);
    // This event puts the items back although the presenting flag has not been cleared.
    l.manager->HandleEvent("OnChangeToProvideMode", {}, -1);
    EXPECT_EQ(l.shown().size(), 3);
}

TEST(EventTable, OlderEditionsRunTheirConverterByTheFirstCharacter) {
    kptest::TempRoot root;
    QDir().mkpath(root.file("lessons"));
    const QString file = root.file("lessons/old.tev");
    {
        Lesson l(2, false);
        // Without a document behind the presentation nothing is converted.
        EXPECT_FALSE(l.manager->HandleEvent("AncientEdition", "3/x.Directory/", -1));
        // The refused conversion leaves the edition at -1. The lesson is saved afterwards and goes
        // out of scope before the file is opened again.
        EXPECT_EQ(l.manager->m_ancientEdition, -1);
        ASSERT_EQ(l.doc->ip()->FileSaveAs(file), S_OK);
    }
    DocumentFixture reopened;
    ASSERT_EQ(reopened.ip()->FileOpen(file), S_OK);
    RecordingRuntime runtime;
    kp::ComPtr<kptest::FakeApplication> app = kptest::FakeApplication::create();
    app->keepsPresentation = true;
    app->current = reopened.ip();
    CKpGeneralEduManager manager(static_cast<IKpApplication*>(app.get()), &runtime);
    // The rows run in order on one manager, so the order matters. "7" sets nothing of its own: the
    // first row still shows the initial -1, the third shows the 1 of the row before. "3" and "4"
    // give 0; the empty text, "0", "9" and a letter give 1.
    const struct {
        const char* param;
        int32_t edition;
    } cases[] = {{"7/x", -1}, {"", 1}, {"7", 1}, {"3/x", 0}, {"0/lessons/old.tev.Directory/", 1}, {"4", 0}, {"x/y", 1}, {"9", 1}};
    for (const auto& c : cases) {
        EXPECT_TRUE(manager.HandleEvent("ancientedition", c.param, -1)) << c.param;
        EXPECT_EQ(manager.m_ancientEdition, c.edition) << c.param;
    }
}
