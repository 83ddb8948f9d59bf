// Free-standing routines of the art library: the function-expression
// evaluator behind the plots, angles, rounding, polygon orientation, point
// sorting, vector-path measures and affine matrices.
#pragma once

#include "art/ArtTypes.h"
#include "platform/com/KpTypes.h"

#include <libart_lgpl/art_vpath.h>

// scale * f(value / scale), f being the one-variable expression in the
// zero-terminated text, which ends at "$" (pending operations are applied by
// "#", so a complete text ends with "#$"). Text that cannot be read gives 0
// and sets the error flag of fxytLastError().
KP_EXPORT double fxyt(double value, const char16_t* text, double scale);
// 1 when the last fxyt call on this thread met text it cannot read, else 0.
KP_EXPORT int fxytLastError();

// Direction of (dx, dy) in degrees, counter-clockwise on a screen whose y axis
// points down, 0 <= angle < 360.
KP_EXPORT double CalAngle(int32_t dx, int32_t dy);
// Direction of (dx, dy) in radians, shifted by whole turns next to the given
// angle (degrees).
KP_EXPORT double rota(int32_t dx, int32_t dy, int32_t degrees);
// 1 or 0: the orientation of a polygon (0 for fewer than three points).
KP_EXPORT int32_t PointDirect(const KpArtPoint* points, int32_t count);
// The value moved half a unit away from zero.
KP_EXPORT float FourSheFiveRu(float x);
KP_EXPORT void SortByX(KpArtPoint* points, int32_t count, int32_t ignored);
KP_EXPORT void SortByY(KpArtPoint* points, int32_t count, int32_t ignored);
// Entries of a vector path, the end entry included (0 for none).
KP_EXPORT int32_t CountVp(const ArtVpath* path);
// The largest |x| of the entries before the end entry, at least -100.
KP_EXPORT double CountVpWidth(const ArtVpath* path);
// The largest y of the entries before the end entry, at least -100.
KP_EXPORT double CountVpHeight(const ArtVpath* path);
// Packed colour: the colour reference shifted left by 8 bits, alpha in the low byte.
KP_EXPORT uint32_t WSPColor(uint32_t colorRef, uint8_t alpha);

KP_EXPORT void art_affine_point(double* outX, double* outY, double x, double y, const double m[6]);
KP_EXPORT void my_art_affine_rotate(double m[6], double degrees);
KP_EXPORT void my_art_affine_shear(double m[6], double degrees);
KP_EXPORT void my_art_affine_flip(double m[6], int32_t horizontal, int32_t vertical);
KP_EXPORT void my_art_affine_scale(double m[6], double sx, double sy);
