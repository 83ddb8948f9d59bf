/*
 * Sorts a list of ink points into one shape by running a fixed series of geometric tests and
 * taking the first that passes. Recognize sends a lone stroke straight to RecognizePoints; several
 * strokes first go through recognizeJoined, which splices them into one list and passes that on.
 * RecognizePoints simplifies the points and measures length and corners into a Context, which the
 * tests only read. A passing test leaves its answer in Type and Params, so the order of the tests
 * decides between shapes whose conditions overlap. A list that no test takes becomes a Polyline,
 * while strokes that cannot be joined leave Type at None.
 */
#include "ink/recognition/KpShapeRecognizer.h"

#include "helpers/KpHelperGeometry.h"
#include "ink/recognition/KpInkHelperGeometry.h"
#include "ink/recognition/KpShapeFit.h"
#include "ink/strokes/KpCornerFinder.h"
#include "ink/strokes/KpInkGeometry.h"

#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(recognitionLog, "kp.ink.recognition")

constexpr float kPi = 3.1415927f;
constexpr float kRightAngleStep = 1.5707964f;
constexpr double kToDegrees = 180.0 / 3.141592653589793;
// Simplification tolerances of the recognised list and of the fall-back
// polyline; the corner finder's ratio and short-section length.
constexpr float kSimplifyTolerance = 4.0f;
// Five times coarser than kSimplifyTolerance: the fall-back keeps only the rough outline, while
// the tests need finer points for corners and fits.
constexpr float kPolylineTolerance = 20.0f;
constexpr float kCornerRatio = 0.3f;
constexpr float kCornerLength = 10.0f;

// The points are fed one by one, so the finder's indices count positions in this same vector and
// callers index it with them directly. Finish has to come before corners is read.
std::vector<int32_t> cornersOf(const std::vector<KpInkPoint>& points, float angle) {
    KpCornerFinder finder(kCornerRatio, kCornerLength, angle);
    for (const KpInkPoint& p : points) finder.AddPolylinePoint(p.x, p.y);
    finder.Finish();
    return finder.corners;
}

// Also true for an empty list, so it does not replace the callers' own checks on the number of
// points.
bool allFinite(const std::vector<KpInkPoint>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const KpInkPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

QPointF pointF(const KpInkPoint& p) { return QPointF(p.x, p.y); }

// Copies the whole point before shifting it, so whatever it carries besides x and y is kept.
KpInkPoint moved(const KpInkPoint& p, float dx, float dy) {
    KpInkPoint q = p;
    q.x += dx;
    q.y += dy;
    return q;
}

} // namespace

// What every test reads: the simplified points, their path length and the
// corners at the two angle limits.
struct KpShapeRecognizer::Context {
    std::vector<KpInkPoint> pts;
    float length = 0.0f;
    // Both corner lists hold indices into pts, so pts must not change once they are filled.
    std::vector<int32_t> corners40;
    std::vector<int32_t> corners60;

    const KpInkPoint& at(int32_t index) const { return pts[size_t(index)]; }
    int last() const { return int(pts.size()) - 1; }
    float direction(int32_t from, int32_t to) const {
        return KpHelperGeometry::PointAngle(at(from).x, at(from).y, at(to).x, at(to).y, true);
    }
    // With a bound of 0.8, a path 100 long must have its ends at least 80 apart.
    bool straight(int32_t from, int32_t to, float bound) const {
        return KpHelperGeometry::ChordToPathRatio(pts, from, to) >= bound;
    }
    // The permitted gap grows with the drawing: closure 50 and a path of 1500 allow 50 + 100 =
    // 150. The list must hold at least one corner.
    bool closed(const std::vector<int32_t>& corners, float closure) const {
        return KpHelperGeometry::Distance(pointF(at(corners.front())), pointF(at(corners.back()))) <=
               closure + length / 15.0f;
    }
    float pathLength(int32_t from, int32_t to) const { return KpHelperGeometry::PathLength(pts, from, to); }
};

// Clearing first means that no strokes at all, or an early return from recognizeJoined, ends as
// None.
void KpShapeRecognizer::Recognize(const std::vector<std::vector<KpInkPoint>>& strokes) {
    Type = None;
    Params.clear();
    if (strokes.size() == 1) RecognizePoints(strokes.front());
    else if (strokes.size() > 1) recognizeJoined(strokes);
}

