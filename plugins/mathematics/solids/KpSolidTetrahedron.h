// The tetrahedron drawn from four free corners: which of its six edges are
// hidden is decided from where the corners lie on the screen only.
//
// Edges E0 = P1-P2, E1 = P1-P3, E2 = P1-P4, E3 = P2-P3, E4 = P2-P4,
// E5 = P3-P4; faces F0 = (P1, P2, P3), F1 = (P1, P2, P4), F2 = (P1, P3, P4),
// F3 = (P2, P3, P4). Two rules, in this order:
// - crossing: the first pair (Ej, Ek) in the order j, then k, whose edges
//   cross hides Ek (the later edge of the pair); the other five are visible;
// - inner corner: when no edges cross, the first of P4, P3, P2, P1 that lies
//   inside the triangle of the other three (odd-even fill, integer corners)
//   hides its three edges; the triangle's outline is visible.
// Neither rule (three corners in a line, coincident corners) gives no edges.
#pragma once

#include <QList>
#include <QPoint>
#include <QPolygonF>

#include <array>

namespace kp::solids {

using TetraCorners = std::array<QPoint, 4>;

// The default corners P1 (top), P2 (right), P3 (bottom), P4 (left).
TetraCorners DefaultTetraCorners();

// The corner indices of edge e (0 to 5) and of face f (0 to 3).
std::array<int, 2> TetraEdge(int e);
std::array<int, 3> TetraFace(int f);

// Whether the segments a-b and c-d cross: they share no end point, and the
// end points of each fall on different sides of the other's line (a point on
// the line counts with the negative side). Exact for every 32-bit corner.
bool SegmentsCross(const QPoint& a, const QPoint& b, const QPoint& c, const QPoint& d);

struct TetraEdges {
    // False when neither rule applies (no edge paths).
    bool found = false;
    // Each an open polyline (a segment, or the closed triangle outline).
    QList<QPolygonF> visible;
    QList<QPolygonF> hidden;
    // The edges hidden (indices 0 to 5), for tests and logs.
    QList<int> hiddenEdges;
};
TetraEdges BuildTetraEdges(const TetraCorners& p);

// The four face triangles, each closed (first point repeated).
QList<QPolygonF> TetraFaces(const TetraCorners& p);

} // namespace kp::solids
