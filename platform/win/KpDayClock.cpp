/*
 * Gives the time of day from the clock a ScopedDayClock installed, or the system's local time when
 * none is; nested scopes must end in reverse order.
 */
#include "platform/win/KpDayClock.h"

#include <atomic>

namespace kp::win {

namespace {
std::atomic<const DayClock*> g_dayClock{nullptr};
} // namespace

QTime timeOfDay() {
    const DayClock* c = g_dayClock.load(std::memory_order_acquire);
    return c ? c->timeOfDay() : QTime::currentTime();
}

ScopedDayClock::ScopedDayClock(const DayClock& clock)
    : m_previous(g_dayClock.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedDayClock::~ScopedDayClock() { g_dayClock.store(m_previous, std::memory_order_release); }

} // namespace kp::win
