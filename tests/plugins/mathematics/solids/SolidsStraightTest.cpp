// The straight-edged solids in the fixed solid view: projected vertices,
// outline boxes and handles at their defaults, face rings, edge paths and
// outlines, handle drags, fill states, the archive and bad input.
#include "art/ArtMath.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLoggingCategory>
#include <QImage>
#include <QPainter>

#include <libart_lgpl/art_misc.h>

#include <climits>
#include <cmath>
#include <memory>

using namespace kp::solids;

namespace {

using Solid = KpStraightSolidArt<KpSolidFrame>;

// Hands each concrete kind back through the shared base, so one test body can loop over kinds.
// initObject runs before the caller sees the solid, and the tests take the state after it as the
// defaults.
std::unique_ptr<Solid> make(StraightKind kind) {
    std::unique_ptr<Solid> s;
    switch (kind) {
    case StraightKind::Pyramid: s = std::make_unique<KpSolidPyramid<>>(); break;
    case StraightKind::Prism: s = std::make_unique<KpSolidPrism<>>(); break;
    case StraightKind::Cube: s = std::make_unique<KpSolidCube<>>(); break;
    case StraightKind::FrustumOfPrism: s = std::make_unique<KpSolidFrustumOfPrism<>>(); break;
    }
    s->initObject();
    return s;
}

const StraightKind kKinds[] = {StraightKind::Pyramid, StraightKind::Prism, StraightKind::Cube,
                               StraightKind::FrustumOfPrism};

// Compares exactly, with no tolerance: projected points are whole pixels, so a change in rounding
// by one pixel fails the tests.
bool same(const KpArtPoint& a, const KpArtPoint& b) { return a.x == b.x && a.y == b.y; }

// A value snapshot for checking that an event left the parameters alone. The defaulted comparison
// covers every field, the double exactly. Of the fill flags only the first is kept, and colours
// are not part of it, so tests that care about those check them separately.
struct Params {
    int32_t width, mode, a, b, h, fill, angle;
    double s;
    bool operator==(const Params&) const = default;
};
// The braces fill Params by position, so this order has to follow the field order: a, b and h come
// from m_mw, m_mh and m_mz.
Params params(const KpStraightSolid& s) {
    return {s.m_width, s.m_mode, s.m_mw, s.m_mh, s.m_mz, s.m_fill[0], s.m_angle, s.m_scale};
}

// Every coordinate finite, the path ended within a sane count.
void expectFinitePath(const ArtVpath* path) {
    // An ASSERT in a helper leaves only the helper. The calling test runs on and is still marked
    // as failed.
    ASSERT_NE(path, nullptr);
    int32_t n = 0;
    for (; path[n].code != ART_END; ++n) {
        ASSERT_TRUE(std::isfinite(path[n].x) && std::isfinite(path[n].y)) << "entry " << n;
        // Bounds the walk, so a path without its end entry fails here instead of being read on and
        // on.
        ASSERT_LT(n, 50000000);
    }
}

// Turns a closed face path into its distinct corners. The end entry is not copied, and the last
// point is dropped because it repeats the first: a four-cornered face gives four points. An empty
// path gives an empty list.
std::vector<KpArtPoint> ringPoints(const ArtVpath* path) {
    std::vector<KpArtPoint> pts;
    for (int32_t i = 0; path[i].code != ART_END; ++i)
        pts.push_back({int32_t(path[i].x), int32_t(path[i].y)});
    if (!pts.empty()) pts.pop_back(); // the closing point
    return pts;
}

// The shoelace sum, whose sign tells the direction of travel. (0,0), (1,0), (1,1) adds 0 + 1 + 0
// and gives 0.5; the same corners in reverse give -0.5. The modulo joins the last corner to the
// first, and the casts make the products doubles, so large coordinates cannot overflow an integer.
double signedArea(const std::vector<KpArtPoint>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const KpArtPoint& q = p[i];
        const KpArtPoint& r = p[(i + 1) % p.size()];
        a += double(q.x) * r.y - double(r.x) * q.y;
    }
    return a / 2;
}

