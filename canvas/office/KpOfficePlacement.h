// The arithmetic that puts a picture of the teacher's ink at the same place
// of the office document it was written over.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace kp::office {

// The screen rectangle of items with bounds `bounds` (canvas client pixels):
// each edge truncated towards zero, then moved by the canvas window's
// screen position.
QRect ScreenRectOfItems(const QRectF& bounds, const QPoint& canvasOrigin);

// A slide of `slide` (1/100 mm) shown in a show window: scaled to fit the
// window and centred in it. The picture's rectangle on the slide (1/100 mm).
QRectF ShowSlideRect(const QRect& screenRect, const QRect& showWindow, const QSizeF& slide);

// A document view whose visible area starts at `visibleTopLeft` (1/100 mm)
// at the window's screen position `viewOrigin`, at `zoomPercent`: the
// picture's rectangle in document coordinates (1/100 mm). Used for the
// Impress edit view, a Writer page and a Calc sheet (visible top-left cell).
QRectF ViewDocumentRect(const QRect& screenRect, const QPoint& viewOrigin, const QPointF& visibleTopLeft,
                        double zoomPercent);

// 1/100 mm per screen pixel at 96 pixels per inch and 100 %.
constexpr double kUnitsPerPixel = 2540.0 / 96.0;

} // namespace kp::office
