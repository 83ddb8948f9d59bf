// The multi-surface pyramid, prism and frustum: the build from a rectangle
// for every side count, the height rule, the handle rules and the case table
// of the update, and the view states with their visible and hidden edges on
// hand-placed vertices.
#include "plugins/mathematics/solids/KpSolidMultiSurface.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtMath>

#include <cmath>
#include <limits>

using kp::solids::FrontLeft;
using kp::solids::FrontRight;
using kp::solids::KpMultiSurfaceSolid;
using Kind = kp::solids::MultiSurfaceKind;

namespace {

const Kind kKinds[] = {Kind::Pyramid, Kind::Prism, Kind::Frustum};
const char* nameOf(Kind k) { return k == Kind::Pyramid ? "pyramid" : k == Kind::Prism ? "prism" : "frustum"; }

// A solid built from the rectangle as a new item builds it on its first update.
KpMultiSurfaceSolid built(Kind kind, int32_t sides, const QRectF& rect) {
    // A new solid needs its side count and rectangle in place before the first update, because
    // that update builds the vertices from them.
    KpMultiSurfaceSolid s(kind);
    s.m_sides = sides;
    s.m_rect = rect;
    s.UpdateGeometry();
    // Leaving creation mode and copying both handles makes the solid look settled, so
    // GeometryChanged reports only what a test moves afterwards.
    s.m_creating = false;
    s.m_p1Copy = s.m_p1;
    s.m_p2Copy = s.m_p2;
    return s;
}

// The angle is in degrees within -180 to 180. With y growing downward, -90 points straight up on
// the screen and a falling angle turns left from there.
double angleAbout(const QPointF& c, const QPointF& p) { return qRadiansToDegrees(std::atan2(p.y() - c.y(), p.x() - c.x())); }

// Segments and polylines as point pairs, for comparing edge sets.
QSet<QString> pieces(const QList<QPolygonF>& lines) {
    // Being a set, the result counts a segment once even when two lines share it, so its size is
    // the number of distinct edges and not of drawn strokes. Lines with fewer than two points add
    // nothing.
    QSet<QString> out;
    for (const QPolygonF& line : lines)
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            QPointF a = line[i], b = line[i + 1];
            // The ends are put in order, left first and then upper first, so that an edge drawn
            // from B1 to B0 matches one drawn from B0 to B1.
            if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())) std::swap(a, b);
            // The default number format keeps about six significant digits, which hides rounding
            // noise but would also merge points that differ by less than that.
            out.insert(QStringLiteral("%1,%2-%3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()));
        }
    return out;
}
// The single pair always yields one entry, even when both points are equal, so taking the first
// element is valid.
QString piece(const QPointF& p, const QPointF& q) { return *pieces({QPolygonF{p, q}}).begin(); }

} // namespace

TEST(solids_multisurface, EverySideCountBuildsALevelFrontEdgeWithTheRightVertexOnTheRight) {
    for (Kind kind : kKinds) {
        for (int32_t n = 3; n <= 14; ++n) {
            const KpMultiSurfaceSolid s = built(kind, n, QRectF(0, 0, 300, 300));
            // K and L index the two ends of the front edge among the base vertices, which come
            // first in m_model. For solids with a top, the matching top vertex sits n places
            // later.
            const int32_t K = FrontRight(n), L = FrontLeft(n);
            // A pyramid has its n base vertices and one apex, the other two kinds have a base and
            // a top of n each. The check must stop the test on failure, since the lines below
            // index into the list.
            ASSERT_EQ(s.m_model.size(), kind == Kind::Pyramid ? n + 1 : 2 * n) << nameOf(kind) << n;
            EXPECT_NEAR(s.m_model[L].y(), s.m_model[K].y(), 1e-3) << nameOf(kind) << n;
            // Handle 0 sits on vertex K and widens the solid when dragged right, so K has to be
            // the right end for every side count.
            EXPECT_GT(s.m_model[K].x(), s.m_model[L].x()) << nameOf(kind) << n;
            // The front edge is the lowest one: the base's nearest side.
            for (int32_t i = 0; i < n; ++i)
                EXPECT_LE(s.m_model[i].y(), s.m_model[K].y() + 1e-3) << nameOf(kind) << n << " vertex " << i;
            // The handle is an integer point, cut toward zero from the vertex and not rounded.
            // Comparing with a rounded value would fail for fractions of a half or more.
            EXPECT_EQ(s.m_p1, QPoint(int(s.m_model[K].x()), int(s.m_model[K].y()))) << nameOf(kind) << n;
            EXPECT_FALSE(s.m_faces.isEmpty()) << nameOf(kind) << n;
            EXPECT_FALSE(s.m_visible.isEmpty()) << nameOf(kind) << n;
        }
    }
    // One odd and one even count pin the index down: half the side count, rounded up, gives 4 for
    // 7 and 3 for 6.
    EXPECT_EQ(FrontRight(7), 4);
    EXPECT_EQ(FrontRight(6), 3);
}

