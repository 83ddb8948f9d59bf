// The playback engine: replays recorded commands as an animation, in the
// order and with the rhythm in which they were made. Item and slide
// playback hand it batches (one after the other, each on a 200 ms tick
// that advances the playback clock by 100 ms x speed); a lesson hands it
// its commands with the recording's start and its sound (a 100 ms tick,
// real time at speed 1.0).
//
// Everything runs on the user-interface thread. A command replays itself
// in LocalPlayBack and pauses between its steps with the player's
// WaitTime, which keeps the event loop (and so the ticks) running. An
// entry that falls due while another animates makes the running one
// hurry: its remaining waits end at once and the new one starts next.
#pragma once

#include "canvas/commands/KpPlaybackTimeline.h"
#include "canvas/commands/KpPlaybackTimer.h"
#include "interfaces/IKpCommand.h"
#include "interfaces/IKpCommandsPlayer.h"
#include "platform/com/KpObject.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

struct KpCommandBatch;

namespace kp::playback {

// The sound of a lesson as the engine drives it.
class KpPlaybackSound {
public:
    virtual ~KpPlaybackSound() = default;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    // Stops and rewinds.
    virtual void Stop() = 0;
    // At speed 1.0 the volume the file had when loaded, else silent; the
    // rate becomes 1 / speed.
    virtual void ApplySpeed(float speed) = 0;
    // Absolute position in 100-ns units.
    virtual void SetPosition(int64_t position) = 0;
    virtual void ClearRender() = 0;
};

// The playback states.
enum : uint8_t { statePlaying = 0, statePaused = 1, stateStopped = 2 };

class CKpCommandsPlayback {
public:
    // The clock and timer of the suite (a Qt timer) unless others are set.
    CKpCommandsPlayback();
    ~CKpCommandsPlayback();
    CKpCommandsPlayback(const CKpCommandsPlayback&) = delete;
    CKpCommandsPlayback& operator=(const CKpCommandsPlayback&) = delete;

    // Runs on this clock and timer (both kept by the caller); null restores
    // the suite's own.
    void SetClockAndTimer(const kp::win::MonotonicClock* clock, KpPlaybackTimer* timer);
    // Redraws the active slide (at the start and end of a playback).
    void SetRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    // Called once a playback has ended (played through or stopped).
    void SetFinishedHook(std::function<void()> hook) { m_finished = std::move(hook); }
    // Called once a lesson's commands are undone, before it is redrawn and
    // timed (the document as it stood before the first recorded edit).
    void SetLessonUndoneHook(std::function<void()> hook) { m_lessonUndone = std::move(hook); }
    // Called after every tick (observers in tests and the console).
    void SetTickObserver(std::function<void()> observer) { m_tickObserver = std::move(observer); }

    // Speed 1.0, counters 0, state playing, nothing queued.
    void Reset();
    // Plays the batches one after the other. The commands are expected to be
    // undone already (item playback undoes them itself when `undoFirst`).
    // Nothing to play: stopped at once.
    void PlayBatches(const QList<KpCommandBatch>& batches, bool loop, bool undoFirst);
    // Plays a lesson: undoes its commands (last to first), then replays them
    // at their recorded distance, the sound from `recordingStart` on.
    void PlayLesson(const QList<kp::ComPtr<IKpCommand>>& commands, uint64_t recordingStart, KpPlaybackSound* sound);
    // Performs everything not yet played at once and stops (the document is
    // left in its final state).
    void FinishNow();

    // The console.
    void Pause();
    void Resume();
    void Stop() { m_state = stateStopped; }
    void SkipToNext();
    void SetSpeed(float speed) { m_speed = speed > 0.0f ? speed : 1.0f; }

    // The tick of the periodic timer.
    void Tick();
    // The pause between two animation steps of the entry (milliseconds).
    HRESULT WaitTime(int entry, ULONG milliseconds);

    uint8_t State() const { return m_state; }
    void SetState(uint8_t state) { m_state = state; }
    float Speed() const { return m_speed; }
    int Total() const { return m_total; }
    void SetTotal(int total) { m_total = total; }
    int Completed() const { return m_completed; }
    int Remaining() const { return m_remaining; }
    bool LessonFinished() const { return m_lessonFinished; }
    void ClearLessonFinished() { m_lessonFinished = false; }
    uint64_t Clock() const { return m_clock; }
    uint64_t SoundStart() const { return m_soundStart; }
    bool SoundStarted() const { return m_soundStarted; }
    int NextEntry() const { return m_nextEntry; }
    const std::vector<KpTimelineEntry>& Timeline() const { return m_timeline; }
    // The playback clock at which each played entry started, in play order
    // (entry index, clock).
    const std::vector<std::pair<int, uint64_t>>& StartLog() const { return m_startLog; }
    bool IsTimerRunning() const { return timer().isActive(); }
    const kp::win::MonotonicClock& clock() const;

private:
    KpPlaybackTimer& timer() const;
    void startTimer(int intervalMs);
    bool prepareNextBatch();
    void startEntry(int index);
    void runEntry(int index);
    void entryDone();
    void batchEnded();
    void finish();
    void ended();
    void performAt(int index);
    bool hurried(int index) const { return index >= 0 && size_t(index) < m_hurry.size() && m_hurry[size_t(index)]; }
    void hurryRunning();

    const kp::win::MonotonicClock* m_clockSource = nullptr;
    KpPlaybackTimer* m_timer = nullptr;
    std::unique_ptr<KpQtPlaybackTimer> m_ownTimer;
    std::function<void()> m_redraw;
    std::function<void()> m_lessonUndone;
    std::function<void()> m_tickObserver;
    std::function<void()> m_finished;

    float m_speed = 1.0f;
    uint8_t m_state = stateStopped;
    bool m_lessonFinished = false;
    bool m_loop = false;
    bool m_busy = false;
    bool m_withSound = false;
    bool m_soundStarted = false;
    bool m_undoEachPass = false;
    bool m_restartPass = false;
    uint64_t m_clock = 0;
    uint64_t m_soundStart = 0;
    int m_nextEntry = 0;
    int m_remaining = 0;
    int m_completed = 0;
    int m_total = 0;
    int m_tickInterval = 200;
    KpPlaybackSound* m_sound = nullptr;

    // The batches of this playback, the one playing, and its commands.
    std::vector<std::vector<kp::ComPtr<IKpCommand>>> m_batches;
    size_t m_nextBatch = 0;
    std::vector<kp::ComPtr<IKpCommand>> m_playing;
    std::vector<KpTimelineEntry> m_timeline;
    std::vector<KpTimelineEntry> m_timelineCopy;
    std::vector<bool> m_hurry;
    std::vector<bool> m_done;
    std::vector<int> m_running;  // entries animating, innermost last
    std::vector<int> m_pending;  // entries due while another animated
    std::vector<std::pair<int, uint64_t>> m_startLog;
};

// The player one playing entry is given.
class CKpCommandsPlayer : public kp::ComObject<CKpCommandsPlayer, IKpCommandsPlayer> {
public:
    // `info` is the address of the playback engine.
    HRESULT put_CommandsPlayBackInfo(LONG* info, int32_t entryIndex) override;
    HRESULT WaitTime(ULONG milliseconds) override;
    float LastSpeed() const { return m_lastSpeed; }

private:
    CKpCommandsPlayback* m_playback = nullptr;
    int32_t m_entry = -1;
    float m_lastSpeed = 1.0f;
};

} // namespace kp::playback
