// Geometry, text and attribute routines that only the maths items use, on
// top of the shared helper groups (helpers/): arrow heads, line and segment
// intersections with their parameters, points along a direction, the point
// list text form, attribute readers and writers with explicit defaults and
// the touch test of an art path. Coordinates are 32-bit floats.
#pragma once

#include "platform/xml/KpXml.h"

#include <libart_lgpl/art_vpath.h>

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <cstdint>

// The crossing of the infinite lines through (a, b)-(c, d) and (e, f)-(g, h):
// false for parallel lines (out untouched).
bool LinesIntersect(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2, QPointF* out);

// The point list as text: "x,y," per point, six decimals each.
QString PointsToString(const QList<QPointF>& points);

namespace KpHelperGeometry {

// The crossing of the lines of segment A (a1-a2) and segment B (b1-b2), with
// the parameters s on A and u on B. False for parallel segments (outs
// untouched); otherwise the outs are written and the answer tells whether
// the crossing lies on both segments (0 <= s, u <= 1).
bool SegmentIntersectionParams(const QPointF& a1, const QPointF& a2, const QPointF& b1, const QPointF& b2,
                               QPointF* point, float* s, float* u);
// The point at the distance from start toward aim (the distance's sign is
// dropped). Equal start and aim give the start.
void PointToward(const QPointF& start, const QPointF& aim, float distance, QPointF* out);
// As PointToward, keeping the sign: a negative distance lies behind the
// start, away from the aim. Equal start and aim give the start.
void PointTowardSigned(const QPointF& start, const QPointF& aim, float distance, QPointF* out);
// The two wing ends of an arrow head at the tip, each `length` from the tip
// and 45 degrees either side of the shaft.
void ArrowHeadPoints(const QPointF& tip, const QPointF& shaft, float length, QPointF* left, QPointF* right);

// An art path (records ended by code ART_END) as a winding painter path:
// move-to codes start a figure, the other codes add a line. A path without
// an end record is read up to `maxRecords` records and counts as empty.
QPainterPath ArtPathToPainterPath(const ArtVpath* path, float dx = 0.0f, float dy = 0.0f, int maxRecords = 1 << 20);
// Whether the point lies inside the art path's area or within 5 units of
// its outline.
bool ArtPathContains(const ArtVpath* path, float x, float y);

} // namespace KpHelperGeometry

namespace KpHelperXml {

// Reads the "x,y," text of PointsToString into the list (emptied first).
void GetAttrPointList(const kp::xml::Element& element, const char* name, QList<QPointF>& points);
// The leading decimal integer of the text; the default when the attribute is
// missing or empty.
void GetAttrLong(const kp::xml::Element& element, const char* name, int32_t& value, int32_t defaultValue);
// Removed when equal to the default, else written as unsigned decimal.
void SetAttrUInt(const kp::xml::Element& element, const char* name, uint32_t value, uint32_t defaultValue);
// Removed when equal to the default, else written as signed decimal.
void SetAttrInt64Default(const kp::xml::Element& element, const char* name, int64_t value, int64_t defaultValue);

} // namespace KpHelperXml