TEST(solids_multisurface, DirectionsTurnByTheTruncatedStepThenSixDegrees) {
    const QPointF c(100, 100);
    // The step is 360 / n cut to whole degrees: 360 / 7 = 51.4 gives 51 and 360 / 14 = 25.7 gives
    // 25. The first direction is 6 degrees to one side of straight up for odd counts and to the
    // other side for even ones.
    const struct {
        int32_t n;
        double first, step;
    } cases[] = {{7, -90 + 6, -51}, {6, -90 - 6, -60}, {5, -90 + 6, -72}, {14, -90 - 6, -25}};
    for (const auto& c0 : cases) {
        const QList<QPointF> d = kp::solids::BaseDirections(c, 50, c0.n);
        ASSERT_EQ(d.size(), c0.n);
        EXPECT_NEAR(angleAbout(c, d[0]), c0.first, 1e-6) << c0.n;
        // Only neighbours in the list are compared. The turn from the last direction back to the
        // first absorbs what the cut step leaves over: seven steps of 51 make 357, so that gap is
        // 54 degrees.
        for (int32_t i = 1; i < c0.n; ++i) {
            // The difference is brought into the range above -180 up to 180, because angleAbout
            // jumps at the left. For n = 7 the third direction, -186, reads as 174; 174 - (-135) =
            // 309, and 309 - 360 = -51.
            double turn = angleAbout(c, d[i]) - angleAbout(c, d[i - 1]);
            while (turn > 180) turn -= 360;
            while (turn <= -180) turn += 360;
            EXPECT_NEAR(turn, c0.step, 1e-6) << c0.n << " step " << i;
        }
    }
}

TEST(solids_multisurface, TheHeightRuleOnBothSidesOfAQuarterOfTheWidth) {
    for (Kind kind : kKinds) {
        // A quarter of the width is 75, so the two heights fall on either side of it. At 74 the
        // rise is 1.5 * 300 / 3.5 = 128.6, at 76 it is the rectangle's own height.
        for (double h : {74.0, 76.0}) {
            const QRectF rect(0, 0, 300, h);
            const double a = 300 / 3.5;
            const double rise = h < 75 ? 1.5 * a : h;
            KpMultiSurfaceSolid s(kind);
            s.m_rect = rect;
            // Handle 1 where the rule puts the top, so that no height is kept.
            KpMultiSurfaceSolid probe = built(kind, 5, rect);
            const int32_t K = FrontRight(5);
            // The base centre lies half of a above the rectangle's lower side, at y = 74 - 42.9 =
            // 31.1 for the lower height.
            const QPointF c(150, h - a / 2);
            if (kind == Kind::Pyramid) {
                // With the low rectangle the apex leaves it: 74 - 128.6 = -54.6. With the higher
                // one it lands on the upper side, at 76 - 76 = 0.
                EXPECT_NEAR(probe.m_model[5].y(), h - rise, 1e-3) << h;
                EXPECT_NEAR(probe.m_model[5].x(), 150, 1e-3) << h;
                continue;
            }
            const QPointF bk = probe.m_model[K];
            // This is the height of the top's front right vertex. A prism lifts the base vertex
            // straight up, a frustum first moves it halfway toward the centre, so its top is half
            // as large as its base.
            const double expectTop = kind == Kind::Prism ? bk.y() - rise : (c.y() + bk.y()) / 2 - rise;
            s.m_p2 = QPoint(0, int(std::trunc(expectTop)));
            // This solid is still in creation mode and its side count was never set, so the fives
            // in the loop below rely on a fresh solid having five sides.
            s.UpdateGeometry();
            for (int32_t i = 0; i < 5; ++i) {
                const QPointF b = s.m_model[i], t = s.m_model[5 + i];
                const QPointF expect = kind == Kind::Prism ? b - QPointF(0, rise) : (c + b) / 2 - QPointF(0, rise);
                EXPECT_NEAR(t.x(), expect.x(), 1e-3) << nameOf(kind) << h << " vertex " << i;
                EXPECT_NEAR(t.y(), expect.y(), 1e-3) << nameOf(kind) << h << " vertex " << i;
            }
        }
    }
}

