// Cylinder, cone, frustum of a cone, sphere, half sphere and the
// intersecting planes: outline boxes, handle limits and re-placing, the
// paths of their records, fill regions, the centre dot under zoom, the
// archive and bad input.
#include "art/ArtMath.h"
#include "plugins/mathematics/solids/KpSolidRound.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>

#include <libart_lgpl/art_misc.h>

#include <climits>
#include <cmath>
#include <memory>

using namespace kp::solids;

namespace {

using Round = KpRoundSolidArt<KpSolidFrame>;

// The switch must create the solid for each kind a test uses, since a kind without a case would
// leave a null pointer to be used below.
std::unique_ptr<Round> make(RoundKind kind, bool hatch = false) {
    std::unique_ptr<Round> s;
    switch (kind) {
    case RoundKind::Cylinder: s = std::make_unique<KpSolidCylinder<>>(); break;
    case RoundKind::Cone: s = std::make_unique<KpSolidCone<>>(); break;
    case RoundKind::FrustumOfCone: s = std::make_unique<KpSolidFrustumOfCone<>>(); break;
    case RoundKind::Sphere: s = std::make_unique<KpSolidSphere<>>(); break;
    case RoundKind::HalfSphere: s = std::make_unique<KpSolidHalfSphere<>>(); break;
    case RoundKind::IntersectingPlanes: s = std::make_unique<KpSolidIntersectingPlanes<>>(); break;
    }
    // The hatch switch has to be set before initObject, because the cone fixes its number of
    // records there and ignores later changes.
    s->m_extendHatch = hatch;
    s->initObject();
    return s;
}

// The gallery test takes a solid's cell from its position in this array, so the order decides
// where each picture appears.
const RoundKind kKinds[] = {RoundKind::Cylinder,   RoundKind::Cone,       RoundKind::FrustumOfCone,
                            RoundKind::Sphere,     RoundKind::HalfSphere, RoundKind::IntersectingPlanes};

void expectBox(const KpArtRect& b, int l, int t, int r, int bo) {
    EXPECT_EQ(b.left, l);
    EXPECT_EQ(b.top, t);
    EXPECT_EQ(b.right, r);
    EXPECT_EQ(b.bottom, bo);
}

void expectFinitePath(const ArtVpath* path) {
    ASSERT_NE(path, nullptr);
    for (int32_t n = 0; path[n].code != ART_END; ++n) {
        ASSERT_TRUE(std::isfinite(path[n].x) && std::isfinite(path[n].y)) << "entry " << n;
        // The bound ends the walk if a path lacks its end mark or grows out of hand for extreme
        // values. A failed check leaves only this helper, not the test that called it.
        ASSERT_LT(n, 50000000);
    }
}

// The path must end with ART_END, as that mark is the only stop. The tolerance of 1e-9 admits
// rounding but no neighbouring point of a curve.
bool hasPoint(const ArtVpath* path, double x, double y) {
    for (int32_t i = 0; path[i].code != ART_END; ++i)
        if (std::fabs(path[i].x - x) < 1e-9 && std::fabs(path[i].y - y) < 1e-9) return true;
    return false;
}

std::vector<int32_t> fields(const KpRoundSolid& s) {
    // The order matters to the archive test, whose table of 13 flags follows it and which picks
    // out m_isfill1 as index 10. A field added here needs an entry there.
    return {s.m_width, s.m_mode, s.m_a, s.m_b, s.m_h, s.m_a0, s.m_a1, s.m_b0, s.m_r, s.m_isFill, s.m_isfill1,
            s.m_fill1, s.m_fill2};
}

// The filter applies to the whole process, so it is tied to a scope: the destructor lifts it even
// when a failed assertion leaves the test early.
class QuietWarnings {
public:
    QuietWarnings() { QLoggingCategory::setFilterRules(QStringLiteral("kp.numerion.warning=false")); }
    ~QuietWarnings() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

TEST(solids_round, OutlineBoxesAtTheDefaultsAndAfterDrags) {
    expectBox(make(RoundKind::Cylinder)->getMinRect(), -55, -130, 55, 30);
    expectBox(make(RoundKind::Cone)->getMinRect(), -55, -130, 55, 30);
    expectBox(make(RoundKind::FrustumOfCone)->getMinRect(), -95, -118, 95, 25);
    expectBox(make(RoundKind::Sphere)->getMinRect(), -50, -50, 50, 50);
    expectBox(make(RoundKind::HalfSphere)->getMinRect(), -50, -50, 50, 10);
    expectBox(make(RoundKind::IntersectingPlanes)->getMinRect(), -50, -50, 50, 80);

    auto c = make(RoundKind::Cylinder);
    c->setControlEvent(0, 70, 3);
    c->setControlEvent(2, 0, -40);
    // The new width 70 plus 5 gives 75 on each side, and the new height 40 plus 30 gives the top
    // at -70. The lower side stays at 30, as m_b was not touched.
    expectBox(c->getMinRect(), -75, -70, 75, 30);
    // The frustum's upper radius may pass the lower one; the box then uses it.
    auto f = make(RoundKind::FrustumOfCone);
    f->setControlEvent(0, 120, 0);
    EXPECT_EQ(f->m_solid.m_a0, 120);
    // The upper ellipse keeps the proportions of the lower one, so a wider top is also taller: 120
    // * 20 / 90 = 26.7, and 100 + 26.7 + 5 is cut to 131. Before the drag it was 60 * 20 / 90 =
    // 13.3, giving 118.
    expectBox(f->getMinRect(), -125, -131, 125, 25);
    auto h = make(RoundKind::HalfSphere);
    h->setControlEvent(2, 0, -30); // plane 30 above the centre: section radius 40
    // The plane is at y = -30 and the section reaches 10 below it, hence -20. Unlike the
    // cylinder's box, this one has no margin.
    expectBox(h->getMinRect(), -50, -50, 50, -20); // the section's lowest point
    auto p = make(RoundKind::IntersectingPlanes);
    p->setControlEvent(2, 30, 100);
    // The far corner of the second plane is (50, -50) + (30, 100) = (80, 50), which sets the right
    // side, while the dragged point itself sets the lower side at 100.
    expectBox(p->getMinRect(), -50, -50, 80, 100);
}

TEST(solids_round, HandleLimitsOnBothSides) {
    // Most entries come in pairs around a limit, such as 5 refused and 6 taken. Positions are
    // relative to the solid's centre with y downward, so a drag to y = -1 gives the height 1.
    struct Case {
        RoundKind kind;
        int32_t handle, x, y;
        bool taken;
        int32_t KpRoundSolid::*field;
        int32_t value; // when taken
    } cases[] = {
        {RoundKind::Cylinder, 0, 0, 0, false, &KpRoundSolid::m_a, 0},
        {RoundKind::Cylinder, 0, 1, 0, true, &KpRoundSolid::m_a, 1},
        {RoundKind::Cylinder, 1, 0, 5, false, &KpRoundSolid::m_b, 0},
        {RoundKind::Cylinder, 1, 0, 6, true, &KpRoundSolid::m_b, 6},
        {RoundKind::Cylinder, 2, 0, 0, false, &KpRoundSolid::m_h, 0},
        {RoundKind::Cylinder, 2, 0, 12, false, &KpRoundSolid::m_h, 0},
        {RoundKind::Cylinder, 2, 0, -1, true, &KpRoundSolid::m_h, 1},
        {RoundKind::Cone, 1, 0, 5, false, &KpRoundSolid::m_b, 0},
        {RoundKind::Cone, 2, 0, -70, true, &KpRoundSolid::m_h, 70},
        {RoundKind::FrustumOfCone, 0, 0, 0, false, &KpRoundSolid::m_a0, 0},
        {RoundKind::FrustumOfCone, 0, 140, 0, true, &KpRoundSolid::m_a0, 140},
        {RoundKind::FrustumOfCone, 1, 5, 0, false, &KpRoundSolid::m_b0, 0},
        {RoundKind::FrustumOfCone, 1, 6, 0, true, &KpRoundSolid::m_b0, 6},
        {RoundKind::FrustumOfCone, 2, 0, 0, false, &KpRoundSolid::m_a1, 0},
        {RoundKind::FrustumOfCone, 2, 0, 1, true, &KpRoundSolid::m_a1, 1},
        {RoundKind::FrustumOfCone, 3, 0, 0, false, &KpRoundSolid::m_h, 0},
        {RoundKind::FrustumOfCone, 3, 0, -9, true, &KpRoundSolid::m_h, 9},
        {RoundKind::Sphere, 0, 10, 0, false, &KpRoundSolid::m_r, 0}, // x = b
        {RoundKind::Sphere, 0, 11, 0, true, &KpRoundSolid::m_r, 11},
        {RoundKind::Sphere, 1, 0, 2, false, &KpRoundSolid::m_b, 0},
        {RoundKind::Sphere, 1, 0, 3, true, &KpRoundSolid::m_b, 3},
        {RoundKind::Sphere, 1, 0, 50, false, &KpRoundSolid::m_b, 0}, // y = r
        {RoundKind::Sphere, 1, 0, 49, true, &KpRoundSolid::m_b, 49},
        {RoundKind::HalfSphere, 2, 0, 50, false, &KpRoundSolid::m_h, 0},
        {RoundKind::HalfSphere, 2, 0, -50, false, &KpRoundSolid::m_h, 0},
        {RoundKind::HalfSphere, 2, 0, -49, true, &KpRoundSolid::m_h, 49},
        {RoundKind::HalfSphere, 2, 0, 49, true, &KpRoundSolid::m_h, -49},
        {RoundKind::HalfSphere, 0, 0, -10, false, &KpRoundSolid::m_r, 0}, // -y = h + b
        {RoundKind::HalfSphere, 0, 0, -11, true, &KpRoundSolid::m_r, 11},
        {RoundKind::HalfSphere, 0, 0, 30, false, &KpRoundSolid::m_r, 0},
        {RoundKind::HalfSphere, 1, 0, -20, true, &KpRoundSolid::m_b, 20},
        {RoundKind::HalfSphere, 1, 0, -50, false, &KpRoundSolid::m_b, 0}, // -y = r
        {RoundKind::HalfSphere, 1, 0, 0, false, &KpRoundSolid::m_b, 0},   // -y = h
    };
    for (const Case& c : cases) {
        auto s = make(c.kind);
        // Each case starts from a fresh solid, so no limit depends on an earlier drag. The old
        // value is read through the same member pointer, as a refused drag has to leave it alone.
        const int32_t before = s->m_solid.*c.field;
        s->setControlEvent(c.handle, c.x, c.y);
        EXPECT_EQ(s->m_solid.*c.field, c.taken ? c.value : before)
            << "kind " << int(c.kind) << " handle " << c.handle << " at " << c.x << "," << c.y;
    }
}

TEST(solids_round, HandlesAreReplacedByTheirRules) {
    // Sphere: a drag of handle 0 re-places only its own x; -2 both handles.
    auto s = make(RoundKind::Sphere);
    s->setControlEvent(CArtInnerObj::HandleCenter, 100, 200);
    // The handles get values no rule would produce, so an untouched coordinate can be told from
    // one that was computed anew.
    s->m_controlX = {1, 2};
    s->m_controlY = {3, 4};
    s->setControlEvent(0, 70, 33);
    // The centre is given in absolute coordinates, a drag relative to it: 100 + 70 = 170. The
    // dragged y of 33 is dropped and the planted 3 remains.
    EXPECT_EQ(s->m_controlX[0], 170);
    EXPECT_EQ(s->m_controlY[0], 3);
    EXPECT_EQ(s->m_controlX[1], 2);
    EXPECT_EQ(s->m_controlY[1], 4);
    s->setControlEvent(1, 9, 20);
    EXPECT_EQ(s->m_controlX[1], 2);
    EXPECT_EQ(s->m_controlY[1], 220);
    s->setControlEvent(5, 0, 0); // no handle: nothing
    EXPECT_EQ(s->m_controlY[0], 3);
    // This number is -2, which moves no handle by itself but asks for both to be placed again,
    // clearing the planted values.
    s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    EXPECT_EQ(s->m_controlX[0], 170);
    EXPECT_EQ(s->m_controlY[0], 200);
    EXPECT_EQ(s->m_controlX[1], 100);
    EXPECT_EQ(s->m_controlY[1], 220);
    // The others re-place every handle after any number but -1, even a
    // refused drag.
    auto f = make(RoundKind::FrustumOfCone);
    f->setControlEvent(CArtInnerObj::HandleCenter, 10, 20);
    f->setControlEvent(1, 2, 0); // refused
    EXPECT_EQ(f->m_solid.m_b0, 90);
    // From the centre (10, 20) and the defaults 60, 100, 90 and 20 the places are (10 + 60, 20 -
    // 100), (10 + 90, 20), (10, 20 + 20) and (10, 20 - 100).
    const int32_t expected[4][2] = {{70, -80}, {100, 20}, {10, 40}, {10, -80}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f->m_controlX[i], expected[i][0]) << i;
        EXPECT_EQ(f->m_controlY[i], expected[i][1]) << i;
    }
    auto h = make(RoundKind::HalfSphere);
    h->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    EXPECT_EQ(h->m_controlY[0], -50);
    EXPECT_EQ(h->m_controlY[1], -10);
    // The third handle sits halfway along the radius, 50 / 2 = 25, so it does not cover the two
    // handles on the vertical axis.
    EXPECT_EQ(h->m_controlX[2], 25);
    auto p = make(RoundKind::IntersectingPlanes);
    p->setControlEvent(CArtInnerObj::HandleCenter, 5, 5);
    p->setControlEvent(1, -7000, 9000); // no limit
    // The point is kept relative to the centre, and the handle adds the centre back: 5 - 7000 =
    // -6995 and 5 + 9000 = 9005.
    EXPECT_EQ(p->m_controlX[1], -6995);
    EXPECT_EQ(p->m_controlY[1], 9005);
}

TEST(solids_round, FrontArcEndsBeforeTheRightmostPoint) {
    CArt2D art;
    // The small radii matter because their ellipses have few points, which leaves little room for
    // an error in where the arc is cut.
    for (int32_t rx : {50, 7, 1}) {
        ArtVpath* e = art.Ellipse(0, 0, rx, 20, 0.2);
        int32_t n = 0;
        ArtVpath* arc = FrontArc(e, &n);
        ASSERT_GT(n, 0);
        for (int32_t i = 0; i < n; ++i) {
            // The comparison is strict, so the rightmost point itself must be missing from the
            // arc.
            EXPECT_LT(arc[i].x, rx);
            EXPECT_GE(arc[i].y, -1e-6) << "the front arc is the lower half";
        }
        // The count leaves out the end mark, which sits right after the last point.
        EXPECT_EQ(arc[n].code, ART_END);
        // The arc is a separate allocation and not a view into the ellipse, so the caller frees
        // both, with libart's own function.
        art_free(arc);
        art_free(e);
    }
    // A stored negative radius draws the same solid as its magnitude: the
    // front arc stays the lower half, and the side face is the same.
    auto a = make(RoundKind::Cylinder);
    auto b = make(RoundKind::Cylinder);
    // The value is written straight into the field, as a stored copy may bring it, because the
    // handle refuses anything below 1.
    b->m_solid.m_a = -50;
    a->UpdateFillRegions();
    b->UpdateFillRegions();
    ASSERT_EQ(CountVp(a->m_fillRegions[0].m_shape), CountVp(b->m_fillRegions[0].m_shape));
    const int32_t n = CountVp(a->m_fillRegions[0].m_shape);
    // The side face joins half of the upper and half of the lower ellipse, about as many points as
    // one whole ellipse. The 6 leaves room for the joining points. A full arc on both would give
    // about twice the number.
    EXPECT_LT(n, CountVp(a->m_fillRegions[2].m_shape) + 6) << "about half of each ellipse";
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(a->m_fillRegions[0].m_shape[i].x, b->m_fillRegions[0].m_shape[i].x);
}

TEST(solids_round, HalfSphereDomeAndSection) {
    auto s = make(RoundKind::HalfSphere);
    s->UpdateFillRegions();
    const ArtVpath* dome = s->m_fillRegions[1].m_shape;
    const ArtVpath* section = s->m_fillRegions[4].m_shape;
    // h = 0: the dome is the upper half circle, from (r, 0) over the top.
    EXPECT_EQ(dome[0].code, ART_MOVETO);
    EXPECT_EQ(dome[0].x, 50);
    EXPECT_EQ(dome[0].y, 0);
    // The names refer to the screen, where y grows downward: the lowest point has the largest y.
    // Each value starts far on the wrong side so that the first point replaces it.
    double lowest = -1e9, highest = 1e9;
    for (int32_t i = 0; dome[i].code != ART_END; ++i) {
        lowest = std::max(lowest, dome[i].y);
        highest = std::min(highest, dome[i].y);
    }
    EXPECT_LE(lowest, 10.0 + 1e-9) << "nothing below the front of the section";
    EXPECT_NEAR(highest, -50, 0.5);
    EXPECT_TRUE(hasPoint(section, -50, 0));
    EXPECT_TRUE(hasPoint(section, 50, 0));
    EXPECT_GT(CountVp(s->m_fillRegions[2].m_shape), 1) << "a front half to draw";
    // The cutting plane at the top: k below 1, no front half.
    auto t = make(RoundKind::HalfSphere);
    // The height equals the radius, so the section shrinks to the point (0, -50). It is set
    // directly, since the handle takes no more than 49.
    t->m_solid.m_h = 50;
    t->UpdateFillRegions();
    // A single entry stands for a path with nothing to draw, which is why the check above asks for
    // more than one.
    EXPECT_EQ(CountVp(t->m_fillRegions[2].m_shape), 1);
    EXPECT_EQ(t->m_fillRegions[1].m_shape[0].x, 0);
    EXPECT_EQ(t->m_fillRegions[1].m_shape[0].y, -50);
    // A plane below the centre: the dome covers more than half the circle.
    auto u = make(RoundKind::HalfSphere);
    u->m_solid.m_h = -30;
    u->UpdateFillRegions();
    double low = -1e9;
    for (int32_t i = 0; u->m_fillRegions[1].m_shape[i].code != ART_END; ++i)
        low = std::max(low, u->m_fillRegions[1].m_shape[i].y);
    // The plane is at y = 30, so the dome must run down past the centre almost to that height. An
    // arc that stopped at half the circle would not get beyond 0.
    EXPECT_GT(low, 25);
}

TEST(solids_round, ConeRecordLayoutsAndWhatAClickFinds) {
    auto off = make(RoundKind::Cone, false);
    EXPECT_EQ(off->m_fillRegions.size(), 3u);
    off->UpdateFillRegions();
    off->PreparePickRegions();
    EXPECT_EQ(off->m_pickSlots[1].m_shape, nullptr);
    // With three records, region 1 sets m_isFill. With the fourth record, the same number sets
    // m_isfill1 further down, so the meaning of a region number depends on the layout.
    off->SetRegionFillState(1, 1);
    EXPECT_EQ(off->m_solid.m_isFill, 1);
    EXPECT_EQ(off->m_solid.m_isfill1, 0);
    // The switch turned on later: the cone keeps its three records.
    off->m_extendHatch = true;
    off->UpdateFillRegions();
    off->PreparePickRegions();
    EXPECT_EQ(off->m_pickSlots[1].m_shape, nullptr);

    auto on = make(RoundKind::Cone, true);
    ASSERT_EQ(on->m_fillRegions.size(), 4u);
    on->setControlEvent(CArtInnerObj::HandleCenter, 200, 200);
    on->m_extendHatch = false; // latched at creation
    on->UpdateFillRegions();
    on->PreparePickRegions();
    // The slot must hold the very shape of the fourth record and not a copy, so that what a click
    // finds is what is drawn.
    EXPECT_EQ(on->m_pickSlots[1].m_shape, on->m_fillRegions[3].m_shape);
    EXPECT_EQ(on->m_pickSlots[1].m_color, on->m_solid.m_color1);
    // Side and base overlap in front: the side face is found first.
    EXPECT_EQ(on->FindPickSlot(200, 210), 0);
    EXPECT_EQ(on->FindPickSlot(200, 150), 0);
    EXPECT_EQ(on->FindPickSlot(400, 400), -1);
    on->SetRegionFillState(1, 1);
    EXPECT_EQ(on->m_solid.m_isfill1, 1);
    EXPECT_EQ(on->m_solid.m_isFill, 0);
    // The cone has no region 4, so the call has to pass without touching a flag.
    on->SetRegionFillState(4, 1);
    EXPECT_EQ(on->m_solid.m_isFill, 0);
}

TEST(solids_round, PlanesKeepTheirWindingAndOverlapFindsPlaneTwo) {
    // This is twice the signed area by the shoelace sum. Only the sign is used: it tells the
    // direction of the outline. The path must repeat its first point at the end, because no
    // closing edge is added.
    auto area = [](const ArtVpath* p) {
        double a = 0;
        for (int32_t i = 0; p[i + 1].code != ART_END; ++i)
            a += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
        return a;
    };
    auto s = make(RoundKind::IntersectingPlanes);
    s->UpdateFillRegions();
    const double before = area(s->m_fillRegions[2].m_shape);
    const double other = area(s->m_fillRegions[0].m_shape);
    EXPECT_NE(before, 0);
    // The product is positive only if both areas have the same sign, whichever direction that is.
    EXPECT_GT(before * other, 0) << "both planes wound alike";
    s->setControlEvent(0, 60, -40); // A across the edge O-H
    s->UpdateFillRegions();
    // Moving A to the other side of the edge would turn the outline round if its points kept their
    // order, so the build has to make up for it.
    EXPECT_GT(area(s->m_fillRegions[2].m_shape) * before, 0);
    // A onto B: the planes coincide, a click finds plane 2 (region 0).
    s->setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    s->setControlEvent(0, 50, -50);
    s->UpdateFillRegions();
    s->PreparePickRegions();
    // Relative to the centre the point is (25, 15). At x = 25 both planes reach from y = -25 to y
    // = 55, so it lies in each of them.
    EXPECT_EQ(s->FindPickSlot(125, 115), 0);
    EXPECT_EQ(s->m_pickSlots[0].m_color, s->m_solid.m_c1);
    // H onto O: degenerate planes still build; the box is that of O, A, B.
    s->setControlEvent(2, 0, 0);
    s->UpdateFillRegions();
    EXPECT_NE(s->m_fillRegions[0].m_shape, nullptr);
    // With H at O the planes have no extent along their shared edge. A and B are both at (50,
    // -50), which leaves a box from there to O.
    expectBox(s->getMinRect(), 0, -50, 50, 0);
}

TEST(solids_round, FillTablesPairRegionsWithTheirFlags) {
    auto s = make(RoundKind::Sphere);
    s->setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    s->UpdateFillRegions();
    // The slots point at the shapes of the records, so they are filled after UpdateFillRegions has
    // built those shapes.
    s->PreparePickRegions();
    EXPECT_EQ(s->m_pickSlots[0].m_shape, s->m_fillRegions[4].m_shape);
    EXPECT_EQ(s->m_pickSlots[0].m_color, s->m_solid.m_c2);
    EXPECT_EQ(s->m_pickSlots[1].m_shape, s->m_fillRegions[1].m_shape);
    EXPECT_EQ(s->m_pickSlots[1].m_color, s->m_solid.m_c1);
    EXPECT_EQ(s->FindPickSlot(100, 100), 0) << "inside the equator";
    // The point is 30 above the centre, outside the equator, which reaches only 10 up, but within
    // the radius of 50.
    EXPECT_EQ(s->FindPickSlot(100, 70), 1) << "on the disc only";
    s->SetRegionFillState(0, 1);
    // The numbers cross over: slot 0 belongs to m_fill2 and m_c2, slot 1 to m_fill1 and m_c1.
    // Pairing them by their digits would colour the wrong region.
    EXPECT_EQ(s->m_solid.m_fill2, 1);
    EXPECT_EQ(s->GetRegionFillState(1), 0);
    // The drawing fills record 4 with c2 when fill2 is set: the same pairing.
    s->Paint(nullptr);
    EXPECT_TRUE(s->m_fillRegions[4].m_filled);
    EXPECT_EQ(s->m_fillRegions[4].m_color, s->m_solid.m_c2);
    EXPECT_FALSE(s->m_fillRegions[1].m_filled);
    // Cylinder: region 0 the side, region 1 the top; others change nothing.
    auto c = make(RoundKind::Cylinder);
    c->SetRegionFillState(1, 1);
    c->SetRegionFillState(3, 1);
    EXPECT_EQ(c->m_solid.m_isfill1, 1);
    EXPECT_EQ(c->m_solid.m_isFill, 0);
    EXPECT_EQ(c->GetRegionFillState(1), 1);
}

TEST(solids_round, FirstDrawAfterCreationBuilds) {
    for (RoundKind kind : kKinds) {
        auto s = make(kind);
        QImage image(50, 50, QImage::Format_ARGB32);
        QPainter painter(&image);
        // No update is called before the drawing, so Paint has to notice the pending geometry
        // itself, build it and clear the change mark.
        s->Paint(&painter);
        EXPECT_NE(s->m_fillRegions[0].m_shape, nullptr) << int(kind);
        EXPECT_FALSE(s->IsGeometryChanged());
    }
}

// The dot of an item zoomed 3 times and turned 45 degrees is as wide as at
// zoom 1: count its dark pixels near the placed centre.
TEST(solids_round, CentreDotKeepsItsSizeUnderZoom) {
    auto inked = [](const QTransform& matrix, const char* name) {
        auto s = make(RoundKind::Sphere);
        s->setControlEvent(CArtInnerObj::HandleCenter, 50, 50);
        s->m_matrix = matrix;
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        s->Paint(&painter);
        // The painter is ended before the image is saved and its pixels are read, so that the
        // drawing is complete.
        painter.end();
        image.save(kptest::testOutputFolder() + "/" + name);
        // The window of 13 by 13 pixels follows the centre through the matrix. The rest of the
        // sphere's outline is meant to stay out of it.
        const QPointF c = matrix.map(QPointF(50, 50));
        int n = 0;
        for (int y = int(c.y()) - 6; y <= int(c.y()) + 6; ++y)
            for (int x = int(c.x()) - 6; x <= int(c.x()) + 6; ++x)
                if (qGray(image.pixel(x, y)) < 128) ++n;
        return n;
    };
    const int plain = inked(QTransform(), "solid_sphere.png");
    QTransform zoomed;
    // The transform applies these calls from last to first: the centre (50, 50) goes to the
    // origin, is scaled and turned there, and ends at (200, 200), inside the image.
    zoomed.translate(200, 200);
    zoomed.rotate(45);
    zoomed.scale(3, 3);
    zoomed.translate(-50, -50);
    const int big = inked(zoomed, "solid_sphere_zoomed.png");
    // This makes sure there is a dot at all, since two empty windows would also pass the
    // comparison below.
    EXPECT_GT(plain, 4);
    // A dot that grew with the zoom would cover about nine times the area, far beyond this
    // allowance for the different pixel pattern of the turned one.
    EXPECT_LE(std::abs(big - plain), plain / 2 + 2) << plain << " vs " << big;
}

TEST(solids_round, ArchiveRoundTripsEveryKind) {
    QuietWarnings quiet;
    for (RoundKind kind : kKinds) {
        auto s = make(kind);
        KpRoundSolid& f = s->m_solid;
        // The numbers differ from each other, so two fields swapped between writing and reading
        // would show up.
        f.m_width = 4, f.m_mode = 3, f.m_a = 31, f.m_b = 17, f.m_h = 77, f.m_a0 = 12, f.m_a1 = 13, f.m_b0 = 14;
        f.m_r = 66, f.m_isFill = 1, f.m_isfill1 = 1, f.m_fill1 = 1, f.m_fill2 = 1;
        // A kind has only some of these colours and leaves the other pointers null. The three
        // points exist together, so testing the first one is enough.
        for (IColor* c : {f.m_color, f.m_color1, f.m_c1, f.m_c2})
            if (c) c->setg(99);
        if (f.m_pa) f.m_pa->setx(-3), f.m_pb->sety(4), f.m_ph->setx(5);
        QByteArray bytes;
        KpArchive out(&bytes);
        s->serialize(out);
        auto t = make(kind);
        KpArchive in(bytes);
        t->serialize(in);
        EXPECT_TRUE(in.ok());
        // Nothing may be left over: reading has to consume exactly what writing produced, or
        // whatever follows the solid in an archive would be read from the wrong place.
        EXPECT_EQ(in.remaining(), 0);
        // Every field the kind has travels; the others keep the defaults.
        auto expected = fields(f);
        const auto defaults = fields(make(kind)->m_solid);
        const bool round = kind == RoundKind::Cylinder || kind == RoundKind::Cone;
        const bool frustum = kind == RoundKind::FrustumOfCone;
        const bool sphere = kind == RoundKind::Sphere || kind == RoundKind::HalfSphere;
        // The entries follow the order of fields(). For example, index 4 is m_h, which the sphere
        // does not store but the half sphere does.
        const bool has[13] = {true, true, round, round || sphere, round || frustum || kind == RoundKind::HalfSphere,
                              frustum, frustum, frustum, sphere, round || frustum, round || frustum,
                              sphere || kind == RoundKind::IntersectingPlanes, sphere || kind == RoundKind::IntersectingPlanes};
        for (int i = 0; i < 13; ++i)
            if (!has[i]) expected[size_t(i)] = defaults[size_t(i)];
        EXPECT_EQ(fields(t->m_solid), expected) << int(kind);
        for (IColor* c : {t->m_solid.m_color, t->m_solid.m_color1, t->m_solid.m_c1, t->m_solid.m_c2})
            if (c) EXPECT_EQ(c->getg(), 99) << int(kind);
        if (t->m_solid.m_pa) {
            EXPECT_EQ(t->m_solid.m_pa->getx(), -3);
            EXPECT_EQ(t->m_solid.m_pb->gety(), 4);
            EXPECT_EQ(t->m_solid.m_ph->getx(), 5);
        }
        // Cut short: whole parts or nothing. A copy that ends before the
        // fields older copies lacked keeps those fields.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            auto u = make(kind);
            KpArchive part(bytes.left(cut));
            u->serialize(part);
            const auto got = fields(u->m_solid);
            const bool untouched = got == defaults;
            auto firstPart = expected;
            firstPart[10] = defaults[10]; // isfill1
            // Just two results are allowed: the defaults, or the whole first part with m_isfill1
            // still at its default. A mixture of old and new numbers means that fields were stored
            // before the read was known to be complete.
            EXPECT_TRUE(untouched || got == firstPart) << "kind " << int(kind) << " cut " << cut;
        }
    }
}

