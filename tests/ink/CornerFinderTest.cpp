// The corner finder on polylines: lines, squares, hooks at either end,
// turns at exactly the limit, a single point and sections of length 0.
#include "ink/strokes/KpCornerFinder.h"

#include <QPointF>
#include <QList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns indexes into the points as added, not coordinates. A fresh finder for each call keeps
// cases independent; 0.3 and 10 stay fixed and only the angle limit varies.
std::vector<int32_t> cornersOf(const QList<QPointF>& points, float angleLimit = 60.0f) {
    KpCornerFinder finder(0.3f, 10.0f, angleLimit);
    for (const QPointF& p : points) finder.AddPolylinePoint(float(p.x()), float(p.y()));
    // The last point's index is added only here, so without this call even a straight line would
    // lack its end corner.
    finder.Finish();
    return finder.corners;
}

// Points every `step` along the corners given.
QList<QPointF> polyline(const QList<QPointF>& corners, double step) {
    // Needs at least one corner, since the first is read unconditionally.
    QList<QPointF> out{corners.first()};
    for (qsizetype i = 1; i < corners.size(); ++i) {
        const QPointF a = corners[i - 1], b = corners[i];
        // Rounding makes the real spacing length / n, which only approximates the step. The
        // minimum of 1 keeps a side shorter than half a step from losing its end corner.
        const int n = std::max(1, int(std::lround(std::hypot(b.x() - a.x(), b.y() - a.y()) / step)));
        // Starting at 1 avoids repeating the corner shared with the previous side, so indexes
        // simply add up: sides of 8 and 100 at step 2 give 4 + 50 sections and a last index of 54.
        for (int k = 1; k <= n; ++k) out.append(a + (b - a) * (double(k) / n));
    }
    return out;
}

} // namespace

TEST(CornerFinder, CornersOfPolylines) {
    struct Case {
        const char* what;
        QList<QPointF> points;
        float angle;
        // Expected indexes, both ends included. The hooks separate two conditions: 8 beside 100 is
        // dropped, but 8 beside 20 (ratio 0.4) and 30 beside 200 (ratio 0.15) are kept.
        std::vector<int32_t> corners;
    } cases[] = {
        {"straight line", polyline({{0, 0}, {100, 0}}, 5), 60, {0, 20}},
        // From the middle of the top side, right angles at single points:
        // 5 + 10 + 10 + 10 + 5 sections of 10 units each side.
        {"closed square", polyline({{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {50, 0}}, 10), 60,
         {0, 5, 15, 25, 35, 40}},
        {"hook at the start", polyline({{0, 8}, {0, 0}, {100, 0}}, 2), 60, {0, 54}},
        {"hook at the end", polyline({{0, 0}, {100, 0}, {100, 6}}, 2), 60, {0, 53}},
        {"short but not small next to its neighbour", polyline({{0, 8}, {0, 0}, {20, 0}}, 2), 60, {0, 4, 14}},
        {"small but not short", polyline({{0, 30}, {0, 0}, {200, 0}}, 5), 60, {0, 6, 46}},
        {"a full reversal at a 180 limit: exactly the limit", {{0, 0}, {50, 0}, {0, 0}}, 180, {0, 1, 2}},
        {"a 60-degree turn just above a 59.9 limit", {{0, 0}, {50, 0}, {50 + 50 * 0.5, 50 * std::sqrt(3.0) / 2}}, 59.9f,
         {0, 1, 2}},
        {"a 40-degree turn at a 60 limit", {{0, 0}, {50, 0}, {50 + 50 * std::cos(0.698132), 50 * std::sin(0.698132)}},
         60, {0, 2}},
        {"the same at a 40 limit", {{0, 0}, {50, 0}, {50 + 50 * std::cos(0.7), 50 * std::sin(0.7)}}, 40, {0, 1, 2}},
        {"one point", {{5, 5}}, 60, {0, 0}},
        {"repeated points", {{5, 5}, {5, 5}, {5, 5}}, 60, {0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(cornersOf(c.points, c.angle), c.corners) << c.what;
}

TEST(CornerFinder, LengthsAreCumulativeAndNothingIsFoundBeforeFinish) {
    KpCornerFinder finder(0.3f, 10.0f, 60.0f);
    finder.AddPolylinePoint(0, 0);
    finder.AddPolylinePoint(3, 4);
    finder.AddPolylinePoint(3, 10);
    // The sides are 5 (a 3-4-5 triangle) and 6, whole numbers that floats hold exactly, so plain
    // equality works.
    EXPECT_EQ(finder.lengths, (std::vector<float>{0, 5, 11}));
    EXPECT_EQ(finder.corners, (std::vector<int32_t>{0}));  // a turn of about 37 degrees
    finder.Finish();
    EXPECT_EQ(finder.corners, (std::vector<int32_t>{0, 2}));
    // With no points Finish adds no end index, unlike the one-point case above, which yields 0
    // twice.
    KpCornerFinder empty(0.3f, 10.0f, 60.0f);
    empty.Finish();
    EXPECT_TRUE(empty.corners.empty());
}