// The warnings bad input is expected to log.
class QuietWarnings {
public:
    // Filter rules belong to the whole process, not to this object, so the guard has to be a named
    // local that lives until the end of the test. The destructor replaces the rules again, also
    // when an ASSERT leaves the test early.
    QuietWarnings() { QLoggingCategory::setFilterRules(QStringLiteral("kp.numerion.warning=false")); }
    ~QuietWarnings() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

// --- the view and the defaults -------------------------------------------------------

TEST(solids_straight, ProjectionOfTheUnitAxes) {
    // Up on the screen is negative y, so a height of 100 lands at -94. Turning by 90 degrees
    // carries the first axis onto the second: (100, 0) at 90 gives the same (-35, -31) as (0, 100)
    // at 0. The angles 360 and -270 check that whole turns drop out. (-50, -50) is a base corner
    // of the default cube.
    struct Case {
        double u, v, h;
        int32_t angle;
        KpArtPoint p;
    } cases[] = {
        {0, 0, 0, 0, {0, 0}},        {100, 0, 0, 0, {93, -11}},   {0, 100, 0, 0, {-35, -31}},
        {0, 0, 100, 0, {0, -94}},    {100, 0, 0, 90, {-35, -31}}, {-50, -50, 0, 0, {-29, 21}},
        {100, 0, 0, 360, {93, -11}}, {100, 0, 0, -270, {-35, -31}},
    };
    for (const Case& c : cases) {
        const KpArtPoint p = SolidProject(c.u, c.v, c.h, c.angle);
        EXPECT_TRUE(same(p, c.p)) << c.u << "," << c.v << "," << c.h << " at " << c.angle << ": " << p.x << "," << p.y;
    }
    // The rotate handles' inverse and rule: a drag onto the creation point at
    // angle 0 gives -85.
    struct Inverse {
        // Zero maps to zero, and the negated point (-93, 11) gives the negated result of (93,
        // -11), so rounding has to be symmetric about zero.
        int32_t x, y;
        KpArtPoint pq;
    } inverses[] = {{93, -11, {75, -63}}, {0, 0, {0, 0}}, {-93, 11, {-75, 63}}, {0, -100, {-106, -280}}};
    for (const Inverse& c : inverses) {
        const KpArtPoint pq = SolidInverse(c.x, c.y);
        EXPECT_TRUE(same(pq, c.pq)) << c.x << "," << c.y << ": " << pq.x << "," << pq.y;
    }
    EXPECT_EQ(RotateRule(0, 0, 0), -85);
    // The third argument is subtracted: -85 at 0 becomes -85 - 90 = -175 at 90, with no wrap into
    // a positive range.
    EXPECT_EQ(RotateRule(0, 0, 90), -175);
}

TEST(solids_straight, DefaultsOfEveryKind) {
    struct Case {
        // The vertices list the four base corners first, then the apex or the four top corners in
        // the same order. The box is the extent of the vertices widened by 5 on each side: the
        // pyramid spans x -64 to 64 and y -94 to 21, which gives -69, -99, 69, 26. The last handle
        // of each kind is the rotate handle and sits on base corner 2.
        StraightKind kind;
        std::vector<KpArtPoint> vertices;
        KpArtRect box;
        std::vector<KpArtPoint> handles;
    } cases[] = {
        {StraightKind::Pyramid,
         {{-29, 21}, {64, 9}, {29, -21}, {-64, -9}, {0, -94}},
         {-69, -99, 69, 26},
         {{46, -5}, {-17, -15}, {0, -94}, {29, -21}}},
        {StraightKind::Prism,
         {{-52, 24}, {87, 6}, {52, -24}, {-87, -6}, {-52, -69}, {87, -87}, {52, -118}, {-87, -101}},
         {-92, -123, 92, 29},
         {{70, -8}, {-17, -15}, {0, -94}, {52, -24}}},
        {StraightKind::Cube,
         {{-29, 21}, {64, 9}, {29, -21}, {-64, -9}, {-29, -72}, {64, -84}, {29, -115}, {-64, -103}},
         {-69, -120, 69, 26},
         {{46, -5}, {29, -21}}},
        {StraightKind::FrustumOfPrism,
         {{-29, 21}, {64, 9}, {29, -21}, {-64, -9}, {-14, -83}, {32, -89}, {14, -105}, {-32, -99}},
         {-69, -110, 69, 26},
         {{46, -5}, {-17, -15}, {0, -94}, {29, -21}}},
    };
    for (const Case& c : cases) {
        auto s = make(c.kind);
        SCOPED_TRACE(int(c.kind));
        KpArtPoint v[8];
        // The count is asserted before the loop, because a wrong count would let it compare
        // entries that Vertices never wrote. Eight entries are enough for each kind; the pyramid
        // uses five.
        ASSERT_EQ(s->m_solid.Vertices(v), int32_t(c.vertices.size()));
        for (size_t i = 0; i < c.vertices.size(); ++i)
            EXPECT_TRUE(same(v[i], c.vertices[i])) << "vertex " << i << ": " << v[i].x << "," << v[i].y;
        // Corner 2 has the smallest y of the base, for example -21 in the pyramid against 21, 9
        // and -9. This choice decides which edges count as hidden.
        EXPECT_EQ(BackCorner(v), 2);
        const KpArtRect box = s->getMinRect();
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        EXPECT_EQ(s->m_solid.m_box.top, c.box.top);
        ASSERT_EQ(s->getControlCount(), int32_t(c.handles.size()));
        // Stored handles are absolute: placed at the creation point's offset.
        s->setControlEvent(CArtInnerObj::HandleCenter, 300, 200);
        // The centre has to be set first, since this event places the handles around it: the
        // pyramid's handle 0 with offset (46, -5) is stored as (346, 195).
        s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
        for (size_t i = 0; i < c.handles.size(); ++i) {
            EXPECT_EQ(s->m_controlX[qsizetype(i)], 300 + c.handles[i].x) << "handle " << i;
            EXPECT_EQ(s->m_controlY[qsizetype(i)], 200 + c.handles[i].y) << "handle " << i;
        }
    }
}

TEST(solids_straight, PyramidAnswersItsHandleOffsetsAndTheCreationPoint) {
    auto s = make(StraightKind::Pyramid);
    // A centre away from zero tells the two kinds of answer apart: handles 0 to 3 are reported as
    // offsets without 41 and -7 added, while index -1 returns the centre itself.
    s->setControlEvent(CArtInnerObj::HandleCenter, 41, -7);
    const KpArtPoint expected[4] = {{46, -5}, {-17, -15}, {0, -94}, {29, -21}};
    for (int32_t n = 0; n < 4; ++n) {
        int32_t x = 1234, y = 1234;
        s->getControlEvent(n, &x, &y);
        EXPECT_TRUE(same({x, y}, expected[n])) << n;
    }
    int32_t x = 0, y = 0;
    s->getControlEvent(-1, &x, &y);
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, -7);
    // 77 is a marker: an index past the last handle must leave both outputs as the caller set
    // them.
    x = y = 77;
    s->getControlEvent(4, &x, &y);
    EXPECT_EQ(x, 77);
    // The prism has only the move handle's answer.
    auto p = make(StraightKind::Prism);
    x = y = 77;
    p->getControlEvent(0, &x, &y);
    EXPECT_EQ(x, 77);
}