void KpShapeRecognizer::RecognizePoints(const std::vector<KpInkPoint>& points) {
    Type = None;
    Params.clear();
    PolylinePoints.clear();
    if (points.empty()) return;
    if (!allFinite(points)) {
        qCWarning(recognitionLog) << "stroke with a non-finite coordinate refused";
        return;
    }
    Context c;
    c.pts = KpHelperGeometry::Simplify(points, 0, int(points.size()) - 1, kSimplifyTolerance);
    c.length = KpHelperGeometry::PathLength(c.pts, 0, c.last());
    // The square, rectangle and rhombus tests read the list at 40; the triangle, arrow, arc,
    // ellipse and corner tests read the one at 60.
    c.corners40 = cornersOf(c.pts, 40.0f);
    c.corners60 = cornersOf(c.pts, 60.0f);

    // Judges a test that has already run. A refusal wipes Type and Params, so the next test or the
    // polyline does not inherit them.
    auto accept = [&](bool found) {
        if (!found) return false;
        // A shape whose geometry came out non-finite is no shape.
        if (std::all_of(Params.begin(), Params.end(), [](float v) { return std::isfinite(v); })) return true;
        Type = None;
        Params.clear();
        return false;
    };
    // The chain stops at the first shape accepted, so narrow shapes stand before wider ones that
    // would also take them: Square before Rectangle, Circle before Ellipse. The straight arrows
    // come before the arrowed arcs, whose tests do not ask whether the long run is curved.
    if (accept(squareOrRectangle(c, true)) || accept(squareOrRectangle(c, false)) || accept(rhombus(c)) ||
        accept(triangle(c)) || accept(segment(c)) || accept(arrowSegment(c)) || accept(dualArrowSegment(c)) ||
        accept(circleOrEllipse(c, true)) || accept(circleOrEllipse(c, false)) || accept(arc(c)) ||
        accept(dualArrowArc(c)) || accept(arrowArc(c)) || accept(corner(c)))
        return;

    Type = Polyline;
    // Starts again from the points as given, not from c.pts, so the coarse tolerance is measured
    // against the full input.
    for (const KpInkPoint& p : KpHelperGeometry::Simplify(points, 0, int(points.size()) - 1, kPolylineTolerance))
        PolylinePoints.emplace_back(p.x, p.y);
}

// Runs a single test without simplifying. corners40 stays empty because arrowSegment reads only
// corners60; a further test added here might need it filled. Three points are the least that can
// give a tail, a tip and a barb end. On failure Type keeps its earlier value too.
bool KpShapeRecognizer::RecognizeArrowSegment(const std::vector<KpInkPoint>& points) {
    if (points.size() < 3 || !allFinite(points)) return false;
    Context c;
    c.pts = points;
    c.length = KpHelperGeometry::PathLength(c.pts, 0, c.last());
    c.corners60 = cornersOf(c.pts, 60.0f);
    return arrowSegment(c);
}

