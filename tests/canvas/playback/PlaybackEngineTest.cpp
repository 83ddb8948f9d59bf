// The engine on a manual clock and timer: batches in their rhythm, the
// player's waits, overlapping animations, and the console (pause, resume,
// stop, skip) with the document always left in its final state.
#include "canvas/commands/KpSound.h"
#include "tests/canvas/playback/PlaybackTestKit.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace kp::playback;
using kptest::PlaybackRig;

namespace {
// The clocks count in nanoseconds while the rig's times are given in milliseconds; multiplying by
// this brings them to the same unit.
constexpr uint64_t ms = kNsPerMs;
}

TEST(PlaybackEngine, TwoStrokesTenSecondsApartReplayTwoSecondsOfPlayerClockApart) {
    PlaybackRig rig;
    rig.add(0, 1500, {500, 500, 500});      // the first stroke, three steps
    rig.add(11500, 12000, {250, 250});      // the second, 10 s after the first ended
    // The last argument of PlayBatches is false here, so the test hides the commands itself. Tests
    // that pass true leave the undoing to the engine.
    for (auto& c : rig.commands) c->shown = false;  // undone, as the slide list hands them over
    rig.engine.PlayBatches(rig.oneBatch(), false, false);
    ASSERT_EQ(rig.engine.State(), statePlaying);
    ASSERT_EQ(rig.timer.intervalMs(), 200);
    // Copied before playback starts, so the planned times can be set against the actual starts
    // once the run is over.
    const std::vector<KpTimelineEntry> timeline = rig.engine.Timeline();
    ASSERT_EQ(timeline.size(), 2u);
    const uint64_t wall0 = rig.clock.nanoseconds();

    rig.runToEnd();
    EXPECT_EQ(rig.engine.State(), stateStopped);
    ASSERT_EQ(rig.log.size(), 2u);
    const auto& starts = rig.engine.StartLog();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].second - timeline[0].end, 2000 * ms) << "2 s of player clock after the first ends";
    // The player clock moves 100 ms per 200 ms tick: the 2 s pause and the
    // first stroke's 1.5 s take twice as long on the wall.
    EXPECT_EQ(rig.log[1].wallStart - rig.log[0].wallStart, 2 * (starts[1].second - starts[0].second));
    EXPECT_EQ(rig.log[0].wallStart - wall0, 200 * ms) << "the first entry starts on the first tick";
    // The three steps of 500 ms take 1,500 ms, not 3,000: the halving of the player clock between
    // entries does not stretch the waits inside an animation.
    EXPECT_EQ(rig.log[0].wallEnd - rig.log[0].wallStart, 1500 * ms) << "waits run on the real clock";
    EXPECT_TRUE(rig.allShown());
    EXPECT_EQ(rig.engine.Completed(), 2);
    EXPECT_FALSE(rig.timer.isActive());
}

TEST(PlaybackEngine, WaitTimeFollowsTheSpeedAndEndsAtOnceWhenStopped) {
    // The three steps add up to 1,200 ms, which is divided by the speed: 1,200 / 2 = 600 and 1,200
    // / 0.5 = 2,400. A negative speed is expected to play like 1.0, not to wait backwards or
    // forever.
    const struct {
        float speed;
        uint64_t expectedMs;
    } cases[] = {{1.0f, 1200}, {2.0f, 600}, {0.5f, 2400}, {-3.0f, 1200}};
    for (const auto& c : cases) {
        PlaybackRig rig;
        rig.add(0, 100, {400, 400, 400});
        rig.engine.PlayBatches(rig.oneBatch(), false, true);
        // Set after PlayBatches but before the first tick. The entry starts on a tick, so its
        // whole animation runs at this speed.
        rig.engine.SetSpeed(c.speed);
        rig.runToEnd();
        ASSERT_EQ(rig.log.size(), 1u) << c.speed;
        EXPECT_EQ(rig.log[0].wallEnd - rig.log[0].wallStart, c.expectedMs * ms) << c.speed;
    }
    // A stopped playback does not wait at all.
    PlaybackRig rig;
    kp::ComPtr<CKpCommandsPlayer> player = CKpCommandsPlayer::create();
    // The engine travels as a bare address cast to LONG*, so the player must be given a real
    // engine that outlives it. Here the rig is declared first and therefore destroyed last.
    player->put_CommandsPlayBackInfo(reinterpret_cast<LONG*>(&rig.engine), 0);
    const uint64_t before = rig.clock.nanoseconds();
    // This rig never started playing, so its engine counts as stopped. The failure code alone
    // would not show that the wait was skipped; the unmoved clock below does.
    EXPECT_EQ(player->WaitTime(5000), E_FAIL);
    EXPECT_EQ(rig.clock.nanoseconds(), before);
    kp::ComPtr<CKpCommandsPlayer> unbound = CKpCommandsPlayer::create();
    EXPECT_EQ(unbound->WaitTime(5000), E_FAIL);
}

