// The maths plug-in's own geometry, text and attribute routines.
#include "plugins/mathematics/framework/KpMathRoutines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace {

// Gives the geometry, point text, attribute and art path routines small inputs and compares the
// results with values worked out by hand. The tests share nothing but expectPoint and its
// tolerance, which is wide enough for expected values rounded to three decimals. Within a test the
// output variables are reused from call to call, and some are filled with marker values first to
// show whether a call wrote to them, so the order of the calls matters.
constexpr float kNear = 1e-3f;

void expectPoint(const QPointF& p, double x, double y) {
    EXPECT_NEAR(p.x(), x, kNear);
    EXPECT_NEAR(p.y(), y, kNear);
}

TEST(MathRoutines, LineAndSegmentCrossings) {
    QPointF p(-7, -7);
    EXPECT_FALSE(LinesIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}, &p));
    expectPoint(p, -7, -7); // parallel: untouched
    EXPECT_TRUE(LinesIntersect({0, 0}, {1, 1}, {0, 1}, {1, 0}, &p));
    expectPoint(p, 0.5, 0.5);
    EXPECT_TRUE(LinesIntersect({0, 0}, {1, 0}, {5, -1}, {5, 1}, &p)); // the lines are infinite
    expectPoint(p, 5, 0);

    float s = -1, u = -1;
    // The crossing lies at x = 2 on a segment of length 1, so s is 2 and the result is false, yet
    // the point and both parameters are still written. u is 0.5 because y = 0 is halfway from -1
    // to 1.
    EXPECT_FALSE(KpHelperGeometry::SegmentIntersectionParams({0, 0}, {1, 0}, {2, -1}, {2, 1}, &p, &s, &u));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(u, 0.5f);
    expectPoint(p, 2, 0);
    EXPECT_TRUE(KpHelperGeometry::SegmentIntersectionParams({0, 0}, {4, 0}, {2, -1}, {2, 1}, &p, &s, &u));
    EXPECT_FLOAT_EQ(s, 0.5f);
    // Marker values: parallel segments must leave the point and the parameter as they were.
    p = QPointF(9, 9);
    s = u = 9;
    EXPECT_FALSE(KpHelperGeometry::SegmentIntersectionParams({0, 0}, {1, 0}, {0, 1}, {1, 1}, &p, &s, &u));
    expectPoint(p, 9, 9);
    EXPECT_EQ(s, 9);
}

TEST(MathRoutines, PointsAlongADirection) {
    QPointF p;
    // The signed form walks backwards for a negative distance; the plain form below drops the
    // sign, so the same -5 ends at (5, 0).
    KpHelperGeometry::PointTowardSigned({0, 0}, {10, 0}, -5, &p);
    expectPoint(p, -5, 0);
    KpHelperGeometry::PointToward({0, 0}, {10, 0}, -5, &p);
    expectPoint(p, 5, 0);
    // The direction is (3, 4) / 5 = (0.6, 0.8); ten units along it from (1, 1) give (7, 9).
    KpHelperGeometry::PointToward({1, 1}, {4, 5}, 10, &p); // beyond the aim
    expectPoint(p, 7, 9);
    // Equal start and aim: no direction, the start.
    KpHelperGeometry::PointToward({3, 4}, {3, 4}, 5, &p);
    expectPoint(p, 3, 4);
    KpHelperGeometry::PointTowardSigned({3, 4}, {3, 4}, -5, &p);
    expectPoint(p, 3, 4);

    QPointF left, right;
    // Both points lie 5 from the first point, 45 degrees either side of the direction: 5 * 0.7071
    // = 3.536.
    KpHelperGeometry::ArrowHeadPoints({0, 0}, {10, 0}, 5, &left, &right);
    expectPoint(left, 3.536, 3.536);
    expectPoint(right, 3.536, -3.536);
}

