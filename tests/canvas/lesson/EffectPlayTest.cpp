// Playing item effects: the schedule of start types on a test clock, the
// play clock's 100 ms steps, the frames of each kind, effects too short for
// frames, and plays ended early (the list emptied and asked for a next
// step, the slide left) with the items in their final states.
#include "LessonTestKit.h"

#include "canvas/lesson/KpEffectPlayer.h"
#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpPrimitiveItemRange.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace kptest;
using namespace kp::lesson;

namespace {

// Times are in nanoseconds. This play start serves the schedules and the frozen clock; as it is
// not zero, a start time left at zero cannot pass for a scheduled one.
constexpr uint64_t kT = 5'000'000'000ull;
constexpr uint64_t kSecond = 1'000'000'000ull;

// The effect comes without owner and items. Tests that play it through the slide's list set
// m_owner and m_range themselves and give it an id, by which play() names it.
kp::ComPtr<CKpItemEffect> effectOf(const QString& name, int32_t type, uint64_t duration, uint64_t id = 0) {
    kp::ComPtr<CKpItemEffect> e = CKpItemEffect::create();
    e->m_name = name;
    e->m_startType = type;
    e->m_duration = duration;
    e->m_netId = id;
    return e;
}

// Freezes the effect clock at kT while in scope: time does not advance between two reads. The
// destructor puts an empty function back, also when an ASSERT leaves the test early.
struct TestClock {
    TestClock() { SetEffectClock([] { return kT; }); }
    ~TestClock() { SetEffectClock({}); }
};

// Keeps the rectangle, transform and opacity of each frame shown, in order. The sink holds a
// pointer to this object, so the destructor removes it before the list goes.
struct FrameLog {
    QList<EffectFrame> frames;
    FrameLog() {
        SetEffectFrameSink([this](const CKpItemEffect&, const QImage&, const EffectFrame& f) { frames << f; });
    }
    ~FrameLog() { SetEffectFrameSink({}); }
};

// Builds the two parallel arrays EffectsPlayer takes, ids and start types of equal length, with
// type 2 for each id. The call returns once the play is over and turns the event loop meanwhile,
// so a zero timer set before it fires during the play.
HRESULT play(LessonFixture& f, const QList<uint64_t>& ids) {
    QList<KpVariant> v, t;
    for (uint64_t id : ids) {
        v << KpVariant::fromUI8(id);
        t << KpVariant::fromInt(2);
    }
    return f.slides()->activeSlide()->EffectsPlayer(KpVariant::fromArray(VT_UI8, v), KpVariant::fromArray(VT_INT, t));
}

} // namespace

TEST(EffectPlay, StartTypesScheduleTogetherAfterOrInTheNextStep) {
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        std::vector<uint64_t> starts;  // of the scheduled effects
    };
    // Each effect lasts 2 s. In {1, 2, 3} type 2 shares the start kT and type 3 waits for the end
    // at kT + 2 s. In {1, 1} the second 1 closes the step, so just one start comes back. In {1, 7,
    // 3} the 7 leaves no gap: 3 follows the first effect directly.
    const Case cases[] = {
        {"1, 2, 3: with the first, then after the second", {1, 2, 3}, {kT, kT, kT + 2 * kSecond}},
        {"1, 1: the second is the next step", {1, 1}, {kT}},
        {"an unknown type is skipped", {1, 7, 3}, {kT, kT + 2 * kSecond}},
        {"a first effect of any type starts the play", {3, 2}, {kT, kT}},
    };
    for (const Case& c : cases) {
        std::vector<kp::ComPtr<CKpItemEffect>> held;
        std::vector<CKpItemEffect*> list;
        for (int32_t type : c.types) {
            held.push_back(effectOf(kEffectRotate, type, 2 * kSecond));
            list.push_back(held.back().get());
        }
        std::vector<uint64_t> starts;
        // The schedule writes start and end into the effects themselves and returns those that
        // belong to this step, so it may be shorter than the input.
        for (CKpItemEffect* e : BuildSchedule(list, kT)) {
            starts.push_back(e->m_startTime);
            EXPECT_EQ(e->m_endTime, e->m_startTime + 2 * kSecond) << c.what;
        }
        EXPECT_EQ(starts, c.starts) << c.what;
    }
}