TEST(solids_straight, BackCornerTiesGoToTheLowerIndex) {
    // The back corner is the base corner with the smallest y, and a later corner has to be
    // strictly smaller to replace an earlier one. The y values 9, 3, 3, 9 have their minimum at 1
    // and 2 and give 1; four equal values give 0.
    struct Case {
        KpArtPoint base[4];
        int32_t k;
    } cases[] = {
        {{{0, 5}, {1, 5}, {2, 9}, {3, 9}}, 0},
        {{{0, 9}, {1, 3}, {2, 3}, {3, 9}}, 1},
        {{{0, 9}, {1, 9}, {2, 9}, {3, -4}}, 3},
        {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackCorner(c.base), c.k);
}

// --- handles ----------------------------------------------------------------------------

TEST(solids_straight, HeightHandleTakesOnlyDragsAboveTheBase) {
    // The cube is left out because it has only two handles, so index 2 does not exist there.
    for (StraightKind kind : {StraightKind::Pyramid, StraightKind::Prism, StraightKind::FrustumOfPrism}) {
        auto s = make(kind);
        s->setControlEvent(2, 0, -50);
        // The height is the negated y of the drag point, not the height whose projection lands
        // there: a height of 50 would be drawn only about 47 pixels up.
        EXPECT_EQ(s->m_solid.m_mz, 50);
        // Zero is refused just like a point below the base, so a drag cannot flatten the solid.
        // The height stays at the last accepted 50.
        s->setControlEvent(2, 3, 0);
        EXPECT_EQ(s->m_solid.m_mz, 50);
        s->setControlEvent(2, 3, 40);
        EXPECT_EQ(s->m_solid.m_mz, 50);
        // PutHeight gets the object's handle records and updates the stored handle as well as the
        // parameter, so no placing event is needed afterwards.
        s->m_solid.PutHeight(s->records(), 120);
        EXPECT_EQ(s->m_solid.m_mz, 120);
        EXPECT_EQ(s->m_controlY[2], SolidProject(0, 0, 120, 0).y);
    }
}

TEST(solids_straight, ReplacingHandlesChangesNoParameter) {
    for (StraightKind kind : kKinds) {
        auto s = make(kind);
        // Written straight into the fields, so the stored handles are stale until the event below.
        // Its arguments 5 and 9 must not reach any parameter.
        s->m_solid.m_mw = 77;
        s->m_solid.m_angle = 33;
        const Params before = params(s->m_solid);
        s->setControlEvent(CArtInnerObj::HandleRotateCenter, 5, 9);
        EXPECT_EQ(params(s->m_solid), before);
        // The handles follow the parameters as they stand.
        KpArtPoint p;
        // HandleOffset answers relative to the creation point. It can be compared directly with
        // the absolute lists here only because the centre was not moved.
        s->m_solid.HandleOffset(0, &p);
        EXPECT_EQ(s->m_controlX[0], p.x);
        EXPECT_EQ(s->m_controlY[0], p.y);
    }
}

// A press and release without moving hands the stored handle position over
// as the drag point: no parameter may change, on any handle of any kind.
TEST(solids_straight, PressAndReleaseOnEveryHandleChangesNothing) {
    for (StraightKind kind : kKinds) {
        // Turned solids put the handles on rounded pixels from which the parameter cannot be
        // recovered exactly. 37 is off both axes, 200 is past a half turn and -370 is a negative
        // angle beyond a full turn, which must not be reduced on the way.
        for (int32_t angle : {0, 37, 200, -370}) {
            auto s = make(kind);
            s->m_solid.m_angle = angle;
            s->setControlEvent(CArtInnerObj::HandleCenter, 123, 456);
            s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
            const Params before = params(s->m_solid);
            for (int32_t n = 0; n < s->getControlCount(); ++n) {
                // Drag points are relative to the creation point while the lists are absolute, so
                // the centre is taken off again.
                const int32_t x = s->m_controlX[n] - 123, y = s->m_controlY[n] - 456;
                s->setControlEvent(n, x, y);
                // Closes the grab, so that the next handle in the loop starts one of its own.
                s->m_solid.EndHandleDrag();
                EXPECT_EQ(params(s->m_solid), before) << "kind " << int(kind) << " angle " << angle << " handle " << n;
            }
        }
    }
}

TEST(solids_straight, DragsMoveTheParameterByTheChangeFromTheGrab) {
    auto s = make(StraightKind::Prism);
    s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    // Handle 0 sits at (70, -8): 20 pixels farther out along its direction
    // grows a by about 40, and back to the grab point gives a = 150 again.
    const int32_t x0 = s->m_controlX[0], y0 = s->m_controlY[0];
    s->setControlEvent(0, x0 + 20, y0);
    // The handle sits at half of a, so 20 pixels count about twice: 150 + 40 = 190. The tolerance
    // of 3 covers rounding and the slight slope of the handle's direction.
    EXPECT_NEAR(s->m_solid.m_mw, 190, 3);
    // Still the same drag, as EndHandleDrag has not been called. The value is worked out from the
    // grab and not added up step by step, so the way back gives exactly 150 with no rounding left
    // over.
    s->setControlEvent(0, x0, y0);
    EXPECT_EQ(s->m_solid.m_mw, 150);
    s->m_solid.EndHandleDrag();
    // The rotate handle: a drag changes the angle, the way back restores it.
    s->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    const int32_t rx = s->m_controlX[3], ry = s->m_controlY[3];
    s->setControlEvent(3, rx + 30, ry + 30);
    // Only asks for some change, so the test does not fix how pixels convert to degrees. The exact
    // check is the return to 0 below.
    EXPECT_NE(s->m_solid.m_angle, 0);
    s->setControlEvent(3, rx, ry);
    EXPECT_EQ(s->m_solid.m_angle, 0);
    // Without a stored handle to grab (lists never placed) the grab point is
    // the handle's own projected position.
    auto c = make(StraightKind::Cube);
    c->m_controlX.clear();
    c->m_controlY.clear();
    // (46, -5) is where handle 0 of a default cube projects, so the change from the grab is zero
    // and the extent stays at 100.
    c->setControlEvent(0, 46, -5);
    EXPECT_EQ(c->m_solid.m_mw, 100);
    // A parameter written between two steps starts a new grab there.
    auto p = make(StraightKind::Pyramid);
    p->setControlEvent(0, 60, -5);
    const int32_t grown = p->m_solid.m_mw;
    EXPECT_GT(grown, 100);
    // The drag above is still open. Had the next step kept using its old grab, it would work from
    // the earlier size; instead the written 10 counts as the new start, and a point on the stored
    // handle means no change.
    p->m_solid.m_mw = 10;
    p->setControlEvent(0, p->m_controlX[0], p->m_controlY[0]);
    EXPECT_EQ(p->m_solid.m_mw, 10);
}

TEST(solids_straight, PyramidReplacesOnlyTheHandlesARowMoves) {
    auto s = make(StraightKind::Pyramid);
    // Marker positions far from any default handle: a handle that is placed again loses its
    // marker. Index 2 is not checked, as it is the one expected to move.
    s->m_controlX = {1000, 1001, 1002, 1003};
    s->m_controlY = {0, 0, 0, 0};
    s->m_solid.m_angle = 90;
    s->setControlEvent(2, 0, -30); // handle 2 alone
    EXPECT_EQ(s->m_controlX[0], 1000);
    EXPECT_EQ(s->m_controlX[1], 1001);
    EXPECT_EQ(s->m_controlX[3], 1003);
    s->setControlEvent(7, 0, 0); // no row: nothing
    EXPECT_EQ(s->m_controlX[0], 1000);
    // The box solids re-place every handle after any row.
    auto p = make(StraightKind::Prism);
    p->m_controlX = {1000, 1001, 1002, 1003};
    p->m_controlY = {0, 0, 0, 0};
    // Index 9 matches no handle and changes no parameter, yet the marker 1000 in entry 0 gives way
    // to the real position 70.
    p->setControlEvent(9, 0, 0);
    EXPECT_EQ(p->m_controlX[0], 70);
}

// --- paths ----------------------------------------------------------------------------

TEST(solids_straight, EdgePathsHaveTheirEntriesAndCodes) {
    // Each edge takes two entries and the end mark one more. The pyramid has 8 edges, 5 visible
    // and 3 hidden: 5 * 2 + 1 = 11 and 3 * 2 + 1 = 7. A box has 12, which gives 9 * 2 + 1 = 19 and
    // again 7. The hidden ones are the three that meet at the back corner.
    struct Case {
        StraightKind kind;
        int32_t faces, visible, hidden;
    } cases[] = {
        {StraightKind::Pyramid, 5, 11, 7},
        {StraightKind::Prism, 6, 19, 7},
        {StraightKind::Cube, 6, 19, 7},
        {StraightKind::FrustumOfPrism, 6, 19, 7},
    };
    for (const Case& c : cases) {
        auto s = make(c.kind);
        EXPECT_EQ(s->m_solid.FaceCount(), c.faces);
        ArtVpath* visible = nullptr;
        ArtVpath* hidden = nullptr;
        s->m_solid.EdgePaths(&visible, &hidden);
        EXPECT_EQ(CountVp(visible), c.visible);
        EXPECT_EQ(CountVp(hidden), c.hidden);
        for (ArtVpath* path : {visible, hidden}) {
            const int32_t n = CountVp(path);
            // Every edge is a separate piece, a move and then a line, so the codes alternate all
            // the way to the end mark.
            for (int32_t i = 0; i + 1 < n; ++i)
                EXPECT_EQ(path[i].code, i % 2 == 0 ? ART_MOVETO : ART_LINETO) << i;
            EXPECT_EQ(path[n - 1].code, ART_END);
        }
        // EdgePaths hands both paths over to the caller, who frees them with libart's art_free.
        art_free(visible);
        art_free(hidden);
        // Face rings: the base has six entries, pyramid sides five.
        s->UpdateFillRegions();
        // Four corners, the repeated first point and the end mark make six; a triangle makes five.
        // Region 1 is a triangular side in the pyramid and the top face in the box solids.
        EXPECT_EQ(CountVp(s->m_fillRegions[0].m_shape), 6);
        EXPECT_EQ(CountVp(s->m_fillRegions[1].m_shape), c.kind == StraightKind::Pyramid ? 5 : 6);
    }
    // The pyramid's visible edges at the defaults (k = 2): P0-P3, P0-P1, then
    // the three lateral edges to the apex.
    auto s = make(StraightKind::Pyramid);
    ArtVpath* visible = nullptr;
    ArtVpath* hidden = nullptr;
    s->m_solid.EdgePaths(&visible, &hidden);
    EXPECT_EQ(visible[0].x, -29);
    EXPECT_EQ(visible[1].x, -64);
    EXPECT_EQ(visible[3].x, 64);
    EXPECT_EQ(visible[5].y, -94);
    // The hidden path starts at P2, the back corner, so all three of its edges leave from there.
    EXPECT_EQ(hidden[0].x, 29);
    EXPECT_EQ(hidden[0].y, -21);
    art_free(visible);
    art_free(hidden);
}

TEST(solids_straight, EveryFaceHasOneWinding) {
    for (StraightKind kind : kKinds) {
        for (int32_t angle : {0, 45, 90, 200, -370}) {
            auto s = make(kind);
            s->m_solid.m_angle = angle;
            s->UpdateFillRegions();
            for (int32_t f = 0; f < s->m_solid.FaceCount(); ++f) {
                const std::vector<KpArtPoint> ring = ringPoints(s->m_fillRegions[size_t(f)].m_shape);
                ASSERT_GE(ring.size(), 3u);
                // A ring closes on its first point.
                const ArtVpath* path = s->m_fillRegions[size_t(f)].m_shape;
                // CountVp includes the end mark, so the closing point is at n - 2.
                const int32_t n = CountVp(path);
                EXPECT_EQ(path[n - 2].x, path[0].x);
                EXPECT_EQ(path[n - 2].y, path[0].y);
                EXPECT_NE(PointDirect(ring.data(), int32_t(ring.size())), 0)
                    << "kind " << int(kind) << " angle " << angle << " face " << f;
                const double area = signedArea(ring);
                // Front and back faces of a solid would normally project with opposite directions,
                // so a common negative sign means that each ring is put in order after projection.
                // Faces seen nearly edge-on are skipped: rounding leaves them almost no area and
                // the sign says nothing.
                if (std::fabs(area) > 1) EXPECT_LT(area, 0) << "kind " << int(kind) << " angle " << angle << " face " << f;
            }
        }
    }
}

TEST(solids_straight, HiddenEdgesAreDashedInEveryLineMode) {
    CArt2D art;
    for (int32_t width : {-3, 0, 1, 3}) {
        auto s = make(StraightKind::Prism);
        s->m_solid.m_width = width;
        ArtVpath* visible = nullptr;
        ArtVpath* hidden = nullptr;
        s->m_solid.EdgePaths(&visible, &hidden);
        // Mirrors the rule for the line width: -3 and 0 are drawn as 1. The dash lengths depend on
        // the width as well, so the expected paths have to use the same value.
        const int32_t w = width < 1 ? 1 : width;
        ArtVpath* dashed = art.Dash(hidden, w, 2);
        ArtVpath* expectedHidden = art.Stroke(dashed, w, 0);
        ArtVpath* solidHidden = art.Stroke(hidden, w, 0);
        ArtVpath* solidVisible = art.Stroke(visible, w, 2);
        // Only mode 0 draws the visible edges as a plain stroke; the others break them up, which
        // shows as more entries. The hidden outline is the same in all four modes.
        for (int32_t mode : {0, 1, 2, 3}) {
            s->m_solid.m_mode = mode;
            s->UpdateFillRegions();
            // The six faces fill regions 0 to 5, the visible outline is region 6 and the hidden
            // one region 7. These shapes belong to the solid, so they are not in the list freed
            // below.
            const ArtVpath* hiddenOutline = s->m_fillRegions[7].m_shape;
            const ArtVpath* visibleOutline = s->m_fillRegions[6].m_shape;
            EXPECT_EQ(CountVp(hiddenOutline), CountVp(expectedHidden)) << "mode " << mode;
            EXPECT_GT(CountVp(hiddenOutline), CountVp(solidHidden)) << "mode " << mode;
            if (mode == 0)
                EXPECT_EQ(CountVp(visibleOutline), CountVp(solidVisible));
            else
                EXPECT_GT(CountVp(visibleOutline), CountVp(solidVisible)) << "mode " << mode;
            EXPECT_EQ(s->m_fillRegions[7].m_outlineWidth, w);
            EXPECT_EQ(s->m_fillRegions[6].m_outlineWidth, w);
        }
        for (ArtVpath* p : {visible, hidden, dashed, expectedHidden, solidHidden, solidVisible})
            art_free(p);
    }
}

TEST(solids_straight, PathsAreRebuiltOnlyWhenTheGeometryChanged) {
    auto s = make(StraightKind::FrustumOfPrism);
    EXPECT_TRUE(s->IsGeometryChanged()); // the first check always reports a change
    EXPECT_FALSE(s->IsGeometryChanged());
    // Each check also records the state it saw, which is why the second call above reports no
    // change. A new ratio makes it report one once more.
    s->m_solid.m_scale = 0.6;
    EXPECT_TRUE(s->IsGeometryChanged());
    s->m_solid.m_fill[0] = 1;
    s->setControlEvent(CArtInnerObj::HandleCenter, 50, 50);
    // Fill flags and the position are not part of the geometry, so moving or filling a solid must
    // not cost a rebuild.
    EXPECT_FALSE(s->IsGeometryChanged());
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Paint makes the same check itself, and the calls above have already used up the first
    // change. The regions were never built in this test, so a null shape proves that Paint skipped
    // the build.
    s->Paint(&painter);
    EXPECT_EQ(s->m_fillRegions[0].m_shape, nullptr) << "no change, so no build";
    s->m_solid.m_angle = 10;
    s->Paint(&painter);
    EXPECT_NE(s->m_fillRegions[0].m_shape, nullptr);
}

// --- fills ----------------------------------------------------------------------------

TEST(solids_straight, FillStatesWithTheSwitchOnAndOff) {
    for (StraightKind kind : {StraightKind::Prism, StraightKind::Cube, StraightKind::FrustumOfPrism}) {
        SCOPED_TRACE(int(kind));
        auto s = make(kind);
        s->m_extendHatch = true;
        s->SetRegionFillState(3, 1);
        EXPECT_EQ(s->m_solid.m_fill[3], 1);
        for (int32_t i : {0, 1, 2, 4, 5})
            EXPECT_EQ(s->m_solid.m_fill[i], 0) << i;
        // Region 6 is an outline and not a face, so setting it must leave the face flags as they
        // are.
        s->SetRegionFillState(6, 1);
        for (int32_t i : {0, 1, 2, 4, 5})
            EXPECT_EQ(s->m_solid.m_fill[i], 0) << i;
        EXPECT_EQ(s->GetRegionFillState(3), 1);
        EXPECT_EQ(s->GetRegionFillState(2), 0);
        // Switch off: every region is the whole solid's flag.
        s->m_extendHatch = false;
        // m_fill[3] is still 1 from above, but with the switch off the answer comes from
        // m_fill[0], which is 0.
        EXPECT_EQ(s->GetRegionFillState(3), 0);
        s->SetRegionFillState(4, 1);
        EXPECT_EQ(s->m_solid.m_fill[0], 1);
        EXPECT_EQ(s->m_solid.m_fill[4], 0);
        // Asking never fills.
        s->m_solid.m_fill[0] = 0;
        EXPECT_EQ(s->GetRegionFillState(2), 0);
        EXPECT_EQ(s->m_solid.m_fill[0], 0);
    }
    auto p = make(StraightKind::Pyramid);
    // The pyramid ignores the switch: even when it is on, setting region 3 writes the single flag
    // m_fill[0], and region 4 reads it back.
    p->m_extendHatch = true;
    p->SetRegionFillState(3, 1);
    EXPECT_EQ(p->m_solid.m_fill[0], 1);
    EXPECT_EQ(p->GetRegionFillState(4), 1);
}

TEST(solids_straight, PickSlotsAndTheFaceAClickFinds) {
    auto s = make(StraightKind::Cube);
    s->setControlEvent(CArtInnerObj::HandleCenter, 100, 100);
    s->UpdateFillRegions();
    // Has to follow UpdateFillRegions, because the slots point at the same shapes rather than at
    // copies. Slots prepared earlier would refer to paths from before the rebuild.
    s->PreparePickRegions();
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s->m_pickSlots[i].m_shape, s->m_fillRegions[size_t(i)].m_shape);
        EXPECT_EQ(s->m_pickSlots[i].m_color, s->m_solid.m_color[0]) << "switch off: one colour";
    }
    s->m_extendHatch = true;
    // The switch changes only the colours, so preparing the slots again is enough and the shapes
    // need no rebuild.
    s->PreparePickRegions();
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(s->m_pickSlots[i].m_color, s->m_solid.m_color[i]);
    // The base centre lies in the base, tried first; high above it the top.
    EXPECT_EQ(s->FindPickSlot(100, 100), 0);
    // The first slot that contains the point wins. This point also lies in the back wall between
    // P3 and P2, which at x = 0 spans about -17 to -111, but the top face is tried earlier.
    EXPECT_EQ(s->FindPickSlot(100, 100 - 94), 1);
    EXPECT_EQ(s->FindPickSlot(400, 400), -1);
    // The pyramid: five faces and an empty sixth slot.
    auto p = make(StraightKind::Pyramid);
    p->UpdateFillRegions();
    p->PreparePickRegions();
    EXPECT_EQ(p->m_pickSlots[5].m_shape, nullptr);
    EXPECT_EQ(p->m_pickSlots[5].m_color, nullptr);
    EXPECT_EQ(p->m_pickSlots[4].m_color, p->m_solid.m_color[0]);
}

