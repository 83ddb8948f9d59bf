// The arithmetic that puts a picture of the teacher's ink at the same place
// of the office document it was written over.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace kp::office {

// The screen rectangle of items with bounds `bounds` (canvas client pixels):
// each edge truncated towards zero, then moved by the canvas window's
// screen position.
QRect ScreenRectOfItems(const QRectF& bounds, const QPoint& canvasOrigin);
// The same through a page-to-screen mapping (a scale and a move, as the
// canvas's view or a page's picture of the screen places the page): the
// mapped edges truncated towards zero.
QRect ScreenRectOfItems(const QRectF& bounds, const QTransform& pageToScreen);

// A page's picture of the screen (the desktop it was made over, or the
// show's slide as the full-screen show has it) lies stretched over
// `placement` (page coordinates): the mapping from the page to the screen of
// `screen` pixels the picture shows.
QTransform PagePictureToScreen(const QRectF& placement, const QSize& screen);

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
