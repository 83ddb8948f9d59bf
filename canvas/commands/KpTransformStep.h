// One recorded increment of an interactive drag or gesture, and the track of
// them a transform command keeps so that the lesson player can replay the
// motion as it was made. The selection fills a track while the pen moves and
// hands it to the command it submits at pen-up.
#pragma once

#include <QList>
#include <QMetaType>

#include <cstdint>

struct KpTransformStep {
    float first = 0;   // rotate: angle increment (radians); scale: horizontal factor; move: horizontal offset
    float second = 0;  // scale: vertical factor; move: vertical offset
    float third = 0;   // not used by the item commands; not stored
    uint32_t tick = 0; // milliseconds of the system tick count when the step was made
};
using KpTransformTrack = QList<KpTransformStep>;
Q_DECLARE_METATYPE(KpTransformTrack)
