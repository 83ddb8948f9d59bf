// The fitting engine on its own: chord-third handles, least-squares
// handles, the error measure with its tie rule, the refinement gate and
// projections onto a chain of pieces.
#include "ink/strokes/KpCurveFit.h"
#include "ink/strokes/KpInkGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kp::ink;

namespace {

KpInkPoint P(float x, float y) { return KpInkPoint(x, y, 0, 0.5f); }

// Points on an arc of the given radius and sweep (radians), n of them.
InkPoints arc(float radius, float sweep, int n) {
    InkPoints pts;
    for (int i = 0; i < n; ++i) {
        const float a = sweep * float(i) / float(n - 1);
        pts.push_back(P(radius * std::cos(a), radius * std::sin(a)));
    }
    return pts;
}

// The largest distance of the points from the fitted chain, each point
// measured against the nearest piece.
float worstDistance(const InkPoints& pts, const InkPoints& pieces) {
    float worst = 0;
    for (const KpInkPoint& p : pts) {
        float best = 1e30f;
        for (size_t k = 0; k + 3 < pieces.size(); k += 4)
            best = std::min(best, Distance(NearestPointOnBezier(p, &pieces[k]).point, p));
        worst = std::max(worst, best);
    }
    return worst;
}

} // namespace

TEST(CurveFit, TwoPointsGiveHandlesAtAThirdOfTheChordAlongTheTangents) {
    const struct {
        KpInkPoint a, b;
    } cases[] = {{P(0, 0), P(9, 0)}, {P(1, 1), P(4, 5)}, {P(-3, 2), P(-3, -10)}};
    for (const auto& c : cases) {
        const InkPoints pts{c.a, c.b};
        InkPoints out;
        const KpInkPoint t1 = ComputeLeftTangent(pts, 0), t2 = ComputeRightTangent(pts, 1);
        FitCubic(pts, 0, 1, t1, t2, 1.1f, out);
        ASSERT_EQ(out.size(), 4u);
        const float third = Distance(c.a, c.b) / 3;
        EXPECT_NEAR(out[1].x, c.a.x + t1.x * third, 1e-4);
        EXPECT_NEAR(out[1].y, c.a.y + t1.y * third, 1e-4);
        EXPECT_NEAR(out[2].x, c.b.x + t2.x * third, 1e-4);
        EXPECT_NEAR(out[2].y, c.b.y + t2.y * third, 1e-4);
        // The handles lie on the chord, a third from each end.
        EXPECT_NEAR(Distance(out[1], c.a), third, 1e-4);
        EXPECT_NEAR(Distance(out[2], c.b), third, 1e-4);
    }
}

TEST(CurveFit, OnePointGivesFourCopies) {
    const InkPoints pts{P(3, 4)};
    InkPoints out;
    FitPieceFree(pts, 0, 0, 1.1f, out);
    ASSERT_EQ(out.size(), 4u);
    for (const KpInkPoint& q : out) EXPECT_TRUE(q.x == 3 && q.y == 4);
}

TEST(CurveFit, CollinearPointsFallBackToChordThirds) {
    // Points on one line: the handle system is singular (|det| <= 0.001).
    const InkPoints pts{P(0, 0), P(1, 0), P(2.5f, 0), P(4, 0), P(6, 0)};
    std::vector<float> u = ChordLengthParameterize(pts, 0, 4);
    KpInkPoint bez[4];
    GenerateBezier(pts, 0, 4, u, ComputeLeftTangent(pts, 0), ComputeRightTangent(pts, 4), bez);
    EXPECT_NEAR(bez[1].x, 2.0, 1e-5);
    EXPECT_NEAR(bez[2].x, 4.0, 1e-5);
    EXPECT_FLOAT_EQ(bez[1].y, 0);
    EXPECT_FLOAT_EQ(bez[2].y, 0);
}

