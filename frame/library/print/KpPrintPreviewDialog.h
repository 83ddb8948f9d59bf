// The print preview: a full-screen tool dialog showing every slide of the
// lesson as a thumbnail in a grid, with the zoom toolbar (zoom in, zoom out,
// the zoom combo, exit), a vertical scroll bar and the wheel. Escape closes it.
#pragma once

#include "frame/library/print/KpPrintPreviewLayout.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QWidget>

class QComboBox;
class QScrollBar;
class QToolBar;
class QAction;
struct IKpSlides;

namespace kp::print {

// The grid of thumbnails; the slide count is read once, when it is made.
class KpPrintPreviewWnd : public QWidget {
public:
    KpPrintPreviewWnd(IKpSlides* slides, QSize fallbackPicture, QWidget* parent = nullptr);
    void setZoom(double factor);
    const PreviewLayout& layout() const { return m_layout; }
    int first() const { return m_first; }
    QScrollBar* scrollBar() const { return m_scroll; }
    int slideCount() const { return m_count; }
    // How many thumbnails are kept (for the tests).
    int keptThumbnails() const { return int(m_thumbnails.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSize gridSize() const;
    void setFirst(int first);
    // The slide's thumbnail at the current size, painted once per zoom.
    const QImage& thumbnail(int index, QSize size);
    IKpSlides* m_slides;
    // The thumbnails of the current size; a few screens' worth at most.
    QHash<int, QImage> m_thumbnails;
    QSize m_thumbnailSize;
    qsizetype m_thumbnailBytes = 0;
    QSizeF m_picture;
    int m_count = 0;
    double m_factor = 1.0;
    PreviewLayout m_layout;
    int m_first = 0;
    QScrollBar* m_scroll;
};

class KpPrintPreviewDialog : public QDialog {
public:
    static constexpr int kZoomIn = 35504, kZoomOut = 35505, kZoomRatio = 35506, kExit = 35507;
    KpPrintPreviewDialog(IKpSlides* slides, QSize screen, QWidget* parent = nullptr);
    KpPrintPreviewWnd* preview() const { return m_preview; }
    QComboBox* zoomCombo() const { return m_combo; }
    QAction* action(int command) const;
    const PreviewZoom& zoom() const { return m_zoom; }
    // A zoom step applied: combo, buttons and grid follow.
    void applyZoom(int index);

private:
    PreviewZoom m_zoom;
    KpPrintPreviewWnd* m_preview;
    QToolBar* m_toolBar;
    QComboBox* m_combo;
    QAction* m_in;
    QAction* m_out;
    QAction* m_exit;
};

} // namespace kp::print
