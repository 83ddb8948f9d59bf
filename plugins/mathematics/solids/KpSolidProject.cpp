/*
 * Projects solid coordinates to whole pixels with one fixed matrix after turning the base, and
 * turns pixel points into libart paths. Points go through FaceRing or SegmentPath, and the
 * resulting paths through VisibleOutline or HiddenOutline, which stroke or dash them with CArt2D.
 * Nothing here keeps state between calls; the caller owns each returned path, and input paths are
 * only read.
 */
#include "plugins/mathematics/solids/KpSolidProject.h"

#include "art/ArtMath.h"
#include "plugins/mathematics/framework/KpMathLog.h"

#include <libart_lgpl/art_misc.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kp::solids {

using kp::art::truncToInt;

// The base is turned first and projected second, and h enters only y, so raising a point never
// moves it sideways. At angle 0 the point (100, 0, 0) gives x = 93.5 and y = -11.8, truncated to
// (93, -11).
KpArtPoint SolidProject(double u, double v, double h, int32_t angle) {
    const double theta = double(angle) / 180.0 * kSolidPi;
    const double c = std::cos(theta), s = std::sin(theta);
    const double ur = u * c - v * s;
    const double vr = u * s + v * c;
    const double x = 0.935 * ur - 0.354 * vr;
    const double y = -(0.943 * h + 0.312 * vr + 0.118 * ur);
    return {truncToInt(x), truncToInt(y)};
}

KpArtPoint SolidInverse(int32_t x, int32_t y) {
    const double fx = x, fy = y;
    // The divisor is the determinant of SolidProject's base-plane coefficients, 0.935 * 0.312 +
    // 0.354 * 0.118 = 0.333492, so the numbers there and here must change together.
    return {truncToInt((0.312 * fx + 0.354 * fy) / 0.333492), truncToInt((0.118 * fx - 0.935 * fy) / -0.333492)};
}

int32_t RotateRule(int32_t x, int32_t y, int32_t angle) {
    const KpArtPoint pq = SolidInverse(x, y);
    // The degrees are truncated before the subtraction: 30.9 degrees give -85 - 30 = -115.
    return ClampedSum(-85, -int64_t(truncToInt(rota(pq.x, pq.y, angle) * 180.0 / kSolidPi)));
}

int32_t LengthRule(int32_t x, int32_t y) {
    const double fx = x, fy = y;
    return truncToInt(2.0 * std::sqrt(fx * fx + fy * fy));
}

int32_t ClampedSum(int64_t a, int64_t b, int64_t c) {
    const int64_t v = a + b - c;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t BackCorner(const KpArtPoint base[4]) {
    int32_t k = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (base[i].y < base[k].y) k = i;
    return k;
}

namespace {
ArtVpath* allocPath(int32_t entries) { return static_cast<ArtVpath*>(art_alloc(sizeof(ArtVpath) * size_t(entries))); }
void put(ArtVpath& e, ArtPathcode code, const KpArtPoint& p) {
    e.code = code;
    e.x = p.x;
    e.y = p.y;
}
// The sum of the segment lengths of a path.
double pathLength(const ArtVpath* path) {
    double total = 0;
    // Testing the previous entry first keeps an empty path from being read past its end. A null
    // path gives 0, and the gaps between subpaths add nothing.
    for (int32_t i = 1; path && path[i - 1].code != ART_END && path[i].code != ART_END; ++i)
        if (path[i].code == ART_LINETO) total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return total;
}
// Dashes beyond this many are not drawn one by one: such an outline (edges
// millions of pixels long) is stroked solid instead of filling memory.
constexpr double kMostDashes = 200000.0;
ArtVpath* dashedOutline(CArt2D& art, const ArtVpath* edges, int32_t width, int32_t style) {
    double dashes[4];
    const int n = CArt2D::dashArray(style, width, dashes);
    double period = 0;
    for (int i = 0; i < n; ++i) period += dashes[i];
    // A period of 0 skips the division. With a period of 10 the limit is reached at a length of
    // 2,000,000.
    if (period > 0 && pathLength(edges) / period > kMostDashes) {
        qCWarning(kp::numerion::mathLog) << "solid edges too long to dash; drawn solid";
        return art.Stroke(edges, width, 0);
    }
    // The dashed path is an intermediate, freed here once it has been stroked.
    ArtVpath* dashed = art.Dash(edges, width, style);
    ArtVpath* outline = art.Stroke(dashed, width, 0);
    art.Delete(dashed);
    return outline;
}
} // namespace

ArtVpath* FaceRing(const KpArtPoint* points, int32_t count) {
    // Room for the points, the repeated first point and the end: 4 points take 6 entries. The
    // count must be at least 1, because the closing line reads a point.
    ArtVpath* path = allocPath(count + 2);
    const bool forward = PointDirect(points, count) != 0;
    auto at = [&](int32_t i) -> const KpArtPoint& { return forward ? points[i] : points[count - 1 - i]; };
    for (int32_t i = 0; i < count; ++i)
        put(path[i], i == 0 ? ART_MOVETO : ART_LINETO, at(i));
    put(path[count], ART_LINETO, at(0));
    put(path[count + 1], ART_END, {});
    return path;
}

ArtVpath* SegmentPath(const Segment* segments, int32_t count) {
    ArtVpath* path = allocPath(2 * count + 1);
    for (int32_t i = 0; i < count; ++i) {
        put(path[2 * i], ART_MOVETO, segments[i].from);
        put(path[2 * i + 1], ART_LINETO, segments[i].to);
    }
    put(path[2 * count], ART_END, {});
    return path;
}

int32_t OutlineWidth(int32_t lineWidth) { return lineWidth < 1 ? 1 : lineWidth; }

ArtVpath* VisibleOutline(CArt2D& art, const ArtVpath* edges, int32_t lineWidth, int32_t lineMode) {
    const int32_t w = OutlineWidth(lineWidth);
    if (lineMode != 0) return dashedOutline(art, edges, w, lineMode);
    return art.Stroke(edges, w, 2);
}

ArtVpath* HiddenOutline(CArt2D& art, const ArtVpath* edges, int32_t lineWidth) {
    return dashedOutline(art, edges, OutlineWidth(lineWidth), 2);
}

KpArtRect OutlineBox(const KpArtPoint* points, int32_t count) {
    // The starting values take part in the result: a single point (500, 0) gives left 95 and right
    // 505, and no points give an inverted box from 95 to -95.
    int64_t left = 100, top = 100, right = -100, bottom = -100;
    for (int32_t i = 0; i < count; ++i) {
        left = std::min<int64_t>(left, points[i].x);
        top = std::min<int64_t>(top, points[i].y);
        right = std::max<int64_t>(right, points[i].x);
        bottom = std::max<int64_t>(bottom, points[i].y);
    }
    return {ClampedSum(left, -5), ClampedSum(top, -5), ClampedSum(right, 5), ClampedSum(bottom, 5)};
}

} // namespace kp::solids
