/*
 * Runs playback ticks against a nanosecond clock, either through Qt's event loop or by moving a
 * manual clock forward. In both timers start stores the callback and the time the next tick is
 * due, and that due time decides when a tick runs. waitUntil asks its condition again and again
 * and keeps ticks firing meanwhile, even when it is itself called from inside a tick. The due time
 * is moved on before the callback runs, so a nested wait or restart sees a consistent schedule.
 */
#include "canvas/commands/KpPlaybackTimer.h"

#include <QEventLoop>
#include <QTimer>

namespace kp::playback {

KpQtPlaybackTimer::KpQtPlaybackTimer(const kp::win::MonotonicClock& clock) : m_clock(clock) {}
KpQtPlaybackTimer::~KpQtPlaybackTimer() = default;

void KpQtPlaybackTimer::start(int intervalMs, std::function<void()> tick) {
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { tickIfDue(); });
    }
    m_tick = std::move(tick);
    m_intervalNs = uint64_t(std::max(1, intervalMs)) * 1000000ull;
    m_nextDue = m_clock.nanoseconds() + m_intervalNs;
    m_timer->start(intervalMs);
}

void KpQtPlaybackTimer::tickIfDue() {
    const uint64_t now = m_clock.nanoseconds();
    // A timer event may come a little early; one that comes late is not repeated.
    if (!m_tick || now + 2000000ull < m_nextDue) return;
    // Keeps the regular grid after a small delay and drops ticks after a long one. With a 40 ms
    // interval and a tick due at 100, running at 105 gives 140, while running at 190 gives 210
    // instead of the missed 140 and 180.
    m_nextDue = std::max(m_nextDue + m_intervalNs, now + m_intervalNs / 2);
    auto tick = m_tick;  // the tick may stop or restart this timer
    tick();
}

void KpQtPlaybackTimer::stop() {
    if (m_timer) m_timer->stop();
}

bool KpQtPlaybackTimer::isActive() const { return m_timer && m_timer->isActive(); }

void KpQtPlaybackTimer::waitUntil(const std::function<bool()>& done, uint64_t deadlineNs) {
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    QEventLoop loop;
    while (!done()) {
        const uint64_t now = m_clock.nanoseconds();
        uint64_t until = deadlineNs > now ? deadlineNs : now + 100000000ull;
        // An overdue tick counts as due now, so the wait below becomes zero.
        if (isActive()) until = std::min(until, std::max(m_nextDue, now));
        // Ticks and state changes are seen at least every 100 ms.
        const uint64_t ms = std::min<uint64_t>((until > now ? until - now : 0) / 1000000ull, 100);
        wake.start(int(ms));
        // Sleeps until some event arrives; the single-shot wake timer makes sure one does, so
        // done() is asked again.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (isActive() && m_clock.nanoseconds() >= m_nextDue) tickIfDue();
    }
}

void KpManualPlaybackTimer::start(int intervalMs, std::function<void()> tick) {
    m_tick = std::move(tick);
    m_interval = std::max(1, intervalMs);
    m_active = true;
    m_next = m_clock.nanoseconds() + uint64_t(m_interval) * 1000000ull;
}

bool KpManualPlaybackTimer::fire() {
    if (!m_active || !m_tick) return false;
    // The clock is moved forward, never back: if it already stands past the due time, the tick
    // runs at the present time and the next is counted from there.
    if (m_clock.nanoseconds() < m_next) m_clock.setNanoseconds(m_next);
    m_next = m_clock.nanoseconds() + uint64_t(m_interval) * 1000000ull;
    ++m_fired;
    auto tick = m_tick;
    tick();
    return true;
}

int KpManualPlaybackTimer::runUntil(const std::function<bool()>& done, int limit) {
    int fired = 0;
    while (!done() && fired < limit && fire()) ++fired;
    return fired;
}

void KpManualPlaybackTimer::waitUntil(const std::function<bool()>& done, uint64_t deadlineNs) {
    // A wait nothing can end (a pause no tick resumes) gives up instead of
    // spinning for ever.
    for (int guard = 0; !done() && guard < 10000000; ++guard) {
        const uint64_t now = m_clock.nanoseconds();
        // Ticks up to the deadline go first. With a 40 ms interval, the next tick at 40 and a
        // deadline of 100, it fires at 40 and 80, sets the clock to 100, and fires at 120 if
        // done() is still false.
        if (m_active && (m_next <= deadlineNs || now >= deadlineNs)) {
            fire();
        } else if (now < deadlineNs) {
            m_clock.setNanoseconds(deadlineNs);
        } else {
            return;  // nothing left that could change the answer
        }
    }
}

} // namespace kp::playback
