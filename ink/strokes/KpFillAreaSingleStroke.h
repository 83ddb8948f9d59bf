// The closed areas a single stroke encloses by crossing itself. A filled
// stroke paints them with its fill brush, and a pick inside one picks the
// stroke. The outline is taken in canvas coordinates, each coordinate
// truncated toward zero.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QTransform>

#include <vector>

#include "helpers/KpInkPoint.h"

class QBrush;
class QPainter;

// One self-crossing: a is the end point of the earlier segment, b the start
// point of the later one, (x, y) the crossing truncated toward zero.
class KpCrossPoint {
public:
    KpCrossPoint(int32_t pa, int32_t pb, int32_t px, int32_t py) : a(pa), b(pb), x(px), y(py) {}
    virtual ~KpCrossPoint();
    int32_t a;
    int32_t b;
    int32_t x;
    int32_t y;
};

class KpFillAreaSingleStroke {
public:
    // The most outline points all areas of one stroke hold together.
    static constexpr size_t kMaxAreaPoints = 2000000;

    // From sample points placed by the matrix.
    KpFillAreaSingleStroke(const std::vector<KpInkPoint>& points, const QTransform& matrix);
    // From a path flattened through the matrix (none: the identity).
    KpFillAreaSingleStroke(const QPainterPath& path, const QTransform* matrix);
    virtual ~KpFillAreaSingleStroke();
    KpFillAreaSingleStroke(const KpFillAreaSingleStroke&) = delete;
    KpFillAreaSingleStroke& operator=(const KpFillAreaSingleStroke&) = delete;

    void Fill(QPainter& painter, const QBrush& brush) const;
    bool ContainsPoint(const QPointF& point) const;
    bool IntersectsRegion(const QPainterPath& region) const;

    // The outline points, and each area: the crossing point, the stroke's
    // points a .. b and the crossing point again.
    const std::vector<QPoint>& points() const { return m_points; }

    // The self-crossings of an outline, in order: each segment i = 4 ..
    // count - 1 with its nearest earlier crossing segment. `exhaustive`
    // compares every earlier segment; otherwise a grid of cells finds the
    // segments whose boxes can meet, with the same result.
    static std::vector<KpCrossPoint> FindCrossings(const std::vector<QPoint>& points, bool exhaustive);
    const std::vector<std::vector<QPoint>>& areas() const { return m_areas; }

private:
    void analyse();
    QPainterPath areaPath(const std::vector<QPoint>& area) const;

    std::vector<QPoint> m_points;
    std::vector<std::vector<QPoint>> m_areas;
    std::vector<QPainterPath> m_paths;
};