TEST(CurveFit, LeastSquaresHandlesFollowTheCurve) {
    // A quarter circle has well defined handles: the fitted piece stays
    // within the error everywhere, with handles longer than the chord thirds.
    const InkPoints pts = arc(50, 1.5707964f, 12);
    InkPoints out;
    FitPieceFree(pts, 0, int(pts.size()) - 1, 1.1f, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_LT(worstDistance(pts, out), 1.1f);
    EXPECT_GT(Distance(out[0], out[1]), Distance(pts.front(), pts.back()) / 3);
}

TEST(CurveFit, ChordLengthParametersRunFromZeroToOne) {
    const InkPoints pts{P(0, 0), P(3, 4), P(3, 5), P(3, 9)};
    const std::vector<float> u = ChordLengthParameterize(pts, 0, 3);
    ASSERT_EQ(u.size(), 4u);
    EXPECT_FLOAT_EQ(u[0], 0);
    EXPECT_FLOAT_EQ(u[1], 0.5f);
    EXPECT_FLOAT_EQ(u[2], 0.6f);
    EXPECT_FLOAT_EQ(u[3], 1);
}

TEST(CurveFit, MaxErrorTiesGoToTheLaterPoint) {
    // The straight piece from (0,0) to (4,0); interior points at equal
    // distances: the split is the later of them.
    const KpInkPoint bez[4] = {P(0, 0), P(4.0f / 3, 0), P(8.0f / 3, 0), P(4, 0)};
    const struct {
        InkPoints pts;
        float distance;
        int split;
    } cases[] = {
        {{P(0, 0), P(1, 2), P(2, -2), P(3, 2), P(4, 0)}, 2, 3},
        {{P(0, 0), P(1, 3), P(2, -2), P(3, 2), P(4, 0)}, 3, 1},
        {{P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0)}, 0, 3},  // all zero: the last interior point
        {{P(0, 0), P(4, 0)}, 0, 0},                             // no interior point: the middle
    };
    for (const auto& c : cases) {
        const int last = int(c.pts.size()) - 1;
        std::vector<float> u;
        for (int i = 0; i <= last; ++i) u.push_back(float(i) / float(last));
        const MaxError e = ComputeMaxError(c.pts, 0, last, bez, u);
        EXPECT_NEAR(e.distance, c.distance, 1e-4);
        EXPECT_EQ(e.split, c.split);
    }
}

TEST(CurveFit, NewtonStepKeepsTheParameterWhenTheDenominatorVanishes) {
    // A piece collapsed to one point: the derivatives vanish.
    const KpInkPoint still[4] = {P(2, 2), P(2, 2), P(2, 2), P(2, 2)};
    EXPECT_FLOAT_EQ(NewtonRaphsonRootFind(still, P(5, 5), 0.3f), 0.3f);
    // On a straight piece a point's parameter moves to its projection.
    const KpInkPoint line[4] = {P(0, 0), P(1, 0), P(2, 0), P(3, 0)};
    EXPECT_NEAR(NewtonRaphsonRootFind(line, P(1.5f, 1), 0.2f), 0.5f, 1e-4);
}

namespace {

// FitCubic without any refinement: the fall-back the gate leaves when the
// fit error is 1.0 or less.
void fitWithoutRefinement(const InkPoints& p, int first, int last, KpInkPoint t1, KpInkPoint t2, float e,
                          InkPoints& out) {
    if (last - first + 1 == 2) {
        FitCubic(p, first, last, t1, t2, e, out);
        return;
    }
    const std::vector<float> u = ChordLengthParameterize(p, first, last);
    KpInkPoint bez[4];
    GenerateBezier(p, first, last, u, t1, t2, bez);
    const MaxError err = ComputeMaxError(p, first, last, bez, u);
    if (err.distance < e) {
        out.insert(out.end(), bez, bez + 4);
        return;
    }
    const KpInkPoint tc = ComputeCenterTangent(p, err.split);
    fitWithoutRefinement(p, first, err.split, t1, tc, e, out);
    fitWithoutRefinement(p, err.split, last, Negate(tc), t2, e, out);
}

float firstError(const InkPoints& p) {
    const int last = int(p.size()) - 1;
    const std::vector<float> u = ChordLengthParameterize(p, 0, last);
    KpInkPoint bez[4];
    GenerateBezier(p, 0, last, u, ComputeLeftTangent(p, 0), ComputeRightTangent(p, last), bez);
    return ComputeMaxError(p, 0, last, bez, u).distance;
}

bool samePieces(const InkPoints& a, const InkPoints& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) > 1e-5f || std::fabs(a[i].y - b[i].y) > 1e-5f) return false;
    return true;
}

} // namespace

TEST(CurveFit, RefinementRunsOnlyBetweenTheErrorAndItsSquare) {
    // Scan arcs for input whose first fit misses by between 1.1 and 1.21
    // and by more than 1.0: the refinement gate decides on it.
    InkPoints chosen;
    for (int r = 20; r < 400 && chosen.empty(); ++r) {
        for (float sweep : {2.0f, 2.5f, 3.0f}) {
            InkPoints pts = arc(float(r), sweep, 14);
            const float e0 = firstError(pts);
            if (e0 >= 1.12f && e0 < 1.19f) {
                chosen = pts;
                break;
            }
        }
    }
    ASSERT_FALSE(chosen.empty()) << "no arc fell into the refinement band";
    const int last = int(chosen.size()) - 1;
    const KpInkPoint t1 = ComputeLeftTangent(chosen, 0), t2 = ComputeRightTangent(chosen, last);

    // e = 1.0: the gate (e * e = 1.0) never opens; the result is the plain split.
    InkPoints withGate, plain;
    FitCubic(chosen, 0, last, t1, t2, 1.0f, withGate);
    fitWithoutRefinement(chosen, 0, last, t1, t2, 1.0f, plain);
    EXPECT_TRUE(samePieces(withGate, plain));
    EXPECT_GT(withGate.size(), 4u);

    // e = 1.1: the first error lies in [1.1, 1.21): the refinement runs and
    // its result differs from the plain split.
    InkPoints refined, plain11;
    FitCubic(chosen, 0, last, t1, t2, 1.1f, refined);
    fitWithoutRefinement(chosen, 0, last, t1, t2, 1.1f, plain11);
    EXPECT_FALSE(samePieces(refined, plain11));
    EXPECT_LT(worstDistance(chosen, refined), 1.1f + 0.05f);
}