TEST(PlaybackEngine, AnEntryFallingDueHurriesTheRunningAnimation) {
    PlaybackRig rig;
    // Left alone, this animation would take 20 s. The second entry falls due after about one, so
    // the first must be cut short within its first step to stay under the 10 s checked below.
    rig.add(0, 10000, {10000, 10000});  // a long animation
    rig.add(1000, 1200, {100});         // due while the first still animates
    rig.engine.PlayBatches(rig.oneBatch(), false, true);
    rig.runToEnd();
    ASSERT_EQ(rig.log.size(), 2u);
    EXPECT_EQ(rig.log[0].id, 0);
    EXPECT_LT(rig.log[0].wallEnd - rig.log[0].wallStart, 10000 * ms) << "the first finished at once";
    EXPECT_EQ(rig.log[1].id, 1);
    // The entry that falls due does not start inside the running animation: the first is brought
    // to its end and only then does the second begin.
    EXPECT_GE(rig.log[1].wallStart, rig.log[0].wallEnd);
    EXPECT_TRUE(rig.allShown());
    EXPECT_EQ(rig.engine.Completed(), 2);
}

TEST(PlaybackEngine, BatchesPlayOneAfterTheOtherEachWithItsLeadIn) {
    PlaybackRig rig;
    rig.add(0, 100);
    rig.add(500000, 500100);  // a later editing run
    QList<KpCommandBatch> batches;
    batches.append(KpCommandBatch{1, {kp::ComPtr<IKpCommand>(static_cast<IKpCommand*>(rig.commands[0].get()))}});
    batches.append(KpCommandBatch{2, {}});  // an empty batch is passed over
    batches.append(KpCommandBatch{3, {kp::ComPtr<IKpCommand>(static_cast<IKpCommand*>(rig.commands[1].get()))}});
    // The engine does the undoing this time, and it covers the later batch too: both commands are
    // hidden before the first tick.
    rig.engine.PlayBatches(batches, false, true);
    EXPECT_FALSE(rig.commands[0]->shown) << "undone before playing";
    EXPECT_FALSE(rig.commands[1]->shown);
    rig.runToEnd();
    ASSERT_EQ(rig.log.size(), 2u);
    // The recorded gap is 499.9 s. Even a pause shortened as inside one batch, 2 s of player clock
    // and so 4 s on the wall, would exceed this limit, which shows that a new batch starts on its
    // own timeline.
    EXPECT_LT(rig.log[1].wallStart - rig.log[0].wallEnd, 1000 * ms) << "the second batch does not wait 500 s";
    EXPECT_TRUE(rig.allShown());
    EXPECT_EQ(rig.engine.State(), stateStopped);
}

