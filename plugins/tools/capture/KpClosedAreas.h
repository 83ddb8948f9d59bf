// The closed areas of a free-form outline drawn by hand (the screen
// capture's free-form area): every crossing of a later segment with an
// earlier one closes a loop, whose border runs from the crossing point along
// the outline back to it. A plain class with its own crossing rules: the
// segment from point i - 1 to i (i >= 4) is tested against segments i - 3
// down to 0 (the nearest crossing wins), boxes inflated by a pixel reject most
// pairs first, a touch at an end point counts, parallel and collinear
// segments never cross, and the truncated crossing point must lie in the
// boxes' overlap widened by 1 pixel across and 2 up and down.
#pragma once

#include <QBrush>
#include <QList>
#include <QPoint>
#include <QPolygon>

#include <optional>

class QPainter;

namespace kp::gizmark {

class KpClosedAreas {
public:
    // One crossing: the index of the point that ends the earlier, crossed
    // segment, the index of the point that begins the later one, and the
    // crossing point in whole pixels (truncated toward zero).
    struct Crossing {
        int start = 0;
        int end = 0;
        QPoint at;
    };

    explicit KpClosedAreas(QList<QPoint> outline);

    const QList<QPoint>& outline() const { return m_outline; }
    // The crossings in the order they were found.
    const QList<Crossing>& crossings() const { return m_crossings; }
    // Each area's border: the crossing point, the outline's points from the
    // crossing's start to its (merged) end, the crossing point again.
    const QList<QPolygon>& areas() const { return m_areas; }
    // Fills every area with the brush (odd-even fill); overlapping areas are
    // filled more than once.
    void fillAreas(QPainter* painter, const QBrush& brush) const;

    // The crossing of segment i (points i - 1 and i) with the nearest earlier
    // segment it crosses; none when there is none or i is below 2.
    static std::optional<Crossing> crossingOf(const QList<QPoint>& outline, int i);

private:
    QList<QPoint> m_outline;
    QList<Crossing> m_crossings;
    QList<QPolygon> m_areas;
};

} // namespace kp::gizmark