TEST(solids_multisurface, APrismRebuildKeepsTheHeightHandleOneSet) {
    KpMultiSurfaceSolid s = built(Kind::Prism, 5, QRectF(0, 0, 300, 300));
    // Moving the handle 80 down shortens the prism well away from the height its rectangle would
    // give, so a rebuild that recomputed the height would be noticed.
    s.MoveHandleTo(1, s.m_p2.x(), s.m_p2.y() + 80);
    s.UpdateGeometry();
    // The height is read after the update, once the handle has been put back on its vertex, and
    // serves as the reference for the rebuilt solid.
    const int32_t top = s.m_p2.y();
    s.RectFromMinRect();
    s.m_sides = 8;
    s.UpdateGeometry();
    ASSERT_EQ(s.m_model.size(), 16);
    // With eight sides the top vertices start at index 8. Both the vertex and the handle are
    // checked, because either one could drift from the other during the rebuild.
    EXPECT_NEAR(s.m_model[8 + FrontRight(8)].y(), top, 1e-3);
    EXPECT_EQ(s.m_p2.y(), top);
}

TEST(solids_multisurface, HandleRulesRefuseWhatTheTableRefuses) {
    // Pyramid handle 0 left of the apex: refused.
    KpMultiSurfaceSolid pyramid = built(Kind::Pyramid, 5, QRectF(0, 0, 300, 300));
    const QPoint p1 = pyramid.m_p1;
    pyramid.MoveHandleTo(0, pyramid.m_p2.x() - 1, 0);
    EXPECT_EQ(pyramid.m_p1, p1);
    // A drag to the right is taken, but the pyramid's handle 0 moves only sideways, so the 999
    // must leave no trace.
    pyramid.MoveHandleTo(0, p1.x() + 30, 999);
    EXPECT_EQ(pyramid.m_p1, QPoint(p1.x() + 30, p1.y())) << "y is ignored";
    // Prism handle 1 less than 6 above handle 0: refused.
    KpMultiSurfaceSolid prism = built(Kind::Prism, 5, QRectF(0, 0, 300, 300));
    const QPoint p2 = prism.m_p2;
    prism.MoveHandleTo(1, 0, prism.m_p1.y() - 5);
    EXPECT_EQ(prism.m_p2, p2);
    // A distance of exactly 6 is the smallest one taken. The x of 0 is ignored, as the prism's
    // handle 1 moves only up and down.
    prism.MoveHandleTo(1, 0, prism.m_p1.y() - 6);
    EXPECT_EQ(prism.m_p2, QPoint(p2.x(), prism.m_p1.y() - 6));
    // Handle positions at the ends of the 32-bit range do not overflow the rules.
    prism.MoveHandleTo(1, 0, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prism.m_p2.y(), std::numeric_limits<int32_t>::min());
    KpMultiSurfaceSolid frustum = built(Kind::Frustum, 5, QRectF(0, 0, 300, 300));
    // Unlike the pyramid, the frustum takes both coordinates for handle 0. Its distance rule has
    // to be computed in a wider type than 32 bits to stay correct at such values.
    frustum.MoveHandleTo(0, 10, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(frustum.m_p1, QPoint(10, std::numeric_limits<int32_t>::max()));
}

TEST(solids_multisurface, AFrontEdgeUnderTenIsRefusedAndTheHandleGoesBackOnItsVertex) {
    for (Kind kind : kKinds) {
        KpMultiSurfaceSolid s = built(kind, 5, QRectF(0, 0, 300, 300));
        const int32_t K = FrontRight(5), L = FrontLeft(5);
        const QList<QPointF> before = s.m_model;
        const int32_t to = int32_t(s.m_model[L].x()) + 5; // front edge of 5
        // The handle is written directly, without MoveHandleTo, so that the limit of 10 inside
        // UpdateGeometry is what refuses the move.
        s.m_p1.setX(to);
        s.UpdateGeometry();
        EXPECT_EQ(s.m_model, before) << nameOf(kind);
        EXPECT_EQ(s.m_p1.x(), int32_t(before[K].x())) << nameOf(kind);
        // The refused move must not leave handle and copy apart, or the solid would keep reporting
        // a change that can never be applied.
        EXPECT_FALSE(s.GeometryChanged()) << nameOf(kind);
    }
}

TEST(solids_multisurface, AHandleDragResizesAndTheUpdateTakesNewCopies) {
    KpMultiSurfaceSolid pyramid = built(Kind::Pyramid, 6, QRectF(0, 0, 300, 300));
    const int32_t K = FrontRight(6), L = FrontLeft(6);
    const double front = pyramid.m_model[K].x() - pyramid.m_model[L].x();
    pyramid.MoveHandleTo(0, pyramid.m_p1.x() + 40, 0);
    EXPECT_TRUE(pyramid.GeometryChanged());
    EXPECT_TRUE(pyramid.UpdateGeometry());
    // The front edge grows by exactly the 40 units of the drag, within the rounding tolerance.
    EXPECT_NEAR(pyramid.m_model[K].x() - pyramid.m_model[L].x(), front + 40, 1e-3);
    // The apex stays straight above the moved centre.
    EXPECT_NEAR(pyramid.m_model[6].x(), pyramid.m_origin.x(), 1e-3);
    // After the resize the apex has a new position, and handle 1 must follow it in the same
    // whole-number form as at the first build.
    EXPECT_EQ(pyramid.m_p2, QPoint(int(pyramid.m_model[6].x()), int(pyramid.m_model[6].y())));
    EXPECT_FALSE(pyramid.GeometryChanged());
    // The frustum refuses a height that would bring the centres closer than
    // 10, but still resizes the base.
    KpMultiSurfaceSolid frustum = built(Kind::Frustum, 5, QRectF(0, 0, 300, 300));
    const double gap = frustum.m_bottom.y() - frustum.m_top.y();
    const double baseFront = frustum.m_model[FrontRight(5)].x() - frustum.m_model[FrontLeft(5)].x();
    // The lowest the handle rule lets handle 0 go up: 6 below handle 1.
    frustum.MoveHandleTo(0, frustum.m_p1.x() + 30, frustum.m_p2.y() + 6);
    // Without this check a refused drag would leave the height unchanged as well, and the
    // expectation on the gap below would prove nothing.
    ASSERT_EQ(frustum.m_p1.y(), frustum.m_p2.y() + 6);
    frustum.UpdateGeometry();
    EXPECT_NEAR(frustum.m_bottom.y() - frustum.m_top.y(), gap, 1e-3) << "the height is refused";
    EXPECT_GT(frustum.m_model[FrontRight(5)].x() - frustum.m_model[FrontLeft(5)].x(), baseFront + 1)
        << "the base resize still applies";
}

TEST(solids_multisurface, PyramidViewStatesOnHandPlacedVertices) {
    // A square base around (100, 100), B0 back, B1 left, B2 front, B3 right.
    auto pyramid = [](QPointF apex) {
        KpMultiSurfaceSolid s(Kind::Pyramid);
        s.m_sides = 4;
        s.m_model = {QPointF(100, 60), QPointF(40, 100), QPointF(100, 140), QPointF(160, 100), apex};
        s.m_origin = QPointF(100, 100);
        // ClassifyView runs first because it sets the state and the two outline indices from which
        // the edge lists are then chosen. The vertices and the origin must be in place before it.
        s.ClassifyView();
        s.BuildFacesAndEdges();
        return s;
    };
    const QPointF B0(100, 60), B1(40, 100), B2(100, 140), B3(160, 100);
    {
        // Above the centre, inside the base: every edge solid.
        const KpMultiSurfaceSolid s = pyramid(QPointF(100, 90));
        EXPECT_EQ(s.m_state, 1);
        EXPECT_TRUE(s.m_hidden.isEmpty());
        // The eight edges are the four base sides and the four lines to the apex.
        EXPECT_EQ(pieces(s.m_visible).size(), 8);
    }
    {
        // Below the centre, inside: only the base outline solid.
        const KpMultiSurfaceSolid s = pyramid(QPointF(100, 110));
        EXPECT_EQ(s.m_state, 2);
        EXPECT_EQ(pieces(s.m_visible), pieces({QPolygonF{B0, B1, B2, B3, B0}}));
        EXPECT_EQ(pieces(s.m_hidden).size(), 4);
    }
    {
        // Seen from above: the apex above every base vertex.
        const QPointF A(100, -100);
        const KpMultiSurfaceSolid s = pyramid(A);
        EXPECT_EQ(s.m_state, 0);
        EXPECT_EQ(s.m_small, 1);
        EXPECT_EQ(s.m_big, 3);
        // Seen from A, B1 and B3 are the outermost base vertices, which is what the small and big
        // indices 1 and 3 name. The chain between them through B2 faces the viewer, the one
        // through B0 lies behind.
        EXPECT_EQ(pieces(s.m_visible), (QSet<QString>{piece(A, B1), piece(A, B2), piece(A, B3), piece(B1, B2),
                                                      piece(B2, B3)}));
        EXPECT_EQ(pieces(s.m_hidden), (QSet<QString>{piece(A, B0), piece(B3, B0), piece(B0, B1)}));
    }
    {
        // Below the base, outside: the lateral edges toward the back hidden.
        const QPointF A(100, 300);
        const KpMultiSurfaceSolid s = pyramid(A);
        EXPECT_EQ(s.m_state, 3);
        // The line from (100, 300) to B0 runs across the whole base, which covers it, while the
        // line to B2 ends at the near edge and stays in view.
        EXPECT_TRUE(pieces(s.m_hidden).contains(piece(A, B0)));
        EXPECT_TRUE(pieces(s.m_visible).contains(piece(B0, B1)));
        EXPECT_TRUE(pieces(s.m_visible).contains(piece(A, B2)));
    }
    {
        // Above the centre, outside, lower than a base vertex: state 4, drawn
        // with the state-3/4 lists rather than vanishing.
        const QPointF A(300, 80);
        const KpMultiSurfaceSolid s = pyramid(A);
        EXPECT_EQ(s.m_state, 4);
        EXPECT_EQ(s.m_drawing.size(), 5);
        EXPECT_FALSE(s.m_visible.isEmpty());
        // The two lists together still hold the eight edges of a four-sided pyramid, four on the
        // base and four to the apex.
        EXPECT_EQ(pieces(s.m_visible).size() + pieces(s.m_hidden).size(), 8u);
        EXPECT_TRUE(pieces(s.m_visible).contains(piece(A, B3)));
    }
}

TEST(solids_multisurface, PrismAndFrustumViewStatesOnHandPlacedVertices) {
    const QList<QPointF> base = {QPointF(100, 160), QPointF(40, 200), QPointF(100, 240), QPointF(160, 200)};
    auto solid = [&](Kind kind, const QList<QPointF>& top, QPointF bottomCentre, QPointF topCentre) {
        KpMultiSurfaceSolid s(kind);
        s.m_sides = 4;
        s.m_model = base + top;
        s.m_bottom = bottomCentre;
        s.m_top = topCentre;
        // No separate ClassifyView call is made here: for these two kinds the state checked below
        // is set by BuildFacesAndEdges itself.
        s.BuildFacesAndEdges();
        return s;
    };
    // The base is scaled about its centre, placed on c and then moved by dy. For example, (100,
    // 160) with scale 0.5 and dy -100 becomes (100, 80).
    auto shifted = [&](double dy, double scale, QPointF c) {
        QList<QPointF> out;
        for (const QPointF& b : base)
            out.append(c + (b - QPointF(100, 200)) * scale + QPointF(0, dy));
        return out;
    };
    const QPointF c(100, 200);
    {
        // The prism cases pass the same point for both centres, so the state found here comes from
        // the vertices and not from the centres.
        const KpMultiSurfaceSolid s = solid(Kind::Prism, shifted(-100, 1, c), c, c);
        EXPECT_EQ(s.m_state, 0);
        EXPECT_EQ(s.m_small, 1);
        EXPECT_EQ(s.m_big, 3);
        // Hidden: the back vertical and the back base chain B1-B0-B3.
        EXPECT_EQ(pieces(s.m_hidden), (QSet<QString>{piece(base[0], base[0] + QPointF(0, -100)),
                                                     piece(base[1], base[0]), piece(base[0], base[3])}));
        EXPECT_EQ(s.m_faces.size(), 6);
    }
    {
        const KpMultiSurfaceSolid s = solid(Kind::Prism, shifted(0, 1, c), c, c);
        EXPECT_EQ(s.m_state, 1);
        EXPECT_TRUE(s.m_hidden.isEmpty());
        // One closed line is enough here, since top and base coincide and the upright edges have
        // no length.
        EXPECT_EQ(s.m_visible.size(), 1);
    }
    {
        const KpMultiSurfaceSolid s = solid(Kind::Prism, shifted(100, 1, c), c, c);
        EXPECT_EQ(s.m_state, 2);
        // With the top drawn 100 below the base, the base covers the far side of the top outline,
        // so the top's edge from vertex 0 to vertex 1 is dotted.
        EXPECT_TRUE(pieces(s.m_hidden).contains(piece(base[0] + QPointF(0, 100), base[1] + QPointF(0, 100))));
    }
    const QPointF up = c - QPointF(0, 100);
    {
        // The top within the base outline: every edge solid.
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-10, 0.3, c), c, c - QPointF(0, 10));
        EXPECT_EQ(s.m_state, 1);
        EXPECT_TRUE(s.m_hidden.isEmpty());
    }
    {
        // The base within a larger top: only the top outline solid.
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-10, 3, c), c, c - QPointF(0, 10));
        EXPECT_EQ(s.m_state, 3);
        EXPECT_EQ(s.m_visible.size(), 1);
        // The eight hidden pieces are the four base sides and the four edges joining base and top.
        EXPECT_EQ(pieces(s.m_hidden).size(), 8);
    }
    {
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-100, 0.5, c), c, up);
        EXPECT_EQ(s.m_state, 0);
        EXPECT_EQ(s.m_small, 1);
        EXPECT_EQ(s.m_big, 3);
    }
    {
        // With a top 1.5 times the base, the side edges spread upward and their extensions meet
        // below the base, at (100, 400). For the half-size top above they meet over it, at (100,
        // 0).
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-100, 1.5, c), c, up);
        EXPECT_EQ(s.m_state, 2);
    }
    {
        // Equal outlines make the side edges parallel, so they have no meeting point and the case
        // needs a state of its own.
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-100, 1, c), c, up);
        EXPECT_EQ(s.m_state, 4);
        EXPECT_EQ(s.m_small, 1);
        EXPECT_EQ(s.m_big, 3);
    }
    {
        // The virtual apex below a base vertex: state 20, only B0-B1 dotted.
        const QList<QPointF> top = {QPointF(100, 100), QPointF(42, 199), QPointF(100, 238), QPointF(158, 199)};
        const KpMultiSurfaceSolid s = solid(Kind::Frustum, top, c, c - QPointF(0, 10));
        EXPECT_EQ(s.m_state, 20);
        EXPECT_EQ(pieces(s.m_hidden), (QSet<QString>{piece(base[0], base[1])}));
    }
    {
        // The top centre not above the bottom centre: no state, no edges.
        KpMultiSurfaceSolid s = solid(Kind::Frustum, shifted(-100, 0.5, c), c, c);
        EXPECT_TRUE(s.m_visible.isEmpty());
        // The build is called again to see its return value: false tells the caller that there is
        // nothing to draw.
        EXPECT_FALSE(s.BuildFacesAndEdges());
    }
}

