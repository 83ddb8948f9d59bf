// The multi-surface pyramid, prism and frustum of a pyramid: a regular base
// of N = 3 to 14 sides laid on a flattened ellipse at the bottom of a
// creation rectangle, turned so that its front edge B_L-B_K is horizontal
// (K = N/2 for even N, (N+1)/2 for odd, L = K - 1), completed by an apex
// (pyramid) or a top face (prism: the base moved up; frustum: the base at
// half size moved up). There is no 3D model: the view (which side faces the
// viewer, the silhouette, visible and hidden edges) is decided from the 2D
// vertices alone.
//
// KpMultiSurfaceSolid holds a solid's state (what the item stores and the
// copies its change test compares) and does its geometry: the build from the
// rectangle, the handle rules, the geometry update with its case table, the
// view classification, the faces and the edge lists of every view state.
// Coordinates are item-local (relative to the item origin), y downward.
#pragma once

#include "art/ArtTypes.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <functional>

namespace kp::solids {

enum class MultiSurfaceKind { Pyramid, Prism, Frustum };

// The side counts the property grid offers; the region table holds the faces
// of at most 14 sides.
inline constexpr int32_t kMinSides = 3;
inline constexpr int32_t kMaxSides = 14;

// K and L of N sides.
inline int32_t FrontRight(int32_t n) { return n % 2 == 0 ? n / 2 : (n + 1) / 2; }
inline int32_t FrontLeft(int32_t n) { return FrontRight(n) - 1; }

// The base ellipse inscribed in the rectangle, as four Bezier arcs flattened
// at the flatness (closed polyline).
QList<QPointF> FlattenedEllipse(const QRectF& box, double flatness);

// The N direction points about c: the first straight above at `radius`, each
// next turned by trunc(-360 / N) degrees, then all by -6 (even N) or +6
// degrees (positive turns clockwise on the y-down screen).
QList<QPointF> BaseDirections(const QPointF& c, double radius, int32_t n);

class KpMultiSurfaceSolid {
public:
    explicit KpMultiSurfaceSolid(MultiSurfaceKind kind);

    MultiSurfaceKind kind() const { return m_kind; }
    // Region records: 17 (pyramid) or 18; the visible- and hidden-edge records.
    int32_t RecordCount() const { return m_kind == MultiSurfaceKind::Pyramid ? 17 : 18; }
    int32_t VisibleRecord() const { return RecordCount() - 2; }
    int32_t HiddenRecord() const { return RecordCount() - 1; }
    // Face records in use: N + 1 (pyramid) or N + 2.
    int32_t FaceCount() const { return int32_t(m_faces.size()); }

    // The construction values (the handles, copies, flags and lists).
    void Reset();

    // The vertices from the rectangle (steps shared by the three kinds, then
    // the apex or the top face; the pyramid classifies its view).
    void BuildFromRect(const QRectF& rect);
    // The geometry update run by every rebuild: the creating branch, then the
    // first matching case of the table; true when both edge lists were built.
    bool UpdateGeometry();
    // Whether the painter must rebuild first.
    bool GeometryChanged() const;
    // Handle n's rule (0 and 1; -1 the item origin is the item's). True when
    // the item must rebuild (n = 0 or 1).
    bool MoveHandleTo(int32_t n, int32_t x, int32_t y);
    // The minimum rectangle over the drawing (pyramid) or model vertices.
    KpArtRect MinRect();
    // The creation rectangle after a handle drag: the minimum rectangle.
    void RectFromMinRect();
    // The pyramid's view classification: state, silhouette, drawing list.
    void ClassifyView();
    // The faces and edges of the current vertices (prism and frustum; the
    // pyramid's need its drawing list). False when no state is decidable.
    bool BuildFacesAndEdges();

    // Checks what a reader took from a stored item against the side count:
    // view state, indices and vertex lists; a mismatch drops the stored
    // vertices (they are rebuilt from the rectangle). True when it all fits.
    bool CheckStored();

    // --- state -------------------------------------------------------------------------------
    int32_t m_width = 1, m_mode = 0, m_fill = 0, m_sides = 5;
    QPoint m_p1, m_p2;
    QPoint m_p1Copy, m_p2Copy;
    int32_t m_widthCopy = -1, m_modeCopy = 0, m_sidesCopy = 0;
    bool m_creating = true;
    QPointF m_start;
    QRectF m_rect;
    QList<QPointF> m_model;
    QList<QPointF> m_drawing;   // pyramid: apex, then the base from SmallPointIndex
    QList<QPointF> m_marker;    // pyramid: the front vertex after a build
    QList<QPointF> m_handles;   // prism, frustum: [B_K, T_K]
    QPointF m_origin;           // pyramid: the base ellipse's centre
    QPointF m_bottom, m_top;    // frustum: the centres of base and top
    int32_t m_state = 0, m_big = 0, m_small = 0;
    KpArtRect m_minRect{};

    // The last update's results.
    QList<QPolygonF> m_faces;
    QList<QPolygonF> m_visible, m_hidden;

private:
    int32_t N() const { return m_sides; }
    QPointF& B(int32_t i) { return m_model[i]; }
    QPointF& T(int32_t i) { return m_model[N() + i]; }
    bool modelComplete() const;
    void takeCopies();
    void handlesFromList();
    bool buildFacesAndEdges();
    void pyramidFacesAndEdges();
    void prismEdges();
    void frustumEdges();
    void frustumSilhouette();
    // The index of the cut point with the smallest / largest x of the lines
    // from `from` through each base vertex with y = cutY (ties: higher index).
    void silhouetteFromCuts(const QPointF& from, double cutY);
    void silhouetteByX();
    void silhouetteOf(const std::function<double(int32_t)>& xOf);
    // The front chain of ring 0 (base) or N (top) from SmallPointIndex to
    // BigPointIndex and its laterals visible, the other laterals and the back
    // chain hidden.
    void silhouetteEdges(int32_t ring);
    bool moveHandle(int32_t n, const QPointF& d);

    MultiSurfaceKind m_kind;
};

} // namespace kp::solids