TEST(EffectPlay, ThePlayClockStartsEachEffectOnItsStepAndEndsWhenAllHaveFinished) {
    LessonFixture f;
    std::vector<kp::ComPtr<CKpItemEffect>> held{effectOf(kEffectRotate, 1, 2 * kSecond),
                                                effectOf(kEffectRotate, 2, 2 * kSecond),
                                                effectOf(kEffectRotate, 3, 2 * kSecond)};
    std::vector<CKpItemEffect*> list;
    for (auto& e : held) list.push_back(e.get());
    std::vector<kp::ComPtr<CKpItemEffect>> schedule;
    for (CKpItemEffect* e : BuildSchedule(list, kT)) schedule.emplace_back(e);
    EffectPlay p(schedule);  // stepped by hand: its timer never runs
    p.tick();
    EXPECT_EQ(p.started(), 2) << "the first two start on the first step";
    int ticks = 1;
    while (p.started() < 3 && ticks < 100) {
        p.tick();
        ++ticks;
    }
    // A tick moves the clock by 100 ms, so kT + 2 s is reached by tick 20; the first tick, made
    // before the loop, counts.
    EXPECT_EQ(ticks, 20) << "the third starts when the clock reaches t + 2 s";
    EXPECT_EQ(p.clock(), kT + 2 * kSecond);
    // Having started every effect is not enough for the end: the play also waits for its
    // animations.
    EXPECT_FALSE(p.ended()) << "the animations still run";
    for (const auto& a : p.animations()) {
        while (!a->finished()) a->step();
        EXPECT_EQ(a->framesDrawn(), 60);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.ended());
}

TEST(EffectPlay, FramesFollowTheDurationAndTheKind) {
    // The count is 30 for each whole second and the wait is the duration divided by it, both
    // rounded down: 2.5 s counts as 2 s, giving 60 frames, and 2500 / 60 gives 41 ms. Half a
    // second counts as 0 s, so the count is 0 and must not be divided by.
    EXPECT_EQ(FramesOf(2 * kSecond).count, 60);
    EXPECT_EQ(FramesOf(2 * kSecond).waitMs, 33);
    EXPECT_EQ(FramesOf(2500 * 1'000'000ull).count, 60);
    EXPECT_EQ(FramesOf(2500 * 1'000'000ull).waitMs, 41);
    EXPECT_EQ(FramesOf(kSecond / 2).count, 0) << "under a second: no frames, no division";
    EXPECT_EQ(FramesOf(0).count, 0);

    const QRectF box(100, 50, 40, 20);
    EffectFrame frame;
    auto rotate = effectOf(kEffectRotate, 2, 2 * kSecond);
    ASSERT_TRUE(FrameOf(*rotate, box, 1, 60, &frame));
    EXPECT_EQ(frame.rect, box);
    const QPointF centre = box.center();
    EXPECT_NEAR(frame.transform.map(centre).x(), centre.x(), 1e-6) << "turns about the box centre";
    // Points pass through these calls in reverse: moved so that the centre is at the origin,
    // turned, moved back. 360 degrees over 60 frames are 6 for one.
    QTransform six;
    six.translate(centre.x(), centre.y());
    six.rotate(6);
    six.translate(-centre.x(), -centre.y());
    EXPECT_TRUE(qFuzzyCompare(frame.transform, six)) << "frame 1 of 60 turns by 6 degrees";

    auto flyIn = effectOf(kEffectFlyIn, 2, 2 * kSecond);
    // The box starts the whole distance to the left and closes in evenly: at frame 30 of 60 x is
    // 100 - 140 * 30 / 60 = 30, at frame 60 it is 100.
    flyIn->m_flyInDistance = 140;
    ASSERT_TRUE(FrameOf(*flyIn, box, 30, 60, &frame));
    EXPECT_DOUBLE_EQ(frame.rect.x(), 100 - 70.0) << "half way: half the distance left";
    ASSERT_TRUE(FrameOf(*flyIn, box, 60, 60, &frame));
    EXPECT_EQ(frame.rect, box) << "the last frame is in place";

    auto flyOut = effectOf(kEffectFlyOut, 2, 2 * kSecond);
    // Fly out runs the other way, from the place to the left: the last frame has x = 100 - 140 =
    // -40.
    flyOut->m_flyOutDistance = 140;
    ASSERT_TRUE(FrameOf(*flyOut, box, 60, 60, &frame));
    EXPECT_DOUBLE_EQ(frame.rect.x(), 100 - 140.0);

    auto fade = effectOf(kEffectFadeIn, 2, 2 * kSecond);
    ASSERT_TRUE(FrameOf(*fade, box, 30, 60, &frame));
    // The step is a whole number of 255ths: 255 / 60 rounded down is 4, so frame 30 has 120 / 255,
    // and the last frame reaches 240 / 255, short of full opacity.
    EXPECT_DOUBLE_EQ(frame.opacity, 30 * (4 / 255.0));
    EXPECT_EQ(frame.transform, QTransform());

    EXPECT_FALSE(FrameOf(*effectOf(QStringLiteral("跳"), 2, 2 * kSecond), box, 1, 60, &frame));
}