TEST(solids_multisurface, StoredValuesThatDoNotFitAreDroppedForARebuild) {
    KpMultiSurfaceSolid s = built(Kind::Pyramid, 5, QRectF(0, 0, 200, 200));
    EXPECT_TRUE(s.CheckStored());
    // Each entry spoils one stored value: an unknown state, an index past the last base vertex 4,
    // a negative index, a vertex too few, a point too many and a coordinate that is not a number.
    for (auto spoil : std::initializer_list<void (*)(KpMultiSurfaceSolid&)>{
             [](KpMultiSurfaceSolid& x) { x.m_state = 99; },
             [](KpMultiSurfaceSolid& x) { x.m_big = 5; },
             [](KpMultiSurfaceSolid& x) { x.m_small = -1; },
             [](KpMultiSurfaceSolid& x) { x.m_model.removeLast(); },
             [](KpMultiSurfaceSolid& x) { x.m_drawing.append(QPointF()); },
             [](KpMultiSurfaceSolid& x) { x.m_model[0].setX(std::nan("")); },
         }) {
        // Working on a fresh copy keeps the spoilt values apart, so each one has to be caught on
        // its own.
        KpMultiSurfaceSolid t = s;
        spoil(t);
        EXPECT_FALSE(t.CheckStored());
        EXPECT_TRUE(t.m_model.isEmpty());
        // CheckStored has emptied the vertex list, so the solid must go back into creation mode
        // for the update to build from the rectangle, which was left intact.
        t.m_creating = true;
        EXPECT_TRUE(t.UpdateGeometry()) << "rebuilt from its rectangle";
        EXPECT_EQ(t.m_model.size(), 6);
    }
}