TEST(CurveFit, SplitPiecesShareTheSplitPointAndStayWithinTheError) {
    const InkPoints pts = arc(30, 5.5f, 40);
    InkPoints out;
    FitPieceFree(pts, 0, int(pts.size()) - 1, 1.1f, out);
    ASSERT_GT(out.size(), 4u);
    ASSERT_EQ(out.size() % 4, 0u);
    for (size_t k = 4; k < out.size(); k += 4) {
        EXPECT_EQ(out[k].x, out[k - 1].x);
        EXPECT_EQ(out[k].y, out[k - 1].y);
    }
    EXPECT_LT(worstDistance(pts, out), 1.5f);
}

TEST(CurveFit, FitPieceContinuesTheCommittedTangent) {
    const InkPoints committed{P(0, 0), P(3, 0), P(6, 3), P(9, 3)};  // ends heading along +x
    const InkPoints pts{P(9, 3), P(12, 6), P(15, 3)};
    InkPoints withTangent, free;
    FitPiece(pts, 0, withTangent, committed, true, 1.1f);
    FitPiece(pts, 0, free, committed, false, 1.1f);
    ASSERT_FALSE(withTangent.empty());
    // The first handle lies on the line through the last two committed points (y = 3).
    EXPECT_NEAR(withTangent[1].y, 3.0f, 1e-4);
    EXPECT_GT(withTangent[1].x, 9.0f);
    EXPECT_GT(std::fabs(free[1].y - 3.0f), 0.1f);
}

TEST(CurveFit, ProjectionAdvancesToTheNextPieceOnlyAtAPieceEnd) {
    const InkPoints pieces{P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(3, 0), P(4, 0), P(5, 0), P(6, 0)};
    const InkPoints pts{P(1.5f, 1), P(3, 0), P(4.5f, -1), P(7, 0)};
    std::vector<float> params;
    InkPoints nearest;
    ProjectPointsOnPieces(pts, 0, 3, pieces, params, nearest);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_NEAR(params[0], 0.5f, 1e-3);
    EXPECT_NEAR(params[1], 1.0f, 1e-3);  // the end of piece 0: the next point is matched to piece 1
    EXPECT_NEAR(params[2], 1.5f, 1e-3);
    EXPECT_NEAR(params[3], 2.0f, 1e-3);  // beyond the end: clamped to the last piece's end
    EXPECT_NEAR(nearest[2].x, 4.5f, 1e-3);
    EXPECT_NEAR(nearest[2].y, 0.0f, 1e-3);
    // Fewer than four control points: nothing.
    std::vector<float> none;
    InkPoints noneNearest;
    ProjectPointsOnPieces(pts, 0, 3, InkPoints{P(0, 0)}, none, noneNearest);
    EXPECT_TRUE(none.empty());
}

TEST(InkGeometry, VertexAngleEdges) {
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 1, 0, 0, 1), float(M_PI / 2));
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 1, 0, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(VertexAngle(0, 0, 1, 0, -1, 0), 3.1415927f);
    EXPECT_TRUE(std::isnan(VertexAngle(0, 0, 0, 0, 1, 1)));
    EXPECT_TRUE(std::isnan(VertexAngle(0, 0, 1, 1, 0, 0)));
}

// The fitter reads only x and y of its curve points; its x-and-y routine
// gives exactly (bit for bit) the x and y of the full point routine, for
// every degree and for parameters inside and outside 0 .. 1.
TEST(InkGeometry, TheXAndYOfACurvePointAreThoseOfTheFullPoint) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) % 200000) / 97.0f - 1000.0f;
    };
    int compared = 0;
    for (int round = 0; round < 500; ++round) {
        KpInkPoint control[4];
        for (KpInkPoint& c : control) c = KpInkPoint(next(), next(), int32_t(seed), 0.5f);
        for (int degree = 0; degree <= 3; ++degree) {
            for (float t : {0.0f, 1.0f, 0.25f, 0.333f, next() / 1000.0f}) {
                const KpInkPoint full = BezierPointAt(control, degree, t);
                const InkXY xy = BezierXYAt(control, degree, t);
                ASSERT_EQ(std::memcmp(&xy.x, &full.x, sizeof(float)), 0) << degree << " " << t;
                ASSERT_EQ(std::memcmp(&xy.y, &full.y, sizeof(float)), 0) << degree << " " << t;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 500 * 4 * 5);
}
