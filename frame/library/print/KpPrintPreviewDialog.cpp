/*
 * Shows the slides as a scrollable grid of thumbnails and wraps that grid in a dialog with zoom
 * controls. A zoom choice runs through applyZoom to setZoom, which computes a new layout, sets the
 * scroll range and lets setFirst schedule the painting. paintEvent then asks the layout for places
 * and thumbnail() for pictures, which are painted on demand and kept for one size. Two units meet
 * here: m_first is a slide index at the start of a row, while the scroll bar counts rows.
 */
#include "frame/library/print/KpPrintPreviewDialog.h"

#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/com/KpUnknown.h"

#include <QAction>
#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kp::print {

// The slides pointer is stored without taking a reference, so the collection must outlive this
// window. The layout stays at its defaults until the first setZoom.
KpPrintPreviewWnd::KpPrintPreviewWnd(IKpSlides* slides, QSize fallbackPicture, QWidget* parent)
    : QWidget(parent), m_slides(slides), m_picture(fallbackPicture), m_scroll(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("KpPrintPreviewWnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    LONG count = 0;
    // With no collection or a failed call the count stays 0 and only the grey ground is painted.
    if (m_slides && SUCCEEDED(m_slides->get_SlideCount(&count))) m_count = std::max<LONG>(0, count);
    // The thumbnails take the active slide's proportions (the screen's before its first paint).
    kp::ComPtr<IKpSlide> active;
    QImage* content = nullptr;
    if (m_slides && SUCCEEDED(m_slides->get_ActiveSlide(active.put())) && active &&
        SUCCEEDED(active->get_ContentImage(&content)) && content && !content->isNull())
        m_picture = content->size();
    // Line and page actions both move one row. Qt emits this signal before it takes over the
    // slider's position as the value, so the row that setFirst sets here is the one that stays.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: case QAbstractSlider::SliderPageStepAdd: setFirst(m_layout.step(m_first, true)); break;
        case QAbstractSlider::SliderSingleStepSub: case QAbstractSlider::SliderPageStepSub: setFirst(m_layout.step(m_first, false)); break;
        default: break;
        }
    });
    // A dragged row becomes a slide index: row 4 with 3 columns asks for slide 12, which
    // clampFirst may lower so that the last page stays full.
    connect(m_scroll, &QScrollBar::sliderMoved, this, [this](int row) { setFirst(m_layout.clampFirst(row * m_layout.columns())); });
}

QSize KpPrintPreviewWnd::gridSize() const { return QSize(std::max(0, width() - m_scroll->sizeHint().width()), height()); }

// The order matters: clampFirst needs the new column count, and setFirst needs the new range,
// because the scroll bar cuts its value to the range.
void KpPrintPreviewWnd::setZoom(double factor) {
    m_factor = factor;
    m_layout = PreviewLayout::forZoom(gridSize(), m_picture, m_count, factor);
    m_scroll->setRange(0, m_layout.scrollMaximum());
    m_scroll->setPageStep(m_layout.rowsPerPage());
    setFirst(m_layout.clampFirst(m_first));
}

// Expects a row start already kept in range by the layout, as the callers pass; otherwise the
// scroll row and the painted slides would disagree.
void KpPrintPreviewWnd::setFirst(int first) {
    m_first = first;
    const QSignalBlocker block(m_scroll);
    m_scroll->setValue(first / m_layout.columns());
    update();
}

void KpPrintPreviewWnd::resizeEvent(QResizeEvent*) {
    const int w = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - w, 0, w, height());
    // The same factor gives other thumbnail sizes and columns in another width, so the layout is
    // computed again.
    setZoom(m_factor);
}

void KpPrintPreviewWnd::wheelEvent(QWheelEvent* event) {
    setFirst(m_layout.wheel(m_scroll->value(), event->angleDelta().y()));
    event->accept();
}

void KpPrintPreviewWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The window is opaque to Qt, which erases nothing first, so the whole exposed area must be
    // filled here.
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    for (int i = m_first; i < m_count; ++i) {
        const QRect place = m_layout.slideRect(i, m_first);
        if (place.isEmpty()) break; // the rows below the client area
        // Skipping before thumbnail() spares painting slides outside the exposed part.
        if (!event->rect().intersects(place)) continue;
        // The reference points into the hash and holds only until the next thumbnail() call, so it
        // is used at once.
        const QImage& picture = thumbnail(i, place.size());
        if (!picture.isNull()) painter.drawImage(QRectF(place), picture);
    }
}