TEST(solids_multisurface, DegenerateRectanglesBuildWithoutNotANumber) {
    for (Kind kind : kKinds) {
        // The cases are no width, no height, a square whose front edge is too short for the limit
        // of 10, and an empty rectangle. With no width the base vertices fall together.
        for (const QRectF& r : {QRectF(0, 0, 0, 100), QRectF(0, 0, 100, 0), QRectF(0, 0, 20, 20), QRectF()}) {
            KpMultiSurfaceSolid s = built(kind, 14, r);
            for (const QPointF& p : s.m_model)
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << nameOf(kind);
            // A drag of the front handle on coincident vertices is refused.
            s.MoveHandleTo(0, s.m_p1.x() + 50, s.m_p1.y());
            // A resize factor taken from a front edge of zero length would be infinite or not a
            // number, and would spread to the other vertices.
            s.UpdateGeometry();
            for (const QPointF& p : s.m_model)
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << nameOf(kind);
        }
    }
}

TEST(solids_multisurface, AnApexLevelWithTheCentreKeepsItsOffsetWhenTheBaseIsResized) {
    KpMultiSurfaceSolid s = built(Kind::Pyramid, 5, QRectF(0, 0, 300, 300));
    // The apex is placed 40 to the side at the centre's own height, so the pyramid has height 0
    // and a ratio taken against the height would divide by zero.
    s.m_model[5] = s.m_origin + QPointF(40, 0);
    s.ClassifyView();
    // Handle 1 and its copy are set together to match the new apex, so that the drag of handle 0
    // is the only change the update sees.
    s.m_p2 = s.m_p2Copy = QPoint(int(s.m_model[5].x()), int(s.m_model[5].y()));
    s.MoveHandleTo(0, s.m_p1.x() + 30, 0);
    EXPECT_TRUE(s.UpdateGeometry());
    EXPECT_NEAR(s.m_model[5].y(), s.m_origin.y(), 1e-3);
    EXPECT_NEAR(s.m_model[5].x() - s.m_origin.x(), 40, 1e-3);
    for (const QPointF& p : s.m_model) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

TEST(solids_multisurface, TheMinimumRectangleStartsFromTenThousand) {
    KpMultiSurfaceSolid s(Kind::Prism);
    // A solid without vertices has no extent to measure, and its right side comes out as 1.
    EXPECT_EQ(s.MinRect().right, 1);
    s.m_sides = 3;
    s.m_model = {QPointF(0, 0), QPointF(10, 0), QPointF(5, 5), QPointF(0, -5), QPointF(10, -5), QPointF(5, 0)};
    const KpArtRect r = s.MinRect();
    // The vertices span 0 to 10 across and -5 to 5 down, and the rectangle adds 5 on each side: -5
    // to 15 and -10 to 10.
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, -10);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 10);
}
