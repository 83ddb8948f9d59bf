/*
 * Checks the geometry that CArt2D builds on libart: ellipses, polygons, Bezier curves, dashes,
 * strokes, affine maps, text outlines and hit tests. Points go in as integers and come back as
 * heap arrays closed by an ART_END entry, which the tests hold in guards that call art_free.
 * Sorted paths come wrapped in ArtSvpWrapper and go back through Delete on the CArt2D object.
 * VPToSVP mirrors y about the height given to InitArt2D, so hit tests depend on that call coming
 * first.
 */
#include "art/Art2D.h"
#include "art/ArtMath.h"
#include "art/ArtValues.h"

#include <libart_lgpl/art_misc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The arrays belong to libart's allocator, so the default delete of unique_ptr would not match
// them.
struct PathFree {
    void operator()(void* p) const { art_free(p); }
};
using VPath = std::unique_ptr<ArtVpath, PathFree>;

// Copies the terminator too, so the last real point is at size() - 2. The path must end in
// ART_END, or the loop runs past the array.
std::vector<ArtVpath> entries(const ArtVpath* p) {
    std::vector<ArtVpath> out;
    for (int i = 0;; ++i) {
        out.push_back(p[i]);
        if (p[i].code == ART_END) break;
    }
    return out;
}

TEST(Art2D, EllipseControlPointsAreTruncatedProducts) {
    // Four Bezier curves with shared ends: one start point plus three points for each curve.
    KpArtPoint p[13];
    CArt2D::ellipsePoints(0, 0, 100, 50, p);
    // The factor is about 0.5566, so 100 gives 55.66 and 50 gives 27.83. The expected 55 and 27
    // tell truncation from rounding, which would give 56 and 28.
    const KpArtPoint expected[13] = {{-100, 0}, {-100, 27}, {-55, 50}, {0, 50},  {55, 50}, {100, 27}, {100, 0},
                                     {100, -27}, {55, -50}, {0, -50}, {-55, -50}, {-100, -27}, {-100, 0}};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }
    CArt2D::ellipsePoints(10, 20, 9, -9, p);
    EXPECT_EQ(p[1].x, 1);
    // The offset is truncated before the centre is added: 20 - 5 = 15, whereas truncating the sum
    // 14.99 would give 14.
    EXPECT_EQ(p[1].y, 15); // -9 * k = -5.0098 truncated to -5
}

TEST(Art2D, EllipsePathIsClosedAndOnTheCurve) {
    CArt2D art;
    VPath e(art.Ellipse(200, 100, 100, 50, 0.5));
    const auto v = entries(e.get());
    ASSERT_GT(v.size(), 10u);
    EXPECT_EQ(v.front().code, ART_MOVETO);
    EXPECT_DOUBLE_EQ(v.front().x, 100);
    EXPECT_DOUBLE_EQ(v.front().y, 100);
    EXPECT_DOUBLE_EQ(v[v.size() - 2].x, 100);
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        EXPECT_EQ(v[i].code, ART_LINETO);
        const double dx = (v[i].x - 200) / 100, dy = (v[i].y - 100) / 50;
        // Dividing by the radii turns the ellipse into a unit circle. Half a unit of deviation
        // across the short radius of 50 already shifts the sum by about 0.02, hence the wide
        // tolerance.
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.03) << i;
    }
}

TEST(Art2D, DashArraysOfTheStyles) {
    struct Case { int style; double w; std::vector<double> dashes; };
    // Lengths are multiples of the width: style 1 at width 2 turns 10, 2, 2, 2 into 20, 4, 4, 4.
    // Styles 0, 4 and -1 yield no dashes, which means a solid line.
    const Case cases[] = {
        {0, 2, {}}, {1, 2, {20, 4, 4, 4}}, {2, 3, {15, 15}}, {3, 1, {10, 2, 10}}, {4, 2, {}}, {-1, 2, {}},
    };
    for (const auto& c : cases) {
        // Must hold the longest pattern, the four lengths of style 1.
        double d[4];
        const int n = CArt2D::dashArray(c.style, c.w, d);
        EXPECT_EQ(std::vector<double>(d, d + n), c.dashes) << c.style;
    }
}

TEST(Art2D, DashStyleTwoWithWidthThreeDashesFifteenOnFifteenOff) {
    CArt2D art;
    ArtVpath line[] = {{ART_MOVETO_OPEN, 0, 0}, {ART_LINETO, 90, 0}, {ART_END, 0, 0}};
    VPath d(art.Dash(line, 3, 2));
    const auto v = entries(d.get());
    // Three dashes: [0,15], [30,45], [60,75].
    std::vector<std::pair<double, double>> dashes;
    // A dash is an open move followed by a line. The period is 30, so a fourth dash would start at
    // 90, where the line ends, and must not show up.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (v[i].code == ART_MOVETO_OPEN && v[i + 1].code == ART_LINETO) dashes.push_back({v[i].x, v[i + 1].x});
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_NEAR(dashes[0].first, 0, 1e-9);
    EXPECT_NEAR(dashes[0].second, 15, 1e-9);
    EXPECT_NEAR(dashes[1].first, 30, 1e-9);
    EXPECT_NEAR(dashes[2].second, 75, 1e-9);
}

