#include "helpers/KpInkPoint.h"

#include "helpers/KpHelperGeometry.h"

KpInkPoint::~KpInkPoint() = default;

void KpInkPoint::Rotate(float angle, float cx, float cy) { KpHelperGeometry::RotatePoint(x, y, angle, cx, cy); }
