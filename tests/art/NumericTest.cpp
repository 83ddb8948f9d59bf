/*
 * Checks angle, rounding, winding, sorting, path, colour and matrix helpers against small
 * hand-worked cases. The tests share no changing state, so their order does not matter. Results
 * that pass through trigonometry are compared with a tolerance. For rota and PointDirect a
 * property is checked as well: closeness to the given angle, and a different answer for the
 * reversed ring.
 */
#include "art/ArtMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358;

// Screen y grows downwards while angles grow anticlockwise, so (1,1) points down and right and
// gives 315, and (2,-1) gives atan(1/2), about 26.565. The zero vector gives 0.
TEST(CalAngle, GivesTheScreenDirectionInDegrees) {
    struct Case { int dx, dy; double deg; };
    const Case cases[] = {
        {1, 1, 315}, {0, -5, 90}, {0, 5, 270}, {5, 0, 0}, {-5, 0, 180}, {0, 0, 0},
        {1, -1, 45}, {-1, -1, 135}, {-1, 1, 225}, {2, -1, 26.565051},
    };
    for (const auto& c : cases) EXPECT_NEAR(CalAngle(c.dx, c.dy), c.deg, 1e-5) << c.dx << "," << c.dy;
}

TEST(Rota, PlacesTheDirectionNextToTheGivenAngle) {
    struct Case { int dx, dy, deg; double rad; };
    const Case cases[] = {
        {0, 0, 90, 90 * kPi / 180}, // zero vector: the angle itself
        {1, 0, 0, 0},
        {0, 1, 0, kPi / 2},
        {0, -1, 0, -kPi / 2},       // 3/2 pi moved one turn down, next to 0
        {0, 1, 360, kPi / 2 + 2 * kPi},
        {0, -1, 360, 3 * kPi / 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(rota(c.dx, c.dy, c.deg), c.rad, 1e-6) << c.dx << "," << c.dy << " at " << c.deg;
    // Over a sweep of angles and directions the answer is the direction
    // (0 to 2 pi, y down) moved by whole turns to within half a turn of the angle.
    const int vectors[][2] = {{1, 0}, {3, 4}, {0, 7}, {-2, 5}, {-6, 0}, {-3, -3}, {0, -1}, {5, -12}};
    for (const auto& v : vectors) {
        // asin only reaches from -90 to 90 degrees, so the next two lines pick the quadrant:
        // (-3,-3) gives -45, mirrored to 225, and (5,-12) gives about -67.4, raised to 292.6.
        double dir = std::asin(v[1] / std::hypot(double(v[0]), double(v[1])));
        if (v[0] < 0) dir = kPi - dir;
        else if (v[1] < 0) dir += 2 * kPi;
        for (int deg = -725; deg <= 725; deg += 35) {
            const double r = rota(v[0], v[1], deg);
            // A whole number here means r differs from the direction by full turns only.
            const double turns = (r - dir) / (2 * kPi);
            EXPECT_NEAR(turns, std::round(turns), 1e-9) << v[0] << "," << v[1] << " at " << deg;
            EXPECT_LE(std::fabs(r - deg * kPi / 180), kPi + 1e-9) << v[0] << "," << v[1] << " at " << deg;
        }
    }
}

// Zero takes the negative branch and becomes -0.5. A cast to int then truncates to the rounded
// value: 2.4 becomes 2.9, then 2.
TEST(Rounding, MovesHalfAUnitAwayFromZero) {
    struct Case { float in, out; };
    const Case cases[] = {{-2.5f, -3.0f}, {2.5f, 3.0f}, {0.0f, -0.5f}, {1.2f, 1.7f}, {-0.2f, -0.7f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FourSheFiveRu(c.in), c.out) << c.in;
    EXPECT_EQ(int(FourSheFiveRu(-2.5f)), -3);
    EXPECT_EQ(int(FourSheFiveRu(2.4f)), 2);
}

TEST(PointDirect, TellsTheTwoWindingsApart) {
    const std::vector<KpArtPoint> rings[] = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {4, 1}, {10, 5}, {3, 9}},
        {{0, 0}, {20, 3}, {2, 8}},
        {{5, 0}, {10, 4}, {8, 9}, {1, 7}, {0, 3}},
    };
    for (const auto& ring : rings) {
        std::vector<KpArtPoint> rev(ring.rbegin(), ring.rend());
        const int a = PointDirect(ring.data(), int(ring.size()));
        const int b = PointDirect(rev.data(), int(rev.size()));
        EXPECT_TRUE(a == 0 || a == 1);
        EXPECT_NE(a, b) << "ring of " << ring.size();
    }
    const KpArtPoint two[] = {{0, 0}, {1, 1}};
    // Too few points or a null ring give 0, which is also the answer for one of the windings.
    EXPECT_EQ(PointDirect(two, 2), 0);
    EXPECT_EQ(PointDirect(nullptr, 5), 0);
}

TEST(SortPoints, SortsInPlaceByOneCoordinate) {
    KpArtPoint p[] = {{3, 1}, {1, 3}, {2, 2}, {0, 5}};
    SortByX(p, 4, 0);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[3].x, 3);
    // The sort by x left y as 5, 3, 2, 1, so this call has to reverse the whole array.
    SortByY(p, 4, 0);
    EXPECT_EQ(p[0].y, 1);
    EXPECT_EQ(p[1].y, 2);
    EXPECT_EQ(p[3].y, 5);
}

