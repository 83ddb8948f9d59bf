// The local time of day the programs show (the desktop clock's clock mode).
// It is read here, so tests can fix the hour by installing a clock of their
// own; the monotonic clock (KpClock.h) stays the one for measuring time.
#pragma once

#include <QTime>

namespace kp::win {

class DayClock {
public:
    virtual ~DayClock() = default;
    virtual QTime timeOfDay() const = 0;
};

// The local time of day of the clock in use (the system's unless one was installed).
QTime timeOfDay();

// Installs a clock for the lifetime of the object and restores the previous one.
class ScopedDayClock {
public:
    explicit ScopedDayClock(const DayClock& clock);
    ~ScopedDayClock();
    ScopedDayClock(const ScopedDayClock&) = delete;
    ScopedDayClock& operator=(const ScopedDayClock&) = delete;

private:
    const DayClock* m_previous;
};

// A time of day that stands still where it is set; for tests.
class FixedDayClock final : public DayClock {
public:
    explicit FixedDayClock(QTime time) : m_time(time) {}
    QTime timeOfDay() const override { return m_time; }

private:
    QTime m_time;
};

} // namespace kp::win
