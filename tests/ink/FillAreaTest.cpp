// Self-crossings of one stroke and the closed areas they bound.
#include "ink/strokes/KpFillAreaSingleStroke.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<KpInkPoint> pts(std::initializer_list<std::pair<float, float>> list) {
    std::vector<KpInkPoint> out;
    for (const auto& [x, y] : list) out.emplace_back(x, y, 0, 0.5f);
    return out;
}

// A figure eight drawn as a person draws it: the second loop closes by
// crossing the first stroke part again, not by returning to the start.
std::vector<KpInkPoint> figureEight() {
    return pts({{10, 40}, {30, 20}, {70, 80}, {90, 60}, {70, 20}, {30, 80}, {10, 60}, {45, 20}});
}

} // namespace

TEST(FillArea, CrossingsGiveOneAreaPerLoop) {
    const struct {
        const char* name;
        std::vector<KpInkPoint> points;
        size_t areas;
    } cases[] = {
        {"figure eight", figureEight(), 2},
        {"closes on itself once",
         pts({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -20}}), 1},
        {"no crossing: open zigzag", pts({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}}), 0},
        {"fewer than five points", pts({{0, 0}, {100, 0}, {100, 100}, {50, -20}}), 0},
        {"collinear overlap does not cross", pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 0}, {5, 0}}), 0},
        {"crossing with the very first segment",
         pts({{0, 0}, {100, 0}, {100, 50}, {60, 50}, {60, -30}}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KpFillAreaSingleStroke fill(c.points, QTransform());
        EXPECT_EQ(fill.areas().size(), c.areas);
    }
}

TEST(FillArea, AnAreaRunsFromTheCrossingThroughTheLoopBackToTheCrossing) {
    KpFillAreaSingleStroke fill(pts({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -20}}), QTransform());
    ASSERT_EQ(fill.areas().size(), 1u);
    const std::vector<QPoint>& area = fill.areas()[0];
    // The first crossing of the figure eight lies where its two strokes
    // meet in the middle.
    KpFillAreaSingleStroke eight(figureEight(), QTransform());
    ASSERT_EQ(eight.areas().size(), 2u);
    EXPECT_EQ(eight.areas()[0].front(), QPoint(50, 50));
    EXPECT_EQ(eight.areas()[0].size(), 5u);  // crossing, points 2..4, crossing
    // Segment 4 ((50,100)-(50,-20)) crosses segment 1 ((0,0)-(100,0)) at (50, 0):
    // a = 1, b = 3, m = b - a + 3 = 5 outline points.
    ASSERT_EQ(area.size(), 5u);
    EXPECT_EQ(area.front(), QPoint(50, 0));
    EXPECT_EQ(area[1], QPoint(100, 0));
    EXPECT_EQ(area[3], QPoint(50, 100));
    EXPECT_EQ(area.back(), QPoint(50, 0));
    EXPECT_TRUE(fill.ContainsPoint(QPointF(75, 50)));
    EXPECT_FALSE(fill.ContainsPoint(QPointF(25, 50)));
    QPainterPath inside;
    inside.addRect(70, 40, 5, 5);
    QPainterPath outside;
    outside.addRect(0, 40, 5, 5);
    EXPECT_TRUE(fill.IntersectsRegion(inside));
    EXPECT_FALSE(fill.IntersectsRegion(outside));
}

TEST(FillArea, AreasFollowTheMatrixAndTruncateTowardZero) {
    QTransform moved;
    moved.translate(-200.7, 10.9);
    KpFillAreaSingleStroke fill(pts({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, -20}}), moved);
    ASSERT_EQ(fill.points().size(), 5u);
    EXPECT_EQ(fill.points()[0], QPoint(-200, 10));  // -200.7 -> -200, 10.9 -> 10
    ASSERT_EQ(fill.areas().size(), 1u);
    EXPECT_TRUE(fill.ContainsPoint(QPointF(-125, 60)));
    EXPECT_FALSE(fill.ContainsPoint(QPointF(75, 50)));
}

TEST(FillArea, FillPaintsOnlyTheEnclosedLoops) {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        KpFillAreaSingleStroke fill(figureEight(), QTransform());
        fill.Fill(painter, QBrush(Qt::blue));
    }
    EXPECT_EQ(image.pixel(25, 62), QColor(Qt::blue).rgb());  // inside the left loop
    EXPECT_EQ(image.pixel(70, 50), QColor(Qt::blue).rgb());  // inside the right loop
    EXPECT_EQ(image.pixel(50, 10), QColor(Qt::white).rgb()); // above both
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(95, 95), QColor(Qt::white).rgb());
}

TEST(FillArea, BuiltFromACurvedPath) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(200, 0, 200, 200, 100, 200);
    path.cubicTo(0, 200, 50, -50, 150, -50);
    KpFillAreaSingleStroke fill(path, nullptr);
    ASSERT_EQ(fill.areas().size(), 1u);
    EXPECT_TRUE(fill.ContainsPoint(QPointF(120, 100)));
}

TEST(FillArea, CellSearchFindsTheSameCrossingsAsComparingEverySegment) {
    // Scribbles of different sizes and spreads, crossing themselves often;
    // the seed makes them repeatable.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16);
    };
    for (int n : {70, 300, 1500}) {
        for (int spread : {40, 400, 5000}) {
            SCOPED_TRACE(testing::Message() << n << " points over " << spread);
            std::vector<QPoint> p;
            int x = 0, y = 0;
            for (int i = 0; i < n; ++i) {
                x += next() % (spread / 10 + 3) - spread / 20 - 1;
                y += next() % (spread / 10 + 3) - spread / 20 - 1;
                if (i % 97 == 0) x += spread;  // now and then a long jump across the picture
                p.emplace_back(x, y);
            }
            const auto grid = KpFillAreaSingleStroke::FindCrossings(p, false);
            const auto all = KpFillAreaSingleStroke::FindCrossings(p, true);
            ASSERT_EQ(grid.size(), all.size());
            EXPECT_GT(all.size(), 0u);
            for (size_t k = 0; k < all.size(); ++k) {
                EXPECT_EQ(grid[k].a, all[k].a);
                EXPECT_EQ(grid[k].b, all[k].b);
                EXPECT_EQ(grid[k].x, all[k].x);
                EXPECT_EQ(grid[k].y, all[k].y);
            }
        }
    }
}

TEST(FillArea, AStrokeCrossingItselfAtEverySegmentStaysWithinItsMemoryBound) {
    // A long base line, then a zigzag back over it: every zigzag segment
    // crosses the base, and each area would repeat everything drawn before.
    std::vector<KpInkPoint> p;
    p.emplace_back(0, 0, 0, 0.5f);
    p.emplace_back(100000, 0, 0, 0.5f);
    p.emplace_back(100000, 50, 0, 0.5f);
    for (int i = 0; i < 6000; ++i) p.emplace_back(float(99990 - i * 16), i % 2 ? -20.0f : 20.0f, 0, 0.5f);
    KpFillAreaSingleStroke fill(p, QTransform());
    size_t total = 0;
    for (const auto& area : fill.areas()) total += area.size();
    EXPECT_LE(total, KpFillAreaSingleStroke::kMaxAreaPoints);
    EXPECT_GT(fill.areas().size(), 100u);  // the first areas are kept
    EXPECT_LT(fill.areas().size(), 6000u);
    EXPECT_TRUE(fill.ContainsPoint(QPointF(99985, 5)));
}