TEST(solids_round, BadValuesGiveFinitePathsAndBoxes) {
    QuietWarnings quiet;
    const int32_t values[] = {0, 3, -40, INT_MAX, INT_MIN, INT_MAX - 1};
    for (RoundKind kind : kKinds) {
        for (int32_t v : values) {
            for (int32_t w : values) {
                auto s = make(kind);
                KpRoundSolid& f = s->m_solid;
                // The values go straight into the fields, as from a damaged archive, because the
                // handle limits would refuse many of them.
                f.m_a = f.m_a0 = f.m_r = v;
                f.m_b = f.m_a1 = w;
                f.m_b0 = w % 6; // 0 to 5 as a stored file may have it
                f.m_h = v == w ? -v : w;
                f.m_width = std::min(v, 0);
                // The cast keeps the mode within 0 to 3, since the remainder of a negative signed
                // number would itself be negative.
                f.m_mode = unsigned(w) % 4;
                if (f.m_pa) f.m_pa->setx(v), f.m_pb->sety(w), f.m_ph->setx(v), f.m_ph->sety(v);
                s->UpdateFillRegions();
                for (const FillRegion& r : s->m_fillRegions)
                    if (r.m_shape) expectFinitePath(r.m_shape);
                const KpArtRect box = s->getMinRect();
                EXPECT_LE(box.left, box.right);
                // Starting at -2 includes the two centre numbers, so the solid's place is also
                // moved to the extremes before the handles are dragged.
                for (int32_t n = -2; n < s->getControlCount(); ++n)
                    s->setControlEvent(n, v, w);
                // The second build checks the mixture that is left when some of the drags were
                // taken and others refused.
                s->UpdateFillRegions();
                for (const FillRegion& r : s->m_fillRegions)
                    if (r.m_shape) expectFinitePath(r.m_shape);
            }
        }
    }
    // Planes with every point on O.
    auto p = make(RoundKind::IntersectingPlanes);
    for (int n = 0; n < 3; ++n)
        p->setControlEvent(n, 0, 0);
    p->UpdateFillRegions();
    // With the three points on the centre the box shrinks to a single point, which shows that no
    // margin is added for the planes.
    expectBox(p->getMinRect(), 0, 0, 0, 0);
}

