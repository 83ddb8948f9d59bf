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
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            if (m_tick) {
                auto tick = m_tick;  // the tick may stop or restart this timer
                tick();
            }
        });
    }
    m_tick = std::move(tick);
    m_timer->start(intervalMs);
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
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!done()) {
        const uint64_t now = m_clock.nanoseconds();
        if (deadlineNs > now) {
            const uint64_t ms = (deadlineNs - now + 999999) / 1000000;
            wake.start(int(std::min<uint64_t>(ms, 100)));  // ticks and state changes are seen at least this often
        } else {
            wake.start(100);
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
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