// The painting shows what the pick slots and fill states say: with the switch
// off a filled cube shows one colour on every face, even after face 3's own
// colour was changed; with it on, face 3's colour.
TEST(solids_straight, PaintedFacesFollowTheSwitch) {
    auto s = make(StraightKind::Cube);
    // The cube's box reaches from -69 to 69 and from -120 to 26, so this centre keeps it wholly
    // inside the 200 by 180 image.
    s->setControlEvent(CArtInnerObj::HandleCenter, 100, 130);
    s->m_solid.m_fill[0] = 1;
    s->m_solid.m_color[3]->setr(255);
    s->m_solid.m_color[3]->setb(0);
    s->m_solid.m_color[3]->seta(255);
    auto paint = [&](bool hatch) {
        s->m_extendHatch = hatch;
        QImage image(200, 180, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, and the brightness checks below rely on a white
        // ground.
        image.fill(Qt::white);
        QPainter painter(&image);
        s->Paint(&painter);
        painter.end();
        return image;
    };
    const QImage off = paint(false);
    // Face 3 (P0, T0, T3, P3) is the left side; a point inside it.
    const QPoint left(100 - 50, 130 - 40);
    EXPECT_GT(qBlue(off.pixel(left)), 200);
    EXPECT_LT(qRed(off.pixel(left)), 200);
    // With the switch on each face follows its own flag, so m_fill[0] now fills the base alone and
    // face 3 needs its own.
    s->m_solid.m_fill[3] = 1;
    const QImage on = paint(true);
    EXPECT_GT(qRed(on.pixel(left)), 200);
    EXPECT_LT(qBlue(on.pixel(left)), 100);
    // The edges are drawn: the vertical edge at P1 (x = 64) crosses unfilled
    // faces; the hidden one at P2 (x = 29) is dashed, so it has gaps.
    auto darkest = [&](int x, int y) {
        int g = 255;
        for (int dx = -2; dx <= 2; ++dx)
            g = std::min(g, qGray(on.pixel(x + dx, y)));
        return g;
    };
    EXPECT_LT(darkest(100 + 64, 130 - 40), 200);
    int gaps = 0, inked = 0;
    // The edge at P2 runs from -21 up to -115. The scan stays between -100 and -30, away from the
    // corners where other edges would count as ink.
    for (int y = 130 - 100; y < 130 - 30; ++y)
        (darkest(100 + 29, y) < 200 ? inked : gaps)++;
    EXPECT_GT(inked, 10);
    EXPECT_GT(gaps, 10);
    on.save(kptest::testOutputFile(QStringLiteral("solid_cube.png")));
}

// --- archive --------------------------------------------------------------------------

TEST(solids_straight, ArchiveRoundTripsEveryKind) {
    QuietWarnings quiet;
    for (StraightKind kind : kKinds) {
        auto s = make(kind);
        // The values differ from the defaults and from one another, so a swapped or forgotten
        // field shows. The angle of -725 has to come back as it is, not reduced to one turn.
        s->m_solid.m_width = 3;
        s->m_solid.m_mode = 2;
        s->m_solid.m_mw = 81;
        s->m_solid.m_mh = 62;
        s->m_solid.m_mz = 43;
        s->m_solid.m_fill[0] = 1;
        s->m_solid.m_angle = -725;
        s->m_solid.m_scale = 0.25;
        s->m_solid.m_color[0]->setg(200);
        QByteArray bytes;
        KpArchive out(&bytes);
        s->serialize(out);
        auto t = make(kind);
        KpArchive in(bytes);
        t->serialize(in);
        EXPECT_TRUE(in.ok());
        // Nothing may be left over, or whatever follows the solid in an archive would be read from
        // the wrong place.
        EXPECT_EQ(in.remaining(), 0);
        Params expected = params(s->m_solid);
        // The cube stores a single extent, so b and h of the loaded solid keep their default of
        // 100 while a becomes 81. Likewise only the frustum stores the ratio, and the others stay
        // at 0.5.
        if (kind == StraightKind::Cube) expected.b = expected.h = 100;
        if (kind != StraightKind::FrustumOfPrism) expected.s = 0.5;
        EXPECT_EQ(params(t->m_solid), expected) << int(kind);
        EXPECT_EQ(t->m_solid.m_color[0]->getg(), 200);
        // Cut short at every length: the solid keeps its values.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            auto u = make(kind);
            u->m_solid.m_mw = 5;
            const Params before = params(u->m_solid);
            KpArchive part(bytes.left(cut));
            u->serialize(part);
            EXPECT_FALSE(part.ok());
            EXPECT_EQ(params(u->m_solid), before) << "kind " << int(kind) << " cut " << cut;
            EXPECT_EQ(u->m_solid.m_color[0]->getg(), 0);
        }
    }
}