TEST(PlaybackEngine, ConsoleLeavesADefinedStateAndTheDocumentFinal) {
    enum Action { Pause, Resume, Stop, Skip, Tick };
    // Each row is a script of console calls and ticks with the state expected after it. Stop is
    // followed by a tick because the remaining commands are shown then. The last row skips four
    // times over three entries, so the final skip finds nothing left and ends the playback.
    const struct Case {
        const char* name;
        std::vector<Action> actions;
        uint8_t stateAfter;
        bool allShownAfter;
    } cases[] = {
        {"stop shows everything at the next tick", {Tick, Stop, Tick}, stateStopped, true},
        {"pause holds the clock", {Tick, Pause, Tick, Tick}, statePaused, false},
        {"stop during a pause", {Tick, Pause, Stop, Tick}, stateStopped, true},
        {"resume after a pause plays on", {Tick, Pause, Tick, Resume, Tick}, statePlaying, false},
        {"skip during a pause resumes", {Tick, Pause, Skip}, statePlaying, false},
        {"skip at the end stops", {Skip, Tick, Skip, Tick, Skip, Tick, Skip, Tick}, stateStopped, true},
    };
    for (const Case& c : cases) {
        PlaybackRig rig;
        // Entries lie a second apart and a tick moves the player clock 100 ms, so the few ticks in
        // the pause and resume rows can't reach the second entry. That is why those rows still
        // expect hidden commands.
        rig.add(0, 100);
        rig.add(1000, 1100);
        rig.add(2000, 2100);
        rig.engine.PlayBatches(rig.oneBatch(), false, true);
        uint64_t clockAtPause = 0;
        for (Action a : c.actions) {
            switch (a) {
            // The clock is noted right after Pause, so the comparison below covers the ticks that
            // follow it. Rows that don't end paused ignore the value.
            case Pause: rig.engine.Pause(); clockAtPause = rig.engine.Clock(); break;
            case Resume: rig.engine.Resume(); break;
            case Stop: rig.engine.Stop(); break;
            case Skip: rig.engine.SkipToNext(); break;
            case Tick: rig.timer.fire(); break;
            }
        }
        EXPECT_EQ(rig.engine.State(), c.stateAfter) << c.name;
        EXPECT_EQ(rig.allShown(), c.allShownAfter) << c.name;
        if (c.stateAfter == statePaused) {
            EXPECT_EQ(rig.engine.Clock(), clockAtPause) << c.name;
        }
        // Whatever happened, playing on (or stopping) ends with every command shown.
        rig.engine.Resume();
        // Rows that end paused need the Resume first, as their clock stands still and the run
        // would never reach its end. For rows already stopped it changes nothing.
        rig.runToEnd();
        EXPECT_EQ(rig.engine.State(), stateStopped) << c.name;
        EXPECT_TRUE(rig.allShown()) << c.name;
        // Commands brought to their final state by Stop or a skip count as completed too, so the
        // total is 3 for each script.
        EXPECT_EQ(rig.engine.Completed(), 3) << c.name;
    }
}

TEST(PlaybackEngine, SkipStartsTheNextEntryAtOnce) {
    PlaybackRig rig;
    rig.add(0, 100);
    rig.add(1900, 2000);
    rig.engine.PlayBatches(rig.oneBatch(), false, true);
    rig.timer.fire();  // the first entry plays
    ASSERT_EQ(rig.log.size(), 1u);
    rig.engine.SkipToNext();
    // SkipToNext moves the clock at once, without a tick, but only a tick starts the entry. The
    // recorded gap is 1.8 s and a tick adds 100 ms, so reaching the second entry on the very next
    // tick is the skip's doing.
    EXPECT_EQ(rig.engine.Clock(), rig.engine.Timeline()[1].start);
    rig.timer.fire();
    ASSERT_EQ(rig.log.size(), 2u) << "the next entry plays on the next tick";
    rig.runToEnd();
    EXPECT_TRUE(rig.allShown());
}

TEST(PlaybackEngine, PauseInsideAnAnimationWaitsUntilResumed) {
    PlaybackRig rig;
    rig.add(0, 1000, {300, 300});
    int ticks = 0;
    uint64_t pausedAt = 0;
    // The observer is also called for ticks that arrive while an animation waits, which is how it
    // can pause from inside one. The timer has to keep ticking through the pause, or the twelfth
    // tick and its Resume would never come.
    rig.engine.SetTickObserver([&] {
        ++ticks;
        if (ticks == 2) {
            rig.engine.Pause();
            pausedAt = rig.clock.nanoseconds();
        }
        if (ticks == 12) rig.engine.Resume();  // ten ticks (2 s) later
    });
    rig.engine.PlayBatches(rig.oneBatch(), false, true);
    rig.runToEnd();
    // The steps need only 600 ms, about three ticks. The pause falls on the second, so it lands
    // before the animation is over.
    ASSERT_EQ(rig.log.size(), 1u);
    EXPECT_GE(rig.log[0].wallEnd - pausedAt, 2000 * ms) << "the animation waited through the pause";
    EXPECT_TRUE(rig.allShown());
}

TEST(PlaybackEngine, LoopingPlaybackStartsOverUntilStopped) {
    PlaybackRig rig;
    rig.add(0, 100);
    int passes = 0;
    // With one command, each log entry is one pass. A looping playback has no end of its own, so
    // the Stop has to come from inside the run or runToEnd would have nothing to stop on; passes
    // makes sure it is sent only once.
    rig.engine.SetTickObserver([&] {
        if (rig.log.size() >= 3 && passes == 0) {
            passes = 1;
            rig.engine.Stop();
        }
    });
    rig.engine.PlayBatches(rig.oneBatch(), true, true);
    rig.runToEnd();
    EXPECT_GE(rig.log.size(), 3u) << "played pass after pass";
    EXPECT_EQ(rig.engine.State(), stateStopped);
    EXPECT_TRUE(rig.allShown());
}

