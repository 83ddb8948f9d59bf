// KpCornerFinder: the corners of a resampled polyline for the shape
// recogniser. Points come one at a time; a point where the polyline turns
// by at least the angle limit is a corner; at the end the last point is a
// corner and a first or last section that is both short (at most the
// length limit) and small next to its neighbour (at most the ratio) is
// absorbed by removing the corner between them.
#pragma once

#include <cstdint>
#include <vector>

class KpCornerFinder {
public:
    KpCornerFinder(float ratio, float lengthLimit, float angleLimit)
        : ratio(ratio), lengthLimit(lengthLimit), angleLimit(angleLimit) {}

    void AddPolylinePoint(float x, float y);
    void Finish();

    std::vector<int32_t> corners;
    std::vector<float> xs, ys;
    std::vector<float> lengths;
    float ratio;
    float lengthLimit;
    float angleLimit;

private:
    // Whether the section d1 is absorbed by d2 or d2 by d1.
    bool absorbs(float d1, float d2) const;
};
