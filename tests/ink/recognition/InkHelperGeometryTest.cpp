// The ink geometry routines: interpolation with wrapping time stamps, point
// inequality, path measures, the farthest point from a chord and the
// simplification built on it, angle snapping and agreement, rotation,
// points along directions and lines, the turning sense of a run, bounding
// boxes, and the outer tangents of two circles with the disc outline that
// uses them.
#include "ink/recognition/KpInkHelperGeometry.h"
#include "ink/strokes/KpInkGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace KpHelperGeometry;

constexpr float kPi = 3.1415927f;

std::vector<KpInkPoint> pointsOf(std::initializer_list<std::pair<float, float>> xy) {
    std::vector<KpInkPoint> out;
    for (const auto& [x, y] : xy) out.emplace_back(x, y, 0, 0.5f);
    return out;
}

TEST(InkPointTest, InterpolationTakesTimeStampsAsUnsigned) {
    const KpInkPoint a(0, 0, 100, 0.2f), b(10, 20, 300, 0.6f);
    const KpInkPoint m = kp::ink::Interpolate(a, b, 0.5f);
    EXPECT_FLOAT_EQ(m.x, 5.0f);
    EXPECT_FLOAT_EQ(m.y, 10.0f);
    EXPECT_FLOAT_EQ(m.pressure, 0.4f);
    EXPECT_EQ(m.time, 200);
    // Stamps beyond 2^31 are large unsigned numbers, not negative ones.
    const KpInkPoint late(0, 0, int32_t(3000000000u), 0.5f), later(0, 0, int32_t(3000000200u), 0.5f);
    EXPECT_EQ(uint32_t(kp::ink::Interpolate(late, later, 0.5f).time), 3000000100u);
    // A later stamp smaller than the earlier one wraps: the result does not
    // lie between them.
    const KpInkPoint back(0, 0, 50, 0.5f);
    const uint32_t wrapped = uint32_t(kp::ink::Interpolate(a, back, 0.5f).time);
    EXPECT_EQ(wrapped, uint32_t(100 + 2147483623u));
    EXPECT_FALSE(wrapped >= 50 && wrapped <= 100);
}

TEST(InkPointTest, ScalingTakesTheTimeStampAsUnsigned) {
    const KpInkPoint late(2, 4, int32_t(3000000000u), 0.5f);
    EXPECT_EQ(uint32_t(kp::ink::Scale(late, 1.0f).time), 3000000000u);
    EXPECT_EQ(kp::ink::Scale(late, 0.5f).time, 1500000000);
    EXPECT_EQ(kp::ink::Scale(KpInkPoint(0, 0, 2110000000, 0.5f), 1.0f).time, 2110000000);
    EXPECT_EQ(kp::ink::Scale(KpInkPoint(0, 0, 7, 0.5f), 0.5f).time, 3); // truncated
    const KpInkPoint s = kp::ink::Scale(late, 0.5f);
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_FLOAT_EQ(s.pressure, 0.25f);
}

TEST(InkPointTest, PointsDifferOnlyByPosition) {
    EXPECT_FALSE(KpInkPoint(1, 2, 0, 0.5f) != KpInkPoint(1, 2, 99, 0.9f));
    EXPECT_FALSE(KpInkPoint(1, 2, 0, 0.5f) != KpInkPoint(1.0000001f, 2, 0, 0.5f));
    EXPECT_TRUE(KpInkPoint(1, 2, 0, 0.5f) != KpInkPoint(1.001f, 2, 0, 0.5f));
    const KpInkPoint longer = kp::ink::SetLength(KpInkPoint(3, 4, 0, 0.5f), 10.0f);
    EXPECT_FLOAT_EQ(longer.x, 6.0f);
    EXPECT_FLOAT_EQ(longer.y, 8.0f);
    EXPECT_EQ(kp::ink::SetLength(KpInkPoint(0, 0, 0, 0.5f), 10.0f).x, 0.0f);
}