TEST(Art2D, DashWithoutDashesOrWithoutLengthLeavesThePathSolid) {
    CArt2D art;
    ArtVpath line[] = {{ART_MOVETO_OPEN, 0, 0}, {ART_LINETO, 90, 0}, {ART_END, 0, 0}};
    // NaN has its own row because every ordered comparison with it is false, so a plain "width <=
    // 0" test would let it through.
    for (auto [w, style] : {std::pair{2.0, 0}, std::pair{0.0, 1}, std::pair{-1.0, 2}, std::pair{double(NAN), 2}}) {
        VPath d(art.Dash(line, w, style));
        EXPECT_EQ(CountVp(d.get()), 3) << w << " " << style;
    }
    VPath none(art.Dash(nullptr, 1, 1));
    // A null path still gives an allocated array holding just the terminator, so callers can walk
    // and free it without a null check.
    EXPECT_EQ(CountVp(none.get()), 1);
}

TEST(Art2D, PolygonAndBezierEntries) {
    CArt2D art;
    const KpArtPoint tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    VPath p(art.Polygon(tri, 3));
    const auto v = entries(p.get());
    // The closing edge is implied by ART_MOVETO, which marks a closed subpath in libart; the first
    // point is not repeated.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].code, ART_MOVETO);
    EXPECT_EQ(v[1].code, ART_LINETO);
    EXPECT_EQ(v[2].code, ART_LINETO);
    EXPECT_EQ(v[3].code, ART_END);
    EXPECT_EQ(v[2].y, 10);

    // 7 points: a move and two curves; straight control points flatten to their ends.
    const KpArtPoint seven[7] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}};
    VPath b(art.Bezier(seven, 7, 0.5));
    const auto w = entries(b.get());
    EXPECT_EQ(w.front().code, ART_MOVETO);
    EXPECT_DOUBLE_EQ(w[w.size() - 2].x, 30);
    EXPECT_DOUBLE_EQ(w[w.size() - 2].y, 30);

    VPath e1(art.Polygon(nullptr, 3)), e2(art.Polygon(tri, 0)), e3(art.Bezier(tri, 0, 1));
    EXPECT_EQ(CountVp(e1.get()), 1);
    EXPECT_EQ(CountVp(e2.get()), 1);
    EXPECT_EQ(CountVp(e3.get()), 1);
}

TEST(Art2D, PointInSortedPathFollowsTheMirroredPath) {
    CArt2D art;
    // The height of 300 is what the hit tests below mirror about.
    art.InitArt2D(nullptr, nullptr, 400, 300, 0);
    const KpArtPoint sq[4] = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
    VPath p(art.Polygon(sq, 4));
    ArtSvpWrapper* w = art.VPToSVP(p.get());
    ASSERT_EQ(w->kind, 0);
    EXPECT_EQ(CountVp(w->vpath), 5);
    // The sorted path is mirrored to y upwards about the height (300).
    EXPECT_EQ(art.ptInSVP(w, 150, 300 - 120), 1);
    // The square spans y 100 to 150, which becomes 150 to 200 after mirroring. A page y of 120
    // therefore misses unless it is converted to 180 first.
    EXPECT_EQ(art.ptInSVP(w, 150, 120), 0);
    EXPECT_EQ(art.ptInSVP(w, 250, 300 - 120), 0);
    // Both windings of the ring are inside.
    const KpArtPoint rev[4] = {sq[3], sq[2], sq[1], sq[0]};
    VPath q(art.Polygon(rev, 4));
    ArtSvpWrapper* wr = art.VPToSVP(q.get());
    EXPECT_EQ(art.ptInSVP(wr, 150, 180), 1);

    // The result is a separate wrapper of kind 1, so it and its source are each deleted below.
    ArtSvpWrapper* u = art.Uncross(w);
    EXPECT_EQ(u->kind, 1);
    EXPECT_EQ(art.ptInSVP(u, 150, 180), 1);
    // A kind the class does not handle: no hit, and Uncross returns the same pointer. Delete must
    // leave it alone because it lives on the stack.
    ArtSvpWrapper other{7, nullptr, nullptr};
    EXPECT_EQ(art.ptInSVP(&other, 150, 180), 0);
    EXPECT_EQ(art.Uncross(&other), &other);
    art.Delete(u);
    art.Delete(w);
    art.Delete(wr);
    art.Delete(&other); // other kinds are left alone

    art.setKeepPath(false);
    ArtSvpWrapper* k1 = art.VPToSVP(p.get());
    // With path keeping off the wrapper is of kind 1 from the start, instead of kind 0 with its
    // vpath.
    EXPECT_EQ(k1->kind, 1);
    art.Delete(k1);
}

