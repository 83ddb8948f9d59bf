#include "plugins/tools/capture/KpClosedAreas.h"

#include "plugins/tools/shell/KpToolRoutines.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kp::gizmark {

namespace {

// A rectangle by its edges, right and bottom excluded.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
};

// The box a segment spans, inflated by a pixel on every side.
Box boxOf(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1, std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1};
}

Box overlap(const Box& a, const Box& b) {
    Box o{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (o.empty()) return {};
    return o;
}

// The crossing test over the segments' boxes (box k spans segment k).
std::optional<KpClosedAreas::Crossing> crossingWith(const QList<QPoint>& outline, const QList<Box>& boxes, int i) {
    const QPoint a = outline.at(i - 1), b = outline.at(i);
    const Box& current = boxes.at(i - 1);
    for (int k = i - 3; k >= 0; --k) {
        const Box& other = boxes.at(k);
        if (other.right <= current.left || current.right <= other.left || other.bottom <= current.top ||
            current.bottom <= other.top)
            continue; // the boxes do not overlap
        const QPoint c = outline.at(k), d = outline.at(k + 1);
        QPoint at;
        if (SegmentIntersection(float(c.x()), float(c.y()), float(d.x()), float(d.y()), float(a.x()), float(a.y()),
                                float(b.x()), float(b.y()), &at) != 1)
            continue;
        // The truncated point, within a pixel across and two up and down of the overlap.
        const Box both = overlap(other, current);
        const Box tolerance{both.left - 1, both.top - 2, both.right + 1, both.bottom + 2};
        if (tolerance.contains(at)) return KpClosedAreas::Crossing{k + 1, i - 1, at};
    }
    return std::nullopt;
}

QList<Box> boxesOf(const QList<QPoint>& outline) {
    QList<Box> boxes;
    boxes.reserve(outline.size());
    for (qsizetype k = 0; k + 1 < outline.size(); ++k) boxes << boxOf(outline.at(k), outline.at(k + 1));
    return boxes;
}

} // namespace

std::optional<KpClosedAreas::Crossing> KpClosedAreas::crossingOf(const QList<QPoint>& outline, int i) {
    if (i < 2 || i >= outline.size()) return std::nullopt;
    return crossingWith(outline, boxesOf(outline), i);
}

KpClosedAreas::KpClosedAreas(QList<QPoint> outline) : m_outline(std::move(outline)) {
    const QList<Box> boxes = boxesOf(m_outline);
    for (int i = 4; i < m_outline.size(); ++i)
        if (std::optional<Crossing> found = crossingWith(m_outline, boxes, i)) m_crossings.append(*found);
    for (qsizetype c = 0; c < m_crossings.size(); ++c) {
        const Crossing& first = m_crossings.at(c);
        const int s = first.start;
        int e = first.end;
        const QPoint at = first.at;
        // A crossing that starts where this loop ends continues it and makes
        // no area of its own; the walk skips as many crossings as it merged.
        qsizetype merged = 0;
        for (qsizetype j = c + 1; j < m_crossings.size(); ++j) {
            if (e == m_crossings.at(j).start) {
                e = m_crossings.at(j).end;
                ++merged;
            }
        }
        QPolygon border;
        border.reserve(e - s + 3);
        border << at;
        for (int p = s; p <= e; ++p) border << m_outline.at(p);
        border << at;
        m_areas.append(border);
        c += merged;
    }
}

void KpClosedAreas::fillAreas(QPainter* painter, const QBrush& brush) const {
    if (!painter || !painter->isActive()) return;
    for (const QPolygon& border : m_areas) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(QPolygonF(border));
        painter->fillPath(path, brush);
    }
}

} // namespace kp::gizmark
