// KpGestureRecognizer: classifies one stroke of the gesture pen as a tap, a
// scribble, a loop that closes on itself or a long arrow to the right or to
// the left; anything else is no gesture and stays ink.
#pragma once

#include "helpers/KpInkPoint.h"
#include "ink/recognition/KpShapeRecognizer.h"

#include <cstdint>
#include <vector>

class KpGestureRecognizer {
public:
    enum GestureType : int32_t {
        None = 0,
        Select = 1,     // a loop round items selects them
        Tap = 2,        // clears the pen's selection
        Scribble = 3,   // deletes what it covers
        NextSlide = 4,  // long arrow pointing right
        PreviousSlide = 5, // long arrow pointing left
    };

    // Tuning values: the tap's largest area, the scribble's path to extent
    // ratio, the loop's end distances and their difference, the arrow's
    // shortest shaft.
    const float TapArea = 5.0f;
    const float ScribbleRatio = 4.1f;
    const float LassoEndDistance = 70.0f;
    const float LassoEndDifference = 40.0f;
    const float ArrowLength = 300.0f;

    // Sets Gesture from the stroke's points; first match wins in the order
    // tap, scribble, loop, arrow. A point list with a non-finite coordinate
    // is no gesture.
    void Recognize(const std::vector<KpInkPoint>& points);
    // The path is more than ScribbleRatio times the larger side of the box.
    bool IsScribble(const std::vector<KpInkPoint>& points) const;
    // The first half of the stroke crosses the second exactly once, near
    // both ends and about as far from each.
    bool IsLasso(const std::vector<KpInkPoint>& points) const;

    int32_t Gesture = None;

private:
    KpShapeRecognizer m_shapes;
};
