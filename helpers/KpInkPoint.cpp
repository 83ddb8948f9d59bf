#include "helpers/KpInkPoint.h"

#include "helpers/KpHelperGeometry.h"

void KpInkPoint::Rotate(float angle, float cx, float cy) { KpHelperGeometry::RotatePoint(x, y, angle, cx, cy); }
