/*
 * Works out each axis on its own and moves the dragged edge alone, so the opposite edge keeps its
 * place. If both edges of an axis are flagged, the left or top one is moved.
 */
#include "frame/library/frames/StripSnapping.h"

namespace kp::frame {

StripSnap SnapStripToCells(const QRect& proposed, const QRect& previous, Qt::Edges edges, QSize cell, QSize extra) {
    StripSnap out{proposed};
    QRect& r = out.rect;
    if (cell.width() > 0 && (edges & (Qt::LeftEdge | Qt::RightEdge))) {
        const int room = r.width() - extra.width();
        const int columns = room > 0 ? room / cell.width() : 0;
        if (columns == 0) {
            if (edges & Qt::LeftEdge) r.setLeft(previous.left());
            else r.setRight(previous.right());
        } else {
            // With width 250, extra 10 and cells of 100, room is 240, columns is 2 and the
            // remainder 40, so the width becomes 210.
            const int remainder = room - columns * cell.width();
            if (edges & Qt::LeftEdge) r.setLeft(r.left() + remainder);
            else r.setRight(r.right() - remainder);
            out.columns = columns;
        }
    }
    if (cell.height() > 0 && (edges & (Qt::TopEdge | Qt::BottomEdge))) {
        const int room = r.height() - extra.height();
        const int rows = room > 0 ? room / cell.height() : 0;
        if (rows == 0) {
            if (edges & Qt::TopEdge) r.setTop(previous.top());
            else r.setBottom(previous.bottom());
        } else {
            const int height = rows * cell.height() + extra.height() + 22;
            // QRect's bottom() is top + height - 1, hence the ones: bottom 299 and height 222 give
            // top 78.
            if (edges & Qt::TopEdge) r.setTop(r.bottom() + 1 - height);
            else r.setBottom(r.top() + height - 1);
            out.rows = rows;
        }
    }
    return out;
}

} // namespace kp::frame
