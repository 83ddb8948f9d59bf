/*
 * Keeps run time as the finished runs in m_accumulatedMs plus, while running, the time since
 * m_startedNs, so a pause just folds the second into the first. ShownSeconds works out the display
 * from that sum and changes nothing; it is Update that stops a countdown and reports its ring, so
 * the owner has to poll.
 */
#include "plugins/desktop/clock/KpClockTimer.h"

#include "platform/win/KpClock.h"

#include <algorithm>

namespace kp::tramble {

namespace {
uint64_t nowNs() { return kp::win::currentClock().nanoseconds(); }
} // namespace

void KpClockTimer::EnableTimer(bool timer) {
    if (!timer) ClearTimer();
    m_timer = timer;
}

void KpClockTimer::SetTimerTimeSeconds(int64_t seconds) {
    m_setSeconds = std::clamp<int64_t>(seconds, 0, kMaxCountdownSeconds);
    ResetTimer();
}

int64_t KpClockTimer::runMs() const {
    int64_t ms = m_accumulatedMs;
    if (m_running) ms += int64_t((nowNs() - m_startedNs) / 1000000u);
    return ms;
}

void KpClockTimer::SetTimerStart(bool run) {
    if (!m_timer || run == m_running) return;
    // A countdown that has run out starts again from its set time.
    if (run && m_setSeconds > 0 && ShownSeconds() == 0) ResetTimer();
    if (run) {
        m_startedNs = nowNs();
    } else {
        // runMs counts the current run only while m_running is still true, so the flag changes
        // after this line.
        m_accumulatedMs = runMs();
    }
    m_running = run;
}

void KpClockTimer::ResetTimer() {
    m_running = false;
    m_accumulatedMs = 0;
    m_lastWholeSeconds = 0;
}

void KpClockTimer::ClearTimer() {
    m_setSeconds = 0;
    ResetTimer();
}

int64_t KpClockTimer::ShownSeconds() const {
    const int64_t run = runMs() / 1000;
    if (m_setSeconds > 0) return std::max<int64_t>(0, m_setSeconds - run);
    return run;
}

KpClockTimer::Poll KpClockTimer::Update() {
    Poll poll;
    if (!m_timer || !m_running) return poll;
    int64_t whole = runMs() / 1000;
    if (m_setSeconds > 0 && whole >= m_setSeconds) {
        // Run out: one ring, stopped at zero.
        whole = m_setSeconds;
        poll.ticks = int(std::max<int64_t>(0, whole - m_lastWholeSeconds));
        poll.ring = true;
        // Pinned to the set time, so a late poll leaves no excess: with 300 s set and a poll at
        // 300.15 s, 300000 ms are kept, ShownSeconds gives 0, and the next start begins anew.
        m_accumulatedMs = m_setSeconds * 1000;
        m_running = false;
        m_lastWholeSeconds = whole;
        return poll;
    }
    poll.ticks = int(std::max<int64_t>(0, whole - m_lastWholeSeconds));
    m_lastWholeSeconds = whole;
    return poll;
}

} // namespace kp::tramble
