// The shape recogniser on synthetic strokes sampled about every pixel: the
// table of shapes with their parameters, the rhombus's orientation rule,
// the sense of an arc's sweep, strokes joined into one, and bad input that
// must end as no shape or a polyline, never with non-finite parameters.
#include "ink/recognition/KpInkHelperGeometry.h"
#include "ink/recognition/KpShapeRecognizer.h"
#include "ink/strokes/KpCornerFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;
using Stroke = std::vector<KpInkPoint>;

// Points every pixel (or less) along the corners given, the first included.
Stroke polyline(std::initializer_list<QPointF> corners) {
    // An initializer_list cannot be indexed, and the loop needs neighbouring corners.
    const std::vector<QPointF> c(corners);
    // The first corner is added here and each side starts at k = 1, so a corner shared by two
    // sides appears once.
    Stroke out{KpInkPoint(float(c[0].x()), float(c[0].y()), 0, 0.5f)};
    for (size_t i = 1; i < c.size(); ++i) {
        const QPointF a = c[i - 1], b = c[i];
        // Rounding up keeps the spacing at a pixel or less: (10, 10) to (110, 60) is 111.8 long
        // and gets 112 steps. The minimum of 1 avoids a division by zero for two equal corners,
        // which then give a repeated point.
        const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()))));
        for (int k = 1; k <= n; ++k) {
            // Measured from the side's start rather than summed step by step, so rounding does not
            // build up and the last step lands on the corner.
            const QPointF p = a + (b - a) * (double(k) / n);
            // The time is the point's index, so it rises by one per point.
            out.emplace_back(float(p.x()), float(p.y()), int32_t(out.size()), 0.5f);
        }
    }
    return out;
}

// The ellipse (semi-axes a along the angle, b across; y downwards) from
// parameter t0 to t1 about every pixel, with uniform noise.
Stroke ellipse(double cx, double cy, double a, double b, double angle, double t0, double t1, double noise = 0.0) {
    // The larger semi-axis bounds the speed along the curve, so steps stay within about a pixel: a
    // full circle of radius 50 gets 315 steps and 316 points, the last one back at the start.
    const int n = int(std::ceil(std::max(a, b) * std::fabs(t1 - t0)));
    // The fixed seed repeats the same noise sequence, so a noisy row does not pass in one run and
    // fail in the next.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Stroke out;
    for (int k = 0; k <= n; ++k) {
        const double t = t0 + (t1 - t0) * k / n;
        const double x = a * std::cos(t), y = b * std::sin(t);
        // The point is taken in the ellipse's own axes, turned by the angle and then moved to the
        // centre. With y downwards a positive angle turns clockwise on the screen.
        out.emplace_back(float(cx + x * std::cos(angle) - y * std::sin(angle) + (noise > 0 ? jitter(gen) : 0.0)),
                         float(cy + x * std::sin(angle) + y * std::cos(angle) + (noise > 0 ? jitter(gen) : 0.0)),
                         k, 0.5f);
    }
    return out;
}

// An arc of the circle about (cx, cy) between two angles counted
// counter-clockwise on the screen, in degrees.
Stroke screenArc(double cx, double cy, double r, double fromDegrees, double toDegrees) {
    // Negating the angles turns the screen's counter-clockwise sense into the y-down one: 200
    // degrees at radius 80 about (300, 300) starts near (224.8, 327.4), below the centre.
    return ellipse(cx, cy, r, r, 0, -fromDegrees * kPi / 180, -toDegrees * kPi / 180);
}

// The rhombus with sides of 100 and an angle of 45 degrees, its first side
// from (200, 200) turned by the given degrees (clockwise on the screen).
Stroke rhombus(double turnDegrees) {
    const double t = turnDegrees * kPi / 180;
    auto at = [&](double x, double y) {
        return QPointF(200 + x * std::cos(t) - y * std::sin(t), 200 + x * std::sin(t) + y * std::cos(t));
    };
    // The slanted side goes s = 70.71 across and down, which makes it 100 long at 45 degrees,
    // equal to the level sides.
    const double s = 100 / std::sqrt(2.0);
    return polyline({at(0, 0), at(100, 0), at(100 + s, s), at(s, s), at(0, 0)});
}

