/*
 * Keeps a window's content in an off-screen picture, so that painting is a plain copy. Redraw and
 * resizing run RebuildBuffer, which calls the virtual DrawBuffer and so lets a derived class
 * supply the content. Changed content or colours reach the buffer only through such a rebuild.
 */
#include "frame/library/thumbnails/DoubleDCBufferWnd.h"

#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

namespace kp::frame {

CDoubleDCBufferWnd::CDoubleDCBufferWnd(QWidget* parent)
    : QWidget(parent), m_background(palette().color(QPalette::Base)), m_border(palette().color(QPalette::Mid)) {
    // The buffer covers the whole window: no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    m_font.setPixelSize(12);
    m_font.setWeight(QFont::Normal);
}

void CDoubleDCBufferWnd::DrawBuffer(QPainter& painter) {
    painter.fillRect(QRect(QPoint(0, 0), size()), m_background);
    DrawFrame(rect(), painter);
}

void CDoubleDCBufferWnd::DrawFrame(const QRect& r, QPainter& painter) const {
    painter.save();
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws on the right and bottom edges, so a window 100 wide needs its last
    // line at 99.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CDoubleDCBufferWnd::RebuildBuffer() {
    const QSize want = size().expandedTo(QSize(1, 1));
    // The buffer only grows, so it can be larger than the window; paintEvent therefore copies just
    // the window's part.
    if (m_buffer.isNull() || want.width() > m_buffer.width() || want.height() > m_buffer.height())
        m_buffer = QImage(want, QImage::Format_ARGB32_Premultiplied);
    m_buffer.fill(m_background);
    QPainter painter(&m_buffer);
    painter.setPen(QPen(m_border, 1));
    painter.setFont(m_font);
    DrawBuffer(painter);
}

void CDoubleDCBufferWnd::Redraw() {
    RebuildBuffer();
    update();
}

void CDoubleDCBufferWnd::paintEvent(QPaintEvent*) {
    // Covers painting before a first rebuild.
    if (m_buffer.isNull()) RebuildBuffer();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_buffer, QRect(QPoint(0, 0), size()));
    DrawFrame(rect(), painter);
}

void CDoubleDCBufferWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
}

} // namespace kp::frame