TEST(VectorPathMeasures, CountAndExtent) {
    // The count includes the ART_END entry, but its 999s must not reach the extents. Width takes
    // magnitudes, so -150 gives 150; height takes the largest signed y, so -200 loses to 40.
    ArtVpath path[] = {{ART_MOVETO, -150, 20}, {ART_LINETO, 30, -200}, {ART_LINETO, 10, 40}, {ART_END, 999, 999}};
    EXPECT_EQ(CountVp(path), 4);
    EXPECT_DOUBLE_EQ(CountVpWidth(path), 150);
    EXPECT_DOUBLE_EQ(CountVpHeight(path), 40);
    ArtVpath empty[] = {{ART_END, 0, 0}};
    EXPECT_EQ(CountVp(empty), 1);
    EXPECT_DOUBLE_EQ(CountVpWidth(empty), -100);
    EXPECT_DOUBLE_EQ(CountVpHeight(empty), -100);
    EXPECT_EQ(CountVp(nullptr), 0);
    // Both y values lie below -100, the starting value also seen for the empty path, so that value
    // stays.
    ArtVpath low[] = {{ART_MOVETO, 1, -300}, {ART_LINETO, 2, -250}, {ART_END, 0, 0}};
    EXPECT_DOUBLE_EQ(CountVpHeight(low), -100);
}

TEST(ColourPacking, ShiftsTheReferenceAndAddsAlpha) {
    EXPECT_EQ(WSPColor(0x112233, 0x80), 0x11223380u);
    EXPECT_EQ(WSPColor(0x0000FF, 0xFF), 0x0000FFFFu);
}

TEST(AffineRoutines, BuildTheSixValues) {
    double m[6];
    my_art_affine_rotate(m, 90);
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);
    EXPECT_NEAR(m[2], -1, 1e-6);
    double x, y;
    art_affine_point(&x, &y, 1, 0, m);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    my_art_affine_shear(m, 45);
    EXPECT_NEAR(m[2], 1, 1e-6);
    art_affine_point(&x, &y, 0, 2, m);
    EXPECT_NEAR(x, 2, 1e-6);
    my_art_affine_flip(m, 1, 0);
    EXPECT_EQ(m[0], -1);
    EXPECT_EQ(m[3], 1);
    my_art_affine_scale(m, 2, 3);
    m[4] = 5;
    m[5] = 7;
    // x is 2*1+5 and y is 3*1+7, with m[4] and m[5] as the translation.
    art_affine_point(&x, &y, 1, 1, m);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 10);
}

} // namespace
