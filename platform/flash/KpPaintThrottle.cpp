/*
 * Counts paint requests per second text and decides which are drawn, starting afresh whenever the
 * text changes.
 */
#include "platform/flash/KpPaintThrottle.h"

#include "platform/win/KpClock.h"

namespace kp::flash {

KpPaintThrottle::Paint KpPaintThrottle::OnPaint(const QString& second) {
    if (second != secondText) {
        paintCount = 0;
        nextDraw = 3;
        secondText = second;
    }
    if (paintCount > 30) return Paint::Dropped;
    ++paintCount;
    if (paintCount >= 3 && paintCount != nextDraw) return Paint::Skipped;
    // Count 3 meets nextDraw 3 and moves it to 6, so 4 and 5 are skipped.
    if (paintCount > 2) nextDraw = paintCount + 3;
    return Paint::Drawn;
}

QString CurrentSecondText() {
    return QString::number(kp::win::currentClock().nanoseconds() / 1000000000ull);
}

} // namespace kp::flash