// Each run between corners must be fairly straight and snap to a quarter turn, neighbouring runs
// must stand at right angles, and the corner count must make four sides. The result is the upright
// box round the corners, so a slight tilt in the drawing disappears.
bool KpShapeRecognizer::squareOrRectangle(const Context& c, bool square) {
    const std::vector<int32_t>& k = c.corners40;
    if (!c.closed(k, ClosureThreshold)) return false;
    std::vector<float> snapped;
    for (size_t s = 0; s + 1 < k.size(); ++s) {
        if (!c.straight(k[s], k[s + 1], LinearRate - 0.1f)) return false;
        float angle = 0.0f;
        if (!KpHelperGeometry::SnapAngle(c.direction(k[s], k[s + 1]), kRightAngleStep, 0.4f, false, angle))
            return false;
        snapped.push_back(angle);
    }
    // Between snapped angles a right-angled turn shows as pi/2, or as 3 pi/2 where the angle
    // wraps: from 3 pi/2 to 0 the difference is 4.712. The 1e-6 only absorbs float rounding.
    for (size_t s = 0; s + 1 < snapped.size(); ++s) {
        const float turn = std::fabs(snapped[s] - snapped[s + 1]);
        if (!(std::fabs(double(turn) - double(kRightAngleStep)) <= 1e-6 ||
              std::fabs(double(turn) - double(3.0f * kRightAngleStep)) <= 1e-6))
            return false;
    }
    QList<QPointF> cornerPoints;
    // Six corners mean the stroke began part way along a side: its first and last runs are two
    // parts of that side and must point the same way. Five are four sides with the starting corner
    // repeated at the end.
    if (k.size() == 6) {
        if (!KpHelperGeometry::DirectionsAgree(c.direction(k[0], k[1]), c.direction(k[4], k[5]), 0.5f, false))
            return false;
    } else if (k.size() != 5) {
        return false;
    }
    for (int32_t index : k) cornerPoints.append(pointF(c.at(index)));
    const QRectF box = KpHelperGeometry::BoundingRect(cornerPoints);
    // A box of 200 by 212 is a Square; 200 by 220 fails here and is left to the second call, which
    // tests for Rectangle.
    if (square && std::fabs(box.width() - box.height()) > 15.0) return false;
    Type = square ? Square : Rectangle;
    Params = {float(box.x()), float(box.y()), float(box.width()), float(box.height())};
    return true;
}

// Takes the first vertex, the centre and the perimeter from the drawing and rebuilds an even-sided
// rhombus from them. The other drawn vertices serve only for the checks and the centre.
bool KpShapeRecognizer::rhombus(const Context& c) {
    const std::vector<int32_t>& k = c.corners40;
    if (k.size() != 5 || !c.closed(k, ClosureThreshold)) return false;
    for (size_t s = 0; s < 4; ++s)
        if (!c.straight(k[s], k[s + 1], LinearRate - 0.1f)) return false;
    const KpInkPoint &p0 = c.at(k[0]), &p1 = c.at(k[1]), &p2 = c.at(k[2]), &p3 = c.at(k[3]), &p4 = c.at(k[4]);
    // In radians: 0.3 is about 17 degrees, and lines meeting at 0 or at pi are equally parallel.
    auto nearlyParallel = [](float angle) { return std::fabs(angle) <= 0.3f || std::fabs(angle - kPi) <= 0.3f; };
    // Completing the parallelogram from three vertices must land on the fourth.
    const float d1x = p1.x - p2.x + p3.x, d1y = p1.y - p2.y + p3.y;
    if (!nearlyParallel(kp::ink::VertexAngle(p1.x, p1.y, p0.x, p0.y, d1x, d1y))) return false;
    // The same check one vertex further on, with the closing corner p4 in place of p0, so the end
    // of the stroke is tested as well as its start.
    const float d2x = p2.x - p3.x + p4.x, d2y = p2.y - p3.y + p4.y;
    if (!nearlyParallel(kp::ink::VertexAngle(p2.x, p2.y, p1.x, p1.y, d2x, d2y))) return false;

    const QPointF m((p0.x + p1.x + p2.x + p3.x) / 4.0f, (p0.y + p1.y + p2.y + p3.y) / 4.0f);
    const float h0 = KpHelperGeometry::Distance(pointF(p0), m);
    const float side = c.length / 4.0f;
    // A quarter perimeter shorter than the half diagonal has no rhombus.
    if (side * side < h0 * h0) return false;
    // The diagonals of a rhombus cross at right angles, so the second half diagonal follows from
    // Pythagoras: a path of 200 gives side 50, and h0 = 40 then gives h1 = sqrt(2500 - 1600) = 30.
    const float h1 = std::sqrt(side * side - h0 * h0);
    // This is p0 - m turned by a quarter, the direction of the diagonal that carries v1 and v3.
    const float nx = p0.y - float(m.y()), ny = float(m.x()) - p0.x;
    QPointF v1, v3, first, second;
    KpHelperGeometry::PointsAlongDirection(h1, nx, ny, m, v1, v3);
    KpHelperGeometry::PointsOnLine(h0, nx, ny, m, first, second);
    // One of the pair is expected to fall on p0; the distance check tells which, and the other
    // becomes the opposite vertex.
    const QPointF v2 = KpHelperGeometry::Distance(first, pointF(p0)) <= 5.0f ? second : first;
    const double toV1 = KpHelperGeometry::PointAngle(p0.x, p0.y, float(v1.x()), float(v1.y()), false) * kToDegrees;
    // Two comparisons because the angle wraps at 360: 350 and 10 both lie within 20 degrees of
    // zero, 30 does not.
    if (!(toV1 <= 20.0 || toV1 >= 340.0)) return false;
    Type = Rhombus;
    Params = {p0.x, p0.y, float(v1.x()), float(v1.y()), float(v2.x()), float(v2.y()), float(v3.x()), float(v3.y())};
    return true;
}

