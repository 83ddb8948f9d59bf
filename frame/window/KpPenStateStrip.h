// The pen-state strip: while the frame's pen-state value (the first number
// of the board service's pen-state message) is not 0, a strip along the top
// 32 pixels of each canvas shows the two board pens: the first pen's tool and
// width at the left edge, the second pen's width and tool at the right edge.
// The strip is a child of the canvas that lets every mouse event through, so
// a paint of the canvas below the strip leaves it alone. Also the canvas's
// resize proxy, which announces the end of a resize.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolBar;

#include <cstdint>
#include <functional>

class QPainter;
struct IKpPresentation;

namespace kp::frame {

constexpr int kPenStateStripHeight = 32;

// What one pen shows: its width, its colour (ARGB) and its tool's picture
// (null: no picture, only the box).
struct PenStateBox {
    float width = 0;
    uint32_t argb = 0xFF000000;
    QImage icon;
};

// The command whose picture stands for a pen tool (module, branch); 0 for a
// tool without one.
int32_t penStateIconCommand(uint32_t module, uint32_t branch);
// The width as a short number ("5", "2.5", "0.25"): two decimals at most,
// no trailing zeros, so it fits its 32-pixel box.
QString penWidthText(float width);
// Paints the strip of a canvas `width` pixels wide: the first pen's picture
// at (0, 0) and its box right of it (2 pixels apart), the second pen's box at
// the right edge and its picture 2 pixels left of it. A box is black, white
// when the pen is opaque black; the width is written in the pen's colour.
void paintPenStateStrip(QPainter& painter, int width, const PenStateBox& first, const PenStateBox& second);
// The two board pens of a presentation (pens 0 and 1 of its module list,
// tool and width of the same pen); false when it has no active slide or a
// pen has no render property.
bool penStateBoxesOf(IKpPresentation* presentation, PenStateBox* first, PenStateBox* second);

// The strip over one canvas (a child widget named "PenStateStrip").
class PenStateStrip : public QWidget {
public:
    // The strip of a canvas, made on first use; null without a canvas.
    static PenStateStrip* of(QWidget* canvas, bool create = true);
    explicit PenStateStrip(QWidget* canvas);
    // Where the pens it shows come from (false: nothing to show).
    using Source = std::function<bool(PenStateBox* first, PenStateBox* second)>;
    void setSource(Source source) { m_source = std::move(source); }
    // The pens of a presentation (no reference: the canvas goes with it).
    void setPresentation(IKpPresentation* presentation);
    // Shown (over the canvas's top) while the value is not 0.
    void setPenState(int64_t value);
    int64_t penState() const { return m_value; }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    Source m_source;
    int64_t m_value = 0;
    int m_paints = 0;
};

// Watches a canvas: a left-button release on a canvas that can be resized
// posts `resizeEnded` (queued, after the canvas took the release).
class CanvasResizeProxy : public QObject {
    Q_OBJECT
public:
    static CanvasResizeProxy* attach(QWidget* canvas);

signals:
    void resizeEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CanvasResizeProxy(QWidget* canvas);
};

// Lets the teacher drag the bottom edge of a toolbar that stands in a
// window of its own (floating) to change its height only: the bottom-right
// corner, which would size a window both ways, sizes the bar in height as
// the edge does. A docked toolbar is sized by its dock and is left alone.
class ToolbarResizeProxy : public QObject {
    Q_OBJECT
public:
    // The bar's proxy: the one it has, else a new one (owned by the bar).
    static ToolbarResizeProxy* attach(QToolBar* bar);
    // Pixels along the bottom edge that take the drag.
    static constexpr int kGrip = 6;
    // Whether a floating bar's point (in its own coordinates) lies on the grip.
    bool onGrip(const QPoint& point) const;
    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToolbarResizeProxy(QToolBar* bar);
    QPointer<QToolBar> m_bar;
    bool m_dragging = false;
    bool m_cursorSet = false;
    int m_startY = 0;
    int m_startHeight = 0;
};

// The first number of a pen-state message ("1;..."): 0 when it has none.
int64_t penStateValueOf(const QString& parameter);

} // namespace kp::frame
