// The fixed view of the solids: solid coordinates (u, v along the base plane
// from the base centre, h the height) projected to whole-pixel offsets from
// the item's creation point, its inverse for the rotate handles, and the
// path pieces every solid builds from it (face rings of one winding, edge
// paths of two-point subpaths, visible and hidden edge outlines, the outline
// box). Every value that comes out is finite: products are taken in double
// and truncation toward zero is clamped to the 32-bit range.
#pragma once

#include "art/Art2D.h"
#include "art/ArtTypes.h"

#include <libart_lgpl/art_vpath.h>

#include <cstdint>

namespace kp::solids {

// The value of pi the solid view is computed with.
inline constexpr double kSolidPi = 3.14159265358;

// P(u, v, h) at the item angle (whole degrees): the offset from the base centre.
KpArtPoint SolidProject(double u, double v, double h, int32_t angle);
// The base-plane direction (p, q) of a drag offset (x, y).
KpArtPoint SolidInverse(int32_t x, int32_t y);
// The rotate handles' rule: -85 - trunc(rota(p, q, angle) in degrees).
int32_t RotateRule(int32_t x, int32_t y, int32_t angle);
// The edge handles' rule: trunc(2 * |(x, y)|).
int32_t LengthRule(int32_t x, int32_t y);
// a + b - c in 64 bits, clamped to the 32-bit range.
int32_t ClampedSum(int64_t a, int64_t b, int64_t c = 0);
// The base corner whose projection lies highest (smallest y), the lower
// index on equal y.
int32_t BackCorner(const KpArtPoint base[4]);

// A closed ring over the points (malloc'd path: move-to, line-tos, the first
// point again, end), in the given order when PointDirect answers non-zero,
// else from the last point backwards, so every face has one winding.
ArtVpath* FaceRing(const KpArtPoint* points, int32_t count);
// A path of separate two-point subpaths (each begins with a move-to).
struct Segment {
    KpArtPoint from, to;
};
ArtVpath* SegmentPath(const Segment* segments, int32_t count);
// The outline width used for the edges: the line width, or 1 below 1.
int32_t OutlineWidth(int32_t lineWidth);
// The outline of the visible edges: dashed by the line mode when it is not
// 0, else stroked solid (join 2).
ArtVpath* VisibleOutline(CArt2D& art, const ArtVpath* edges, int32_t lineWidth, int32_t lineMode);
// The outline of the hidden edges, dashed in style 2 whatever the line mode.
ArtVpath* HiddenOutline(CArt2D& art, const ArtVpath* edges, int32_t lineWidth);
// The outline box over the points: minimum with 100 less 5, maximum with
// -100 plus 5 (clamped to the 32-bit range).
KpArtRect OutlineBox(const KpArtPoint* points, int32_t count);

} // namespace kp::solids
