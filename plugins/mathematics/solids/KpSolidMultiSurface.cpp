/*
 * Projects a pyramid, prism or frustum onto the plane and sorts its edges into visible and hidden
 * lines. The model list holds the base ring first, then the apex or the top ring. UpdateGeometry
 * drives the work: during creation it builds the vertices from a rectangle, and later it compares
 * the handles, style and side count with copies from the last update and applies the difference.
 * From the vertices a view state and two silhouette vertices, m_small and m_big, are derived, and
 * these decide which edges go into which list. The state must therefore be settled before the edge
 * lists are built.
 */
#include "plugins/mathematics/solids/KpSolidMultiSurface.h"

#include "helpers/KpHelperGeometry.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"

#include <libart_lgpl/art_bpath.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_vpath_bpath.h>

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kp::solids {

namespace {

// The turn of the screen's rotation (positive degrees clockwise on the
// y-down screen) about c.
QPointF turned(const QPointF& p, double degrees, const QPointF& c) {
    // Qt applies the last call first: the point is shifted so that c is the origin, turned, then
    // shifted back. With c = (0, 0), (0, -10) turned by 90 becomes (10, 0).
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(degrees);
    t.translate(-c.x(), -c.y());
    return t.map(p);
}

// Truncated toward zero into the 32-bit range (NaN gives 0).
int32_t trunc32(double v) {
    // NaN and out-of-range values are handled before the cast, because converting them to int32_t
    // is undefined in C++. Ordinary values lose their fraction: -2.7 gives -2.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(v));
}
QPoint trunc32(const QPointF& p) { return QPoint(trunc32(p.x()), trunc32(p.y())); }

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The point at `d` from `from` on the ray through `through` (the start when
// the two coincide).
QPointF towards(const QPointF& from, const QPointF& through, double d) {
    const double len = distance(from, through);
    // Written as a negation so that a NaN length also returns the start. For example, from (0, 0)
    // through (3, 4) with d = 10 the result is (6, 8).
    if (!(len > 0)) return from;
    return from + (through - from) * (d / len);
}

bool finitePoint(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

QPainterPath polygonPath(const QList<QPointF>& points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (points.isEmpty()) return path;
    path.moveTo(points[0]);
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

QPolygonF closedRing(const QList<QPointF>& points) {
    QPolygonF ring(points);
    if (!points.isEmpty()) ring.append(points.front());
    return ring;
}
QPolygonF segment(const QPointF& a, const QPointF& b) { return QPolygonF{a, b}; }

} // namespace

QList<QPointF> FlattenedEllipse(const QRectF& box, double flatness) {
    // The usual factor for drawing a quarter of an ellipse as one cubic curve: the control points
    // lie k times the radius away from the quarter's ends.
    const double k = 0.5522847498307936;
    const double cx = box.center().x(), cy = box.center().y();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // Six entries: one move, four quarter curves and the end mark, without which the conversion
    // would run past the array.
    ArtBpath* b = art_new(ArtBpath, 6);
    auto curve = [&](int i, double x1, double y1, double x2, double y2, double x3, double y3) {
        b[i].code = ART_CURVETO;
        b[i].x1 = x1, b[i].y1 = y1, b[i].x2 = x2, b[i].y2 = y2, b[i].x3 = x3, b[i].y3 = y3;
    };
    b[0].code = ART_MOVETO;
    b[0].x1 = b[0].y1 = b[0].x2 = b[0].y2 = 0;
    b[0].x3 = cx + rx, b[0].y3 = cy;
    // The curves start at the rightmost point, go down first on the y-down screen and end where
    // they began, so the flattened outline is a closed polyline.
    curve(1, cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    curve(2, cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    curve(3, cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    curve(4, cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    b[5].code = ART_END;
    // The conversion returns a newly allocated path, so the curve array and the result are both
    // freed here once they have been read.
    ArtVpath* v = art_bez_path_to_vec(b, flatness);
    art_free(b);
    QList<QPointF> out;
    for (const ArtVpath* p = v; p && p->code != ART_END; ++p)
        out.append(QPointF(p->x, p->y));
    art_free(v);
    return out;
}

QList<QPointF> BaseDirections(const QPointF& c, double radius, int32_t n) {
    QList<QPointF> dirs;
    if (n <= 0) return dirs;
    // Integer division, so the spacing can be uneven: 5 sides step by -72 exactly, but 7 sides
    // step by -51, and the gap between the last and the first point is 54 degrees. The early
    // return above also keeps a count of 0 from dividing.
    const int32_t step = -360 / n;
    dirs.append(QPointF(c.x(), c.y() - radius));
    for (int32_t i = 1; i < n; ++i)
        dirs.append(turned(dirs.back(), step, c));
    // The whole set is turned a further 6 degrees, against the clock for an even count and with it
    // for an odd one, which moves the first point off the vertical through the centre.
    for (QPointF& p : dirs)
        p = turned(p, n % 2 == 0 ? -6.0 : 6.0, c);
    return dirs;
}

KpMultiSurfaceSolid::KpMultiSurfaceSolid(MultiSurfaceKind kind) : m_kind(kind) { Reset(); }

void KpMultiSurfaceSolid::Reset() {
    m_width = 1;
    m_mode = 0;
    m_fill = 0;
    m_sides = 5;
    // The copies of width and sides start out different from the values 1 and 5, and m_creating is
    // set below, so GeometryChanged reports true until an update has run.
    m_widthCopy = -1;
    m_modeCopy = 0;
    m_sidesCopy = 0;
    m_p1 = QPoint(200, 200);
    m_p2 = m_kind == MultiSurfaceKind::Pyramid ? QPoint(170, 0) : QPoint(200, 0);
    m_p1Copy = m_p1;
    m_p2Copy = m_p2;
    m_creating = true;
    m_start = QPointF();
    m_rect = QRectF();
    m_model.clear();
    m_drawing.clear();
    m_marker.clear();
    m_handles.clear();
    m_origin = m_bottom = m_top = QPointF();
    m_state = m_big = m_small = 0;
    m_minRect = KpArtRect{};
    m_faces.clear();
    m_visible.clear();
    m_hidden.clear();
}

// Guards the indexing in the other methods: with N() at 5, a pyramid must have 6 points and a
// prism or frustum 10. A list of any other length counts as no model.
bool KpMultiSurfaceSolid::modelComplete() const {
    if (N() < kMinSides || N() > kMaxSides) return false;
    return m_model.size() == (m_kind == MultiSurfaceKind::Pyramid ? N() + 1 : 2 * N());
}

// After this GeometryChanged finds no difference in handles, width, mode or sides. The fill value
// has no copy and is not compared.
void KpMultiSurfaceSolid::takeCopies() {
    m_p1Copy = m_p1;
    m_p2Copy = m_p2;
    m_widthCopy = m_width;
    m_modeCopy = m_mode;
    m_sidesCopy = m_sides;
}

// Value and copy are set together, so the next update sees no movement. The handle is
// whole-numbered while its vertex keeps the fraction: a vertex at x = 120.8 has its handle at 120.
void KpMultiSurfaceSolid::handlesFromList() {
    if (m_handles.size() < 2) return;
    m_p1 = m_p1Copy = trunc32(m_handles[0]);
    m_p2 = m_p2Copy = trunc32(m_handles[1]);
}

void KpMultiSurfaceSolid::BuildFromRect(const QRectF& rect) {
    m_model.clear();
    m_drawing.clear();
    m_marker.clear();
    m_handles.clear();
    m_faces.clear();
    m_visible.clear();
    m_hidden.clear();
    const int32_t n = N();
    // A side count out of range leaves all lists empty, which the callers recognise through
    // modelComplete or the empty face list.
    if (n < kMinSides || n > kMaxSides) return;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // The ellipse height follows from the width alone. A rectangle at (0, 0) of 350 x 200 gives a
    // = 100, an ellipse between y = 100 and y = 200, and the centre (175, 150).
    const double a = w / 3.5;
    // 1-2: the base ellipse on the bottom of the rectangle and its centre.
    const QList<QPointF> ellipse = FlattenedEllipse(QRectF(x, y + h - a, w, a), 0.2);
    const QPointF c(x + w / 2, y + h - a / 2);
    // 3-4: the direction points.
    const QList<QPointF> dirs = BaseDirections(c, w / 2, n);
    // 5: each projected vertically onto the flattened ellipse.
    for (const QPointF& p : dirs) {
        // The search line runs from the direction point towards the centre's height and past it,
        // so it can cross the ellipse twice; the nearer crossing is kept. In the 350 x 200
        // example, a point at (175, -25) would meet the outline at y = 100 and y = 200 and take
        // 100. Without a crossing the vertex stays at the direction point.
        const QPointF far = p.y() < c.y() ? p + QPointF(0, 2000) : p - QPointF(0, 2000);
        QList<float> params;
        QList<QPointF> points;
        QPointF vertex = p;
        if (KpHelperGeometry::PolylineIntersections({p, far}, ellipse, params, points)) {
            double best = std::numeric_limits<double>::infinity();
            for (const QPointF& q : points) {
                const double d = distance(p, q);
                if (d <= best) {
                    best = d;
                    vertex = q;
                }
            }
        }
        m_model.append(vertex);
    }
    // 6: the front edge levelled, B_K on the right.
    const int32_t K = FrontRight(n), L = K - 1;
    const double theta = KpHelperGeometry::PointAngle(float(B(L).x()), float(B(L).y()), float(B(K).x()),
                                                      float(B(K).y()), true);
    // Converts radians to degrees. Taking off 360 is a full turn and does not change where the
    // points land. The angle is computed before the loop because the loop moves the two vertices
    // it is measured from.
    const double level = theta * 180.0 / 3.141592653589793 - 360.0;
    for (int32_t i = 0; i < n; ++i)
        B(i) = turned(B(i), level, c);
    // 7: the height rule.
    const bool low = h < w / 4;
    const double rise = low ? 1.5 * a : h;
    switch (m_kind) {
    case MultiSurfaceKind::Pyramid: {
        m_origin = c;
        m_model.append(QPointF(c.x(), low ? y + h - 1.5 * a : y));
        // A filled marker list tells UpdateGeometry that these vertices came from a rectangle and
        // not from storage, so while m_creating is set the next update builds again.
        m_marker = {B(K)};
        m_p1 = m_p1Copy = trunc32(B(K));
        // Needs the centre and the apex, both set just above, because it compares the two heights
        // and copies the vertices into the drawing list.
        ClassifyView();
        m_p2 = m_p2Copy = trunc32(m_model[n]);
        break;
    }
    case MultiSurfaceKind::Prism:
    case MultiSurfaceKind::Frustum: {
        const bool frustum = m_kind == MultiSurfaceKind::Frustum;
        if (frustum) m_bottom = c;
        for (int32_t i = 0; i < n; ++i) {
            const QPointF base = m_model[i];
            // A frustum's top vertex lies halfway between the centre and its base vertex, then
            // goes up. With the centre at (175, 150) and a rise of 200, the base vertex (350, 150)
            // gives (262.5, -50); a prism would give (350, -50).
            m_model.append(frustum ? (c + base) / 2 - QPointF(0, rise) : base - QPointF(0, rise));
        }
        if (frustum) m_top = c - QPointF(0, rise);
        // A rebuild keeps the height handle 1 set.
        const double shift = double(m_p2.y()) - T(K).y();
        // A difference of 5 or less is ignored and the computed height stays. With the handle at y
        // = 0 and the vertex at y = 40, the shift is -40 and the whole top ring moves up by 40.
        if (std::fabs(shift) > 5) {
            for (int32_t i = 0; i < n; ++i)
                T(i).ry() += shift;
            if (frustum) m_top.ry() += shift;
        }
        m_handles = {B(K), T(K)};
        handlesFromList();
        BuildFacesAndEdges();
        break;
    }
    }
}

// Finds from which side the pyramid is seen by comparing the apex with the base, then writes the
// drawing list: the apex first, followed by the base ring starting at m_small. It must run after
// each change of the apex, the centre or a base vertex, since the edge lists are made from the
// drawing list.
void KpMultiSurfaceSolid::ClassifyView() {
    m_drawing.clear();
    if (!modelComplete()) return;
    const int32_t n = N();
    const QPointF A = m_model[n];
    m_drawing.append(A);
    const QList<QPointF> base = m_model.mid(0, n);
    const bool inside = polygonPath(base).contains(A);
    const double cy = m_origin.y();
    if (A.y() < cy && !inside) {
        const bool belowSome = std::any_of(base.begin(), base.end(), [&](const QPointF& b) { return A.y() >= b.y(); });
        if (belowSome) {
            // Above the centre, outside the base and not above every base
            // vertex: the silhouette is where the base turns away from the
            // apex, and the solid is drawn with the state-3/4 lists.
            m_state = 4;
            // The sign of this sum tells which way round the base ring runs, so that the side test
            // below gives the same answer for either direction.
            double area = 0;
            for (int32_t i = 0; i < n; ++i) {
                const QPointF& p = base[i];
                const QPointF& q = base[(i + 1) % n];
                area += p.x() * q.y() - q.x() * p.y();
            }
            int32_t first = -1, last = -1;
            for (int32_t i = 0; i < n; ++i) {
                const QPointF& p = base[i];
                const QPointF& q = base[(i + 1) % n];
                const double cross = (q.x() - p.x()) * (A.y() - p.y()) - (q.y() - p.y()) * (A.x() - p.x());
                // An edge faces the apex when the apex lies on its outer side. For the base (0,
                // 0), (10, 0), (10, 10), (0, 10) and the apex (15, 4), only the edge starting at
                // vertex 1 does, so m_small becomes 1 and m_big 2.
                const bool facing = area > 0 ? cross < 0 : cross > 0;
                const QPointF& pp = base[(i + n - 1) % n];
                const double crossBefore = (p.x() - pp.x()) * (A.y() - pp.y()) - (p.y() - pp.y()) * (A.x() - pp.x());
                const bool facingBefore = area > 0 ? crossBefore < 0 : crossBefore > 0;
                if (facing && !facingBefore) first = i;
                if (!facing && facingBefore) last = i;
            }
            if (first >= 0 && last >= 0) {
                m_small = first;
                m_big = last;
            } else {
                // Reached when no change between facing and turned-away edges was found, for
                // example with a base of zero area.
                silhouetteFromCuts(A, A.y() - 500);
            }
        } else {
            // The apex is higher on the screen than every base vertex here, so all sight lines
            // from it run downwards and are cut 500 below it.
            m_state = 0;
            silhouetteFromCuts(A, A.y() + 500);
            if (m_big == 0) m_state = 4;
        }
    } else if (A.y() < cy) {
        // The apex is above the centre but within the base outline: seen from above, nothing is
        // hidden.
        m_state = 1;
    } else if (inside) {
        // The apex is inside the outline, level with the centre or lower; the base then covers all
        // lateral edges.
        m_state = 2;
    } else {
        m_state = 3;
        silhouetteFromCuts(A, A.y() - 500);
    }
    // States 1 and 2 do not set m_small, so an earlier value may still be there. In those states
    // it merely picks where the ring starts, and the range test keeps the index valid.
    const int32_t start = m_small >= 0 && m_small < n ? m_small : 0;
    for (int32_t i = 0; i < n; ++i)
        m_drawing.append(base[(start + i) % n]);
}

// Finds the vertices with the smallest and largest value of xOf. On equal values the later index
// wins, because the comparisons include equality.
void KpMultiSurfaceSolid::silhouetteOf(const std::function<double(int32_t)>& xOf) {
    double smallest = std::numeric_limits<double>::infinity(), largest = -std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < N(); ++i) {
        const double x = xOf(i);
        if (x <= smallest) {
            smallest = x;
            m_small = i;
        }
        if (x >= largest) {
            largest = x;
            m_big = i;
        }
    }
}

// Ranks the vertices by the direction in which they are seen, not by their own x. Seen from (100,
// 0) with the cut at y = 500, the vertex (120, 100) lands at x = 200 and (130, 200) at 175, so the
// first counts as further right although its x is smaller.
void KpMultiSurfaceSolid::silhouetteFromCuts(const QPointF& from, double cutY) {
    silhouetteOf([&](int32_t i) {
        QPointF cut;
        if (LinesIntersect(from, m_model[i], QPointF(0, cutY), QPointF(1000, cutY), &cut)) return double(cut.x());
        // Without a crossing, as for a vertex level with the viewpoint, the vertex becomes the
        // outermost one on its side.
        return m_model[i].x() >= from.x() ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    });
}

void KpMultiSurfaceSolid::silhouetteByX() {
    silhouetteOf([&](int32_t i) { return double(m_model[i].x()); });
}

void KpMultiSurfaceSolid::pyramidFacesAndEdges() {
    m_faces.clear();
    m_visible.clear();
    m_hidden.clear();
    const int32_t n = N();
    const QList<QPointF>& D = m_drawing;
    const QPointF A = D[0];
    // One triangle per base edge, in the order of the drawing list and not of the model, with the
    // base as the last face. The modulo joins the last ring vertex to the first.
    for (int32_t k = 0; k < n; ++k)
        m_faces.append(closedRing({A, D[k + 1], D[(k + 1) % n + 1]}));
    m_faces.append(closedRing(D.mid(1, n)));
    // The number of base edges from m_small forward to m_big. The second modulo is needed because
    // % keeps the sign in C++: n = 5, m_small = 3 and m_big = 1 give -2, then 3.
    const int32_t m = ((m_big - m_small) % n + n) % n;
    auto laterals = [&](QList<QPolygonF>& into, int32_t from, int32_t to) {
        for (int32_t i = from; i <= to; ++i)
            into.append(segment(A, D[i]));
    };
    // Collects count edges as one line of count + 1 points, wrapping round the ring. A count of 0
    // yields a single point and adds nothing.
    auto chain = [&](QList<QPolygonF>& into, int32_t from, int32_t count) {
        QPolygonF line;
        for (int32_t i = 0; i <= count; ++i)
            line.append(D[(from - 1 + i) % n + 1]);
        if (line.size() >= 2) into.append(line);
    };
    const QPolygonF baseOutline = closedRing(D.mid(1, n));
    switch (m_state) {
    // Both the lateral edges and the base outline are split at the silhouette. With n = 5 and m =
    // 3, ring points 1 to 4 are in front, and the hidden part has the lateral edge to point 5 and
    // the chain 4, 5, 1.
    case 0:
        laterals(m_visible, 1, m + 1);
        chain(m_visible, 1, m);
        laterals(m_hidden, m + 2, n);
        chain(m_hidden, m + 1, n - m);
        break;
    case 1:
        laterals(m_visible, 1, n);
        m_visible.append(baseOutline);
        break;
    case 2:
        m_visible.append(baseOutline);
        laterals(m_hidden, 1, n);
        break;
    // States 3 and 4 show the whole base outline; just the lateral edges outside the silhouette
    // are hidden.
    default:
        laterals(m_visible, 1, m + 1);
        m_visible.append(baseOutline);
        laterals(m_hidden, m + 2, n);
        break;
    }
}

// Makes the result all or nothing: after a failure no face or edge of an earlier shape is left to
// be drawn.
bool KpMultiSurfaceSolid::BuildFacesAndEdges() {
    const bool built = buildFacesAndEdges();
    if (!built) {
        m_faces.clear();
        m_visible.clear();
        m_hidden.clear();
    }
    return built;
}

bool KpMultiSurfaceSolid::buildFacesAndEdges() {
    if (m_kind == MultiSurfaceKind::Pyramid) {
        if (m_drawing.size() < N() + 1 || !modelComplete()) return false;
        pyramidFacesAndEdges();
        return true;
    }
    if (!modelComplete()) return false;
    const int32_t n = N();
    QList<QPolygonF> faces;
    // Lateral face i joins base edge i to the top edge above it; the base and the top follow, so a
    // prism or frustum has n + 2 faces.
    for (int32_t i = 0; i < n; ++i)
        faces.append(closedRing({B(i), B((i + 1) % n), T((i + 1) % n), T(i)}));
    faces.append(closedRing(m_model.mid(0, n)));
    faces.append(closedRing(m_model.mid(n, n)));
    if (m_kind == MultiSurfaceKind::Prism) {
        // One pair of vertices is enough, because the prism's top ring is the base ring shifted
        // vertically. The final else is reached only when a coordinate is NaN.
        const double t0 = T(0).y(), b0 = B(0).y();
        if (t0 < b0) m_state = 0;
        else if (t0 == b0) m_state = 1;
        else if (t0 > b0) m_state = 2;
        else return false;
        if (m_state != 1) silhouetteByX();
        m_faces = faces;
        prismEdges();
        return true;
    }
    // The negated comparison also refuses a NaN centre.
    if (!(m_top.y() < m_bottom.y())) return false;
    const int32_t K = FrontRight(n), L = K - 1;
    // The front edges stand for the size of the two rings: the longer one belongs to the larger
    // ring. A larger ring that contains the other completely gives state 1 (base larger) or 3 (top
    // larger), otherwise the state is 0 or 2; equal lengths give 4.
    const double gB = distance(B(K), B(L)), gT = distance(T(K), T(L));
    if (!std::isfinite(gB) || !std::isfinite(gT)) return false;
    auto allInside = [](const QList<QPointF>& points, const QList<QPointF>& polygon) {
        const QPainterPath path = polygonPath(polygon);
        return std::all_of(points.begin(), points.end(), [&](const QPointF& p) { return path.contains(p); });
    };
    const QList<QPointF> base = m_model.mid(0, n), top = m_model.mid(n, n);
    if (gB > gT) m_state = allInside(top, base) ? 1 : 0;
    else if (gB < gT) m_state = allInside(base, top) ? 3 : 2;
    else m_state = 4;
    // Has to come before the edges, because it may still change the state from 0 to 20 and sets
    // the silhouette vertices that the edge lists use.
    frustumSilhouette();
    m_faces = faces;
    frustumEdges();
    return true;
}

void KpMultiSurfaceSolid::frustumSilhouette() {
    const int32_t n = N();
    const int32_t K = FrontRight(n), L = K - 1;
    if (m_state == 0 || m_state == 2) {
        QPointF v;
        // This is the point where the two front lateral edges meet when extended, the tip of the
        // pyramid the frustum is cut from. Base corners (0, 0) and (100, 0) with top corners (25,
        // -60) and (75, -60) give (50, -120). If there is no usable meeting point, the plain x
        // order decides.
        if (!LinesIntersect(B(K), T(K), B(L), T(L), &v) || !finitePoint(v)) {
            silhouetteByX();
        } else if (m_state == 0) {
            for (int32_t i = 0; i < n; ++i) {
                if (v.y() >= B(i).y()) {
                    m_state = 20;
                    return;
                }
            }
            silhouetteFromCuts(v, v.y() + 500);
        } else {
            // With the larger ring on top the edges converge below the solid, so the sight lines
            // are cut above the tip and not below it.
            silhouetteFromCuts(v, v.y() - 500);
        }
    } else if (m_state == 4) {
        silhouetteByX();
    }
    if (m_state == 0 && m_big == 0) m_state = 20;
}

void KpMultiSurfaceSolid::prismEdges() {
    m_visible.clear();
    m_hidden.clear();
    const int32_t n = N();
    const QPolygonF topOutline = closedRing(m_model.mid(n, n));
    const QPolygonF baseOutline = closedRing(m_model.mid(0, n));
    // Top and base are level and cover each other, so one outline is the whole drawing.
    if (m_state == 1) {
        m_visible.append(topOutline);
        return;
    }
    // Seen from above the base carries the chains, from below the top.
    const bool fromAbove = m_state == 0;
    m_visible.append(fromAbove ? topOutline : baseOutline);
    silhouetteEdges(fromAbove ? 0 : n);
}

// Splits one ring at the silhouette vertices. With n = 5, m_small = 1 and m_big = 3, the front
// chain is 1, 2, 3 and the back chain 1, 0, 4, 3; lateral edges 1 to 3 are visible and 0 and 4
// hidden. Both chains include the two silhouette vertices, so the lines join up.
void KpMultiSurfaceSolid::silhouetteEdges(int32_t ring) {
    const int32_t n = N();
    // The front chain from S forward to G, the back chain from S backward to G.
    QList<int32_t> front, back;
    for (int32_t i = m_small;; i = (i + 1) % n) {
        front.append(i);
        // The size test ends the walk if m_big is never met, which would otherwise loop for ever.
        if (i == m_big || front.size() > n) break;
    }
    for (int32_t i = m_small;; i = (i + n - 1) % n) {
        back.append(i);
        if (i == m_big || back.size() > n) break;
    }
    QPolygonF frontChain, backChain;
    for (int32_t i : front)
        frontChain.append(m_model[ring + i]);
    for (int32_t i : back)
        backChain.append(m_model[ring + i]);
    if (frontChain.size() >= 2) m_visible.append(frontChain);
    for (qsizetype j = front.size() - 1; j >= 0; --j)
        m_visible.append(segment(B(front[j]), T(front[j])));
    for (int32_t i = 0; i < n; ++i)
        if (!front.contains(i)) m_hidden.append(segment(B(i), T(i)));
    if (backChain.size() >= 2) m_hidden.append(backChain);
}

void KpMultiSurfaceSolid::frustumEdges() {
    m_visible.clear();
    m_hidden.clear();
    const int32_t n = N();
    const QPolygonF topOutline = closedRing(m_model.mid(n, n));
    const QPolygonF baseOutline = closedRing(m_model.mid(0, n));
    auto allLaterals = [&](QList<QPolygonF>& into) {
        for (int32_t i = 0; i < n; ++i)
            into.append(segment(B(i), T(i)));
    };
    switch (m_state) {
    // The top lies within the base outline, so every edge can be seen.
    case 1:
        m_visible << topOutline << baseOutline;
        allLaterals(m_visible);
        return;
    // The larger top covers everything below it.
    case 3:
        m_visible << topOutline;
        m_hidden << baseOutline;
        allLaterals(m_hidden);
        return;
    case 20:
        m_visible << topOutline << closedRing(m_model.mid(1, n - 1));
        allLaterals(m_visible);
        m_hidden << segment(B(0), B(1));
        return;
    default:
        break;
    }
    // States 0, 2 and 4: the top outline is fully visible and the base ring is split into a front
    // and a back chain.
    m_visible << topOutline;
    silhouetteEdges(0);
}

// Applies the movement d of handle n to the vertices. Handle 0 resizes from the front right
// vertex; handle 1 changes the height, or for a frustum the size of the top ring. False means the
// move was refused and the vertices are as before.
bool KpMultiSurfaceSolid::moveHandle(int32_t n, const QPointF& d) {
    if (!modelComplete()) return false;
    const int32_t sides = N();
    const int32_t K = FrontRight(sides), L = K - 1;
    switch (m_kind) {
    case MultiSurfaceKind::Pyramid: {
        QPointF& A = m_model[sides];
        if (n == 1) {
            A.ry() += d.y();
            ClassifyView();
            return true;
        }
        const double old = distance(B(K), B(L));
        const double oldX = B(K).x();
        B(K).rx() += d.x();
        const double now = distance(B(K), B(L));
        // A front edge shorter than 10 or turned over is refused; so is one
        // too short to scale from (no vertex may become NaN).
        if (!(old >= 1e-6) || !(now >= 10) || !std::isfinite(now) || B(L).x() > B(K).x()) {
            B(K).setX(oldX);
            // The handle goes back on the vertex here because UpdateGeometry copies m_p1 straight
            // afterwards and would otherwise keep the refused position.
            m_p1 = trunc32(B(K));
            return false;
        }
        // The base is scaled about the left end of the front edge, which stays fixed. An edge
        // stretched from 100 to 150 gives r = 1.5, and a vertex 40 away from that end moves to 60.
        const double r = now / old;
        const QPointF bl = B(L);
        for (int32_t i = 0; i < sides; ++i)
            if (i != K && i != L) B(i) = towards(bl, B(i), distance(B(i), bl) * r);
        const QPointF c = towards(bl, m_origin, distance(m_origin, bl) * r);
        // Measured before m_origin is replaced, so the pyramid keeps its height while its base
        // grows or shrinks.
        const double height = distance(A, m_origin);
        if (A.y() < m_origin.y()) A = QPointF(c.x(), c.y() - height);
        else if (A.y() > m_origin.y()) A = QPointF(c.x(), c.y() + height);
        else A = c + (A - m_origin); // level with the centre: the apex keeps its offset
        m_origin = c;
        ClassifyView();
        return true;
    }
    case MultiSurfaceKind::Prism: {
        // The list can be empty, so it is filled from the vertices before it is indexed.
        if (m_handles.size() < 2) m_handles = {B(K), T(K)};
        if (n == 1) {
            m_handles[1].ry() += d.y();
            for (int32_t i = 0; i < sides; ++i)
                T(i).ry() += d.y();
            BuildFacesAndEdges();
            return true;
        }
        const double old = distance(T(K), T(L));
        // Kept for putting everything back, since the vertices are moved first and tested
        // afterwards.
        const QPointF tk = T(K), bk = B(K), h0 = m_handles[0], h1 = m_handles[1];
        T(K).rx() += d.x();
        B(K).rx() += d.x();
        m_handles[0].rx() += d.x();
        m_handles[1].rx() += d.x();
        const double now = distance(T(K), T(L));
        if (!(old >= 1e-6) || !(now >= 10) || !std::isfinite(now) || T(L).x() > T(K).x()) {
            T(K) = tk, B(K) = bk, m_handles[0] = h0, m_handles[1] = h1;
            return false;
        }
        const double r = now / old;
        const QPointF tl = T(L), bl = B(L);
        for (int32_t i = 0; i < sides; ++i) {
            if (i == K || i == L) continue;
            // The length is taken from the top ring and used for both, so the two rings stay the
            // same size.
            const double to = distance(T(i), tl) * r;
            T(i) = towards(tl, T(i), to);
            B(i) = towards(bl, B(i), to);
        }
        BuildFacesAndEdges();
        return true;
    }
    case MultiSurfaceKind::Frustum: {
        if (m_handles.size() < 2) m_handles = {B(K), T(K)};
        // Only the ring of the dragged handle is scaled, about its own centre; the other ring
        // stays as it is.
        const int32_t first = n == 0 ? 0 : sides;
        const QPointF centre = n == 0 ? m_bottom : m_top;
        QPointF& vk = m_model[first + K];
        const QPointF vl = m_model[first + L];
        const double old = distance(vk, vl);
        // The new length is computed without touching a vertex, so a refusal has nothing to undo.
        const double now = distance(QPointF(vk.x() + d.x(), vk.y()), vl);
        if (!(old >= 1e-6) || !(now >= 10) || !std::isfinite(now) || vl.x() > vk.x() + d.x()) return false;
        const double r = now / old;
        for (int32_t i = 0; i < sides; ++i) {
            QPointF& v = m_model[first + i];
            // Scaling about the centre moves the dragged vertex by less than the pointer: with the
            // front edge from -50 to 50 around the centre and d.x = 50, r is 1.5 and the right end
            // goes to 75, not 100. The handle list is therefore filled from the vertex below.
            v = towards(centre, v, distance(v, centre) * r);
        }
        if (n == 0) {
            const QPointF moved = m_bottom + QPointF(0, d.y());
            // The top centre stays above the bottom centre, at least 10 away.
            if (m_top.y() < moved.y() && distance(m_top, moved) >= 10) {
                m_bottom = moved;
                // If the vertical part is not allowed, the base stays at its height, but the
                // scaling done above still stands.
                for (int32_t i = 0; i < sides; ++i)
                    B(i).ry() += d.y();
            }
            m_handles[0] = B(K);
        } else {
            m_handles[1] = T(K);
        }
        BuildFacesAndEdges();
        return true;
    }
    }
    return false;
}

bool KpMultiSurfaceSolid::UpdateGeometry() {
    const bool pyramid = m_kind == MultiSurfaceKind::Pyramid;
    if (m_creating) {
        // Stored vertices are recognised by what is lacking: a filled model without a marker
        // (pyramid) or without handles (prism, frustum). A fresh build leaves m_creating set, so
        // later updates keep following m_rect until it is cleared.
        const bool fresh = pyramid ? (m_drawing.isEmpty() || m_model.isEmpty() || !m_marker.isEmpty())
                                   : (m_model.isEmpty() || !m_handles.isEmpty());
        if (fresh) {
            BuildFromRect(m_rect);
            m_widthCopy = m_width;
            m_modeCopy = m_mode;
            m_sidesCopy = m_sides;
        } else {
            // A loaded item keeps its stored vertices.
            m_creating = false;
            takeCopies();
            // The handle list is made again from the two handle points, as its being empty is what
            // brought a prism or frustum here.
            if (!pyramid) m_handles = {QPointF(m_p1), QPointF(m_p2)};
        }
        if (!pyramid) BuildFacesAndEdges();
    } else {
        // Taken before any branch runs, since the branches overwrite the handles and their copies.
        // One branch at most runs per update, with handle moves ahead of style and side count; a
        // style or side change left over still differs from its copy and is found next time.
        const QPointF d1 = QPointF(m_p1 - m_p1Copy), d2 = QPointF(m_p2 - m_p2Copy);
        const bool styleChanged = m_width != m_widthCopy || m_mode != m_modeCopy;
        switch (m_kind) {
        case MultiSurfaceKind::Pyramid:
            if (m_p1.x() != m_p1Copy.x()) {
                moveHandle(0, d1);
                // Scaling the base carries the apex along with the centre, so the second handle
                // has to follow it.
                if (modelComplete()) m_p2 = m_p2Copy = trunc32(m_model[N()]);
                m_p1Copy = m_p1;
            } else if (m_p2.y() != m_p2Copy.y()) {
                moveHandle(1, d2);
                m_p2Copy = m_p2;
            } else if (styleChanged) {
                // Nothing is rebuilt here because a pyramid's edge lists are made anew at the end
                // of each update.
                m_widthCopy = m_width;
                m_modeCopy = m_mode;
            } else if (m_sides != m_sidesCopy) {
                m_sidesCopy = m_sides;
                BuildFromRect(m_rect);
            }
            break;
        case MultiSurfaceKind::Prism:
            if (m_p1.x() != m_p1Copy.x()) {
                moveHandle(0, d1);
                handlesFromList();
            } else if (m_p2.y() != m_p2Copy.y()) {
                moveHandle(1, d2);
                handlesFromList();
            } else if (styleChanged) {
                m_widthCopy = m_width;
                m_modeCopy = m_mode;
                BuildFacesAndEdges();
            } else if (m_sides != m_sidesCopy) {
                m_sidesCopy = m_sides;
                // A new side count needs a new set of vertices, so resizing done with the handles
                // is replaced by the size of m_rect; the height handle is still respected there.
                BuildFromRect(m_rect);
            }
            break;
        case MultiSurfaceKind::Frustum:
            if (m_p2.x() != m_p2Copy.x()) {
                moveHandle(1, d2);
                handlesFromList();
            } else if (m_p1 != m_p1Copy) {
                // Compared in both directions, unlike the prism's, because this handle also moves
                // the base up and down.
                moveHandle(0, d1);
                handlesFromList();
            } else if (styleChanged) {
                m_widthCopy = m_width;
                m_modeCopy = m_mode;
                BuildFacesAndEdges();
            } else if (m_sides != m_sidesCopy) {
                m_sidesCopy = m_sides;
                BuildFromRect(m_rect);
            }
            break;
        }
        if (!pyramid && m_handles.size() >= 2) {
            // A refused move: the handle goes back on its vertex.
            handlesFromList();
        }
    }
    if (pyramid) {
        if (m_drawing.size() < N() + 1 || !modelComplete()) {
            m_faces.clear();
            m_visible.clear();
            m_hidden.clear();
            return false;
        }
        // ClassifyView prepares only the drawing list and the state; faces and edges are derived
        // from them at this point.
        pyramidFacesAndEdges();
        return true;
    }
    return !m_faces.isEmpty() && !m_visible.isEmpty();
}

// While m_creating is set the answer is true each time, so a solid being drawn is rebuilt whenever
// it is asked about.
bool KpMultiSurfaceSolid::GeometryChanged() const {
    if (m_creating) return true;
    if (m_kind != MultiSurfaceKind::Pyramid && !m_model.isEmpty() && m_handles.isEmpty()) return true;
    if (m_width != m_widthCopy || m_mode != m_modeCopy || m_sides != m_sidesCopy) return true;
    return m_p1 != m_p1Copy || m_p2 != m_p2Copy;
}

// Changes only the handle point; the vertices follow in the next UpdateGeometry. A position out of
// bounds is ignored, yet true is returned, because the result tells just whether the handle
// exists. A pyramid with m_p2.x at 170 takes an x above 170 for handle 0; a prism with m_p1.y at
// 200 takes a y below 195 for handle 1. The 64-bit sums keep the margin of 5 from overflowing.
bool KpMultiSurfaceSolid::MoveHandleTo(int32_t n, int32_t x, int32_t y) {
    switch (m_kind) {
    case MultiSurfaceKind::Pyramid:
        if (n == 0 && m_p2.x() < x) m_p1.setX(x);
        if (n == 1) m_p2.setY(y);
        break;
    case MultiSurfaceKind::Prism:
        if (n == 0) m_p1.setX(x);
        if (n == 1 && int64_t(y) < int64_t(m_p1.y()) - 5) m_p2.setY(y);
        break;
    case MultiSurfaceKind::Frustum:
        if (n == 0) {
            m_p1.setX(x);
            if (int64_t(y) > int64_t(m_p2.y()) + 5) m_p1.setY(y);
        }
        if (n == 1) m_p2.setX(x);
        break;
    }
    return n == 0 || n == 1;
}

KpArtRect KpMultiSurfaceSolid::MinRect() {
    const QList<QPointF>& points = m_kind == MultiSurfaceKind::Pyramid ? m_drawing : m_model;
    // Without vertices a rectangle of one unit is returned, not an empty one.
    if (points.isEmpty()) {
        m_minRect = KpArtRect{0, 0, 1, 1};
        return m_minRect;
    }
    double left = 10000, top = 10000, right = -10000, bottom = -10000;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    // A margin of 5 is added on each side: points between x = 20 and x = 80 give 15 and 85.
    m_minRect = KpArtRect{trunc32(left - 5), trunc32(top - 5), trunc32(right + 5), trunc32(bottom + 5)};
    return m_minRect;
}

void KpMultiSurfaceSolid::RectFromMinRect() {
    const KpArtRect r = MinRect();
    // The rectangle includes the margin of MinRect, so 15 to 85 becomes a width of 70. The
    // subtraction is done in double because the difference of two extreme 32-bit values would
    // overflow.
    m_rect = QRectF(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
}

// Checks values that may have come from storage before they are used: m_big and m_small index the
// rings, and the list lengths must agree with the side count. Empty lists are accepted, since they
// can be built from the rectangle.
bool KpMultiSurfaceSolid::CheckStored() {
    bool fits = m_sides >= kMinSides && m_sides <= kMaxSides;
    switch (m_kind) {
    case MultiSurfaceKind::Pyramid: fits = fits && m_state >= 0 && m_state <= 4; break;
    case MultiSurfaceKind::Prism: fits = fits && m_state >= 0 && m_state <= 2; break;
    case MultiSurfaceKind::Frustum: fits = fits && ((m_state >= 0 && m_state <= 4) || m_state == 20); break;
    }
    fits = fits && m_big >= 0 && m_big < m_sides && m_small >= 0 && m_small < m_sides;
    if (!m_model.isEmpty()) fits = fits && modelComplete();
    if (m_kind == MultiSurfaceKind::Pyramid && !m_drawing.isEmpty()) fits = fits && m_drawing.size() == m_sides + 1;
    for (const QList<QPointF>* list : {&m_model, &m_drawing})
        for (const QPointF& p : *list)
            fits = fits && finitePoint(p);
    fits = fits && finitePoint(m_origin) && finitePoint(m_bottom) && finitePoint(m_top) &&
           std::isfinite(m_rect.x()) && std::isfinite(m_rect.y()) && std::isfinite(m_rect.width()) &&
           std::isfinite(m_rect.height());
    if (fits) return true;
    // One bad value discards all vertices and not just the faulty one. With the lists empty, an
    // update during creation builds from m_rect, which is why a rectangle that is not finite is
    // replaced as well.
    m_model.clear();
    m_drawing.clear();
    m_marker.clear();
    m_handles.clear();
    m_state = m_big = m_small = 0;
    if (!std::isfinite(m_rect.x()) || !std::isfinite(m_rect.y()) || !std::isfinite(m_rect.width()) ||
        !std::isfinite(m_rect.height()))
        m_rect = QRectF(0, 0, 100, 100);
    return false;
}

} // namespace kp::solids
