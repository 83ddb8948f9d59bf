// The figure a recognised shape becomes: the segment's snap to multiples of
// 0.785 rad about its start, the circle's special index and diameter, the
// index of every other figure, and the polyline's vertex text in the C
// locale whatever the user's locale.
#include "helpers/KpHelperGeometry.h"
#include "ink/recognition/KpShapeFigure.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>

namespace {

// Sets the type and parameters by hand, so a test chooses exactly what the figure is built from
// and no stroke is recognised.
KpShapeRecognizer shapeOf(int32_t type, std::vector<float> params) {
    KpShapeRecognizer r;
    r.Type = type;
    r.Params = std::move(params);
    return r;
}

// Reads args 0 to 3 as start and end point, so the figure must be known to be a segment before
// this is called.
float angleOf(const KpShapeFigure& f) {
    return KpHelperGeometry::PointAngle(f.args[0], f.args[1], f.args[2], f.args[3], true);
}

// A segment from (100, 200) of length 200 at the angle (counter-clockwise on the screen).
KpShapeRecognizer segmentAt(int32_t type, double angle) {
    // The sine is subtracted because y grows downwards: 0.5 rad gives an end near (275.5, 104.1),
    // above the start.
    return shapeOf(type, {100.0f, 200.0f, float(100 + 200 * std::cos(angle)), float(200 - 200 * std::sin(angle))});
}

} // namespace

// The rows bracket the reach of the snap: offsets of 0.085, 0.1 and 0.08 rad from a multiple are
// pulled onto it, while 0.5 rad, 0.285 away from 0.785, is left alone.
TEST(ShapeFigure, SegmentsSnapNearMultiplesOfTheStep) {
    const struct {
        const char* name;
        int32_t type;
        double angle;
        // Expected angle after the snap. The multiple is 2 * 0.785 = 1.570 and not pi / 2 =
        // 1.5708; the tolerance of 1e-4 tells the two apart.
        double stored;
        int32_t arrows;
    } cases[] = {
        {"0.7 rad snaps to 0.785", KpShapeRecognizer::Segment, 0.7, 0.785, 0},
        {"0.5 rad keeps its angle", KpShapeRecognizer::Segment, 0.5, 0.5, 0},
        {"arrow at 0.1 rad lies flat", KpShapeRecognizer::ArrowSegment, 0.1, 0.0, 1},
        {"dual arrow at 1.65 rad snaps to 1.57", KpShapeRecognizer::DualArrowSegment, 1.65, 1.570, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KpShapeFigure f = FigureForShape(segmentAt(c.type, c.angle));
        // Stops the row on another call, since the checks below index args.
        ASSERT_EQ(f.call, KpShapeFigure::Segment);
        EXPECT_EQ(f.arrows, c.arrows);
        EXPECT_EQ(f.index, -1);
        EXPECT_FLOAT_EQ(f.args[0], 100.0f);
        EXPECT_FLOAT_EQ(f.args[1], 200.0f);
        EXPECT_NEAR(angleOf(f), c.stored, 1e-4);
        // The snap turns the end about the start; dropping it onto the snapped line instead would
        // shorten the segment.
        EXPECT_NEAR(std::hypot(f.args[2] - 100.0f, f.args[3] - 200.0f), 200.0, 1e-3) << "length kept";
    }
}

// Shows which parameters survive: a circle of {10, 20, 80, 78} keeps the 80 and drops the 78, and
// a square shares the rectangle's call. A triangle with three of its six numbers gives NoCall with
// empty args instead of a partial figure.
TEST(ShapeFigure, EachShapeGoesToItsCallWithItsIndex) {
    const struct {
        int32_t type;
        std::vector<float> params;
        KpShapeFigure::Call call;
        std::vector<float> args;
        int32_t index;
    } cases[] = {
        {KpShapeRecognizer::Circle, {10, 20, 80, 78}, KpShapeFigure::Circle, {10, 20, 80}, -1000},
        {KpShapeRecognizer::Ellipse, {10, 20, 80, 40, 0.3f}, KpShapeFigure::Ellipse, {10, 20, 80, 40, 0.3f}, -1},
        {KpShapeRecognizer::Square, {1, 2, 3, 3}, KpShapeFigure::Rectangle, {1, 2, 3, 3}, -1},
        {KpShapeRecognizer::Rectangle, {1, 2, 3, 4}, KpShapeFigure::Rectangle, {1, 2, 3, 4}, -1},
        {KpShapeRecognizer::ArrowArc, {1, 2, 3, 4, 5, 6}, KpShapeFigure::Arc, {1, 2, 3, 4, 5, 6}, -1},
        {KpShapeRecognizer::Rhombus, {1, 2, 3, 4, 5, 6, 7, 8}, KpShapeFigure::Rhombus, {1, 2, 3, 4, 5, 6, 7, 8}, -1},
        {KpShapeRecognizer::Corner, {1, 2, 3, 4, 5, 6}, KpShapeFigure::Corner, {1, 2, 3, 4, 5, 6}, -1},
        {KpShapeRecognizer::Triangle, {1, 2, 3, 4, 5, 6}, KpShapeFigure::Triangle, {1, 2, 3, 4, 5, 6}, -1},
        {KpShapeRecognizer::None, {}, KpShapeFigure::NoCall, {}, -1},
        {KpShapeRecognizer::Triangle, {1, 2, 3}, KpShapeFigure::NoCall, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const KpShapeFigure f = FigureForShape(shapeOf(c.type, c.params));
        EXPECT_EQ(f.call, c.call);
        EXPECT_EQ(f.args, c.args);
        EXPECT_EQ(f.index, c.index);
    }
}

TEST(ShapeFigure, PolylineVerticesInTheCLocale) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale may overwrite the string behind the returned
    // pointer.
    const std::string saved = before ? before : "C";
    // The German form writes a decimal comma wherever the locale is honoured.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Qt keeps its own default locale apart from the C library's, so both are made German to catch
    // formatting through either.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KpShapeRecognizer r;
    r.Type = KpShapeRecognizer::Polyline;
    r.PolylinePoints = {QPointF(1.5, 2.25), QPointF(-3, 400.125)};
    const KpShapeFigure f = FigureForShape(r);
    // Both locales are set again before the first check, so a failing expectation cannot leave
    // German formatting to later tests.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(f.call, KpShapeFigure::Polyline);
    // Each coordinate is written as a space and six decimals, so the text begins with a space.
    EXPECT_EQ(f.vertices, QStringLiteral(" 1.500000 2.250000 -3.000000 400.125000"));
    EXPECT_EQ(f.args, (std::vector<float>{0, 0}));
    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed: only the Qt default locale was German";

    r.PolylinePoints = {QPointF(1, 1)};
    EXPECT_EQ(FigureForShape(r).call, KpShapeFigure::NoCall) << "one vertex is no polyline";
}
