#include "ink/strokes/KpFillAreaSingleStroke.h"

#include "helpers/KpHelperGeometry.h"
#include "ink/strokes/KpInkLog.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

KpCrossPoint::~KpCrossPoint() = default;

namespace {

// Truncation toward zero of a coordinate that may be out of range or not a
// number: such points are clamped so nothing overflows.
int32_t truncated(double v) {
    if (!(v == v)) return 0;
    if (v > 2147483000.0) return 2147483000;
    if (v < -2147483000.0) return -2147483000;
    return int32_t(v);
}

// The bounding rectangle of a segment grown by one on every side, as
// inclusive integer bounds.
struct Box {
    int32_t left, top, right, bottom;
    bool intersects(const Box& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};
Box grownBox(const QPoint& a, const QPoint& b) {
    return Box{std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1, std::max(a.x(), b.x()) + 1,
               std::max(a.y(), b.y()) + 1};
}

} // namespace

KpFillAreaSingleStroke::KpFillAreaSingleStroke(const std::vector<KpInkPoint>& points, const QTransform& matrix) {
    m_points.reserve(points.size());
    for (const KpInkPoint& p : points) {
        const QPointF m = matrix.map(QPointF(p.x, p.y));
        m_points.emplace_back(truncated(m.x()), truncated(m.y()));
    }
    analyse();
}

KpFillAreaSingleStroke::KpFillAreaSingleStroke(const QPainterPath& path, const QTransform* matrix) {
    const QPainterPath placed = matrix ? matrix->map(path) : path;
    // Flattening with a flatness of 1 unit: the curve threshold of the
    // polygon conversion is in the same units.
    for (const QPolygonF& polygon : placed.toSubpathPolygons())
        for (const QPointF& p : polygon) m_points.emplace_back(truncated(p.x()), truncated(p.y()));
    analyse();
}

KpFillAreaSingleStroke::~KpFillAreaSingleStroke() = default;

namespace {

// The crossing of segment i with the earlier segment j, when it counts.
bool crossingOf(const std::vector<QPoint>& p, int i, int j, const Box& s, KpCrossPoint* out) {
    const Box r = grownBox(p[size_t(j - 1)], p[size_t(j)]);
    if (!r.intersects(s)) return false;
    QPointF cross;
    if (!KpHelperGeometry::SegmentIntersection(QPointF(p[size_t(j - 1)]), QPointF(p[size_t(j)]),
                                               QPointF(p[size_t(i - 1)]), QPointF(p[size_t(i)]), &cross))
        return false;
    const int32_t cx = truncated(cross.x()), cy = truncated(cross.y());
    // The overlap of the two grown boxes, grown by 1 across and 2 down.
    const Box overlap{std::max(r.left, s.left) - 1, std::max(r.top, s.top) - 2, std::min(r.right, s.right) + 1,
                      std::min(r.bottom, s.bottom) + 2};
    if (cx < overlap.left || cx > overlap.right || cy < overlap.top || cy > overlap.bottom) return false;
    *out = KpCrossPoint(j, i - 1, cx, cy);
    return true;
}

} // namespace

std::vector<KpCrossPoint> KpFillAreaSingleStroke::FindCrossings(const std::vector<QPoint>& p, bool exhaustive) {
    std::vector<KpCrossPoint> crossings;
    const int count = int(p.size());
    if (count < 5) return crossings;
    KpCrossPoint found(0, 0, 0, 0);
    if (exhaustive || count < 64) {
        for (int i = 4; i < count; ++i) {
            const Box s = grownBox(p[size_t(i - 1)], p[size_t(i)]);
            for (int j = i - 2; j >= 1; --j)
                if (crossingOf(p, i, j, s, &found)) {
                    crossings.push_back(found);
                    break;
                }
        }
        return crossings;
    }
    // A grid over the outline's extent, about 128 cells a side; each
    // segment is filed under every cell its grown box touches, once it may
    // be compared (j <= i - 2).
    int64_t minX = p[0].x(), minY = p[0].y(), maxX = minX, maxY = minY;
    for (const QPoint& q : p) {
        minX = std::min<int64_t>(minX, q.x());
        maxX = std::max<int64_t>(maxX, q.x());
        minY = std::min<int64_t>(minY, q.y());
        maxY = std::max<int64_t>(maxY, q.y());
    }
    const int64_t cell = std::max<int64_t>(8, std::max(maxX - minX, maxY - minY) / 128 + 1);
    const int64_t gw = (maxX - minX + 2) / cell + 1, gh = (maxY - minY + 2) / cell + 1;
    std::vector<std::vector<int>> cells(size_t(gw * gh));
    auto cellRange = [&](const Box& b, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
        x0 = std::clamp<int64_t>((int64_t(b.left) - minX + 1) / cell, 0, gw - 1);
        x1 = std::clamp<int64_t>((int64_t(b.right) - minX + 1) / cell, 0, gw - 1);
        y0 = std::clamp<int64_t>((int64_t(b.top) - minY + 1) / cell, 0, gh - 1);
        y1 = std::clamp<int64_t>((int64_t(b.bottom) - minY + 1) / cell, 0, gh - 1);
    };
    std::vector<int> seen(size_t(count), -1);
    std::vector<int> candidates;
    int filed = 0;  // segments 1 .. filed are in the grid
    for (int i = 4; i < count; ++i) {
        while (filed < i - 2) {
            ++filed;
            int64_t x0, y0, x1, y1;
            cellRange(grownBox(p[size_t(filed - 1)], p[size_t(filed)]), x0, y0, x1, y1);
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x) cells[size_t(y * gw + x)].push_back(filed);
        }
        const Box s = grownBox(p[size_t(i - 1)], p[size_t(i)]);
        int64_t x0, y0, x1, y1;
        cellRange(s, x0, y0, x1, y1);
        candidates.clear();
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x)
                for (int j : cells[size_t(y * gw + x)])
                    if (seen[size_t(j)] != i) {
                        seen[size_t(j)] = i;
                        candidates.push_back(j);
                    }
        std::sort(candidates.begin(), candidates.end(), std::greater<int>());
        for (int j : candidates)
            if (crossingOf(p, i, j, s, &found)) {
                crossings.push_back(found);
                break;
            }
    }
    return crossings;
}