TEST(EffectPlay, AnAnimationEndsWithItsItemsInTheStateOfItsKind) {
    LessonFixture f;
    FrameLog log;
    struct Case {
        QString name;
        bool shown;
    };
    for (const Case& c : {Case{kEffectFadeIn, true}, Case{kEffectRotate, true}, Case{kEffectFlyIn, true},
                          Case{kEffectFlyOut, false}}) {
        auto item = f.placeButton(100, 100);
        auto e = effectOf(c.name, 1, kSecond);
        e->m_range.push_back(item);
        e->StartExecute();
        EffectAnimation a(e.get());
        // The item gives way to its picture at start(), for a rotation and a fly out as well;
        // step() then draws one frame per call with no waiting between.
        a.start();
        EXPECT_FALSE(itemVisible(item)) << qPrintable(c.name) << ": hidden while its frames show";
        while (!a.finished()) a.step();
        EXPECT_EQ(a.framesDrawn(), 30) << qPrintable(c.name);
        EXPECT_EQ(itemVisible(item), c.shown) << qPrintable(c.name);
    }
    EXPECT_EQ(log.frames.size(), 4 * 30);
}

TEST(EffectPlay, AShortEffectPutsItsItemsInTheirFinalStateAtOnce) {
    LessonFixture f;
    TestClock clock;
    FrameLog log;
    auto item = f.placeButton(100, 100);
    // Half a second gives no frames, so the play has just the final state left to set: shown, for
    // a fly in.
    auto e = effectOf(kEffectFlyIn, 1, kSecond / 2, 42);
    e->m_owner = f.slides()->activeSlide()->effectList()->owner();
    e->m_range.push_back(item);
    f.slides()->activeSlide()->effectList()->Append(e);
    e->StartExecute();
    ASSERT_FALSE(itemVisible(item));
    EXPECT_EQ(play(f, {42}), S_OK);
    EXPECT_TRUE(itemVisible(item));
    EXPECT_TRUE(log.frames.isEmpty());
    EXPECT_EQ(play(f, {43}), S_OK) << "an effect not on the slide is left out";
}

TEST(EffectPlay, APlayEndsWithTheItemsInPlaceWhenCutShortOrTheSlideIsLeft) {
    LessonFixture f(2);
    f.slides()->SlideChangeShow(0, nullptr);
    FrameLog log;
    auto item = f.placeButton(100, 100);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    auto e = effectOf(kEffectFlyIn, 1, 3 * kSecond, 42);
    e->m_owner = list->owner();
    e->m_range.push_back(item);
    list->Append(e);

    // The list emptied and asked for a next step: the running play ends.
    QTimer::singleShot(0, [&] {
        // The running play still has the effect the list gives up here; asking IsCanNext is what
        // ends it, with the answer that there is no next step.
        list->Delete(0);
        VARIANT_BOOL next = VARIANT_TRUE;
        list->IsCanNext(&next);
        EXPECT_EQ(next, VARIANT_FALSE);
    });
    EXPECT_EQ(play(f, {42}), S_OK);
    EXPECT_TRUE(itemVisible(item)) << "the fly in ended in place";
    // A full play of 3 s would log 90 frames.
    EXPECT_LT(log.frames.size(), 90) << "the frames were cut short";

    // The slide left during a play.
    list->Append(e);
    // Without this the frames of the first play would count against the second.
    log.frames.clear();
    QTimer::singleShot(0, [&] { f.slides()->SlideChangeShow(1, nullptr); });
    EXPECT_EQ(play(f, {42}), S_OK);
    EXPECT_TRUE(itemVisible(item));
    EXPECT_LT(log.frames.size(), 90);
}