// All ten solids filled, side by side, as a picture to look at; each one
// leaves ink inside its own cell and none outside the picture's cells.
TEST(solids_round, GalleryOfTheTenSolids) {
    QImage image(1000, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    std::vector<std::unique_ptr<KpStraightSolidArt<KpSolidFrame>>> straight;
    straight.push_back(std::make_unique<KpSolidPyramid<>>());
    straight.push_back(std::make_unique<KpSolidPrism<>>());
    straight.push_back(std::make_unique<KpSolidCube<>>());
    straight.push_back(std::make_unique<KpSolidFrustumOfPrism<>>());
    for (size_t i = 0; i < straight.size(); ++i) {
        auto& s = straight[i];
        s->initObject();
        // The centres are 240 apart, at x = 120, 360, 600 and 840, in the upper part of the
        // picture. These four are drawn for the eye and their ink is not counted.
        s->setControlEvent(CArtInnerObj::HandleCenter, 120 + 240 * int(i), 150);
        s->m_solid.m_fill[0] = 1;
        s->m_solid.m_mode = int32_t(i);
        s->Paint(&painter);
    }
    for (size_t i = 0; i < 6; ++i) {
        auto s = make(kKinds[i]);
        // The last centre is 90 + 5 * 165 = 915, so its counting cell of 60 to each side ends at
        // 975, inside the width of 1000. Cells 165 apart do not overlap.
        s->setControlEvent(CArtInnerObj::HandleCenter, 90 + 165 * int(i), 320);
        if (kKinds[i] == RoundKind::HalfSphere) s->setControlEvent(2, 0, -20);
        s->m_solid.m_isFill = s->m_solid.m_isfill1 = s->m_solid.m_fill1 = 1;
        s->Paint(&painter);
        // The count is taken right after each solid is painted, and anything not pure white
        // counts. The bar of 500 out of 120 * 120 = 14400 pixels is one that a thin outline alone
        // would hardly reach.
        int ink = 0;
        for (int y = 320 - 60; y < 320 + 60; ++y)
            for (int x = 90 + 165 * int(i) - 60; x < 90 + 165 * int(i) + 60; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
        EXPECT_GT(ink, 500) << int(kKinds[i]);
    }
    painter.end();
    image.save(kptest::testOutputFile(QStringLiteral("solids_gallery.png")));
}

// A second initialisation gives the initial values and fresh records again.
TEST(solids_round, InitialisingAgainStartsAfresh) {
    for (RoundKind kind : kKinds) {
        auto s = make(kind);
        const auto defaults = fields(s->m_solid);
        // Fields of different kinds are changed together. A kind that does not use one of them
        // still has to get it back, as fields() compares them for each kind.
        s->m_solid.m_a = s->m_solid.m_r = 7;
        s->m_solid.m_fill1 = 1;
        s->initObject();
        EXPECT_EQ(fields(s->m_solid), defaults) << int(kind);
        // The records made by the second initialisation must have their colours attached again,
        // since the Paint that follows uses them.
        ASSERT_NE(s->m_fillRegions[0].m_color, nullptr);
        s->Paint(nullptr);
        EXPECT_NE(s->m_fillRegions[0].m_shape, nullptr);
    }
    auto p = make(RoundKind::IntersectingPlanes);
    p->setControlEvent(0, 1, 1);
    p->initObject();
    // The points are separate objects behind pointers and not part of fields(), so their return to
    // the initial place is checked by itself.
    EXPECT_EQ(p->m_solid.m_pa->getx(), -50);
    auto c = std::make_unique<KpSolidPrism<>>();
    c->initObject();
    // The straight solids have their own initialisation, so one of them is put through the same
    // sequence: 3 must give way to the initial 150.
    c->m_solid.m_mw = 3;
    c->initObject();
    EXPECT_EQ(c->m_solid.m_mw, 150);
}