TEST(solids_straight, OldFrustumArchiveKeepsTheRatio) {
    QuietWarnings quiet;
    QByteArray bytes;
    KpArchive out(&bytes);
    IColor().serialize(out);
    // This layout holds the seven integers in the order of Params and ends without a ratio. The
    // 0.8 set below is not the default 0.5, so keeping it can be told from resetting it.
    for (int32_t v : {2, 1, 90, 80, 70, 1, 15})
        out.writeI32(v);
    auto s = make(StraightKind::FrustumOfPrism);
    s->m_solid.m_scale = 0.8;
    KpArchive in(bytes);
    s->serialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(params(s->m_solid), (Params{2, 1, 90, 80, 70, 1, 15, 0.8}));
    // A stored ratio that is no number leaves the ratio as it was.
    QByteArray nan;
    KpArchive out2(&nan);
    IColor().serialize(out2);
    // Here -1 stands ahead of the same seven values and a double follows them. The solid is
    // reused, so its ratio is still 0.8 when the NaN is read.
    for (int32_t v : {-1, 2, 1, 90, 80, 70, 1, 15})
        out2.writeI32(v);
    out2.writeDouble(std::nan(""));
    KpArchive in2(nan);
    s->serialize(in2);
    EXPECT_EQ(s->m_solid.m_scale, 0.8);
}

