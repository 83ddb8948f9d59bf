/*
 * Drives the laser trail's pulse from elapsed clock time rather than from the number of timer
 * events. Start holds the trail and notes the time; the timer then calls Poll, which works out how
 * many ticks are due and runs tick for each. Each tick reads the transparency back from the trail,
 * so only the direction is kept here.
 */
#include "ink/strokes/KpLaserStroke.h"

CKpLaserStroke::CKpLaserStroke() { m_typeName = QStringLiteral("KpLaserStroke"); }

HRESULT CKpLaserStroke::get_Name(QString* name) { return nameFromTable(kp::ink::kStringLaserPen, name); }

namespace kp::ink {

// Either end sets the flag whatever it held: 200 gives 180 and 0 gives 20. In between the flag
// decides, so 100 gives 80 or 120.
int32_t NextLaserTransparency(int32_t t, bool transparentSlide, bool& downwards) {
    if (transparentSlide) return t >= 200 ? 0 : 200;
    if (t >= 200) {
        downwards = true;
        return t - 20;
    }
    if (t <= 0) {
        downwards = false;
        return t + 20;
    }
    return downwards ? t - 20 : t + 20;
}

bool& KpLaserPulse::Downwards() {
    static bool downwards = true;
    return downwards;
}

KpLaserPulse::KpLaserPulse() {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
}

KpLaserPulse::~KpLaserPulse() { Stop(); }

void KpLaserPulse::Start(IKpPrimitiveItem* trail, bool transparentSlide) {
    Stop();
    if (!trail) return;
    m_trail = trail;
    // Must be set before IntervalMs() is read below.
    m_transparentSlide = transparentSlide;
    const kp::win::MonotonicClock& clock = m_clock ? *m_clock : kp::win::currentClock();
    m_startNs = clock.nanoseconds();
    m_ticksDone = 0;
    m_timer.start(IntervalMs());
}

void KpLaserPulse::Stop() {
    m_timer.stop();
    m_trail = nullptr;
}

int KpLaserPulse::Poll() {
    if (!m_trail) return 0;
    const kp::win::MonotonicClock& clock = m_clock ? *m_clock : kp::win::currentClock();
    const uint64_t now = clock.nanoseconds();
    // Counted from the start, so late timeouts add no drift: 650 ms at 200 ms gives 3.
    const uint64_t due = now > m_startNs ? (now - m_startNs) / (uint64_t(IntervalMs()) * 1000000ull) : 0;
    // A stalled loop catches up by at most one pulse, never by a burst of hundreds.
    if (due > m_ticksDone + 20) m_ticksDone = due - 20;
    int applied = 0;
    // The trail is tested again because a Stop during tick clears it.
    while (m_ticksDone < due && m_trail) {
        ++m_ticksDone;
        tick();
        ++applied;
    }
    return applied;
}

void KpLaserPulse::tick() {
    kp::ComPtr<IKpRenderProperty> render = kp::query<IKpRenderProperty>(m_trail.get());
    if (!render) return;
    // Stays 255 if the getter writes nothing.
    int32_t t = 255;
    render->GetDrawColorTransparency(&t);
    render->SetDrawColorTransparency(NextLaserTransparency(t, m_transparentSlide, Downwards()));
    IKpCreatingPainter* painter = nullptr;
    m_trail->get_DefaultCreatingPainter(&painter);
    if (painter) {
        float x = 0, y = 0, w = 0, h = 0;
        LONG window = 0;
        m_trail->GetBoundingBox(&x, &y, &w, &h);
        m_trail->get_CanvasWnd(&window);
        painter->UpdateScreen(window, x, y, w, h);
        painter->Release();
    }
}

} // namespace kp::ink
