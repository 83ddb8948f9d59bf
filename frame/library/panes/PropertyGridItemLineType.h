// CPropertyGridItemLineType: the value cell and the drop-down entries of the
// dash-style, start-cap and end-cap rows, painted as a black line with that
// dash style or cap (no text).
#pragma once

#include <QIcon>
#include <QList>
#include <QRect>

class QPainter;

class CPropertyGridItemLineType {
public:
    // Entry images of the three lists.
    static constexpr int kMarkerStartCap = -101;
    static constexpr int kMarkerDashStyle = -102;
    static constexpr int kMarkerEndCap = -103;
    // Dash styles: solid, dash, dot, dash-dot, dash-dot-dot.
    static QList<int> dashStyles() { return {0, 1, 2, 3, 4}; }
    // Caps: round, square, triangle, square anchor, round anchor, diamond anchor, arrow anchor.
    static QList<int> caps() { return {2, 1, 3, 17, 18, 19, 20}; }
    // The entries of an editor kind (dash style, start cap, end cap); none for other kinds.
    static QList<int> entriesOf(int kind);
    static int markerOf(int kind);

    // The value cell: a line through the middle from the left edge plus 10
    // to the right edge minus 30; false (nothing drawn) for other kinds.
    static bool OnDrawItemValue(QPainter& painter, const QRect& cell, int kind, int value);
    // A drop-down entry: the line from the left edge plus 12 to the right
    // edge minus 12, on the highlight colour when selected; false for an
    // image other than the three markers.
    static bool OnDrawItemConstraint(QPainter& painter, const QRect& entry, int marker, int value, bool selected);
    // An entry's picture for a list.
    static QIcon entryIcon(int marker, int value, const QSize& size);

private:
    static void drawLine(QPainter& painter, const QRect& box, int left, int right, int dash, int startCap, int endCap);
};