// --- bad input ---------------------------------------------------------------------------

TEST(solids_straight, BadValuesGiveFinitePathsAndBoxes) {
    QuietWarnings quiet;
    // The limits stop one short of INT_MAX and INT_MIN because the test negates e itself:
    // -(INT_MIN + 1) is INT_MAX, while -INT_MIN would overflow.
    const int32_t extents[] = {0, -40, INT_MAX - 1, INT_MIN + 1, 1 << 30};
    const int32_t angles[] = {INT_MAX, INT_MIN, 0, 1};
    const double ratios[] = {0, -1, 100};
    for (StraightKind kind : kKinds) {
        for (int32_t e : extents) {
            for (int32_t angle : angles) {
                auto s = make(kind);
                s->m_solid.m_mw = e;
                s->m_solid.m_mh = -e;
                s->m_solid.m_mz = e;
                s->m_solid.m_angle = angle;
                s->m_solid.m_width = e < 0 ? -5 : 0;
                s->m_solid.m_mode = 1;
                // The cast keeps the index from going negative: as a signed value -40 % 3 is -1.
                // For 1 << 30 the index is 1, which picks the ratio -1.
                s->m_solid.m_scale = ratios[unsigned(e) % 3];
                s->UpdateFillRegions();
                // Some regions may have no shape, and those are passed over.
                for (const FillRegion& r : s->m_fillRegions)
                    if (r.m_shape) expectFinitePath(r.m_shape);
                const KpArtRect box = s->getMinRect();
                EXPECT_LE(box.left, box.right);
                EXPECT_LE(box.top, box.bottom);
                // Drags with extreme points stay defined.
                s->setControlEvent(0, INT_MAX, INT_MIN);
                // The last handle is the rotate handle for each kind, index 1 in the cube and 3 in
                // the others.
                s->setControlEvent(s->getControlCount() - 1, INT_MIN, INT_MAX);
                s->setControlEvent(1, 0, 0);
                // The height comes from the negated y, and the negation of INT_MIN does not fit in
                // 32 bits, so this is the extreme case of an accepted drag.
                s->setControlEvent(2, 0, INT_MIN);
                // The drags may have changed the parameters, so the paths are built and checked a
                // second time.
                s->UpdateFillRegions();
                for (const FillRegion& r : s->m_fillRegions)
                    if (r.m_shape) expectFinitePath(r.m_shape);
            }
        }
    }
}