// Four corners are three sides with the start repeated, so k[0] to k[2] are the vertices and the
// closing corner is dropped. With five, k[0] and k[4] lie within a side and k[1] to k[3] are used.
bool KpShapeRecognizer::triangle(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (!c.closed(k, ClosureThreshold)) return false;
    for (size_t s = 0; s + 1 < k.size(); ++s)
        if (!c.straight(k[s], k[s + 1], LinearRate - 0.1f)) return false;
    int firstVertex = 0;
    if (k.size() == 5) {
        // Begun in the middle of a side: the first and last runs are one side.
        if (!KpHelperGeometry::DirectionsAgree(c.direction(k[0], k[1]), c.direction(k[3], k[4]), 0.5f, false))
            return false;
        firstVertex = 1;
    } else if (k.size() != 4) {
        return false;
    }
    Type = Triangle;
    Params.clear();
    for (int v = firstVertex; v < firstVertex + 3; ++v) {
        Params.push_back(c.at(k[size_t(v)]).x);
        Params.push_back(c.at(k[size_t(v)]).y);
    }
    return true;
}

// The length limit keeps a dot from becoming a line. Conditions written as !(x > y) also fail when
// a value is NaN.
bool KpShapeRecognizer::segment(const Context& c) {
    if (!(c.length > 3.0f)) return false;
    if (!(KpHelperGeometry::ChordToPathRatio(c.pts, 0, c.last()) >= LinearRate)) return false;
    const KpInkPoint &a = c.pts.front(), &b = c.pts.back();
    if (!(a != b)) return false;
    Type = Segment;
    Params = {a.x, a.y, b.x, b.y};
    return true;
}

// Reads a stroke with one bend as a long shaft and a short barb. The bend is the tip and the free
// end of the longer run the tail, whichever was drawn first: runs of 200 then 40 give tail k[0],
// 40 then 200 give tail k[2].
bool KpShapeRecognizer::arrowSegment(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (k.size() != 3) return false;
    const float b = c.pathLength(k[0], k[1]), d = c.pathLength(k[1], k[2]);
    if (!(std::min(b, d) < std::max(b, d) / 2.0f)) return false;
    if (!c.straight(k[0], k[1], LinearRate - 0.05f) || !c.straight(k[1], k[2], LinearRate - 0.05f)) return false;
    const KpInkPoint& tail = d > b ? c.at(k[2]) : c.at(k[0]);
    const KpInkPoint& tip = c.at(k[1]);
    if (!(tail != tip)) return false;
    Type = ArrowSegment;
    Params = {tail.x, tail.y, tip.x, tip.y};
    return true;
}

// The middle run is the shaft; the outer runs are barbs, each under half its length, and their
// free ends are not kept.
bool KpShapeRecognizer::dualArrowSegment(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (k.size() != 4) return false;
    const float shaft = c.pathLength(k[1], k[2]);
    if (!(c.pathLength(k[0], k[1]) < shaft / 2.0f) || !(c.pathLength(k[2], k[3]) < shaft / 2.0f)) return false;
    for (size_t s = 0; s < 3; ++s)
        if (!c.straight(k[s], k[s + 1], LinearRate - 0.05f)) return false;
    const KpInkPoint &p1 = c.at(k[1]), &p2 = c.at(k[2]);
    if (!(p1 != p2)) return false;
    Type = DualArrowSegment;
    Params = {p1.x, p1.y, p2.x, p2.y};
    return true;
}

