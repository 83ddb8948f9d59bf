// The resource strip is resized in whole cells: while an edge is dragged the
// proposed rectangle is snapped so that the view shows whole columns and
// whole rows (plus the 22-pixel page bar under the rows). Below one cell the
// dragged edge stays where it was.
#pragma once

#include <QRect>
#include <QSize>

namespace kp::frame {

struct StripSnap {
    QRect rect;       // the rectangle to take
    int columns = 0;  // 0: unchanged (the edge stayed)
    int rows = 0;
};

// `proposed` is the rectangle the drag asks for, `previous` the one before
// it, `edges` the dragged edges, `extra` the frame's size around its view.
StripSnap SnapStripToCells(const QRect& proposed, const QRect& previous, Qt::Edges edges, QSize cell, QSize extra);

} // namespace kp::frame