TEST(Art2D, EmptyPathsAreHarmless) {
    CArt2D art;
    ArtVpath empty[] = {{ART_END, 0, 0}};
    ArtSvpWrapper* w = art.VPToSVP(empty);
    EXPECT_EQ(art.ptInSVP(w, 0, 0), 0);
    ArtSvpWrapper* u = art.Uncross(w);
    art.Delete(u);
    art.Delete(w);
    ArtSvpWrapper* n = art.VPToSVP(nullptr);
    EXPECT_EQ(art.ptInSVP(n, 0, 0), 0);
    art.Delete(n);
    VPath s(art.Stroke(empty, 1, 0));
    EXPECT_EQ(CountVp(s.get()), 1);
    ArtIRect r{1, 2, 3, 4};
    art.GetBoundRect(empty, &r);
    // The preset 1, 2, 3, 4 shows that an empty path overwrites the rectangle rather than leaving
    // it.
    EXPECT_EQ(r.x1, 0);
    VPath t(art.Transform(nullptr, nullptr));
    EXPECT_EQ(CountVp(t.get()), 1);
}

TEST(Art2D, StrokeOutlinesAndBounds) {
    CArt2D art;
    ArtVpath line[] = {{ART_MOVETO_OPEN, 10, 10}, {ART_LINETO, 110, 10}, {ART_END, 0, 0}};
    VPath s(art.StrokeAsWidth(line, 10, 0));
    ArtIRect r;
    art.GetBoundRect(s.get(), &r);
    // Square caps reach half the width beyond both ends.
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.x1, 115);
    EXPECT_EQ(r.y0, 5);
    EXPECT_EQ(r.y1, 15);
    // The width argument of 10 has no effect here, unlike in StrokeAsWidth.
    VPath thin(art.Stroke(line, 10, 0)); // the fixed fine width
    art.GetBoundRect(thin.get(), &r);
    EXPECT_LE(r.y1 - r.y0, 2);
}

TEST(Art2D, AffineOperations) {
    CArt2D art;
    double a[6], b[6], m[6];
    art.Identity(a);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 1);
    art.Scale(a, 2, 3);
    art.Rotate(b, 90);
    // The first factor acts first: (1, 1) scales to (2, 3) and then turns to (-3, 2). The other
    // order would give (-2, 3).
    art.Mult(m, a, b);
    ArtVpath pt[] = {{ART_MOVETO, 1, 1}, {ART_END, 0, 0}};
    VPath t(art.Transform(pt, m));
    EXPECT_NEAR(t.get()[0].x, -3, 1e-9);
    EXPECT_NEAR(t.get()[0].y, 2, 1e-9);
}

TEST(Art2D, TextOutlinesFromTheFontFile) {
    CArt2D art;
    KpLogFont font;
    font.lfHeight = -40;
    const char16_t face[] = u"DejaVu Sans";
    // The copied range includes the terminating zero of the literal.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    std::unique_ptr<ArtBpath, PathFree> curved(art.Text("Ab", 10, 20, font, 0, 0));
    ASSERT_TRUE(curved);
    int moves = 0, curves = 0;
    double minY = 1e9, maxY = -1e9, maxX = -1e9;
    for (int i = 0; curved.get()[i].code != ART_END; ++i) {
        const ArtBpath& e = curved.get()[i];
        moves += e.code == ART_MOVETO;
        curves += e.code == ART_CURVETO;
        // x3 and y3 hold the end point of each entry, whatever its code; the other two pairs are
        // curve control points.
        minY = std::min(minY, e.y3);
        maxY = std::max(maxY, e.y3);
        maxX = std::max(maxX, e.x3);
    }
    EXPECT_GE(moves, 3); // "A" has two contours, "b" two
    EXPECT_GT(curves, 0);
    // Curved form: y grows downwards from the top (y + ascent - point y).
    EXPECT_GE(minY, 20);
    EXPECT_LE(maxY, 20 + 45);
    EXPECT_GT(maxX, 10 + 30);
    std::unique_ptr<ArtBpath, PathFree> poly(art.Text("A", 0, 0, font, 0, 1));
    ASSERT_TRUE(poly);
    for (int i = 0; poly.get()[i].code != ART_END; ++i) EXPECT_NE(poly.get()[i].code, ART_CURVETO);
    // Null text yields a null pointer, not an empty path as the path builders above return.
    EXPECT_EQ(art.Text(nullptr, 0, 0, font, 0, 0), nullptr);
}

} // namespace
