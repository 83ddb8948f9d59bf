// The periodic timer a playback ticks on, and the wait an animation makes
// between two recorded steps. Both run on the user-interface thread: a wait
// keeps the ticks (and the rest of the event loop) going until it ends.
#pragma once

#include "platform/win/KpClock.h"

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace kp::playback {

class KpPlaybackTimer {
public:
    virtual ~KpPlaybackTimer() = default;
    // Calls `tick` every `intervalMs` until stopped; a running timer restarts.
    virtual void start(int intervalMs, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Returns when `done` answers true; the clock passing `deadlineNs` is a
    // reason to ask again (the caller's condition decides).
    virtual void waitUntil(const std::function<bool()>& done, uint64_t deadlineNs) = 0;
};

// A Qt timer on the calling thread's event loop; waits run a nested loop.
// Qt does not deliver a timer's event again while its handler runs, so a
// wait inside a tick fires the ticks that fall due itself.
class KpQtPlaybackTimer final : public KpPlaybackTimer {
public:
    explicit KpQtPlaybackTimer(const kp::win::MonotonicClock& clock);
    ~KpQtPlaybackTimer() override;
    void start(int intervalMs, std::function<void()> tick) override;
    void stop() override;
    bool isActive() const override;
    void waitUntil(const std::function<bool()>& done, uint64_t deadlineNs) override;

private:
    void tickIfDue();
    const kp::win::MonotonicClock& m_clock;
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_tick;
    uint64_t m_intervalNs = 0;
    uint64_t m_nextDue = 0;
};

// A timer that moves a manual clock itself: waits advance the clock to the
// next tick or the deadline, whichever comes first, and fire the tick on
// the way. Playbacks run this way in tests without any real time passing.
class KpManualPlaybackTimer final : public KpPlaybackTimer {
public:
    explicit KpManualPlaybackTimer(kp::win::ManualClock& clock) : m_clock(clock) {}
    void start(int intervalMs, std::function<void()> tick) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void waitUntil(const std::function<bool()>& done, uint64_t deadlineNs) override;

    // Moves the clock to the next tick and fires it. False when not running.
    bool fire();
    // Fires until `done` or `limit` ticks; answers the ticks fired.
    int runUntil(const std::function<bool()>& done, int limit = 100000);
    int intervalMs() const { return m_interval; }
    int ticksFired() const { return m_fired; }

private:
    kp::win::ManualClock& m_clock;
    std::function<void()> m_tick;
    bool m_active = false;
    int m_interval = 0;
    int m_fired = 0;
    uint64_t m_next = 0;
};

} // namespace kp::playback