TEST(PlaybackEngine, NothingToPlayStopsAtOnce) {
    PlaybackRig rig;
    rig.engine.Reset();
    rig.engine.PlayBatches({}, false, true);
    EXPECT_EQ(rig.engine.State(), stateStopped);
    // A list holding only empty batches must be treated like an empty list, and the timer must not
    // be left running for it.
    rig.engine.PlayBatches({KpCommandBatch{1, {}}, KpCommandBatch{2, {}}}, false, true);
    EXPECT_EQ(rig.engine.State(), stateStopped);
    EXPECT_FALSE(rig.timer.isActive());
    rig.engine.PlayLesson({}, 0, nullptr);
    EXPECT_EQ(rig.engine.State(), stateStopped);
    // Stopped is not the same as finished: a lesson with nothing in it never played, so it does
    // not report an end. The null sound is accepted as well.
    EXPECT_FALSE(rig.engine.LessonFinished());
    rig.engine.SkipToNext();
    rig.engine.Pause();
    rig.engine.Resume();
    EXPECT_EQ(rig.engine.State(), stateStopped);
}

TEST(PlaybackEngine, LessonSoundFollowsTheConsole) {
    kptest::TempRoot root;
    const QString path = root.file(QStringLiteral("Unique.wav"));
    {
        const kp::sound::KpWaveFormat format = kp::sound::KpWaveFormat::recorder();
        kp::sound::KpSoundFile file(path, &format);
        // One second of silence, shorter than the lesson, whose second edit comes at 5 s. The seek
        // checked below goes beyond the recorded data, which the test output only notes as a
        // position.
        const QByteArray silence(16000, '\0');
        file.Write(silence.constData(), silence.size());
    }
    PlaybackRig rig;
    rig.add(1000, 1100);  // 1 s after the recording began
    rig.add(5000, 5100);
    auto output = std::make_unique<kp::sound::KpTestAudioOutput>();
    kp::sound::KpTestAudioOutput* out = output.get();
    kp::sound::KpRenderAudio sound(std::move(output));
    ASSERT_TRUE(sound.Load(path));
    rig.engine.PlayLesson(rig.lesson(), 1, &sound);  // the recording began 1 s before the first edit
    EXPECT_FALSE(rig.commands[0]->shown) << "the lesson is undone first";
    // A lesson ticks every 100 ms, against the 200 ms of batch playback.
    EXPECT_EQ(rig.timer.intervalMs(), 100);
    rig.timer.fire();
    EXPECT_EQ(out->runs, 1) << "the sound starts with the clock";
    EXPECT_TRUE(rig.log.empty()) << "the first edit comes 1 s into the sound";

    rig.engine.Pause();
    rig.timer.fire();
    EXPECT_FALSE(out->playing) << "a paused lesson pauses its sound";
    rig.engine.Resume();
    // Resume reaches the sound without a tick. The speed changes below are followed by a tick
    // before the volume is checked.
    EXPECT_TRUE(out->playing);
    rig.engine.SetSpeed(2.0f);
    rig.timer.fire();
    EXPECT_EQ(out->volume, -10000) << "silent away from normal speed";
    rig.engine.SetSpeed(1.0f);
    rig.timer.fire();
    EXPECT_EQ(out->volume, sound.savedVolume());

    rig.timer.runUntil([&] { return rig.log.size() == 1; }, 100);
    rig.engine.SkipToNext();
    // The position is in units of 100 ns and aims 1 ns before the edit, so the edit is still
    // ahead. 5,000 ms is 5,000,000,000 ns; less 1 and divided by 100 in whole numbers, that gives
    // 49,999,999.
    EXPECT_EQ(out->position, int64_t(5000 * ms - 1) / 100) << "skipping seeks the sound to the next edit";
    rig.runToEnd();
    EXPECT_TRUE(rig.allShown());
    EXPECT_TRUE(rig.engine.LessonFinished());
    EXPECT_GE(out->stops, 1);
    // Exactly one release: the end of the lesson gives up the output, and no later step may do it
    // again.
    EXPECT_EQ(out->releases, 1);
}