bool KpShapeRecognizer::circleOrEllipse(const Context& c, bool circle) {
    if (c.corners60.size() > 5) return false;
    if (!(KpHelperGeometry::ChordToPathRatio(c.pts, 0, c.last()) < LinearRate)) return false;
    KpEllipseFit e;
    // With repeats at 4 the first point weighs 4 and the last 6, which pulls the fit towards the
    // ends of the stroke.
    if (!FitEllipseDirect(c.pts, 0, c.last(), 4, e)) return false;
    if (!(std::min(e.a / e.b, e.b / e.a) > EllipseAxisRate)) return false;
    if (!(FitError(e.angle, e.cx, e.cy, e.a, e.b, c.pts, 0, c.last()) < EllipseFitError)) return false;
    const float sigma = KpHelperGeometry::SubtendedAngle(e.cx, e.cy, c.pts, 0, c.last());
    // The sweep must lie between about 334 and 514 degrees: from a nearly closed loop to one
    // overrun by less than half a turn. arcParams accepts sweeps up to the same lower limit, so
    // the two ranges do not overlap.
    if (!(sigma > ArcMaxTransverseAngle && sigma < EllipseMaxTransverseAngle)) return false;
    const float w = 2.0f * e.a, h = 2.0f * e.b;
    if (!(w > 1e-6f) || !(h > 1e-6f)) return false;
    if (circle) {
        // Axes of 100 and 85 still make a Circle. The box keeps both fitted sizes, so it need not
        // be exactly square, and the angle is dropped.
        if (!(std::min(w / h, h / w) >= 0.8f)) return false;
        Type = Circle;
        Params = {e.cx - e.a, e.cy - e.b, w, h};
    } else {
        Type = Ellipse;
        Params = {e.cx - e.a, e.cy - e.b, w, h, e.angle};
    }
    return true;
}

// Fits the arc to points i..j and fills Params; the calling test sets Type once this returns true.
// The start angle is taken at startIndex, and sign is -1 when the arc is to run against the order
// of the points.
bool KpShapeRecognizer::arcParams(const Context& c, int i, int j, int startIndex, float sign) {
    KpEllipseFit e;
    if (!FitArcEllipse(c.pts, i, j, e)) return false;
    if (!(std::min(e.a / e.b, e.b / e.a) > EllipseAxisRate)) return false;
    // The angle is 0 because FitArcEllipse only yields axis-parallel ellipses.
    if (!(FitError(0.0f, e.cx, e.cy, e.a, e.b, c.pts, i, j) < EllipseFitError)) return false;
    const float sigma = KpHelperGeometry::SubtendedAngle(e.cx, e.cy, c.pts, i, j);
    if (!(sigma <= ArcMaxTransverseAngle)) return false;
    const KpInkPoint& s = c.at(startIndex);
    // Subtracting from 360 reverses the sense of rotation: pi/2 from PointAngle becomes 270
    // degrees.
    const float start = float(360.0 - KpHelperGeometry::PointAngle(e.cx, e.cy, s.x, s.y, true) * kToDegrees);
    // The caller's sign and the detected direction combine: for sigma pi/2 a sign of -1 gives -90,
    // and a result of 2 here turns that into 90.
    if (KpHelperGeometry::SweepIsReversed(sigma, e.cx, e.cy, c.pts, i, j) == 2) sign = -sign;
    const float sweep = float(sign * sigma * kToDegrees);
    Params = {e.cx - e.a, e.cy - e.b, 2.0f * e.a, 2.0f * e.b, start, sweep};
    return true;
}

bool KpShapeRecognizer::arc(const Context& c) {
    if (c.corners60.size() != 2) return false;
    if (!(KpHelperGeometry::ChordToPathRatio(c.pts, 0, c.last()) < LinearRate)) return false;
    if (!arcParams(c, 0, c.last(), 0, 1.0f)) return false;
    Type = Arc;
    return true;
}

