/*
 * Collects arc lengths and corner candidates as points arrive, then removes short end sections.
 * The coordinate and length arrays grow together, and corners holds indices into them in ascending
 * order. Finish must run once, after the last point, because it appends the last index and
 * measures sections as differences of arc lengths.
 */
#include "ink/strokes/KpCornerFinder.h"

#include "ink/strokes/KpInkGeometry.h"

#include <cmath>

void KpCornerFinder::AddPolylinePoint(float x, float y) {
    xs.push_back(x);
    ys.push_back(y);
    const size_t n = xs.size();
    if (n == 1) {
        lengths.push_back(0.0f);
        corners.push_back(0);
        return;
    }
    lengths.push_back(lengths[n - 2] + std::hypot(x - xs[n - 2], y - ys[n - 2]));
    if (n == 2) return;
    const float angle = kp::ink::VertexAngle(xs[n - 2], ys[n - 2], xs[n - 3], ys[n - 3], xs[n - 1], ys[n - 1]);
    constexpr double pi = 3.141592653589793;
    // The vertex angle is pi on a straight run, so the turn is its complement: 180 gives 0, and a
    // right angle gives 90.
    const double turn = (pi - double(angle)) * 180.0 / pi;
    // The newest point only completes the angle; the corner is the point before it.
    if (turn >= double(angleLimit)) corners.push_back(int32_t(n - 2));
}

bool KpCornerFinder::absorbs(float d1, float d2) const {
    // A quotient that is not a number (two empty sections) compares false.
    return (d1 / d2 <= ratio && d1 <= lengthLimit) || (d2 / d1 <= ratio && d2 <= lengthLimit);
}

void KpCornerFinder::Finish() {
    if (xs.empty()) return;
    corners.push_back(int32_t(xs.size() - 1));
    auto length = [&](size_t k) { return lengths[size_t(corners[k])]; };
    // Removing a corner merges two sections, which can make the new end section absorbable, so
    // both ends are tried until neither changes. With ratio 0.1 and length limit 5, sections of 2
    // and 48 merge, since 2 / 48 is about 0.04.
    for (;;) {
        bool removed = false;
        if (corners.size() >= 3 && absorbs(length(1) - length(0), length(2) - length(1))) {
            corners.erase(corners.begin() + 1);
            removed = true;
        }
        if (corners.size() >= 3) {
            const size_t k = corners.size();
            if (absorbs(length(k - 2) - length(k - 3), length(k - 1) - length(k - 2))) {
                corners.erase(corners.begin() + ptrdiff_t(k - 2));
                continue;
            }
        }
        if (!removed) break;
    }
}
