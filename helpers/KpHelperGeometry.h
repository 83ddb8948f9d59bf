// Float rectangles, corners, bounding boxes, rotation, angles, distances and
// intersections. Arithmetic is done in 32-bit floats; angles are radians.
// Float rectangles are QRectF (x, y, width, height), integer rectangles RECT
// (left, top, right, bottom), matrices QTransform (see KpHelperString.h).
#pragma once

#include "platform/win/KpWinTypes.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace KpHelperGeometry {

// x = left, y = top, width = right - left, height = bottom - top.
QRectF RectToRectF(const RECT& rect);
// left = x, top = y, right = x + width, bottom = y + height, truncated toward zero.
RECT RectFToRect(const QRectF& rect);
// Whether the rectangles share area: a.x + a.width > b.x, a.y + a.height >
// b.y, a.x < b.x + b.width and a.y < b.y + b.height, all strict (rectangles
// that only touch do not overlap).
bool RectFOverlap(const QRectF& a, const QRectF& b);
// The smaller coordinates and the absolute differences.
QRectF RectFromPoints(const QPointF& a, const QPointF& b);
// The list emptied, then (x + w, y + h), (x + w, y), (x, y), (x, y + h).
void RectCorners(const QRectF& rect, QList<QPointF>& corners);
// (0, 0, 0, 0) for no points; else the smallest rectangle around them, at
// least 2 wide and 2 high.
QRectF BoundingRect(const QList<QPointF>& points);
// BoundingRect of the rectangle's corners mapped by the matrix.
QRectF TransformRect(const QRectF& rect, const QTransform& matrix);
// Rotates (x, y) about (cx, cy); nothing changes when |angle| <= 1e-6.
void RotatePoint(float& x, float& y, float angle, float cx, float cy);
// Direction from point 1 to point 2 in [0, 2*pi); with flipY the y axis
// points up. 0 for equal points.
float PointAngle(float x1, float y1, float x2, float y2, bool flipY);
// Crossing of the segments p1p2 and p3p4: false for parallel segments (out
// untouched); otherwise out is the crossing of the two lines and the answer
// tells whether it lies on both segments.
bool SegmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4,
                         QPointF* out);
// As above, with `t` the crossing's parameter along p1p2 (written with out).
bool SegmentIntersection(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4,
                         QPointF* out, float* t);
// Every crossing of two polylines, in order along the first: for each segment
// i of `first`, its crossings with the segments of `second` sorted by their
// parameter t (equal ones in the order found), appended to `params` as i + t
// and to `points`. A crossing at an inner vertex of `first` is found from
// both segments that meet there. True when `params` holds a value afterwards.
bool PolylineIntersections(const QList<QPointF>& first, const QList<QPointF>& second, QList<float>& params,
                           QList<QPointF>& points);
float Distance(const QPointF& a, const QPointF& b);
// Distance of p from the line through a and b (from a when a and b coincide).
float PointLineDistance(const QPointF& a, const QPointF& b, const QPointF& p);

} // namespace KpHelperGeometry
