// The thumbnail board: the strip of slide thumbnails in the frame's slide
// pane. One thumbnail per shown slide in a grid with a "n  /  count" label
// under each, the active slide framed, vertical scrolling, a click shows a
// slide, a long press (one second without moving more than 10 pixels) and
// a drag moves the active slide (the undoable "Slide_Change_Pos").
#pragma once

#include "platform/com/KpObject.h"

#include <QBasicTimer>
#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QImage>
#include <map>
#include <optional>

class CKpPresentation;
class CKpSlide;

class CThumbnailBoard : public QWidget {
public:
    // The layout arithmetic of the board, apart from any window.
    struct Layout {
        int width = 150, height = 150;  // one thumbnail
        int columns = 1, rows = 1, gap = 20;
        int first = 0;                  // first shown slide
        int count = 0;                  // shown slides
        QSize client;

        // Thumbnail size for a screen; with a page size, fitted to the page.
        static QSize ThumbnailSize(QSize screen, std::optional<QSize> page = std::nullopt);
        static Layout Make(QSize client, QSize thumbnail, int count, int first = 0);
        // The highest scroll position (rows): 0 .. ScrollMax.
        int ScrollMax() const;
        QRect Rect(int index) const;  // empty when not shown
        int SlideAt(QPoint point) const;
        // Where a drop at the point would insert (-1 none) and the top end
        // of the insertion line there.
        int InsertionAt(QPoint point, QPoint* lineTop = nullptr) const;
        // The index the active slide moves to for an insertion index, or
        // nothing when it stays.
        static std::optional<int> MoveTarget(int active, int insertion);
    };

    static constexpr QRgb kBackground = 0xFF505050;
    static constexpr QRgb kMark = 0xFFFF0000;

    explicit CThumbnailBoard(QWidget* parent = nullptr);
    ~CThumbnailBoard() override;

    void setPresentation(CKpPresentation* presentation);
    // A page size the thumbnails fit (the box board); none: the screen's.
    void SetPageSize(std::optional<QSize> page);
    // Every thumbnail drawn again at the next paint.
    void Refresh();
    // A slide or one of its items changed: its thumbnail is drawn again.
    void SlideUpdateNotify(int index);
    void ItemUpdateNotify(int index) { SlideUpdateNotify(index); }
    void EnsureVisible(int index);
    // Scrolls by whole rows (negative up), kept inside the range.
    void ScrollRows(int rows);
    const Layout& layout() const { return m_layout; }
    bool reordering() const { return m_reordering; }
    // Ends a long press now (as its timer does after one second).
    void LongPress();
    // The rectangle that follows the pointer while the active slide is
    // dragged (empty otherwise).
    QRect dragRect() const { return m_reordering ? m_dragRect : QRect(); }
    // Moves of a drag past the board's top or bottom edge that scroll it by
    // one row (shared by every board).
    static constexpr int kEdgeScrollMoves = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void relayout();
    int slideCount() const;
    int activeIndex() const;

    kp::ComPtr<CKpPresentation> m_presentation;
    std::optional<QSize> m_page;
    Layout m_layout;
    QBasicTimer m_pressTimer;
    bool m_buttonDown = false;
    bool m_longPressDone = false;
    bool m_reordering = false;
    float m_moved = 0;
    QPoint m_last, m_press;
    QPoint m_lineTop;
    QPoint m_previous;
    QRect m_dragRect;
    // A drag past the top or bottom edge towards more slides scrolls the board.
    void edgeScroll(QPoint p);
    int m_insertion = -1;
    // The drawn thumbnails by slide, with the item count they were drawn
    // with (a slide that gained or lost items is drawn again by itself).
    struct Picture {
        QImage image;
        unsigned long items = 0;
    };
    std::map<const void*, Picture> m_pictures;
    const QImage& pictureOf(CKpSlide* slide, QSize size);
};
