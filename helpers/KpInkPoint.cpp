/*
 * Turns a pen point in place and tells two points apart by distance, measured in double precision.
 */
#include "helpers/KpInkPoint.h"

#include "helpers/KpHelperGeometry.h"

#include <cmath>

void KpInkPoint::Rotate(float angle, float cx, float cy) { KpHelperGeometry::RotatePoint(x, y, angle, cx, cy); }

bool KpInkPoint::operator!=(const KpInkPoint& other) const {
    return std::hypot(double(x) - double(other.x), double(y) - double(other.y)) > 1e-6;
}
