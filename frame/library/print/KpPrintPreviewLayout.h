// Where the print preview puts the slides: every slide as a thumbnail of
// one size (from the zoom step and the active slide's proportions) in a grid
// over the preview's client area, rows 10 pixels apart, the first visible
// slide always at the start of a row.
#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <span>

namespace kp::print {

// The zoom steps, largest first, and their texts ("100%" .. "10%").
std::span<const double> previewZoomFactors();
QString previewZoomText(int index);

// The zoom step shown: "Zoom in" goes to a larger picture, "Zoom out" to a smaller one.
struct PreviewZoom {
    int index = 0;
    bool canZoomIn() const { return index > 0; }
    bool canZoomOut() const { return index < int(previewZoomFactors().size()) - 1; }
    bool zoomIn() { return canZoomIn() ? (--index, true) : false; }
    bool zoomOut() { return canZoomOut() ? (++index, true) : false; }
    // A step chosen in the combo; false when out of range or unchanged.
    bool choose(int step);
    double factor() const { return previewZoomFactors()[size_t(index)]; }
};

inline constexpr int kPreviewRowSpace = 10;

struct PreviewLayout {
    QSize client;
    int slideCount = 0;
    QSize thumbnail;
    int gap = 10;

    // The layout for a zoom factor; slides keep the picture's proportions.
    // An empty client or picture leaves the thumbnail empty.
    static PreviewLayout forZoom(QSize client, QSizeF picture, int slideCount, double factor);

    // The grid's columns and the rows that fit in the client area.
    int columns() const;
    int rowsPerPage() const;
    // The scroll bar's maximum (rows): slide count / columns, one less when it divides evenly.
    int scrollMaximum() const;
    // The last first-visible slide that still shows a full page (a row start).
    int lastFirst() const;
    // The place of a slide when `first` is the first visible one; empty when not shown.
    QRect slideRect(int index, int first) const;
    // The first visible slide after the wheel turned by `delta` (120 a notch)
    // from scroll row `position`; kept between 0 and lastFirst().
    int wheel(int position, int delta) const;
    // The first visible slide after a line or page step down (true) or up.
    int step(int first, bool down) const;
    // A first visible slide kept in range once the layout changed.
    int clampFirst(int first) const;
};

} // namespace kp::print