TEST(InkPointTest, VertexAngleByTheLawOfCosines) {
    EXPECT_NEAR(kp::ink::VertexAngle(0, 0, 1, 0, 0, 1), kPi / 2, 1e-6);
    EXPECT_EQ(kp::ink::VertexAngle(0, 0, 1, 0, 2, 0), 0.0f);
    EXPECT_NEAR(kp::ink::VertexAngle(0, 0, 1, 0, -2, 0), kPi, 1e-6);
}

TEST(InkGeometryTest, PathMeasures) {
    const std::vector<KpInkPoint> square = pointsOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_FLOAT_EQ(PathLength(square, 0, 4), 40.0f);
    EXPECT_FLOAT_EQ(PathLength(square, 2, 2), 0.0f);
    EXPECT_FLOAT_EQ(ChordToPathRatio(square, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(ChordToPathRatio(square, 0, 4), 0.0f);
    EXPECT_NEAR(ChordToPathRatio(square, 0, 2), std::sqrt(200.0f) / 20.0f, 1e-6);
    // Round the square's centre once: a full turn; round a corner outside it: a little.
    EXPECT_NEAR(SubtendedAngle(5, 5, square, 0, 4), 2 * kPi, 1e-5);
    // Back and forth adds both ways.
    const std::vector<KpInkPoint> swing = pointsOf({{10, 0}, {0, 10}, {10, 0}});
    EXPECT_NEAR(SubtendedAngle(0, 0, swing, 0, 2), kPi, 1e-5);
}

TEST(InkGeometryTest, FarthestFromChordTakesTheFirstOfEqualMaxima) {
    const std::vector<KpInkPoint> bumps = pointsOf({{0, 0}, {10, 5}, {20, 0}, {10, 5}, {40, 0}});
    float d = 0;
    int index = -1;
    FarthestFromChord(bumps, 0, 4, d, index);
    EXPECT_NEAR(d, 5.0f, 1e-5);
    EXPECT_EQ(index, 1);
    // Identical end points: the distance from that point.
    const std::vector<KpInkPoint> loop = pointsOf({{0, 0}, {3, 4}, {6, 0}, {0, 0}});
    FarthestFromChord(loop, 0, 3, d, index);
    EXPECT_FLOAT_EQ(d, 6.0f);
    EXPECT_EQ(index, 2);
}

TEST(InkGeometryTest, SimplifyKeepsTheEndsOfAStraightRunAndTheCornersOfABend) {
    std::vector<KpInkPoint> run;
    for (int k = 0; k <= 100; ++k) run.emplace_back(float(k), float(k % 2) * 3.0f, k, 0.5f);
    EXPECT_EQ(SimplifyIndices(run, 0, 100, 4.0f), (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(Simplify(run, 0, 100, 4.0f).size(), 2u);
    std::vector<KpInkPoint> bend;
    for (int k = 0; k <= 50; ++k) bend.emplace_back(float(k), 0.0f, k, 0.5f);
    for (int k = 1; k <= 50; ++k) bend.emplace_back(50.0f, float(k), 50 + k, 0.5f);
    for (int k = 1; k <= 50; ++k) bend.emplace_back(50.0f - float(k), 50.0f, 100 + k, 0.5f);
    EXPECT_EQ(SimplifyIndices(bend, 0, 150, 4.0f), (std::vector<int32_t>{0, 50, 100, 150}));
    const std::vector<KpInkPoint> kept = Simplify(bend, 0, 150, 4.0f);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[2].x, 50.0f);
    EXPECT_EQ(kept[2].y, 50.0f);
    // One point: the point twice; nothing for an empty list or a bad range.
    EXPECT_EQ(SimplifyIndices(bend, 7, 7, 4.0f), (std::vector<int32_t>{7, 7}));
    EXPECT_TRUE(SimplifyIndices({}, 0, 0, 4.0f).empty());
    EXPECT_TRUE(SimplifyIndices(bend, 5, 400, 4.0f).empty());
}

TEST(InkGeometryTest, SnapAngle) {
    struct Case {
        float angle, step, tolerance;
        bool degrees, found;
        float snapped;
    } cases[] = {
        {0.8f, 0.785f, 0.175f, false, true, 0.785f},
        {6.2f, 0.785f, 0.175f, false, true, 8 * 0.785f}, // the last multiple tried is 8
        {0.4f, 0.785f, 0.175f, false, false, 0},
        {92.0f, 90.0f, 5.0f, true, true, 90.0f},
        {359.0f, 90.0f, 5.0f, true, true, 360.0f},
        {1.0f, 0.0f, 0.5f, false, false, 0}, // no step
        {1.0f, 1e-12f, 0.5f, false, false, 0},
    };
    for (const Case& c : cases) {
        float snapped = -1;
        EXPECT_EQ(SnapAngle(c.angle, c.step, c.tolerance, c.degrees, snapped), c.found) << c.angle;
        if (c.found) EXPECT_FLOAT_EQ(snapped, c.snapped) << c.angle;
    }
}

TEST(InkGeometryTest, DirectionsAgreeWithinAboutAQuarterRadianForHalfARadian) {
    EXPECT_TRUE(DirectionsAgree(0.0f, 0.24f, 0.5f, false));
    EXPECT_FALSE(DirectionsAgree(0.0f, 0.25f, 0.5f, false));
    EXPECT_TRUE(DirectionsAgree(6.2f, 0.0f, 0.5f, false)); // across the full turn
    EXPECT_TRUE(DirectionsAgree(350.0f, 3.0f, 30.0f, true));
    EXPECT_FALSE(DirectionsAgree(0.0f, kPi, 0.5f, false));
}

TEST(InkGeometryTest, RotationAndPointsAtADistance) {
    float x = 2, y = 1;
    RotatePointCosSin(0, 1, x, y, 1, 1); // a quarter turn about (1, 1)
    EXPECT_NEAR(x, 1.0f, 1e-6);
    EXPECT_NEAR(y, 2.0f, 1e-6);
    RotatePointCosSin(1, 0, x, y, 0, 0);
    EXPECT_NEAR(x, 1.0f, 1e-6);

    const QPointF t = PointToward(QPointF(0, 0), QPointF(6, 8), 5.0f);
    EXPECT_NEAR(t.x(), 3.0, 1e-6);
    EXPECT_NEAR(t.y(), 4.0, 1e-6);

    QPointF p1, p2;
    PointsAlongDirection(-5.0f, -3.0f, 4.0f, QPointF(10, 10), p1, p2);
    EXPECT_NEAR(p1.x(), 13.0, 1e-5); // the one with x >= cx
    EXPECT_NEAR(p1.y(), 6.0, 1e-5);
    EXPECT_NEAR(p2.x(), 7.0, 1e-5);
    PointsAlongDirection(2.0f, 0.0f, -1.0f, QPointF(0, 0), p1, p2);
    EXPECT_NEAR(p1.y(), 2.0, 1e-6); // vertical: the one with y >= cy
    EXPECT_NEAR(p2.y(), -2.0, 1e-6);

    PointsOnLine(5.0f, 4.0f, 3.0f, QPointF(0, 0), p1, p2); // line along (3, -4)
    EXPECT_NEAR(p1.x(), 3.0, 1e-5);
    EXPECT_NEAR(p1.y(), -4.0, 1e-5); // the smaller y
    EXPECT_NEAR(p2.y(), 4.0, 1e-5);
    PointsOnLine(1.0f, 0.0f, 1.0f, QPointF(5, 5), p1, p2); // horizontal line
    EXPECT_NEAR(p1.x(), 4.0, 1e-6); // the smaller x
    EXPECT_NEAR(p2.x(), 6.0, 1e-6);
}

TEST(InkGeometryTest, SweepIsReversedForACounterClockwiseRunOnScreen) {
    // From the right of the centre over its top (y smaller) to its left:
    // counter-clockwise as seen on the screen.
    const std::vector<KpInkPoint> overTop = pointsOf({{50, 0}, {35, -35}, {0, -50}});
    EXPECT_EQ(SweepIsReversed(kPi / 2, 0, 0, overTop, 0, 2), 2);
    const std::vector<KpInkPoint> underneath = pointsOf({{50, 0}, {35, 35}, {0, 50}});
    EXPECT_EQ(SweepIsReversed(kPi / 2, 0, 0, underneath, 0, 2), 0);
    // A half turn ends on the same direction either way: the run's own
    // turning tells the sense.
    const std::vector<KpInkPoint> halfOverTop = pointsOf({{50, 0}, {0, -50}, {-50, 0}});
    const std::vector<KpInkPoint> halfUnderneath = pointsOf({{-50, 0}, {0, 50}, {50, 0}});
    const std::vector<KpInkPoint> halfUnderneathBack = pointsOf({{50, 0}, {0, 50}, {-50, 0}});
    EXPECT_EQ(SweepIsReversed(kPi, 0, 0, halfOverTop, 0, 2), 2);
    EXPECT_EQ(SweepIsReversed(kPi, 0, 0, halfUnderneath, 0, 2), 2);
    EXPECT_EQ(SweepIsReversed(kPi, 0, 0, halfUnderneathBack, 0, 2), 0);
}

TEST(InkGeometryTest, BoundingBoxesAndRectangles) {
    const QRectF box = InkBoundingBox(pointsOf({{3, 4}, {10, 4.5f}, {-2, 6}}));
    EXPECT_EQ(box, QRectF(-2, 4, 12, 2)); // height at least 2
    EXPECT_EQ(InkBoundingBox({}), QRectF(0, 0, 0, 0));
    const RECT r = RectFromOriginSize(10, 20, 30, 40);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);
}

TEST(InkGeometryTest, OuterTangentsOfTwoCircles) {
    float t[8];
    // Equal radii: the tangents run parallel to the line of centres.
    ASSERT_TRUE(CircleOuterTangents(0, 0, 2, 10, 0, 2, t));
    const float equal[8] = {0, -2, 10, -2, 0, 2, 10, 2};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(t[k], equal[k], 1e-5) << k;
    // Different radii either way round: the first circle's points come
    // first, and every touching point is on its circle with the tangent
    // perpendicular to the radius.
    for (bool largerFirst : {true, false}) {
        const float r1 = largerFirst ? 4.0f : 1.0f, r2 = largerFirst ? 1.0f : 4.0f;
        ASSERT_TRUE(CircleOuterTangents(0, 0, r1, 10, 0, r2, t));
        for (int side = 0; side < 2; ++side) {
            const float ax = t[4 * side], ay = t[4 * side + 1], bx = t[4 * side + 2], by = t[4 * side + 3];
            EXPECT_NEAR(std::hypot(ax, ay), r1, 1e-4);
            EXPECT_NEAR(std::hypot(bx - 10, by), r2, 1e-4);
            EXPECT_NEAR(ax * (bx - ax) + ay * (by - ay), 0.0f, 1e-3);
        }
        EXPECT_LT(t[1] * t[5], 0.0f); // one tangent above, one below
    }
    // Equal centres, nested discs and bad values fail.
    EXPECT_FALSE(CircleOuterTangents(5, 5, 3, 5, 5, 1, t));
    EXPECT_FALSE(CircleOuterTangents(0, 0, 10, 3, 0, 2, t));
    EXPECT_FALSE(CircleOuterTangents(0, 0, 2, 3, 0, 10, t));
    EXPECT_FALSE(CircleOuterTangents(0, 0, NAN, 3, 0, 1, t));
    EXPECT_FALSE(CircleOuterTangents(0, 0, -1, 3, 0, 1, t));
}

} // namespace
