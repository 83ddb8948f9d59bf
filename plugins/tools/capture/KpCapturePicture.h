// The pictures of the screen capture without its windows: the rectangle cut
// out of a frozen screenshot, the free-form area composed from the outline
// (the screen inside the outline's closed areas, transparent elsewhere, cut
// to the bounds of the closed cardinal spline through the outline), and the
// PNG file written into the capture folder under the time of the capture.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>

namespace kp::gizmark {

// The rectangle between the press and the release points (either way
// round); null when it is at most 3 pixels both ways or the screenshot is null.
QImage CutCaptureRegion(const QImage& screenshot, QPoint press, QPoint release);

// The bounding box of the closed cardinal spline (tension 0.5, as cubic
// Beziers) through the points.
QRectF ClosedSplineBounds(const QList<QPoint>& points);

// The free-form picture of the outline: null for a null screenshot, fewer
// than two points, or bounds at most 3 pixels both ways. Repeated points are
// dropped and an outline of more than 20,000 points is thinned first, so
// that the analysis stays bounded.
QImage ComposeFreeFormCapture(const QImage& screenshot, const QList<QPoint>& outline);

// Writes the picture as "<folder><year>-<month>-<day>-<hour>-<minute>-<second>.png"
// (no leading zeros), or with "-2", "-3", ... before ".png" when that name
// exists: the file is always new, made exclusively and never through a link.
// Answers the path; empty (with a log line) for a null picture or a folder
// that cannot be written.
QString WriteCapturePicture(const QImage& picture, const QString& folder, const QDateTime& when);

} // namespace kp::gizmark
