// The one monotonic clock of the suite. Everything that measures time (tick
// counts, command times, network ids) reads it here, so tests can fix time by
// installing a clock of their own.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstdint>

namespace kp::win {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Nanoseconds since an arbitrary fixed start; never decreases.
    virtual uint64_t nanoseconds() const = 0;
};

// The system's monotonic clock (CLOCK_MONOTONIC).
class SystemClock final : public MonotonicClock {
public:
    uint64_t nanoseconds() const override;
};

// A clock that moves only when told; for tests.
class ManualClock final : public MonotonicClock {
public:
    explicit ManualClock(uint64_t startNs = 0) : m_now(startNs) {}
    uint64_t nanoseconds() const override { return m_now.load(); }
    void setNanoseconds(uint64_t ns) { m_now.store(ns); }
    void advanceNanoseconds(uint64_t ns) { m_now.fetch_add(ns); }
    void advanceMilliseconds(uint64_t ms) { m_now.fetch_add(ms * 1000000ull); }

private:
    std::atomic<uint64_t> m_now;
};

// The clock in use (the system clock unless one was installed).
const MonotonicClock& currentClock();

// Installs a clock (null restores the system clock). The caller keeps the
// clock alive while it is installed.
void setClock(const MonotonicClock* clock);

// Installs a clock for the lifetime of the object and restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(const MonotonicClock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const MonotonicClock* m_previous;
};

// Milliseconds of the clock, wrapping at 2^32 like the Windows tick count.
uint32_t GetTickCount();
// Milliseconds of the clock without wrapping.
uint64_t GetTickCount64();

} // namespace kp::win
