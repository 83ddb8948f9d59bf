// The gesture recogniser on synthetic strokes sampled about every pixel: a
// table of taps, scribbles, loops and arrows with their boundaries, and the
// polyline crossings the loop test is built on.
#include "ink/recognition/KpGestureRecognizer.h"
#include "ink/recognition/KpInkHelperGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Stroke = std::vector<KpInkPoint>;

// Points every pixel (or less) along the corners given, the first included.
Stroke polyline(std::initializer_list<QPointF> corners) {
    const std::vector<QPointF> c(corners);
    Stroke out{KpInkPoint(float(c[0].x()), float(c[0].y()), 0, 0.5f)};
    for (size_t i = 1; i < c.size(); ++i) {
        const QPointF a = c[i - 1], b = c[i];
        const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()))));
        for (int k = 1; k <= n; ++k) {
            const QPointF p = a + (b - a) * (double(k) / n);
            out.emplace_back(float(p.x()), float(p.y()), int32_t(out.size()), 0.5f);
        }
    }
    return out;
}

struct GestureCase {
    const char* name;
    Stroke points;
    int32_t gesture;
};

} // namespace

TEST(GestureRecognizer, ClassifiesStrokes) {
    const GestureCase cases[] = {
        {"dot 2x2 is a tap", polyline({{100, 100}, {101, 101}}), KpGestureRecognizer::Tap},
        {"dot 2x3 is no tap (6 > 5)", polyline({{100, 100}, {100, 103}}), KpGestureRecognizer::None},
        // Back and forth over 100 px: a path 4.2 times the larger side.
        {"zig-zag of 4.2 is a scribble",
         polyline({{0, 0}, {100, 1}, {0, 2}, {100, 3}, {0, 4}, {20, 5}}), KpGestureRecognizer::Scribble},
        {"zig-zag of 4.0 is none", polyline({{0, 0}, {100, 1}, {0, 2}, {100, 3}, {0, 4}}),
         KpGestureRecognizer::None},
        // A wide loop whose ends lie 29.5 and 30 px from its one crossing at
        // (50.5, 50.5), which lies between the sampled points.
        {"loop closing on itself selects",
         polyline({{50.5, 80}, {50.5, -100}, {650, -100}, {650, 50.5}, {20.5, 50.5}}), KpGestureRecognizer::Select},
        // The same loop on whole pixels: the crossing is a sample point of both halves.
        {"loop crossing at a sample point selects",
         polyline({{50, 80}, {50, -100}, {650, -100}, {650, 50}, {20, 50}}), KpGestureRecognizer::Select},
        {"loop with ends 60 and 10 from the crossing is none",
         polyline({{50.5, 110.5}, {50.5, -100}, {650, -100}, {650, 50.5}, {40.5, 50.5}}), KpGestureRecognizer::None},
        {"loop crossing itself twice is none",
         polyline({{50.5, 80}, {50.5, -100}, {650, -100}, {650, 50.5}, {20, 50.5}, {20, -50.5}, {80, -50.5}}),
         KpGestureRecognizer::None},
        {"right arrow of 301 px with a short barb turns forward",
         polyline({{100, 300}, {401, 300}, {371, 280}}), KpGestureRecognizer::NextSlide},
        {"right arrow of 300 px is none", polyline({{100, 300}, {400, 300}, {370, 280}}),
         KpGestureRecognizer::None},
        {"left arrow turns back", polyline({{500, 300}, {100, 300}, {130, 320}}),
         KpGestureRecognizer::PreviousSlide},
        {"arrow rising at 40 degrees still turns forward",
         polyline({{100, 500}, {100 + 400 * std::cos(0.698), 500 - 400 * std::sin(0.698)}, {360, 260}}),
         KpGestureRecognizer::NextSlide},
        {"upward arrow is none", polyline({{300, 500}, {300, 100}, {280, 130}}), KpGestureRecognizer::None},
        {"long straight line is none", polyline({{100, 300}, {600, 300}}), KpGestureRecognizer::None},
    };
    for (const GestureCase& c : cases) {
        KpGestureRecognizer r;
        r.Gesture = 77;
        r.Recognize(c.points);
        EXPECT_EQ(r.Gesture, c.gesture) << c.name;
    }
}

TEST(GestureRecognizer, BadInputIsNoGesture) {
    KpGestureRecognizer r;
    r.Recognize({});
    EXPECT_EQ(r.Gesture, KpGestureRecognizer::None);
    Stroke scribble = polyline({{0, 0}, {100, 1}, {0, 2}, {100, 3}, {0, 4}, {20, 5}});
    r.Recognize(scribble);
    ASSERT_EQ(r.Gesture, KpGestureRecognizer::Scribble);
    scribble[7].x = std::numeric_limits<float>::quiet_NaN();
    r.Recognize(scribble);
    EXPECT_EQ(r.Gesture, KpGestureRecognizer::None);
    EXPECT_FALSE(r.IsLasso(polyline({{0, 0}, {1, 0}})));
}

TEST(PolylineCrossings, PositionsInOrderAlongTheFirstPolyline) {
    const Stroke a{KpInkPoint(0, 0, 0, 0), KpInkPoint(100, 0, 100, 1), KpInkPoint(100, 100, 200, 1)};
    // b crosses a's first segment at x = 70 and then x = 30, and its second at y = 50.
    const Stroke b{KpInkPoint(70, -10, 0, 0), KpInkPoint(70, 10, 0, 0), KpInkPoint(30, 10, 0, 0),
                   KpInkPoint(30, -10, 0, 0), KpInkPoint(-20, -10, 0, 0), KpInkPoint(-20, 50, 0, 0),
                   KpInkPoint(110, 50, 0, 0)};
    std::vector<float> positions;
    std::vector<KpInkPoint> points;
    ASSERT_TRUE(KpHelperGeometry::PolylineCrossings(a, b, &positions, &points));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_NEAR(positions[0], 0.3f, 1e-5f);
    EXPECT_NEAR(positions[1], 0.7f, 1e-5f);
    EXPECT_NEAR(positions[2], 1.5f, 1e-5f);
    EXPECT_NEAR(points[0].x, 30.0f, 1e-4f);
    EXPECT_NEAR(points[2].y, 50.0f, 1e-4f);
    EXPECT_NEAR(points[2].pressure, 1.0f, 1e-6f);
    EXPECT_EQ(points[0].time, 30);

    // Through the shared end of two segments of each polyline: once.
    const Stroke bent{KpInkPoint(0, 0, 0, 0), KpInkPoint(10, 10, 0, 0), KpInkPoint(20, 20, 0, 0)};
    const Stroke across{KpInkPoint(0, 20, 0, 0), KpInkPoint(10, 10, 0, 0), KpInkPoint(20, 0, 0, 0)};
    ASSERT_TRUE(KpHelperGeometry::PolylineCrossings(bent, across, &positions, &points));
    EXPECT_EQ(positions.size(), 1u);

    const Stroke parallel{KpInkPoint(0, 5, 0, 0), KpInkPoint(100, 5, 0, 0)};
    EXPECT_FALSE(KpHelperGeometry::PolylineCrossings({a[0], a[1]}, parallel, &positions, &points));
    EXPECT_TRUE(positions.empty());
}