TEST(MathRoutines, PointListTextRoundTrip) {
    EXPECT_EQ(PointsToString({}), QString());
    EXPECT_EQ(PointsToString({QPointF(1, 2.5)}), QStringLiteral("1.000000,2.500000,"));
    // The numbers keep their full stop whatever the process locale says.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the returned string, so it is copied before the locale
    // changes.
    const std::string saved = before ? before : "C";
    // setlocale returns null where this locale is not installed, and the check is then skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        EXPECT_EQ(PointsToString({QPointF(-0.25, 3)}), QStringLiteral("-0.250000,3.000000,"));
    std::setlocale(LC_NUMERIC, saved.c_str());

    kp::xml::Document doc;
    kp::xml::Element e = doc.createElement(QStringLiteral("P"));
    e.setAttribute("Points", PointsToString({QPointF(1, 2.5), QPointF(-3, 0.125)}));
    // The list starts with one point to show that reading replaces the contents: two points are
    // expected, not three.
    QList<QPointF> points{QPointF(9, 9)};
    KpHelperXml::GetAttrPointList(e, "Points", points);
    ASSERT_EQ(points.size(), 2);
    expectPoint(points[0], 1, 2.5);
    expectPoint(points[1], -3, 0.125);

    struct Case {
        const char* text;
        std::vector<QPointF> points;
    };
    const Case cases[] = {
        {"", {}},
        {"1,2,3", {QPointF(1, 2), QPointF(3, 0)}}, // a last x alone
        {"a,2,", {QPointF(0, 2)}},                 // no number reads 0
    };
    // points is carried from case to case, so the empty text must also clear what the round trip
    // above left in it.
    for (const Case& c : cases) {
        e.setAttribute("Points", c.text);
        KpHelperXml::GetAttrPointList(e, "Points", points);
        ASSERT_EQ(size_t(points.size()), c.points.size()) << c.text;
        for (size_t i = 0; i < c.points.size(); ++i)
            expectPoint(points[qsizetype(i)], c.points[i].x(), c.points[i].y());
    }
    e.removeAttribute("Points");
    KpHelperXml::GetAttrPointList(e, "Points", points);
    EXPECT_TRUE(points.isEmpty());
}

TEST(MathRoutines, AttributesWithExplicitDefaults) {
    kp::xml::Document doc;
    kp::xml::Element e = doc.createElement(QStringLiteral("P"));
    int32_t v = 0;
    // A missing or empty attribute gives the default, while "-42x" is read up to its first
    // character that is no digit.
    KpHelperXml::GetAttrLong(e, "L", v, 17);
    EXPECT_EQ(v, 17);
    e.setAttribute("L", "-42x");
    KpHelperXml::GetAttrLong(e, "L", v, 17);
    EXPECT_EQ(v, -42);
    e.setAttribute("L", "");
    KpHelperXml::GetAttrLong(e, "L", v, 17);
    EXPECT_EQ(v, 17);

    // 4000000000 does not fit a signed 32-bit integer, so it shows that the value is written as
    // unsigned. Writing a value equal to the default removes the attribute.
    KpHelperXml::SetAttrUInt(e, "U", 4000000000u, 0);
    EXPECT_STREQ(e.attributeUtf8("U"), "4000000000");
    KpHelperXml::SetAttrUInt(e, "U", 0, 0);
    EXPECT_FALSE(e.hasAttribute("U"));
    KpHelperXml::SetAttrInt64Default(e, "N", -9000000000LL, 5);
    EXPECT_STREQ(e.attributeUtf8("N"), "-9000000000");
    KpHelperXml::SetAttrInt64Default(e, "N", 5, 5);
    EXPECT_FALSE(e.hasAttribute("N"));
}

TEST(MathRoutines, ArtPathTouchTest) {
    const ArtVpath line[] = {{ART_MOVETO_OPEN, 0, 0}, {ART_LINETO, 100, 0}, {ART_END, 0, 0}};
    const ArtVpath square[] = {{ART_MOVETO, 0, 0},   {ART_LINETO, 100, 0}, {ART_LINETO, 100, 100},
                               {ART_LINETO, 0, 100}, {ART_LINETO, 0, 0},   {ART_END, 0, 0}};
    const ArtVpath empty[] = {{ART_END, 0, 0}};
    struct Case {
        const ArtVpath* path;
        float x, y;
        bool touches;
    };
    // A point touches within a distance that lies between 4 and 6, on either side of the line and
    // outside the square's edge. The square's middle touches too, although it is 50 from every
    // edge.
    const Case cases[] = {
        {line, 50, 4, true},      {line, 50, -4, true},   {line, 50, 6, false},
        {line, 50, -6, false},    {square, 50, 50, true}, {square, 104, 50, true},
        {square, 106, 50, false}, {empty, 0, 0, false},   {nullptr, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KpHelperGeometry::ArtPathContains(c.path, c.x, c.y), c.touches) << c.x << "," << c.y;

    // Records without an end code are read no further than the bound: empty.
    const ArtVpath unended[] = {{ART_MOVETO, 0, 0}, {ART_LINETO, 10, 0}, {ART_LINETO, 10, 10}};
    // The 3 limits how many records may be read; without an end code among them the result is
    // empty, not a partial path.
    EXPECT_TRUE(KpHelperGeometry::ArtPathToPainterPath(unended, 0, 0, 3).isEmpty());
    const QPainterPath moved = KpHelperGeometry::ArtPathToPainterPath(square, 5, 7);
    EXPECT_EQ(moved.boundingRect(), QRectF(5, 7, 100, 100));
    EXPECT_EQ(moved.fillRule(), Qt::WindingFill);
}

} // namespace
