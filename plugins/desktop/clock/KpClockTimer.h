// The desktop clock's timing, apart from any window: a clock that shows the
// time of day, or a timer that runs as a stopwatch from zero or counts down
// from a set time, started and paused at will, on the suite's monotonic
// clock. Each poll says how many whole seconds went by while it ran (one
// tick each) and whether a countdown has just reached zero (one ring, then
// it stops).
#pragma once

#include <cstdint>

namespace kp::tramble {

// The longest countdown the clock takes: a day.
inline constexpr int64_t kMaxCountdownSeconds = 86400;

class KpClockTimer {
public:
    struct Poll {
        int ticks = 0;
        bool ring = false;
    };

    // Timer (true) or time-of-day clock (false).
    void EnableTimer(bool timer);
    bool IsTimer() const { return m_timer; }
    // The time a countdown starts from; 0 makes the timer a stopwatch. The
    // timer stops and goes back to it.
    void SetTimerTimeSeconds(int64_t seconds);
    int64_t TimerTimeSeconds() const { return m_setSeconds; }
    // Runs or pauses the timer; nothing in clock mode.
    void SetTimerStart(bool run);
    bool GetTimerStart() const { return m_running; }
    // Back to the set time, stopped.
    void ResetTimer();
    // Stopped at zero, no countdown.
    void ClearTimer();

    // What the timer shows now: the seconds left of a countdown, or the
    // seconds a stopwatch has run.
    int64_t ShownSeconds() const;
    // Takes the time that went by since the last poll.
    Poll Update();

private:
    int64_t runMs() const;

    bool m_timer = true;
    bool m_running = false;
    int64_t m_setSeconds = 0;
    int64_t m_accumulatedMs = 0;  // run time before the current run
    uint64_t m_startedNs = 0;     // start of the current run
    int64_t m_lastWholeSeconds = 0;
};

} // namespace kp::tramble