// Answers from m_thumbnails, keyed by slide index, or paints the slide and keeps it. A new size
// drops all kept pictures. Failures give the empty picture and are not kept, so a later paint
// tries again.
const QImage& KpPrintPreviewWnd::thumbnail(int index, QSize size) {
    static const QImage none;
    if (size != m_thumbnailSize) {
        m_thumbnails.clear();
        m_thumbnailBytes = 0;
        m_thumbnailSize = size;
    }
    if (auto kept = m_thumbnails.constFind(index); kept != m_thumbnails.constEnd()) return *kept;
    kp::ComPtr<IKpSlide> slide;
    if (!m_slides || FAILED(m_slides->get_Slide(index, slide.put())) || !slide) return none;
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // On a screen with ratio 2 a 200 by 150 place gets 400 by 300 pixels, while the slide is still
    // drawn in 200 by 150 units.
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return none;
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter g(&picture);
        g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        g.setClipRect(QRect(QPoint(0, 0), size));
        slide->DrawPrintViewThumbnail(&g, 0, 0, float(size.width()), float(size.height()));
    }
    // Past the limit the thumbnails out of view go; the wheel paints them again.
    constexpr qsizetype kLimit = 96 * 1024 * 1024;
    // Only pictures without a place in the current view are dropped, so the total can stay above
    // the limit when the visible ones need more.
    if (m_thumbnailBytes + picture.sizeInBytes() > kLimit) {
        for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
            if (m_layout.slideRect(it.key(), m_first).isEmpty()) {
                m_thumbnailBytes -= it->sizeInBytes();
                it = m_thumbnails.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_thumbnailBytes += picture.sizeInBytes();
    return *m_thumbnails.insert(index, std::move(picture));
}

KpPrintPreviewDialog::KpPrintPreviewDialog(IKpSlides* slides, QSize screen, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_preview(new KpPrintPreviewWnd(slides, screen, this)),
      m_toolBar(new QToolBar(this)), m_combo(new QComboBox(m_toolBar)) {
    setObjectName(QStringLiteral("KpPrintPreviewDialog"));
    setWindowTitle(tr("Print preview"));
    setGeometry(QRect(QPoint(0, 0), screen));
    // Step 0 is the largest picture, so zooming in lowers the index.
    m_in = m_toolBar->addAction(tr("Zoom in"), this, [this] { if (m_zoom.canZoomIn()) applyZoom(m_zoom.index - 1); });
    m_out = m_toolBar->addAction(tr("Zoom out"), this, [this] { if (m_zoom.canZoomOut()) applyZoom(m_zoom.index + 1); });
    m_combo->setMinimumWidth(250);
    for (int i = 0; i < int(previewZoomFactors().size()); ++i) m_combo->addItem(previewZoomText(i));
    m_combo->setToolTip(tr("Zoom Ratio"));
    m_toolBar->addWidget(m_combo);
    m_exit = m_toolBar->addAction(tr("Exit"), this, &QDialog::reject);
    connect(m_combo, &QComboBox::activated, this, [this](int index) { if (index != m_zoom.index) applyZoom(index); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolBar);
    column->addWidget(m_preview, 1);
    // Must follow the creation of both zoom actions and the filled combo, which applyZoom updates.
    applyZoom(0);
    m_preview->setFocus();
}

// The zoom ratio command gives null, since a combo and not an action stands for it.
QAction* KpPrintPreviewDialog::action(int command) const {
    switch (command) {
    case kZoomIn: return m_in;
    case kZoomOut: return m_out;
    case kExit: return m_exit;
    default: return nullptr;
    }
}

void KpPrintPreviewDialog::applyZoom(int index) {
    // A refused step leaves the index as it was; the controls and the grid are still brought in
    // line with it.
    m_zoom.choose(index);
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(m_zoom.index);
    m_in->setEnabled(m_zoom.canZoomIn());
    m_out->setEnabled(m_zoom.canZoomOut());
    m_preview->setZoom(m_zoom.factor());
}

} // namespace kp::print