// Laid out like dualArrowSegment, but only the barbs must be straight. The ellipse is fitted to
// the middle run alone, so the barbs do not distort it.
bool KpShapeRecognizer::dualArrowArc(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (k.size() != 4) return false;
    const float arcLength = c.pathLength(k[1], k[2]);
    if (!(c.pathLength(k[0], k[1]) < arcLength / 2.0f) || !(c.pathLength(k[2], k[3]) < arcLength / 2.0f))
        return false;
    if (!c.straight(k[0], k[1], LinearRate - 0.05f) || !c.straight(k[2], k[3], LinearRate - 0.05f)) return false;
    if (!arcParams(c, k[1], k[2], k[1], 1.0f)) return false;
    Type = DualArrowArc;
    return true;
}

bool KpShapeRecognizer::arrowArc(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (k.size() != 3) return false;
    const float first = c.pathLength(k[0], k[1]), second = c.pathLength(k[1], k[2]);
    if (!(std::min(first, second) < std::max(first, second) / 2.0f)) return false;
    const bool barbFirst = second > first;
    const bool barbStraight = barbFirst ? c.straight(k[0], k[1], LinearRate - 0.05f)
                                        : c.straight(k[1], k[2], LinearRate - 0.05f);
    if (!barbStraight) return false;
    // The fit uses the longer run. When the barb came first, that run goes from the arrow to the
    // free end, so the arc starts at k[2] with its sign turned; both cases then sweep towards the
    // arrow.
    const bool found = barbFirst ? arcParams(c, k[1], k[2], k[2], -1.0f) : arcParams(c, k[0], k[1], k[0], 1.0f);
    if (!found) return false;
    Type = ArrowArc;
    return true;
}

// The legs must be of similar length: 100 and 70 can make a Corner, 100 and 40 suit the arrow
// tests, which ask for less than half, and 100 and 55 satisfy neither.
bool KpShapeRecognizer::corner(const Context& c) {
    const std::vector<int32_t>& k = c.corners60;
    if (k.size() != 3) return false;
    const float b = c.pathLength(k[0], k[1]), d = c.pathLength(k[1], k[2]);
    if (!(std::min(b, d) > 0.6f * std::max(b, d))) return false;
    if (!c.straight(k[0], k[1], LinearRate - 0.05f) || !c.straight(k[1], k[2], LinearRate - 0.05f)) return false;
    Type = Corner;
    Params.clear();
    for (int32_t index : k) {
        Params.push_back(c.at(index).x);
        Params.push_back(c.at(index).y);
    }
    return true;
}

