/*
 * Computes the preview grid with plain arithmetic and no widgets. forZoom fixes thumbnail size and
 * gap, and the other methods derive columns, rows, scroll positions and slide places from these.
 * First-slide results pass through clampFirst, which keeps them at row starts.
 */
#include "frame/library/print/KpPrintPreviewLayout.h"

#include <algorithm>

namespace kp::print {

namespace {
constexpr double kFactors[] = {1.0, 0.75, 0.5, 0.25, 0.1};
} // namespace

std::span<const double> previewZoomFactors() { return kFactors; }

QString previewZoomText(int index) {
    if (index < 0 || index >= int(std::size(kFactors))) return {};
    return QStringLiteral("%1%").arg(qRound(kFactors[index] * 100));
}

// An unchanged step is refused just like one out of range.
bool PreviewZoom::choose(int step) {
    if (step < 0 || step >= int(std::size(kFactors)) || step == index) return false;
    index = step;
    return true;
}

PreviewLayout PreviewLayout::forZoom(QSize client, QSizeF picture, int slideCount, double factor) {
    PreviewLayout layout;
    layout.client = client;
    layout.slideCount = std::max(0, slideCount);
    if (client.width() <= 0 || picture.width() <= 0 || picture.height() <= 0) return layout;
    // A client 1000 wide at 0.25 gives width 230, 1000 / 240 = 4 columns and a gap of 80 / 5 = 16.
    // With only 2 slides there are 2 columns and the gap grows to 180.
    const int width = std::max(1, int(client.width() * factor - 20));
    const float ratio = float(picture.width() / picture.height());
    layout.thumbnail = QSize(width, std::max(1, int(width / ratio)));
    const int columns = std::clamp(client.width() / (width + 10), 1, std::max(1, layout.slideCount));
    layout.gap = std::max(10, (client.width() - columns * width) / (columns + 1));
    return layout;
}

int PreviewLayout::columns() const { return std::max(1, client.width() / (thumbnail.width() + gap)); }

int PreviewLayout::rowsPerPage() const {
    return std::max(1, client.height() / (thumbnail.height() + kPreviewRowSpace));
}

int PreviewLayout::scrollMaximum() const {
    // 9 slides in 4 columns give 2, and 8 give 1.
    const int c = columns();
    const int rows = slideCount / c;
    return slideCount % c == 0 ? std::max(0, rows - 1) : rows;
}

int PreviewLayout::lastFirst() const {
    const int c = columns();
    // Rounds up to count a partly filled row: 9 slides in 4 columns are 3 rows, so with 2 rows a
    // page the result is 4.
    const int rows = (slideCount + c - 1) / c;
    return std::max(0, rows - rowsPerPage()) * c;
}

int PreviewLayout::clampFirst(int first) const {
    const int c = columns();
    // Integer division drops to the row start: 7 with 4 columns becomes 4.
    return std::clamp(first / c * c, 0, lastFirst());
}

QRect PreviewLayout::slideRect(int index, int first) const {
    if (thumbnail.isEmpty() || index < first || index >= slideCount) return {};
    const int c = columns();
    const int row = (index - first) / c, column = (index - first) % c;
    const int y = (thumbnail.height() + kPreviewRowSpace) * row + kPreviewRowSpace;
    // A row cut off at the bottom still counts as shown if at least 10 pixels of height remain
    // from its top.
    if (y + kPreviewRowSpace > client.height()) return {};
    const int x = (thumbnail.width() + gap) * column + gap;
    return QRect(x, y, thumbnail.width(), thumbnail.height());
}

int PreviewLayout::wheel(int position, int delta) const {
    // A positive delta scrolls up: 120 at row 3 gives row 2.
    const int row = position - delta / 120;
    return row < 0 ? 0 : clampFirst(row * columns());
}

int PreviewLayout::step(int first, bool down) const {
    return clampFirst(first + (down ? columns() : -columns()));
}

} // namespace kp::print
