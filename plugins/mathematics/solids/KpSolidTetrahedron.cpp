/*
 * Decides which edges of a projected tetrahedron are hidden, using integer side tests on its four
 * corners. BuildTetraEdges tries crossing edges first through SegmentsCross, and only then looks
 * for a corner inside the triangle of the others. The index tables fix both the numbering and the
 * order of the tests, so reordering them changes which edge is hidden.
 */
#include "plugins/mathematics/solids/KpSolidTetrahedron.h"

#include <QPainterPath>

namespace kp::solids {

namespace {
constexpr int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
// The tested corner and its triangle, in path order.
constexpr int kInner[4][4] = {{3, 0, 1, 2}, {2, 0, 1, 3}, {1, 0, 2, 3}, {0, 1, 2, 3}};

// The side of p against the line a-b: true on the positive side; a point on
// the line counts with the negative side. In 128 bits, so corners anywhere
// in the 32-bit range cannot overflow.
bool positiveSide(const QPoint& a, const QPoint& b, const QPoint& p) {
    // Differences of 32-bit coordinates reach about 2^32 and their products about 2^64, beyond
    // int64_t.
    const __int128 cross = __int128(int64_t(b.x()) - a.x()) * (int64_t(p.y()) - a.y()) -
                           __int128(int64_t(b.y()) - a.y()) * (int64_t(p.x()) - a.x());
    return cross > 0;
}

QPolygonF segment(const QPoint& a, const QPoint& b) { return QPolygonF{QPointF(a), QPointF(b)}; }
} // namespace

TetraCorners DefaultTetraCorners() { return {QPoint(140, 0), QPoint(250, 180), QPoint(100, 240), QPoint(0, 180)}; }

std::array<int, 2> TetraEdge(int e) { return {kEdges[e][0], kEdges[e][1]}; }
std::array<int, 3> TetraFace(int f) { return {kFaces[f][0], kFaces[f][1], kFaces[f][2]}; }

bool SegmentsCross(const QPoint& a, const QPoint& b, const QPoint& c, const QPoint& d) {
    // Edges that share a corner meet there without crossing.
    if (a == c || a == d || b == c || b == d) return false;
    return positiveSide(a, b, c) != positiveSide(a, b, d) && positiveSide(c, d, a) != positiveSide(c, d, b);
}

TetraEdges BuildTetraEdges(const TetraCorners& p) {
    TetraEdges out;
    for (int j = 0; j < 6 && !out.found; ++j) {
        // For the default corners, E0 crosses nothing; then E1 (P1-P3) crosses E4 (P2-P4), so E4
        // is hidden.
        for (int k = 0; k < 6; ++k) {
            if (k == j) continue;
            if (!SegmentsCross(p[kEdges[j][0]], p[kEdges[j][1]], p[kEdges[k][0]], p[kEdges[k][1]])) continue;
            out.found = true;
            out.hiddenEdges = {k};
            out.hidden.append(segment(p[kEdges[k][0]], p[kEdges[k][1]]));
            for (int e = 0; e < 6; ++e)
                if (e != k) out.visible.append(segment(p[kEdges[e][0]], p[kEdges[e][1]]));
            break;
        }
    }
    if (out.found) return out;
    for (const auto& row : kInner) {
        const QPoint& corner = p[row[0]];
        QPainterPath triangle;
        triangle.setFillRule(Qt::OddEvenFill);
        triangle.moveTo(QPointF(p[row[1]]));
        triangle.lineTo(QPointF(p[row[2]]));
        triangle.lineTo(QPointF(p[row[3]]));
        triangle.closeSubpath();
        if (!triangle.contains(QPointF(corner))) continue;
        out.found = true;
        // Hides the edges ending at the inner corner: for P4 these are E2, E4 and E5.
        for (int e = 0; e < 6; ++e) {
            if (kEdges[e][0] != row[0] && kEdges[e][1] != row[0]) continue;
            out.hiddenEdges.append(e);
            out.hidden.append(segment(p[kEdges[e][0]], p[kEdges[e][1]]));
        }
        out.visible.append(QPolygonF{QPointF(p[row[1]]), QPointF(p[row[2]]), QPointF(p[row[3]]), QPointF(p[row[1]])});
        break;
    }
    // found is still false here if neither rule applied, and both edge lists are empty.
    return out;
}

QList<QPolygonF> TetraFaces(const TetraCorners& p) {
    QList<QPolygonF> faces;
    for (const auto& f : kFaces)
        faces.append(QPolygonF{QPointF(p[f[0]]), QPointF(p[f[1]]), QPointF(p[f[2]]), QPointF(p[f[0]])});
    return faces;
}

} // namespace kp::solids
