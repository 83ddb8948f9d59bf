// The closed areas of a free-form outline: which segments are tested and
// which crossings count (the fourth point's loop is never found, a touch at
// an end point counts, collinear overlaps never cross), the border of one
// loop, the round outline closed as the free-form capture closes it, the
// figure eight, and filling the areas.
#include "plugins/tools/capture/KpClosedAreas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace kp::gizmark;

namespace {

// The outline as the free-form capture closes it: the first point and the
// first point moved by (+1, +1) appended.
QList<QPoint> closed(QList<QPoint> outline) {
    const QPoint first = outline.first();
    outline << first << first + QPoint(1, 1);
    return outline;
}

QList<QPoint> round(int count, QPoint centre, double radius) {
    QList<QPoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * 3.141592653589793 * i / count;
        points << centre + QPoint(int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a))));
    }
    return points;
}

QPolygon slice(const QList<QPoint>& outline, QPoint at, int from, int to) {
    QPolygon border;
    border << at;
    for (int i = from; i <= to; ++i) border << outline.at(i);
    border << at;
    return border;
}

bool near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }

} // namespace

TEST(ClosedAreas, ShortOutlinesAndTheFourthPointsLoopHaveNoArea) {
    EXPECT_TRUE(KpClosedAreas({}).areas().isEmpty());
    EXPECT_TRUE(KpClosedAreas({{0, 0}, {10, 0}, {10, 10}, {0, -10}}).areas().isEmpty());
    // Segment 3 crosses segment 0, but segment 3 is never a later segment.
    const QList<QPoint> outline{{0, 0}, {10, 0}, {10, 10}, {5, -5}, {20, -20}};
    ASSERT_TRUE(KpClosedAreas::crossingOf(outline, 3)) << "the crossing is there";
    const KpClosedAreas areas(outline);
    EXPECT_TRUE(areas.crossings().isEmpty());
    EXPECT_TRUE(areas.areas().isEmpty());
    EXPECT_FALSE(KpClosedAreas::crossingOf(outline, 1));
    EXPECT_FALSE(KpClosedAreas::crossingOf(outline, 9));
}

TEST(ClosedAreas, ATouchAtAnEndPointCountsAndCollinearOverlapsNeverCross) {
    // Segment 5 ends on segment 0.
    const QList<QPoint> touching{{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 50}, {50, 0}};
    const KpClosedAreas touched(touching);
    ASSERT_EQ(touched.crossings().size(), 1);
    EXPECT_EQ(touched.crossings().at(0).start, 1);
    EXPECT_EQ(touched.crossings().at(0).end, 4);
    EXPECT_EQ(touched.crossings().at(0).at, QPoint(50, 0));
    ASSERT_EQ(touched.areas().size(), 1);
    EXPECT_EQ(touched.areas().at(0), slice(touching, QPoint(50, 0), 1, 4));
    // Segment 4 runs along inside segment 0: no crossing (segment 3 touches, untested).
    const QList<QPoint> along{{0, 0}, {100, 0}, {50, 50}, {20, 0}, {80, 0}};
    EXPECT_TRUE(KpClosedAreas::crossingOf(along, 3));
    EXPECT_FALSE(KpClosedAreas::crossingOf(along, 4));
    EXPECT_TRUE(KpClosedAreas(along).areas().isEmpty());
}

TEST(ClosedAreas, OneSelfCrossingMakesOneLoopFromTheCrossingBackToIt) {
    const QList<QPoint> outline{{0, 0}, {100, 0}, {200, 0}, {200, 100}, {150, 100}, {150, -50}, {150, -100}};
    const KpClosedAreas areas(outline);
    ASSERT_EQ(areas.crossings().size(), 1);
    ASSERT_EQ(areas.areas().size(), 1);
    const QPolygon& border = areas.areas().at(0);
    EXPECT_EQ(border, slice(outline, QPoint(150, 0), 2, 4));
    EXPECT_EQ(border.size(), 4 - 2 + 3);
    // Filled, the loop takes the brush and the rest stays clear.
    QImage picture(250, 250, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.translate(0, 120);
        areas.fillAreas(&painter, QBrush(Qt::red));
    }
    EXPECT_EQ(picture.pixelColor(175, 170), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(120, 170).alpha(), 0) << "left of the crossing";
    EXPECT_EQ(picture.pixelColor(175, 100).alpha(), 0) << "above the outline";
    areas.fillAreas(nullptr, QBrush(Qt::red)); // no surface: nothing
}

TEST(ClosedAreas, ARoundOutlineClosedByTheCaptureGivesTwoAreasOfTheWholeOutline) {
    const QList<QPoint> points = closed(round(40, QPoint(200, 200), 100));
    const int n = 40;
    const KpClosedAreas areas(points);
    ASSERT_EQ(areas.crossings().size(), 2);
    ASSERT_EQ(areas.areas().size(), 2);
    for (const QPolygon& border : areas.areas()) {
        EXPECT_TRUE(near(border.first(), points.first()));
        EXPECT_EQ(border.first(), border.last());
        EXPECT_GE(border.size(), n + 1) << "every point of the outline";
        EXPECT_EQ(border.at(1), points.at(1));
        EXPECT_EQ(border.at(n - 1), points.at(n - 1));
    }
    EXPECT_EQ(areas.areas().at(0).size(), n - 1 - 1 + 3);
    EXPECT_EQ(areas.areas().at(1).size(), n - 1 + 3);
}

TEST(ClosedAreas, AFigureEightGivesItsLoopAndTheWholeOutline) {
    QList<QPoint> points;
    const int n = 90;
    for (int i = 0; i < n; ++i) {
        const double t = 0.3 + 2 * 3.141592653589793 * i / n;
        points << QPoint(int(std::lround(300 + 200 * std::sin(t))), int(std::lround(200 + 90 * std::sin(2 * t))));
    }
    const KpClosedAreas areas(closed(points));
    ASSERT_EQ(areas.areas().size(), 3) << "the loop, then the whole outline from each closing crossing";
    const QPolygon& loop = areas.areas().at(0);
    EXPECT_TRUE(near(loop.first(), QPoint(300, 200))) << "closed at the crossing in the middle";
    EXPECT_LT(loop.size(), n);
    EXPECT_GT(loop.size(), n / 3);
    for (int k : {1, 2}) EXPECT_GE(areas.areas().at(k).size(), n + 1);
}

TEST(ClosedAreas, LongOutlinesFinishAndMergeChainedCrossings) {
    // A zigzag across a long first stroke: every tooth crosses it.
    QList<QPoint> points{{0, 0}, {1000, 0}, {1000, 40}, {990, 40}};
    for (int x = 980; x > 20; x -= 20) points << QPoint(x, x % 40 == 0 ? -30 : 30);
    const KpClosedAreas areas(points);
    EXPECT_GT(areas.crossings().size(), 20);
    EXPECT_FALSE(areas.areas().isEmpty());
    EXPECT_LE(areas.areas().size(), areas.crossings().size());
    for (const QPolygon& border : areas.areas()) {
        EXPECT_EQ(border.first(), border.last());
        EXPECT_GE(border.size(), 3);
    }
    // One point: no area.
    EXPECT_TRUE(KpClosedAreas({{5, 5}}).areas().isEmpty());
}
