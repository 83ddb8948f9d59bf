// The tetrahedron's hidden-edge rules on hand-placed corners: the crossing
// pair hides its later edge, an inner corner hides its three edges, and
// corners for which neither rule applies give no edges.
#include "plugins/mathematics/solids/KpSolidTetrahedron.h"

#include <gtest/gtest.h>

#include <limits>

using kp::solids::BuildTetraEdges;
using kp::solids::SegmentsCross;
using kp::solids::TetraCorners;

namespace {
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
} // namespace

TEST(solids_tetrahedron, TheCrossingPairHidesItsLaterEdgeAndTheInnerCornerItsThree) {
    const struct {
        const char* what;
        TetraCorners corners;
        QList<int> hidden;
        qsizetype visiblePieces;
    } cases[] = {
        {"default corners: P1-P3 crosses P2-P4", kp::solids::DefaultTetraCorners(), {4}, 5},
        {"P1-P3 crosses P2-P4", {QPoint(50, 0), QPoint(100, 50), QPoint(50, 100), QPoint(0, 50)}, {4}, 5},
        {"P1-P2 crosses P3-P4", {QPoint(0, 0), QPoint(100, 100), QPoint(100, 0), QPoint(0, 100)}, {5}, 5},
        {"P1-P4 crosses P2-P3", {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100), QPoint(100, 100)}, {3}, 5},
        {"P4 inside P1 P2 P3", {QPoint(0, 0), QPoint(200, 0), QPoint(100, 200), QPoint(100, 60)}, {2, 4, 5}, 1},
        {"P3 inside P1 P2 P4", {QPoint(0, 0), QPoint(200, 0), QPoint(100, 60), QPoint(100, 200)}, {1, 3, 5}, 1},
        {"P2 inside P1 P3 P4", {QPoint(0, 0), QPoint(100, 60), QPoint(200, 0), QPoint(100, 200)}, {0, 3, 4}, 1},
        {"P1 inside P2 P3 P4", {QPoint(100, 60), QPoint(0, 0), QPoint(200, 0), QPoint(100, 200)}, {0, 1, 2}, 1},
        {"corners at the ends of the 32-bit range",
         {QPoint(kMin, kMin), QPoint(kMax, kMin), QPoint(kMax, kMax), QPoint(kMin, kMax)}, {4}, 5},
    };
    for (const auto& c : cases) {
        const kp::solids::TetraEdges edges = BuildTetraEdges(c.corners);
        ASSERT_TRUE(edges.found) << c.what;
        EXPECT_EQ(edges.hiddenEdges, c.hidden) << c.what;
        EXPECT_EQ(edges.hidden.size(), c.hidden.size()) << c.what;
        ASSERT_EQ(edges.visible.size(), c.visiblePieces) << c.what;
        if (c.visiblePieces == 1) {
            // The outline of the other three corners, closed.
            EXPECT_EQ(edges.visible[0].size(), 4) << c.what;
            EXPECT_EQ(edges.visible[0].front(), edges.visible[0].back()) << c.what;
        }
    }
}

TEST(solids_tetrahedron, CornersForWhichNeitherRuleAppliesGiveNoEdges) {
    const TetraCorners cases[] = {
        {QPoint(0, 0), QPoint(100, 0), QPoint(200, 0), QPoint(300, 0)},    // all in a line
        {QPoint(5, 5), QPoint(5, 5), QPoint(5, 5), QPoint(5, 5)},          // all coincident
    };
    for (const TetraCorners& c : cases) {
        const kp::solids::TetraEdges edges = BuildTetraEdges(c);
        EXPECT_FALSE(edges.found);
        EXPECT_TRUE(edges.visible.isEmpty());
        EXPECT_TRUE(edges.hidden.isEmpty());
    }
}

TEST(solids_tetrahedron, APointOnTheOtherLineCountsWithTheNegativeSide) {
    // Shared end points never cross.
    EXPECT_FALSE(SegmentsCross(QPoint(0, 0), QPoint(100, 100), QPoint(0, 0), QPoint(100, 0)));
    // c on the line a-b counts as negative, d on the positive side: a crossing.
    EXPECT_TRUE(SegmentsCross(QPoint(0, 0), QPoint(100, 0), QPoint(50, 0), QPoint(50, 100)));
    // c on the negative side, d on the line (negative too): no crossing.
    EXPECT_FALSE(SegmentsCross(QPoint(0, 0), QPoint(100, 0), QPoint(50, -100), QPoint(50, 0)));
    EXPECT_TRUE(SegmentsCross(QPoint(kMin, kMin), QPoint(kMax, kMax), QPoint(kMin, kMax), QPoint(kMax, kMin)));
}

TEST(solids_tetrahedron, FacesAreTheFourClosedTriangles) {
    const QList<QPolygonF> faces = kp::solids::TetraFaces(kp::solids::DefaultTetraCorners());
    ASSERT_EQ(faces.size(), 4);
    EXPECT_EQ(faces[3], (QPolygonF{QPointF(250, 180), QPointF(100, 240), QPointF(0, 180), QPointF(250, 180)}));
}
