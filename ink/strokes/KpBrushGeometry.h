// Geometry of the disc-chain and nib strokes: the outline of two discs
// joined by their outer tangents, the flattening of a cubic Bezier piece
// into a polyline, and the bounds of a list of ink points.
#pragma once

#include "helpers/KpInkPoint.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace kp::ink {

// Adds to the path the outline of the disc (x1, y1, r1) and the disc
// (x2, y2, r2) joined by their outer tangents: the larger circle alone when
// the centres are within 1e-6 or one disc holds the other, otherwise two
// arcs closed into one figure. Negative or non-finite radii count as 0; two
// discs of radius 0 add nothing.
void AddTwoCircleOutline(float x1, float y1, float r1, float x2, float y2, float r2, QPainterPath& path);

// The points of the cubic piece (four control points) flattened so that no
// control point lies farther than `flatness` from the chord of its part;
// the first and the last control point are included. Depth is bounded, so a
// piece with huge or non-finite control points still ends.
std::vector<QPointF> FlattenCubic(const KpInkPoint* control, double flatness);

// The bounding rectangle of the points (width and height at least 2), grown
// on every side by `grow`; an empty rectangle for no points.
QRectF PieceBounds(const std::vector<KpInkPoint>& points, float grow);

} // namespace kp::ink