// Cuts the strokes at their corners into pieces and decides by length whether these are sides of
// an outline or a long piece with barbs. Pieces are then shifted until they touch, and the result
// is recognised as if drawn in one go.
void KpShapeRecognizer::recognizeJoined(const std::vector<std::vector<KpInkPoint>>& strokes) {
    for (const std::vector<KpInkPoint>& s : strokes)
        if (!allFinite(s)) {
            qCWarning(recognitionLog) << "strokes with a non-finite coordinate refused";
            return;
        }
    // A run between neighbouring corners; first and last are inclusive indices into
    // strokes[stroke].
    struct Piece {
        size_t stroke;
        int first, last;
        float length;
        bool straight;
    };
    std::vector<Piece> pieces;
    for (size_t s = 0; s < strokes.size(); ++s) {
        const std::vector<int32_t> k = cornersOf(strokes[s], 60.0f);
        for (size_t n = 0; n + 1 < k.size(); ++n)
            pieces.push_back(Piece{s, k[n], k[n + 1], KpHelperGeometry::PathLength(strokes[s], k[n], k[n + 1]),
                                   KpHelperGeometry::ChordToPathRatio(strokes[s], k[n], k[n + 1]) >= LinearRate});
    }
    if (pieces.empty()) return;
    size_t longest = 0;
    for (size_t n = 1; n < pieces.size(); ++n)
        if (pieces[n].length > pieces[longest].length) longest = n;
    auto point = [&](const Piece& p, int index) -> const KpInkPoint& { return strokes[p.stroke][size_t(index)]; };
    auto distance = [](const KpInkPoint& a, const KpInkPoint& b) {
        return KpHelperGeometry::Distance(pointF(a), pointF(b));
    };

    // One other piece over half the longest is enough: beside a longest of 200, a piece of 120
    // makes a chain, while pieces of 100 or less are taken as barbs.
    bool chain = false;
    for (size_t n = 0; n < pieces.size(); ++n)
        if (n != longest && pieces[n].length > pieces[longest].length / 2.0f) chain = true;

    std::vector<KpInkPoint> joined;
    if (chain) {
        for (const Piece& p : pieces)
            if (!p.straight) return;
        // The chain grows at its back only, so pieces[0] fixes where it starts. As the pieces are
        // straight, their ends are enough.
        joined = {point(pieces[0], pieces[0].first), point(pieces[0], pieces[0].last)};
        std::vector<Piece> remaining(pieces.begin() + 1, pieces.end());
        while (!remaining.empty()) {
            // A copy, because the push_back below may move the storage of joined.
            const KpInkPoint current = joined.back();
            int held = 1000000;
            int best = -1;
            bool nearFirst = true;
            for (size_t n = 0; n < remaining.size() && held != 0; ++n) {
                for (int end = 0; end < 2 && held != 0; ++end) {
                    const Piece& p = remaining[n];
                    const float d = distance(point(p, end == 0 ? p.first : p.last), current);
                    if (d < float(held)) {
                        // Cut to whole pixels, so near ties stay with the piece found first: once
                        // 7.8 is held as 7, a distance of 7.2 does not replace it. Below one pixel
                        // held becomes 0 and both loops stop.
                        held = int(d);
                        best = int(n);
                        nearFirst = end == 0;
                    }
                }
            }
            // Pieces a million pixels apart make no shape.
            if (best < 0) return;
            const Piece p = remaining[size_t(best)];
            const KpInkPoint& nearEnd = point(p, nearFirst ? p.first : p.last);
            const KpInkPoint& farEnd = point(p, nearFirst ? p.last : p.first);
            // Shifting the far end by the gap at the near end closes the joint and keeps the
            // piece's length and direction.
            joined.push_back(moved(farEnd, current.x - nearEnd.x, current.y - nearEnd.y));
            remaining.erase(remaining.begin() + best);
        }
    } else {
        const Piece& main = pieces[longest];
        joined = strokes[main.stroke];
        const KpInkPoint firstEnd = point(main, main.first), lastEnd = point(main, main.last);
        std::vector<size_t> atFirst, atLast;
        for (size_t n = 0; n < pieces.size(); ++n) {
            if (n == longest) continue;
            const Piece& p = pieces[n];
            const float h = std::min(distance(point(p, p.first), firstEnd), distance(point(p, p.last), firstEnd));
            // A piece belongs to the end of the long piece that either of its own ends comes
            // closer to; a tie goes to the first end.
            const float v = std::min(distance(point(p, p.first), lastEnd), distance(point(p, p.last), lastEnd));
            (v < h ? atLast : atFirst).push_back(n);
        }
        if (atFirst.size() > 2 || atLast.size() > 2) return;
        std::vector<KpInkPoint> before, after;
        for (int side = 0; side < 2; ++side) {
            const std::vector<size_t>& assigned = side == 0 ? atFirst : atLast;
            if (assigned.empty()) continue;
            // One barb per end is added, as the arrow tests expect a single run beyond the tip; a
            // second only counts towards the limit of two.
            const Piece& p = pieces[assigned.front()];
            const KpInkPoint& end = side == 0 ? firstEnd : lastEnd;
            const bool nearFirst = !(distance(point(p, p.last), end) < distance(point(p, p.first), end));
            const KpInkPoint& nearEnd = point(p, nearFirst ? p.first : p.last);
            const float dx = end.x - nearEnd.x, dy = end.y - nearEnd.y;
            // From the near end (left out) to the far end.
            std::vector<KpInkPoint> run;
            if (nearFirst)
                for (int k = p.first + 1; k <= p.last; ++k) run.push_back(moved(point(p, k), dx, dy));
            else
                for (int k = p.last - 1; k >= p.first; --k) run.push_back(moved(point(p, k), dx, dy));
            // run leads outwards, so before the first end it is reversed to lead inwards. Its near
            // end was left out because, once shifted, it would repeat the point it joins.
            if (side == 0) before.assign(run.rbegin(), run.rend());
            else after = run;
        }
        joined.insert(joined.begin(), before.begin(), before.end());
        joined.insert(joined.end(), after.begin(), after.end());
    }
    RecognizePoints(joined);
}
