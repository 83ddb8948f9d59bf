/*
 * Serves tick counts from whichever clock one atomic pointer names, null standing for the system
 * clock.
 */
#include "platform/win/KpClock.h"

#include <time.h>

namespace kp::win {

uint64_t SystemClock::nanoseconds() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

namespace {
const SystemClock& systemClock() {
    static const SystemClock c;
    return c;
}
std::atomic<const MonotonicClock*> g_clock{nullptr};
} // namespace

const MonotonicClock& currentClock() {
    const MonotonicClock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void setClock(const MonotonicClock* c) { g_clock.store(c, std::memory_order_release); }

// Installs and remembers in one atomic step; nested scopes must end in reverse order, or an outer
// clock's end is undone by an inner one's.
ScopedClock::ScopedClock(const MonotonicClock& c)
    : m_previous(g_clock.exchange(&c, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { g_clock.store(m_previous, std::memory_order_release); }

// The cast keeps the low 32 bits: 4294967297 ms reads as 1.
uint32_t GetTickCount() { return uint32_t(GetTickCount64()); }

uint64_t GetTickCount64() { return currentClock().nanoseconds() / 1000000ull; }

} // namespace kp::win
