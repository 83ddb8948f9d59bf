// How often a host copies a panel's painting onto the screen: within one
// second of the suite clock, paintings 1, 2, 3, 6, 9, ... 30 are drawn (at
// most 12) and requests beyond the 31st are dropped. A pure function of the
// state, so tests feed it seconds of their own.
#pragma once

#include <QString>

#include <cstdint>

namespace kp::flash {

struct KpPaintThrottle {
    int paintCount = 0;   // paintings begun within the current second
    int nextDraw = 3;     // count at which the next drawing is made
    QString secondText;   // the second last counted

    enum class Paint { Dropped, Skipped, Drawn };
    // One paint request in the second named by the text.
    Paint OnPaint(const QString& second);
};

// The suite clock's current whole second as the throttle's text.
QString CurrentSecondText();

} // namespace kp::flash
