/*
 * Replays batches of commands, or a lesson, against a virtual clock that a periodic tick advances.
 * Each start builds a timeline of entries and runs the timer, and a tick picks at most one entry
 * that has fallen due. The command animates inside that tick and its waits let further ticks run
 * nested, so m_running, m_pending and m_hurry settle what happens when entries overlap. When a
 * batch runs out, the next one is prepared, a loop starts over or the playback ends through the
 * finished hook. Stopping performs whatever is left without animation, so the document still
 * reaches its final state.
 */
#include "canvas/commands/KpCommandsPlayback.h"

#include "canvas/commands/KpCommandsBuffer.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcKpPlayback, "kp.commands.playback")

namespace kp::playback {
namespace {

// Timeline time per tick before speed is applied: at speed 2.0 a tick adds 200 ms, at 0.5 it adds
// 50 ms.
constexpr uint64_t kTickAdvance = 100 * kNsPerMs;

KpRecordedTimes timesOf(IKpCommand* command) {
    KpRecordedTimes t;
    command->get_StartTime(&t.start);
    command->get_EndTime(&t.end);
    return t;
}

void redo(IKpCommand* command) {
    LONG none = 0;
    command->PlayBackRedo(&none);
}

void undo(IKpCommand* command) {
    LONG none = 0;
    command->PlayBackUndo(&none);
}

} // namespace

CKpCommandsPlayback::CKpCommandsPlayback() = default;

// The timer callback captures this, so a timer left running would tick into a destroyed engine. A
// timer set by the caller must therefore still exist here.
CKpCommandsPlayback::~CKpCommandsPlayback() {
    if (m_timer) m_timer->stop();
    if (m_ownTimer) m_ownTimer->stop();
}

const kp::win::MonotonicClock& CKpCommandsPlayback::clock() const {
    return m_clockSource ? *m_clockSource : kp::win::currentClock();
}

// Creates the engine's own timer on first use, also from const callers such as IsTimerRunning,
// hence the const_cast. A timer set by the caller takes precedence.
KpPlaybackTimer& CKpCommandsPlayback::timer() const {
    if (m_timer) return *m_timer;
    auto* self = const_cast<CKpCommandsPlayback*>(this);
    if (!self->m_ownTimer) self->m_ownTimer = std::make_unique<KpQtPlaybackTimer>(kp::win::currentClock());
    return *self->m_ownTimer;
}

// Both timers stop before the switch because timer() reaches only the selected one afterwards.
// Nothing is restarted here, so a playback in progress would get no more ticks.
void CKpCommandsPlayback::SetClockAndTimer(const kp::win::MonotonicClock* clock, KpPlaybackTimer* timer) {
    if (m_timer) m_timer->stop();
    if (m_ownTimer) m_ownTimer->stop();
    m_clockSource = clock;
    m_timer = timer;
}

void CKpCommandsPlayback::startTimer(int intervalMs) {
    m_tickInterval = intervalMs;
    KpPlaybackTimer& t = timer();
    t.stop();
    t.start(intervalMs, [this] { Tick(); });
}

// Leaves m_running, the hooks, m_clock and m_lessonFinished untouched and does not stop the timer.
// Callers check first that m_running is empty, since its indices refer to the vectors cleared
// here.
void CKpCommandsPlayback::Reset() {
    m_speed = 1.0f;
    m_state = statePlaying;
    m_nextEntry = m_remaining = m_completed = m_total = 0;
    m_withSound = m_soundStarted = m_loop = m_busy = m_restartPass = m_undoEachPass = false;
    m_sound = nullptr;
    m_batches.clear();
    m_nextBatch = 0;
    m_playing.clear();
    m_timeline.clear();
    m_timelineCopy.clear();
    m_hurry.clear();
    m_done.clear();
    m_pending.clear();
    m_startLog.clear();
}

// --- starting ---------------------------------------------------------------------------------

void CKpCommandsPlayback::PlayBatches(const QList<KpCommandBatch>& batches, bool loop, bool undoFirst) {
    if (!m_running.empty()) {
        qCWarning(lcKpPlayback) << "a playback cannot start while another animates";
        return;
    }
    Reset();
    int total = 0;
    for (const KpCommandBatch& batch : batches) {
        std::vector<kp::ComPtr<IKpCommand>> list;
        for (const kp::ComPtr<IKpCommand>& command : batch.commands)
            if (command) list.push_back(command);
        total += int(list.size());
        m_batches.push_back(std::move(list));
    }
    // Null commands were dropped above, so this also catches batches holding nothing but nulls. It
    // returns without calling ended(), so the finished hook is not invoked from here.
    if (total == 0) {
        m_batches.clear();
        m_state = stateStopped;
        return;
    }
    m_total = total;
    m_loop = loop;
    m_undoEachPass = undoFirst;
    // Undo runs strictly backwards across batches too: [A, B], [C] is undone as C, B, A.
    if (undoFirst)
        for (auto b = m_batches.rbegin(); b != m_batches.rend(); ++b)
            for (auto c = b->rbegin(); c != b->rend(); ++c) undo(c->get());
    if (m_redraw) m_redraw();
    if (!prepareNextBatch()) batchEnded();
}

// Returns true once a non-empty batch has its timeline and timer, false when no batch is left. A
// lesson has no batches, so it gets false and ends after its one timeline.
bool CKpCommandsPlayback::prepareNextBatch() {
    while (m_nextBatch < m_batches.size()) {
        m_playing = m_batches[m_nextBatch++];
        if (m_playing.empty()) continue;
        if (m_state == stateStopped) {
            // A stopped playback performs the rest at once.
            for (const kp::ComPtr<IKpCommand>& c : m_playing) {
                redo(c.get());
                ++m_completed;
            }
            m_playing.clear();
            continue;
        }
        std::vector<KpRecordedTimes> times;
        times.reserve(m_playing.size());
        for (const kp::ComPtr<IKpCommand>& c : m_playing) times.push_back(timesOf(c.get()));
        int32_t batchNumber = 0;
        m_playing.front()->get_CommandBatchNumber(&batchNumber);
        m_timeline = BuildBatchTimeline(times, batchNumber == 0, clock().nanoseconds());
        CapPauses(m_timeline);
        // Sorting breaks the match between entry position and command position, so entries are
        // resolved through their command index into m_playing.
        SortAndLink(m_timeline);
        // Keeps the original start times, which SkipToNext needs for the sound position after it
        // has shifted m_timeline.
        m_timelineCopy = m_timeline;
        m_hurry.assign(m_timeline.size(), false);
        m_done.assign(m_timeline.size(), false);
        m_remaining = int(m_timeline.size());
        m_nextEntry = 0;
        m_withSound = false;
        // Starting at the first entry's own time makes that entry due on the first tick.
        m_clock = m_timeline.front().start;
        // With 100 ms of timeline per 200 ms tick, a recorded gap of 1 s takes 10 ticks, or 2 s,
        // at speed 1.0.
        startTimer(200);
        return true;
    }
    return false;
}

void CKpCommandsPlayback::PlayLesson(const QList<kp::ComPtr<IKpCommand>>& commands, uint64_t recordingStart,
                                     KpPlaybackSound* sound) {
    if (!m_running.empty()) {
        qCWarning(lcKpPlayback) << "a lesson cannot start while another playback animates";
        return;
    }
    Reset();
    // Cleared separately because Reset keeps this flag.
    m_lessonFinished = false;
    for (const kp::ComPtr<IKpCommand>& c : commands)
        if (c) m_playing.push_back(c);
    if (m_playing.empty()) {
        m_state = stateStopped;
        return;
    }
    m_withSound = true;
    m_sound = sound;
    m_total = m_remaining = int(m_playing.size());
    for (auto c = m_playing.rbegin(); c != m_playing.rend(); ++c) undo(c->get());
    if (m_lessonUndone) m_lessonUndone();
    if (m_redraw) m_redraw();
    std::vector<KpRecordedTimes> times;
    times.reserve(m_playing.size());
    for (const kp::ComPtr<IKpCommand>& c : m_playing) times.push_back(timesOf(c.get()));
    // No sort follows here, so the tick relies on these entries already being in start order.
    KpLessonTimeline lesson = BuildLessonTimeline(times, recordingStart, clock().nanoseconds());
    m_timeline = std::move(lesson.entries);
    m_timelineCopy = m_timeline;
    m_soundStart = lesson.soundStart;
    m_clock = lesson.clockStart;
    m_hurry.assign(m_timeline.size(), false);
    m_done.assign(m_timeline.size(), false);
    startTimer(100);
}

// --- the tick -----------------------------------------------------------------------------------

void CKpCommandsPlayback::Tick() {
    if (m_state == stateStopped) {
        // Waits for the running animation to unwind, because finish() clears the timeline that
        // entry belongs to.
        if (m_running.empty()) finish();
    } else if (m_state == statePaused) {
        // Repeated on each paused tick. The clock does not advance in this branch, so no entry
        // falls due.
        if (m_sound && m_soundStarted) m_sound->Pause();
    } else if (m_restartPass && m_running.empty()) {
        // A looping playback starts its next pass.
        m_restartPass = false;
        m_nextBatch = 0;
        m_completed = 0;
        if (m_undoEachPass)
            for (auto b = m_batches.rbegin(); b != m_batches.rend(); ++b)
                for (auto c = b->rbegin(); c != b->rend(); ++c) undo(c->get());
        if (m_redraw) m_redraw();
        if (!prepareNextBatch()) batchEnded();
    } else if (!m_busy && !m_timeline.empty()) {
        m_clock += uint64_t(double(m_speed) * double(kTickAdvance));
        // Applied on every tick, so a speed change during a lesson reaches the sound with the next
        // one.
        if (m_sound && m_withSound) m_sound->ApplySpeed(m_speed);
        if (m_withSound && !m_soundStarted && m_clock >= m_soundStart) {
            m_soundStarted = true;
            if (m_sound) m_sound->Run();
        }
        // The timeline is sorted by start: the next entry is the only one
        // that can be due (skip shifts all later entries alike).
        const int i = m_nextEntry;
        // Entries closer together than a tick are spread out: with starts at 0, 30 and 60 ms and
        // the clock going from 0 to 100, they are picked on this tick and the next two.
        if (i < int(m_timeline.size()) && m_timeline[size_t(i)].start <= m_clock) {
            // Must advance before startEntry: the animation runs nested ticks, which would
            // otherwise pick the same entry again and make it hurry itself.
            m_nextEntry = i + 1;
            startEntry(i);
        }
    }
    // A tick that ran an animation reports only after it has ended, so the ticks nested in it
    // report first.
    if (m_tickObserver) m_tickObserver();
}

void CKpCommandsPlayback::hurryRunning() {
    for (int r : m_running)
        if (r >= 0 && size_t(r) < m_hurry.size()) m_hurry[size_t(r)] = true;
}

void CKpCommandsPlayback::startEntry(int index) {
    // Records the moment the entry fell due, even if it is then queued behind a running one.
    // Entries performed without animation are not logged.
    m_startLog.emplace_back(index, m_clock);
    if (!m_running.empty()) {
        // Another animation runs below this tick: it finishes at once and
        // this entry follows it.
        hurryRunning();
        // The startEntry call further down the stack drains this queue: if 1 and 2 fall due while
        // 0 animates, they run in that order once 0 returns.
        m_pending.push_back(index);
        return;
    }
    runEntry(index);
    while (m_running.empty() && !m_pending.empty()) {
        const int next = m_pending.front();
        // Removed before it runs, since nested ticks may append to the queue meanwhile.
        m_pending.erase(m_pending.begin());
        runEntry(next);
    }
    // With the timer stopped no later tick would call finish(). A non-empty timeline shows that
    // the playback has not been wound up yet.
    if (m_state == stateStopped && m_running.empty() && !m_timeline.empty() && !timer().isActive()) finish();
}

void CKpCommandsPlayback::runEntry(int index) {
    if (index < 0 || size_t(index) >= m_timeline.size() || m_done[size_t(index)]) return;
    const int command = m_timeline[size_t(index)].command;
    // Holds its own reference so the command stays alive for the whole animation.
    kp::ComPtr<IKpCommand> played = (command >= 0 && size_t(command) < m_playing.size())
                                        ? m_playing[size_t(command)] : kp::ComPtr<IKpCommand>();
    m_running.push_back(index);
    m_done[size_t(index)] = true;
    if (played) {
        kp::ComPtr<CKpCommandsPlayer> player = CKpCommandsPlayer::create();
        // The index tells the player's waits which hurry flag to watch. The cast is reversed in
        // put_CommandsPlayBackInfo and must keep the same type on both sides.
        player->put_CommandsPlayBackInfo(reinterpret_cast<LONG*>(this), index);
        LONG none = 0;
        played->LocalPlayBack(&none, player.get());
    }
    // Popped before entryDone, which may end the playback and call the finished hook; a new
    // playback started there would be refused while m_running is not empty.
    m_running.pop_back();
    entryDone();
}

void CKpCommandsPlayback::entryDone() {
    if (m_remaining > 0) --m_remaining;
    ++m_completed;
    // When stopped, the batch is not ended here; finish() must first perform the entries and
    // batches that remain.
    if (m_remaining == 0 && m_state != stateStopped) batchEnded();
}

void CKpCommandsPlayback::batchEnded() {
    m_timeline.clear();
    m_pending.clear();
    if (prepareNextBatch()) return;
    // Reached only when all batches have played. The timeline is empty now, so the timer has to
    // keep running for the restart.
    if (m_loop && m_state != stateStopped) {
        m_restartPass = true;  // the next tick starts over
        startTimer(200);
        return;
    }
    timer().stop();
    m_state = stateStopped;
    m_loop = false;
    ended();
}

void CKpCommandsPlayback::ended() {
    if (m_sound && m_withSound) {
        m_sound->Stop();
        m_sound->ClearRender();
    }
    if (m_redraw) m_redraw();
    if (m_withSound) m_lessonFinished = true;
    // Cleared before the hook, because a lesson started by the hook sets its own sound. Nothing
    // may touch the state after the hook for the same reason.
    m_sound = nullptr;
    if (m_finished) {
        auto hook = m_finished;  // the hook may start another playback
        hook();
    }
}

// Applies an entry without animating it. Unlike entryDone it never ends the batch, so callers must
// do that themselves.
void CKpCommandsPlayback::performAt(int index) {
    if (index < 0 || size_t(index) >= m_timeline.size() || m_done[size_t(index)]) return;
    m_done[size_t(index)] = true;
    const int command = m_timeline[size_t(index)].command;
    if (command < 0 || size_t(command) >= m_playing.size()) return;
    IKpCommand* c = m_playing[size_t(command)].get();
    redo(c);
    ++m_completed;
    if (m_remaining > 0) --m_remaining;
}

void CKpCommandsPlayback::finish() {
    timer().stop();
    m_state = stateStopped;
    m_busy = m_loop = m_restartPass = false;
    // Queued entries fell due before m_nextEntry, so they go first: with 2 and 3 pending and 4
    // next, the order is 2, 3, 4 and onwards.
    for (int p : m_pending) performAt(p);
    m_pending.clear();
    for (int i = m_nextEntry; i < int(m_timeline.size()); ++i) performAt(i);
    m_timeline.clear();
    // Batches not reached yet are performed too.
    while (m_nextBatch < m_batches.size()) {
        for (const kp::ComPtr<IKpCommand>& c : m_batches[m_nextBatch]) {
            redo(c.get());
            ++m_completed;
        }
        ++m_nextBatch;
    }
    m_remaining = 0;
    ended();
}

void CKpCommandsPlayback::FinishNow() {
    if (!m_running.empty()) {
        m_state = stateStopped;  // the animation ends at once; the next tick finishes
        return;
    }
    finish();
}

// --- the console ------------------------------------------------------------------------------

void CKpCommandsPlayback::Pause() {
    // A loop always counts as having work left, even between passes when the completed count may
    // have reached the total.
    m_state = (m_completed < m_total || m_loop) ? statePaused : stateStopped;
}

void CKpCommandsPlayback::Resume() {
    const bool left = m_completed < m_total || m_loop;
    m_state = left ? statePlaying : stateStopped;
    if (left && m_withSound && m_soundStarted && m_sound) m_sound->Run();
}

void CKpCommandsPlayback::SkipToNext() {
    if (m_state == statePaused) m_state = statePlaying;
    if (m_busy || m_timeline.empty()) return;
    if (size_t(m_nextEntry) >= m_timeline.size()) {
        // The last entry has already been started, so there is nothing to skip to. Stopping cuts
        // its waits short and a later tick finishes.
        m_state = stateStopped;
        return;
    }
    m_busy = true;
    int64_t position = -1;
    auto shiftFrom = [this](size_t from) {
        // Fixed before the loop, which changes the same start value. With the clock at 1000 ms and
        // starts at 5000 and 7000, delta is 4000 and they become 1000 and 3000, keeping their gap.
        // The std::min calls keep the unsigned times from wrapping below zero.
        const uint64_t delta = m_timeline[from].start > m_clock ? m_timeline[from].start - m_clock : 0;
        for (size_t j = from; j < m_timeline.size(); ++j) {
            m_timeline[j].start -= std::min(delta, m_timeline[j].start);
            m_timeline[j].end -= std::min(delta, m_timeline[j].end);
        }
    };
    const size_t next = size_t(m_nextEntry);
    if (next > 0) {
        hurryRunning();
        // Nanoseconds to 100-ns units: an entry 3 s after the sound's start gives 30,000,000.
        // Signed arithmetic lets an entry before that start come out negative, which leaves the
        // sound alone.
        position = (int64_t(m_timelineCopy[next].start) - int64_t(m_soundStart)) / 100;
        shiftFrom(next);
    } else {
        if (!m_running.empty()) hurryRunning();
        // Nothing has been started yet, so skipping performs the first entry at once and moves on
        // to the second.
        performAt(0);
        if (!m_hurry.empty()) m_hurry[0] = true;
        m_nextEntry = 1;
        if (m_timeline.size() > 1) {
            position = (int64_t(m_timelineCopy[1].start) - int64_t(m_soundStart)) / 100;
            shiftFrom(1);
        }
    }
    if (m_withSound && position >= 0) {
        // Set even if the sound was not due yet, so the tick does not start it a second time.
        m_soundStarted = true;
        if (m_sound) {
            m_sound->SetPosition(position);
            m_sound->Run();
        }
    }
    if (size_t(m_nextEntry) < m_timeline.size()) m_clock = m_timeline[size_t(m_nextEntry)].start;
    m_busy = false;
    // A batch whose only entry was just performed has no animation left to reach entryDone, so it
    // ends here.
    if (m_remaining == 0 && m_running.empty()) batchEnded();
}

// --- waiting ------------------------------------------------------------------------------------

HRESULT CKpCommandsPlayback::WaitTime(int entry, ULONG milliseconds) {
    // E_FAIL is returned on every path, whether the time passed or the wait was cut short.
    if (m_state == stateStopped || hurried(entry)) return E_FAIL;
    const float speed = m_speed > 0.0f ? m_speed : 1.0f;
    // Animation waits use real time, not m_clock: 500 ms at speed 2.0 becomes 250 ms. The speed is
    // read once, so a change applies from the next wait.
    const uint64_t ms = uint64_t(double(milliseconds) / double(speed));
    const uint64_t deadline = clock().nanoseconds() + ms * kNsPerMs;
    if (m_state == statePaused) {
        // A wait that begins while paused ends when the pause does, without adding the step's own
        // time.
        timer().waitUntil([&] { return m_state != statePaused || hurried(entry); }, deadline);
        return E_FAIL;
    }
    timer().waitUntil(
        [&] {
            return m_state == stateStopped || hurried(entry) ||
                   (m_state == statePlaying && clock().nanoseconds() >= deadline);
        },
        deadline);
    return E_FAIL;
}

HRESULT CKpCommandsPlayer::put_CommandsPlayBackInfo(LONG* info, int32_t entryIndex) {
    m_playback = reinterpret_cast<CKpCommandsPlayback*>(info);
    m_entry = entryIndex;
    return S_OK;
}

HRESULT CKpCommandsPlayer::WaitTime(ULONG milliseconds) {
    if (!m_playback) return E_FAIL;
    // Taken before waiting, so LastSpeed reports the speed this wait began with even if it changes
    // meanwhile.
    m_lastSpeed = m_playback->Speed();
    return m_playback->WaitTime(m_entry, milliseconds);
}

} // namespace kp::playback
