// CKpLaserStroke ("KpLaserStroke"): the laser pen's glowing trail, a
// smoothed stroke that never reaches a slide, a document or the history.
// KpLaserPulse makes a finished trail pulse: on the GUI thread a timer
// (200 ms, 500 ms on a "Transparent" slide) moves the trail's draw
// transparency and repaints its rectangle through its creating painter.
#pragma once

#include "ink/strokes/KpSmoothStrokeProxy.h"
#include "platform/win/KpClock.h"

#include <QTimer>

// {2FBED478-FD24-4EF4-A057-89D3A00D3BCC}
constexpr CLSID CLSID_KpLaserStroke = kp::guid("2FBED478-FD24-4EF4-A057-89D3A00D3BCC");

class CKpLaserStroke : public CKpSmoothStrokeProxy<CKpLaserStroke, IKpStroke> {
public:
    CKpLaserStroke();
    HRESULT get_Name(QString* name) override;
};

namespace kp::ink {

// The next draw transparency of a pulsing trail. On a "Transparent" slide
// it blinks between 200 and 0; otherwise it walks by 20 between 0 and 200,
// turning at the ends (the direction flag is kept by the caller).
int32_t NextLaserTransparency(int32_t current, bool transparentSlide, bool& downwards);

// One pulse for the server: every laser trail shares its direction flag.
class KpLaserPulse {
public:
    KpLaserPulse();
    ~KpLaserPulse();
    KpLaserPulse(const KpLaserPulse&) = delete;
    KpLaserPulse& operator=(const KpLaserPulse&) = delete;

    // The clock the ticks are counted by (the suite's clock unless a test
    // gives its own; not owned).
    void SetClock(const kp::win::MonotonicClock* clock) { m_clock = clock; }
    // Starts pulsing the trail (held until Stop); a running pulse restarts.
    void Start(IKpPrimitiveItem* trail, bool transparentSlide);
    void Stop();
    bool Running() const { return m_trail != nullptr; }
    int IntervalMs() const { return m_transparentSlide ? 500 : 200; }
    // Applies the ticks that fell due since the last call by the clock;
    // the timer calls it, tests may too. Answers the number applied.
    int Poll();

    static bool& Downwards();

private:
    void tick();

    const kp::win::MonotonicClock* m_clock = nullptr;
    kp::ComPtr<IKpPrimitiveItem> m_trail;
    bool m_transparentSlide = false;
    uint64_t m_startNs = 0;
    uint64_t m_ticksDone = 0;
    QTimer m_timer;
};

} // namespace kp::ink