TEST(EffectPlay, ALessonClosedDuringAPlayEndsThePlay) {
    LessonFixture f;
    FrameLog log;
    auto item = f.placeButton(100, 100);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    auto e = effectOf(kEffectFlyIn, 1, 3 * kSecond, 42);
    e->m_owner = list->owner();
    e->m_range.push_back(item);
    list->Append(e);
    // The test's own references to item and effect outlive the slides, so the item can still be
    // asked for its state afterwards.
    QTimer::singleShot(0, [&] { f.slides()->RemoveAllSlides(); });
    EXPECT_EQ(play(f, {42}), S_OK);
    EXPECT_TRUE(itemVisible(item)) << "the fly in ended in place";
    EXPECT_LT(log.frames.size(), 90);
}

TEST(EffectPlay, TheEffectActionPlaysTheEffectsItNames) {
    LessonFixture f;
    auto first = f.placeButton(100, 100);
    auto second = f.placeButton(200, 100);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    for (auto [item, id] : {std::pair{first, 41ull}, std::pair{second, 42ull}}) {
        auto e = effectOf(kEffectFlyIn, 2, kSecond / 2, id);
        e->m_owner = list->owner();
        e->m_range.push_back(item);
        list->Append(e);
    }
    list->StartExecuteAll();
    ASSERT_FALSE(itemVisible(first));
    auto s = f.setting(CKpActionSetting::kEffect);
    ASSERT_EQ(s->put_Param("41|42|"), S_OK);
    EXPECT_EQ(s->ExcuteAction(), S_OK);
    EXPECT_TRUE(itemVisible(first)) << "both effects named were played";
    EXPECT_TRUE(itemVisible(second));
}

TEST(EffectPlay, ExecutePlaysOneAnimationAndReturnsWhenItIsDone) {
    LessonFixture f;
    FrameLog log;
    auto item = f.placeButton(100, 100);
    auto e = effectOf(kEffectFadeIn, 1, kSecond, 42);
    e->m_range.push_back(item);
    e->StartExecute();
    ASSERT_FALSE(itemVisible(item));
    EXPECT_EQ(e->Execute(), S_OK);
    EXPECT_EQ(log.frames.size(), 30) << "every frame of one second";
    EXPECT_TRUE(itemVisible(item)) << "a fade in ends shown";
    EXPECT_DOUBLE_EQ(log.frames.back().opacity, 30 * (8 / 255.0));
}

TEST(EffectPlay, AButtonDeletedDuringItsPlayLetsThePlayEndInPlace) {
    LessonFixture f;
    f.presentation->SetCanvasWnd(4712);
    auto item = f.placeButton(100, 100);
    CKpItemEffectInfos* list = f.slides()->activeSlide()->effectList();
    kp::ComPtr<IKpPrimitiveItemRange> range;
    f.ip()->GetCommandItemRange(range.put());
    range->AddPrimitiveItem(VARIANT_TRUE, item.get());
    ASSERT_EQ(list->Add(-1, kEffectFlyIn, range.get()), S_OK);
    auto effect = list->effects()[0];
    effect->m_duration = kSecond;
    list->StartExecuteAll();
    ULONG count = 0;
    f.items()->get_Count(&count);
    ASSERT_EQ(count, 2u);
    // The user deletes the button while the frames run.
    int frames = 0;
    SetEffectFrameSink([&](const CKpItemEffect&, const QImage&, const EffectFrame&) {
        // Item 1 is the effect's button, added after the item at 0. It goes at frame 5, from
        // inside the play's own frame callback, and all 30 frames still run.
        if (++frames == 5) f.items()->ShowVectorItemsErase(1);
    });
    EXPECT_EQ(play(f, {effect->m_netId}), S_OK);
    // The sink refers to the local counter and has to go before it.
    SetEffectFrameSink({});
    f.items()->get_Count(&count);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(itemVisible(item)) << "the fly in ended in place";
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(list->Delete(0), S_OK) << "the effect goes without its button";
    EXPECT_TRUE(list->effects().empty());
}
