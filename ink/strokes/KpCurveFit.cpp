/*
 * Fits cubic Bezier pieces to a run of input points and projects points back onto such pieces. A
 * fit chooses its end tangents, gives each point a parameter by chord length, solves for the
 * handle lengths and measures the largest distance. If that is too large, the parameters may be
 * refined; failing that, the run is split at the worst point and both halves are fitted
 * recursively. Output is a flat list of four control points per piece, so neighbouring pieces
 * repeat their shared end point.
 */
#include "ink/strokes/KpCurveFit.h"

#include "ink/strokes/KpInkGeometry.h"

#include <cmath>

namespace kp::ink {

namespace {
bool isNan(float v) { return v != v; }
float b0(float s) { return (1 - s) * (1 - s) * (1 - s); }
float b1(float s) { return 3 * s * (1 - s) * (1 - s); }
float b2(float s) { return 3 * s * s * (1 - s); }
float b3(float s) { return s * s * s; }
} // namespace

void FitPiece(const InkPoints& points, int first, InkPoints& tentative, const InkPoints& committed,
              bool continueTangent, float fitError) {
    tentative.clear();
    if (points.empty()) return;
    const int last = int(points.size()) - 1;
    // Clamping first into the list keeps the tangent and fitting code below within bounds.
    if (first < 0) first = 0;
    if (first > last) first = last;
    if (continueTangent && committed.size() > 1) {
        // The direction from the last committed handle to the committed end becomes the new start
        // tangent, so the join has no kink.
        const KpInkPoint start = Normalize(Sub(committed[committed.size() - 1], committed[committed.size() - 2]));
        FitPieceWithStartTangent(points, first, last, fitError, start, tentative);
    } else {
        FitPieceFree(points, first, last, fitError, tentative);
    }
}

void FitPieceFree(const InkPoints& points, int first, int last, float fitError, InkPoints& out) {
    // A single point has no neighbour to take a tangent from, so it becomes a piece with four
    // equal control points.
    if (first == last) {
        out.assign(4, points[size_t(first)]);
        return;
    }
    FitPieceWithStartTangent(points, first, last, fitError, ComputeLeftTangent(points, first), out);
}

void FitPieceWithStartTangent(const InkPoints& points, int first, int last, float fitError,
                              const KpInkPoint& startTangent, InkPoints& out) {
    if (first == last) {
        out.assign(4, points[size_t(first)]);
        return;
    }
    FitCubic(points, first, last, startTangent, ComputeRightTangent(points, last), fitError, out);
}

// Appends its pieces to out, which lets the recursion write left and right halves in order. Both
// tangents point into the run: t1 forward from the first point, t2 backward from the last.
void FitCubic(const InkPoints& points, int first, int last, const KpInkPoint& t1, const KpInkPoint& t2, float e,
              InkPoints& out) {
    const InkPoints& p = points;
    const int nPts = last - first + 1;
    if (nPts <= 1) {
        out.assign(4, p[size_t(first)]);
        return;
    }
    if (nPts == 2) {
        // Two points leave nothing to fit, so each handle is a third of the distance: ends 9 apart
        // get handles of length 3.
        const float dist = Distance(p[size_t(last)], p[size_t(first)]) / 3.0f;
        out.push_back(p[size_t(first)]);
        out.push_back(Add(p[size_t(first)], Scale(t1, dist)));
        out.push_back(Add(p[size_t(last)], Scale(t2, dist)));
        out.push_back(p[size_t(last)]);
        return;
    }
    std::vector<float> u = ChordLengthParameterize(p, first, last);
    KpInkPoint bez[4];
    GenerateBezier(p, first, last, u, t1, t2, bez);
    MaxError err = ComputeMaxError(p, first, last, bez, u);
    if (err.distance < e) {
        out.insert(out.end(), bez, bez + 4);
        return;
    }
    // The gate compares the distance with e squared, as the fitter always
    // has: the refinement runs only for e <= maxError < e * e.
    const float gate = e * e;
    if (err.distance < gate) {
        for (int i = 0; i < 3; ++i) {
            std::vector<float> uPrime = Reparameterize(p, first, last, u, bez);
            GenerateBezier(p, first, last, uPrime, t1, t2, bez);
            err = ComputeMaxError(p, first, last, bez, uPrime);
            if (err.distance < e) {
                out.insert(out.end(), bez, bez + 4);
                return;
            }
            // The next round starts from the improved parameters, so the corrections add up.
            u = std::move(uPrime);
        }
    }
    // The split is strictly between first and last, so both halves have at least two points, are
    // smaller than the whole, and the recursion ends.
    const KpInkPoint tc = ComputeCenterTangent(p, err.split);
    FitCubic(p, first, err.split, t1, tc, e, out);
    // The centre tangent points back towards the left half, as its end tangent must; the right
    // half needs the opposite direction. Sharing one line keeps the join smooth.
    FitCubic(p, err.split, last, Negate(tc), t2, e, out);
}

std::vector<float> ChordLengthParameterize(const InkPoints& p, int first, int last) {
    const int n = last - first + 1;
    std::vector<float> u(size_t(n > 0 ? n : 0), 0.0f);
    // Holds running distances first, then fractions of the total: points at 0, 1 and 4 on a line
    // get 0, 0.25 and 1.
    for (int i = 1; i < n; ++i) u[size_t(i)] = u[size_t(i - 1)] + Distance(p[size_t(first + i)], p[size_t(first + i - 1)]);
    const float total = n > 0 ? u[size_t(n - 1)] : 0.0f;
    for (int i = 1; i < n; ++i) u[size_t(i)] = u[size_t(i)] / total;
    return u;
}

// Least squares with the end points and tangent directions fixed, so only the two handle lengths
// are unknown. The loop sums the 2 x 2 normal equations, with r as what remains of each point
// after the part of the curve that the end points fix.
void GenerateBezier(const InkPoints& p, int first, int last, const std::vector<float>& u, const KpInkPoint& t1,
                    const KpInkPoint& t2, KpInkPoint bez[4]) {
    const int nPts = last - first + 1;
    float c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    const KpInkPoint& pf = p[size_t(first)];
    const KpInkPoint& pl = p[size_t(last)];
    // Only x and y take part in the sums.
    const InkXY tan1 = XYOf(t1), tan2 = XYOf(t2), xyf = XYOf(pf), xyl = XYOf(pl);
    for (int i = 0; i < nPts; ++i) {
        const float s = u[size_t(i)];
        const InkXY a1 = ScaleXY(tan1, b1(s));
        const InkXY a2 = ScaleXY(tan2, b2(s));
        c11 += DotXY(a1, a1);
        c12 += DotXY(a1, a2);
        c22 += DotXY(a2, a2);
        const InkXY f0 = ScaleXY(xyf, b0(s)), f1 = ScaleXY(xyf, b1(s)), l2 = ScaleXY(xyl, b2(s)), l3 = ScaleXY(xyl, b3(s));
        const InkXY curve = {(f0.x + f1.x) + (l2.x + l3.x), (f0.y + f1.y) + (l2.y + l3.y)};
        const InkXY r = SubXY(XYOf(p[size_t(first + i)]), curve);
        x1 += DotXY(a1, r);
        x2 += DotXY(a2, r);
    }
    const float det = c11 * c22 - c12 * c12;
    const float chordThird = Distance(pl, pf) / 3.0f;
    float a1 = chordThird, a2 = chordThird;
    if (!(std::fabs(det) <= 0.001f) && !isNan(det)) {
        // Cramer's rule for the two lengths; a determinant near zero or not a number keeps a third
        // of the chord.
        const float l1 = (x1 * c22 - x2 * c12) / det;
        const float l2 = (c11 * x2 - c12 * x1) / det;
        // A negative length would turn a handle against its tangent, so if either length is
        // unusable both keep the fallback.
        if (!(l1 < 1e-6f || isNan(l1) || l2 < 1e-6f || isNan(l2))) {
            a1 = l1;
            a2 = l2;
        }
    }
    bez[0] = pf;
    bez[1] = Add(pf, Scale(t1, a1));
    bez[2] = Add(pl, Scale(t2, a2));
    bez[3] = pl;
}

MaxError ComputeMaxError(const InkPoints& p, int first, int last, const KpInkPoint bez[4], const std::vector<float>& u) {
    MaxError result;
    // Starting from the middle gives a valid split before any point is compared. End points are
    // skipped below because the curve passes through them.
    result.split = first + (last - first) / 2;
    result.distance = 0.0f;
    for (int i = first + 1; i <= last - 1; ++i) {
        const InkXY q = BezierXYAt(bez, 3, u[size_t(i - first)]);
        const float dx = q.x - p[size_t(i)].x, dy = q.y - p[size_t(i)].y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // On equal distances the later point becomes the split.
        if (dist >= result.distance) {
            result.distance = dist;
            result.split = i;
        }
    }
    return result;
}

std::vector<float> Reparameterize(const InkPoints& p, int first, int last, const std::vector<float>& u,
                                  const KpInkPoint bez[4]) {
    const int n = last - first + 1;
    std::vector<float> out(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) out[size_t(i)] = NewtonRaphsonRootFind(bez, p[size_t(first + i)], u[size_t(i)]);
    return out;
}

// One Newton step towards the parameter where the curve's offset from the point is perpendicular
// to its tangent. For control points at x = 0, 1, 2, 3 and a point at 1.5, s = 0.4 gives offset
// -0.3 and slope 3, so the result is 0.4 + 0.9 / 9 = 0.5.
float NewtonRaphsonRootFind(const KpInkPoint bez[4], const KpInkPoint& point, float s) {
    const InkXY q = BezierXYAt(bez, 3, s);
    InkXY d[3], f[2];
    // The control points of the first derivative are 3 times the differences of the cubic's, and
    // those of the second are 2 times the differences of these.
    for (int j = 0; j < 3; ++j) d[j] = ScaleXY(SubXY(XYOf(bez[j + 1]), XYOf(bez[j])), 3.0f);
    for (int j = 0; j < 2; ++j) f[j] = ScaleXY(SubXY(d[j + 1], d[j]), 2.0f);
    const InkXY q1 = BezierXYAt(d, 2, s);
    const InkXY q2 = BezierXYAt(f, 1, s);
    const InkXY diff = SubXY(q, XYOf(point));
    const float num = DotXY(diff, q1);
    const float den = DotXY(q1, q1) + DotXY(diff, q2);
    // A denominator near zero would throw the parameter far off, so it stays as it was.
    if (std::fabs(den) <= 1e-6f) return s;
    return s - num / den;
}

// Needs a point after i, as the right tangent needs one before it and the centre tangent one on
// each side.
KpInkPoint ComputeLeftTangent(const InkPoints& p, int i) { return Normalize(Sub(p[size_t(i + 1)], p[size_t(i)])); }
KpInkPoint ComputeRightTangent(const InkPoints& p, int i) { return Normalize(Sub(p[size_t(i - 1)], p[size_t(i)])); }
// The sum reduces to p[i - 1] - p[i + 1], so the tangent runs backwards along the stroke: for (0,
// 0), (1, 1), (2, 0) it is (-1, 0).
KpInkPoint ComputeCenterTangent(const InkPoints& p, int i) {
    const KpInkPoint v1 = Sub(p[size_t(i - 1)], p[size_t(i)]);
    const KpInkPoint v2 = Sub(p[size_t(i)], p[size_t(i + 1)]);
    return Normalize(Scale(Add(v1, v2), 0.5f));
}

// Walks points and pieces forward together and appends to both outputs without clearing them. Each
// point is compared with the current piece only, so points must come in stroke order.
void ProjectPointsOnPieces(const InkPoints& points, int first, int last, const InkPoints& pieces,
                           std::vector<float>& outParameters, InkPoints& outNearest) {
    if (pieces.size() < 4) return;
    size_t k = 0;
    for (int i = first; i <= last; ++i) {
        const NearestOnBezier n = NearestPointOnBezier(points[size_t(i)], &pieces[4 * k]);
        // The whole part is the piece index and the fraction the place on it: 1.25 is a quarter
        // along the second piece in parameter.
        outParameters.push_back(float(k) + n.t);
        outNearest.push_back(n.point);
        // The next piece takes over for the following point once a point's nearest place is the
        // current piece's end. The size test requires all four control points of that next piece
        // to exist.
        if (4 * (k + 2) <= pieces.size() && std::fabs(n.t - 1.0f) <= 1e-6f) ++k;
    }
}

} // namespace kp::ink