// Strokes made of pieces drawn one after the other.
Stroke joined(std::initializer_list<Stroke> pieces) {
    Stroke out;
    // Each later piece loses its first point because it repeats the end of the piece before.
    // Pieces must therefore be non-empty and start where the last one ended. Times are not
    // renumbered, so they start again within the joined stroke.
    for (const Stroke& p : pieces) out.insert(out.end(), p.begin() + (out.empty() ? 0 : 1), p.end());
    return out;
}

// The arc of radius 80 about (300, 300) from 200 to 340 degrees (screen,
// counter-clockwise) and barbs of 30 pointing into the circle at its ends.
const Stroke kArc = screenArc(300, 300, 80, 200, 340);
// Read from kArc itself so that the barbs meet the sampled ends exactly; kArc must stay defined
// above, since constants in one source file are initialised in order.
const QPointF kArcStart(kArc.front().x, kArc.front().y), kArcEnd(kArc.back().x, kArc.back().y);
// Moves 30 of the 80 radius towards the centre, so the barb's tip ends 50 away from it.
QPointF intoCircle(const QPointF& p) { return p + (QPointF(300, 300) - p) * (30.0 / 80.0); }

struct ShapeCase {
    const char* name;
    std::vector<Stroke> strokes;
    // Compared with the recogniser's Type as a plain number, so renumbering its constants makes
    // the table fail.
    int32_t type;
    // Boxes are given as left, top, width and height: the circle of radius 50 about (300, 250) is
    // {250, 200, 100, 100}. Arcs add start and sweep in degrees, and corner, triangle and rhombus
    // rows list their vertices as x, y pairs.
    std::vector<float> params; // empty: not compared
    // Rows with straight sides and exact corners use 0.01; the circles and arcs, whose boxes come
    // from sampled curves, get 1 or 2.
    float tolerance;
};

class ShapeTableTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTableTest, RecognisesTheShape) {
    const ShapeCase& c = GetParam();
    KpShapeRecognizer recognizer;
    recognizer.Recognize(c.strokes);
    // A wrong type ends the test here, because the parameters of another shape would only produce
    // misleading differences.
    ASSERT_EQ(recognizer.Type, c.type);
    if (c.params.empty()) return;
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(recognizer.Params.size(), c.params.size());
    for (size_t k = 0; k < c.params.size(); ++k) EXPECT_NEAR(recognizer.Params[k], c.params[k], c.tolerance) << k;
}

// Begins and ends at (200, 300), the middle of the bottom side. That point is no vertex, so the
// expected triangle starts at (300, 300), the first true corner reached.
const Stroke kTriangleMidSide = polyline({{200, 300}, {300, 300}, {200, 127}, {100, 300}, {200, 300}});

