// The base of the resource library's custom-drawn windows: the content is
// painted into a buffer picture (DrawBuffer) that painting copies to the
// screen, with a one-pixel border drawn over it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

class QPainter;

namespace kp::frame {

class CDoubleDCBufferWnd : public QWidget {
    Q_OBJECT
public:
    explicit CDoubleDCBufferWnd(QWidget* parent = nullptr);

    // Paints the content into the buffer; the base fills it with the
    // background colour and draws the border.
    virtual void DrawBuffer(QPainter& painter);
    // Grows the buffer to the window's size when it is larger and paints it.
    void RebuildBuffer();
    // Paints the buffer again and schedules the window's painting.
    void Redraw();
    // Draws the border outline of a rectangle.
    void DrawFrame(const QRect& rect, QPainter& painter) const;
    const QImage& GetBuffer() const { return m_buffer; }

    QColor backgroundColour() const { return m_background; }
    QColor borderColour() const { return m_border; }
    void setBackgroundColour(const QColor& c) { m_background = c; }
    void setBorderColour(const QColor& c) { m_border = c; }
    QFont bufferFont() const { return m_font; }

protected:
    // The buffer itself, for windows that paint one part of it at a time.
    QImage& MutableBuffer() { return m_buffer; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_buffer;
    QColor m_background;
    QColor m_border;
    QFont m_font;
};

} // namespace kp::frame
