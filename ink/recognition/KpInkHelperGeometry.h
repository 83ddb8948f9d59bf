// The ink server's geometry routines over point lists: path measures, the
// farthest point from a chord and polyline simplification, angle snapping
// and comparison, rotation by a known cosine and sine, points at a distance
// along a direction or a line, the turning sense of a run about a centre,
// bounding boxes and the outer tangents of two circles. Points i..j means
// indices i to j inclusive; coordinates are canvas pixels with y downwards,
// angles radians unless a routine takes a degrees flag. The distances and
// directions are those of the shared KpHelperGeometry routines.
#pragma once

#include "helpers/KpHelperGeometry.h"
#include "helpers/KpInkPoint.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace kp::ink {

// The point at parameter t between a and b: x, y and pressure linearly;
// the time from the two stamps and their difference taken as unsigned
// 32-bit numbers, truncated (a later stamp smaller than the earlier one
// wraps, so the result need not lie between them).
KpInkPoint Interpolate(const KpInkPoint& a, const KpInkPoint& b, float t);
// x and y scaled to the given length when their length exceeds 1e-6.
KpInkPoint SetLength(KpInkPoint a, float length);

} // namespace kp::ink

namespace KpHelperGeometry {

// The sum of the distances between consecutive points i..j (0 when i >= j).
float PathLength(const std::vector<KpInkPoint>& points, int i, int j);
// The distance from point i to point j over the path length between them:
// 1 for a straight run, small for a closed one, not a number for a run of
// length 0.
float ChordToPathRatio(const std::vector<KpInkPoint>& points, int i, int j);
// The sum of the unsigned angles at the centre between consecutive points
// i..j: about 2 pi for a loop round the centre.
float SubtendedAngle(float cx, float cy, const std::vector<KpInkPoint>& points, int i, int j);
// The largest distance of a point i..j from the line through points i and j
// (from point i when they coincide) and its index; the first of equal
// maxima wins. -10 and i for an empty range.
void FarthestFromChord(const std::vector<KpInkPoint>& points, int i, int j, float& distance, int& index);
// The first k * step (k = 0 .. whole part of a full turn / step + 0.5) that
// lies closer than the tolerance to the angle. False when none does.
bool SnapAngle(float angle, float step, float tolerance, bool degrees, float& snapped);
// Whether the unit vectors of the two directions lie at most
// 2 - 2 cos(tolerance) apart.
bool DirectionsAgree(float a1, float a2, float tolerance, bool degrees);
// Rotates (x, y) about (cx, cy) with the given cosine and sine; nothing
// changes for the identity within 1e-6.
void RotatePointCosSin(float cosine, float sine, float& x, float& y, float cx, float cy);
// The point at distance d from p towards q (p itself when they coincide).
QPointF PointToward(const QPointF& p, const QPointF& q, float d);
// The two points at distance |d| from c along (dx, dy): p1 is the one with
// x >= cx, or with y >= cy for a vertical direction.
void PointsAlongDirection(float d, float dx, float dy, const QPointF& c, QPointF& p1, QPointF& p2);
// The two points at distance |d| from c on the line through c with normal
// (nx, ny): p1 has the smaller y, or the smaller x for a horizontal normal.
void PointsOnLine(float d, float nx, float ny, const QPointF& c, QPointF& p1, QPointF& p2);
// 2 when the run i..j turns counter-clockwise on the screen about c by the
// sweep (the end's direction lies nearer the start's direction plus the
// sweep than minus it), else 0. When both lie equally near (a half turn),
// the sign of the run's own turning about c decides.
int SweepIsReversed(float sweep, float cx, float cy, const std::vector<KpInkPoint>& points, int i, int j);
// The smallest rectangle round the points, at least 2 wide and 2 high; all
// zeros for no points.
QRectF InkBoundingBox(const std::vector<KpInkPoint>& points);
// left = x, top = y, right = x + width, bottom = y + height.
RECT RectFromOriginSize(int x, int y, int width, int height);
// Ramer-Douglas-Peucker simplification of points i..j: the ascending
// indices kept (i and j always, i twice for a one-point range), and the
// points at them.
std::vector<int32_t> SimplifyIndices(const std::vector<KpInkPoint>& points, int i, int j, float tolerance);
std::vector<KpInkPoint> Simplify(const std::vector<KpInkPoint>& points, int i, int j, float tolerance);
// The touching points of the two outer tangents of the circles (c1, r1) and
// (c2, r2): first circle and second circle on one tangent, then on the
// other, x then y each; the first circle's points come first whichever is
// larger. False for centres within 1e-6, one disc inside the other, or a
// negative or non-finite value.
bool CircleOuterTangents(float x1, float y1, float r1, float x2, float y2, float r2, float out[8]);
// Every point where a segment of polyline a meets a segment of polyline b:
// the position k + s along a (segment k, s in 0..1) and the point
// interpolated there between a's segment ends. Positions come in order
// along a; a crossing through segment ends shared by neighbouring segments
// counts once. True when there is at least one crossing.
bool PolylineCrossings(const std::vector<KpInkPoint>& a, const std::vector<KpInkPoint>& b,
                       std::vector<float>* positions, std::vector<KpInkPoint>* points);

} // namespace KpHelperGeometry