void KpFillAreaSingleStroke::analyse() {
    const int count = int(m_points.size());
    std::vector<KpCrossPoint> crossings = FindCrossings(m_points, false);
    const std::vector<QPoint>& p = m_points;
    // Each area repeats a stretch of the outline, so a stroke that crosses
    // itself at every segment would need memory growing with the square of
    // its length: past kMaxAreaPoints in all, further areas are left out.
    size_t total = 0;
    for (size_t k = 0; k < crossings.size(); ++k) {
        KpCrossPoint& c = crossings[k];
        // A later crossing that starts where this one's loop ends joins it,
        // and is then not used on its own.
        for (size_t d = k + 1; d < crossings.size(); ++d) {
            if (crossings[d].a == c.b) {
                c.b = crossings[d].b;
                ++k;
            }
        }
        const size_t size = size_t(std::max(0, c.b - c.a + 3));
        if (total + size > kMaxAreaPoints) {
            qCWarning(kp::ink::inkLog) << "stroke crosses itself too often:" << crossings.size() - k
                                       << "fill areas left out";
            break;
        }
        total += size;
        std::vector<QPoint> area;
        area.reserve(size);
        area.emplace_back(c.x, c.y);
        for (int32_t idx = c.a; idx <= c.b && idx < count; ++idx) area.push_back(p[size_t(idx)]);
        area.emplace_back(c.x, c.y);
        m_areas.push_back(std::move(area));
    }
    m_paths.reserve(m_areas.size());
    for (const auto& area : m_areas) m_paths.push_back(areaPath(area));
}

QPainterPath KpFillAreaSingleStroke::areaPath(const std::vector<QPoint>& area) const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (area.empty()) return path;
    path.moveTo(area.front());
    for (size_t i = 1; i < area.size(); ++i) path.lineTo(area[i]);
    return path;
}

void KpFillAreaSingleStroke::Fill(QPainter& painter, const QBrush& brush) const {
    for (const QPainterPath& path : m_paths) painter.fillPath(path, brush);
}

bool KpFillAreaSingleStroke::ContainsPoint(const QPointF& point) const {
    for (const QPainterPath& path : m_paths)
        if (path.contains(point)) return true;
    return false;
}

bool KpFillAreaSingleStroke::IntersectsRegion(const QPainterPath& region) const {
    for (const QPainterPath& path : m_paths)
        if (!path.intersected(region).isEmpty()) return true;
    return false;
}
