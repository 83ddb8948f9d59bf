/*
 * Checks the geometry helpers against small cases worked out by hand, with most of the weight on
 * rounding, direction of turn and degenerate input. The tests share no state, and each calls the
 * free functions directly. Where trigonometry or division enters, results are compared with a
 * tolerance. Coordinates have y growing downwards, which fixes the sign of every angle here.
 */
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpInkPoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KpHelperGeometry;

TEST(HelperGeometry, RectangleConversionsTruncateTowardZero) {
    EXPECT_EQ(RectToRectF(RECT{10, 20, 110, 70}), QRectF(10, 20, 100, 50));
    // An inverted RECT is not normalised: 1 - 5 and 2 - 5 come through as a negative width and
    // height.
    EXPECT_EQ(RectToRectF(RECT{5, 5, 1, 2}), QRectF(5, 5, -4, -3));
    // The edges are truncated, not the size: 1.9 + 3.5 = 5.4 gives right 5, while 1 + 3 would give
    // 4. Negative edges move towards zero, so -1.9 becomes -1 where rounding down would give -2.
    const struct { QRectF in; RECT out; } cases[] = {
        {QRectF(1.9, 2.9, 3.5, 4.5), RECT{1, 2, 5, 7}},
        {QRectF(-1.9, -2.9, 1.0, 1.0), RECT{-1, -2, 0, -1}},
        {QRectF(-0.5, 0, 0.2, 0), RECT{0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(RectFToRect(c.in), c.out) << c.in.x();
    EXPECT_EQ(RectFromPoints(QPointF(10, 2), QPointF(4, 8)), QRectF(4, 2, 6, 6));
}

TEST(HelperGeometry, CornersBoundsAndTransformedRectangles) {
    // The stale point shows that the list is replaced, not appended to. The order is bottom right,
    // top right, top left, bottom left.
    QList<QPointF> corners{QPointF(99, 99)};
    RectCorners(QRectF(1, 2, 3, 4), corners);
    EXPECT_EQ(corners, (QList<QPointF>{{4, 6}, {4, 2}, {1, 2}, {1, 6}}));

    EXPECT_EQ(BoundingRect({}), QRectF(0, 0, 0, 0));
    // Each side is at least 2, grown from the top left corner; only the empty list gives a zero
    // size.
    EXPECT_EQ(BoundingRect({QPointF(7, 8)}), QRectF(7, 8, 2, 2));
    EXPECT_EQ(BoundingRect({QPointF(1, 5), QPointF(-3, 2), QPointF(4, 2.5)}), QRectF(-3, 2, 7, 3));
    EXPECT_EQ(BoundingRect({QPointF(0, 0), QPointF(10, 0.5)}), QRectF(0, 0, 10, 2));

    EXPECT_EQ(TransformRect(QRectF(0, 0, 0.5, 10), QTransform()), QRectF(0, 0, 2, 10));
    EXPECT_EQ(TransformRect(QRectF(0, 0, 10, 20), QTransform::fromTranslate(5, -5)), QRectF(5, -5, 10, 20));
    const QRectF r = TransformRect(QRectF(0, 0, 10, 10), QTransform().rotate(45));
    EXPECT_NEAR(r.x(), -7.0710678, 1e-4);
    EXPECT_NEAR(r.width(), 14.142136, 1e-4);
    EXPECT_NEAR(r.height(), 14.142136, 1e-4);
}

TEST(HelperGeometry, RotationAboutACentre) {
    float x = 10, y = 0;
    // A real turn would move y to about 1e-6, so the exact comparison below shows that tiny angles
    // leave the point alone.
    RotatePoint(x, y, 1e-7f, 0, 0);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 0.0f);
    RotatePoint(x, y, 1.5707964f, 0, 0); // y axis down: +x turns to +y
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 10, 1e-5);
    x = 3, y = 1;
    RotatePoint(x, y, 3.1415927f, 2, 1);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5);

    KpInkPoint p(10, 0, 77, 0.8f);
    p.Rotate(1.5707964f, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 10, 1e-5);
    EXPECT_EQ(p.time, 77);
    EXPECT_EQ(p.pressure, 0.8f);
    const KpInkPoint d;
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.time, 0);
    EXPECT_EQ(d.pressure, 0.5f);
}

TEST(HelperGeometry, PointAngleCoversEveryQuadrantAndAxis) {
    // Angles run from 0 up to 2 pi, from +x towards +y. The flip mirrors y, so (1, 1) goes from
    // pi/4 to 7 pi/4. Coinciding points give 0.
    const struct { float x2, y2; bool flip; float angle; } cases[] = {
        {0, 5, false, 1.5707964f},  {0, 5, true, 4.712389f},  {0, -5, false, 4.712389f},
        {0, 0, false, 0.0f},        {5, 0, false, 0.0f},       {-5, 0, false, 3.1415927f},
        {1, 1, false, 0.7853982f},  {-1, -1, false, 3.926991f}, {1, -1, false, 5.4977875f},
        {-1, 1, false, 2.3561945f}, {1, 1, true, 5.4977875f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PointAngle(0, 0, c.x2, c.y2, c.flip), c.angle, 1e-6) << c.x2 << "," << c.y2 << " flip " << c.flip;
    EXPECT_NEAR(PointAngle(10, 10, 10, 15, false), 1.5707964f, 1e-6);
}

TEST(HelperGeometry, SegmentIntersections) {
    QPointF out(-1, -1);
    EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, &out));
    EXPECT_NEAR(out.x(), 5, 1e-5);
    EXPECT_NEAR(out.y(), 5, 1e-5);

    // Reset so that the parallel case can show the output is left unwritten.
    out = QPointF(-1, -1);
    EXPECT_FALSE(SegmentIntersection({0, 0}, {10, 0}, {0, 5}, {10, 5}, &out)); // parallel
    EXPECT_EQ(out, QPointF(-1, -1));

    // The crossing point is written even though the result is false, so a filled output does not
    // mean the segments meet.
    EXPECT_FALSE(SegmentIntersection({0, 0}, {1, 1}, {0, 10}, {10, 0}, &out)); // lines cross beyond the ends
    EXPECT_NEAR(out.x(), 5, 1e-5);
    EXPECT_NEAR(out.y(), 5, 1e-5);

    EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 0}, {10, -5}, {10, 5}, &out)); // touching at an end
    EXPECT_NEAR(out.x(), 10, 1e-5);
    EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, nullptr));
}

TEST(HelperGeometry, DistancesToPointsAndLines) {
    EXPECT_FLOAT_EQ(Distance({0, 0}, {3, 4}), 5.0f);
    EXPECT_NEAR(PointLineDistance({0, 0}, {10, 0}, {5, 3}), 3.0f, 1e-5);
    EXPECT_NEAR(PointLineDistance({0, 0}, {10, 0}, {-5, -3}), 3.0f, 1e-5); // beyond the ends: the line counts
    EXPECT_NEAR(PointLineDistance({0, 0}, {10, 10}, {10, 0}), 7.0710678f, 1e-4);
    // With no direction to measure from, the distance to the point itself is used: (3, 4) away
    // gives 5.
    EXPECT_FLOAT_EQ(PointLineDistance({1, 1}, {1, 1}, {4, 5}), 5.0f); // a and b coincide
    EXPECT_EQ(PointLineDistance({0, 0}, {10, 0}, {0, 0}), 0.0f);
    EXPECT_EQ(PointLineDistance({0, 0}, {10, 0}, {10, 0}), 0.0f);
}