// An arrow ends at its head whatever the drawing order. With the barb at the line's start the
// segment is reported as (200, 100) to (0, 100). The arc from 200 to 340 screen degrees is start
// 160, sweep -140 with its barb last, but start 20, sweep 140 with its barb first. For two strokes
// a small gap is closed by shifting: (202, 101) moves onto (200, 100), which carries the end from
// (202, 181) to (200, 180). Sides of 116 and 100 still make a rectangle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTableTest,
    ::testing::Values(
        ShapeCase{"cornerLegs100And80", {polyline({{100, 100}, {200, 100}, {200, 180}})}, 12,
                  {100, 100, 200, 100, 200, 180}, 0.01f},
        ShapeCase{"arrowShaft200Barb40",
                  {polyline({{0, 100}, {200, 100}, {200 - 40 * std::cos(kPi / 6), 100 + 40 * std::sin(kPi / 6)}})},
                  2, {0, 100, 200, 100}, 0.01f},
        ShapeCase{"dualArrow",
                  {polyline({{35, 80}, {0, 100}, {200, 100}, {165, 120}})}, 3, {0, 100, 200, 100}, 0.01f},
        ShapeCase{"segment", {polyline({{10, 10}, {110, 60}})}, 1, {10, 10, 110, 60}, 0.01f},
        ShapeCase{"closedTriangle", {polyline({{100, 300}, {300, 300}, {200, 127}, {100, 300}})}, 13,
                  {100, 300, 300, 300, 200, 127}, 0.01f},
        ShapeCase{"triangleBegunMidSide", {kTriangleMidSide}, 13, {300, 300, 200, 127, 100, 300}, 0.01f},
        ShapeCase{"square", {polyline({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}})}, 10,
                  {100, 100, 100, 100}, 0.01f},
        ShapeCase{"squareOvershooting",
                  {polyline({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}, {140, 100}})}, 10,
                  {100, 100, 100, 100}, 0.01f},
        ShapeCase{"nearSquare16Apart", {polyline({{100, 100}, {216, 100}, {216, 200}, {100, 200}, {100, 100}})}, 9,
                  {100, 100, 116, 100}, 0.01f},
        ShapeCase{"rectangle", {polyline({{100, 100}, {260, 100}, {260, 180}, {100, 180}, {100, 100}})}, 9,
                  {100, 100, 160, 80}, 0.01f},
        ShapeCase{"rhombusFlat", {rhombus(0)}, 11, {200, 200, 300, 200, 370.71f, 270.71f, 270.71f, 270.71f}, 0.5f},
        ShapeCase{"rhombusTurned10", {rhombus(10)}, 11, {}, 0},
        ShapeCase{"rhombusTurnedMinus10", {rhombus(-10)}, 11, {}, 0},
        ShapeCase{"circleNoisy", {ellipse(300, 250, 50, 50, 0, 0, 2 * kPi, 0.3)}, 8, {250, 200, 100, 100}, 1.0f},
        ShapeCase{"circleExact", {ellipse(300, 250, 50, 50, 0, 0, 2 * kPi)}, 8, {250, 200, 100, 100}, 1.0f},
        ShapeCase{"arcThenArrow", {joined({kArc, polyline({kArcEnd, intoCircle(kArcEnd)})})}, 5,
                  {220, 220, 160, 160, 160, -140}, 2.0f},
        ShapeCase{"arrowThenArc", {joined({polyline({intoCircle(kArcStart), kArcStart}), kArc})}, 5,
                  {220, 220, 160, 160, 20, 140}, 2.0f},
        ShapeCase{"arcWithTwoArrows",
                  {joined({polyline({intoCircle(kArcStart), kArcStart}), kArc, polyline({kArcEnd, intoCircle(kArcEnd)})})},
                  6, {220, 220, 160, 160, 160, -140}, 2.0f},
        ShapeCase{"tap", {Stroke{KpInkPoint(40, 40, 0, 0.5f)}}, 19, {}, 0},
        ShapeCase{"tapOfTwoPoints", {Stroke{KpInkPoint(40, 40, 0, 0.5f), KpInkPoint(40, 40, 5, 0.5f)}}, 19, {}, 0},
        ShapeCase{"longLineAndSeparateBarb",
                  {polyline({{0, 100}, {200, 100}}),
                   polyline({{203, 102}, {203 - 40 * std::cos(kPi / 6), 102 + 40 * std::sin(kPi / 6)}})},
                  2, {0, 100, 200, 100}, 0.01f},
        ShapeCase{"barbDrawnFirstAtTheLinesStart",
                  {polyline({{-3, 98}, {-3 + 40 * std::cos(kPi / 6), 98 - 40 * std::sin(kPi / 6)}}),
                   polyline({{0, 100}, {200, 100}})},
                  2, {200, 100, 0, 100}, 0.01f},
        ShapeCase{"cornerOfTwoStrokes",
                  {polyline({{100, 100}, {200, 100}}), polyline({{202, 101}, {202, 181}})}, 12,
                  {100, 100, 200, 100, 200, 180}, 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

// The start and the end are each counted although they coincide in mid side, and the three
// vertices make five. The recogniser has to merge them to report a triangle.
TEST(ShapeRecognizerTest, ATriangleBegunMidSideHasFiveCorners) {
    const Stroke simplified = KpHelperGeometry::Simplify(kTriangleMidSide, 0, int(kTriangleMidSide.size()) - 1, 4.0f);
    KpCornerFinder finder(0.3f, 10.0f, 60.0f);
    // Points go in one by one in stroke order, and Finish comes before the corners are read so
    // that the last one is included.
    for (const KpInkPoint& p : simplified) finder.AddPolylinePoint(p.x, p.y);
    finder.Finish();
    EXPECT_EQ(finder.corners.size(), 5u);
}

// The limit on the first side's slope lies between 19 and 30 degrees. Reusing one recogniser also
// shows that a refused stroke does not affect the next.
TEST(ShapeRecognizerTest, ARhombusMustStartWithANearlyLevelSide) {
    KpShapeRecognizer recognizer;
    recognizer.RecognizePoints(rhombus(30));
    EXPECT_NE(recognizer.Type, KpShapeRecognizer::Rhombus);
    recognizer.RecognizePoints(rhombus(19));
    EXPECT_EQ(recognizer.Type, KpShapeRecognizer::Rhombus);
}

TEST(ShapeRecognizerTest, TurnedEllipseKeepsItsAngle) {
    KpShapeRecognizer recognizer;
    recognizer.RecognizePoints(ellipse(400, 300, 80, 40, kPi / 6, 0, 2 * kPi));
    ASSERT_EQ(recognizer.Type, KpShapeRecognizer::Ellipse);
    ASSERT_EQ(recognizer.Params.size(), 5u);
    // Width and height are those of the box before turning, so its middle is the centre. Either
    // may be the long axis, hence the max and min below.
    const float w = recognizer.Param(2), h = recognizer.Param(3);
    EXPECT_NEAR(recognizer.Param(0) + w / 2, 400, 1.0);
    EXPECT_NEAR(recognizer.Param(1) + h / 2, 300, 1.0);
    EXPECT_NEAR(std::max(w, h), 160, 2.0);
    EXPECT_NEAR(std::min(w, h), 80, 2.0);
    // The angle belongs to the first axis: the major one, or turned by a
    // quarter when the width is the minor axis.
    double major = w >= h ? recognizer.Param(4) : recognizer.Param(4) + kPi / 2;
    // An axis looks the same after half a turn, so the angle is reduced to 0 to pi. Adding 2 pi
    // first keeps fmod from returning a negative: -150 degrees becomes 210 and then 30.
    major = std::fmod(major + 2 * kPi, kPi);
    EXPECT_NEAR(major, kPi / 6, 0.02);
}

// Expected start is 360 - from and expected sweep is from - to, since the parameters count
// clockwise: from 15 to 165 gives 345 and -150, and the same arc drawn backwards gives 195 and
// 150.
TEST(ShapeRecognizerTest, ArcSweepFollowsTheDrawingSense) {
    struct Case {
        double from, to;
        float start, sweep;
    } cases[] = {
        {15, 165, 345, -150}, // over the top from right to left: counter-clockwise on screen
        {165, 15, 195, 150},  // the other way
        {200, 340, 160, -140}, // underneath, left to right: counter-clockwise
        {0, 180, 360, -180},   // a half circle over the top
        {180, 360, 180, -180}, // a half circle underneath, left to right
    };
    for (const Case& c : cases) {
        const Stroke arc = screenArc(300, 300, 50, c.from, c.to);
        KpShapeRecognizer recognizer;
        recognizer.RecognizePoints(arc);
        ASSERT_EQ(recognizer.Type, KpShapeRecognizer::Arc) << c.from;
        ASSERT_EQ(recognizer.Params.size(), 6u);
        EXPECT_NEAR(recognizer.Param(0), 250, 1.0);
        EXPECT_NEAR(recognizer.Param(1), 250, 1.0);
        EXPECT_NEAR(recognizer.Param(2), 100, 1.0);
        EXPECT_NEAR(recognizer.Param(4), c.start, 1.0) << c.from;
        EXPECT_NEAR(recognizer.Param(5), c.sweep, 2.0) << c.from;
        // The helper gets the size of the sweep without its sign and finds the sense from the
        // points alone. Its answer 2 must coincide with a negative sweep, so the recogniser and
        // the helper cannot drift apart in convention.
        const int reversed = KpHelperGeometry::SweepIsReversed(float(std::fabs(c.sweep) * kPi / 180), 300, 300,
                                                               arc, 0, int(arc.size()) - 1);
        EXPECT_EQ(recognizer.Param(5) < 0, reversed == 2) << c.from;
    }
}

TEST(ShapeRecognizerTest, PolylineHoldsTheCoarseVerticesAndIsClearedNextTime) {
    KpShapeRecognizer recognizer;
    // A zigzag: no test accepts it.
    recognizer.RecognizePoints(polyline({{0, 0}, {60, 60}, {120, 0}, {180, 60}, {240, 0}}));
    ASSERT_EQ(recognizer.Type, KpShapeRecognizer::Polyline);
    // A polyline is described by PolylinePoints alone; Params must not keep numbers from a shape
    // that was tried and refused.
    EXPECT_TRUE(recognizer.Params.empty());
    EXPECT_EQ(recognizer.PolylinePoints.size(), 5u);
    recognizer.RecognizePoints(polyline({{10, 10}, {110, 60}}));
    EXPECT_EQ(recognizer.Type, KpShapeRecognizer::Segment);
    // The second stroke goes through the same object, so vertices left from the zigzag would show
    // up here.
    EXPECT_TRUE(recognizer.PolylinePoints.empty());
    // A tap: two equal vertices.
    recognizer.RecognizePoints(Stroke{KpInkPoint(40, 40, 0, 0.5f)});
    // The size is asserted before indexing. Two entries matter because FigureForShape makes no
    // figure of a single vertex.
    ASSERT_EQ(recognizer.PolylinePoints.size(), 2u);
    EXPECT_EQ(recognizer.PolylinePoints[0], recognizer.PolylinePoints[1]);
}

struct BadCase {
    const char* name;
    std::vector<Stroke> strokes;
    // Set where several outcomes are acceptable, such as a line drawn back and forth; the row then
    // checks that recognition returns and its numbers are finite.
    bool anyType; // else Type must be 0 or 19
};

class BadInputTest : public ::testing::TestWithParam<BadCase> {};

// Both outputs are checked whatever the type, since a non-finite number could sit in either.
TEST_P(BadInputTest, EndsWithFiniteParameters) {
    const BadCase& c = GetParam();
    KpShapeRecognizer recognizer;
    recognizer.Recognize(c.strokes);
    for (float v : recognizer.Params) EXPECT_TRUE(std::isfinite(v)) << recognizer.Type;
    for (const QPointF& p : recognizer.PolylinePoints) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    if (!c.anyType)
        EXPECT_TRUE(recognizer.Type == KpShapeRecognizer::None || recognizer.Type == KpShapeRecognizer::Polyline)
            << recognizer.Type;
}

// Takes the stroke by value, so the shared constant passed in stays unchanged. The index must lie
// within the stroke.
Stroke withPoint(Stroke s, size_t at, float x, float y) {
    s[at].x = x;
    s[at].y = y;
    return s;
}

// Times fall by one per point: the 401 points of kSquare run from 1000 down to 600 while their
// positions stay the same.
Stroke timesBackwards(Stroke s) {
    for (size_t k = 0; k < s.size(); ++k) s[k].time = int32_t(1000 - k);
    return s;
}

// A random walk from (500, 500) with steps of up to 1 on each axis; the fixed seed makes its path
// repeatable.
Stroke walk(int count) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    Stroke out;
    float x = 500, y = 500;
    for (int k = 0; k < count; ++k) {
        x += step(gen);
        y += step(gen);
        out.emplace_back(x, y, k, 0.5f);
    }
    return out;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const Stroke kSquare = polyline({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});

// One bad coordinate among 401 points, even in a second stroke beside a good square, must rule out
// a shape. Near 1e7 neighbouring floats are 1 apart, so the far-out circle arrives rounded to
// whole pixels and may end as any type. The last row refuses an arrow when three barbs share one
// end.
INSTANTIATE_TEST_SUITE_P(
    BadInput, BadInputTest,
    ::testing::Values(
        BadCase{"noStrokes", {}, false}, BadCase{"emptyStroke", {Stroke{}}, false},
        BadCase{"twoEmptyStrokes", {Stroke{}, Stroke{}}, false},
        BadCase{"onePoint", {Stroke{KpInkPoint(3, 3, 0, 0.5f)}}, false},
        BadCase{"allIdentical", {Stroke(500, KpInkPoint(7, 7, 0, 0.5f))}, false},
        BadCase{"collinearBackAndForth", {polyline({{0, 0}, {100, 0}, {0, 0}, {100, 0}})}, true},
        BadCase{"collinearSpacedUnevenly", {polyline({{0, 0}, {3, 0}, {100, 0}})}, true},
        BadCase{"notANumber", {withPoint(kSquare, 50, kNaN, 100)}, false},
        BadCase{"infinite", {withPoint(kSquare, 0, kInf, -kInf)}, false},
        BadCase{"notANumberInASecondStroke", {kSquare, withPoint(kSquare, 3, 100, kNaN)}, false},
        BadCase{"circleFarOut", {ellipse(1e7, 1e7, 50, 50, 0, 0, 2 * kPi)}, true},
        BadCase{"squareFarOut", {polyline({{1e7, 1e7}, {1e7 + 100, 1e7}, {1e7 + 100, 1e7 + 100}, {1e7, 1e7}})},
                true},
        BadCase{"hugeJump",
                {Stroke{KpInkPoint(0, 0, 0, 0.5f), KpInkPoint(1e7f, 1e7f, 1, 0.5f), KpInkPoint(0, 1e7f, 2, 0.5f)}},
                true},
        BadCase{"twoStrokesFarApart", {polyline({{0, 0}, {100, 0}}), polyline({{3e6, 3e6}, {3e6 + 90, 3e6}})}, true},
        BadCase{"hundredThousandPoints", {walk(100000)}, true},
        BadCase{"timeRunningBackwards", {timesBackwards(kSquare)}, true},
        BadCase{"strokesSharingEnds", {polyline({{0, 0}, {100, 0}}), polyline({{100, 0}, {0, 0}})}, true},
        BadCase{"identicalStrokes", {kSquare, kSquare, kSquare}, true},
        BadCase{"threeBarbsAtOneEnd",
                {polyline({{0, 0}, {200, 0}}), polyline({{200, 0}, {180, 10}}), polyline({{200, 0}, {180, -10}}),
                 polyline({{200, 0}, {185, 0}})},
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// Stricter than the table row with the same stroke: the type itself must still be Square, so the
// times must not decide it.
TEST(ShapeRecognizerTest, BackwardTimesDoNotChangeTheShape) {
    KpShapeRecognizer recognizer;
    recognizer.RecognizePoints(timesBackwards(kSquare));
    EXPECT_EQ(recognizer.Type, KpShapeRecognizer::Square);
}

} // namespace
